// Portable half of the printer list: status texts, the default mark, the order.
#include "win_api/printers.h"

#include <cstdio>

#include "core_model/text.h"
#include "sorted_by_keys.h"

namespace win_api {

namespace {
// These are status bits tested by printer_status_text in a fixed priority order.
constexpr std::uint32_t kStatusPaused = 0x1;
constexpr std::uint32_t kStatusError = 0x2;
constexpr std::uint32_t kStatusOffline = 0x80;
constexpr std::uint32_t kStatusPrinting = 0x400;
}  // namespace

// Zero gives "Ready". Otherwise the first bit found wins, in the order Offline, Error, Printing,
// Paused, so 0x81 gives "Offline". A status with none of these bits gives its lower-case hex, so
// 0x8 gives "Status 0x8".
std::string printer_status_text(std::uint32_t status) {
    if (status == 0) return "Ready";
    if (status & kStatusOffline) return "Offline";
    if (status & kStatusError) return "Error";
    if (status & kStatusPrinting) return "Printing";
    if (status & kStatusPaused) return "Paused";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(status));
    return std::string("Status 0x") + hex;
}

// A missing name leaves every mark as it was. Otherwise every printer's mark is rewritten by a
// case-insensitive comparison, which clears older marks. Names that differ only in case are all
// marked.
void mark_default_printer(std::vector<PrinterInfo>& printers, const std::optional<std::string>& default_name) {
    if (!default_name) return;
    const std::string wanted = core_model::to_lower(*default_name);
    for (auto& printer : printers) printer.is_default = core_model::to_lower(printer.name) == wanted;
}

void sort_printers(std::vector<PrinterInfo>& printers) {
    // Printers are ordered by their lower-cased name.
    sort_by_keys(printers, [](const PrinterInfo& p) { return core_model::to_lower(p.name); });
}

bool is_valid_printer_name(std::string_view name) {
    // Rejects names that are empty or only white space, and names containing a NUL.
    return !core_model::trim(name).empty() && name.find('\0') == std::string_view::npos;
}

}  // namespace win_api
