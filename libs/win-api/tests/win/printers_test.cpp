/*
 * Covers printer listing and setting the default printer in two groups: tests against the host's
 * real spooler, then tests through list_printers_with and set_default_printer_with using a Spooler
 * whose three function pointers are fakes. The fakes read a SpoolerScript through g_spooler, which
 * each test points at its own local script before calling. The fake enumerator follows the
 * size-then-fill protocol and lays out the PRINTER_INFO_2W records first and all their strings
 * after them in the same buffer; the fake default reader reports its size the same way. Call
 * counters in the script show how many times each function was reached.
 */
#include "win_api/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core_model/text.h"
#include "text_shapes.h"
#include "win/spooler.h"

namespace {

TEST(PrintersWindows, ListsQueuesSortedWithAtMostOneDefault) {
    auto printers = win_api::list_printers();
    ASSERT_TRUE(printers) << printers.error();
    // At most one default, and names in order when compared lowercased.
    EXPECT_LE(std::count_if(printers->begin(), printers->end(), [](const auto& p) { return p.is_default; }), 1);
    for (std::size_t i = 1; i < printers->size(); ++i)
        EXPECT_LE(core_model::to_lower((*printers)[i - 1].name), core_model::to_lower((*printers)[i].name));
}

TEST(PrintersWindows, SettingTheDefaultRefusesBadNamesAndUnknownQueues) {
    EXPECT_EQ(win_api::set_default_printer("").error(), "Invalid printer name");
    EXPECT_EQ(win_api::set_default_printer(" \t ").error(), "Invalid printer name");
    // A nine-byte name with a NUL at index 5, refused like empty and blank names.
    EXPECT_EQ(win_api::set_default_printer(std::string("Laser\0Two", 9)).error(), "Invalid printer name");

    // The spaces are kept: the error quotes the name unchanged, so set_default_printer does not
    // trim it.
    const std::string name = " Quorvane No Such Printer ";
    auto status = win_api::set_default_printer(name);
    ASSERT_FALSE(status.ok());
    const std::string prefix = "Could not set " + name + " as the default printer: ";
    ASSERT_TRUE(status.error().starts_with(prefix)) << status.error();
    // What follows the fixed prefix must be Windows error text.
    EXPECT_TRUE(win_test::is_windows_error_text(status.error().substr(prefix.size()))) << status.error();
}

}  // namespace

