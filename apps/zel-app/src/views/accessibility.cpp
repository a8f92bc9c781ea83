// The Accessibility page: eight Windows accessibility values edited as one draft and written in
// one change, beside the pending-changes bar, and two links into Windows Settings.
#include <algorithm>
#include <optional>
#include <string>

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

namespace {

using Settings = win_api::AccessibilitySettings;

// Builds two fixed buttons that ask the backend to open Windows Settings pages by their
// ms-settings address. The wrapping row lets them flow onto a new line in narrow windows.
ui::Element link_row(const App& app) {
    struct Link {
        const char* label;
        const char* target;
        const char* tip;
    };
    // Each entry holds the button label, the address sent in OpenInWindows, and its tooltip.
    static constexpr Link kLinks[] = {
        {"Open Display Accessibility ↗", "ms-settings:easeofaccess-display",
         "Open the Windows accessibility display settings."},
        {"Open Narrator ↗", "ms-settings:easeofaccess-narrator", "Open the Windows screen reader settings."},
    };
    std::vector<ui::Element> buttons;
    for (const Link& link : kLinks)
        buttons.push_back(with_tooltip(
            action_button(link.label, request_message(app, BackendRequest::OpenInWindows{link.target})), link.tip,
            TooltipPosition::Top));
    return ui::WrappingRow(std::move(buttons)).spacing(8).line_spacing(8);
}

// A slider block: the label and the value text above the slider; the slider sits at the value
// clamped into its range while the text shows the value Windows reported.
ui::Element slider_block(const Settings& shown, std::uint32_t Settings::*field, const char* label, std::string value,
                         int min, int max, const char* tip) {
    // The clamp works on unsigned values, so min and max must not be negative. Example: a reported
    // text scale of 250 puts the slider at 225, while the label still reads 250%.
    int position = int(std::clamp<std::uint32_t>(shown.*field, std::uint32_t(min), std::uint32_t(max)));
    ui::Element head = ui::row(ui::text(label).width(ui::Length::fill()), ui::text(std::move(value)).font(semibold_font()))
                           .spacing(8)
                           .align_y(ui::Alignment::Center);
    // The handler comes from accessibility_value_changed built on shown and the field, and each
    // slider value is wrapped into ui::AnyMessage.
    ui::Element slider = ui::slider(min, max, position,
                                    [f = accessibility_value_changed(shown, field)](int v) { return ui::AnyMessage(f(v)); })
                             .step(1);
    return ui::column(std::move(head), with_tooltip(std::move(slider), tip, TooltipPosition::Top)).spacing(6);
}

ui::Element switch_row(const Settings& shown, bool Settings::*field, const char* label, const char* tip,
                       bool can_act) {
    // When the section cannot act, the handler stays empty and no toggle message is wired.
    ToggleHandler on_toggle;
    if (can_act) on_toggle = accessibility_toggle_changed(shown, field);
    return with_tooltip(ui::toggler(shown.*field).label(label).text_size(14).size(16).spacing(12).on_toggle(on_toggle),
                        tip, TooltipPosition::Top);
}

}  // namespace

ui::Element accessibility_view(const App& app, const PageSnapshot& data) {
    const bool can_act = section_can_act(app, Section::Accessibility);
    // Without loaded settings, the page shows only the empty state and the Windows links.
    if (!data.accessibility)
        return ui::column(empty_state("Accessibility settings unavailable."), link_row(app)).spacing(14);

    const Settings& loaded = *data.accessibility;
    // Once a draft exists it replaces the loaded values everywhere on the page, so every control
    // shows the edited values.
    const Settings& shown = app.accessibility_draft ? *app.accessibility_draft : loaded;
    // Unsaved only when a draft exists and differs from the loaded values; a draft edited back to
    // the loaded values leaves apply empty and the bar idle.
    const bool unsaved = app.accessibility_draft && *app.accessibility_draft != loaded;
    std::optional<Message> apply;
    // The request carries the whole shown struct, so every value on the page is written in one
    // change.
    if (unsaved) apply = request_message(app, BackendRequest::ApplyAccessibility{shown});

    ui::Element vision =
        ui::column(section_header("Vision & Display", "Make text, pointers and colors easier to see"),
                   slider_block(shown, &Settings::text_scale_percent, "Text Size",
                                std::to_string(shown.text_scale_percent) + "%", 100, 225,
                                "Set Windows text size from 100% to 225%."),
                   slider_block(shown, &Settings::cursor_size, "Cursor / Pointer Size", std::to_string(shown.cursor_size),
                                1, 15, "Set the Windows pointer size from 1 to 15."),
                   divider(),
                   switch_row(shown, &Settings::always_show_scrollbars, "Always Show Scrollbars",
                              "Keep supported scrollbars visible when idle.", can_act),
                   switch_row(shown, &Settings::color_filter, "Color Filters",
                              "Enable the configured Windows display color filter.", can_act))
            .spacing(14);
    ui::Element hearing =
        ui::column(section_header("Hearing & Input", "Audio and keyboard assistance"),
                   switch_row(shown, &Settings::mono_audio, "Mono Audio", "Combine left and right audio channels.",
                              can_act),
                   switch_row(shown, &Settings::sticky_keys, "Sticky Keys",
                              "Press keyboard shortcut modifiers one at a time.", can_act),
                   switch_row(shown, &Settings::filter_keys, "Filter Keys", "Ignore brief or repeated keystrokes.",
                              can_act),
                   switch_row(shown, &Settings::toggle_keys, "Toggle Keys",
                              "Play a sound when Caps Lock, Num Lock or Scroll Lock changes.", can_act))
            .spacing(14);

    ui::Element apply_button =
        with_tooltip(action_button("Apply Accessibility Settings", std::move(apply)).style(primary_button_style),
                     "Save these accessibility settings for the current Windows user.", TooltipPosition::Top);
    ui::Element more = card(ui::column(section_header("More in Windows", "Narrator, magnifier and display options"),
                                       link_row(app))
                                .spacing(10));
    // Vision and hearing cards share a grid sized by two_up_grid; the pending-changes bar and the
    // links card follow below.
    return ui::column(two_up_grid(app, card(std::move(vision)), card(std::move(hearing))),
                      pending_changes_bar(unsaved, std::move(apply_button)), std::move(more))
        .spacing(14);
}

}  // namespace zel_app
