/*
 * Checks the pure helpers of the audio layer against tables of inputs and wanted outputs. It
 * covers converting between a volume scalar and a whole percent, choosing the name shown for an
 * audio session, taking the file name from an executable path, and refusing bad endpoint ids. Each
 * loop streams its input into the failure message, so a broken case can be found.
 */
#include "win_api/audio.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(AudioVolume, ScalarToPercentRoundsHalvesAwayFromZero) {
    struct Case {
        float level;
        std::uint32_t percent;
    } cases[] = {
        {0.125f, 13}, {0.0f, 0}, {1.0f, 100}, {1.5f, 100}, {-0.2f, 0}, {0.004f, 0}, {0.005f, 1},
        {0.994f, 99}, {0.995f, 100}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 100},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::volume_percent_from_scalar(c.level), c.percent) << c.level;
}

TEST(AudioVolume, PercentToScalarCountsAbove100As100) {
    EXPECT_EQ(win_api::volume_scalar_from_percent(150), 1.0f);
    EXPECT_EQ(win_api::volume_scalar_from_percent(100), 1.0f);
    EXPECT_EQ(win_api::volume_scalar_from_percent(0), 0.0f);
    EXPECT_FLOAT_EQ(win_api::volume_scalar_from_percent(37), 0.37f);
    // Every whole percent must survive the trip to a scalar and back, so rounding can never shift
    // it by one.
    for (std::uint32_t p = 0; p <= 100; ++p) {
        EXPECT_EQ(win_api::volume_percent_from_scalar(win_api::volume_scalar_from_percent(p)), p);
    }
}

// The table fixes the order of the rules. A plain display name wins even for system sounds, and a
// name starting with '@' reads as System Sounds only when the flag is set. Otherwise the image's
// file name is used, and last comes "Process" with the pid. A blank " " name is kept as it is.
TEST(AudioSessionName, RulesInOrder) {
    using std::nullopt;
    using Text = std::optional<std::string>;
    struct Case {
        Text display_name;
        bool system_sounds;
        Text image;
        std::uint32_t pid;
        const char* want;
    } cases[] = {
        {"Music Player", true, "C:\\x\\y.exe", 4, "Music Player"},
        {"@%SystemRoot%\\System32\\AudioSrv.Dll,-202", true, nullopt, 0, "System Sounds"},
        {"", false, "C:\\Program Files\\Tunes\\tunes.exe", 812, "tunes.exe"},
        {nullopt, false, "C:\\Apps\\player", 812, "player"},
        {"@res", false, "C:/Apps/Sound Box.EXE", 9, "Sound Box.EXE"},
        {"", false, nullopt, 4711, "Process 4711"},
        {"", false, "C:\\", 5, "Process 5"},
        {"", false, "", 6, "Process 6"},
        {" ", false, nullopt, 7, " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::session_display_name(c.display_name, c.system_sounds, c.image, c.pid), c.want)
            << c.display_name.value_or("(none)");
    }
}

// Either slash works and a trailing separator is skipped. A bare root, a lone drive or a trailing
// ".." has no file name.
TEST(AudioSessionName, ExecutableFileName) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"C:\\Windows\\explorer.exe", "explorer.exe"},
        {"\\\\?\\C:\\Games\\game.exe", "game.exe"},
        {"C:\\Tools\\folder\\", "folder"},
        {"app.exe", "app.exe"},
        {"C:\\", std::nullopt},
        {"C:", std::nullopt},
        {"C:\\a\\..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(win_api::executable_file_name(path), want) << path;
}

// Only an embedded NUL is refused. The 9-byte string keeps the NUL and the 'x' after it, while the
// empty id passes. The refused result converts to false and carries the error text.
TEST(AudioEndpointId, NulCharacterIsRefused) {
    EXPECT_TRUE(win_api::check_endpoint_id("{0.0.0.00000000}.{5c3a}"));
    EXPECT_TRUE(win_api::check_endpoint_id(""));
    auto refused = win_api::check_endpoint_id(std::string("{0.0.0}\0x", 9));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Invalid audio endpoint ID");
}

}  // namespace
