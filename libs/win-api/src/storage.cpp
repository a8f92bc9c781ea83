// Portable halves of the drive listing.
#include "win_api/storage.h"

#include "win_api/reg.h"

namespace win_api {

double bytes_to_gib(std::uint64_t bytes) { return static_cast<double>(bytes) / 1073741824.0; }

std::vector<std::u16string> split_drive_strings(std::u16string_view buffer) { return split_nul_list(buffer); }

}  // namespace win_api
