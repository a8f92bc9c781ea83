// The Network page on the element tree: the tab frame, Wi-Fi, Adapters & DNS, VPN and Proxy, the
// messages each control sends in each state, and the revealed Wi-Fi key end to end.
#include <gtest/gtest.h>

#include <algorithm>

#include "../src/views/network_views.h"
#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/kit/rows.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Screen;
using zel_test::elevated;
using zel_test::one;
using zel_test::request;
using C = core_model::AdminCommand;
using R = BackendRequest;

namespace {

constexpr const char* kGuid = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// Builds one scanned network on the single fixture adapter "Wireless card" with id kGuid. The
// `true` between signal and connected is passed through unchanged. Saved networks get a profile
// name and unsaved ones do not.
win_api::WifiNetwork wifi(std::string ssid, std::uint32_t signal, bool connected, bool saved,
                          std::string security = "WPA2-Personal") {
    // A saved network's profile name is its SSID, so wifi("Saved", 62, false, true) gets profile
    // "Saved". A saved hidden network, wifi("", …, true), gets an empty profile until a test sets
    // one.
    std::string profile = saved ? ssid : std::string();
    return win_api::WifiNetwork{std::move(ssid), std::move(security), "Wireless card", kGuid, signal, true, connected,
                                saved,           std::move(profile)};
}

// Only the section and the tab are set. The app is otherwise default: not busy, nothing loading,
// no drafts and no revealed key.
App network_app(NetworkTab tab) {
    App app;
    app.section = Section::Network;
    app.network_tab = tab;
    return app;
}

// Renders network_view at the app's window width. Passing a null `data` stands for a page whose
// snapshot was never stored.
std::unique_ptr<Screen> show(const App& app, const PageSnapshot* data) {
    return zel_test::show_page(app.window_width, network_view(app, data));
}

// Counts exact matches, not substrings. This lets the tests count one label that several rows or
// badges repeat.
std::size_t count_of(const std::vector<std::string>& texts, std::string_view text) {
    return std::count(texts.begin(), texts.end(), text);
}

// A snapshot holding only the scanned networks. wifi_error stays empty, so the list is drawn
// instead of the warning callout.
PageSnapshot wifi_page(std::vector<win_api::WifiNetwork> networks) {
    PageSnapshot data;
    data.wifi_networks = std::move(networks);
    return data;
}

// Every adapter gets the description "Controller", which the details test reads back in its
// summary line. The adapter is switched on unless `enabled` is false.
win_api::NetworkAdapter adapter(std::string name, std::uint32_t index, bool up, bool enabled = true) {
    win_api::NetworkAdapter a;
    a.friendly_name = std::move(name);
    a.description = "Controller";
    a.interface_index = index;
    a.is_up = up;
    a.is_enabled = enabled;
    return a;
}

}  // namespace

// One page covers the tab bar and both placeholders. With null data, a tab reads as unavailable
// until a load for it is counted as in flight.
TEST(NetworkPage, TabBarSendsEachTabAndMissingDataReadsAsLoadingOrUnavailable) {
    App app = network_app(NetworkTab::Vpn);
    auto s = show(app, nullptr);
    EXPECT_EQ(s->press("Wi-Fi"), one(Message::NetworkTabSelected{NetworkTab::WiFi}));
    EXPECT_EQ(s->press("Adapters & DNS"), one(Message::NetworkTabSelected{NetworkTab::AdaptersDns}));
    EXPECT_EQ(s->press("Proxy"), one(Message::NetworkTabSelected{NetworkTab::Proxy}));
    // Nothing is loading for the VPN tab, so the null snapshot reads as unavailable rather than
    // loading.
    EXPECT_TRUE(s->shows(kSettingsUnavailable));
    // The load key pairs the tab load kind with the tab's byte. A count of 1 turns the same null
    // snapshot into the "reading" placeholder.
    app.loads_in_flight[{LoadKind::NetworkTab, tab_byte(NetworkTab::Vpn)}] = 1;
    EXPECT_TRUE(show(app, nullptr)->shows(kReadingSettings));

    // Wi-Fi without data: the toolbar, under "Wi-Fi settings unavailable." unless it is loading.
    app = network_app(NetworkTab::WiFi);
    // Wi-Fi keeps its toolbar without data, so a scan can still be asked for while the page has
    // nothing.
    s = show(app, nullptr);
    EXPECT_TRUE(s->shows("Wi-Fi settings unavailable."));
    EXPECT_EQ(s->press("Scan for networks"), one(Message::ScanWifiNetworks{}));
    // The Wi-Fi tab's load key uses byte 0. These tests also use 1 for Adapters & DNS and 3 for
    // Proxy.
    app.loads_in_flight[{LoadKind::NetworkTab, 0}] = 1;
    s = show(app, nullptr);
    // While the list loads, the loading line replaces the unavailable sentence rather than
    // standing beside it.
    EXPECT_FALSE(s->shows("Wi-Fi settings unavailable."));
    EXPECT_TRUE(s->shows("Reading Wi-Fi networks…"));
    // A scan is refused while one load is already counted for this tab.
    EXPECT_TRUE(s->button("Scan for networks")->disabled());
}

