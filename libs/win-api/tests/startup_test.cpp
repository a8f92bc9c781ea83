/*
 * Checks the startup-entry helpers: the enabled flag read from and written to a StartupApproved
 * value, which shortcut file names are allowed, how entry IDs join and split, and how the program
 * is taken from a command line. It also checks how a machine-wide change becomes a command for the
 * elevated helper. That last test passes a runner lambda that logs each command and returns the
 * current reply, so it can check both what is sent and how replies and errors come back.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "win_api/apps.h"

namespace {

using core_model::AdminCommand;
using core_model::AdminResponse;
using win_api::StartupChange;
using win_api::StartupEntryRef;

TEST(StartupApproved, EnabledStateAndWrittenBytes) {
    const std::pair<std::vector<std::uint8_t>, bool> cases[] = {
        {{}, true},
        {{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {{0x06}, true},
        {{0x03, 0x11, 0x22}, false},
        {{0x07}, false},
        {{0xFF}, false},
    };
    for (const auto& [bytes, enabled] : cases) {
        // The failure message shows the first byte, or -1 for an empty value.
        EXPECT_EQ(win_api::startup_approved_enabled(std::span<const std::uint8_t>(bytes)), enabled) << int(bytes.empty() ? -1 : bytes[0]);
    }
    // A missing value counts as enabled, like an empty one.
    EXPECT_TRUE(win_api::startup_approved_enabled(std::nullopt));

    // Brace-initialising sets only the first byte, so the rest of each 12-byte array is zero. Both
    // written states must read back as what they were written as.
    std::array<std::uint8_t, 12> on{0x02}, off{0x03};
    EXPECT_EQ(win_api::startup_approved_state(true), on);
    EXPECT_EQ(win_api::startup_approved_state(false), off);
    EXPECT_TRUE(win_api::startup_approved_enabled(std::span<const std::uint8_t>(on)));
    EXPECT_FALSE(win_api::startup_approved_enabled(std::span<const std::uint8_t>(off)));
}

TEST(StartupFileName, Accepted) {
    const std::pair<std::string, bool> cases[] = {
        {"Tool.lnk", true},
        {"caf\xC3\xA9 launcher.lnk", true},
        {"", false},
        {"desktop.ini", false},
        {"Desktop.INI", false},
        {"ends with dot.", false},
        {"ends with space ", false},
        {"a\\b.lnk", false},
        {"a/b.lnk", false},
        {"a:b.lnk", false},
        {"tab\t.lnk", false},
        {"del\x7F.lnk", false},
        {"c1 \xC2\x85.lnk", false},  // U+0085
        {"nbsp\xC2\xA0.lnk", true},
    };
    // Refused: desktop.ini in any case, a trailing dot or space, separators and a colon, and
    // control characters, including the C1 control U+0085. The no-break space U+00A0 is allowed.
    for (const auto& [name, ok] : cases) EXPECT_EQ(win_api::is_valid_startup_file_name(name), ok) << name;
}

TEST(StartupEntryId, SplitsAtTheFirstColon) {
    EXPECT_EQ(win_api::startup_entry_id("HKLM32", "Tool"), "HKLM32:Tool");
    const std::pair<std::string, StartupEntryRef> good[] = {
        {"HKCU:Tool", {"HKCU", "Tool"}},
        {"StartupFolder:a:b.lnk", {"StartupFolder", "a:b.lnk"}},
        {"HKCU:", {"HKCU", ""}},
        {":Tool", {"", "Tool"}},
    };
    // Only the first colon splits, so the name keeps any later colons, and either side may be
    // empty.
    for (const auto& [id, ref] : good) {
        auto parsed = win_api::parse_startup_entry_id(id);
        ASSERT_TRUE(parsed) << id;
        EXPECT_EQ(*parsed, ref) << id;
    }
    // An embedded NUL makes the ID invalid even with a colon present; the length argument 8 keeps
    // the NUL and the b inside the string.
    for (std::string bad : {std::string("NoColon"), std::string("HKCU:a\0b", 8)}) {
        EXPECT_EQ(win_api::parse_startup_entry_id(bad).error(), "Invalid startup entry ID");
    }
}

TEST(StartupCommand, ProgramAndBareNames) {
    EXPECT_EQ(win_api::startup_command_program("\"C:\\Tool\\t.exe\" --tray"), "C:\\Tool\\t.exe");
    EXPECT_EQ(win_api::startup_command_program("rundll32.exe shell32.dll,X"), "rundll32.exe");
    EXPECT_EQ(win_api::startup_command_program("  "), std::nullopt);
    // A blank command or an unclosed quote gives nullopt.
    EXPECT_EQ(win_api::startup_command_program("\"C:\\unclosed"), std::nullopt);

    EXPECT_TRUE(win_api::is_bare_program_name("rundll32.exe"));
    EXPECT_FALSE(win_api::is_bare_program_name("C:\\Windows\\rundll32.exe"));
    EXPECT_FALSE(win_api::is_bare_program_name("sub\\tool.exe"));
    // C:tool.exe is drive-relative, so it counts as a path rather than a bare name.
    EXPECT_FALSE(win_api::is_bare_program_name("C:tool.exe"));
}

TEST(MachineStartupChange, SentToTheHelperAndAnswered) {
    std::vector<AdminCommand> sent;
    win_api::Result<AdminResponse> reply = AdminResponse{true, "done", false};
    // The lambda returns reply as it is at call time, so reassigning reply below changes the
    // answer to later calls.
    auto runner = [&](AdminCommand command) {
        sent.push_back(command);
        return reply;
    };
    const StartupEntryRef entry{"HKLM32", "Tool"};
    EXPECT_TRUE(win_api::run_machine_startup_change(entry, StartupChange::Disable, runner));
    EXPECT_TRUE(win_api::run_machine_startup_change(entry, StartupChange::Enable, runner));
    EXPECT_TRUE(win_api::run_machine_startup_change({"CommonStartup", "a.lnk"}, StartupChange::Remove, runner));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], AdminCommand(AdminCommand::SetStartupState{"HKLM32", "Tool", false}));
    EXPECT_EQ(sent[1], AdminCommand(AdminCommand::SetStartupState{"HKLM32", "Tool", true}));
    EXPECT_EQ(sent[2], AdminCommand(AdminCommand::RemoveStartupEntry{"CommonStartup", "a.lnk"}));

    // A reply whose success flag is false turns its message into the error.
    reply = AdminResponse{false, "Startup value not found", false};
    EXPECT_EQ(win_api::run_machine_startup_change(entry, StartupChange::Remove, runner).error(),
              "Startup value not found");
    // An error from the runner itself, such as a declined approval, is passed through unchanged.
    reply = win_api::Error{"Administrator approval was declined."};
    EXPECT_EQ(win_api::run_machine_startup_change(entry, StartupChange::Remove, runner).error(),
              "Administrator approval was declined.");

    EXPECT_TRUE(win_api::is_machine_startup_location("HKLM"));
    EXPECT_TRUE(win_api::is_machine_startup_location("CommonStartup"));
    // Location names are matched case-sensitively, so hklm is not a machine location.
    EXPECT_FALSE(win_api::is_machine_startup_location("hklm"));
    EXPECT_FALSE(win_api::is_machine_startup_location("HKCU"));
}

}  // namespace
