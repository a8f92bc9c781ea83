// What each key reads and how each failure is worded.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "zel_app/backend_ops.h"
#include "zel_app/jobs.h"

using namespace zel_app;
using namespace zel_test;

namespace {

// Turns a Section into the one-byte tab value that `load_section` takes for `LoadKind::Section`
// keys, so the table below can mix section keys with numbered tabs.
std::uint8_t s(Section section) { return static_cast<std::uint8_t>(section); }

}  // namespace

// Each case fails exactly one backend call with "boom" and expects exactly one error: the area's
// label, " · ", then the failure text. Because every other read of the same key still succeeds, no
// second error may appear.
TEST(LoadSection, EveryFailedReadIsNamedByItsAreaAndTheRestStillLoads) {
    // `kind` and `tab` form the load key, `failing` names the fake backend call to break, and
    // `errors` is the whole expected error list, not just one entry of it.
    struct Case {
        LoadKind kind;
        std::uint8_t tab;
        const char* failing;
        std::vector<std::string> errors;
    };
    // Keys with several reads appear once per read; for example, `OverviewTab` 2 appears three
    // times, once each for user variables, system variables and credentials. `StreamlineTab` 2 and
    // `Section::Streamline` both reach `bridge_inspect_streamline`, and both label its failure
    // "Streamline".
    const Case cases[] = {
        {LoadKind::Section, s(Section::Overview), "bridge_read_system_info", {"System summary · boom"}},
        {LoadKind::Section, s(Section::Overview), "bridge_list_drives", {"Storage drives · boom"}},
        {LoadKind::Section, s(Section::Display), "bridge_list_monitors", {"Monitors · boom"}},
        {LoadKind::Section, s(Section::Display), "bridge_read_gpu_preferences", {"App GPU preferences · boom"}},
        {LoadKind::Section, s(Section::Audio), "bridge_list_audio_endpoints", {"Audio devices · boom"}},
        {LoadKind::Section, s(Section::Audio), "bridge_list_audio_sessions", {"Audio sessions · boom"}},
        {LoadKind::Section, s(Section::Apps), "bridge_list_installed_apps", {"Installed apps · boom"}},
        {LoadKind::Section, s(Section::Apps), "bridge_list_startup_entries", {"Startup entries · boom"}},
        {LoadKind::Section, s(Section::Power), "bridge_read_power_status", {"Battery · boom"}},
        {LoadKind::Section, s(Section::Power), "bridge_list_power_plans", {"Power plans · boom"}},
        {LoadKind::Section, s(Section::Services), "bridge_list_services", {"Services · boom"}},
        {LoadKind::Section, s(Section::Accessibility), "bridge_read_accessibility", {"Accessibility · boom"}},
        {LoadKind::Section, s(Section::Privacy), "bridge_read_privacy_permissions", {"Privacy · boom"}},
        {LoadKind::Section, s(Section::Streamline), "bridge_inspect_streamline", {"Streamline · boom"}},
        {LoadKind::Section, s(Section::Personalize), "bridge_read_personalization", {"Personalization · boom"}},
        {LoadKind::Section, s(Section::TimeUpdates), "bridge_read_time_language", {"Time and region · boom"}},
        {LoadKind::Section, s(Section::TimeUpdates), "bridge_read_update_history", {"Update history · boom"}},
        {LoadKind::NetworkTab, 1, "bridge_list_network_adapters", {"Adapters · boom"}},
        {LoadKind::NetworkTab, 2, "bridge_list_vpn_connections", {"VPN · boom"}},
        {LoadKind::NetworkTab, 3, "bridge_read_proxy_settings", {"Proxy · boom"}},
        {LoadKind::DevicesTab, 0, "bridge_read_bluetooth", {"Bluetooth · boom"}},
        {LoadKind::DevicesTab, 1, "bridge_list_devices", {"Devices · boom"}},
        {LoadKind::DevicesTab, 2, "read_input_settings", {"Input settings · boom"}},
        {LoadKind::DevicesTab, 3, "bridge_list_printers", {"Printers · boom"}},
        {LoadKind::DevicesTab, 4, "bridge_list_game_controllers", {"Game controllers · boom"}},
        {LoadKind::FirewallTasksTab, 0, "bridge_list_firewall_rules", {"Firewall rules · boom"}},
        {LoadKind::FirewallTasksTab, 1, "bridge_list_scheduled_tasks", {"Scheduled tasks · boom"}},
        {LoadKind::FirewallTasksTab, 7, "bridge_collect_diagnostics", {"Diagnostics · boom"}},
        {LoadKind::PersonalizeFonts, 13, "bridge_list_fonts", {"Fonts · boom"}},
        {LoadKind::OverviewTab, 1, "bridge_read_storage_summary", {"Storage cleanup · boom"}},
        {LoadKind::OverviewTab, 2, "read_user_env_vars", {"User environment variables · boom"}},
        {LoadKind::OverviewTab, 2, "read_system_env_vars", {"System environment variables · boom"}},
        {LoadKind::OverviewTab, 2, "bridge_list_credentials", {"Credential Manager · boom"}},
        {LoadKind::BehaviorTab, 0, "read_gaming_settings", {"Gaming · boom"}},
        {LoadKind::BehaviorTab, 1, "bridge_read_notification_settings", {"Notifications · boom"}},
        {LoadKind::BehaviorTab, 2, "bridge_read_multitasking_settings", {"Clipboard and Snap · boom"}},
        {LoadKind::BehaviorTab, 3, "bridge_list_optional_features", {"Developer settings · boom"}},
        {LoadKind::StreamlineTab, 1, "bridge_snapshot_processes", {"Process inventory · boom"}},
        {LoadKind::StreamlineTab, 2, "bridge_inspect_streamline", {"Streamline · boom"}},
    };
    // Each case gets a fresh `FakeBackend`, so one case's failure and call counts cannot leak into
    // the next.
    for (const auto& c : cases) {
        // Tags any mismatch with the name of the failing call, since the table has no case names.
        SCOPED_TRACE(c.failing);
        FakeBackend backend;
        backend.failures[c.failing] = "boom";
        PageSnapshot snapshot = load_section(c.kind, c.tab, backend);
        EXPECT_EQ(snapshot.errors, c.errors);
        // The failing call is made exactly once, so a failed read is not retried.
        EXPECT_EQ(backend.count(c.failing), 1u);
    }
}