// Covers the connection card for the first connected network, the rows of all the others, and the
// request each of their buttons sends.
TEST(NetworkPage, WifiConnectionCardAndNetworkRowsSendTheirRequests) {
    App app = network_app(NetworkTab::WiFi);
    // Five networks: two connected ("Home" first), a saved one, a saved hidden one with an empty
    // SSID, and an unsaved open one that can only be joined through Windows.
    PageSnapshot data = wifi_page({wifi("Home", 84, true, true), wifi("Second card", 70, true, true),
                                   wifi("Saved", 62, false, true), wifi("", 50, false, true),
                                   wifi("Cafe", 40, false, false, "Open")});
    auto s = show(app, &data);
    auto texts = s->texts();
    // The card shows the first connected network, its signal as a percentage and its adapter's
    // name.
    EXPECT_TRUE(s->shows("Home"));
    EXPECT_TRUE(s->shows("84%"));
    EXPECT_TRUE(s->shows("Adapter · Wireless card"));
    // A second connected network is shown neither in the card nor among the others.
    EXPECT_FALSE(s->shows("Second card"));
    // An empty SSID is drawn under the placeholder title "Hidden network".
    EXPECT_TRUE(s->shows("Hidden network"));
    EXPECT_EQ(count_of(texts, "Connect"), 2u);  // the two other saved networks
    EXPECT_EQ(count_of(texts, "Saved"), 3u);    // the title of one row and the badge of two
    EXPECT_EQ(count_of(texts, "Join in Windows ↗"), 1u);

    // Disconnect names only the adapter, not the network.
    EXPECT_EQ(s->press("Disconnect"), one(request(R::DisconnectWifi{kGuid})));
    // The first "Connect" is the row of "Saved"; its profile row's buttons come after the card's.
    EXPECT_EQ(s->press("Connect"), one(request(R::ConnectWifi{kGuid, "Saved"})));
    // Revealing a key is an elevated admin command that carries the adapter and the profile name.
    EXPECT_EQ(s->press("Show Password [Admin]"), one(elevated(C::RevealWifiPassword{kGuid, "Home"})));
    // Forget sends nothing to the backend at once. It asks for a confirmation that names the
    // network and holds the request to run if confirmed.
    EXPECT_EQ(s->press("Forget"),
              one(Message::RequestConfirmation{"Forget the saved Wi-Fi profile for Home?", R::ForgetWifiProfile{kGuid, "Home"}}));
    // Both the unsaved row's join button and the toolbar link open the same Windows settings page.
    EXPECT_EQ(s->press("Join in Windows ↗"), one(request(R::OpenInWindows{"ms-settings:network-wifi"})));
    EXPECT_EQ(s->press("Open Windows Wi-Fi ↗"), one(request(R::OpenInWindows{"ms-settings:network-wifi"})));

}

// A saved hidden network (empty SSID) is forgotten by its profile name; a saved network whose
// profile name is unknown draws Forget disabled with the reason, instead of a Forget that must fail.
TEST(NetworkPage, ForgetRemovesAProfileByItsNameAndIsDisabledWithoutOne) {
    // A hidden network whose profile name differs from its (empty) SSID. Forget must use this
    // name.
    auto hidden = wifi("", 58, false, true);
    hidden.profile_name = "Harbour-Hidden";
    auto unnamed = wifi("Attic", 30, false, true);
    // The profile name is cleared after wifi() filled it, giving a saved network with no known
    // profile.
    unnamed.profile_name.clear();
    // A harness on the "network.wifi" route with a fake backend. Refresh loads the two networks
    // into the app's page data.
    zel_test::Harness h(std::string("network.wifi"));
    h.backend().wifi_networks.push_back(hidden);
    h.backend().wifi_networks.push_back(unnamed);
    h.send(Message::Refresh{});
    // Re-renders the whole Network page from the data the app stored, rather than from a
    // hand-built snapshot.
    auto screen = [&] { return show(*h.app, section_page_data(*h.app, Section::Network)); };

    // A single profile row is rendered alone, so its buttons are the only ones on screen and
    // press() cannot hit another row.
    Screen row({800, 400});
    row.show(wifi_profile_row(*h.app, hidden));
    // For this unconnected hidden row the reveal button is drawn disabled.
    EXPECT_TRUE(row.button("Show Password [Admin]")->disabled());
    auto sent = row.press("Forget");
    ASSERT_EQ(sent.size(), 1u);
    // The prompt shows the display title "Hidden network", while the request carries the real
    // profile name.
    EXPECT_EQ(sent[0], Message(Message::RequestConfirmation{"Forget the saved Wi-Fi profile for Hidden network?",
                                                            R::ForgetWifiProfile{kGuid, "Harbour-Hidden"}}));
    // The confirmation request is held first. ConfirmPending then runs it, and the fake backend
    // logs exactly one forget call with the adapter id and profile name.
    h.send(sent[0]);
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.backend().count("bridge_forget_wifi_network " + std::string(kGuid) + " Harbour-Hidden"), 1u);
    EXPECT_EQ(zel_test::status_text(*h.app), "Changes saved");

    Screen none({800, 400});
    none.show(wifi_profile_row(*h.app, unnamed));
    // Forget is still drawn for a profile-less row, but disabled, so the row keeps its layout.
    ui::Button* forget = none.button("Forget");
    ASSERT_NE(forget, nullptr);
    EXPECT_TRUE(forget->disabled());
    // The reason is a tooltip: it is absent at first and appears only after the pointer rests on
    // the button for 400 ms.
    EXPECT_FALSE(none.shows(kForgetWithoutProfileName));
    none.hover(forget->bounds().center());
    none.wait(std::chrono::milliseconds(400));
    EXPECT_TRUE(none.shows(kForgetWithoutProfileName));
    // The network is still listed on the full page even though it cannot be forgotten.
    EXPECT_TRUE(screen()->shows("Attic"));
}

