/*
 * Carries out the device, time zone, time sync, restart and DNS flush commands for
 * WindowsCommandHandlers. Each command is one self-contained call that returns Success or an Error
 * holding readable text. Configuration Manager and the DNS resolver are reached through function
 * pointers looked up in System32 libraries at call time, so a missing export becomes an error
 * text. The time zone and restart commands first turn on a privilege in the helper's own token
 * through enable_privilege. The clock resync runs w32tm.exe from the system directory under a
 * deadline.
 */
#include "win/device_clock_commands.h"

#include <windows.h>

#include <vector>

#include "core_model/text.h"
#include "device_clock.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "win/system_library.h"
#include "win/system_seams.h"

namespace zel_helper {

using win_api::fail;
using win_api::OwnedHandle;
using win_api::Status;

namespace {

using CONFIGRET_T = DWORD;
using DEVINST_T = DWORD;
// Configuration Manager's success code; any other CONFIGRET goes to configret_text along with the
// device id.
constexpr CONFIGRET_T kCrSuccess = 0;
// Property index asked of CM_Get_DevNode_Registry_PropertyW to read the device's setup class
// before a disable.
constexpr ULONG kCmDrpClass = 8;
// Flag given to CM_Disable_DevNode; enabling passes no flags.
constexpr ULONG kCmDisablePersist = 8;
using LocateFn = CONFIGRET_T WINAPI(DEVINST_T*, const wchar_t*, ULONG);
using ChangeFn = CONFIGRET_T WINAPI(DEVINST_T, ULONG);
using PropertyFn = CONFIGRET_T WINAPI(DEVINST_T, ULONG, ULONG*, void*, ULONG*, ULONG);
using FlushFn = BOOL WINAPI();

}  // namespace

Status enable_privilege(const wchar_t* name) {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()))
        return fail(win_api::last_error_text());
    // One privilege entry, marked enabled. LookupPrivilegeValueW fills its LUID from the name, and
    // AdjustTokenPrivileges applies it without asking for the previous state.
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) return fail(win_api::last_error_text());
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr))
        return fail(win_api::last_error_text());
    // Success with ERROR_NOT_ALL_ASSIGNED means the token does not hold the privilege.
    DWORD after = GetLastError();
    // Any nonzero last error after a successful call counts as failure; zero means the privilege
    // really was turned on.
    if (after != 0) return fail(win_api::win32_error_text(after));
    return win_api::Ok{};
}

HandlerResult WindowsCommandHandlers::set_device_enabled(std::string_view instance_id, bool enabled) {
    // Configuration Manager is not among Windows' known DLLs: System32 only, at run time.
    auto cfgmgr = win_api::SystemLibrary::load(L"cfgmgr32.dll");
    if (!cfgmgr) return win_api::Error{cfgmgr.error()};
    // All four exports are looked up before any device is touched, so a missing one fails the
    // command with no side effect.
    auto* locate = cfgmgr->function<LocateFn>("CM_Locate_DevNodeW");
    auto* enable = cfgmgr->function<ChangeFn>("CM_Enable_DevNode");
    auto* disable = cfgmgr->function<ChangeFn>("CM_Disable_DevNode");
    auto* property = cfgmgr->function<PropertyFn>("CM_Get_DevNode_Registry_PropertyW");
    if (!locate || !enable || !disable || !property)
        return win_api::Error{win_api::missing_function_text("Configuration Manager")};

    const std::string id(instance_id);
    std::wstring wid = win_api::to_wide(id);
    DEVINST_T devinst = 0;
    // The UTF-8 instance id is converted to UTF-16 and resolved to a devnode handle with no flags.
    CONFIGRET_T cr = locate(&devinst, wid.c_str(), 0);
    if (cr != kCrSuccess) return win_api::Error{configret_text("Could not locate device", id, cr)};
    // Enabling needs no class check; only the disable path reads the class and asks
    // refuse_to_disable first.
    if (enabled) {
        cr = enable(devinst, 0);
        if (cr != kCrSuccess) return win_api::Error{configret_text("Could not change device", id, cr)};
        return Success{};
    }
    wchar_t class_name[256] = {};
    // The length is in bytes: 256 wide characters give 512.
    ULONG length = sizeof(class_name);
    cr = property(devinst, kCmDrpClass, nullptr, class_name, &length, 0);
    if (cr != kCrSuccess) return win_api::Error{configret_text("Could not verify the class of device", id, cr)};
    const std::string cls = win_api::wide_to_string(class_name, 256);
    // The class read back from the device itself, not anything in the request, decides a refusal
    // together with the id.
    if (refuse_to_disable(id, cls)) return win_api::Error{disable_refusal_text(id, cls)};
    cr = disable(devinst, kCmDisablePersist);
    if (cr != kCrSuccess) return win_api::Error{configret_text("Could not change device", id, cr)};
    return Success{};
}

