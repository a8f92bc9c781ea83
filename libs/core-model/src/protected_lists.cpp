/*
 * Checks whether a Windows service, a device or an environment variable is on one of four fixed
 * lists. Each check prepares its input differently before the lookup. Service names are trimmed,
 * passed through simple_upper, then ascii_lower. Device instance IDs are trimmed and upper-cased
 * for a prefix test, and device class names are trimmed and lower-cased. Environment variable
 * names only go through simple_upper. Every list is a compile-time array compared exactly and
 * case-sensitively, so each entry must be spelled in the form its check produces.
 */
#include "core_model/protected_lists.h"

#include <algorithm>
#include <array>
#include <string>

#include "core_model/simple_case.h"
#include "core_model/text.h"

namespace core_model {

namespace {

// All entries are lower case because the lookup lower-cases the name last; an entry with any
// upper-case letter could never match.
constexpr std::array<std::string_view, 26> kProtectedServices = {
    "lsm",        "bfe",         "nsi",          "dhcp",          "rpcss",       "samss",
    "power",      "mpssvc",      "keyiso",       "wscsvc",        "profsvc",     "winmgmt",
    "cryptsvc",   "plugplay",    "eventlog",     "dnscache",      "windefend",   "dcomlaunch",
    "usermanager", "tokenbroker", "rpceptmapper", "staterepository", "systemeventsbroker",
    "brokerinfrastructure", "securityhealthservice", "coremessagingregistrar",
};

// Compared as prefixes of the upper-cased instance ID, so "ROOT\SYSTEM" also covers every ID that
// merely begins with those letters; each doubled backslash is one backslash.
constexpr std::array<std::string_view, 5> kCriticalDevicePrefixes = {
    "ACPI\\", "ROOT\\SYSTEM", "ROOT\\VOLMGR", "HTREE\\", "USB\\ROOT_HUB",
};

// Compared whole against the trimmed, lower-cased class name, never as prefixes.
constexpr std::array<std::string_view, 14> kCriticalDeviceClasses = {
    "hdc",     "usb",      "mouse",    "system",    "volume",    "display",     "computer",
    "firmware", "keyboard", "hidclass", "processor", "diskdrive", "scsiadapter", "securitydevices",
};

// Stored upper case to match the upper-cased name; PATH is left out and handled in
// is_protected_env_var, where it counts only for deletion.
constexpr std::array<std::string_view, 38> kProtectedEnvVars = {
    "ALLUSERSPROFILE",
    "APPDATA",
    "COMMONPROGRAMFILES",
    "COMMONPROGRAMFILES(X86)",
    "COMMONPROGRAMW6432",
    "COMSPEC",
    "COR_ENABLE_PROFILING",
    "COR_PROFILER",
    "COR_PROFILER_PATH",
    "COR_PROFILER_PATH_32",
    "COR_PROFILER_PATH_64",
    "CORECLR_ENABLE_PROFILING",
    "CORECLR_PROFILER",
    "CORECLR_PROFILER_PATH",
    "DOTNET_STARTUP_HOOKS",
    "HOMEDRIVE",
    "HOMEPATH",
    "LOCALAPPDATA",
    "NUMBER_OF_PROCESSORS",
    "OS",
    "PATHEXT",
    "PROCESSOR_ARCHITECTURE",
    "PROCESSOR_IDENTIFIER",
    "PROCESSOR_LEVEL",
    "PROCESSOR_REVISION",
    "PROGRAMDATA",
    "PROGRAMFILES",
    "PROGRAMFILES(X86)",
    "PROGRAMW6432",
    "PSMODULEPATH",
    "PUBLIC",
    "SYSTEMDRIVE",
    "SYSTEMROOT",
    "TEMP",
    "TMP",
    "USERNAME",
    "USERPROFILE",
    "WINDIR",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    // A linear scan with exact, case-sensitive equality; callers must fold case before calling.
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The Service Control Manager and the registry match names through the simple upper case of each
// character, so "ı" and "ſ" reach the names with "I" and "S": compare the same way.
bool is_protected_service(std::string_view service_name) {
    return contains(kProtectedServices, ascii_lower(simple_upper(trim(service_name))));
}

bool is_critical_device(std::string_view instance_id, std::string_view class_name) {
    const std::string id = ascii_upper(trim(instance_id));
    // An ID whose trimmed, upper-cased form begins with a listed prefix is critical whatever the
    // class; otherwise the class decides, and an empty or blank class never matches.
    const bool critical_id = std::any_of(kCriticalDevicePrefixes.begin(), kCriticalDevicePrefixes.end(),
                                         [&](std::string_view prefix) { return id.starts_with(prefix); });
    return critical_id || contains(kCriticalDeviceClasses, ascii_lower(trim(class_name)));
}

bool is_protected_env_var(std::string_view name, bool deleting) {
    // The name is not trimmed, so surrounding spaces leave it unmatched.
    const std::string upper = simple_upper(name);
    // PATH is protected only against deletion; with deleting false it falls through to the list,
    // which lacks it, so it stays editable.
    if (deleting && upper == "PATH") return true;
    return contains(kProtectedEnvVars, upper);
}

}  // namespace core_model