// A row with "Connect" and a row with "Join in Windows ↗" give their action one width, so the
// signal bars and percentages stand at one x down the list.
TEST(NetworkPage, WifiRowsKeepTheirSignalColumnWhateverTheirAction) {
    App app = network_app(NetworkTab::WiFi);
    PageSnapshot data = wifi_page({wifi("Home", 84, true, true), wifi("Saved", 62, false, true),
                                   wifi("Cafe", 40, false, false, "Open"), wifi("Library", 35, false, false)});
    auto s = show(app, &data);
    // A saved row's "Connect" and an unsaved row's "Join in Windows ↗" must share x and width, or
    // the columns after them would shift.
    ui::Rect connect = s->button("Connect")->bounds(), join = s->button("Join in Windows ↗")->bounds();
    EXPECT_FLOAT_EQ(connect.x, join.x);
    EXPECT_FLOAT_EQ(connect.width, join.width);
    std::vector<float> bars;
    // Only bars exactly 72 wide are counted. This is the width expected of the three list rows'
    // signal bars, so other progress bars in the tree are left out.
    for (ui::ProgressBar* bar : all_of<ui::ProgressBar>(s->ui().root()))
        if (bar->bounds().width == 72) bars.push_back(bar->bounds().x);
    ASSERT_EQ(bars.size(), 3u);  // the three rows under the connection card
    // All three bars start at the first bar's x.
    EXPECT_EQ(std::count(bars.begin(), bars.end(), bars[0]), 3);
    // The percentages of a saved row and an unsaved row also line up.
    EXPECT_FLOAT_EQ(s->text_bounds("62%")->x, s->text_bounds("40%")->x);
}

// Covers the empty and error states of the list, and the tone helpers for signal strength and
// security type.
TEST(NetworkPage, WifiListStatesAndTones) {
    App app = network_app(NetworkTab::WiFi);
    // Only the connected network: the list says so; none connected: the card says so.
    PageSnapshot only = wifi_page({wifi("Home", 84, true, true)});
    // With only the connected network, nothing is left for the list, so it reports that no others
    // were found.
    EXPECT_TRUE(show(app, &only)->shows("No other Wi-Fi networks found."));
    // With nothing connected, the card says so. The list still has "Cafe", so no empty-list
    // sentence is shown.
    PageSnapshot none = wifi_page({wifi("Cafe", 40, false, false)});
    auto s = show(app, &none);
    EXPECT_TRUE(s->shows("Not connected to Wi-Fi"));
    EXPECT_FALSE(s->shows("No other Wi-Fi networks found."));
    PageSnapshot empty = wifi_page({});
    EXPECT_TRUE(show(app, &empty)->shows("No other Wi-Fi networks found."));

    // A reader failure: the warning callout with its own sentence, no list.
    PageSnapshot failed = wifi_page({wifi("Cafe", 40, false, false)});
    // A reader error replaces the list: the networks in the snapshot are not drawn at all.
    failed.wifi_error = "Location permission is required to list Wi-Fi networks.";
    s = show(app, &failed);
    EXPECT_TRUE(s->shows("Wi-Fi networks unavailable"));
    EXPECT_TRUE(s->shows("Location permission is required to list Wi-Fi networks."));
    EXPECT_FALSE(s->shows("Cafe"));
    // This warning offers a link to the Windows location privacy page.
    EXPECT_EQ(s->press("Open Location Privacy ↗"), one(request(R::OpenInWindows{"ms-settings:privacy-location"})));

    struct SignalCase {
        std::uint32_t quality;
        Tone tone;
    };
    // The bounds are pinned on both sides. 60 and above is success, 35 to 59 is warning, and 34
    // and below is danger. For example, 59 is one short of success and gets warning.
    for (auto c : {SignalCase{100, Tone::Success}, SignalCase{60, Tone::Success}, SignalCase{59, Tone::Warning},
                   SignalCase{35, Tone::Warning}, SignalCase{34, Tone::Danger}, SignalCase{0, Tone::Danger}})
        EXPECT_EQ(wifi_signal_tone(c.quality), c.tone) << c.quality;
    struct SecurityCase {
        const char* text;
        Tone tone;
    };
    // Open, OWE and "NONE" read as warnings. "None of these" stays neutral, so the match is not a
    // case-insensitive prefix test on "none".
    for (auto c : {SecurityCase{"Open", Tone::Warning}, SecurityCase{"OWE (open)", Tone::Warning},
                   SecurityCase{"NONE", Tone::Warning}, SecurityCase{"WPA2-Personal", Tone::Neutral},
                   SecurityCase{"None of these", Tone::Neutral}})
        EXPECT_EQ(wifi_security_tone(c.text), c.tone) << c.text;
}

