#include "core_model/settings_search.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core_model/text.h"

namespace core_model {

// The ranking compares ASCII-lower-cased and normalised (letters and digits only) forms of each
// entry's texts. A search over a plain list never builds those forms: its matchers read the
// entry's own texts (the keywords of all entries copied once, joined, per call) and fold or skip
// bytes as they go. A `SettingsSearchIndex` builds them once, so its search only compares bytes,
// after a letter filter that skips, for most queries, most entries. Because a match of a word
// implies a match of its normalised form (the normalised form of a substring, prefix or equal text
// is itself a substring, prefix or equal text of the normalised whole), each tier only needs its
// normalised test when the word has a normalised form, and its raw test when it has none.

namespace {

constexpr bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ---- normalised tests: `norm` is non-empty and holds only "a"-"z" and "0"-"9" ----------------

// Byte -> its ASCII lower case, and whether it is an ASCII letter or digit.
struct FoldTable {
    unsigned char lower[256];
    bool alnum[256];
};

constexpr FoldTable make_fold_table() {
    FoldTable table{};
    for (int b = 0; b < 256; ++b) {
        table.lower[b] = static_cast<unsigned char>(ascii_lower(static_cast<char>(b)));
        table.alnum[b] = is_ascii_alnum(static_cast<char>(b));
    }
    return table;
}

constexpr FoldTable kFold = make_fold_table();

char fold(char c) { return static_cast<char>(kFold.lower[static_cast<unsigned char>(c)]); }
bool alnum(char c) { return kFold.alnum[static_cast<unsigned char>(c)]; }

#if defined(__SSE2__)
// Bit i set when byte i of `bytes` folds to `want` (see find_folded).
inline unsigned fold_hits(__m128i bytes, __m128i set, __m128i want) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, set), want)));
}

template <class T>
__m128i load_small(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (sizeof(T) == 8) {
        return _mm_cvtsi64_si128(static_cast<long long>(value));
    } else {
        return _mm_cvtsi32_si128(static_cast<int>(value));
    }
}
#endif

// Calls `visit` with each index at or after `from` whose byte folds to `c`, in order, until it
// returns true; returns whether it did. `c` is an ASCII character that is not an upper-case
// letter. For a letter c a byte b folds to it exactly when (b | 0x20) == c; any other c matches
// only itself.
template <class Visit>
bool for_each_folded(std::string_view text, char c, std::size_t from, Visit visit) {
    const bool letter = c >= 'a' && c <= 'z';
    const char mask = letter ? 0x20 : 0;
    const std::size_t size = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    // Whole 16-byte blocks, then the rest through loads that end exactly at the end of the text
    // (overlapping bytes already looked at, which are masked off): nothing is read outside it.
    const auto visit_hits = [&visit](std::size_t base, unsigned hits) {
        for (; hits != 0; hits &= hits - 1) {
            if (visit(base + static_cast<std::size_t>(std::countr_zero(hits)))) return true;
        }
        return false;
    };
    const __m128i want = _mm_set1_epi8(c);
    const __m128i set = _mm_set1_epi8(mask);
    const char* data = text.data();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (visit_hits(i, fold_hits(bytes, set, want))) return true;
    }
    if (i >= size) return false;
    const std::size_t rest = size - i;
    if (size >= 16) {
        const std::size_t at = size - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return visit_hits(i, fold_hits(bytes, set, want) >> (i - at));
    }
    if (rest >= 8) {
        // Bytes i..i+7 in the low half, the last eight in the high half.
        const __m128i bytes = _mm_unpacklo_epi64(load_small<std::uint64_t>(data + i),
                                                 load_small<std::uint64_t>(data + size - 8));
        const unsigned hits = fold_hits(bytes, set, want);
        return visit_hits(i, hits & 0xFFu) || visit_hits(i + 8, (hits >> 8) >> (i + 8 - (size - 8)));
    }
    if (rest >= 4) {
        const __m128i bytes = _mm_unpacklo_epi32(load_small<std::uint32_t>(data + i),
                                                 load_small<std::uint32_t>(data + size - 4));
        const unsigned hits = fold_hits(bytes, set, want);
        return visit_hits(i, hits & 0xFu) || visit_hits(i + 4, ((hits >> 4) & 0xFu) >> (i + 4 - (size - 4)));
    }
