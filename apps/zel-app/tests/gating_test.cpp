// Which controls may send their request: every request kind and every elevated command with the
// section that owns it, and the states that disable them.
#include <gtest/gtest.h>

#include <set>

#include "zel_app/app.h"
#include "zel_app/kit/gating.h"

using namespace zel_app;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

// One row of the ownership table: a sample request, the section whose state gates it, and the name
// printed when a check on that row fails. An empty owner means no section's load ever blocks the
// request.
struct Row {
    BackendRequest request;
    std::optional<Section> owner;  // none: only opens something, no section check
    const char* name;
};

// Builds a row for a direct request kind from a default-constructed T. Only which variant
// alternative it is matters to the gating checks, so the payload is left empty.
template <class T>
Row kind(std::optional<Section> owner, const char* name) {
    return {BackendRequest(T{}), owner, name};
}
// Builds a row for an elevated command by wrapping a default-constructed command in R::Elevated.
// This is the form in which the app sends every admin command.
template <class T>
Row command(std::optional<Section> owner, const char* name) {
    return {BackendRequest(R::Elevated{C(T{})}), owner, name};
}

// The table is built once, on the first call, and shared by every test.
// TheTableHasOneRowForEveryKindAndCommand fails if a variant alternative has no row here or has
// two rows.
const std::vector<Row>& owners() {
    using S = Section;
    // Named alias, so rows for requests that skip the section check read as such at their call
    // sites.
    constexpr std::nullopt_t open = std::nullopt;
    static const std::vector<Row> rows = {
        kind<R::SetUserEnvVar>(S::Overview, "SetUserEnvVar"),
        kind<R::SetStorageSense>(S::Overview, "SetStorageSense"),
        kind<R::CleanUserTemp>(S::Overview, "CleanUserTemp"),
        kind<R::EmptyRecycleBin>(S::Overview, "EmptyRecycleBin"),
        kind<R::DeleteCredential>(S::Overview, "DeleteCredential"),
        kind<R::SetDisplayMode>(S::Display, "SetDisplayMode"),
        kind<R::SetDisplayRotation>(S::Display, "SetDisplayRotation"),
        kind<R::SetDisplayTopology>(S::Display, "SetDisplayTopology"),
        kind<R::SetPrimaryDisplay>(S::Display, "SetPrimaryDisplay"),
        kind<R::SetDisplayScale>(S::Display, "SetDisplayScale"),
        kind<R::SetMonitorBrightness>(S::Display, "SetMonitorBrightness"),
        kind<R::SetGpuPreference>(S::Display, "SetGpuPreference"),
        kind<R::SetHdr>(S::Display, "SetHdr"),
        kind<R::SetVolume>(S::Audio, "SetVolume"),
        kind<R::SetMute>(S::Audio, "SetMute"),
        kind<R::SetDefaultAudioDevice>(S::Audio, "SetDefaultAudioDevice"),
        kind<R::SetDefaultCommsDevice>(S::Audio, "SetDefaultCommsDevice"),
        kind<R::SetAudioDeviceEnabled>(S::Audio, "SetAudioDeviceEnabled"),
        kind<R::ConnectWifi>(S::Network, "ConnectWifi"),
        kind<R::DisconnectWifi>(S::Network, "DisconnectWifi"),
        kind<R::ForgetWifiProfile>(S::Network, "ForgetWifiProfile"),
        kind<R::SetVpnConnected>(S::Network, "SetVpnConnected"),
        kind<R::SaveProxy>(S::Network, "SaveProxy"),
        kind<R::SetBluetoothRadio>(S::Devices, "SetBluetoothRadio"),
        kind<R::RemoveBluetoothDevice>(S::Devices, "RemoveBluetoothDevice"),
        kind<R::ApplyInputSettings>(S::Devices, "ApplyInputSettings"),
        kind<R::SetDefaultPrinter>(S::Devices, "SetDefaultPrinter"),
        kind<R::ModifyApp>(S::Apps, "ModifyApp"),
        kind<R::SetStartupEnabled>(S::Apps, "SetStartupEnabled"),
        kind<R::UninstallApp>(S::Apps, "UninstallApp"),
        kind<R::RemoveStartupEntry>(S::Apps, "RemoveStartupEntry"),
        kind<R::ActivatePowerPlan>(S::Power, "ActivatePowerPlan"),
        kind<R::SetGamingOptions>(S::Behavior, "SetGamingOptions"),
        kind<R::SetNotificationsEnabled>(S::Behavior, "SetNotificationsEnabled"),
        kind<R::SetAppNotifications>(S::Behavior, "SetAppNotifications"),
        kind<R::SetMultitasking>(S::Behavior, "SetMultitasking"),
        kind<R::ClearClipboard>(S::Behavior, "ClearClipboard"),
        kind<R::ApplyAccessibility>(S::Accessibility, "ApplyAccessibility"),
        kind<R::SetPrivacyPermission>(S::Privacy, "SetPrivacyPermission"),
        kind<R::ApplyStreamline>(S::Streamline, "ApplyStreamline"),
        kind<R::RevertStreamline>(S::Streamline, "RevertStreamline"),
        kind<R::KeepWindowsValue>(S::Streamline, "KeepWindowsValue"),
        kind<R::RemoveAppPackage>(S::Streamline, "RemoveAppPackage"),
        kind<R::SetWallpaper>(S::Personalize, "SetWallpaper"),
        kind<R::SetPersonalizationOption>(S::Personalize, "SetPersonalizationOption"),
        kind<R::ApplySolidColor>(S::Personalize, "ApplySolidColor"),
        kind<R::SetTypingOption>(S::TimeUpdates, "SetTypingOption"),
        kind<R::UndoLatest>(S::History, "UndoLatest"),
        kind<R::DismissLatestUndo>(S::History, "DismissLatestUndo"),
        kind<R::TestRumble>(open, "TestRumble"),
        kind<R::OpenFileLocation>(open, "OpenFileLocation"),
        kind<R::OpenWebsite>(open, "OpenWebsite"),
        kind<R::ExportStreamlineUndo>(open, "ExportStreamlineUndo"),
        kind<R::OpenInWindows>(open, "OpenInWindows"),
        kind<R::OpenSettingsPage>(open, "OpenSettingsPage"),
        command<C::RenameComputer>(S::Overview, "RenameComputer"),
        command<C::SetSystemEnvVar>(S::Overview, "SetSystemEnvVar"),
        command<C::CleanWindowsTemp>(S::Overview, "CleanWindowsTemp"),
        command<C::SetDnsServers>(S::Network, "SetDnsServers"),
        command<C::SetStaticIpv4>(S::Network, "SetStaticIpv4"),
        command<C::RevealWifiPassword>(S::Network, "RevealWifiPassword"),
        command<C::SetAdapterEnabled>(S::Network, "SetAdapterEnabled"),
        command<C::SetDeviceEnabled>(S::Devices, "SetDeviceEnabled"),
        command<C::SetStartupState>(S::Apps, "SetStartupState"),
        command<C::RemoveStartupEntry>(S::Apps, "RemoveStartupEntry"),
        command<C::SetActivePowerPlan>(S::Power, "SetActivePowerPlan"),
        command<C::CreatePowerPlan>(S::Power, "CreatePowerPlan"),
        command<C::DeletePowerPlan>(S::Power, "DeletePowerPlan"),
        command<C::UpdatePowerPlanSettings>(S::Power, "UpdatePowerPlanSettings"),
        command<C::SetHibernateEnabled>(S::Power, "SetHibernateEnabled"),
        command<C::SetServiceState>(S::Services, "SetServiceState"),
        command<C::SetServiceStartType>(S::Services, "SetServiceStartType"),
        command<C::SetFirewallProfileEnabled>(S::FirewallTasks, "SetFirewallProfileEnabled"),
        command<C::SetFirewallRuleEnabled>(S::FirewallTasks, "SetFirewallRuleEnabled"),
        command<C::CreateFirewallRule>(S::FirewallTasks, "CreateFirewallRule"),
        command<C::DeleteFirewallRule>(S::FirewallTasks, "DeleteFirewallRule"),
        command<C::SetScheduledTaskEnabled>(S::FirewallTasks, "SetScheduledTaskEnabled"),
        command<C::RunScheduledTask>(S::FirewallTasks, "RunScheduledTask"),
        command<C::SetRemoteDesktopEnabled>(S::FirewallTasks, "SetRemoteDesktopEnabled"),
        command<C::WriteHostsFile>(S::FirewallTasks, "WriteHostsFile"),
        command<C::SetHagsEnabled>(S::Behavior, "SetHagsEnabled"),
        command<C::SetDeveloperOptions>(S::Behavior, "SetDeveloperOptions"),
        command<C::SetUpdatePolicy>(S::TimeUpdates, "SetUpdatePolicy"),
        command<C::SetTimeZone>(S::TimeUpdates, "SetTimeZone"),
        command<C::InstallWindowsUpdates>(S::TimeUpdates, "InstallWindowsUpdates"),
        command<C::RestartComputer>(S::TimeUpdates, "RestartComputer"),
        command<C::SyncSystemTime>(S::TimeUpdates, "SyncSystemTime"),
        command<C::StreamlineApplyBatch>(open, "StreamlineApplyBatch"),
        command<C::StreamlineRevertBatch>(open, "StreamlineRevertBatch"),
        command<C::CreateSystemRestorePoint>(open, "CreateSystemRestorePoint"),
        command<C::FlushDnsCache>(open, "FlushDnsCache"),
        command<C::Ping>(open, "Ping"),
    };
    // Returns a reference to the function-local static, so the rows are never copied per test.
    return rows;
}

