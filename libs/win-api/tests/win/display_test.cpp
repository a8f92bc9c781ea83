/*
 * Exercises the display layer against whatever monitors the machine really has, so the assertions
 * are relative to the live configuration rather than to fixed sizes. Each test asks list_monitors
 * or query_display_config for the current state. It then feeds that same state back through the
 * set, keep and revert calls, so the screen ends where it began. Mode, rotation and projection
 * changes return snapshot text of the prior configuration. parse_display_snapshot turns that text
 * into a variant holding either a Mode or a Topology record. Bad arguments and unknown devices are
 * checked by their exact error sentences.
 */
#include "win_api/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "win_test_util.h"

namespace {

using win_api::DisplaySnapshot;

TEST(WindowsDisplays, ListedAsWindowsReportsThem) {
    auto monitors = win_api::list_monitors();
    ASSERT_TRUE(monitors) << monitors.error();
    ASSERT_FALSE(monitors->empty());
    // The primary monitor is expected first in the list; the later tests treat front() as that
    // monitor.
    EXPECT_TRUE(monitors->front().is_primary);
    for (const auto& m : *monitors) {
        EXPECT_TRUE(win_api::check_gdi_display_name(m.device_name)) << m.device_name;
        EXPECT_FALSE(m.name.empty());
        // id must follow from the adapter LUID halves and the target id alone, so one monitor gets
        // one id across calls.
        EXPECT_EQ(m.id, win_api::monitor_id(m.adapter_luid_high, m.adapter_luid_low, m.target_id));
        EXPECT_GT(m.width, 0u);
        EXPECT_GT(m.height, 0u);
        EXPECT_FALSE(m.scale_steps.empty());
        EXPECT_NE(std::find(m.scale_steps.begin(), m.scale_steps.end(), m.scale_percent), m.scale_steps.end());
        // The current mode is one of those offered, and none is listed twice.
        EXPECT_NE(std::find(m.modes.begin(), m.modes.end(), win_api::DisplayMode{m.width, m.height, m.refresh_hz}),
                  m.modes.end())
            << m.width << "x" << m.height << "@" << m.refresh_hz;
        // Each mode is compared with every earlier one: three modes make three comparisons, and
        // any repeat fails.
        for (std::size_t i = 0; i < m.modes.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(m.modes[i] == m.modes[j]);
        }
        // Brightness is optional and is checked only when the monitor reported a value, which must
        // then be a percent.
        if (m.brightness) {
            EXPECT_LE(*m.brightness, 100u);
        }
    }
    auto config = win_api::query_display_config();
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->paths.size(), monitors->size());
}

TEST(WindowsDisplays, TopologySnapshotOfTheLiveConfiguration) {
    auto config = win_api::query_display_config();
    ASSERT_TRUE(config) << config.error();
    auto snapshot = win_api::build_topology_snapshot(*config);
    ASSERT_TRUE(snapshot) << snapshot.error();
    // A round trip through the JSON text must give back an equal snapshot.
    auto parsed = win_api::parse_display_snapshot(win_api::display_snapshot_to_json(*snapshot));
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, *snapshot);
    const auto& topology = std::get<DisplaySnapshot::Topology>(parsed->value);
    ASSERT_EQ(topology.modes.size(), config->modes.size());
    auto modes = win_api::mode_records_to_ccd_modes(topology.modes);
    // The size check above keeps memcmp within config's modes; a field lost or reordered in the
    // translation to raw CCD modes shows up as a byte difference.
    EXPECT_EQ(std::memcmp(modes.data(), config->modes.data(), modes.size() * sizeof modes[0]), 0);
}

TEST(WindowsDisplays, ModeChangeTestThenApplyKeepAndRevert) {
    auto monitors = win_api::list_monitors();
    ASSERT_TRUE(monitors && !monitors->empty());
    const auto& m = monitors->front();
    // The mode in force: Windows accepts it, and the trial's snapshot is the mode before.
    auto snapshot = win_api::set_display_mode(m.device_name, {m.width, m.height, m.refresh_hz});
    ASSERT_TRUE(snapshot) << snapshot.error();
    // The returned text has to parse as a Mode variant describing the device and geometry in force
    // before the change.
    auto parsed = win_api::parse_display_snapshot(*snapshot);
    ASSERT_TRUE(parsed) << parsed.error();
    const auto& mode = std::get<DisplaySnapshot::Mode>(parsed->value).snapshot;
    EXPECT_EQ(mode.device, m.device_name);
    EXPECT_EQ(mode.width, m.width);
    EXPECT_EQ(mode.height, m.height);
    EXPECT_EQ(mode.x, m.x);
    // Both revert and keep are given the same snapshot, and both are expected to succeed.
    EXPECT_TRUE(win_api::revert_display_change(*snapshot));
    EXPECT_TRUE(win_api::keep_display_change(*snapshot));
    auto after = win_api::list_monitors();
    ASSERT_TRUE(after);
    // The list taken afterwards still shows the original size.
    EXPECT_EQ(after->front().width, m.width);
    EXPECT_EQ(after->front().height, m.height);
}