#endif
    for (; i < size; ++i) {
        if ((text[i] | mask) == c && visit(i)) return true;
    }
    return false;
}

// Calls `visit` with each index where a match of `norm` (non-empty, letters and digits only) can
// begin in the normalised text, in order, until it returns true; returns whether it did. Where
// the text is long enough, a position is only offered when its byte folds to norm[0] and the next
// byte is norm[1] or no letter or digit (which the normalised form would skip).
template <class Visit>
bool for_each_candidate(std::string_view text, std::string_view norm, Visit visit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (norm.size() >= 2) {
        const auto letter_mask = [](char c) { return _mm_set1_epi8(c >= 'a' && c <= 'z' ? 0x20 : 0); };
        const __m128i want0 = _mm_set1_epi8(norm[0]);
        const __m128i want1 = _mm_set1_epi8(norm[1]);
        const __m128i set0 = letter_mask(norm[0]);
        const __m128i set1 = letter_mask(norm[1]);
        const __m128i case_bit = _mm_set1_epi8(0x20);
        const char* data = text.data();
        // Two loads per block, the second one byte further on: it must end inside the text.
        for (; i + 17 <= text.size(); i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
            const __m128i folded = _mm_or_si128(next, case_bit);
            const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                                 _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
            const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(next, _mm_set1_epi8('0' - 1)),
                                                _mm_cmplt_epi8(next, _mm_set1_epi8('9' + 1)));
            const __m128i next_ok = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, set1), want1),
                                                 _mm_andnot_si128(_mm_or_si128(letter, digit), _mm_set1_epi8(-1)));
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, set0), want0), next_ok);
            for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit)); hits != 0; hits &= hits - 1) {
                if (visit(i + static_cast<std::size_t>(std::countr_zero(hits)))) return true;
            }
        }
    }
#endif
    return for_each_folded(text, norm[0], i, visit);
}

// First index at or after `from` whose byte folds to `c` (as above), or npos.
std::size_t find_folded(std::string_view text, char c, std::size_t from) {
    std::size_t found = std::string_view::npos;
    for_each_folded(text, c, from, [&found](std::size_t at) {
        found = at;
        return true;
    });
    return found;
}

// Next letter or digit at or after `pos`, or text.size().
std::size_t next_alnum(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !alnum(text[pos])) ++pos;
    return pos;
}

// Matches `norm` against the normalised form of text[pos..]: the position just past the byte that
// matched its last character, or npos when it does not match there.
std::size_t match_normalized(std::string_view text, std::size_t pos, std::string_view norm) {
    for (char want : norm) {
        pos = next_alnum(text, pos);
        if (pos == text.size() || fold(text[pos]) != want) return std::string_view::npos;
        ++pos;
    }
    return pos;
}

// Whether the normalised form of text[pos..] is exactly `norm`.
bool normalized_rest_equals(std::string_view text, std::size_t pos, std::string_view norm) {
    const std::size_t end = match_normalized(text, pos, norm);
    return end != std::string_view::npos && next_alnum(text, end) == text.size();
}

bool norm_equals(std::string_view text, std::string_view norm) {
    // Normalising only drops bytes, so a shorter text can never equal `norm`.
    if (text.size() < norm.size()) return false;
    return normalized_rest_equals(text, 0, norm);
}

bool norm_starts_with(std::string_view text, std::string_view norm) {
    return match_normalized(text, 0, norm) != std::string_view::npos;
}

bool norm_contains(std::string_view text, std::string_view norm) {
    if (text.size() < norm.size()) return false;
    return for_each_candidate(text, norm, [&](std::size_t at) {
        return match_normalized(text, at, norm) != std::string_view::npos;
    });
}

// ---- raw tests: `word` is ASCII lower case (other bytes as typed) -----------------------------

bool raw_equals(std::string_view text, std::string_view word) { return eq_ignore_ascii_case(text, word); }

bool raw_starts_with(std::string_view text, std::string_view word) {
    return starts_with_ignore_ascii_case(text, word);
}

