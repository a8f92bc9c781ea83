#pragma once
// Fonts registered for the machine and for the signed-in user, as the registry lists them.
#include <string>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One registry value of a Fonts key; which hive it came from is not kept.
struct FontEntry {
    std::string name;  // the value name, e.g. "Arial (TrueType)"
    std::string file;  // a bare file name in the Windows fonts folder, or a full path
    bool operator==(const FontEntry&) const = default;
};

inline constexpr char kFontsKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Stable by (name, file) in Unicode lower case; entries equal in both keep their order.
void sort_font_entries(std::vector<FontEntry>& entries);

#ifdef _WIN32
// The machine's fonts, then the user's; a font registered in both is listed twice.
Result<std::vector<FontEntry>> list_fonts();
#endif

}  // namespace win_api