// Checks which Wi-Fi controls wait while a change runs (busy) or the list reloads, and which stay
// usable.
TEST(NetworkPage, WifiControlsWhileAChangeRunsOrTheListLoads) {
    PageSnapshot data = wifi_page({wifi("Home", 84, true, true), wifi("Saved", 62, false, true)});
    // Every Wi-Fi action button, the toolbar link included, is disabled while busy.
    const char* gated[] = {"Scan for networks", "Open Windows Wi-Fi ↗", "Disconnect", "Connect", "Show Password [Admin]",
                           "Forget"};
    App busy = network_app(NetworkTab::WiFi);
    busy.busy = true;
    // A key revealed earlier is still on screen while busy. Hiding it and changing tabs must keep
    // working.
    busy.revealed_wifi_password = std::make_pair(std::string("Home"), std::string("secret"));
    auto s = show(busy, &data);
    for (const char* label : gated) EXPECT_TRUE(s->button(label)->disabled()) << label;
    EXPECT_EQ(s->press("Dismiss"), one(Message::HideWifiPassword{}));
    EXPECT_EQ(s->press("VPN"), one(Message::NetworkTabSelected{NetworkTab::Vpn}));

    // Loading with an earlier list stored: the list stays, scanning and changes wait, links open.
    App loading = network_app(NetworkTab::WiFi);
    // A load counted on byte 0 with an earlier list still stored. The list stays drawn instead of
    // being replaced by a placeholder.
    loading.loads_in_flight[{LoadKind::NetworkTab, 0}] = 1;
    s = show(loading, &data);
    EXPECT_TRUE(s->shows("Reading Wi-Fi networks…"));
    EXPECT_TRUE(s->button("Scan for networks")->disabled());
    EXPECT_TRUE(s->button("Connect")->disabled());
    EXPECT_TRUE(s->button("Forget")->disabled());
    // The link only opens Windows, so a reload does not hold it back.
    EXPECT_FALSE(s->button("Open Windows Wi-Fi ↗")->disabled());
}

// Covers where a revealed key is shown, how an empty key reads, and a full round trip through the
// harness.
TEST(NetworkPage, RevealedKeyIsShownInTheCalloutOnlyAndAnEmptyOneReadsAsNoStoredPassword) {
    App app = network_app(NetworkTab::WiFi);
    PageSnapshot data = wifi_page({wifi("Home", 84, true, true)});
    // Without a revealed pair there is no callout at all.
    EXPECT_FALSE(show(app, &data)->shows("Wi-Fi password for Home"));
    // The revealed pair is (network name, key). The callout title uses the name.
    app.revealed_wifi_password = std::make_pair(std::string("Home"), std::string("correct horse"));
    auto s = show(app, &data);
    EXPECT_TRUE(s->shows("Wi-Fi password for Home"));
    // The key itself is drawn semibold so it stands apart from the callout's prose.
    EXPECT_EQ(s->find_text("correct horse")->font.weight, ui::FontWeight::Semibold);
    // An empty key is shown as the "no stored password" sentence rather than as a blank.
    app.revealed_wifi_password->second.clear();
    s = show(app, &data);
    EXPECT_TRUE(s->shows(kNoStoredPassword));

    // End to end: the key reaches the callout, not the status line nor the change history.
    zel_test::Harness h(std::string("network.wifi"));
    h.backend().wifi_networks = {wifi("Home", 84, true, true)};
    // The fake helper answers the reveal command with a response carrying the key text.
    h.backend().answer_admin("RevealWifiPassword", core_model::AdminResponse{true, "hunter2-secret", false});
    h.send(Message::Refresh{});
    h.send(elevated(C::RevealWifiPassword{kGuid, "Home"}));
    // The key lands in app state while the status line stays empty, so it is not echoed there.
    ASSERT_TRUE(h.app->revealed_wifi_password);
    EXPECT_EQ(zel_test::status_text(*h.app), "");
    // A tall screen lays out the whole page, so any stray copy of the key elsewhere would be
    // counted.
    Screen screen({1160, 3000});
    screen.show(network_view(*h.app, section_page_data(*h.app, Section::Network)));
    // Exactly one text holds the key: the callout's.
    EXPECT_EQ(count_of(screen.texts(), "hunter2-secret"), 1u);
    // After moving to History, no undo entry's old or new value holds any part of the key.
    h.send(Message::NavigateTo{Section::History});
    const PageSnapshot* history = section_page_data(*h.app, Section::History);
    ASSERT_TRUE(history);
    for (const auto& entry : history->undo_entries) {
        EXPECT_EQ(entry.previous_value.find("hunter2"), std::string::npos);
        EXPECT_EQ(entry.new_value.find("hunter2"), std::string::npos);
    }
    // Leaving the section clears the revealed key from app state.
    EXPECT_FALSE(h.app->revealed_wifi_password);  // navigation hides it
}