bool raw_contains(std::string_view text, std::string_view word) {
    return find_ignore_ascii_case(text, word) != std::string_view::npos;
}

// Whether the characters of `needle` occur in order in `haystack` folded to ASCII lower case.
bool folded_subsequence(std::string_view needle, bool ascii_needle, std::string_view haystack) {
    if (needle.empty()) return true;
    if (ascii_needle) {
        // An ASCII byte in UTF-8 is always a whole character, so bytes can be compared directly.
        std::size_t pos = 0;
        for (char c : needle) {
            pos = find_folded(haystack, c, pos);
            if (pos == std::string_view::npos) return false;
            ++pos;
        }
        return true;
    }
    std::size_t next = 0;
    char32_t want = decode_utf8_at(needle, next);
    std::size_t pos = 0;
    while (pos < haystack.size()) {
        char32_t c = decode_utf8_at(haystack, pos);
        if (c < 0x80) c = static_cast<unsigned char>(fold(static_cast<char>(c)));
        if (c != want) continue;
        if (next == needle.size()) return true;
        want = decode_utf8_at(needle, next);
    }
    return false;
}

// ---- tiers ------------------------------------------------------------------------------------

struct Word {
    std::string raw;          // W: ASCII lower case
    std::string normalized;   // NW; may be empty
    bool ascii = true;        // W holds only ASCII characters
    std::uint64_t letters = 0;  // the letters and digits of NW (see letter_bits)
};

// One bit per ASCII letter (either case) and digit the text holds. Every tier a word can meet,
// the abbreviation tier too, needs each letter and digit of the word somewhere in the entry's
// title, description or keywords, so an entry lacking one cannot score the word.
std::uint64_t letter_bits(std::string_view text) {
    std::uint64_t bits = 0;
    for (char c : text) {
        const char l = fold(c);
        if (l >= 'a' && l <= 'z') bits |= std::uint64_t{1} << (l - 'a');
        else if (l >= '0' && l <= '9') bits |= std::uint64_t{1} << (26 + (l - '0'));
    }
    return bits;
}

// An entry's keywords joined with single spaces (J of the ranking), with the offset in it where
// each keyword ends. Built once per call for all entries, so the keyword tiers scan one text per
// entry instead of one per keyword.
struct JoinedKeywords {
    std::string_view text;
    std::span<const std::size_t> ends;  // ascending; the last is text.size()
};

class KeywordTexts {
public:
    explicit KeywordTexts(std::span<const SettingEntry> entries) {
        std::size_t bytes = 0;
        std::size_t count = 0;
        for (const SettingEntry& entry : entries) {
            for (const std::string& k : entry.keywords) bytes += k.size() + 1;
            count += entry.keywords.size();
        }
        text_.resize(bytes);
        ends_.resize(count);
        bounds_.resize(entries.size());
        char* out = text_.data();
        std::size_t* end = ends_.data();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const char* begin = out;
            bounds_[e] = {static_cast<std::size_t>(out - text_.data()), static_cast<std::size_t>(end - ends_.data()),
                          entries[e].keywords.size()};
            for (const std::string& k : entries[e].keywords) {
                if (end != ends_.data() + bounds_[e].first_end) *out++ = ' ';
                std::memcpy(out, k.data(), k.size());
                out += k.size();
                *end++ = static_cast<std::size_t>(out - begin);
            }
        }
    }

    JoinedKeywords of(std::size_t entry_index) const {
        const Bounds& b = bounds_[entry_index];
        const std::size_t size = b.count == 0 ? 0 : ends_[b.first_end + b.count - 1];
        return {std::string_view(text_).substr(b.begin, size), std::span(ends_).subspan(b.first_end, b.count)};
    }

private:
    struct Bounds {
        std::size_t begin, first_end, count;
    };
    std::string text_;
    std::vector<std::size_t> ends_;  // relative to the entry's joined text
    std::vector<Bounds> bounds_;
};

enum class KeywordMatch { None, Contains, Equals };

