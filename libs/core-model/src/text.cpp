/*
 * Converts between UTF-8, UTF-16 and WTF-8, and trims and compares text, all on top of one
 * decoder. `decode` reads a single sequence at a byte offset and reports its code point, its byte
 * length and whether it is valid. The converters, the validity check, `decode_utf8_at` and the
 * trimmers all step through text with it, so they agree on what is invalid and on where one broken
 * run ends. UTF-16 input goes through `walk_utf16`, whose callback decides whether an unpaired
 * surrogate aborts, becomes U+FFFD or is kept raw for WTF-8. The ASCII case helpers work byte by
 * byte and never decode.
 */
#include "core_model/text.h"

#include <algorithm>

namespace core_model {
namespace {

// A continuation byte has the bit pattern 10xxxxxx; any other byte starts a sequence or is an
// invalid lead.
constexpr bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }
constexpr bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Every result has a size of at least 1, so a loop that adds `size` to its offset always moves
// forward, even over garbage.
struct Decoded {
    char32_t value;    // kReplacementChar when !valid
    std::size_t size;  // bytes consumed (the maximal invalid subpart when !valid)
    bool valid;
};

// One UTF-8 sequence per the well-formed byte table of Unicode (chapter 3). With `allow_surrogates`
// the ED A0..BF lead-ins of encoded surrogates are accepted too (WTF-8).
Decoded decode(std::string_view text, std::size_t pos, bool allow_surrogates) {
    // Byte 0 is read before any length check, so the caller must ensure `pos < text.size()`.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const std::size_t avail = text.size() - pos;
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return {b0, 1, true};

    std::size_t need;
    // Only the second byte has a narrowed range: E0 and F0 raise the floor to rule out overlong
    // forms, ED lowers the ceiling to rule out surrogates, and F4 lowers it to stay at or below
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED && !allow_surrogates) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5..FF and stray continuation bytes are rejected one byte at a time.
        return {kReplacementChar, 1, false};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        // Truncated at the end of text: the lead and the i-1 good continuations are consumed, so a
        // trailing E2 82 gives size 2 and one U+FFFD covers both bytes.
        if (i >= avail) return {kReplacementChar, i, false};
        const unsigned char b = byte(i);
        const bool ok = (i == 1) ? (b >= lo && b <= hi) : is_cont(b);
        // The offending byte is not consumed and starts the next decode; for E0 80 the 80 is below
        // the A0 floor, giving size 1, and the 80 then fails on its own, two U+FFFD in all.
        if (!ok) return {kReplacementChar, i, false};
        // Shifts in six payload bits per byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    return {value, need + 1, true};
}

// Expects a code point no greater than 0x10FFFF; anything below 0x10000, lone surrogates included,
// becomes one unit. For U+1F600 the offset 0xF600 splits into 0x3D and 0x200, giving D83D DE00.
void append_u16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Raw three-byte form of any code point below 0x10000, surrogates included (WTF-8 needs it).
void append_utf8_raw(std::string& out, char32_t c) {
    // Performs no range check, so callers pass decoded values or go through `append_utf8`, which
    // clamps first. U+20AC takes the three-byte branch and comes out as E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Walks UTF-16 code units; `on_unpaired` decides what an unpaired surrogate becomes. Returns false
// when `on_unpaired` refuses.
template <class OnUnpaired>
bool walk_utf16(std::u16string_view in, std::string& out, OnUnpaired on_unpaired) {
    // Each code unit yields at least one byte, so the input length is a lower bound on how much
    // the output grows.
    out.reserve(out.size() + in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char32_t u = in[i];
        // A pair needs a high surrogate directly followed by a low one. A high at the end of input
        // or before anything else, and any low not consumed here, count as unpaired.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as four
            // bytes.
            append_utf8_raw(out, 0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00));
            ++i;
        } else if (is_surrogate(u)) {
            // On refusal `out` keeps what was written so far; the public callers then discard it.
            if (!on_unpaired(out, u)) return false;
        } else {
            append_utf8_raw(out, u);
        }
    }
    return true;
}

// Returns false at the first invalid sequence when `strict`; otherwise writes U+FFFD for it.
bool utf8_to_utf16_into(std::string_view utf8, std::u16string& out, bool strict) {
    // A valid sequence of n bytes yields at most n units and an invalid run yields one, so the
    // byte count bounds the output.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out.push_back(static_cast<char16_t>(utf8[pos++]));
            continue;
        }
        const Decoded d = decode(utf8, pos, false);
        // `decode` runs with surrogates disallowed, so a valid result is never a surrogate and the
        // UTF-16 output is always well formed.
        if (strict && !d.valid) return false;
        // In lossy mode an invalid run arrives here as U+FFFD, one unit per maximal invalid
        // subpart.
        append_u16(out, d.value);
        pos += d.size;
    }
    return true;
}

