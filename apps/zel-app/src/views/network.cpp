// The Network page: the tab bar and the Wi-Fi, VPN and Proxy tabs (Adapters & DNS has its own file).
#include <algorithm>
#include <string>
#include <vector>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "network_views.h"
#include "page_helpers.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;
using C = core_model::AdminCommand;

namespace {

// Builds the Network page. tab_bar_of draws four tabs from a static table, and network_view picks
// the body for app.network_tab. The Wi-Fi tab takes a snapshot pointer that may be null, shows the
// connected network in its own card and the others as rows. The VPN tab reads the snapshot, and
// the Proxy tab reads the proxy draft held in App. Loads in progress are looked up per tab in
// app.loads_in_flight and turn off scanning and proxy editing. The helpers after the anonymous
// namespace have external linkage, so code in other files can call them.
constexpr const char* kWifiSettings = "ms-settings:network-wifi";
// This one tooltip text serves both the wide bar in the connection card and the small bar in each
// network row.
constexpr const char* kSignalTip = "Wi-Fi signal quality reported by Windows as a percentage.";

// A tab's load is identified by the NetworkTab kind together with the tab's byte from tab_byte.
bool tab_load_in_flight(const App& app, NetworkTab tab) {
    return app.loads_in_flight.contains(LoadKey{LoadKind::NetworkTab, tab_byte(tab)});
}

// A network with an empty SSID is titled "Hidden network", and the Forget prompt uses the same
// title.
std::string network_title(const win_api::WifiNetwork& network) {
    return network.ssid.empty() ? std::string("Hidden network") : network.ssid;
}

// Quality is capped at 100 before it fills the bar, so a reported 130 shows a full bar. The tone
// still gets the raw value, but the same result follows because its thresholds are below 100.
Element signal_bar(std::uint32_t quality, Length length, float girth) {
    return ui::progress_bar(0, 100, static_cast<float>(std::min<std::uint32_t>(quality, 100)))
        .length(length)
        .girth(girth)
        .style(progress_bar_style_fn(wifi_signal_tone(quality)));
}

// The table order sets the button order, and a tab shows as active when it equals app.network_tab.
Element tab_bar_of(const App& app) {
    struct Tab {
        NetworkTab tab;
        const char* label;
        const char* tip;
    };
    static constexpr Tab tabs[] = {
        {NetworkTab::WiFi, "Wi-Fi", "View the current connection and scan for wireless networks."},
        {NetworkTab::AdaptersDns, "Adapters & DNS", "Inspect adapters, IP addresses and DNS settings."},
        {NetworkTab::Vpn, "VPN", "View saved VPN connections and connect or disconnect."},
        {NetworkTab::Proxy, "Proxy", "Configure the Windows system proxy."},
    };
    std::vector<TabEntry> entries;
    for (const Tab& t : tabs)
        entries.push_back(TabEntry{Message::NetworkTabSelected{t.tab}, t.label, app.network_tab == t.tab, t.tip});
    return tab_bar(std::move(entries));
}

// ---- Wi-Fi ----------------------------------------------------------------------------------------

Element wifi_toolbar(const App& app) {
    // Scanning needs an idle app, no Wi-Fi load in progress and no display trial. Otherwise the
    // button gets no message, while the settings link still goes through request_message.
    bool loading = tab_load_in_flight(app, NetworkTab::WiFi);
    std::optional<Message> scan;
    if (!app.busy && !loading && !app.display_trial) scan = Message::ScanWifiNetworks{};
    std::vector<Element> items;
    items.push_back(tip_above(action_button("Scan for networks", std::move(scan)).style(primary_button_style),
                              "Ask Windows to scan for nearby wireless networks."));
    items.push_back(wifi_settings_link(
        app, "Open Windows Wi-Fi ↗",
        "Open Windows Wi-Fi settings to join new password-protected networks without a saved profile."));
    // The loading text is the only sign of a Wi-Fi read in progress when the tab has no data yet.
    if (loading) items.push_back(body_text("Reading Wi-Fi networks…"));
    return ui::WrappingRow(std::move(items)).spacing(8).line_spacing(8);
}

// The first member of the pair is the network name shown in the heading and the second is the
// password text returned.
Element revealed_password_callout(const std::pair<std::string, std::string>& revealed) {
    // An empty answer is not an empty password: the profile holds none that can be shown.
    std::string key = revealed.second.empty() ? std::string(kNoStoredPassword) : revealed.second;
    auto texts = ui::column(body_text("Wi-Fi password for " + revealed.first),
                            ui::text(std::move(key)).size(16).font(semibold_font()).wrapping(ui::Wrapping::WordOrGlyph))
                     .spacing(2)
                     .width(Length::fill());
    // Dismiss always has its message, so a revealed password can be hidden regardless of busy or
    // trial state.
    auto dismiss = tip_above(action_button("Dismiss", Message::HideWifiPassword{}), "Hide the revealed Wi-Fi password.");
    return callout(Tone::Accent, ui::row(std::move(texts), std::move(dismiss)).spacing(8).align_y(ui::Alignment::Center));
}

Element connection_card(const App& app, const win_api::WifiNetwork* connected) {
    // With no connected network the card has no actions, just a message.
    if (!connected) {
        return card(ui::column(section_caption("Wi-Fi"),
                               ui::text("Not connected to Wi-Fi").size(16).font(semibold_font()),
                               body_text("Ethernet may be in use, or no wireless adapter may be active."))
                        .spacing(4));
    }
    const auto& n = *connected;
    auto names = ui::column(section_caption("Current Wi-Fi connection"),
                            ui::text(network_title(n)).size(22).font(semibold_font()),
                            body_text("Adapter · " + n.interface_description))
                     .spacing(3)
                     .width(Length::fill());
    // The percentage text shows the raw reported value, while the bar below is capped at 100.
    auto signal = ui::column(ui::text(std::to_string(n.signal_quality) + "%").size(20).font(semibold_font()),
                             body_text("Signal"))
                      .spacing(1)
                      .align_x(ui::Alignment::End);
    auto badges = ui::WrappingRow(ui::elements(
                                      tip_above(status_badge("Connected", Tone::Success),
                                                "Windows reports an active Wi-Fi connection."),
                                      wifi_security_cell(n)))
                      .spacing(6)
                      .line_spacing(6);
    std::vector<Element> actions;
    // Disconnect targets the interface GUID, not the SSID.
    actions.push_back(tip_above(action_button("Disconnect", request_message(app, BackendRequest::DisconnectWifi{
                                                                                     n.interface_guid})),
                                "Disconnect this Wi-Fi interface and keep its saved profile."));
    // Password and Forget actions appear only when Windows has a saved profile for the network.
    if (n.has_profile) actions.push_back(wifi_profile_row(app, n));
    return card(ui::column(ui::row(std::move(names), std::move(signal)).spacing(12).align_y(ui::Alignment::Center),
                           tip_above(signal_bar(n.signal_quality, Length::fill(), 8), kSignalTip), std::move(badges),
                           ui::WrappingRow(std::move(actions)).spacing(8).line_spacing(8))
                    .spacing(12),
                true);
}

Element network_row(const App& app, const win_api::WifiNetwork& n) {
    auto marks = ui::row().spacing(6);
    if (n.has_profile)
        marks.push(tip_above(status_badge("Saved", Tone::Accent), "Windows has a saved profile for this network."));
    marks.push(wifi_security_cell(n));
    auto names = ui::column(ui::text(network_title(n)).font(semibold_font()), std::move(marks))
                     .spacing(4)
                     .width(Length::fill());
    auto signal = tip_above(ui::row(signal_bar(n.signal_quality, Length::fixed(72), 6),
                                    ui::container(body_text(std::to_string(n.signal_quality) + "%")).width(Length::fixed(34)))
                                .spacing(6)
                                .align_y(ui::Alignment::Center),
                            kSignalTip);
    // Both actions share one width, so the signal column stands at one x down the list.
    std::vector<std::string> actions{"Connect", "Join in Windows ↗"};
    // A saved profile lets the app connect directly. Without one the user is sent to Windows Wi-Fi
    // settings. Both buttons receive the same two labels, so they size to the wider one.
    Element action = n.has_profile
                         ? tip_above(action_button(actions[0],
                                                   request_message(app, BackendRequest::ConnectWifi{n.interface_guid, n.ssid}),
                                                   actions)
                                         .style(primary_button_style),
                                     "Connect using the Wi-Fi profile saved in Windows.")
                         : wifi_settings_link(app, actions[1],
                                              "Choose this network in Windows Wi-Fi and enter its password there if prompted.",
                                              actions);
    auto body = ui::column(ui::row(std::move(names), std::move(signal), std::move(action))
                               .spacing(12)
                               .align_y(ui::Alignment::Center))
                    .spacing(8);
    // Saved networks get the profile row beneath the main row, as in the connection card.
    if (n.has_profile) body.push(wifi_profile_row(app, n));
    return section_card(std::move(body));
}

Element wifi_tab(const App& app, const PageSnapshot* data) {
    // Without data, a Wi-Fi load in progress shows only the toolbar with its reading text.
    // Otherwise the unavailable state goes above the toolbar so a scan is still reachable.
    if (!data) {
        if (tab_load_in_flight(app, NetworkTab::WiFi)) return wifi_toolbar(app);
        return ui::column(empty_state("Wi-Fi settings unavailable."), wifi_toolbar(app)).spacing(14);
    }
    // A Wi-Fi error replaces the whole list with a warning, a link to location privacy settings
    // and the toolbar.
    if (data->wifi_error) {
        auto link = tip_above(action_button("Open Location Privacy ↗",
                                            request_message(app, BackendRequest::OpenInWindows{"ms-settings:privacy-location"})),
                              "Review Windows location permissions required to read nearby Wi-Fi networks.");
        auto notice = ui::column(ui::text("Wi-Fi networks unavailable").font(semibold_font()),
                                 ui::text(*data->wifi_error), ui::row(std::move(link)))
                          .spacing(8);
        return ui::column(callout(Tone::Warning, std::move(notice)), wifi_toolbar(app)).spacing(14);
    }
    const auto& networks = data->wifi_networks;
    // Only the first connected network gets the connection card, and the loop below skips every
    // network marked connected.
    auto connected = std::find_if(networks.begin(), networks.end(), [](const auto& n) { return n.connected; });
    auto page = ui::column().spacing(14);
    // While a revealed password is held in App, its callout stays at the top of the tab.
    if (app.revealed_wifi_password) page.push(revealed_password_callout(*app.revealed_wifi_password));
    page.push(connection_card(app, connected == networks.end() ? nullptr : &*connected));
    page.push(wifi_toolbar(app));
    page.push(section_header("Available networks", "Saved networks connect instantly; new ones open Windows Wi-Fi"));
    // any records whether some unconnected network was listed, so the empty message appears only
    // when none was.
    bool any = false;
    for (const auto& n : networks) {
        if (n.connected) continue;
        page.push(network_row(app, n));
        any = true;
    }
    if (!any) page.push(empty_state("No other Wi-Fi networks found."));
    return page;
}

// ---- VPN and Proxy ------------------------------------------------------------------------------

Element vpn_tab(const App& app, const PageSnapshot& data) {
    auto links = ui::WrappingRow(ui::elements(
                                     tip_above(action_button("Open Windows VPN ↗", request_message(app, BackendRequest::OpenInWindows{
                                                                                                       "ms-settings:network-vpn"})),
                                               "Add or configure VPN profiles in Windows."),
                                     tip_above(action_button("Mobile Hotspot ↗",
                                                             request_message(app, BackendRequest::OpenInWindows{
                                                                                      "ms-settings:network-mobilehotspot"})),
                                               "Open Windows settings for sharing this PC’s connection.")))
                     .spacing(8)
                     .line_spacing(8);
    // The Windows links come first, so they stay even when no VPN profile is reported.
    auto page = ui::column(std::move(links)).spacing(14);
    if (data.vpn_connections.empty()) {
        page.push(empty_state("No VPN profiles reported."));
        return page;
    }
    for (const auto& vpn : data.vpn_connections) {
        auto row = ui::row(ui::column(ui::text(vpn.name).size(15).font(semibold_font()), body_text(vpn.server))
                               .spacing(2)
                               .width(Length::fill()))
                       .spacing(10)
                       .align_y(ui::Alignment::Center);
        if (vpn.connected)
            row.push(tip_above(status_badge("Connected", Tone::Success), "Windows reports an active connection for this VPN."));
        // The button sends the opposite of the current state, for example Disconnect sends false.
        // Both style branches are wrapped in ui::ButtonStyleFn so the conditional expression has a
        // single type.
        auto button = action_button(vpn.connected ? "Disconnect" : "Connect",
                                    request_message(app, BackendRequest::SetVpnConnected{vpn.name, !vpn.connected}))
                          .style(vpn.connected ? ui::ButtonStyleFn(standard_button_style)
                                               : ui::ButtonStyleFn(primary_button_style));
        row.push(tip_above(std::move(button), "Change the connection state of this saved VPN profile."));
        page.push(card(std::move(row)));
    }
    return page;
}

Element proxy_tab(const App& app) {
    // The proxy tab reads the draft kept in App, not the snapshot, so it has nothing to show until
    // a draft exists.
    if (!app.proxy_draft) return empty_state("Proxy settings unavailable");
    const auto& draft = *app.proxy_draft;
    // Editing requires an idle app, no proxy load in progress and no display trial. Save does not
    // use this flag and goes through request_message instead.
    bool can_act = !app.busy && !tab_load_in_flight(app, NetworkTab::Proxy) && !app.display_trial;
    // Without handlers the toggler and inputs are read-only, showing the draft.
    using OnToggle = std::function<ui::AnyMessage(bool)>;
    using OnInput = std::function<ui::AnyMessage(std::string)>;
    // An empty std::function passes no handler, which leaves the control read-only.
    auto toggle = ui::toggler(draft.enabled)
                      .label("Use a proxy server")
                      .text_size(14)
                      .on_toggle(can_act ? OnToggle(toggle_message<Message::ProxyEnabledToggled>()) : OnToggle());
    auto server = ui::text_input("Server address and port", draft.server)
                      .padding({7, 10})
                      .on_input(can_act ? OnInput(text_message<Message::ProxyServerChanged>()) : OnInput());
    auto bypass = ui::text_input("Bypass addresses", draft.bypass)
                      .padding({7, 10})
                      .on_input(can_act ? OnInput(text_message<Message::ProxyBypassChanged>()) : OnInput());
    auto header = row_pair(section_header("Manual proxy", "Used by apps that follow Windows proxy settings"),
                           tip_above(std::move(toggle),
                                     "Use the configured manual proxy for apps that follow Windows proxy settings."));
    // Save sends the whole current draft, including the enabled flag, the server and the bypass
    // list.
    auto save = tip_above(action_button("Save proxy", request_message(app, BackendRequest::SaveProxy{draft}))
                              .style(primary_button_style),
                          "Apply the manual proxy and bypass list to the current Windows user.");
    return card(ui::column(std::move(header),
                           ui::column(body_text("Proxy server"),
                                      tip_above(std::move(server),
                                                "Enter the proxy host and port, such as proxy.example.com:8080."))
                               .spacing(4),
                           ui::column(body_text("Bypass list"),
                                      tip_above(std::move(bypass),
                                                "Enter hosts that should connect directly, separated by semicolons. Use "
                                                "<local> for local names."))
                               .spacing(4),
                           ui::row(std::move(save)))
                    .spacing(12));
}

}  // namespace