// How the best keyword compares with `norm` after normalising: one normalises to exactly `norm`,
// one's normalised form contains it, or none.
KeywordMatch match_keywords(JoinedKeywords keywords, std::string_view norm) {
    if (keywords.ends.empty()) return KeywordMatch::None;
    std::size_t k = 0;                 // the keyword holding the position looked at
    std::string_view keyword_and_before = keywords.text.substr(0, keywords.ends[0]);
    std::size_t first = next_alnum(keyword_and_before, 0);  // its first letter or digit
    bool contains = false;
    // A letter or digit never folds to the joining space, so every position found lies inside a
    // keyword. Only a match from a keyword's first letter or digit can make the keyword equal.
    const bool equals = for_each_candidate(keywords.text, norm, [&](std::size_t pos) {
        if (keywords.ends[k] <= pos) {
            std::size_t start = 0;
            while (keywords.ends[k] <= pos) start = keywords.ends[k++] + 1;
            keyword_and_before = keywords.text.substr(0, keywords.ends[k]);
            first = next_alnum(keyword_and_before, start);
        }
        if (pos == first && normalized_rest_equals(keyword_and_before, pos, norm)) return true;
        if (!contains) contains = match_normalized(keyword_and_before, pos, norm) != std::string_view::npos;
        return false;
    });
    return equals ? KeywordMatch::Equals : contains ? KeywordMatch::Contains : KeywordMatch::None;
}

int whole_query_bonus(const SettingEntry& entry, JoinedKeywords keywords, std::string_view nq) {
    if (nq.empty()) return 0;
    if (norm_equals(entry.title, nq)) return 180;
    if (match_keywords(keywords, nq) == KeywordMatch::Equals) return 150;
    if (norm_starts_with(entry.title, nq)) return 120;
    return 0;
}

// The text tiers for a word with a normalised form; 0 when none applies.
int normalized_tier(const SettingEntry& entry, JoinedKeywords keywords, std::string_view nw) {
    if (norm_equals(entry.title, nw)) return 110;
    const KeywordMatch keyword = match_keywords(keywords, nw);
    if (keyword == KeywordMatch::Equals) return 95;
    if (norm_starts_with(entry.title, nw)) return 80;
    if (norm_contains(entry.title, nw)) return 55;
    if (keyword == KeywordMatch::Contains) return 40;
    if (norm_contains(entry.description, nw)) return 20;
    return 0;
}

// The text tiers for a word of punctuation or non-ASCII letters only; 0 when none applies.
int raw_tier(const SettingEntry& entry, std::string_view w) {
    const auto any_keyword = [&entry](auto pred) {
        return std::any_of(entry.keywords.begin(), entry.keywords.end(), pred);
    };
    if (raw_equals(entry.title, w)) return 110;
    if (any_keyword([w](std::string_view k) { return raw_equals(k, w); })) return 95;
    if (raw_starts_with(entry.title, w)) return 80;
    if (raw_contains(entry.title, w)) return 55;
    // The joined keywords can hold a word (which has no white space) only inside one keyword.
    if (any_keyword([w](std::string_view k) { return raw_contains(k, w); })) return 40;
    if (raw_contains(entry.description, w)) return 20;
    return 0;
}

