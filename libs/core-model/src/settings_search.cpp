#include "core_model/settings_search.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "core_model/text.h"

namespace core_model {

namespace {

constexpr bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void lower_into(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out) c = ascii_lower(c);
}

void normalize_into(std::string& out, std::string_view text) {
    out.clear();
    for (char c : text) {
        if (is_ascii_alnum(c)) out.push_back(ascii_lower(c));
    }
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

struct Word {
    std::string raw;         // W: ASCII lower case
    std::string normalized;  // NW; may be empty
};

// The searched forms of one entry. Buffers are reused from entry to entry within one call; the
// forms only the weaker tiers need are built when a word first reaches them.
class EntryForms {
public:
    void reset(const SettingEntry& entry) {
        entry_ = &entry;
        lower_into(title_, entry.title);
        normalize_into(norm_title_, entry.title);
        have_keywords_ = have_joined_ = have_description_ = false;
    }

    const std::string& title() const { return title_; }
    const std::string& norm_title() const { return norm_title_; }

    std::span<const std::string> keywords() {
        build_keywords();
        return {keywords_.data(), entry_->keywords.size()};
    }
    std::span<const std::string> norm_keywords() {
        build_keywords();
        return {norm_keywords_.data(), entry_->keywords.size()};
    }
    const std::string& joined_keywords() {
        if (!have_joined_) {
            joined_.clear();
            const std::span<const std::string> words = keywords();
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (i > 0) joined_.push_back(' ');
                joined_ += words[i];
            }
            have_joined_ = true;
        }
        return joined_;
    }
    const std::string& description() {
        build_description();
        return description_;
    }
    const std::string& norm_description() {
        build_description();
        return norm_description_;
    }

private:
    void build_keywords() {
        if (have_keywords_) return;
        const std::size_t n = entry_->keywords.size();
        if (keywords_.size() < n) {
            keywords_.resize(n);
            norm_keywords_.resize(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            lower_into(keywords_[i], entry_->keywords[i]);
            normalize_into(norm_keywords_[i], entry_->keywords[i]);
        }
        have_keywords_ = true;
    }
    void build_description() {
        if (have_description_) return;
        lower_into(description_, entry_->description);
        normalize_into(norm_description_, entry_->description);
        have_description_ = true;
    }

    const SettingEntry* entry_ = nullptr;
    std::string title_, norm_title_, joined_, description_, norm_description_;
    std::vector<std::string> keywords_, norm_keywords_;
    bool have_keywords_ = false, have_joined_ = false, have_description_ = false;
};

bool any_equal(std::span<const std::string> texts, std::string_view value) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t == value; });
}

bool any_contains(std::span<const std::string> texts, std::string_view value) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return contains(t, value); });
}

int whole_query_bonus(EntryForms& forms, std::string_view nq) {
    if (nq.empty()) return 0;
    if (forms.norm_title() == nq) return 180;
    if (any_equal(forms.norm_keywords(), nq)) return 150;
    if (forms.norm_title().starts_with(nq)) return 120;
    return 0;
}

// The score of the first tier the word meets, or 0 when it meets none.
int word_score(EntryForms& forms, const Word& word) {
    const std::string_view w = word.raw;
    const std::string_view nw = word.normalized;
    const bool has_nw = !nw.empty();
    if (w == forms.title() || (has_nw && nw == forms.norm_title())) return 110;
    if (any_equal(forms.keywords(), w) || (has_nw && any_equal(forms.norm_keywords(), nw))) return 95;
    if (forms.title().starts_with(w) || (has_nw && forms.norm_title().starts_with(nw))) return 80;
    if (contains(forms.title(), w) || (has_nw && contains(forms.norm_title(), nw))) return 55;
    if (contains(forms.joined_keywords(), w) || (has_nw && any_contains(forms.norm_keywords(), nw))) return 40;
    if (contains(forms.description(), w) || (has_nw && contains(forms.norm_description(), nw))) return 20;
    if (is_subsequence(w, forms.title()) || is_subsequence(w, forms.joined_keywords())) return 10;
    return 0;
}

std::vector<Word> split_words(std::string_view lowered) {
    std::vector<Word> words;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    while (pos < lowered.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8_at(lowered, pos);
        if (is_white_space(c)) {
            if (start != std::string_view::npos) {
                words.push_back({std::string(lowered.substr(start, at - start)), {}});
                start = std::string_view::npos;
            }
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) words.push_back({std::string(lowered.substr(start)), {}});
    for (Word& word : words) word.normalized = normalize_search_text(word.raw);
    return words;
}

}  // namespace

std::string normalize_search_text(std::string_view text) {
    std::string out;
    normalize_into(out, text);
    return out;
}

bool is_subsequence(std::string_view needle, std::string_view haystack) {
    const bool ascii_needle =
        std::all_of(needle.begin(), needle.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii_needle) {
        // An ASCII byte in UTF-8 is always a whole character, so bytes can be compared directly.
        std::size_t h = 0;
        for (char c : needle) {
            h = haystack.find(c, h);
            if (h == std::string_view::npos) return false;
            ++h;
        }
        return true;
    }
    std::size_t n = 0;
    std::size_t h = 0;
    while (n < needle.size()) {
        const char32_t want = decode_utf8_at(needle, n);
        for (;;) {
            if (h >= haystack.size()) return false;
            if (decode_utf8_at(haystack, h) == want) break;
        }
    }
    return true;
}

std::vector<SearchHit> search_settings(std::span<const SettingEntry> entries, std::string_view query) {
    const std::string_view trimmed = trim(query);
    if (trimmed.empty()) return {};
    const std::string lowered = ascii_lower(trimmed);
    const std::vector<Word> words = split_words(lowered);
    const std::string nq = normalize_search_text(lowered);

    std::vector<SearchHit> hits;
    EntryForms forms;
    for (const SettingEntry& entry : entries) {
        forms.reset(entry);
        // Summed wide and capped: an absurdly long query must not overflow the 32-bit score.
        long long score = whole_query_bonus(forms, nq);
        bool matched = true;
        for (const Word& word : words) {
            const int s = word_score(forms, word);
            if (s == 0) {
                matched = false;
                break;
            }
            score += s;
        }
        if (!matched) continue;
        hits.push_back({entry, static_cast<std::int32_t>(std::min<long long>(score, std::numeric_limits<std::int32_t>::max()))});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.entry.title < b.entry.title;
    });
    return hits;
}

}  // namespace core_model