// 60 and above is Success, 35 to 59 is Warning and anything lower is Danger. For example, 45 gives
// Warning.
Tone wifi_signal_tone(std::uint32_t quality) {
    if (quality >= 60) return Tone::Success;
    if (quality >= 35) return Tone::Warning;
    return Tone::Danger;
}

Tone wifi_security_tone(std::string_view security) {
    std::string lower = core_model::ascii_lower(security);
    // After lowering, any text containing "open", or exactly "none", is a Warning. For example,
    // "Open" and "None" warn, while "WPA2-Personal" stays Neutral.
    return lower.find("open") != std::string::npos || lower == "none" ? Tone::Warning : Tone::Neutral;
}

Element wifi_security_cell(const win_api::WifiNetwork& network) {
    return tip_above(status_badge(network.security, wifi_security_tone(network.security)),
                     "Wi-Fi security type reported by Windows.");
}

// The column labels go to action_button, and the Wi-Fi rows use them to keep the button width
// even.
Element wifi_settings_link(const App& app, std::string label, std::string tip, std::vector<std::string> column_labels) {
    return tip_above(action_button(std::move(label), request_message(app, BackendRequest::OpenInWindows{kWifiSettings}),
                                   std::move(column_labels)),
                     std::move(tip));
}

Element wifi_profile_row(const App& app, const win_api::WifiNetwork& network) {
    // The reveal command is checked locally first. Only when validation returns no error does Show
    // Password get an elevated request.
    C reveal{C::RevealWifiPassword{network.interface_guid, network.ssid}};
    std::optional<Message> show;
    if (!core_model::validate_admin_command(reveal)) show = request_message(app, BackendRequest::Elevated{reveal});
    // A profile is removed by its name, which a hidden network has too; without one Forget cannot act.
    const bool named = !network.profile_name.empty();
    std::optional<Message> forget;
    // Forget also needs permission for the section currently shown, and it goes through a
    // confirmation naming the network.
    if (named && section_can_act(app, app.section))
        forget = Message::RequestConfirmation{
            "Forget the saved Wi-Fi profile for " + network_title(network) + "?",
            BackendRequest::ForgetWifiProfile{network.interface_guid, network.profile_name}};
    return ui::row(tip_above(action_button("Show Password [Admin]", std::move(show)),
                             "Reveal the password stored for this profile with administrator approval."),
                   tip_above(action_button("Forget", std::move(forget)).style(danger_ghost_button_style),
                             named ? "Review and remove this profile. Reconnecting may require the password."
                                   : kForgetWithoutProfileName))
        .spacing(8);
}

Element network_view(const App& app, const PageSnapshot* data) {
    // The Wi-Fi tab handles a null snapshot itself. The other tabs show a reading or unavailable
    // message when data is null.
    Element content = [&]() -> Element {
        if (app.network_tab == NetworkTab::WiFi) return wifi_tab(app, data);
        if (!data)
            return empty_state(tab_load_in_flight(app, app.network_tab) ? kReadingSettings : kSettingsUnavailable);
        switch (app.network_tab) {
            case NetworkTab::AdaptersDns: return adapters_dns_view(app, data->adapters);
            case NetworkTab::Vpn: return vpn_tab(app, *data);
            // The default branch covers Proxy and any other tab value, and it never dereferences
            // the snapshot.
            default: return proxy_tab(app);
        }
    }();
    // The tab bar is always drawn above the content, whichever body was chosen.
    return ui::column(tab_bar_of(app), std::move(content)).spacing(14);
}

}  // namespace zel_app
