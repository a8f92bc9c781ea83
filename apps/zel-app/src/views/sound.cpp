// The Sound page: the default output and input devices with their volume, mute and live level,
// the per-app volume mixer, and every other device with its role buttons and on/off switch.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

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
#include "zel_app/system_pages.h"

namespace zel_app {

namespace {

// Tooltip texts shared by every device row and app session row. The level tip names both ways a
// dragged value is saved: releasing the slider sends ApplyVolume, and so does the Apply button.
constexpr const char* kLevelTip = "Adjust volume. Release the slider or select Apply to save the value.";
constexpr const char* kPeakTip = "Live peak signal level for this audio stream.";
constexpr const char* kMuteTip = "Silence or restore this audio stream while retaining its volume.";
constexpr const char* kApplyTip = "Save the volume currently shown.";

// The level slider while the section can act, else a bar in its place that cannot be dragged.
ui::Element level_control(const App& app, const std::string& id, bool session, std::uint32_t level) {
    // While the Audio section cannot act, a progress bar on the same 0–100 scale replaces the
    // slider, so the level stays visible but cannot be dragged. The slider reports each step
    // through volume_dragged and sends ApplyVolume on release. The session flag keeps an app
    // session id apart from a device id that has the same text.
    ui::Element control;
    if (section_can_act(app, Section::Audio))
        control = ui::slider(0, 100, int(level), volume_dragged(id, session))
                      .step(1)
                      .on_release(Message(Message::ApplyVolume{id, session}));
    else
        control = ui::progress_bar(0, 100, float(level)).girth(6).style(progress_bar_style_fn(Tone::Accent));
    // The tooltip wraps whichever of the two controls was chosen, so both look the same on hover.
    return with_tooltip(std::move(control), kLevelTip, TooltipPosition::Top);
}

// The bar runs from 0 to 1, so the raw peak is clamped first. Its tone is taken from the clamped
// value. For example, 1.4 shows as a full bar in Warning, and NaN shows as an empty bar in
// Success.
ui::Element peak_bar(float peak, float girth) {
    float shown = clamped_peak(peak);
    return with_tooltip(ui::progress_bar(0, 1, shown).girth(girth).style(progress_bar_style_fn(peak_tone(shown))),
                        kPeakTip, TooltipPosition::Top);
}

// The toggler always shows the current mute state. It gets a handler only while the section can
// act; otherwise the handler stays default-constructed.
ui::Element mute_switch(const App& app, const std::string& id, bool session, bool muted) {
    ToggleHandler on_toggle;
    if (section_can_act(app, Section::Audio)) on_toggle = mute_toggle(id, session);
    return with_tooltip(ui::toggler(muted).label("Mute").text_size(14).on_toggle(on_toggle), kMuteTip,
                        TooltipPosition::Top);
}

// Apply gets a message only when a dragged value for this exact (id, session) key waits in
// pending_volumes and the section can act. With nothing pending, the button carries no message.
ui::Element apply_volume_button(const App& app, const std::string& id, bool session) {
    std::optional<Message> apply;
    if (section_can_act(app, Section::Audio) && app.pending_volumes.contains({id, session}))
        apply = Message(Message::ApplyVolume{id, session});
    return with_tooltip(action_button("Apply", std::move(apply)).style(ghost_button_style), kApplyTip,
                        TooltipPosition::Top);
}

ui::Element enable_button(const App& app, const win_api::AudioEndpoint& device) {
    // The label, the request and the style all follow device.active. An active device shows
    // "Disable" in the danger style and sends enabled = false. An inactive one shows "Enable" and
    // sends true.
    ui::Element button = action_button(device.active ? "Disable" : "Enable",
                                       request_message(app, BackendRequest::SetAudioDeviceEnabled{device.id, !device.active}))
                             .style(device.active ? danger_ghost_button_style : ghost_button_style);
    return with_tooltip(std::move(button), "Change whether this sound device is available to Windows.",
                        TooltipPosition::Top);
}

// Holds the same default and communications pair that other_device_card builds, laid out so the
// two buttons wrap on narrow widths.
ui::Element role_buttons_row(const App& app, const win_api::AudioEndpoint& device) {
    auto [role, comms] = default_device_buttons(app, device);
    return ui::WrappingRow(ui::elements(std::move(role), std::move(comms))).spacing(6).line_spacing(6);
}

std::string lower_ascii(std::string text) {
    // Each char is cast to unsigned char before std::tolower, because passing a negative char
    // value is undefined. The function is used to turn a title such as "Output" into "output"
    // inside the no-default message.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One card of the "Other & disabled devices" list.
ui::Element other_device_card(const App& app, const win_api::AudioEndpoint& device, const char* flow_label) {
    // Every card shows its flow label as a neutral badge. Inactive devices also get a red
    // "Disabled" badge whose tip explains how to use them again.
    ui::Row badges = ui::row(status_badge(flow_label, Tone::Neutral)).spacing(6);
    if (!device.active)
        badges.push(with_tooltip(status_badge("Disabled", Tone::Danger), "Enable this endpoint to use it for sound.",
                                 TooltipPosition::Top));
    // The name column takes the fill width, so the wrapping button row to its right only gets what
    // is left.
    ui::Element info =
        ui::column(ui::text(device.name).font(semibold_font()), std::move(badges)).spacing(4).width(ui::Length::fill());
    auto [role, comms] = default_device_buttons(app, device);
    // The buttons wrap under one another when the card is narrow; the name keeps the free width.
    ui::Element header = ui::row(std::move(info), ui::WrappingRow(ui::elements(std::move(role), std::move(comms),
                                                                               enable_button(app, device)))
                                                      .spacing(8)
                                                      .line_spacing(6))
                             .spacing(8)
                             .align_y(ui::Alignment::Center);
    // Only an active device gets a volume row, because an inactive endpoint has no live volume or
    // peak. That row uses the compact, non-prominent sizes.
    ui::Column content = ui::column(std::move(header)).spacing(10);
    if (device.active)
        content.push(volume_slider_row(app, device.id, device.volume_percent, device.muted, device.peak, false));
    return card(std::move(content));
}

ui::Element session_row(const App& app, const win_api::AudioSession& session) {
    // Passing true keys the lookup as a session, so a pending drag on this app overrides its
    // loaded volume. For example, loaded 40 with a pending 55 shows 55%.
    std::uint32_t level = shown_volume(app, session.session_id, true, session.volume_percent);
    ui::Element name = with_tooltip(
        ui::text(session_display_name(session)).font(semibold_font()).width(ui::Length::fill_portion(2)),
        "Control this application’s current audio session independently of the device volume.", TooltipPosition::Top);
    // The meters take four fill portions against the name's two, which gives them twice the name's
    // width. The percent label has a fixed width so the toggles line up from row to row.
    ui::Element meters = ui::column(level_control(app, session.session_id, true, level), peak_bar(session.peak, 3))
                             .spacing(4)
                             .width(ui::Length::fill_portion(4));
    return ui::row(std::move(name), std::move(meters),
                   ui::text(std::to_string(level) + "%").font(semibold_font()).width(ui::Length::fixed(42)),
                   mute_switch(app, session.session_id, true, session.muted),
                   apply_volume_button(app, session.session_id, true))
        .spacing(12)
        .align_y(ui::Alignment::Center);
}

ui::Element volume_mixer(const App& app, const std::vector<win_api::AudioSession>& sessions) {
    ui::Column column =
        ui::column(section_header("Volume mixer", "Adjust each app independently of the device volume")).spacing(10);
    // The empty message replaces the list. Otherwise a divider comes before every row, including
    // the first, which separates it from the header.
    if (sessions.empty()) column.push(body_text("No audio sessions available"));
    for (const auto& session : sessions) {
        column.push(divider());
        column.push(session_row(app, session));
    }
    return card(std::move(column));
}

}  // namespace

// A non-finite reading, such as NaN or ±inf, becomes 0. Any other value is clamped into [0, 1], so
// -0.2 becomes 0 and 1.3 becomes 1.
float clamped_peak(float peak) { return std::isfinite(peak) ? std::clamp(peak, 0.0f, 1.0f) : 0.0f; }

// Expects a value that has already been clamped. Only values strictly above 0.9 turn to Warning,
// so 0.9 itself stays Success.
Tone peak_tone(float clamped) { return clamped > 0.9f ? Tone::Warning : Tone::Success; }

// A pending drag value for this (id, session) key wins over the loaded one. Either value is then
// capped at 100, so a loaded 130 shows as 100.
std::uint32_t shown_volume(const App& app, const std::string& id, bool session, std::uint32_t loaded) {
    auto pending = app.pending_volumes.find({id, session});
    return std::min<std::uint32_t>(pending != app.pending_volumes.end() ? pending->second : loaded, 100);
}

std::string session_display_name(const win_api::AudioSession& session) {
    // A session without a name falls back to its process id, for example "Process 1234".
    return session.name.empty() ? "Process " + std::to_string(session.process_id) : session.name;
}

std::pair<ui::Element, ui::Element> default_device_buttons(const App& app, const win_api::AudioEndpoint& device) {
    // Builds one role control at a time. A device that already holds the role shows a badge
    // instead of a button. A device that lacks the role gets a button, but that button carries a
    // request only while the device is active, since an inactive endpoint cannot take a role. The
    // pair returns the Default control first and the Comms control second.
    auto role = [&](bool holds, const char* badge, Tone tone, const char* badge_tip, const char* label,
                    const char* button_tip, BackendRequest request) -> ui::Element {
        if (holds) return with_tooltip(status_badge(badge, tone), badge_tip, TooltipPosition::Top);
        std::optional<Message> message;
        if (device.active) message = request_message(app, std::move(request));
        return with_tooltip(action_button(label, std::move(message)), button_tip, TooltipPosition::Top);
    };
    return {role(device.is_default, "Default", Tone::Success,
                 "Windows reports this as the default endpoint for this direction.", "Set Default",
                 "Set this endpoint for the Console and Multimedia roles. Apps with their own device choice may retain "
                 "it.",
                 BackendRequest::SetDefaultAudioDevice{device.id}),
            role(device.is_default_communications, "Default Comms", Tone::Accent,
                 "Windows uses this endpoint for the Communications role.", "Set Comms",
                 "Set this endpoint for the Windows Communications role.",
                 BackendRequest::SetDefaultCommsDevice{device.id})};
}

ui::Element volume_slider_row(const App& app, const std::string& id, std::uint32_t volume_percent, bool muted,
                              float peak, bool prominent) {
    // Device rows always look up pending values with session = false.
    std::uint32_t level = shown_volume(app, id, false, volume_percent);
    // The value label and the "Level" label below it share this width, so the slider and the peak
    // bar start at the same x in both sizes.
    const float label_width = prominent ? 56.0f : 44.0f;
    ui::Element value = ui::text(std::to_string(level) + "%")
                            .font(semibold_font())
                            .width(ui::Length::fixed(label_width))
                            .size(prominent ? 20.0f : 14.0f);
    ui::Element first = ui::row(std::move(value), level_control(app, id, false, level), mute_switch(app, id, false, muted),
                                apply_volume_button(app, id, false))
                            .spacing(10)
                            .align_y(ui::Alignment::Center);
    // The prominent row (a default device's card) uses a thicker peak bar, 6 against 4.
    ui::Element second = ui::row(body_text("Level").width(ui::Length::fixed(label_width)), peak_bar(peak, prominent ? 6 : 4))
                             .spacing(10)
                             .align_y(ui::Alignment::Center);
    return ui::column(std::move(first), std::move(second)).spacing(6);
}

ui::Element audio_endpoint_card(const App& app, const std::vector<win_api::AudioEndpoint>& endpoints, std::uint8_t flow,
                                const std::string& title) {
    // Takes the first endpoint of this flow that is marked default. If several are marked, every
    // one after the first is ignored here.
    auto found = std::find_if(endpoints.begin(), endpoints.end(),
                              [&](const win_api::AudioEndpoint& e) { return e.flow == flow && e.is_default; });
    // When no default exists, the card shows only a caption, a message built from the lowered
    // title, and a hint pointing to the list below.
    if (found == endpoints.end())
        return ui::column(section_caption(title),
                          ui::text("No default " + lower_ascii(title) + " device").font(semibold_font()).size(16),
                          body_text("Choose a device below to make it the default."))
            .spacing(6);
    const win_api::AudioEndpoint& device = *found;
    ui::Element info = ui::column(section_caption(title), ui::text(device.name).font(semibold_font()).size(17))
                           .spacing(3)
                           .width(ui::Length::fill());
    ui::Column column = ui::column(ui::row(std::move(info), enable_button(app, device)).spacing(8),
                                   role_buttons_row(app, device))
                            .spacing(12);
    // As in the other cards, the volume row appears only while the default device is active.
    if (device.active)
        column.push(volume_slider_row(app, device.id, device.volume_percent, device.muted, device.peak, true));
    return column;
}

ui::Element sound_view(const App& app, const PageSnapshot& data) {
    const auto& endpoints = data.audio_endpoints;
    // The page starts with the output and input default cards, followed by the mixer and the
    // heading of the other-devices list.
    ui::Column page = ui::column(responsive_page(app, audio_endpoint_card(app, endpoints, win_api::kAudioFlowRender, "Output"),
                                                 audio_endpoint_card(app, endpoints, win_api::kAudioFlowCapture, "Input"),
                                                 true, true),
                                 volume_mixer(app, data.audio_sessions),
                                 section_header("Other & disabled devices", "Switch defaults or turn devices on and off"))
                          .spacing(14);
    bool any = false;
    // The outer loop puts all output devices before all input devices. Defaults are left out
    // because they already have their own cards. The any flag records whether at least one card
    // was pushed.
    for (auto [flow, label] : {std::pair{win_api::kAudioFlowRender, "Output"}, std::pair{win_api::kAudioFlowCapture, "Input"}})
        for (const auto& device : endpoints)
            if (device.flow == flow && !device.is_default) {
                page.push(other_device_card(app, device, label));
                any = true;
            }
    // Shown when every endpoint is a default, or when there are no endpoints at all.
    if (!any) page.push(empty_state("No other sound devices available"));
    return page;
}

}  // namespace zel_app
