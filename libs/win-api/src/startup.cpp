// Portable decisions about startup entries: the StartupApproved bytes, Startup-folder names, entry
// ids, the program a Run command starts, and machine-wide changes through the elevation helper.
#include <variant>

#include "core_model/shared_rules.h"
#include "core_model/text.h"
#include "core_model/winpath.h"
#include "win_api/apps.h"

namespace win_api {

bool startup_approved_enabled(std::optional<std::span<const std::uint8_t>> data) {
    // A missing or empty value counts as enabled. Otherwise only the low bit of the first byte
    // decides, so 02 is enabled and 03 is disabled.
    if (!data || data->empty()) return true;
    return ((*data)[0] & 0x01) == 0;
}

std::array<std::uint8_t, 12> startup_approved_state(bool enabled) {
    std::array<std::uint8_t, 12> bytes{};
    // The action byte (Disable 0, Enable 1) XOR 3: 03 disabled, 02 enabled.
    bytes[0] = static_cast<std::uint8_t>((enabled ? 1 : 0) ^ 3);
    // The other eleven bytes stay zero.
    return bytes;
}

// Refuses names that end in a space or dot, that contain a slash, backslash or colon, or that
// contain a C0 or C1 control character. It also refuses desktop.ini in any ASCII case.
bool is_valid_startup_file_name(std::string_view name) {
    if (name.empty()) return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    if (name.find_first_of("/:\\") != std::string_view::npos) return false;
    std::size_t pos = 0;
    while (pos < name.size()) {
        // The loop relies on decode_utf8_at moving pos forward past each character it decodes.
        const char32_t c = core_model::decode_utf8_at(name, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return !core_model::eq_ignore_ascii_case(name, "desktop.ini");
}

std::string startup_entry_id(std::string_view location, std::string_view name) {
    return std::string(location) + ":" + std::string(name);
}

Result<StartupEntryRef> parse_startup_entry_id(std::string_view id) {
    // The split is at the first colon, so the name may hold colons itself: "HKCU:a:b" gives
    // location HKCU and name "a:b". The location is not validated here.
    const std::size_t colon = id.find(':');
    if (colon == std::string_view::npos) return fail(kInvalidStartupId);
    std::string_view name = id.substr(colon + 1);
    if (name.find('\0') != std::string_view::npos) return fail(kInvalidStartupId);
    return StartupEntryRef{std::string(id.substr(0, colon)), std::string(name)};
}

bool is_machine_startup_location(std::string_view location) {
    // Only these three exact, case-sensitive texts count as machine-wide.
    return location == "HKLM" || location == "HKLM32" || location == "CommonStartup";
}

std::optional<std::string> startup_command_program(std::string_view expanded_command) {
    // The uninstall-command parser finds the program. Any other parse outcome gives no program.
    auto parsed = core_model::parse_uninstall_command(expanded_command);
    if (auto* command = std::get_if<core_model::UninstallCommand>(&parsed)) return command->program;
    return std::nullopt;
}

bool is_bare_program_name(std::string_view program) {
    // True only for a path that is one ordinary component, such as "notepad.exe". A drive, a root
    // or a second component makes it false.
    auto components = core_model::win_path_components(program);
    return components.size() == 1 && components[0].kind == core_model::WinComponentKind::Normal;
}

core_model::AdminCommand machine_startup_command(const StartupEntryRef& entry, StartupChange change) {
    if (change == StartupChange::Remove) {
        return core_model::AdminCommand::RemoveStartupEntry{entry.location, entry.name};
    }
    return core_model::AdminCommand::SetStartupState{entry.location, entry.name, change == StartupChange::Enable};
}

Status run_machine_startup_change(const StartupEntryRef& entry, StartupChange change, const AdminRunner& run) {
    // There are two failure layers: the runner itself failing, and a helper answer that is not ok,
    // whose message is returned.
    auto response = run(machine_startup_command(entry, change));
    if (!response) return fail(response.error());
    if (!response->ok) return fail(response->message);
    return Ok{};
}

}  // namespace win_api