// A default App. EveryRequestFollowsItsOwningSection checks that every row's request is granted in
// this state before it adds any blocking condition.
App ready_app() { return App{}; }

// Counts as granted only when request_message yields a Message::Request that carries a request
// equal to the one asked for. A null result, or a message of another kind, counts as refused.
bool gives_request(const App& app, const BackendRequest& request) {
    auto message = request_message(app, request);
    if (!message) return false;
    const auto* sent = message->get_if<Message::Request>();
    // Comparing the carried request rules out a gate that answers with a different request than
    // the one it was given.
    return sent && sent->request == request;
}

}  // namespace

// Direct kinds are keyed by the outer variant index and commands by the inner command index. Any
// duplicate makes insert return false, and the failure names the offending row.
TEST(RequestGating, TheTableHasOneRowForEveryKindAndCommand) {
    std::set<std::size_t> kinds, commands;
    for (const Row& row : owners()) {
        // Every elevated row has the same outer index, so commands must be keyed by the inner
        // index or they would all collide.
        if (const auto* elevated = row.request.get_if<R::Elevated>())
            EXPECT_TRUE(commands.insert(elevated->command.value.index()).second) << row.name;
        else
            EXPECT_TRUE(kinds.insert(row.request.value.index()).second) << row.name;
    }
    // The kinds set never holds R::Elevated itself, because those rows went to the commands set.
    // That is why one is added before comparing with the variant size.
    EXPECT_EQ(kinds.size() + 1, std::variant_size_v<R::Variant>);  // every kind but Elevated itself
    EXPECT_EQ(commands.size(), std::variant_size_v<C::Variant>);
    // Pins the command count at 37, separately from the variant-size check on the line above.
    EXPECT_EQ(commands.size(), 37u);
}

