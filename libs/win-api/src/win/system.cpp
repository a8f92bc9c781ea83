// System facts: names, processor, Windows edition and build, memory, uptime, theme flags and the
// two protection states.
#include "win_api/system.h"

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/personalization.h"

namespace win_api {
namespace {

// 1 running, 0 stopped or not installed, 2 when the state cannot be learnt.
std::uint8_t service_running_state(const wchar_t* name) {
    // If the Service Control Manager cannot be reached, the result is 2. Every handle that was
    // opened is closed before the function returns.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return 2;
    std::uint8_t state = 2;
    SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS);
    if (!service) {
        // GetLastError is read straight after OpenServiceW. Only a service that does not exist
        // counts as stopped; any other open failure, such as access denied, leaves the state at 2.
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) state = 0;
    } else {
        SERVICE_STATUS status{};
        // Any state other than SERVICE_RUNNING, including the pending states, gives 0. A failed
        // status query keeps 2.
        if (QueryServiceStatus(service, &status)) state = status.dwCurrentState == SERVICE_RUNNING ? 1 : 0;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return state;
}

}  // namespace

// A failure to open the key passes on the key's own error. A missing or unparsable
// CurrentBuildNumber both give kBuildNumberUnavailable.
Result<std::uint32_t> read_build_number() {
    auto key = reg_open_existing(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ);
    if (!key) return Error{key.error()};
    auto text = reg_get_string(*key, "CurrentBuildNumber");
    if (!text) return fail(kBuildNumberUnavailable);
    auto build = parse_build_number(*text);
    if (!build) return fail(kBuildNumberUnavailable);
    return *build;
}

std::optional<std::uint32_t> read_tamper_protection(RegKey key) { return reg_get_dword(key, "TamperProtection"); }

Result<SystemInfo> read_system_info() {
    wchar_t computer[256] = {};
    DWORD computer_len = 256;
    // Each name or memory call that fails ends the read with that call's last-error text. Nothing
    // after it is gathered.
    if (!GetComputerNameW(computer, &computer_len)) return fail(last_error_text());
    wchar_t user[257] = {};
    DWORD user_len = 257;
    if (!GetUserNameW(user, &user_len)) return fail(last_error_text());
    SYSTEM_INFO sys{};
    GetSystemInfo(&sys);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (!GlobalMemoryStatusEx(&memory)) return fail(last_error_text());

    auto current = reg_open_existing(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ);
    if (!current) return Error{current.error()};
    SystemInfo info;
    info.edition_id = reg_get_string(*current, "EditionID").value_or("");
    auto build = read_build_number();
    if (!build) return Error{build.error()};
    info.build = build.value();
    ThemeSettings theme = read_theme_settings();

    // 2 is kept when Defender's features key is absent or cannot be opened. Otherwise
    // tamper_protection_state maps the TamperProtection value.
    info.tamper_protection = 2;
    if (auto features = reg_open_key(HKEY_LOCAL_MACHINE, kDefenderFeaturesKey, KEY_READ); features && features.value()) {
        info.tamper_protection = tamper_protection_state(read_tamper_protection(std::move(*features.value())));
    }

    // GetUserNameW counts the terminator; both names are cut at their first NUL anyway.
    info.computer_name = wide_to_string(computer, std::min<DWORD>(computer_len, 256));
    info.user_name = wide_to_string(user, std::min<DWORD>(user_len, 257));

    auto processor = reg_open_existing(HKEY_LOCAL_MACHINE, kProcessorKey, KEY_READ);
    if (!processor) return Error{processor.error()};
    // The processor name is trimmed of surrounding whitespace. A missing value becomes an empty
    // string, but a missing processor key fails the whole read.
    info.processor_name = std::string(core_model::trim(reg_get_string(*processor, "ProcessorNameString").value_or("")));

    // GetTickCount64 counts milliseconds since boot, and integer division drops the fraction. For
    // example, 90061500 ms gives 90061 s.
    info.uptime_seconds = GetTickCount64() / 1000;
    info.is_home_edition = is_home_edition_id(info.edition_id);
    info.product_name = reg_get_string(*current, "ProductName").value_or("");
    info.display_version = reg_get_string(*current, "DisplayVersion").value_or("");
    // A missing UBR reads as 0.
    info.ubr = reg_get_dword(*current, "UBR").value_or(0);
    info.ucpd_state = service_running_state(L"UCPD");

    // Shifting right by 20 turns bytes into MiB, rounding down. For example, 17179869184 >> 20 =
    // 16384.
    info.total_memory_mb = memory.ullTotalPhys >> 20;
    info.used_memory_mb = used_memory_mib(memory.ullTotalPhys, memory.ullAvailPhys);
    info.logical_processors = sys.dwNumberOfProcessors;
    // This flag comes from the parsed build number, not from DisplayVersion.
    info.build_at_least_26100 = info.build >= 26100;
    info.apps_light = theme.apps_light;
    info.system_light = theme.system_light;
    info.transparency = theme.transparency;
    return info;
}

}  // namespace win_api
