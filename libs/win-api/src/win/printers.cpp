/*
 * Lists local and connected printers through a Spooler and sets the default printer by name.
 * list_printers_with grows an eight-byte-unit buffer until the spooler fills it with level-2
 * records, then reads the default name, copies each record into a PrinterInfo, marks the default
 * and sorts. list_printers and set_default_printer only load a Spooler and pass it to their _with
 * counterparts.
 */
#include "win_api/printers.h"

#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <limits>

#include "win/spooler.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

static_assert(sizeof(PRINTER_INFO_2W) == 136, "PRINTER_INFO_2W is 17 eight-byte units");

std::string text_of(const wchar_t* p) { return p ? wide_to_string(p, wcslen(p)) : std::string(); }

// The default printer's name; nullopt when none is set.
Result<std::optional<std::string>> read_default_printer(const Spooler& spooler) {
    std::vector<wchar_t> name;
    for (;;) {
        DWORD size = static_cast<DWORD>(name.size());
        // The first pass sends a null buffer with size 0; on ERROR_INSUFFICIENT_BUFFER the spooler
        // writes the size it needs into size.
        if (spooler.get_default(name.empty() ? nullptr : name.data(), &size))
            return std::optional<std::string>(wide_to_string(name.data(), name.size()));
        DWORD error = GetLastError();
        // No default printer being set counts as success, returned as nullopt.
        if (error == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
        if (error != ERROR_INSUFFICIENT_BUFFER)
            return fail("Could not read the default printer: " + win32_error_text(error));
        // Taking the larger of the reported size and one more than the current size makes every
        // pass grow the buffer.
        name.assign(std::max<std::size_t>(size, name.size() + 1), L'\0');
    }
}

}  // namespace

Result<std::vector<PrinterInfo>> list_printers() {
    auto spooler = Spooler::load();
    if (!spooler) return fail("Could not list printers: " + spooler.error());
    return list_printers_with(*spooler);
}

Result<std::vector<PrinterInfo>> list_printers_with(const Spooler& spooler) {
    // Eight-byte units keep the records the spooler writes aligned.
    std::vector<std::uint64_t> buffer;
    DWORD needed = 0, returned = 0;
    for (;;) {
        const std::size_t bytes = buffer.size() * sizeof(std::uint64_t);
        // The byte count is passed as a DWORD, so a larger buffer fails instead of being
        // truncated.
        if (bytes > std::numeric_limits<DWORD>::max())
            return fail("Could not list printers: " + win32_error_text(ERROR_INSUFFICIENT_BUFFER));
        if (spooler.enum_printers(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2,
                                   buffer.empty() ? nullptr : reinterpret_cast<LPBYTE>(buffer.data()),
                                   static_cast<DWORD>(bytes), &needed, &returned))
            break;
        DWORD error = GetLastError();
        // The resize below rounds needed up to whole units: 1001 bytes gives (1001 + 7) / 8 = 126
        // units.
        if (error != ERROR_INSUFFICIENT_BUFFER) return fail("Could not list printers: " + win32_error_text(error));
        // A queue added since the size query only makes the loop go round again.
        buffer.resize(std::max<std::size_t>((std::size_t{needed} + 7) / 8, buffer.size() + 1), 0);
    }
    if (returned == 0) return std::vector<PrinterInfo>{};
    // At 17 units a record, 126 units hold 7 records, so a count of 8 is rejected before any
    // record is read.
    if (buffer.size() / 17 < returned) return fail("Windows returned an invalid printer list");

    // Failing to read the default name fails the whole listing.
    auto default_name = read_default_printer(spooler);
    if (!default_name) return fail(default_name.error());

    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    std::vector<PrinterInfo> printers;
    printers.reserve(returned);
    for (DWORD i = 0; i < returned; ++i) {
        const PRINTER_INFO_2W& record = records[i];
        PrinterInfo info;
        info.name = text_of(record.pPrinterName);
        info.driver = text_of(record.pDriverName);
        info.port = text_of(record.pPortName);
        info.status = printer_status_text(record.Status);
        info.jobs = record.cJobs;
        printers.push_back(std::move(info));
    }
    mark_default_printer(printers, *default_name);
    sort_printers(printers);
    return printers;
}

Status set_default_printer(std::string_view name) {
    if (!is_valid_printer_name(name)) return fail("Invalid printer name");
    auto spooler = Spooler::load();
    if (!spooler) return fail("Could not set " + std::string(name) + " as the default printer: " + spooler.error());
    return set_default_printer_with(*spooler, name);
}

Status set_default_printer_with(const Spooler& spooler, std::string_view name) {
    // The name is checked here too, so callers passing their own Spooler get the same rule.
    if (!is_valid_printer_name(name)) return fail("Invalid printer name");
    const std::string shown(name);
    std::wstring wide = to_wide(name);
    if (!spooler.set_default(wide.c_str()))
        return fail("Could not set " + shown + " as the default printer: " + last_error_text());
    return Ok{};
}

}  // namespace win_api