// The score of the first tier the word meets, or 0 when it meets none.
int word_score(const SettingEntry& entry, JoinedKeywords keywords, const Word& word) {
    const int score =
        word.normalized.empty() ? raw_tier(entry, word.raw) : normalized_tier(entry, keywords, word.normalized);
    if (score != 0) return score;
    // The word has no white space, so it never matches the spaces that join the keywords.
    if (folded_subsequence(word.raw, word.ascii, entry.title) ||
        folded_subsequence(word.raw, word.ascii, keywords.text)) {
        return 10;
    }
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
                words.push_back({std::string(lowered.substr(start, at - start)), {}, true});
                start = std::string_view::npos;
            }
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) words.push_back({std::string(lowered.substr(start)), {}, true});
    for (Word& word : words) {
        word.normalized = normalize_search_text(word.raw);
        word.letters = letter_bits(word.normalized);
        word.ascii = std::all_of(word.raw.begin(), word.raw.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    return words;
}

struct PreparedQuery {
    std::vector<Word> words;  // longest first
    std::string nq;           // the whole query normalised
};

// Empty when the query is blank.
std::optional<PreparedQuery> prepare_query(std::string_view query) {
    const std::string_view trimmed = trim(query);
    if (trimmed.empty()) return std::nullopt;
    const std::string lowered = ascii_lower(trimmed);
    PreparedQuery prepared{split_words(lowered), normalize_search_text(lowered)};
    // The score is a sum and one unmatched word rejects the entry, so the order of the words does
    // not change the result; longer words reject an entry sooner.
    std::stable_sort(prepared.words.begin(), prepared.words.end(),
                     [](const Word& a, const Word& b) { return a.raw.size() > b.raw.size(); });
    return prepared;
}

// Summed wide and capped: an absurdly long query must not overflow the 32-bit score.
std::int32_t capped_score(long long score) {
    return static_cast<std::int32_t>(std::min<long long>(score, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- the folded index ---------------------------------------------------------------------------

namespace {

// Plain byte tests for the index's short folded texts, inline: for texts this short a call into the
// library's search and compare costs more than the compare itself.
bool same_bytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool text_equals(std::string_view text, std::string_view word) {
    return text.size() == word.size() && same_bytes(text.data(), word.data(), word.size());
}

bool text_starts_with(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && same_bytes(text.data(), word.data(), word.size());
}

// `word` is not empty.
bool text_contains(std::string_view text, std::string_view word) {
    const std::size_t n = word.size();
    if (n > text.size()) return false;
    const std::size_t positions = text.size() - n + 1;  // where a match can begin
    const char* data = text.data();
    const auto rest_matches = [&](std::size_t at) { return same_bytes(data + at + 1, word.data() + 1, n - 1); };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen positions at a time, offered only where both the first and the last byte of the word
    // match; every load ends inside the text. A last block that overlaps the one before it covers
    // the positions left, the overlap masked off.
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i last = _mm_set1_epi8(word[n - 1]);
    const auto candidates = [&](std::size_t at) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + n - 1));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    };
    const auto any_match = [&](std::size_t base, unsigned hits) {
        for (; hits != 0; hits &= hits - 1) {
            if (rest_matches(base + static_cast<std::size_t>(std::countr_zero(hits)))) return true;
        }
        return false;
    };
    if (positions >= 16) {
        for (; i + 16 <= positions; i += 16) {
            if (any_match(i, candidates(i))) return true;
        }
        if (i == positions) return false;
        const std::size_t at = positions - 16;
        return any_match(i, candidates(at) >> (i - at));
    }
#endif
    for (; i < positions; ++i) {
        if (data[i] == word[0] && rest_matches(i)) return true;
    }
    return false;
}

// Whether the bytes of `word` occur in `text` in order; for ASCII words, where bytes are characters.
bool byte_subsequence(std::string_view word, std::string_view text) {
    std::size_t next = 0;
    for (char c : text) {
        if (c == word[next] && ++next == word.size()) return true;
    }
    return word.empty();
}

bool lower_subsequence(const Word& w, std::string_view text) {
    // The texts are already lower case, so folding them again changes nothing.
    return w.ascii ? byte_subsequence(w.raw, text) : folded_subsequence(w.raw, false, text);
}

}  // namespace

struct SettingsSearchIndex::Folded {
    struct Slice {
        std::size_t at = 0, size = 0;
    };
    struct Entry {
        Slice title, norm_title;              // T, NT
        Slice description, norm_description;  // D, ND
        Slice keywords;                       // J: the lower-case keywords joined with single spaces
        Slice norm_keywords;                  // the NK joined with single spaces
        std::size_t first_keyword = 0, keyword_count = 0;  // into `keywords` and `norm_keywords` below
        std::uint64_t letters = 0;                         // letter_bits of all its searched texts
        std::size_t title_rank = 0;  // position of its title among the distinct titles in byte order
    };
    std::string text;  // every form of every entry, back to back
    std::vector<Entry> entries;
    std::vector<Slice> keywords, norm_keywords;  // each K and NK, entry by entry

    std::string_view view(Slice s) const { return std::string_view(text).substr(s.at, s.size); }

    explicit Folded(const std::vector<SettingEntry>& list) {
        std::size_t bytes = 0, count = 0;
        for (const SettingEntry& e : list) {
            bytes += 2 * (e.title.size() + e.description.size());
            for (const std::string& k : e.keywords) bytes += 2 * (k.size() + 1);
            count += e.keywords.size();
        }
        text.reserve(bytes);
        keywords.reserve(count);
        norm_keywords.reserve(count);
        entries.reserve(list.size());
        const auto lower = [this](std::string_view from) {
            const std::size_t at = text.size();
            for (char c : from) text.push_back(fold(c));
            return Slice{at, text.size() - at};
        };
        const auto normal = [this](std::string_view from) {
            const std::size_t at = text.size();
            for (char c : from) {
                if (alnum(c)) text.push_back(fold(c));
            }
            return Slice{at, text.size() - at};
        };
        // Joins one form of every keyword with single spaces, recording each keyword's slice.
        const auto joined = [this](const std::vector<std::string>& words, std::vector<Slice>& slices, auto form) {
            const std::size_t at = text.size();
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (i != 0) text.push_back(' ');
                slices.push_back(form(words[i]));
            }
            return Slice{at, text.size() - at};
        };
        for (const SettingEntry& e : list) {
            Entry f;
            f.title = lower(e.title);
            f.norm_title = normal(e.title);
            f.description = lower(e.description);
            f.norm_description = normal(e.description);
            f.first_keyword = keywords.size();
            f.keyword_count = e.keywords.size();
            f.keywords = joined(e.keywords, keywords, lower);
            f.norm_keywords = joined(e.keywords, norm_keywords, normal);
            // The normalised forms hold exactly the letters and digits of the texts, folded.
            f.letters = letter_bits(view(f.norm_title)) | letter_bits(view(f.norm_description)) |
                        letter_bits(view(f.norm_keywords));
            entries.push_back(f);
        }
        std::vector<std::size_t> by_title(list.size());
        for (std::size_t i = 0; i < by_title.size(); ++i) by_title[i] = i;
        std::stable_sort(by_title.begin(), by_title.end(),
                         [&list](std::size_t a, std::size_t b) { return list[a].title < list[b].title; });
        std::size_t rank = 0;
        for (std::size_t i = 0; i < by_title.size(); ++i) {
            if (i != 0 && list[by_title[i]].title != list[by_title[i - 1]].title) ++rank;
            entries[by_title[i]].title_rank = rank;
        }
    }

    bool some_keyword_equals(const Entry& e, const std::vector<Slice>& slices, std::string_view word) const {
        for (std::size_t k = e.first_keyword; k < e.first_keyword + e.keyword_count; ++k) {
            if (text_equals(view(slices[k]), word)) return true;
        }
        return false;
    }

    int bonus(const Entry& e, std::string_view nq) const {
        if (nq.empty()) return 0;
        const std::string_view nt = view(e.norm_title);
        if (text_equals(nt, nq)) return 180;
        if (some_keyword_equals(e, norm_keywords, nq)) return 150;
        if (text_starts_with(nt, nq)) return 120;
        return 0;
    }

    // The score of the first tier the word meets, or 0. As in `word_score`, a word with a normalised
    // form needs only the normalised tests, and one without only the raw tests; a word never holds
    // the space that joins the keywords, so the joined texts stand for "some keyword contains".
    // The entry holds every letter and digit of the word (see letter_bits).
    int word_score(const Entry& e, const Word& w) const {
        const std::string_view title = view(e.title);
        const std::string_view keyword_text = view(e.keywords);
        if (!w.normalized.empty()) {
            const std::string_view nw = w.normalized;
            const std::string_view nt = view(e.norm_title);
            if (text_equals(nt, nw)) return 110;
            if (some_keyword_equals(e, norm_keywords, nw)) return 95;
            if (text_starts_with(nt, nw)) return 80;
            if (text_contains(nt, nw)) return 55;
            if (text_contains(view(e.norm_keywords), nw)) return 40;
            if (text_contains(view(e.norm_description), nw)) return 20;
        } else {
            const std::string_view raw = w.raw;
            if (text_equals(title, raw)) return 110;
            if (some_keyword_equals(e, keywords, raw)) return 95;
            if (text_starts_with(title, raw)) return 80;
            if (text_contains(title, raw)) return 55;
            if (text_contains(keyword_text, raw)) return 40;
            if (text_contains(view(e.description), raw)) return 20;
        }
        if (lower_subsequence(w, title) || lower_subsequence(w, keyword_text)) return 10;
        return 0;
    }
};

