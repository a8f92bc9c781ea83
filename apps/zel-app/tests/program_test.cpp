// The entry's reading of its command line, and the built-in icon.
#include <gtest/gtest.h>

#include "zel_app/program.h"

using namespace zel_app;

// A route comes only from an exact, case-sensitive --open-setting as the first argument followed
// by a value. That value is taken even when empty, anything after it is ignored, and the joined
// --open-setting=value form is not recognised.
TEST(ProgramEntry, OnlyOpenSettingFollowedByARouteGivesAStartRoute) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* name;
        Args arguments;
        std::optional<std::string> route;
    };
    const Case cases[] = {
        {"no arguments", {}, std::nullopt},
        {"a route", {"--open-setting", "network.wifi"}, "network.wifi"},
        {"an empty route is still a route", {"--open-setting", ""}, ""},
        {"the option as the last argument", {"--open-setting"}, std::nullopt},
        {"later arguments are ignored", {"--open-setting", "display.resolution", "--open-setting", "x"},
         "display.resolution"},
        {"another letter case", {"--Open-Setting", "network.wifi"}, std::nullopt},
        {"another first argument", {"network.wifi", "--open-setting", "x"}, std::nullopt},
        {"the option with its value joined", {"--open-setting=network.wifi"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(start_route_from_arguments(c.arguments), c.route) << c.name;
}

// 16384 bytes is 64 by 64 pixels of four RGBA channels each, so alpha is byte 3 of the pixel that
// starts at (y * 64 + x) * 4.
TEST(ProgramEntry, TheIconIsA64PixelTileWithTransparentCorners) {
    const auto pixels = app_icon_rgba();
    ASSERT_EQ(pixels.size(), 16384u);
    auto alpha = [&](int x, int y) { return pixels[(y * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 63), 0);
    EXPECT_EQ(alpha(32, 1), 255);
    EXPECT_EQ(alpha(32, 32), 255);
    // The ring is white on the accent tile.
    const std::uint8_t* ring = &pixels[(16 * 64 + 32) * 4];
    EXPECT_EQ(ring[0] + ring[1] + ring[2], 3 * 255);
}
