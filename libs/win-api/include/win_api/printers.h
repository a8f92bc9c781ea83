#pragma once
// Print queues with their status and the default printer, and changing the default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One print queue.
struct PrinterInfo {
    std::string name;
    std::string driver;
    std::string port;
    std::string status;  // "Ready", "Offline", "Error", "Printing", "Paused" or "Status 0x{hex}"
    std::uint32_t jobs = 0;
    bool is_default = false;
    bool operator==(const PrinterInfo&) const = default;
};

// The first matching status bit in the order Offline, Error, Printing, Paused; 0 is "Ready".
std::string printer_status_text(std::uint32_t status);
// Marks the queue whose name equals the default's under full Unicode lower-casing.
void mark_default_printer(std::vector<PrinterInfo>& printers, const std::optional<std::string>& default_name);
// By lower-cased name; equal names keep the spooler's order.
void sort_printers(std::vector<PrinterInfo>& printers);
// Refused before Windows sees it: empty or blank after trimming, or holding a NUL.
bool is_valid_printer_name(std::string_view name);

#ifdef _WIN32
Result<std::vector<PrinterInfo>> list_printers();
Status set_default_printer(std::string_view name);
#endif

}  // namespace win_api
