// Unicode case mapping and character properties from the generated tables.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core_model/simple_case.h"
#include "core_model/text.h"

namespace core_model {
namespace {

// `in_ranges` needs its table sorted by `lo`, with intervals that do not overlap.
struct CodeRange {
    char32_t lo, hi;
};
// `find_entry` needs these tables sorted by `from`, with no code point listed twice.
struct CaseSingle {
    char32_t from, to;
};
struct CaseMulti {
    char32_t from;
    char32_t to[3];  // zero-terminated when shorter
};

#include "unicode_tables.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t c) {
    // Finds the first range that starts above `c`, so only the range before it can hold `c`. With
    // ranges 41..5A and 61..7A and c = 60, the search lands on the second range, and 60 lies above
    // 5A, so the result is false.
    const auto it = std::upper_bound(std::begin(table), std::end(table), c,
                                     [](char32_t v, const CodeRange& r) { return v < r.lo; });
    return it != std::begin(table) && c <= std::prev(it)->hi;
}

template <class Entry, std::size_t N>
const Entry* find_entry(const Entry (&table)[N], char32_t c) {
    const auto it = std::lower_bound(std::begin(table), std::end(table), c,
                                     [](const Entry& e, char32_t v) { return e.from < v; });
    // Returns null when `c` has no entry.
    return (it != std::end(table) && it->from == c) ? &*it : nullptr;
}

template <std::size_t S, std::size_t M>
void append_mapped(std::string& out, char32_t c, const CaseSingle (&single)[S], const CaseMulti (&multi)[M]) {
    // A one-to-one mapping wins over a multi-code-point one; a code point in neither table is
    // copied unchanged.
    if (const CaseSingle* s = find_entry(single, c)) {
        append_utf8(out, s->to);
    } else if (const CaseMulti* m = find_entry(multi, c)) {
        // Zero slots pad mappings shorter than three code points and are skipped.
        for (char32_t t : m->to)
            if (t != 0) append_utf8(out, t);
    } else {
        append_utf8(out, c);
    }
}

bool is_cased(char32_t c) { return in_ranges(kCased, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(kCaseIgnorable, c); }

constexpr char32_t kCapitalSigma = 0x03A3;

// Start of the code point that ends at `end` (stepping back over continuation bytes).
std::size_t previous_start(std::string_view text, std::size_t end) {
    // Requires `end > 0`. It steps back over at most three continuation bytes and never below
    // index 0, so the result may not be a real sequence start.
    std::size_t i = end - 1;
    for (int n = 0; n < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++n) --i;
    return i;
}

// Final sigma: a capital sigma preceded by a cased letter (case-ignorable characters skipped) and
// not followed by one becomes the final form.
bool is_word_final_sigma(std::string_view text, std::size_t start, std::size_t after) {
    bool cased_before = false;
    for (std::size_t end = start; end > 0;) {
        std::size_t p = previous_start(text, end);
        std::size_t q = p;
        char32_t c = decode_utf8_at(text, q);
        if (q != end) {  // a broken sequence: its last byte reads as U+FFFD
            p = end - 1;
            c = kReplacementChar;
        }
        // Moves the scan to just before the sequence that was read, or back one byte for a broken
        // one.
        end = p;
        // Case-ignorable characters are skipped; the first other character decides.
        if (is_case_ignorable(c)) continue;
        cased_before = is_cased(c);
        break;
    }
    if (!cased_before) return false;
    // Looks forward from just after the sigma. The first character that is not case-ignorable
    // decides, and reaching the end counts as not followed by a cased letter.
    for (std::size_t pos = after; pos < text.size();) {
        const char32_t c = decode_utf8_at(text, pos);
        // `decode_utf8_at` has already advanced `pos`, so the loop moves on.
        if (is_case_ignorable(c)) continue;
        return !is_cased(c);
    }
    return true;
}

// ASCII takes the short way; every other code point goes to `map(out, c, start, after)`.
template <class Map>
std::string map_case(std::string_view utf8, char (*ascii)(char), Map map) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // An ASCII byte never starts a multibyte sequence, so it maps on its own through `ascii`.
        const char b = utf8[pos];
        if (static_cast<unsigned char>(b) < 0x80) {
            out.push_back(ascii(b));
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        // Invalid input decodes to U+FFFD and is handed to `map` like any other code point;
        // `start` and `pos` bound the bytes it came from.
        const char32_t c = decode_utf8_at(utf8, pos);
        map(out, c, start, pos);
    }
    return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
    // The lambda captures the input, so the sigma rule looks at the original text around each
    // capital sigma, not at the output.
    return map_case(utf8, ascii_lower, [&](std::string& out, char32_t c, std::size_t start, std::size_t after) {
        // U+03A3 lowers to the final sigma U+03C2 at the end of a word and to U+03C3 elsewhere.
        if (c == kCapitalSigma)
            append_utf8(out, is_word_final_sigma(utf8, start, after) ? 0x03C2 : 0x03C3);
        else
            append_mapped(out, c, kLowerSingle, kLowerMulti);
    });
}

std::string to_upper(std::string_view utf8) {
    return map_case(utf8, ascii_upper, [](std::string& out, char32_t c, std::size_t, std::size_t) {
        append_mapped(out, c, kUpperSingle, kUpperMulti);
    });
}

char32_t simple_lower(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(ascii_lower(static_cast<char>(c)));
    if (const CaseSingle* s = find_entry(kLowerSingle, c)) return s->to;
    // Falls back to the first code point of a multi-code-point lowercase mapping.
    if (const CaseMulti* m = find_entry(kLowerMulti, c)) return m->to[0];
    return c;
}

char32_t simple_upper(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(ascii_upper(static_cast<char>(c)));
    if (const CaseSingle* s = find_entry(kUpperSingle, c)) return s->to;
    // Multi-code-point uppercase mappings take their simple form from a separate table, not from
    // their first code point.
    if (const CaseSingle* s = find_entry(kUpperSimpleOfMulti, c)) return s->to;
    return c;
}

std::string simple_upper(std::string_view utf8) {
    return map_case(utf8, ascii_upper,
                    [](std::string& out, char32_t c, std::size_t, std::size_t) { append_utf8(out, simple_upper(c)); });
}

bool is_alphabetic(char32_t c) {
    // OR-ing 0x20 maps A..Z onto a..z, and only letters land in a..z after it: '@' (0x40) becomes
    // 0x60 and '[' (0x5B) becomes 0x7B, both outside.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return in_ranges(kAlphabetic, c);
}

bool is_numeric(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return in_ranges(kNumeric, c);
}

}  // namespace core_model