// Covers keys whose reads depend on one another or fill several fields of one snapshot.
TEST(LoadSection, ReadOrderAndSlotsOfMultiReadKeys) {
    FakeBackend backend;
    backend.failures["bridge_read_firewall_profiles"] = "profiles down";
    backend.failures["bridge_list_firewall_rules"] = "rules down";
    // Both firewall reads fail, yet the rules are still read after the profiles fail.
    auto firewall = load_section(LoadKind::FirewallTasksTab, 0, backend);
    // Errors keep read order, profiles before rules.
    EXPECT_EQ(firewall.errors, (std::vector<std::string>{"Firewall profiles · profiles down", "Firewall rules · rules down"}));
    // Tab 0 fills no diagnostics; in the first test, diagnostics belong to `FirewallTasksTab` 7.
    EXPECT_FALSE(firewall.diagnostics);

    // A failing battery read still loads the plans and skips the hibernation fill-in.
    backend.failures = {{"bridge_read_power_status", "no battery"}};
    // Calls are cleared so that the `hibernate_allowed` count below sees only this load. The
    // failures map was replaced on the line above, so only the battery read fails.
    backend.clear_calls();
    auto power = load_section(LoadKind::Section, s(Section::Power), backend);
    EXPECT_FALSE(power.power_status);
    // The plans still load when the battery read fails: the fake's default list has three plans.
    EXPECT_EQ(power.power_plans.size(), 3u);
    // With no power status there is nothing to fill in, so the hibernation query is never made.
    EXPECT_EQ(backend.count("hibernate_allowed"), 0u);
    // An unknown hibernation state is filled in from Windows; a known one is kept.
    backend.failures.clear();
    // With nothing failing, the fake's default status is completed by the fill-in, which gives
    // `true` here.
    power = load_section(LoadKind::Section, s(Section::Power), backend);
    EXPECT_EQ(power.power_status->hibernate_enabled, true);
    // Once the status itself reports `false`, the loader keeps that value and makes no
    // `hibernate_allowed` call.
    backend.power_status.hibernate_enabled = false;
    backend.clear_calls();
    EXPECT_EQ(load_section(LoadKind::Section, s(Section::Power), backend).power_status->hibernate_enabled, false);
    EXPECT_EQ(backend.count("hibernate_allowed"), 0u);

    // Fonts: families come from the list just read, also when it is empty.
    auto fonts = load_section(LoadKind::PersonalizeFonts, 0, backend);
    // Tab 0 of the fonts key gives one family from the fake's default font list.
    EXPECT_EQ(fonts.font_families.size(), 1u);
    backend.failures["bridge_list_fonts"] = "x";
    // With `bridge_list_fonts` failing, the families are derived from the empty list, so none are
    // left over from the earlier load.
    EXPECT_TRUE(load_section(LoadKind::PersonalizeFonts, 13, backend).font_families.empty());

    // Sections whose data lives in their tabs read nothing.
    backend.clear_calls();
    // These sections show their data through tab keys, so a plain `Section` key for them must
    // report no errors.
    for (Section section : {Section::Network, Section::Devices, Section::FirewallTasks, Section::Behavior, Section::WindowsLinks}) {
        auto empty = load_section(LoadKind::Section, s(section), backend);
        EXPECT_TRUE(empty.errors.empty());
    }
    EXPECT_TRUE(load_section(LoadKind::OverviewTab, 0, backend).errors.empty());
    // No backend call at all was recorded across these loads and Overview tab 0, so none of them
    // reads anything.
    EXPECT_TRUE(backend.calls().empty());

    // Personalize also reports whether the launcher is set up; the journal cannot fail.
    backend.launcher_present = true;
    // The fake's `launcher_present` flag is what the Personalize load reports as
    // `launcher_installed`.
    EXPECT_TRUE(load_section(LoadKind::Section, s(Section::Personalize), backend).launcher_installed);
    // The fake holds no undo journal entries, so History yields an empty list and no errors.
    auto history = load_section(LoadKind::Section, s(Section::History), backend);
    EXPECT_TRUE(history.undo_entries.empty());
    EXPECT_TRUE(history.errors.empty());
}