// Each request is disabled exactly while its owning section cannot act; open ones never are.
TEST(RequestGating, EveryRequestFollowsItsOwningSection) {
    // For each row: granted in the ready state, blocked only by the listed section loads, then
    // blocked by busy and by a display trial.
    for (const Row& row : owners()) {
        SCOPED_TRACE(row.name);
        App app = ready_app();
        EXPECT_TRUE(gives_request(app, row.request));
        for (Section s : core_model::kAllSections) {
            App loading = ready_app();
            // section_load_key gives the key for the section's current load, and stored_load_key
            // maps it to the form loads_in_flight is indexed by. A fresh App is used for each
            // section, so only one load is ever in flight.
            loading.loads_in_flight[stored_load_key(section_load_key(loading, s))] = 1;
            // Sections whose changes are journalled also wait for the undo history's reload.
            bool journalled = row.owner == Section::Devices || row.owner == Section::Apps ||
                              row.owner == Section::Power || row.owner == Section::Privacy ||
                              row.owner == Section::Personalize;
            // Example: SetPrivacyPermission (owner Privacy) is blocked when s is Privacy or
            // History. SetVolume (Audio) is blocked only when s is Audio. Open rows have no owner,
            // so they are never blocked by a load.
            bool blocked = row.owner == s || (s == Section::History && journalled);
            EXPECT_EQ(gives_request(loading, row.request), !blocked) << core_model::section_display_name(s);
        }
        // A change that runs or a display trial disables everything, open requests included.
        app.busy = true;
        EXPECT_FALSE(request_message(app, row.request));
        app.busy = false;
        // A default-constructed DisplayTrial already counts as a running trial, whatever it
        // contains.
        app.display_trial = DisplayTrial{};
        EXPECT_FALSE(request_message(app, row.request));
    }
}