// Covers the sort order of the adapter list, and how the badge and on/off button follow whether
// the adapter is up and enabled.
TEST(AdaptersDnsTab, OrderBadgeAndTheSwitchFollowTheAdministrativeState) {
    App app = network_app(NetworkTab::AdaptersDns);
    // The input order is A(down), B(up), C(down), D(up). The expected draw order is B, D, A, C: up
    // adapters first, with the input order kept inside each group.
    std::vector<win_api::NetworkAdapter> adapters = {adapter("A", 1, false), adapter("B", 2, true), adapter("C", 3, false),
                                                     adapter("D", 4, true)};
    Screen s({1160, 6000});
    s.show(adapters_dns_view(app, adapters));
    auto texts = s.texts();
    // Gives a text's first position in draw order. A missing text yields texts.size(), which sorts
    // after every found one.
    auto at = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    EXPECT_LT(at("B"), at("D"));
    EXPECT_LT(at("D"), at("A"));
    EXPECT_LT(at("A"), at("C"));

    // An adapter switched on but without a link is "Down" and offers to be switched off; only a
    // switched-off one offers "Enable [Admin]".
    struct Case {
        bool up, enabled;
        const char* badge;
        const char* button;
        bool sends_enabled;
    };
    // The button always asks for the opposite of `enabled`. Up or merely down adapters send false,
    // and only a disabled one sends true.
    for (const Case& c : {Case{true, true, "Up", "Disable [Admin]", false}, Case{false, true, "Down", "Disable [Admin]", false},
                          Case{false, false, "Disabled", "Enable [Admin]", true}}) {
        SCOPED_TRACE(c.badge);
        std::vector<win_api::NetworkAdapter> one_adapter = {adapter("Ethernet", 7, c.up, c.enabled)};
        Screen card({1160, 3000});
        card.show(adapters_dns_view(app, one_adapter));
        EXPECT_TRUE(card.shows(c.badge));
        // The command names the adapter by its interface index (7), not by its friendly name.
        EXPECT_EQ(card.press(c.button), one(elevated(C::SetAdapterEnabled{7, c.sends_enabled})));
    }

    // With no adapters, the page shows its empty sentence, and Flush DNS still works since it
    // needs no adapter.
    std::vector<win_api::NetworkAdapter> empty;
    s.show(adapters_dns_view(app, empty));
    EXPECT_TRUE(s.shows("No network adapters available"));
    EXPECT_EQ(s.press("Flush DNS [Admin]"), one(elevated(C::FlushDnsCache{})));
}

