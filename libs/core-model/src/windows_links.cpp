#include "core_model/windows_links.h"

namespace core_model {

namespace {

// There is one keyword list per link, each used exactly once below, and each link id is "link."
// followed by the list's name without the `k_` prefix. Every keyword is lower case, so a
// comparison against a lowered query needs no folding on this side. These namespace-scope
// constexpr arrays have static storage, so views onto them stay valid for the whole run.
constexpr std::string_view k_defender[] = {"defender", "antivirus", "security", "tamper", "malware"};
// "tpm" is also in `k_tpm`, so keywords are not unique across links and one keyword can lead to
// more than one entry.
constexpr std::string_view k_core_isolation[] = {"hvci", "memory integrity", "core isolation", "tpm", "secure boot"};
// "sign in" is also in `k_account`, another keyword shared by two links.
constexpr std::string_view k_hello[] = {"hello", "pin", "fingerprint", "face", "password", "sign in", "biometric"};
constexpr std::string_view k_passkeys[] = {"passkey", "fido", "webauthn", "security key"};
constexpr std::string_view k_default_apps[] = {"default", "browser", "association", "file type", "protocol", "ucpd"};
constexpr std::string_view k_account[] = {"microsoft account", "profile", "sign in", "email", "sync"};
constexpr std::string_view k_activation[] = {"license", "product key", "activate", "edition", "upgrade"};
constexpr std::string_view k_encryption[] = {"bitlocker", "encrypt", "recovery key", "drive encryption"};
constexpr std::string_view k_recovery[] = {"reset", "recovery", "safe mode", "uefi", "rollback"};
// Short keywords such as "kb" here, or "pin" and "face" above, also occur inside longer words,
// which matters for any match by substring.
constexpr std::string_view k_windows_update[] = {"update", "patch", "kb", "insider", "restart"};
constexpr std::string_view k_colors[] = {"accent", "color", "theme color", "dwm"};
constexpr std::string_view k_nightlight[] = {"night light", "blue light", "warm", "color temperature"};
constexpr std::string_view k_bluetooth_pair[] = {"pair bluetooth", "add bluetooth", "bluetooth wizard"};
constexpr std::string_view k_mobile_hotspot[] = {"hotspot", "mobile hotspot", "tether", "share wifi"};
constexpr std::string_view k_uac[] = {"uac", "user account control", "admin prompt", "elevation"};
constexpr std::string_view k_sysrestore[] = {"restore point", "system restore", "system protection"};
constexpr std::string_view k_sysperf[] = {"pagefile", "virtual memory", "paging file", "performance options"};
// "hyper-v" keeps its hyphen, so a query must too if it is compared byte for byte.
constexpr std::string_view k_optional_features[] = {"windows features", "wsl", "hyper-v", "sandbox", "optional features"};
constexpr std::string_view k_eventvwr[] = {"event viewer", "event logs", "crash log", "system log"};
constexpr std::string_view k_certmgr[] = {"certificate", "certificates", "ssl", "tls", "root ca"};
constexpr std::string_view k_tpm[] = {"tpm", "trusted platform module", "tpm 2.0"};
constexpr std::string_view k_resmon[] = {"resource monitor", "resmon", "disk io", "network monitor"};
// "joy.cpl" is both a keyword and, below, the launch target of its link.
constexpr std::string_view k_joycpl[] = {"gamepad", "joystick", "controller", "calibrate", "joy.cpl"};
constexpr std::string_view k_diskmgmt[] = {"disk", "partition", "volume", "format", "drive letter"};
constexpr std::string_view k_colorcpl[] = {"icc", "color profile", "calibration", "srgb"};
constexpr std::string_view k_devmgmt[] = {"device manager", "driver", "hardware", "usb", "pci"};

}  // namespace

// Builds a fresh vector on every call, in a fixed order: the two security pages, the ten other
// ms-settings pages, then the twelve legacy tools, 26 entries in all. The brace lists fill
// WindowsLink's members in declaration order, giving an id, a title, a category, a reason, a
// target and the keyword array. Entries that share a category sit next to each other, so the list
// is already grouped by category.
std::vector<WindowsLink> windows_links() {
    return {
        {"link.defender", "Windows Security & Virus Protection", "Security (Tamper Protected)",
         "Tamper Protection blocks third-party writes to Defender settings.",
         "windowsdefender://threat/", k_defender},
        {"link.core_isolation", "Device Security & Core Isolation", "Security (Tamper Protected)",
         "HVCI / Memory Integrity requires Microsoft-signed inbox security UI.",
         "windowsdefender://coreisolation/", k_core_isolation},
        {"link.hello", "Windows Hello (PIN, Face & Fingerprint)", "Identity (TPM / NGC Protected)",
         "Biometrics and PIN enrollment are bound to TPM/NGC protected processes.",
         "ms-settings:signinoptions", k_hello},
        {"link.passkeys", "Passkeys Management", "Identity (TPM / NGC Protected)",
         "Passkey vaults are mediated by inbox WebAuthn credential providers.",
         "ms-settings:passkeys", k_passkeys},
        {"link.default_apps", "Default Apps & File Associations", "Shell (UCPD Kernel Driver Protected)",
         "Windows 11 enforces per-user UserChoice hashes via the UCPD driver.",
         "ms-settings:defaultapps", k_default_apps},
        {"link.account", "Microsoft Account & Email Accounts", "Account & Licensing",
         "OAuth/WAM system brokers are private to Microsoft inbox Settings.",
         "ms-settings:yourinfo", k_account},
        {"link.activation", "Windows Activation & License", "Account & Licensing",
         "Licensing flows use private Windows activation endpoints.",
         "ms-settings:activation", k_activation},
        {"link.encryption", "Device Encryption / BitLocker", "Security & Recovery",
         "TPM recovery key escrow and encryption wizards run inside inbox UI.",
         "ms-settings:deviceencryption", k_encryption},
        {"link.recovery", "Windows Recovery & Reset PC", "Security & Recovery",
         "WinRE and Reset this PC orchestrate OS boot transitions.",
         "ms-settings:recovery", k_recovery},
        {"link.windows_update", "Windows Update (Full Page)", "Servicing",
         "Full Windows Update / Insider / Optional driver UI.",
         "ms-settings:windowsupdate", k_windows_update},
        {"link.colors", "Windows Colors & Custom Accent Picker", "Personalization (System Managed)",
         "Full Windows DWM accent palette & auto-colorization picker.",
         "ms-settings:colors", k_colors},
        {"link.nightlight", "Night Light & Blue Light Schedule", "Display (System Managed)",
         "Night Light color temperature curve is managed by Windows Shell Display.",
         "ms-settings:nightlight", k_nightlight},
        {"link.bluetooth_pair", "Bluetooth Pairing Wizard (Windows Settings)", "Devices & Wireless",
         "Full Windows Bluetooth pairing & Swift Pair dialog.",
         "ms-settings:bluetooth", k_bluetooth_pair},
        {"link.mobile_hotspot", "Mobile Hotspot (Windows Settings)", "Devices & Wireless",
         "Share internet connection via Windows Mobile Hotspot.",
         "ms-settings:network-mobilehotspot", k_mobile_hotspot},
        {"link.uac", "User Account Control Settings (UAC)", "Legacy Specialist Tool",
         "Configure UAC prompt security level slider.",
         "UserAccountControlSettings.exe", k_uac},
        {"link.sysrestore", "System Protection & Restore Points", "Legacy Specialist Tool",
         "Create or restore Windows System Restore points.",
         "SystemPropertiesProtection.exe", k_sysrestore},
        {"link.sysperf", "Performance Options & Virtual Memory (Pagefile)", "Legacy Specialist Tool",
         "Configure Windows pagefile size and advanced visual performance options.",
         "SystemPropertiesPerformance.exe", k_sysperf},
        {"link.optional_features", "Turn Windows Features On or Off", "Legacy Specialist Tool",
         "Classic Windows optional features dialog (WSL, Hyper-V, Sandbox, etc.).",
         "OptionalFeatures.exe", k_optional_features},
        {"link.eventvwr", "Event Viewer (MMC)", "Legacy Specialist Tool",
         "Full Windows Application, Security, and System event logs.",
         "eventvwr.msc", k_eventvwr},
        {"link.certmgr", "Certificates Manager (User)", "Legacy Specialist Tool",
         "Inspect and manage personal and trusted root certificates.",
         "certmgr.msc", k_certmgr},
        {"link.tpm", "Trusted Platform Module (TPM) Management", "Legacy Specialist Tool",
         "Inspect TPM 2.0 specification version and hardware readiness.",
         "tpm.msc", k_tpm},
        {"link.resmon", "Resource Monitor", "Legacy Specialist Tool",
         "Real-time CPU, memory, disk I/O, and network handle monitor.",
         "resmon.exe", k_resmon},
        {"link.joycpl", "Game Controllers Calibration (joy.cpl)", "Legacy Specialist Tool",
         "Legacy DirectInput axis calibration wizard.",
         "joy.cpl", k_joycpl},
        {"link.diskmgmt", "Disk Management (Legacy MMC)", "Legacy Specialist Tool",
         "Partition shrinking, drive letters, and disk initialization.",
         "diskmgmt.msc", k_diskmgmt},
        {"link.colorcpl", "Color Management (ICC Profiles)", "Legacy Specialist Tool",
         "Hardware ICC profile assignment and display calibration.",
         "colorcpl.exe", k_colorcpl},
        {"link.devmgmt", "Device Manager (Legacy MMC)", "Legacy Specialist Tool",
         "Full hardware driver tree and driver rollback wizard.",
         "devmgmt.msc", k_devmgmt},
    };
}

}  // namespace core_model
