// Any input: the strict JSON reader never crashes and what it accepts writes back to text that
// reads as the same value; UTF-8/UTF-16/WTF-8 conversions agree with each other; case mapping,
// trimming and path parsing stay within their input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core_model/json.h"
#include "core_model/text.h"
#include "core_model/winpath.h"

using namespace core_model;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (const auto doc = parse_json_strict(in, &error)) {
        for (const std::string& text : {write_json_compact(*doc), write_json_pretty(*doc)}) {
            const auto again = parse_json_strict(text);
            check(again.has_value() && *again == *doc);
        }
    } else {
        check(!error.empty());
    }

    const auto strict = utf8_to_utf16(in);
    check(strict.has_value() == is_valid_utf8(in));
    const std::u16string lossy = utf8_to_utf16_lossy(in);
    if (strict) {
        check(*strict == lossy);
        check(utf16_to_utf8(*strict) == std::string(in));
    }
    check(utf16_to_utf8(lossy).has_value());
    check(is_valid_utf8(to_lower(in)) && is_valid_utf8(to_upper(in)));

    const std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
    check(wtf8_to_utf16(utf16_to_wtf8(units)) == units);
    check(is_valid_utf8(utf16_to_utf8_lossy(units)));

    const std::string_view t = trim(in);
    check(t.data() >= in.data() && t.data() + t.size() <= in.data() + in.size());

    if (const auto parent = win_path_parent(in)) check(parent->size() < in.size() || in.empty());
    check(win_paths_equal(in, in));
    return 0;
}