// Lengths of the UTF-8 forms of the White_Space code points beyond ASCII, checked at the end of a
// text without decoding backwards.
bool ends_with_white_space(std::string_view text, std::size_t& len) {
    const std::size_t n = text.size();
    if (n == 0) return false;
    const auto at = [&](std::size_t back) { return static_cast<unsigned char>(text[n - back]); };
    // An ASCII last byte settles the answer at once; `len` is written even when the result is
    // false.
    if (at(1) < 0x80) {
        len = 1;
        return is_white_space(at(1));
    }
    // Steps back over continuation bytes until a lead turns up, at most four bytes from the end.
    // For U+3000 (E3 80 80) the lead is found at size 3 and the length reported is 3.
    for (std::size_t size = 2; size <= 4 && size <= n; ++size) {
        const unsigned char lead = at(size);
        if (is_cont(lead)) continue;
        std::size_t pos = n - size;
        const Decoded d = decode(text, pos, false);
        // The sequence must be valid and reach exactly to the end, so a truncated or broken tail
        // never counts as white space.
        if (d.valid && d.size == size && is_white_space(d.value)) {
            len = size;
            return true;
        }
        // The first lead found decides; bytes further back are never tried.
        return false;
    }
    // Reached when there are four continuation bytes in a row, or fewer bytes than the lookback
    // needs.
    return false;
}

}  // namespace

// ---- UTF-8 / UTF-16 -------------------------------------------------------------------------

std::optional<std::u16string> utf8_to_utf16(std::string_view utf8) {
    // Returns nullopt at the first invalid sequence, encoded surrogates included.
    std::u16string out;
    if (!utf8_to_utf16_into(utf8, out, true)) return std::nullopt;
    return out;
}

std::u16string utf8_to_utf16_lossy(std::string_view utf8) {
    std::u16string out;
    utf8_to_utf16_into(utf8, out, false);
    return out;
}

std::optional<std::string> utf16_to_utf8(std::u16string_view utf16) {
    std::string out;
    if (!walk_utf16(utf16, out, [](std::string&, char32_t) { return false; })) return std::nullopt;
    return out;
}

// Each unpaired surrogate becomes the three bytes of U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view utf16) {
    std::string out;
    walk_utf16(utf16, out, [](std::string& o, char32_t) {
        append_utf8_raw(o, kReplacementChar);
        return true;
    });
    return out;
}

// Accepts the empty string and uses exactly the rules of `decode` without surrogates, so it agrees
// with `utf8_to_utf16` on which texts fail.
bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Decoded d = decode(text, pos, false);
        if (!d.valid) return false;
        pos += d.size;
    }
    return true;
}

// Unpaired surrogates keep their raw three-byte form, so `wtf8_to_utf16` restores the same code
// units; real pairs still become one four-byte sequence.
std::string utf16_to_wtf8(std::u16string_view utf16) {
    std::string out;
    walk_utf16(utf16, out, [](std::string& o, char32_t u) {
        append_utf8_raw(o, u);
        return true;
    });
    return out;
}

std::u16string wtf8_to_utf16(std::string_view wtf8) {
    std::u16string out;
    out.reserve(wtf8.size());
    for (std::size_t pos = 0; pos < wtf8.size();) {
        // Decodes ASCII here too, with encoded surrogates allowed; other invalid bytes still
        // become U+FFFD.
        const Decoded d = decode(wtf8, pos, true);
        append_u16(out, d.value);  // a lone surrogate stays one code unit
        pos += d.size;
    }
    return out;
}

// At or past the end it returns U+FFFD and leaves `pos` alone, so loops must test the bound
// themselves; otherwise `pos` always advances by at least one.
char32_t decode_utf8_at(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return kReplacementChar;
    const Decoded d = decode(text, pos, false);
    pos += d.size;
    return d.value;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF cannot be encoded as UTF-8, so they become U+FFFD.
    if (c > 0x10FFFF || is_surrogate(c)) c = kReplacementChar;
    append_utf8_raw(out, c);
}

// ---- White space and ASCII folding -----------------------------------------------------------

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // U+2000 through U+200A are the spaces of varying width.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Decoded d = decode(text, pos, false);
        // Stops at an invalid sequence as well, so broken bytes at the start are kept.
        if (!d.valid || !is_white_space(d.value)) break;
        pos += d.size;
    }
    return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
    // `ends_with_white_space` sets `len` on each success, and each pass strips one code point from
    // the end.
    std::size_t len = 0;
    while (ends_with_white_space(text, len)) text.remove_suffix(len);
    return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    // Works per byte, so the length never changes and each byte of a multibyte sequence goes
    // through the char overload on its own.
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
    // The size test runs first, so `std::equal` never reads past the end of `b`.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && eq_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           eq_ignore_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t find_ignore_ascii_case(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) return std::string_view::npos;
    // Tries each start offset in turn, so it returns the first match; an empty needle matches at
    // 0.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        if (eq_ignore_ascii_case(haystack.substr(i, needle.size()), needle)) return i;
    }
    return std::string_view::npos;
}

}  // namespace core_model