// Covers the adapter's detail text, which preset chip reads as selected, the commands the chips
// send, and the detail column count by width.
TEST(AdaptersDnsTab, DetailsAndPresetChips) {
    App app = network_app(NetworkTab::AdaptersDns);
    auto a = adapter("Wi-Fi", 12, true);
    a.dns_servers = {"1.0.0.1", "1.1.1.1", "192.168.1.1"};
    a.ipv4_addresses = {"192.168.1.24", "10.0.0.2"};
    // The link speed is shown as whole Mbps after the description.
    a.link_speed_mbps = 1201;
    std::vector<win_api::NetworkAdapter> list = {a};
    Screen s({1160, 3000});
    s.show(adapters_dns_view(app, list));
    EXPECT_TRUE(s.shows("Controller · 1201 Mbps · —"));
    EXPECT_TRUE(s.shows("192.168.1.24, 10.0.0.2"));
    EXPECT_TRUE(s.shows("1.0.0.1, 1.1.1.1, 192.168.1.1"));
    EXPECT_TRUE(s.shows("Current mode · Static"));
    // A preset is selected when every one of its servers is among the adapter's, in any order.
    ui::Color selected = chip_button_style(s.theme(), ui::ButtonStatus::Active, true).text_color;
    auto chip_selected = [&](Screen& screen, const char* label) { return screen.find_text(label)->color == selected; };
    EXPECT_TRUE(chip_selected(s, "Cloudflare 1.1.1.1"));
    EXPECT_FALSE(chip_selected(s, "Google 8.8.8.8"));
    EXPECT_FALSE(chip_selected(s, "Automatic (DHCP)"));
    list[0].dns_servers = {"1.1.1.1"};
    Screen partial({1160, 3000});
    partial.show(adapters_dns_view(app, list));
    EXPECT_FALSE(chip_selected(partial, "Cloudflare 1.1.1.1"));
    // Presets send their servers in their own order (primary first), whatever order the adapter
    // lists them in.
    EXPECT_EQ(s.press("Cloudflare 1.1.1.1"), one(elevated(C::SetDnsServers{12, {"1.1.1.1", "1.0.0.1"}})));
    // The DHCP chip sends an empty server list.
    EXPECT_EQ(s.press("Automatic (DHCP)"), one(elevated(C::SetDnsServers{12, {}})));
    EXPECT_EQ(s.press("Quad9 9.9.9.9"), one(elevated(C::SetDnsServers{12, {"9.9.9.9", "149.112.112.112"}})));
    // Use DHCP sends no address and no gateway. Its 24 is the prefix the form shows when no draft
    // exists.
    EXPECT_EQ(s.press("Use DHCP [Admin]"), one(elevated(C::SetStaticIpv4{12, std::nullopt, 24, std::nullopt})));

    struct ColumnCase {
        float width;
        unsigned columns;
    };
    // The pinned breakpoints: up to 646 gives one column, 647 to 810 gives two, and 811 or more
    // gives three.
    for (auto c : {ColumnCase{600, 1}, ColumnCase{646, 1}, ColumnCase{647, 2}, ColumnCase{810, 2}, ColumnCase{811, 3},
                   ColumnCase{2000, 3}})
        EXPECT_EQ(adapter_detail_columns(c.width), c.columns) << c.width;
}

