/*
 * Checks win_api's VPN calls on Windows: listing, name validation, dialer outcomes including a
 * deadline, and argument passing to a child. Dialing runs the peer program beside the test binary,
 * whose flags make it exit at once, sleep, or echo its arguments.
 */
#include "win_api/vpn.h"

#include <gtest/gtest.h>

#include "win_api/process_runner.h"
#include "win_test_util.h"

namespace {

using namespace std::chrono_literals;

TEST(VpnWindows, ListingAndNameChecks) {
    auto listed = win_api::list_vpn_connections();
    ASSERT_TRUE(listed) << listed.error();
    auto active = win_api::list_active_ras_connections();
    ASSERT_TRUE(active) << active.error();
    // Under Wine both lists must succeed yet come back empty.
    if (win_test::running_under_wine()) {
        EXPECT_TRUE(listed->empty());
        EXPECT_TRUE(active->empty());
    }

    // An empty name, a leading slash and an embedded double quote are each rejected by both calls
    // with the same message.
    for (const char* bad : {"", "/disconnect", "Work \"VPN\""}) {
        EXPECT_EQ(win_api::connect_vpn(bad).error(), "Invalid VPN name") << bad;
        EXPECT_EQ(win_api::disconnect_vpn(bad).error(), "Invalid VPN name") << bad;
    }
    // A well-formed but unknown name passes validation and fails only at the profile lookup.
    EXPECT_EQ(win_api::connect_vpn("Quorvane test entry that does not exist").error(), "VPN profile was not found");
    EXPECT_EQ(win_api::disconnect_vpn("Quorvane test entry that does not exist").error(), "VPN profile was not found");
}

TEST(VpnWindows, DialerOutcomesIncludingOneThatOutlivesItsDeadline) {
    const win_api::VpnEntry entry{"Work", "vpn.example.com", false, "C:\\rasphone.pbk"};
    const std::string peer = win_test::peer_path();
    auto connected = win_api::dial_vpn_entry(peer, entry, {"--sleep", "0"}, 20s);
    ASSERT_TRUE(connected) << connected.error();
    EXPECT_EQ(*connected, "Connected to Work");
    // With --print-args the dial fails and the peer's exit code is quoted in the message.
    auto refused = win_api::dial_vpn_entry(peer, entry, {"--print-args"}, 20s);
    ASSERT_FALSE(refused) << *refused;
    EXPECT_EQ(refused.error(), "VPN connection failed (exit code: 7)");

    // Less than 10 seconds elapsed shows the call returned near the 500 ms deadline instead of
    // waiting out the peer's sleep.
    const ULONGLONG start = GetTickCount64();
    auto hung = win_api::dial_vpn_entry(peer, entry, {"--sleep", "30000"}, 500ms);
    EXPECT_LT(GetTickCount64() - start, 10000u);
    ASSERT_FALSE(hung) << *hung;
    EXPECT_EQ(hung.error(), "win_api_test_peer.exe did not finish within 500 milliseconds and was stopped.");

    auto missing = win_api::dial_vpn_entry("C:\\windows\\system32\\no-such-dialer.exe", entry, {}, 20s);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().ends_with(" (os error 2)")) << missing.error();
}

TEST(VpnWindows, EntryNameAndPhonebookWithBlanksArriveAsTwoArguments) {
    const win_api::VpnEntry entry{"My Work VPN", "", false, "C:\\Users\\A B\\AppData\\rasphone.pbk"};
    std::vector<std::string> arguments = {"--print-args"};
    for (auto& a : win_api::rasdial_arguments(entry)) arguments.push_back(a);
    auto run = win_api::run_program(win_test::peer_path(), arguments, 20s);
    ASSERT_TRUE(run) << run.error();
    std::string got = run->standard_output;
    // Dropping carriage returns lets plain newlines match, and one bracketed line per argument
    // shows the blanks split nothing.
    std::erase(got, '\r');
    EXPECT_EQ(got, "[My Work VPN]\n[/phonebook:C:\\Users\\A B\\AppData\\rasphone.pbk]\n");
}

}  // namespace
