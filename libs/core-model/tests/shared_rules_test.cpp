/*
 * Table-driven checks of the shared rules: each test lists inputs beside the result its rule must
 * give, loops over them, and prints the input on a mismatch so the failing row is easy to find.
 * Rows cover plan identifiers, package names, uninstall command lines, stick and axis deadzones,
 * byte counts, exit status text and display paths, with edge rows for blank, boundary and
 * malformed input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_model/shared_rules.h"

using namespace core_model;

TEST(SharedRules, BuiltinPowerPlans) {
    struct Case {
        std::string_view guid;
        bool builtin;
    };
    // Case, outer white space and doubled braces are accepted; white space inside the braces, one
    // digit too few or too many, and an empty string are rejected.
    const Case cases[] = {
        {"{381B4222-F694-41F0-9685-FF5BB260DF2E}", true},
        {" 381b4222-f694-41f0-9685-ff5bb260df2e ", true},
        {"{{381b4222-f694-41f0-9685-ff5bb260df2e}}", true},
        {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", true},
        {"{a1841308-3541-4fab-bc81-f71556f20b4a}", true},
        {"E9A42B02-D5DF-448D-AA00-03F14749EB61", true},
        {"{ 381b4222-f694-41f0-9685-ff5bb260df2e }", false},
        {"381b4222-f694-41f0-9685-ff5bb260df2", false},
        {"381b4222-f694-41f0-9685-ff5bb260df2e0", false},
        {"00000000-0000-0000-0000-000000000000", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_builtin_power_plan(c.guid), c.builtin) << c.guid;
}

TEST(SharedRules, SystemPackages) {
    struct Case {
        std::string_view name;
        bool packaged;
        bool system;
    };
    // The same name is listed with packaged true and false, so only packaged apps can be system. A
    // bare prefix with nothing after it, a blank name, or an ordinary app is not system. The
    // padded row shows that names are trimmed first.
    const Case cases[] = {
        {"Microsoft.Windows.Photos_8wekyb3d8bbwe", true, true},
        {"Microsoft.Windows.Photos_8wekyb3d8bbwe", false, false},
        {"Microsoft.WindowsCalculator_8wekyb3d8bbwe", true, false},
        {"Microsoft.Windows", true, false},
        {"MicrosoftWindows.Client.CBS_cw5n1h2txyewy", true, true},
        {"Microsoft.WindowsStore_8wekyb3d8bbwe", true, true},
        {"Microsoft.WindowsAppRuntime.1.5", true, true},
        {"Microsoft.UI.Xaml.2.8", true, true},
        {"  Microsoft.NET.Native.Framework.2.2 ", true, true},
        {"Windows.PrintDialog_cw5n1h2txyewy", true, true},
        {"Microsoft.SecHealthUI_8wekyb3d8bbwe", true, true},
        {"Microsoft.BingNews_8wekyb3d8bbwe", true, false},
        {"   ", true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_system_package(c.name, c.packaged), c.system) << c.name;
}

TEST(SharedRules, ParseUninstallCommandSplitsProgramAndArguments) {
    struct Case {
        std::string_view line;
        std::string program;
        std::vector<std::string> arguments;
    };
    // For msiexec, in any case, with or without .exe or a quoted path, a leading /I or /i is
    // turned into /X and the rest is kept, so /Install becomes /Xnstall. The cmd row keeps the
    // whole line as the program because its only .exe comes at the end. An empty quoted argument
    // is dropped.
    const Case cases[] = {
        {"MsiExec.exe /I{1234} /qn", "MsiExec.exe", {"/X{1234}", "/qn"}},
        {"msiexec /i x.msi", "msiexec", {"/X", "x.msi"}},
        {"msiexec.exe /Install", "msiexec.exe", {"/Xnstall"}},
        {"\"C:\\Windows\\System32\\MSIEXEC.EXE\" /i{A} /I", "C:\\Windows\\System32\\MSIEXEC.EXE", {"/X{A}", "/X"}},
        {"setup.exe /I{1234}", "setup.exe", {"/I{1234}"}},  // only Windows Installer gets the switch turned
        {"\"C:\\Program Files\\App\\unins000.exe\" /SILENT", "C:\\Program Files\\App\\unins000.exe", {"/SILENT"}},
        {"C:\\Program Files\\App\\uninstall.exe --mode \"quiet run\"",
         "C:\\Program Files\\App\\uninstall.exe",
         {"--mode", "quiet run"}},
        {"rundll32.exe shell32.dll,Control_RunDLL", "rundll32.exe", {"shell32.dll,Control_RunDLL"}},
        {"rundll32 foo", "rundll32", {"foo"}},
        {"cmd /c foo.exe", "cmd /c foo.exe", {}},
        {"  \"C:\\a b\\x.exe\"   ", "C:\\a b\\x.exe", {}},
        {"setup.exe a \"\" b", "setup.exe", {"a", "b"}},
        {"setup.exe a\"b c\"d \"e", "setup.exe", {"ab cd", "e"}},  // an unclosed argument quote still yields it
        {"tool\xE2\x80\x83x", "tool", {"x"}},                      // em space is white space
        // ".exe" ends the program only at the end, before white space or before a quote.
        {"C:\\my.exe.d\\un.exe /x", "C:\\my.exe.d\\un.exe", {"/x"}},
        {"C:\\Tools\\app.exec run", "C:\\Tools\\app.exec", {"run"}},
        {"C:\\Tools\\APP.EXE\"/q\"", "C:\\Tools\\APP.EXE", {"/q"}},
        {"C:\\Tools\\app.exe\t/q", "C:\\Tools\\app.exe", {"/q"}},
    };
    for (const Case& c : cases) {
        const UninstallCommandResult result = parse_uninstall_command(c.line);
        const auto* command = std::get_if<UninstallCommand>(&result);
        // ASSERT ends the test at the first row that fails to parse, and prints the error text the
        // variant holds in place of a command.
        ASSERT_NE(command, nullptr) << c.line << ": " << std::get<std::string>(result);
        EXPECT_EQ(command->program, c.program) << c.line;
        EXPECT_EQ(command->arguments, c.arguments) << c.line;
    }
}

TEST(SharedRules, ParseUninstallCommandErrors) {
    struct Case {
        std::string_view line;
        std::string_view error;
    };
    // An unclosed quote is an error only around the program. An unclosed argument quote in the
    // test above still yields the argument.
    const Case cases[] = {
        {"\"\" /x", "Missing executable in uninstall command"},
        {"\"C:\\app.exe /x", "Unclosed quote in uninstall command"},
        {"   ", "Empty uninstall command"},
        {"", "Empty uninstall command"},
    };
    for (const Case& c : cases) {
        const UninstallCommandResult result = parse_uninstall_command(c.line);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.line;
        EXPECT_EQ(std::get<std::string>(result), c.error) << c.line;
    }
}

TEST(SharedRules, RadialDeadzone) {
    struct Case {
        float x, y, inner, outer;
        float want_x, want_y;
    };
    // A length at or inside inner maps to zero and one past outer maps to one. In between, the
    // length becomes (length - inner) / (outer - inner) along the same direction, so 0.5 with 0.1
    // and 0.9 gives 0.4 / 0.8 = 0.5. With both radii 0.2, outer is raised to 0.25, so 0.225 gives
    // 0.025 / 0.05 = 0.5.
    const Case cases[] = {
        {0.05f, 0.0f, 0.1f, 0.9f, 0.0f, 0.0f},
        {0.1f, 0.0f, 0.1f, 0.9f, 0.0f, 0.0f},   // on the inner radius
        {0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f},   // no division by a zero length
        {0.5f, 0.0f, 0.1f, 0.9f, 0.5f, 0.0f},
        {0.95f, 0.0f, 0.1f, 0.9f, 1.0f, 0.0f},
        {0.6f, 0.8f, 0.1f, 0.9f, 0.6f, 0.8f},
        {0.0f, -0.5f, 0.1f, 0.9f, 0.0f, -0.5f},
        {0.3f, 0.4f, 0.1f, 0.9f, 0.6f * 0.5f, 0.8f * 0.5f},  // length 0.5 keeps its direction
        {0.6f, 0.0f, 0.7f, 1.0f, (0.6f - 0.49f) / 0.51f, 0.0f},  // inner taken as 0.49
        {0.225f, 0.0f, 0.2f, 0.2f, 0.5f, 0.0f},                  // outer taken as inner + 0.05
        {0.5f, 0.0f, -1.0f, 2.0f, 0.5f, 0.0f},                   // radii clamped to 0 .. 1
    };
    for (const Case& c : cases) {
        const auto [x, y] = apply_radial_deadzone(c.x, c.y, c.inner, c.outer);
        EXPECT_NEAR(x, c.want_x, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.want_y, 1e-5f) << c.x << "," << c.y;
    }
}

TEST(SharedRules, AxisDeadzone) {
    struct Case {
        float value, deadzone, want;
    };
    // Only positive values pass: (v - dz) / (1 - dz) clamped to 0..1, so 0.6 with 0.2 gives 0.4 /
    // 0.8 = 0.5, and -0.3 gives 0. The deadzone is capped at 0.49, so 0.745 gives 0.255 / 0.51 =
    // 0.5.
    const Case cases[] = {
        {0.2f, 0.2f, 0.0f},  {0.6f, 0.2f, 0.5f},  {1.0f, 0.2f, 1.0f},           {-0.3f, 0.2f, 0.0f},
        {1.5f, 0.2f, 1.0f},  {0.49f, 0.8f, 0.0f}, {0.745f, 0.8f, 0.5f},  // deadzone taken as 0.49
        {0.3f, -1.0f, 0.3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(apply_axis_deadzone(c.value, c.deadzone), c.want, 1e-5f) << c.value;
}

TEST(SharedRules, FormatBytes) {
    struct Case {
        std::uint64_t bytes;
        std::string_view text;
    };
    // The unit is chosen before rounding. 1048575 / 1024 is 1023.999, so it stays KiB and rounds
    // to 1024.0. The largest 64-bit count divided by 2^40 rounds to 16777216.0 TiB.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1280, "1.2 KiB"},  // 1.25: an exact tie goes to the even digit
        {1331, "1.3 KiB"},  // 1.2998...
        {1536, "1.5 KiB"},
        {3328, "3.2 KiB"},  // 3.25, tie to even
        {3840, "3.8 KiB"},  // 3.75, tie to even (up)
        {1048575, "1024.0 KiB"},
        {1048576, "1.0 MiB"},
        {1099511627776ull, "1.0 TiB"},
        {1125899906842624ull, "1024.0 TiB"},
        {18446744073709551615ull, "16777216.0 TiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_bytes(c.bytes), c.text) << c.bytes;
}

TEST(SharedRules, ExitStatusTextIsDecimalUnlessBit31IsSet) {
    // Codes below 2^31 print in decimal. Codes with the top bit set print as lowercase hex with
    // 0x.
    EXPECT_EQ(exit_status_text(0), "exit code: 0");
    EXPECT_EQ(exit_status_text(2), "exit code: 2");
    EXPECT_EQ(exit_status_text(0x7FFFFFFFu), "exit code: 2147483647");
    EXPECT_EQ(exit_status_text(3221225477u), "exit code: 0xc0000005");
    EXPECT_EQ(exit_status_text(0x80000000u), "exit code: 0x80000000");
}

TEST(SharedRules, DisplayPath) {
    struct Case {
        std::string_view path;
        std::string_view shown;
    };
    const Case cases[] = {
        {"\\\\?\\C:\\Temp", "C:\\Temp"},
        {"C:\\Temp", "C:\\Temp"},
        {"\\\\?\\UNC\\server\\share", "UNC\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\?\\", ""},
        {"C:\\Caf\xC3\xA9", "C:\\Caf\xC3\xA9"},
        {"a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b"},  // WTF-8 unpaired surrogate: one replacement
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_path(c.path), c.shown) << c.path;
        EXPECT_EQ(display_path(std::string(c.path)), c.shown) << c.path;
    }
    EXPECT_EQ(display_path(std::filesystem::path("\\\\?\\C:\\Temp")), "C:\\Temp");
    EXPECT_EQ(display_path(L"\\\\?\\C:\\Temp"), "C:\\Temp");
    EXPECT_EQ(display_path(std::filesystem::path("C:\\Temp").native()), "C:\\Temp");
#ifdef _WIN32
    // Guarded for Windows, where a path stores wide characters, so the lone surrogate reaches
    // display_path as it stands.
    EXPECT_EQ(display_path(std::filesystem::path(std::wstring{L'a', wchar_t(0xD800), L'b'})), "a\xEF\xBF\xBD" "b");
#endif
}