// Covers how a custom DNS draft is split and checked, and what the Apply button and error line
// show for each draft.
TEST(AdaptersDnsTab, CustomDnsListIsSplitValidatedAndExplained) {
    struct Case {
        const char* text;
        std::vector<std::string> servers;  // sent when valid
        const char* error;                 // shown under the input, or null
    };
    const Case cases[] = {
        {"1.1.1.1, 8.8.8.8", {"1.1.1.1", "8.8.8.8"}, nullptr},
        {"2606:4700:4700::1111", {"2606:4700:4700::1111"}, nullptr},
        {"1.1.1.1,", {}, "empty item in the DNS list"},
        {",1.1.1.1", {}, "empty item in the DNS list"},
        {"1.1.1.1,1.0.0.1,8.8.8.8,8.8.4.4,9.9.9.9", {}, "at most 4 DNS servers allowed"},
        {"dns.example", {}, "invalid IP address in DNS list: dns.example"},
        // Servers that cannot answer are refused with the reason before anything is sent.
        {"0.0.0.0", {}, "DNS server 0.0.0.0 is the unspecified address"},
        {"1.1.1.1, ::", {}, "DNS server :: is the unspecified address"},
        {"224.0.0.251", {}, "DNS server 224.0.0.251 is a multicast address"},
        {"1.1.1.1, 8.8.8.8, 1.1.1.1", {}, "DNS server 1.1.1.1 is listed twice"},
        {"   ", {}, nullptr},  // blank: no message, but nothing to send either
    };
    // Splitting keeps empty pieces: "" gives one empty item and ",a," gives three. This is why a
    // leading or trailing comma is caught as an empty item.
    EXPECT_EQ(split_dns_servers(""), std::vector<std::string>{""});
    EXPECT_EQ(split_dns_servers(",a,"), (std::vector<std::string>{"", "a", ""}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        App app = network_app(NetworkTab::AdaptersDns);
        // Drafts are kept per interface index, so this draft belongs only to adapter 5.
        app.custom_dns_drafts[5] = c.text;
        std::vector<win_api::NetworkAdapter> list = {adapter("Ethernet", 5, true)};
        Screen s({1160, 3000});
        s.show(adapters_dns_view(app, list));
        // A case is valid exactly when it lists servers to send. Otherwise Apply must be disabled.
        bool valid = !c.servers.empty();
        if (valid) {
            EXPECT_EQ(s.press("Apply custom DNS [Admin]"), one(elevated(C::SetDnsServers{5, c.servers})));
        } else {
            EXPECT_TRUE(s.button("Apply custom DNS [Admin]")->disabled());
        }
        if (c.error) {
            EXPECT_TRUE(s.shows(c.error));
        }
        auto texts = s.texts();
        // Counts texts that begin like any of the error sentences. A refused draft shows exactly
        // one and any other draft none, so a doubled or leftover message fails.
        auto danger = std::count_if(texts.begin(), texts.end(),
                                    [](const std::string& t) {
                                        return t.starts_with("invalid") || t.starts_with("at most") ||
                                               t.starts_with("DNS server ") || t.starts_with("empty item");
                                    });
        EXPECT_EQ(danger, c.error ? 1 : 0);
    }
}

// Covers how a static IPv4 draft becomes a command or a refusal, and the prefix labels the picker
// offers.
TEST(AdaptersDnsTab, StaticIpv4FormBuildsItsCommandOrExplainsTheRefusal) {
    struct Case {
        StaticIpv4Draft draft;
        std::optional<C::SetStaticIpv4> sent;
        const char* error;
    };
    const Case cases[] = {
        {{"10.0.0.5", "", 24}, C::SetStaticIpv4{9, "10.0.0.5", 24, std::nullopt}, nullptr},
        {{" 10.0.0.5 ", "   ", 16}, C::SetStaticIpv4{9, "10.0.0.5", 16, std::nullopt}, nullptr},
        {{"10.0.0.5", "10.0.0.1", 8}, C::SetStaticIpv4{9, "10.0.0.5", 8, "10.0.0.1"}, nullptr},
        {{"", "10.0.0.1", 24}, std::nullopt, "invalid IPv4 address: "},
        {{"10.0.0.5", "gateway", 24}, std::nullopt, "invalid IPv4 gateway: gateway"},
        // Settings that would leave the PC without a network are refused with the reason.
        {{"0.0.0.0", "", 24}, std::nullopt, "IPv4 address 0.0.0.0 is the unspecified address"},
        {{"127.0.0.1", "", 8}, std::nullopt, "IPv4 address 127.0.0.1 is a loopback address"},
        {{"192.168.1.255", "192.168.1.1", 24}, std::nullopt,
         "IPv4 address 192.168.1.255 is the broadcast address of 192.168.1.0/24"},
        {{"10.0.0.5", "10.0.0.5", 24}, std::nullopt, "IPv4 gateway 10.0.0.5 is the adapter's own address"},
        {{"10.0.0.5", "10.1.0.1", 24}, std::nullopt, "IPv4 gateway 10.1.0.1 is outside the subnet 10.0.0.0/24"},
        // A /32 address reaches its gateway on-link, outside its subnet.
        {{"203.0.113.7", "203.0.113.1", 32}, C::SetStaticIpv4{9, "203.0.113.7", 32, "203.0.113.1"}, nullptr},
        {{"203.0.113.7", "127.0.0.1", 32}, std::nullopt, "IPv4 gateway 127.0.0.1 is a loopback address"},
        {{"", "", 24}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft.address + "|" + c.draft.gateway);
        App app = network_app(NetworkTab::AdaptersDns);
        // Drafts are keyed by interface index 9, the index of the one adapter shown.
        app.static_ipv4_drafts[9] = c.draft;
        std::vector<win_api::NetworkAdapter> list = {adapter("Ethernet", 9, true)};
        Screen s({1160, 3000});
        s.show(adapters_dns_view(app, list));
        if (c.sent) {
            EXPECT_EQ(s.press("Set Static IPv4 [Admin]"), one(elevated(*c.sent)));
        } else {
            EXPECT_TRUE(s.button("Set Static IPv4 [Admin]")->disabled());
        }
        if (c.error) {
            EXPECT_TRUE(s.shows(c.error));
        }
        // The chosen prefix stays visible as "/N" whether or not the draft is accepted.
        EXPECT_TRUE(s.shows("/" + std::to_string(c.draft.prefix_length)));
    }
    // The labels cover 1 through 32 inclusive, each paired with its number.
    auto prefixes = collect_prefix_labels(1, 32);
    ASSERT_EQ(prefixes.size(), 32u);
    EXPECT_EQ(prefixes.front(), (PickOption{"/1", 1}));
    EXPECT_EQ(prefixes.back(), (PickOption{"/32", 32}));
}

// Covers the Adapters & DNS controls while the list reloads, and Flush DNS while busy.
TEST(AdaptersDnsTab, WhileTheListReloadsButtonsWaitAndInputsStayEditable) {
    App app = network_app(NetworkTab::AdaptersDns);
    // Byte 1 is the Adapters & DNS tab's load key.
    app.loads_in_flight[{LoadKind::NetworkTab, 1}] = 1;
    std::vector<win_api::NetworkAdapter> list = {adapter("Ethernet", 9, true)};
    Screen s({1160, 3000});
    s.show(adapters_dns_view(app, list));
    for (const char* label : {"Disable [Admin]", "Cloudflare 1.1.1.1", "Use DHCP [Admin]", "Apply custom DNS [Admin]",
                              "Set Static IPv4 [Admin]"})
        EXPECT_TRUE(s.button(label)->disabled()) << label;
    // Flush DNS does not depend on the adapter list, so a reload leaves it enabled.
    EXPECT_FALSE(s.button("Flush DNS [Admin]")->disabled());
    // The prefix picker gives way to plain text while reloading, but the chosen "/24" stays
    // visible.
    EXPECT_TRUE(all_of<ui::PickList>(s.ui().root()).empty());
    EXPECT_TRUE(s.shows("/24"));
    // The three text inputs of the one adapter's forms stay, so typing is not lost during a
    // reload.
    EXPECT_EQ(all_of<ui::TextInput>(s.ui().root()).size(), 3u);

    app.loads_in_flight.clear();
    // Unlike a reload, busy also disables Flush DNS.
    app.busy = true;
    s.show(adapters_dns_view(app, list));
    EXPECT_TRUE(s.button("Flush DNS [Admin]")->disabled());
}

// Covers the VPN rows' connect and disconnect buttons, and the links that open Windows settings.
TEST(VpnProxyTabs, VpnEntriesOfferTheOppositeStateAndTheLinksOpenWindows) {
    App app = network_app(NetworkTab::Vpn);
    PageSnapshot data;
    // Office is connected and Lab is not. Each row offers the opposite state.
    data.vpn_connections = {{"Office", "vpn.example.com", true}, {"Lab", "lab.example.net", false}};
    auto s = show(app, &data);
    EXPECT_EQ(count_of(s->texts(), "Connected"), 1u);
    // The VPN request names the connection and the state it should take.
    EXPECT_EQ(s->press("Disconnect"), one(request(R::SetVpnConnected{"Office", false})));
    EXPECT_EQ(s->press("Connect"), one(request(R::SetVpnConnected{"Lab", true})));
    EXPECT_EQ(s->press("Open Windows VPN ↗"), one(request(R::OpenInWindows{"ms-settings:network-vpn"})));
    EXPECT_EQ(s->press("Mobile Hotspot ↗"), one(request(R::OpenInWindows{"ms-settings:network-mobilehotspot"})));
    data.vpn_connections.clear();
    s = show(app, &data);
    // With no profiles, the list says so and the hotspot link is still offered.
    EXPECT_TRUE(s->shows("No VPN profiles reported."));
    EXPECT_TRUE(s->button("Mobile Hotspot ↗"));
}

// Covers the proxy form's unavailable state, saving the draft, and the form during a reload.
TEST(VpnProxyTabs, ProxyFormShowsTheDraftAndSavesItAsTyped) {
    App app = network_app(NetworkTab::Proxy);
    PageSnapshot data;
    // Without a draft the form cannot be drawn, even with a snapshot present.
    EXPECT_TRUE(show(app, &data)->shows("Proxy settings unavailable"));
    // The leading spaces are kept in the draft. Save sends the draft unchanged, so nothing is
    // trimmed on the way.
    app.proxy_draft = win_api::ProxySettings{"  proxy.example.com:8080", "<local>", "http://wpad.example/p.pac", true};
    auto s = show(app, &data);
    auto inputs = all_of<ui::TextInput>(s->ui().root());
    // The form has two text inputs and one switch.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(s->press("Save proxy"), one(request(R::SaveProxy{*app.proxy_draft})));
    auto togglers = all_of<ui::Toggler>(s->ui().root());
    ASSERT_EQ(togglers.size(), 1u);

    // While the proxy settings reload the form is read-only and cannot be saved.
    app.loads_in_flight[{LoadKind::NetworkTab, 3}] = 1;
    s = show(app, &data);
    EXPECT_TRUE(s->button("Save proxy")->disabled());
    EXPECT_TRUE(zel_test::click(*s, *all_of<ui::Toggler>(s->ui().root()).front()).empty());
}

// Each route opens one Network tab on the shared fixture machine and must show a known fixture
// entry.
TEST(NetworkPage, FixtureTabsArePopulated) {
    // One fixture backend is shared by all four harnesses.
    auto machine = std::make_shared<zel_fixture::FixtureBackend>();
    struct Case {
        const char* route;
        const char* shown;
    };
    for (auto c : {Case{"network.wifi", "Harbour-Home"}, Case{"network.adapters", "vEthernet (Default Switch)"},
                   Case{"network.vpn", "Office VPN"}, Case{"network.proxy", "Manual proxy"}}) {
        SCOPED_TRACE(c.route);
        zel_test::Harness h(machine, std::string(c.route));
        Screen s({1160, 6000});
        s.show(network_view(*h.app, section_page_data(*h.app, Section::Network)));
        EXPECT_TRUE(s.shows(c.shown));
    }
}
