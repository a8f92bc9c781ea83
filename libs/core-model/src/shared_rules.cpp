/*
 * Holds small rules shared by the model. It recognises built-in power plan GUIDs and system app
 * packages, and splits an uninstall command line into a program and its arguments. It shapes stick
 * and trigger input with dead zones, and formats exit codes, byte counts and paths for display.
 * The functions keep no state. The private helpers at the top walk UTF-8 text with decode_utf8_at,
 * so white space outside ASCII also separates words.
 */
#include "core_model/shared_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core_model/text.h"

namespace core_model {

namespace {

// Compared after trimming, brace stripping and lower-casing in is_builtin_power_plan, so entries
// must stay lower-case, brace-free and 36 characters long.
constexpr std::array<std::string_view, 4> kBuiltinPowerPlans = {
    "381b4222-f694-41f0-9685-ff5bb260df2e",  // Balanced
    "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",  // High performance
    "a1841308-3541-4fab-bc81-f71556f20b4a",  // Power saver
    "e9a42b02-d5df-448d-aa00-03f14749eb61",  // Ultimate Performance
};

// Matched as prefixes of the trimmed, lower-cased package name, so entries must be lower-case.
constexpr std::array<std::string_view, 16> kSystemPackagePrefixes = {
    "windows.",
    "microsoft.windows.",
    "microsoft.ui.xaml",
    "microsoft.vclibs",
    "microsoft.net.",
    "microsoft.windowsappruntime",
    "microsoft.desktopappinstaller",
    "microsoft.windowsstore",
    "microsoft.storepurchaseapp",
    "microsoft.aad.brokerplugin",
    "microsoft.accountscontrol",
    "microsoft.bioenrollment",
    "microsoft.creddialoghost",
    "microsoft.lockapp",
    "microsoft.sechealthui",
    "microsoftwindows.",
};

constexpr std::string_view kEmptyCommand = "Empty uninstall command";
constexpr std::string_view kUnclosedQuote = "Unclosed quote in uninstall command";
constexpr std::string_view kMissingExecutable = "Missing executable in uninstall command";

// pos is a copy here, so the check never moves the caller's position.
bool white_space_at(std::string_view text, std::size_t pos) {
    return is_white_space(decode_utf8_at(text, pos));
}

// Byte offset of the first Unicode white-space character, or npos.
std::size_t find_white_space(std::string_view text) {
    // decode_utf8_at advances pos past each character, so at keeps the start byte to return.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        if (is_white_space(decode_utf8_at(text, pos))) return at;
    }
    return std::string_view::npos;
}

// End of the program part of an unquoted command: just past the first ".exe" (any case) that ends
// the text or is followed by white space or a quote, the places where Windows itself would end
// the program name. A ".exe" inside a longer name ("my.exe.d", "app.exec") does not count.
std::size_t find_exe_end(std::string_view text) {
    constexpr std::string_view kExe = ".exe";
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t found = find_ignore_ascii_case(text.substr(from), kExe);
        if (found == std::string_view::npos) return std::string_view::npos;
        const std::size_t end = from + found + kExe.size();
        if (end == text.size() || text[end] == '"' || white_space_at(text, end)) return end;
        // Resume one byte past the last match start so later occurrences are still found: in
        // "a.exe.d b.exe" the first hit is followed by '.', and the search goes on to "b.exe".
        from += found + 1;
    }
    return std::string_view::npos;
}

// Splits on unquoted white space, and each '"' toggles quoting and is dropped, so "C:\a b" /S
// gives [C:\a b, /S]. A bare pair of quotes adds nothing, and an unclosed quote runs to the end.
std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8_at(text, pos);
        if (c == U'"') {
            quoted = !quoted;
        } else if (!quoted && is_white_space(c)) {
            if (!current.empty()) arguments.push_back(std::move(current));
            current.clear();
        } else {
            // Copies the character's original bytes rather than re-encoding it.
            current.append(text.substr(at, pos - at));
        }
    }
    if (!current.empty()) arguments.push_back(std::move(current));
    return arguments;
}

// Accepts a full path ending in msiexec.exe or the bare name, in any ASCII case.
bool is_msiexec(std::string_view program) {
    return ends_with_ignore_ascii_case(program, "msiexec.exe") || eq_ignore_ascii_case(program, "msiexec");
}


}  // namespace

bool is_builtin_power_plan(std::string_view scheme_guid) {
    std::string_view text = trim(scheme_guid);
    while (text.starts_with('{')) text.remove_prefix(1);
    while (text.ends_with('}')) text.remove_suffix(1);
    // A GUID without braces is 36 characters, so anything else cannot be in the table.
    if (text.size() != 36) return false;
    const std::string lowered = ascii_lower(text);
    return std::find(kBuiltinPowerPlans.begin(), kBuiltinPowerPlans.end(), lowered) != kBuiltinPowerPlans.end();
}