TEST(WindowsDisplays, RefusedBeforeWindowsIsAsked) {
    // An invalid name still yields the dimensions message, so the zero width is refused before the
    // name is looked at.
    auto zero = win_api::set_display_mode("not a name", {0, 1080, 60});
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error(), "Display dimensions must be nonzero");
    // The lowercase form is refused while \\.\DISPLAY1 below passes the name check, so the check
    // depends on case.
    auto bad_name = win_api::set_display_mode("\\\\.\\display1", {1920, 1080, 60});
    ASSERT_FALSE(bad_name);
    EXPECT_EQ(bad_name.error(), "Invalid GDI display name");
    // With a valid name the check reaches the angle; only the four right angles are accepted.
    auto angle = win_api::set_display_orientation("\\\\.\\DISPLAY1", 45);
    ASSERT_FALSE(angle);
    EXPECT_EQ(angle.error(), "Display rotation must be 0, 90, 180, or 270 degrees");
    for (auto status : {win_api::set_primary_display("DISPLAY1"), win_api::set_ddc_brightness("\\\\.\\DISPLAY", 50),
                        win_api::keep_display_change(R"({"Mode":{"device":"DISPLAY1","width":1,"height":1,)"
                                                     R"("frequency":1,"bits_per_pixel":1,"flags":0,"x":0,"y":0,)"
                                                     R"("orientation":0,"fixed_output":0,"fields":0}})")}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "Invalid GDI display name");
    }
    auto not_json = win_api::revert_display_change("not json");
    ASSERT_FALSE(not_json);
    // Only the position phrase is required of the parse error.
    EXPECT_NE(not_json.error().find(" at line 1 column "), std::string::npos) << not_json.error();
}

TEST(WindowsDisplays, UnknownDisplayIsUnavailable) {
    // A well-formed name assumed not to belong to any attached display.
    const std::string missing = "\\\\.\\DISPLAY987";
    auto mode = win_api::set_display_mode(missing, {1920, 1080, 60});
    ASSERT_FALSE(mode);
    EXPECT_EQ(mode.error(), "Display is unavailable");
    for (auto status : {win_api::set_primary_display(missing), win_api::set_ddc_brightness(missing, 10)}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "Display is unavailable");
    }
    // The snapshot is built from fields rather than taken from a trial change, so keep and revert
    // can be tried on a device that does not exist.
    const std::string snapshot = win_api::mode_snapshot_text({missing, 1920, 1080, 60, 32, 0, 0, 0, 0, 0, 0x5C0080});
    for (auto status : {win_api::keep_display_change(snapshot), win_api::revert_display_change(snapshot)}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "Display is unavailable");
    }
}

TEST(WindowsDisplays, RotationProjectionAndPrimaryOnTheLiveDisplay) {
    auto monitors = win_api::list_monitors();
    ASSERT_TRUE(monitors && !monitors->empty());
    const auto before = monitors->front();

    // The rotation in force, tested and applied, then reverted from its snapshot.
    auto rotated = win_api::set_display_orientation(before.device_name, before.rotation_degrees);
    ASSERT_TRUE(rotated) << rotated.error();
    auto mode = win_api::parse_display_snapshot(*rotated);
    ASSERT_TRUE(mode);
    EXPECT_EQ(std::get<DisplaySnapshot::Mode>(mode->value).snapshot.device, before.device_name);
    // Only revert is called here; the rotation requested was the one already in force.
    EXPECT_TRUE(win_api::revert_display_change(*rotated));

    // A projection change hands back the configuration before it, which keep and revert take.
    const auto topology = monitors->size() > 1 ? win_api::DisplayTopology::Duplicate : win_api::DisplayTopology::Extend;
    auto projected = win_api::set_display_topology(topology);
    ASSERT_TRUE(projected) << projected.error();
    auto stored = win_api::parse_display_snapshot(*projected);
    ASSERT_TRUE(stored);
    // The stored Topology holds one path per monitor listed before the change.
    EXPECT_EQ(std::get<DisplaySnapshot::Topology>(stored->value).paths.size(), monitors->size());
    EXPECT_TRUE(win_api::revert_display_change(*projected));
    EXPECT_TRUE(win_api::keep_display_change(*projected));

    // The primary display chosen again stays where it is.
    ASSERT_TRUE(win_api::set_primary_display(before.device_name));
    auto after = win_api::list_monitors();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), monitors->size());
    EXPECT_EQ(after->front().device_name, before.device_name);
    EXPECT_EQ(after->front().x, 0);
    EXPECT_EQ(after->front().y, 0);
    EXPECT_EQ(after->front().width, before.width);
}

TEST(WindowsDisplays, ScaleAndBrightnessFailuresAreSentences) {
    auto monitors = win_api::list_monitors();
    ASSERT_TRUE(monitors && !monitors->empty());
    for (const auto& m : *monitors) {
        // Only monitors that report no adjustable scale are tried, so on a machine where every
        // display scales nothing is asserted here.
        if (!m.scale_adjustable) {
            // Without a readable range the query error comes first, even for an unsupported percent.
            auto scale = win_api::set_display_scale(m.adapter_luid_low, m.adapter_luid_high, m.source_id, 130);
            ASSERT_FALSE(scale);
            // rfind with position 0 returns 0 only when the text starts with the prefix.
            EXPECT_EQ(scale.error().rfind("Could not query display DPI scaling: ", 0), 0u) << scale.error();
        }
        if (!m.brightness) {
            auto brightness = win_api::set_ddc_brightness(m.device_name, 50);
            ASSERT_FALSE(brightness);
            // Either failure is accepted: the monitor handles could not be opened, or they opened
            // but offer no brightness.
            const bool known = brightness.error().rfind("Could not open DDC/CI monitors for " + m.device_name + ": ", 0) == 0 ||
                               brightness.error() == "DDC/CI brightness is unsupported for " + m.device_name;
            EXPECT_TRUE(known) << brightness.error();
        }
    }
}

}  // namespace