SettingsSearchIndex::SettingsSearchIndex() : SettingsSearchIndex(std::vector<SettingEntry>{}) {}

SettingsSearchIndex::SettingsSearchIndex(std::vector<SettingEntry> entries)
    : entries_(std::move(entries)), folded_(std::make_shared<const Folded>(entries_)) {}

std::vector<RankedEntry> rank_settings(const SettingsSearchIndex& index, std::string_view query, std::size_t limit) {
    const std::optional<PreparedQuery> q = prepare_query(query);
    if (!q) return {};
    const SettingsSearchIndex::Folded& folded = *index.folded_;
    std::uint64_t letters = 0;
    for (const Word& word : q->words) letters |= word.letters;
    std::vector<RankedEntry> ranked;
    for (std::size_t i = 0; i < folded.entries.size(); ++i) {
        const SettingsSearchIndex::Folded::Entry& e = folded.entries[i];
        if ((letters & ~e.letters) != 0) continue;  // some word cannot match it
        long long score = 0;
        bool matched = true;
        for (const Word& word : q->words) {
            const int s = folded.word_score(e, word);
            if (s == 0) {
                matched = false;
                break;
            }
            score += s;
        }
        if (matched) ranked.push_back({capped_score(score + folded.bonus(e, q->nq)), i});
    }
    // Title rank then position order the entries exactly as title bytes then catalogue order do.
    const auto before = [&folded](const RankedEntry& a, const RankedEntry& b) {
        if (a.score != b.score) return a.score > b.score;
        const std::size_t ra = folded.entries[a.index].title_rank, rb = folded.entries[b.index].title_rank;
        return ra != rb ? ra < rb : a.index < b.index;
    };
    if (ranked.size() > limit) {
        const auto cut = ranked.begin() + static_cast<std::ptrdiff_t>(limit);
        std::partial_sort(ranked.begin(), cut, ranked.end(), before);
        ranked.erase(cut, ranked.end());
    } else {
        std::sort(ranked.begin(), ranked.end(), before);
    }
    return ranked;
}