// Parts listed in the inspection's own `load_errors` become snapshot errors with the "Streamline ·
// " prefix, while the rest of the inspection is kept.
TEST(LoadSection, InspectionPartsThatCouldNotBeReadAreLoadErrors) {
    FakeBackend backend;
    backend.inspection.load_errors = {"Reading Streamline baseline: expected value at line 1 column 1"};
    auto snapshot = load_section(LoadKind::StreamlineTab, 0, backend);
    EXPECT_EQ(snapshot.errors,
              std::vector<std::string>{"Streamline · Reading Streamline baseline: expected value at line 1 column 1"});
    // All 18 tweaks of the fake's default inspection survive the partial load error.
    EXPECT_EQ(snapshot.streamline_inspection.tweaks.size(), 18u);
}

// When asked, `scan_and_load` scans for networks before listing them. A scan failure is an
// ordinary error, but a list failure goes to `wifi_error` and replaces the scan's error.
TEST(WifiScanLoad, ScanFailureIsReportedOnlyWhenTheListLoaded) {
    struct Case {
        const char* name;
        bool scan_fails;
        bool list_fails;
        std::vector<std::string> errors;
        bool wifi_error;
        std::int64_t slept_ms;
    };
    // If both calls work, the fake clock records 1200 ms of sleep between scan and list. If the
    // scan fails, nothing sleeps and its error is reported. If both fail, `errors` stays empty and
    // only `wifi_error` is set.
    const Case cases[] = {
        {"both work: the list waits for the scan", false, false, {}, false, 1200},
        {"scan fails, list loads", true, false, {"Wi-Fi scan · radio off"}, false, 0},
        {"both fail: only the list's failure", true, true, {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend;
        if (c.scan_fails) backend.failures["bridge_scan_wifi_networks"] = "radio off";
        if (c.list_fails) backend.failures["bridge_list_wifi_networks"] = "Location is off";
        // The third argument asks for a scan before loading Network tab 0.
        auto snapshot = scan_and_load(backend, {LoadKind::NetworkTab, 0}, true);
        EXPECT_EQ(snapshot.errors, c.errors);
        EXPECT_EQ(snapshot.wifi_error.has_value(), c.wifi_error);
        EXPECT_EQ(backend.fake_clock.slept_ms.load(), c.slept_ms);
    }
    // Without the scan flag, no scan call is made and nothing sleeps.
    FakeBackend quiet;
    scan_and_load(quiet, {LoadKind::NetworkTab, 0}, false);
    EXPECT_EQ(quiet.count("bridge_scan_wifi_networks"), 0u);
    EXPECT_EQ(quiet.fake_clock.slept_ms.load(), 0);
}