// Walks the dynamic time zone list from index 0 until time_zone_key_matches accepts a key name.
// Running off the end reports the requested id as unknown, and any other enumeration error stops
// the walk.
HandlerResult WindowsCommandHandlers::set_time_zone(std::string_view timezone_id) {
    const std::string key(timezone_id);
    DYNAMIC_TIME_ZONE_INFORMATION match{};
    for (DWORD index = 0;; ++index) {
        DYNAMIC_TIME_ZONE_INFORMATION record{};
        DWORD result = EnumDynamicTimeZoneInformation(index, &record);
        if (result == ERROR_NO_MORE_ITEMS) return win_api::Error{"Unknown Windows time zone " + key};
        if (result != ERROR_SUCCESS) return win_api::Error{win_api::win32_error_text(result)};
        if (time_zone_key_matches(win_api::wide_to_string(record.TimeZoneKeyName, 128), key)) {
            match = record;
            break;
        }
    }
    // The privilege is turned on only after a match is found, so an unknown zone leaves the token
    // as it was.
    if (auto privilege = enable_privilege(L"SeTimeZonePrivilege"); !privilege) return win_api::Error{privilege.error()};
    if (!SetDynamicTimeZoneInformation(&match)) return win_api::Error{win_api::last_error_text()};
    return Success{};
}

HandlerResult WindowsCommandHandlers::sync_system_time() {
    // w32tm.exe is reached by an absolute path in the system directory, not by a search.
    auto folder = WindowsToolRunner().system_directory();
    if (!folder) return win_api::Error{folder.error()};
    const std::string system_folder = *folder;
    const std::string path = join_windows_path(system_folder, "w32tm.exe");
    // Bounded, unlike an open-ended wait: a stuck time service cannot hold the helper forever. The
    // tool starts in the system directory, not wherever the helper was started from.
    auto output = win_api::run_program(path, {"/resync"}, kW32tmDeadline, system_folder);
    if (!output) {
        // A deadline failure is recognised by its exact sentence and passed on unchanged; other
        // launch failures get the w32tm prefix.
        if (output.error() == win_api::deadline_sentence("w32tm.exe", kW32tmDeadline)) return win_api::Error{output.error()};
        return win_api::Error{"Could not run w32tm: " + output.error()};
    }
    if (output->exit_code == 0) return Success{};
    // A nonzero exit code becomes text built from the code and both output streams.
    return win_api::Error{w32tm_failure_text(output->exit_code, output->standard_error, output->standard_output)};
}

HandlerResult WindowsCommandHandlers::restart_computer() {
    if (auto privilege = enable_privilege(L"SeShutdownPrivilege"); !privilege) return win_api::Error{privilege.error()};
    // A writable array, because the call takes a non-const message pointer.
    wchar_t message[] = L"Restarting to finish Windows Control Panel updates";
    // Local machine, 5 second timeout, applications not forced closed, reboot after shutdown, with
    // a fixed reason code.
    if (!InitiateSystemShutdownExW(nullptr, message, 5, FALSE, TRUE, 0x80020002u))
        return win_api::Error{win_api::last_error_text()};
    return Success{};
}

HandlerResult WindowsCommandHandlers::flush_dns_cache() {
    // The resolver cache flush is an export looked up at run time, loaded the same System32-only
    // way as Configuration Manager.
    auto dnsapi = win_api::SystemLibrary::load(L"dnsapi.dll");
    if (!dnsapi) return win_api::Error{dnsapi.error()};
    auto* flush = dnsapi->function<FlushFn>("DnsFlushResolverCache");
    if (!flush) return win_api::Error{win_api::missing_function_text("DnsFlushResolverCache")};
    if (!flush()) return win_api::Error{win_api::last_error_text()};
    return Success{};
}

}  // namespace zel_helper
