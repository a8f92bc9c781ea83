#pragma once
// Installed programs and app packages, startup entries and the changes made to them, as the
// Apps & Startup page and Streamline see them.
#include <cstdint>
#include <optional>
#include <string>

namespace win_api {

enum class AppKind : std::uint8_t {
    Win32 = 0,  // a program registered under an Uninstall key
    Msix = 1,   // an app package of the current user
};

// One installed desktop program or app package of the current user.
struct InstalledApp {
    std::string id;  // "{hive}:{subkey}" or "msix:{package family}"
    std::string display_name;
    std::string publisher;
    std::string display_version;
    std::optional<std::string> install_date;  // "YYYY-MM-DD" when Windows stored YYYYMMDD
    std::optional<std::uint32_t> estimated_size_kb;
    std::optional<std::string> install_location;
    std::optional<std::string> url_info_about;
    std::optional<std::string> modify_path;
    std::optional<std::string> uninstall_target;  // uninstall command, or the package full name
    AppKind kind = AppKind::Win32;
    bool is_protected = false;  // a package of Windows itself: never removed

    bool operator==(const InstalledApp&) const = default;
};

// One program Windows starts at sign-in.
struct StartupEntry {
    std::string id;        // "{location}:{name}"
    std::string name;      // the Run value name or the Startup-folder file name
    std::string command;   // the Run value as stored, or the file's full path
    std::string location;  // "HKCU", "HKLM", "HKLM32", "StartupFolder" or "CommonStartup"
    std::optional<std::string> executable_path;
    bool enabled = true;
    bool machine_wide = false;  // changed only with administrator approval
    bool executable_found = false;

    bool operator==(const StartupEntry&) const = default;
};

// The action of a startup change; the byte travels in requests and the undo journal.
enum class StartupChange : std::uint8_t {
    Disable = 0,
    Enable = 1,
    Remove = 2,
};

}  // namespace win_api
