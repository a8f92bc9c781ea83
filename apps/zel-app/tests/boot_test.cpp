/*
 * Checks the state right after startup through the harness: no load in flight, Overview and
 * streamline inspection pages cached, the Overview title, and one backend read each.
 */
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;

TEST(Boot, LoadsOverviewAndTheInspectionAndShowsTheOverviewTitle) {
    Harness h;
    const App& app = *h.app;
    EXPECT_TRUE(app.loads_in_flight.empty());
    ASSERT_TRUE(page_data_for(app, section_key(Section::Overview)));
    ASSERT_TRUE(page_data_for(app, streamline_inspection_key()));
    EXPECT_EQ(app.title(), "Overview · Control Panel");
    EXPECT_EQ(h.backend().count("bridge_read_system_info"), 1u);
    EXPECT_EQ(h.backend().count("bridge_inspect_streamline"), 1u);
}