bool is_system_package(std::string_view package_name, bool is_packaged_app) {
    // Only packaged apps can be system packages, whatever their name.
    if (!is_packaged_app) return false;
    const std::string name = ascii_lower(trim(package_name));
    if (name.empty()) return false;
    return std::any_of(kSystemPackagePrefixes.begin(), kSystemPackagePrefixes.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

UninstallCommandResult parse_uninstall_command(std::string_view command_line) {
    const std::string_view text = trim(command_line);
    if (text.empty()) return std::string(kEmptyCommand);

    std::string_view program;
    std::string_view argument_text;
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return std::string(kUnclosedQuote);
        program = text.substr(1, close - 1);
        argument_text = trim(text.substr(close + 1));
    } else if (const std::size_t exe_end = find_exe_end(text); exe_end != std::string_view::npos) {
        program = text.substr(0, exe_end);
        argument_text = trim(text.substr(exe_end));
    } else if (const std::size_t space = find_white_space(text); space != std::string_view::npos) {
        program = text.substr(0, space);
        argument_text = trim(text.substr(space));
    } else {
        program = text;
    }
    // Reached for a leading empty quote pair.
    if (program.empty()) return std::string(kMissingExecutable);

    UninstallCommand command{std::string(program), split_arguments(argument_text)};
    if (is_msiexec(command.program)) {
        // A repair or install switch ("/I{GUID}", "/i") turned into the uninstall switch.
        for (std::string& argument : command.arguments) {
            // Only the second character changes, so /I{GUID} becomes /X{GUID}, while other
            // switches such as /qn pass through.
            if (argument.size() >= 2 && argument[0] == '/' && (argument[1] == 'I' || argument[1] == 'i')) {
                argument[1] = 'X';
            }
        }
    }
    return command;
}

// Keeps the stick's direction and rescales its length linearly from [in, out] to [0, 1]. out stays
// at least 0.05 above in, so the divisor is never zero. Example: (0.5, 0) with inner 0.1 and outer
// 0.9 gives s = 0.4 / 0.8 = 0.5 and returns (0.5, 0).
std::pair<float, float> apply_radial_deadzone(float x, float y, float inner, float outer) {
    const float in = std::clamp(inner, 0.0f, 0.49f);
    const float out = std::clamp(outer, in + 0.05f, 1.0f);
    const float m = std::hypot(x, y);
    if (m == 0.0f || m <= in) return {0.0f, 0.0f};
    const float s = std::clamp((m - in) / (out - in), 0.0f, 1.0f);
    return {x * s / m, y * s / m};
}

// One-sided: values at or below the dead zone, negatives included, give 0, and the rest is
// rescaled to [0, 1]. With deadzone 0.2, value 0.6 gives 0.4 / 0.8 = 0.5.
float apply_axis_deadzone(float value, float deadzone) {
    const float dz = std::clamp(deadzone, 0.0f, 0.49f);
    if (value <= dz) return 0.0f;
    return std::clamp((value - dz) / (1.0f - dz), 0.0f, 1.0f);
}

std::string exit_status_text(std::uint32_t code) {
    // Codes with the top bit clear print in decimal, and the rest print as lower-case hex, e.g.
    // 3221225477 becomes "exit code: 0xc0000005".
    if ((code & 0x80000000u) == 0) return "exit code: " + std::to_string(code);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, code, 16).ptr;
    return "exit code: 0x" + std::string(digits, end);
}

std::string format_bytes(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    constexpr std::array<std::string_view, 4> kUnits = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Divides until the value is under 1024 or the last unit is reached, so TiB is the cap and
    // 2^50 bytes prints as "1024.0 TiB". 1536 bytes gives "1.5 KiB".
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    // to_chars rounds the exact binary value half to even on every platform, unlike some C runtimes.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    text += ' ';
    text += kUnits[unit];
    return text;
}

std::string display_path(std::string_view path) {
    // Through UTF-16 so that an unpaired surrogate becomes one U+FFFD, as Windows shows it.
    std::string text = utf16_to_utf8_lossy(wtf8_to_utf16(path));
    constexpr std::string_view kVerbatimPrefix = "\\\\?\\";
    if (std::string_view(text).starts_with(kVerbatimPrefix)) text.erase(0, kVerbatimPrefix.size());
    return text;
}

std::string display_native_path(const std::filesystem::path& path) {
#ifdef _WIN32
    // On Windows the native string is UTF-16, and passing it through WTF-8 keeps unpaired
    // surrogates until display_path replaces them.
    return display_path(utf16_to_wtf8(to_u16(path.native())));
#else
    return display_path(std::string_view(path.native()));
#endif
}

}  // namespace core_model
