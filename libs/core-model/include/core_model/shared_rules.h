#pragma once
// Small rules several programs must agree on: built-in power plans, Windows' own packages, splitting
// command lines, controller deadzones, and writing sizes and paths for people.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace core_model {

// Whether a power scheme GUID (braces, case and outer white space ignored) is one of Windows' four
// published plans: Balanced, High performance, Power saver, Ultimate Performance.
bool is_builtin_power_plan(std::string_view scheme_guid);

// Whether a packaged app belongs to Windows itself (framework, store, shell and security packages).
// Always false for items that are not packaged apps.
bool is_system_package(std::string_view package_name, bool is_packaged_app);

struct UninstallCommand {
    std::string program;  // never empty; quotes removed, letter case kept
    std::vector<std::string> arguments;

    friend bool operator==(const UninstallCommand&, const UninstallCommand&) = default;
};

// The split command, or the sentence saying why it could not be split.
using UninstallCommandResult = std::variant<UninstallCommand, std::string>;

// Splits an uninstall, modify or startup command line into program and arguments. A Windows
// Installer command's install/repair switch "/I..." becomes the uninstall switch "/X...".
UninstallCommandResult parse_uninstall_command(std::string_view command_line);

// Stick deadzone: positions inside `inner` become (0, 0); the ring from inner to outer maps onto
// lengths 0 to 1 and everything beyond outer onto 1, keeping the direction.
std::pair<float, float> apply_radial_deadzone(float x, float y, float inner, float outer);
// Trigger deadzone: values up to the deadzone become 0, the rest is rescaled onto 0 to 1.
float apply_axis_deadzone(float value, float deadzone);

// A process's exit status for people: "exit code: 1", or "exit code: 0xc0000005" (lower-case
// hexadecimal, no padding) when bit 31 is set, as for NTSTATUS crash codes.
std::string exit_status_text(std::uint32_t code);

// "512 B", "1.5 KiB", "3.2 GiB": one decimal, rounded half to even, binary units up to TiB.
std::string format_bytes(std::uint64_t bytes);

// A path for people: UTF-8 text without a leading "\\?\". Paths held as WTF-8 text (how Windows
// names travel through the programs) show each unpaired surrogate or invalid byte as U+FFFD.
std::string display_path(std::string_view path);
// The same for a file-system path object (its native UTF-16 on Windows, its bytes elsewhere).
std::string display_native_path(const std::filesystem::path& path);
// Anything that makes a path but is not already text (a path object, a wide string or literal).
template <class Path>
    requires(std::convertible_to<const Path&, std::filesystem::path> &&
             !std::convertible_to<const Path&, std::string_view>)
std::string display_path(const Path& path) {
    return display_native_path(path);
}

}  // namespace core_model
