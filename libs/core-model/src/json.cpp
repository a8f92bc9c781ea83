/*
 * Turns Json values into text and reads text strictly back into Json. write_value walks a value
 * recursively, handing strings and keys to write_string and doubles to format_float, which uses
 * the 32-bit layout whenever is_f32_value says the double came from a float. Parser is a
 * recursive-descent reader holding one forward-moving position; every step returns false after
 * recording its own error, and parse_json_strict appends the line and column that position_text
 * derives from the byte offset. json_record_fields accepts a record as an array of exactly the
 * field count or as an object holding each named field, and json_value_description supplies the
 * wording for type errors.
 */
#include "core_model/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core_model/text.h"

namespace core_model {
namespace {

// ---- Writing ---------------------------------------------------------------------------------

void write_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t pos = 0;
    while (pos < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[pos]);
        // Bytes from 0x80 up are taken a whole UTF-8 sequence at a time: decode_utf8_at advances
        // pos past it, and start keeps the first byte so the raw bytes can be copied.
        if (c >= 0x80) {
            // Non-ASCII goes out as is; a broken sequence becomes U+FFFD so the text stays
            // readable JSON.
            const std::size_t start = pos;
            const char32_t cp = decode_utf8_at(s, pos);
            // A genuine U+FFFD in the input decodes to the same code point as a broken sequence,
            // so the raw bytes tell them apart; a broken run is replaced by one U+FFFD per decode
            // step.
            if (cp == kReplacementChar && s.substr(start, pos - start) != "\xEF\xBF\xBD")
                out += "\xEF\xBF\xBD";
            else
                out.append(s.substr(start, pos - start));
            continue;
        }
        ++pos;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

// Shortest round-trip digits laid out the way the stores have always been written: plain decimal
// with ".0" when integral, exponent form only for very small or very large magnitudes. The
// thresholds differ between 32-bit values (below 1e-6, from 1e13) and 64-bit ones (below 1e-5,
// from 1e16).
std::string format_float(double value, bool as_f32) {
    // NaN and the infinities have no JSON number form, so they are written as null.
    if (!std::isfinite(value)) return "null";
    char buf[64];
    // Scientific form without a precision gives the fewest digits that read back to the same float
    // or double, e.g. 1234.5 becomes "1.2345e+03" and 100.0 becomes "1e+02".
    const auto r = as_f32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                                          std::chars_format::scientific)
                          : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out;
    std::size_t i = 0;
    if (sci[0] == '-') {
        out.push_back('-');
        ++i;
    }
    // The mantissa digits are gathered without the point; from_chars does not accept a leading
    // '+', so the exponent is read from past it.
    const std::size_t e_at = sci.find('e');
    std::string digits;
    for (std::size_t j = i; j < e_at; ++j)
        if (sci[j] != '.') digits.push_back(sci[j]);
    int exp10 = 0;
    std::from_chars(sci.data() + e_at + (sci[e_at + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);
    const int length = static_cast<int>(digits.size());
    const int kk = exp10 + 1;  // position of the decimal point relative to the digits
    // k is how many zeros must follow all the digits before the point is reached; when negative,
    // -k digits fall after the point.
    const int k = kk - length;
    const int max_plain = as_f32 ? 13 : 16;
    const int min_plain = as_f32 ? -6 : -5;
    // Worked cases for a double: 100.0 has digits "1", kk 3, k 2, giving "100.0"; 1234.5 has
    // digits "12345", kk 4, k -1, giving "1234.5"; 0.00012 has digits "12", kk -3, giving
    // "0.00012"; 1.5e20 has kk 21, giving "1.5e20". Only the exponent branch drops the ".0", so
    // 1e20 is written "1e20".
    if (k >= 0 && kk <= max_plain) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= max_plain) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > min_plain && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out += std::to_string(kk - 1);
    }
    return out;
}

// A double that is exactly what json_f32 makes of some float is written with the 32-bit layout.
bool is_f32_value(double value) {
    // The negated comparison also turns NaN away, and magnitudes beyond the float range could not
    // be cast.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
    // For example the double 0.1 equals json_f32(0.1f), so it takes the 32-bit layout; so does
    // 1e14, which is therefore written "1e14" rather than "100000000000000.0".
    return json_f32(static_cast<float>(value)) == value;
}

// indent is the nesting level of v; pretty output puts each element or member on its own line,
// indented two spaces per level, while compact output has no whitespace at all.
void write_value(std::string& out, const Json& v, int indent, bool pretty) {
    const auto newline = [&](int level) {
        if (!pretty) return;
        out.push_back('\n');
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            out += std::to_string(v.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            out += std::to_string(v.get<std::uint64_t>());
            return;
        // The layout is chosen from the value itself by is_f32_value.
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            out += format_float(d, is_f32_value(d));
            return;
        }
        case Json::value_t::string:
            write_string(out, v.get_ref<const std::string&>());
            return;
        case Json::value_t::binary: {
            // Not produced by this program; written as the array of its bytes.
            Json bytes = Json::array();
            for (auto b : v.get_binary()) bytes.push_back(b);
            write_value(out, bytes, indent, pretty);
            return;
        }
        case Json::value_t::array: {
            // An empty array or object is written as "[]" or "{}" on one line even when pretty.
            if (v.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first) out.push_back(',');
                first = false;
                newline(indent + 1);
                write_value(out, item, indent + 1, pretty);
            }
            // The closing bracket goes on a new line at the parent's indent, e.g. pretty [1,2]
            // becomes "[", "  1,", "  2", "]" over four lines.
            newline(indent);
            out.push_back(']');
            return;
        }
        case Json::value_t::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out.push_back('{');
            bool first = true;
            // Members are written in the object's own iteration order, which for the parser's
            // objects is the order they were read.
            for (const auto& [key, item] : v.items()) {
                if (!first) out.push_back(',');
                first = false;
                newline(indent + 1);
                write_string(out, key);
                // Pretty output puts one space after the colon, compact none.
                out += pretty ? ": " : ":";
                write_value(out, item, indent + 1, pretty);
            }
            newline(indent);
            out.push_back('}');
            return;
        }
    }
}

