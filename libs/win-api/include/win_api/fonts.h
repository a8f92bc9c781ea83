#pragma once
// Fonts registered for the machine and for the signed-in user.
#include <string>

namespace win_api {

// One registry value of a Fonts key; which hive it came from is not kept.
struct FontEntry {
    std::string name;  // the value name, e.g. "Arial (TrueType)"
    std::string file;  // a bare file name in the Windows fonts folder, or a full path
    bool operator==(const FontEntry&) const = default;
};

}  // namespace win_api
