#include "core_model/settings_search.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core_model/text.h"

namespace core_model {

// The ranking compares ASCII-lower-cased and normalised (letters and digits only) forms of each
// entry's texts. Those forms are never built here: the matchers below read the entry's own texts
// and fold or skip bytes as they go, which keeps a search over the whole catalogue well inside a
// keystroke's budget. Because a match of a word implies a match of its normalised form (the
// normalised form of a substring, prefix or equal text is itself a substring, prefix or equal
// text of the normalised whole), each tier only needs its normalised test when the word has a
// normalised form, and its raw test when it has none.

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

// How the normalised text compares with `norm` from text position `pos` on.
enum class NormMatch { Mismatch, Prefix, Whole };

// Matches `norm` against the normalised form of text[pos..]: Mismatch when it differs, Prefix when
// `norm` is a prefix, Whole when the rest of the text normalises to exactly `norm`.
NormMatch match_normalized(std::string_view text, std::size_t pos, std::string_view norm) {
    for (char want : norm) {
        pos = next_alnum(text, pos);
        if (pos == text.size() || fold(text[pos]) != want) return NormMatch::Mismatch;
        ++pos;
    }
    return next_alnum(text, pos) == text.size() ? NormMatch::Whole : NormMatch::Prefix;
}

bool norm_equals(std::string_view text, std::string_view norm) {
    // Normalising only drops bytes, so a shorter text can never equal `norm`.
    if (text.size() < norm.size()) return false;
    return match_normalized(text, 0, norm) == NormMatch::Whole;
}

bool norm_starts_with(std::string_view text, std::string_view norm) {
    return match_normalized(text, 0, norm) != NormMatch::Mismatch;
}

bool norm_contains(std::string_view text, std::string_view norm) {
    if (text.size() < norm.size()) return false;
    return for_each_folded(text, norm[0], 0, [&](std::size_t at) {
        return match_normalized(text, at, norm) != NormMatch::Mismatch;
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

// Whether the characters of `needle` occur in order in the haystack pieces taken one after the
// other, the haystack folded to ASCII lower case. `needle` holds no white space, so it can never
// match the single spaces that would join the pieces.
bool folded_subsequence(std::string_view needle, bool ascii_needle, std::span<const std::string> pieces) {
    if (needle.empty()) return true;
    if (ascii_needle) {
        // An ASCII byte in UTF-8 is always a whole character, so bytes can be compared directly.
        std::size_t n = 0;
        for (const std::string& piece : pieces) {
            std::size_t pos = 0;
            while ((pos = find_folded(piece, needle[n], pos)) != std::string_view::npos) {
                if (++n == needle.size()) return true;
                ++pos;
            }
        }
        return false;
    }
    std::size_t next = 0;
    char32_t want = decode_utf8_at(needle, next);
    for (const std::string& piece : pieces) {
        std::size_t pos = 0;
        while (pos < piece.size()) {
            char32_t c = decode_utf8_at(piece, pos);
            if (c < 0x80) c = static_cast<unsigned char>(fold(static_cast<char>(c)));
            if (c != want) continue;
            if (next == needle.size()) return true;
            want = decode_utf8_at(needle, next);
        }
    }
    return false;
}

// ---- tiers ------------------------------------------------------------------------------------

struct Word {
    std::string raw;         // W: ASCII lower case
    std::string normalized;  // NW; may be empty
    bool ascii = true;       // W holds only ASCII characters
};

template <class Pred>
bool any_keyword(const SettingEntry& entry, Pred pred) {
    return std::any_of(entry.keywords.begin(), entry.keywords.end(), pred);
}

int whole_query_bonus(const SettingEntry& entry, std::string_view nq) {
    if (nq.empty()) return 0;
    if (norm_equals(entry.title, nq)) return 180;
    if (any_keyword(entry, [&](const std::string& k) { return norm_equals(k, nq); })) return 150;
    if (norm_starts_with(entry.title, nq)) return 120;
    return 0;
}

// The text tiers with one way of comparing (normalised or raw); 0 when none applies.
template <class Equals, class StartsWith, class Contains>
int text_tier(const SettingEntry& entry, Equals equals, StartsWith starts_with, Contains contains) {
    if (equals(entry.title)) return 110;
    if (any_keyword(entry, equals)) return 95;
    if (starts_with(entry.title)) return 80;
    if (contains(entry.title)) return 55;
    // The joined keywords can hold a word (which has no white space) only inside one keyword.
    if (any_keyword(entry, contains)) return 40;
    if (contains(entry.description)) return 20;
    return 0;
}

// The score of the first tier the word meets, or 0 when it meets none.
int word_score(const SettingEntry& entry, const Word& word) {
    const std::string_view w = word.raw;
    const std::string_view nw = word.normalized;
    const int score =
        nw.empty() ? text_tier(
                         entry, [w](std::string_view t) { return raw_equals(t, w); },
                         [w](std::string_view t) { return raw_starts_with(t, w); },
                         [w](std::string_view t) { return raw_contains(t, w); })
                   : text_tier(
                         entry, [nw](std::string_view t) { return norm_equals(t, nw); },
                         [nw](std::string_view t) { return norm_starts_with(t, nw); },
                         [nw](std::string_view t) { return norm_contains(t, nw); });
    if (score != 0) return score;
    if (folded_subsequence(w, word.ascii, std::span<const std::string>(&entry.title, 1)) ||
        folded_subsequence(w, word.ascii, entry.keywords)) {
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
        word.ascii = std::all_of(word.raw.begin(), word.raw.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    return words;
}

}  // namespace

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

std::vector<SearchHit> search_settings(std::span<const SettingEntry> entries, std::string_view query) {
    constexpr long long kMaxScore = std::numeric_limits<std::int32_t>::max();
    const std::string_view trimmed = trim(query);
    if (trimmed.empty()) return {};
    const std::string lowered = ascii_lower(trimmed);
    std::vector<Word> words = split_words(lowered);
    const std::string nq = normalize_search_text(lowered);
    // The score is a sum and one unmatched word rejects the entry, so the order of the words does
    // not change the result; longer words reject an entry sooner.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.raw.size() > b.raw.size(); });

    std::vector<SearchHit> hits;
    for (const SettingEntry& entry : entries) {
        // Summed wide and capped: an absurdly long query must not overflow the 32-bit score.
        long long score = 0;
        bool matched = true;
        for (const Word& word : words) {
            const int s = word_score(entry, word);
            if (s == 0) {
                matched = false;
                break;
            }
            score += s;
        }
        if (!matched) continue;
        score += whole_query_bonus(entry, nq);
        hits.push_back({entry, static_cast<std::int32_t>(std::min<long long>(score, kMaxScore))});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.entry.title < b.entry.title;
    });
    return hits;
}

}  // namespace core_model