namespace {

// A stand-in spooler: scripted queues laid out as EnumPrintersW lays out level 2, and a scripted
// default printer.
struct Queue {
    std::wstring name, driver, port;
    DWORD status = 0;
    DWORD jobs = 0;
};
struct SpoolerScript {
    std::vector<Queue> queues;
    DWORD enum_error = ERROR_SUCCESS;
    // Added to *returned after a successful fill, to claim records the buffer does not hold.
    DWORD extra_returned = 0;  // claims more records than the buffer holds
    std::optional<std::wstring> default_name;
    DWORD default_error = ERROR_SUCCESS;
    int enum_calls = 0;
    int default_calls = 0;
};
// Dereferenced without a check in every fake, so it must be set before any listing call.
SpoolerScript* g_spooler = nullptr;

BOOL WINAPI fake_enum(DWORD flags, LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                      LPDWORD returned) {
    SpoolerScript& s = *g_spooler;
    ++s.enum_calls;
    // Any other flags, a server name or another level fails, so a passing test shows the listing
    // asks for local and connected queues at level 2.
    if (flags != (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS) || server || level != 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (s.enum_error != ERROR_SUCCESS) {
        SetLastError(s.enum_error);
        return FALSE;
    }
    // One record per queue plus three strings with terminators at 2 bytes each; e.g. "b", "Driver
    // B", "LPT1:" adds (1 + 8 + 5 + 3) * 2 = 34 bytes after its record.
    DWORD bytes = static_cast<DWORD>(s.queues.size() * sizeof(PRINTER_INFO_2W));
    for (const auto& q : s.queues) bytes += static_cast<DWORD>((q.name.size() + q.driver.size() + q.port.size() + 3) * 2);
    *needed = bytes;
    *returned = 0;
    // The first, zero-sized call ends here with *needed set and *returned 0, which the listing
    // must follow with a second call.
    if (size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    // Strings begin right after the whole record array.
    auto* text = reinterpret_cast<wchar_t*>(buffer + s.queues.size() * sizeof(PRINTER_INFO_2W));
    // Copies one string with its terminator and returns where it starts, moving text on for the
    // next.
    auto place = [&text](const std::wstring& value) {
        wchar_t* at = text;
        std::copy(value.begin(), value.end(), text);
        text += value.size();
        *text++ = L'\0';
        return at;
    };
    for (std::size_t i = 0; i < s.queues.size(); ++i) {
        records[i] = PRINTER_INFO_2W{};
        records[i].pPrinterName = place(s.queues[i].name);
        // An empty driver is left null; the walk test expects "" for it.
        records[i].pDriverName = s.queues[i].driver.empty() ? nullptr : place(s.queues[i].driver);
        records[i].pPortName = place(s.queues[i].port);
        records[i].Status = s.queues[i].status;
        records[i].cJobs = s.queues[i].jobs;
    }
    *returned = static_cast<DWORD>(s.queues.size()) + s.extra_returned;
    return TRUE;
}

BOOL WINAPI fake_get_default(LPWSTR buffer, LPDWORD size) {
    SpoolerScript& s = *g_spooler;
    ++s.default_calls;
    // With no name scripted, ERROR_FILE_NOT_FOUND is reported; default_error only counts when a
    // name is set.
    if (s.default_error != ERROR_SUCCESS || !s.default_name) {
        SetLastError(s.default_name ? s.default_error : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counted in characters, terminator included, not in bytes.
    const DWORD needed = static_cast<DWORD>(s.default_name->size() + 1);
    // A null or short buffer reports the needed length and fails, so the caller must ask again.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(s.default_name->begin(), s.default_name->end(), buffer);
    buffer[s.default_name->size()] = L'\0';
    return TRUE;
}

BOOL WINAPI fake_set_default(LPCWSTR) {
    // ERROR_INVALID_PRINTER_NAME is 1801, 0x709, which the last test expects in HRESULT form.
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
}

win_api::Spooler fake_spooler() {
    win_api::Spooler s;
    s.enum_printers = fake_enum;
    s.get_default = fake_get_default;
    s.set_default = fake_set_default;
    return s;
}

TEST(PrinterWalk, QueuesReadSortedAndTheDefaultMarked) {
    SpoolerScript script;
    // The status with both 0x80 and 0x1 set is expected as "Offline", 0 as "Ready", and 0x4200 as
    // its raw hex.
    script.queues = {{L"b", L"Driver B", L"LPT1:", 0x80 | 0x1, 2},
                     {L"A", L"", L"PORTPROMPT:", 0, 0},
                     {L"c", L"Driver C", L"USB001", 0x4200, 7}};
    // Uppercase "B" still marks queue "b", so the default is matched without regard to case.
    script.default_name = L"B";
    g_spooler = &script;
    auto printers = win_api::list_printers_with(fake_spooler());
    ASSERT_TRUE(printers) << printers.error();
    ASSERT_EQ(printers->size(), 3u);
    const win_api::PrinterInfo want[] = {{"A", "", "PORTPROMPT:", "Ready", 0, false},
                                         {"b", "Driver B", "LPT1:", "Offline", 2, true},
                                         {"c", "Driver C", "USB001", "Status 0x4200", 7, false}};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*printers)[i], want[i]) << i;
    // One call to learn the size, one to fill.
    EXPECT_EQ(script.enum_calls, 2);  // sized, then read
}

TEST(PrinterWalk, NoQueuesAndNoDefaultAreNotErrors) {
    SpoolerScript empty;
    g_spooler = &empty;
    auto none = win_api::list_printers_with(fake_spooler());
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(empty.default_calls, 0);  // the default is not read for an empty list

    SpoolerScript undecided;
    // No default is scripted, so the fake fails with ERROR_FILE_NOT_FOUND, which the listing must
    // take as no default rather than an error.
    undecided.queues = {{L"Fax", L"Fax Driver", L"SHRFAX:"}};
    g_spooler = &undecided;
    auto list = win_api::list_printers_with(fake_spooler());
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_FALSE((*list)[0].is_default);
}

TEST(PrinterWalk, FailuresGiveTheirSentences) {
    SpoolerScript refused;
    refused.enum_error = ERROR_ACCESS_DENIED;
    g_spooler = &refused;
    auto list = win_api::list_printers_with(fake_spooler());
    EXPECT_TRUE(list.error().starts_with("Could not list printers: ")) << list.error();
    EXPECT_TRUE(list.error().ends_with("(0x80070005)")) << list.error();

    SpoolerScript lying;
    lying.queues = {{L"One", L"D", L"P"}};
    // Six records claimed against a buffer holding one must be refused, not read past.
    lying.extra_returned = 5;
    g_spooler = &lying;
    EXPECT_EQ(win_api::list_printers_with(fake_spooler()).error(), "Windows returned an invalid printer list");

    SpoolerScript no_default;
    no_default.queues = {{L"One", L"D", L"P"}};
    no_default.default_name = L"One";
    // Any other failure reading the default fails the whole listing.
    no_default.default_error = ERROR_ACCESS_DENIED;
    g_spooler = &no_default;
    list = win_api::list_printers_with(fake_spooler());
    EXPECT_TRUE(list.error().starts_with("Could not read the default printer: ")) << list.error();
    EXPECT_TRUE(list.error().ends_with("(0x80070005)")) << list.error();

    // Goes straight to the fake setter, which refuses; the name is quoted in the error with its
    // spaces.
    auto status = win_api::set_default_printer_with(fake_spooler(), "  Lab printer ");
    EXPECT_TRUE(status.error().starts_with("Could not set   Lab printer  as the default printer: ")) << status.error();
    EXPECT_TRUE(status.error().ends_with("(0x80070709)")) << status.error();
}

}  // namespace