std::string normalize_search_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (is_ascii_alnum(c)) out.push_back(ascii_lower(c));
    }
    return out;
}

bool is_subsequence(std::string_view needle, std::string_view haystack) {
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

std::vector<RankedEntry> rank_settings(std::span<const SettingEntry> entries, std::string_view query) {
    const std::optional<PreparedQuery> q = prepare_query(query);
    if (!q) return {};
    const std::vector<Word>& words = q->words;
    const std::string& nq = q->nq;

    const KeywordTexts keyword_texts(entries);
    std::vector<RankedEntry> ranked;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const SettingEntry& entry = entries[index];
        const JoinedKeywords keywords = keyword_texts.of(index);
        long long score = 0;
        bool matched = true;
        for (const Word& word : words) {
            const int s = word_score(entry, keywords, word);
            if (s == 0) {
                matched = false;
                break;
            }
            score += s;
        }
        if (!matched) continue;
        score += whole_query_bonus(entry, keywords, nq);
        ranked.push_back({capped_score(score), index});
    }
    // Sorted by position first so each matched entry is copied once, straight into its place.
    std::stable_sort(ranked.begin(), ranked.end(), [&entries](const RankedEntry& a, const RankedEntry& b) {
        if (a.score != b.score) return a.score > b.score;
        return entries[a.index].title < entries[b.index].title;
    });
    return ranked;
}

std::vector<SearchHit> search_settings(std::span<const SettingEntry> entries, std::string_view query) {
    std::vector<RankedEntry> ranked = rank_settings(entries, query);
    std::vector<SearchHit> hits;
    hits.reserve(ranked.size());
    for (const RankedEntry& r : ranked) hits.push_back({entries[r.index], r.score});
    return hits;
}

}  // namespace core_model
