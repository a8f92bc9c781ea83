/*
 * Checks the fixed words for service states and start types, the byte-wise sorting of service
 * names within each process, and the protected-service check.
 */
#include "win_api/services.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceTexts, StateAndStartTypeTables) {
    const char* states[] = {"Unknown", "Stopped", "Starting", "Stopping", "Running",
                            "Resuming", "Pausing", "Paused",  "Unknown"};
    // Index 8 is past the last named state and maps to Unknown, as does 0.
    for (std::uint32_t s = 0; s < 9; ++s) EXPECT_EQ(win_api::service_state_text(s), states[s]) << s;
    const char* starts[] = {"Boot", "System", "Automatic", "Manual", "Disabled", "Unknown"};
    for (std::uint32_t t = 0; t < 6; ++t) EXPECT_EQ(win_api::service_start_type_text(t), starts[t]) << t;
    // Start type 5 and a missing start type both give Unknown.
    EXPECT_EQ(win_api::service_start_type_text(std::nullopt), "Unknown");
}

TEST(ServiceLists, SortedByBytesCapitalsFirst) {
    std::map<std::uint32_t, std::vector<std::string>> by_process = {{1000, {"wuauserv", "BITS", "Appinfo"}},
                                                                    {4, {"only"}}};
    win_api::sort_service_lists(by_process);
    // Byte order puts capitals before lower case, so BITS comes before wuauserv.
    EXPECT_EQ(by_process[1000], (std::vector<std::string>{"Appinfo", "BITS", "wuauserv"}));
    EXPECT_EQ(by_process[4], (std::vector<std::string>{"only"}));
}

TEST(ServiceProtection, FollowsTheSharedListIgnoringCaseAndBlanks) {
    EXPECT_TRUE(win_api::service_is_protected(" Dhcp "));
    EXPECT_TRUE(win_api::service_is_protected("rpcss"));
    EXPECT_FALSE(win_api::service_is_protected("Spooler-not-a-service"));
}

}  // namespace