// ---- Strict reading --------------------------------------------------------------------------

// Deeper documents are refused rather than risking the stack (the same limit the stores' original
// reader had).
constexpr int kMaxDepth = 128;

// The first failure's message and the byte offset into the text where it was found.
struct ParseError {
    std::string message;
    std::size_t pos;
};

// Reads one document over a string_view with a single position pos_ that only moves forward; after
// a failure each step returns false at once, so error_ keeps the message of the innermost step
// that failed.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Json> parse_document() {
        Json root;
        if (!parse_value(root, 0)) return std::nullopt;
        skip_ws();
        // Only whitespace may follow the root value, e.g. "1 2" fails with trailing characters at
        // the '2'.
        if (pos_ < text_.size()) return fail("trailing characters", pos_);
        return root;
    }

    const ParseError& error() const { return error_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    ParseError error_;

    // fail returns nullopt so parse_document can hand it back as its empty result; failed wraps it
    // for the bool-returning steps.
    std::nullopt_t fail(std::string message, std::size_t at) {
        error_ = {std::move(message), at};
        return std::nullopt;
    }
    bool failed(std::string message, std::size_t at) {
        fail(std::move(message), at);
        return false;
    }

    bool at_end() const { return pos_ >= text_.size(); }
    // peek does no bounds check; every caller tests at_end first.
    char peek() const { return text_[pos_]; }

    // Only space, tab, newline and carriage return count as whitespace.
    void skip_ws() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }

    bool parse_value(Json& out, int depth) {
        skip_ws();
        if (at_end()) return failed("EOF while parsing a value", pos_);
        switch (peek()) {
            case 'n': return parse_ident("null", Json(nullptr), out);
            case 't': return parse_ident("true", Json(true), out);
            case 'f': return parse_ident("false", Json(false), out);
            case '"': {
                std::string s;
                if (!parse_string(s)) return false;
                out = std::move(s);
                return true;
            }
            // Depth counts nesting from the root array or object at 1, so 128 nested brackets are
            // read and the 129th fails with recursion limit exceeded.
            case '[': return parse_array(out, depth + 1);
            case '{': return parse_object(out, depth + 1);
            default:
                // Only '-' or a digit can start a number, so "+1", ".5" and words such as NaN fail
                // with expected value.
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(out);
                return failed("expected value", pos_);
        }
    }

    // Matches word byte by byte from the first letter, so "nul" at the end fails with EOF and
    // "nulx" fails with expected ident at the 'x'.
    bool parse_ident(std::string_view word, Json value, Json& out) {
        for (char c : word) {
            if (at_end()) return failed("EOF while parsing a value", pos_);
            if (peek() != c) return failed("expected ident", pos_);
            ++pos_;
        }
        out = std::move(value);
        return true;
    }

    bool parse_hex4(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) return failed("EOF while parsing a string", pos_);
            const char c = peek();
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return failed("invalid escape", pos_);
            // Digits of either case accumulate, e.g. "00e9" gives 0xE9.
            v = v * 16 + static_cast<std::uint32_t>(d);
            ++pos_;
        }
        return true;
    }

    // Entered with pos_ on the opening quote; appends the decoded text to out and leaves pos_ just
    // past the closing quote.
    bool parse_string(std::string& out) {
        ++pos_;  // opening quote
        while (true) {
            if (at_end()) return failed("EOF while parsing a string", pos_);
            const unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++pos_;
                return true;
            }
            // Raw control bytes must be escaped in JSON strings, so one inside the quotes is an
            // error at that byte.
            if (c < 0x20) return failed("control character (\\u0000-\\u001F) found while parsing a string", pos_);
            if (c >= 0x80) {
                const std::size_t start = pos_;
                const char32_t cp = decode_utf8_at(text_, pos_);
                const std::string_view raw = text_.substr(start, pos_ - start);
                // As in write_string, a genuine U+FFFD is told from a broken sequence by its raw
                // bytes; here the broken one is refused, with the error at its first byte.
                if (cp == kReplacementChar && raw != "\xEF\xBF\xBD")
                    return failed("invalid unicode code point", start);
                out.append(raw);
                continue;
            }
            ++pos_;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (at_end()) return failed("EOF while parsing a string", pos_);
            const char e = peek();
            ++pos_;
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    // pos_ is already past the 'u', so this offset points at the backslash, where
                    // every surrogate error is reported.
                    const std::size_t esc_at = pos_ - 2;
                    std::uint32_t u;
                    if (!parse_hex4(u)) return false;
                    // A low surrogate with no high one before it is refused.
                    if (u >= 0xDC00 && u <= 0xDFFF) return failed("invalid unicode code point", esc_at);
                    if (u >= 0xD800 && u <= 0xDBFF) {
                        if (text_.substr(pos_, 2) != "\\u") return failed("invalid unicode code point", esc_at);
                        pos_ += 2;
                        std::uint32_t low;
                        if (!parse_hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return failed("invalid unicode code point", esc_at);
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, static_cast<char32_t>(u));
                    break;
                }
                default:
                    // Any other escape letter is refused, with the error at that letter.
                    return failed("invalid escape", pos_ - 1);
            }
        }
    }

    // Follows JSON number grammar: optional '-', then a single zero or a run starting with a
    // nonzero digit, an optional fraction and an optional exponent, each needing at least one
    // digit.
    bool parse_number(Json& out) {
        const std::size_t start = pos_;
        const auto digit = [&] { return !at_end() && peek() >= '0' && peek() <= '9'; };
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++pos_;
        }
        if (!digit()) return failed(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
        // A leading zero may not be followed by more digits, e.g. "01" fails at the '1'.
        if (peek() == '0') {
            ++pos_;
            if (digit()) return failed("invalid number", pos_);
        } else {
            while (digit()) ++pos_;
        }
        bool is_float = false;
        if (!at_end() && peek() == '.') {
            is_float = true;
            ++pos_;
            if (!digit()) return failed(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
            while (digit()) ++pos_;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            ++pos_;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
            if (!digit()) return failed(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
            while (digit()) ++pos_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // Plain integers become int64 when negative and uint64 otherwise; from_chars refuses ones
        // beyond 64 bits, which then fall through and read as doubles, e.g. 18446744073709551616
        // becomes 1.8446744073709552e19.
        if (!is_float) {
            if (negative) {
                std::int64_t v;
                // "-0" has no integer form: it reads as the float -0.0.
                if (std::from_chars(first, last, v).ec == std::errc() && v != 0) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v;
                if (std::from_chars(first, last, v).ec == std::errc()) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero (or the nearest subnormal); overflow is refused.
            d = std::strtod(std::string(first, last).c_str(), nullptr);
            if (!std::isfinite(d)) return failed("number out of range", start);
        } else if (r.ec != std::errc() || !std::isfinite(d)) {
            return failed("number out of range", start);
        }
        out = d;
        return true;
    }

    // Entered on '['; the depth test comes before consuming it, so the limit error points at the
    // bracket itself.
    bool parse_array(Json& out, int depth) {
        if (depth > kMaxDepth) return failed("recursion limit exceeded", pos_);
        ++pos_;
        out = Json::array();
        skip_ws();
        if (at_end()) return failed("EOF while parsing a list", pos_);
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            Json item;
            if (!parse_value(item, depth)) return false;
            out.push_back(std::move(item));
            skip_ws();
            if (at_end()) return failed("EOF while parsing a list", pos_);
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return failed("expected `,` or `]`", pos_);
            ++pos_;
            skip_ws();
            // A comma directly before ']' gets its own message here; anything else after the comma
            // is left to parse_value.
            if (!at_end() && peek() == ']') return failed("trailing comma", pos_);
        }
    }

    bool parse_object(Json& out, int depth) {
        if (depth > kMaxDepth) return failed("recursion limit exceeded", pos_);
        ++pos_;
        out = Json::object();
        // ordered_map looks keys up linearly; keep our own set and append members directly so a
        // large object stays linear to read.
        auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        std::unordered_set<std::string> seen;
        skip_ws();
        if (at_end()) return failed("EOF while parsing an object", pos_);
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            if (at_end()) return failed("EOF while parsing an object", pos_);
            if (peek() != '"') return failed("key must be a string", pos_);
            const std::size_t key_at = pos_;
            std::string key;
            if (!parse_string(key)) return false;
            // A repeated key is refused with the error at its opening quote, e.g. {"a":1,"a":2}
            // fails at the second "a".
            if (!seen.insert(key).second) return failed("duplicate field `" + key + "`", key_at);
            skip_ws();
            if (at_end()) return failed("EOF while parsing an object", pos_);
            if (peek() != ':') return failed("expected `:`", pos_);
            ++pos_;
            Json item;
            if (!parse_value(item, depth)) return false;
            // Appending skips the container's own key lookup; keys stay unique because seen has
            // already refused repeats.
            members.emplace_back(std::move(key), std::move(item));
            skip_ws();
            if (at_end()) return failed("EOF while parsing an object", pos_);
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return failed("expected `,` or `}`", pos_);
            ++pos_;
            skip_ws();
            if (!at_end() && peek() == '}') return failed("trailing comma", pos_);
        }
    }
};

// Line and column as the stores' reader reported them: 1-based line, column counting the bytes of
// the line up to and including the offending one.
std::string position_text(std::string_view text, std::size_t pos) {
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    const std::size_t column = pos < text.size() ? pos - line_start + 1 : text.size() - line_start;
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

// Writes value on one line with no whitespace between tokens.
std::string write_json_compact(const Json& value) {
    std::string out;
    write_value(out, value, 0, false);
    return out;
}

// Writes value over several lines indented two spaces per level, with no final newline.
std::string write_json_pretty(const Json& value) {
    std::string out;
    write_value(out, value, 0, true);
    return out;
}

// Widens a float through its shortest decimal text, so 0.1f becomes the double 0.1 rather than
// 0.10000000149011612; infinities and NaN are widened directly.
double json_f32(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

std::string json_value_description(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float:
            // Floats are described with the 64-bit layout, whatever their origin.
            return "floating point `" + format_float(value.get<double>(), false) + "`";
        case Json::value_t::string: {
            // The text between double quotes with quotes, back slashes and control characters
            // escaped.
            std::string out = "string ";
            write_string(out, value.get_ref<const std::string&>());
            return out;
        }
        case Json::value_t::array:
        // Binary values are described like arrays, matching how write_value writes them.
        case Json::value_t::binary:
            return "sequence";
        case Json::value_t::object:
            return "map";
    }
    return "null";
}

// Returns pointers into value, one per requested field, valid while value is unchanged. An array
// must have exactly as many elements and gives them in order; an object gives its members in the
// order of fields, and members not asked for are ignored. On failure error, when given, receives
// the message.
std::optional<std::vector<const Json*>> json_record_fields(const Json& value,
                                                           std::initializer_list<std::string_view> fields,
                                                           std::string_view expected, std::string* error) {
    const auto fail = [&](std::string message) -> std::optional<std::vector<const Json*>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::vector<const Json*> out;
    out.reserve(fields.size());
    if (value.is_array()) {
        // E.g. a two-element array against three fields gives "invalid length 2, expected
        // <expected> with 3 elements"; a longer array only says trailing characters.
        if (value.size() < fields.size()) {
            return fail("invalid length " + std::to_string(value.size()) + ", expected " + std::string(expected) +
                        " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements"));
        }
        if (value.size() > fields.size()) return fail("trailing characters");
        for (const auto& item : value) out.push_back(&item);
        return out;
    }
    if (!value.is_object()) return fail("invalid type: " + json_value_description(value) + ", expected " + std::string(expected));
    for (std::string_view field : fields) {
        const auto it = value.find(field);
        if (it == value.end()) return fail("missing field `" + std::string(field) + "`");
        out.push_back(&*it);
    }
    return out;
}

std::optional<Json> parse_json_strict(std::string_view text, std::string* error) {
    Parser parser(text);
    auto result = parser.parse_document();
    if (!result && error) *error = parser.error().message + position_text(text, parser.error().pos);
    return result;
}

}  // namespace core_model