// Conditions that gate requests apart from the owning section's own load: the History reload, a
// held display rollback, and a tab-dependent Network load key.
TEST(RequestGating, SectionRulesBeyondTheLoadOfTheOwningPage) {
    using S = Section;
    App app = ready_app();
    // The undo history reloading stops journalled changes (Privacy) but not Sound.
    app.loads_in_flight[section_key(S::History)] = 1;
    EXPECT_FALSE(request_message(app, R::SetPrivacyPermission{"location", true}));
    EXPECT_TRUE(request_message(app, R::SetVolume{"speaker", false, 40}));
    app.loads_in_flight.clear();
    // A held display rollback stops the Display page only.
    app.display_rollback = "{\"mode\":\"before\"}";
    EXPECT_FALSE(request_message(app, R::SetDisplayTopology{}));
    EXPECT_TRUE(request_message(app, R::SetVolume{"speaker", false, 40}));
    app.display_rollback.reset();
    // The Network page reloading its tab: its own requests stop, the DNS flush stays.
    app.section = S::Network;
    app.loads_in_flight[section_load_key(app, S::Network)] = 1;
    EXPECT_FALSE(request_message(app, R::SaveProxy{}));
    EXPECT_FALSE(request_message(app, R::Elevated{C(C::SetDnsServers{})}));
    // FlushDnsCache is an open row in the table, so a Network load does not block it, unlike
    // SetDnsServers.
    EXPECT_TRUE(request_message(app, R::Elevated{C(C::FlushDnsCache{})}));
}

// A known link id maps to exactly one OpenInWindows request with a fixed target.
TEST(RequestGating, ProtectedLinksOpenTheirTargetByExactId) {
    App app = ready_app();
    auto message = open_protected_link(app, "link.defender");
    ASSERT_TRUE(message);
    const auto* request = message->get_if<Message::Request>();
    ASSERT_NE(request, nullptr);
    const auto* open = request->request.get_if<R::OpenInWindows>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->target, "windowsdefender://threat/");
    // Unknown ids and other letter case give none; so does a running change.
    EXPECT_FALSE(open_protected_link(app, "link.nothing"));
    EXPECT_FALSE(open_protected_link(app, "link.Defender"));
    // While busy, even a known id gives no message, just as request_message refuses.
    app.busy = true;
    EXPECT_FALSE(open_protected_link(app, "link.defender"));
}
