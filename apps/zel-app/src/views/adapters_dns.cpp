// The Adapters & DNS tab of the Network page: one card per adapter with its state, addresses, DNS
// presets, a custom DNS list and the static IPv4 form; every change is an elevated command.
#include <algorithm>
#include <cmath>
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
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;
using C = core_model::AdminCommand;

namespace {

// One DNS choice shown as a chip; an empty server list stands for automatic assignment through
// DHCP.
struct DnsPreset {
    const char* label;
    std::vector<std::string> servers;
    const char* tip;
};

// Built once, on the first call, as a function-local static, and shared by every adapter card.
const std::vector<DnsPreset>& dns_presets() {
    static const std::vector<DnsPreset> presets = {
        {"Automatic (DHCP)", {},
         "Use DNS servers assigned automatically by the network through DHCP. Requires administrator approval."},
        {"Cloudflare 1.1.1.1", {"1.1.1.1", "1.0.0.1"},
         "Set DNS to Cloudflare 1.1.1.1 and 1.0.0.1. Requires administrator approval."},
        {"Google 8.8.8.8", {"8.8.8.8", "8.8.4.4"}, "Set DNS to Google 8.8.8.8 and 8.8.4.4. Requires administrator approval."},
        {"Quad9 9.9.9.9", {"9.9.9.9", "149.112.112.112"},
         "Set DNS to Quad9 9.9.9.9 and 149.112.112.112. Requires administrator approval."},
    };
    return presets;
}

bool preset_selected(const DnsPreset& preset, const win_api::NetworkAdapter& adapter) {
    if (preset.servers.empty() || adapter.dns_servers.empty()) return false;
    return std::all_of(preset.servers.begin(), preset.servers.end(), [&](const std::string& server) {
        return std::find(adapter.dns_servers.begin(), adapter.dns_servers.end(), server) != adapter.dns_servers.end();
    });
}

// Wraps an admin command in an Elevated backend request; the optional result becomes the control's
// press message.
std::optional<Message> elevated(const App& app, C command) {
    return request_message(app, BackendRequest::Elevated{std::move(command)});
}

Element adapter_header(const App& app, const win_api::NetworkAdapter& a) {
    std::string mac = a.mac_address.empty() ? std::string("—") : a.mac_address;
    auto names = ui::column(ui::text(a.friendly_name).size(15).font(semibold_font()),
                            tip_above(body_text(a.description + " · " + std::to_string(a.link_speed_mbps) + " Mbps · " + mac),
                                      "Adapter description, reported link speed and hardware address. The link speed "
                                      "describes the connection to the network."))
                     .spacing(2)
                     .width(Length::fill());
    // The link state and the switch are apart: an adapter switched on with its cable out is down,
    // and only a switched-off one offers to be switched on.
    Element badge = a.is_up        ? status_badge("Up", Tone::Success)
                    : a.is_enabled ? status_badge("Down", Tone::Neutral)
                                   : status_badge("Disabled", Tone::Warning);
    // The button sends the negated enabled flag. Enabled adapters get the danger style, since
    // disabling one can disconnect the PC.
    auto toggle = action_button(a.is_enabled ? "Disable [Admin]" : "Enable [Admin]",
                                elevated(app, C::SetAdapterEnabled{a.interface_index, !a.is_enabled}))
                      .style(a.is_enabled ? ui::ButtonStyleFn(danger_ghost_button_style)
                                          : ui::ButtonStyleFn(ghost_button_style));
    return ui::row(std::move(names), tip_above(std::move(badge), "Operational link state reported by Windows."),
                   tip_above(std::move(toggle), "Change whether Windows enables this adapter. Disabling it can disconnect "
                                                "this PC. Requires administrator approval."))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

Element dns_presets_row(const App& app, const win_api::NetworkAdapter& a) {
    std::vector<Element> chips;
    for (const auto& preset : dns_presets()) {
        // Each chip sends SetDnsServers with its preset's list, so the DHCP chip sends an empty
        // list.
        auto chip = ui::button(ui::text(preset.label).size(13).line_height(1.3f))
                        .padding({5, 12})
                        .style(chip_button_style_fn(preset_selected(preset, a)))
                        .on_press_maybe(elevated(app, C::SetDnsServers{a.interface_index, preset.servers}));
        chips.push_back(tip_above(std::move(chip), preset.tip));
    }
    return ui::column(section_caption("DNS presets · Admin"), ui::WrappingRow(std::move(chips)).spacing(6).line_spacing(6))
        .spacing(6);
}

// The text comes from the per-interface draft map and is empty if no draft exists. Each render
// rebuilds and validates the command from that text, and apply gets a message only when validation
// returns no refusal.
Element custom_dns_block(const App& app, const win_api::NetworkAdapter& a) {
    auto found = app.custom_dns_drafts.find(a.interface_index);
    std::string text = found == app.custom_dns_drafts.end() ? std::string() : found->second;
    C command = custom_dns_command(a.interface_index, text);
    auto refusal = core_model::validate_admin_command(command);
    auto input = tip_above(ui::text_input("Custom DNS, e.g. 1.1.1.1, 2606:4700:4700::1111", text)
                               .padding({7, 10})
                               .on_input(custom_dns_changed(a.interface_index)),
                           "Enter one to four comma-separated IPv4 or IPv6 addresses.");
    auto apply = tip_above(action_button("Apply custom DNS [Admin]", refusal ? std::nullopt : elevated(app, command))
                               .style(primary_button_style),
                           "Set these DNS servers for this adapter. Requires administrator approval.");
    auto block = ui::column(ui::text("Custom DNS").font(semibold_font()), ui::row(std::move(input), std::move(apply)).spacing(8))
                     .spacing(10);
    // The refusal is hidden while the box is blank, so an untouched field shows no error.
    if (refusal && !core_model::trim(text).empty()) block.push(refusal_text(*refusal));
    return block;
}

Element ipv4_block(const App& app, const win_api::NetworkAdapter& a) {
    auto found = app.static_ipv4_drafts.find(a.interface_index);
    // An adapter with no draft yet uses a default-constructed StaticIpv4Draft.
    StaticIpv4Draft draft = found == app.static_ipv4_drafts.end() ? StaticIpv4Draft{} : found->second;
    std::uint32_t index = a.interface_index;
    // Use DHCP sends SetStaticIpv4 with no address and no gateway, still passing 24 as the prefix.
    auto mode = ui::row(ui::text("IPv4 configuration").font(semibold_font()).width(Length::fill()),
                        status_badge(a.dhcp_enabled ? "Current mode · DHCP" : "Current mode · Static", Tone::Neutral),
                        tip_above(action_button("Use DHCP [Admin]",
                                                elevated(app, C::SetStaticIpv4{index, std::nullopt, 24, std::nullopt}))
                                      .style(ghost_button_style),
                                  "Ask Windows to obtain IPv4 settings automatically on this adapter."))
                    .spacing(8)
                    .align_y(ui::Alignment::Center);
    auto inputs = ui::row(tip_above(ui::text_input("Static IPv4 address", draft.address)
                                        .padding({7, 10})
                                        .on_input(static_ipv4_draft_changed(index, draft, &StaticIpv4Draft::address)),
                                    "Enter a static IPv4 address for this adapter."),
                          tip_above(ui::text_input("Gateway (optional)", draft.gateway)
                                        .padding({7, 10})
                                        .on_input(static_ipv4_draft_changed(index, draft, &StaticIpv4Draft::gateway)),
                                    "Enter the IPv4 gateway if this adapter needs one."))
                      .spacing(8);
    // The pick copies the draft as it was when rendered, changes only prefix_length and sends the
    // whole draft back.
    PickHandler on_prefix = [index, draft](const PickOption& option) {
        StaticIpv4Draft next = draft;
        next.prefix_length = static_cast<std::uint8_t>(option.value);
        return Message(Message::StaticIpv4DraftChanged{index, next});
    };
    C command = static_ipv4_command(index, draft);
    auto refusal = core_model::validate_admin_command(command);
    // The picker is enabled only when the Network section can act, nothing is busy and no display
    // trial is running.
    auto prefix = ui::container(pick_list_field(collect_prefix_labels(1, 32), draft.prefix_length,
                                                section_can_act(app, Section::Network) && !app.busy && !app.display_trial,
                                                std::move(on_prefix), "Select a subnet prefix from 1 to 32. The default is 24."))
                      .width(Length::fixed(110));
    auto set = tip_above(action_button("Set Static IPv4 [Admin]", refusal ? std::nullopt : elevated(app, command))
                             .style(primary_button_style),
                         "Apply the static IPv4 settings to this adapter with administrator approval.");
    auto block = ui::column(std::move(mode), std::move(inputs),
                            ui::row(std::move(prefix), body_text("Prefix length").width(Length::fill()), std::move(set))
                                .spacing(8)
                                .align_y(ui::Alignment::Center))
                     .spacing(8);
    // Refusals show only once an address or gateway holds non-blank text.
    bool typed = !core_model::trim(draft.address).empty() || !core_model::trim(draft.gateway).empty();
    if (refusal && typed) block.push(refusal_text(*refusal));
    return block;
}

// Card order: header, address details in adapter_detail_columns columns, DNS preset chips, then
// the custom DNS and IPv4 forms in one panel.
Element adapter_card(const App& app, const win_api::NetworkAdapter& a) {
    std::vector<Element> details;
    details.push_back(labeled_value("IPv4", joined_or_dash(a.ipv4_addresses)));
    details.push_back(labeled_value("Gateway", a.gateway ? *a.gateway : std::string("—")));
    details.push_back(labeled_value("DNS", joined_or_dash(a.dns_servers)));
    auto form = ui::column(custom_dns_block(app, a), divider(), ipv4_block(app, a)).spacing(10);
    return card(ui::column(adapter_header(app, a), grid(adapter_detail_columns(app.window_width), std::move(details), 12),
                           dns_presets_row(app, a), panel(std::move(form)))
                    .spacing(14));
}

}  // namespace

// Returns the trimmed text before the next comma and moves rest past that comma. The last piece
// sets done, so the call after it returns nullopt. Empty pieces are kept: "a,,b" yields a, an
// empty string and b, and empty input yields one empty string.
std::optional<std::string> split_trim_next(std::string_view& rest, bool& done) {
    if (done) return std::nullopt;
    std::size_t comma = rest.find(',');
    std::string item(core_model::trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) {
        done = true;
        rest = {};
    } else {
        rest.remove_prefix(comma + 1);
    }
    return item;
}

// Loops until split_trim_next returns nullopt; the pieces are not checked here, and
// validate_admin_command judges the addresses.
std::vector<std::string> split_dns_servers(std::string_view text) {
    std::vector<std::string> servers;
    bool done = false;
    while (auto item = split_trim_next(text, done)) servers.push_back(std::move(*item));
    return servers;
}

// Reserves one slot for each value in the inclusive range first..last, then lets
// fold_prefix_labels fill them. When first is greater than last, nothing is reserved.
std::vector<PrefixOption> collect_prefix_labels(std::uint32_t first, std::uint32_t last) {
    std::vector<PrefixOption> options;
    if (first <= last) options.reserve(static_cast<std::size_t>(last - first) + 1);
    fold_prefix_labels(first, last, options);
    return options;
}

C custom_dns_command(std::uint32_t interface_index, std::string_view text) {
    return C{C::SetDnsServers{interface_index, split_dns_servers(text)}};
}

// Address and gateway are trimmed, and a gateway that is blank after trimming becomes nullopt.
C static_ipv4_command(std::uint32_t interface_index, const StaticIpv4Draft& draft) {
    std::string gateway(core_model::trim(draft.gateway));
    return C{C::SetStaticIpv4{interface_index, std::string(core_model::trim(draft.address)), draft.prefix_length,
                              gateway.empty() ? std::nullopt : std::optional<std::string>(gateway)}};
}

// Subtracts 36 from the content width, adds 14, divides by 164, floors the result and clamps it to
// between 1 and 3 columns. Example: a content width of 500 gives floor(478 / 164) = 2.
unsigned adapter_detail_columns(float window_width) {
    float columns = std::floor((content_width(window_width) - 36 + 14) / 164);
    if (columns >= 3) return 3;
    if (columns < 1) return 1;
    return static_cast<unsigned>(columns);
}

// Shows a header with the Flush DNS button, then one card per adapter, or an empty state when
// there are none.
Element adapters_dns_view(const App& app, std::span<const win_api::NetworkAdapter> adapters) {
    auto flush = tip_above(action_button("Flush DNS [Admin]", elevated(app, C::FlushDnsCache{})),
                           "Clear the Windows DNS resolver cache. Requires administrator approval.");
    auto page = ui::column(row_pair(section_header("Network adapters", "Active adapters first. DNS and IP changes require "
                                                                       "administrator approval."),
                                    std::move(flush)))
                    .spacing(14);
    if (adapters.empty()) {
        page.push(empty_state("No network adapters available"));
        return page;
    }
    // Pointers are sorted so the adapters in the span are not copied.
    std::vector<const win_api::NetworkAdapter*> ordered;
    for (const auto& a : adapters) ordered.push_back(&a);
    // A stable sort that orders x before y when x is up and y is not puts up adapters first and
    // keeps the input order within each group.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* x, const auto* y) { return x->is_up && !y->is_up; });
    for (const auto* a : ordered) page.push(adapter_card(app, *a));
    return page;
}

}  // namespace zel_app
