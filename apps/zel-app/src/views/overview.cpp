// The Overview page: its tab frame and the Specs & Drives tab (the PC at a glance, its drives and
// the Rename PC form).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/overview_page.h"
#include "overview_parts.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Alignment;
using ui::Element;
using ui::Length;
using ui::TooltipPosition;

// Formats `value` with exactly `places` digits after the point by printf rounding, so
// decimal(15.96, 1) gives "16.0" and decimal(49.6, 0) gives "50".
std::string decimal(double value, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return buffer;
}

// Headline text: semibold at the given size with a 1.3 line height, used for names, figures and
// card titles across the Overview and cleanup views.
ui::Text strong_text(std::string text, float size) {
    return ui::text(std::move(text)).size(size).font(semibold_font()).line_height(1.3f);
}

Element top_tip(Element content, std::string tip) { return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top); }

namespace {

// Picks a fill tone from a percentage: 90 and above is Danger, 75 up to 90 is Warning, anything
// lower takes the caller's tone. For example, 80 gives Warning. Memory passes Success as that low
// tone, drives pass Accent.
Tone level_tone(double percent, Tone low) {
    if (percent >= 90) return Tone::Danger;
    if (percent >= 75) return Tone::Warning;
    return low;
}

// Clamping keeps a value below 0 or above 100 from leaving the 0 to 100 range of the bar, so such
// a value shows as an empty or full bar.
Element percent_bar(float percent, Tone tone) {
    return ui::progress_bar(0, 100, std::clamp(percent, 0.0f, 100.0f)).girth(6).style(progress_bar_style_fn(tone));
}

// A badge's label and tone; `text` points at whatever string the caller passed, here always a
// literal.
struct BadgeText {
    const char* text;
    Tone tone;
};

// Maps a state byte to a badge: 0 is Inactive with Warning, 2 is Unavailable with Neutral, and
// every other value, 1 included, reads as Active with Success.
BadgeText state_badge(std::uint8_t value, const char* inactive, const char* unavailable, const char* active) {
    if (value == 0) return {inactive, Tone::Warning};
    if (value == 2) return {unavailable, Tone::Neutral};
    return {active, Tone::Success};
}

// Builds the "This PC" card: the name block fills the row so the uptime sits at its right end, and
// the badges wrap below. The product line reads "<product> · <display version> · Build
// <build>.<ubr>", for example "Build 22631.3880".
Element summary_card(const win_api::SystemInfo& info) {
    const std::uint64_t up = info.uptime_seconds;
    Element names = ui::column(section_caption("This PC"), strong_text(info.computer_name, 22),
                               body_text(overview_product_name(info) + " · " + info.display_version + " · Build " +
                                         std::to_string(info.build) + "." + std::to_string(info.ubr)))
                        .spacing(3)
                        .width(Length::fill());
    Element uptime = top_tip(ui::column(body_text("Uptime"), strong_text(uptime_text(up), 18)).spacing(2),
                             "Time since Windows last started.");
    // UCPD and Tamper Protection share the same state encoding, so both go through state_badge
    // with their own three labels.
    BadgeText ucpd = state_badge(info.ucpd_state, "UCPD · Inactive", "UCPD · Unavailable", "UCPD · Active");
    BadgeText tamper = state_badge(info.tamper_protection, "Tamper Protection · Inactive",
                                   "Tamper Protection · Unavailable", "Tamper Protection · Active");
    Element badges =
        ui::WrappingRow(ui::elements(
                            status_badge("Signed in as " + info.user_name, Tone::Neutral),
                            top_tip(status_badge(ucpd.text, ucpd.tone),
                                    "User Choice Protection Driver guards per-user default app associations. Use "
                                    "Windows Settings to change them."),
                            top_tip(status_badge(tamper.text, tamper.tone),
                                    "Microsoft Defender Tamper Protection prevents other apps from changing protected "
                                    "security settings.")))
            .spacing(8)
            .line_spacing(8);
    return card(ui::column(ui::row(std::move(names), std::move(uptime)).spacing(12).align_y(Alignment::Center),
                           std::move(badges))
                    .spacing(12),
                true);
}

// Processor and memory cards, handed to responsive_page, which arranges the pair by the app's
// state.
Element processor_memory(const App& app, const win_api::SystemInfo& info) {
    Element processor = top_tip(
        ui::column(section_caption("Processor"), strong_text(info.processor_name, 15),
                   ui::row(status_badge(std::to_string(info.logical_processors) + " logical processors", Tone::Accent)))
            .spacing(8),
        "CPU model and logical processors available to Windows.");
    // Computed once so the "% in use" label and the bar's fill and tone agree.
    const float percent = memory_percent(info);
    // Memory is reported in MB and shown in GB with one decimal. For example, 8192 of 16384 MB
    // gives "8.0 / 16.0 GB", "50% in use" and a Success bar.
    Element memory = top_tip(
        ui::column(section_caption("Memory"),
                   ui::row(strong_text(decimal(double(info.used_memory_mb) / 1024, 1) + " / " +
                                           decimal(double(info.total_memory_mb) / 1024, 1) + " GB",
                                       15)
                               .width(Length::fill()),
                           body_text(decimal(percent, 0) + "% in use"))
                       .align_y(Alignment::Center),
                   percent_bar(percent, level_tone(percent, Tone::Success)), body_text("Physical memory"))
            .spacing(8),
        "Physical memory currently in use and total physical memory.");
    return responsive_page(app, std::move(processor), std::move(memory));
}

// The theme toggle gets a message only when system info is loaded, because it sends the opposite
// of the current `apps_light` value; without that info the button is given no message.
Element quick_actions(const App& app, const PageSnapshot& data) {
    std::optional<Message> theme;
    if (data.system_info)
        theme = request_message(app, BackendRequest::SetPersonalizationOption{PersonalizeToggle::AppTheme,
                                                                              !data.system_info->apps_light});
    auto action = [](std::string label, std::optional<Message> message, std::string tip) {
        return top_tip(action_button(std::move(label), std::move(message)), std::move(tip));
    };
    // DNS flushing runs as an elevated admin command, the same path as the rename.
    core_model::AdminCommand flush{core_model::AdminCommand::FlushDnsCache{}};
    Element buttons = ui::WrappingRow(
                          ui::elements(action("Toggle dark mode", std::move(theme),
                                              "Change the Windows app theme for the current user."),
                                       action("Flush DNS [Admin]",
                                              request_message(app, BackendRequest::Elevated{flush}),
                                              "Clear the Windows DNS resolver cache. Requires administrator approval."),
                                       action("Windows Security ↗", open_protected_link(app, "link.defender"),
                                              "Review Defender and security settings in Windows Security."),
                                       action("Default Apps ↗", open_protected_link(app, "link.default_apps"),
                                              "Open the Windows page that manages protected default app associations."),
                                       action("Storage Cleanup",
                                              Message(Message::OverviewTabSelected{OverviewTab::StorageCleanup}),
                                              "Review temporary files and reclaim disk space.")))
                          .spacing(8)
                          .line_spacing(8);
    return card(ui::column(strong_text("Quick actions", 16), std::move(buttons)).spacing(12));
}

// The name the input asks for, trimmed; none while it names the PC as it is (in any letter case),
// which is no rename at all.
std::optional<std::string> wanted_name(const App& app, const win_api::SystemInfo& info) {
    // An edited draft wins over the reported name, so the field keeps what the user typed until
    // the draft is cleared.
    const std::string& shown = app.computer_name_draft ? *app.computer_name_draft : info.computer_name;
    std::string wanted(core_model::trim(shown));
    // The length check comes before the case-folded comparison. `ascii_lower` folds only ASCII
    // letters, so " desktop-1 " against "DESKTOP-1" trims to an equal name and gives none. A blank
    // field gives an empty string, which is not none.
    if (wanted.size() == info.computer_name.size() &&
        core_model::ascii_lower(wanted) == core_model::ascii_lower(info.computer_name))
        return std::nullopt;
    return wanted;
}

// Wraps a name in the RenameComputer admin command so it can be validated and sent.
core_model::AdminCommand rename_command(std::string name) {
    return core_model::AdminCommand{core_model::AdminCommand::RenameComputer{std::move(name)}};
}

// The input shows the same draft-or-current text that wanted_name reads, so the validation message
// matches what is on screen.
Element rename_card(const App& app, const win_api::SystemInfo& info) {
    const std::string& shown = app.computer_name_draft ? *app.computer_name_draft : info.computer_name;
    Element input = top_tip(ui::text_input("Computer name", shown)
                                .padding(ui::Padding(7, 12))
                                .on_input(text_message<Message::ComputerNameChanged>()),
                            "Enter 1 to 15 letters, digits or hyphens for the computer name.");
    Element save = top_tip(action_button("Save name [Admin]", rename_computer_message(app, info)).style(primary_button_style),
                           "Rename this PC with administrator approval. Restart Windows to apply the new name.");
    ui::Column body = ui::column(row_pair(section_header("Rename PC", "Restart required after renaming."),
                                          status_badge("Admin", Tone::Warning)),
                                 ui::row(std::move(input), std::move(save)).spacing(8).align_y(Alignment::Center))
                          .spacing(12);
    // An emptied field only leaves the button disabled; a typed name the rules refuse says why.
    std::optional<std::string> wanted = wanted_name(app, info);
    std::optional<std::string> refusal;
    // Validation returns the refusal text, and no value means the command passes. An unchanged or
    // empty name is never checked, so no message appears for it.
    if (wanted && !wanted->empty()) refusal = core_model::validate_admin_command(rename_command(*wanted));
    if (refusal) body.push(refusal_text(*refusal));
    return card(std::move(body));
}

}  // namespace

float overview_content_width(const App& app) { return content_width(app.window_width); }

// Fits cards of `min_card_width` side by side, adding one 14-unit gap because n cards need only
// n−1 gaps, and clamps the result to 1 or 2. For example, width 600 with 274 gives floor(614/274)
// = 2; width 500 gives floor(514/274) = 1.
unsigned overview_grid_columns(const App& app, float min_card_width) {
    const double fit = std::floor((double(overview_content_width(app)) + 14) / min_card_width);
    return unsigned(std::max(1.0, std::min(2.0, fit)));
}

// Builds from 22000 on relabel the first "Windows 10" in the reported product name. For example,
// "Windows 10 Pro" at build 22631 becomes "Windows 11 Pro". Older builds keep the name as
// reported.
std::string overview_product_name(const win_api::SystemInfo& info) {
    std::string name = info.product_name;
    if (info.build >= 22000) {
        constexpr std::string_view ten = "Windows 10";
        if (auto at = name.find(ten); at != std::string::npos) name.replace(at, ten.size(), "Windows 11");
    }
    return name;
}

// Days, hours within the day and minutes within the hour; leftover seconds are dropped. For
// example, 93784 s gives "1d 2h 3m".
std::string uptime_text(std::uint64_t s) {
    return std::to_string(s / 86400) + "d " + std::to_string((s / 3600) % 24) + "h " + std::to_string((s / 60) % 60) +
           "m";
}

// A zero total returns 0 instead of dividing by zero; the ratio is capped at 100 so a used figure
// above the total still draws a full bar.
float memory_percent(const win_api::SystemInfo& info) {
    if (info.total_memory_mb == 0) return 0;
    return std::min(float(info.used_memory_mb) / float(info.total_memory_mb) * 100.0f, 100.0f);
}

// Gives no message, leaving Save without one, when the name is unchanged or validation refuses it,
// an empty name included. Only a changed, valid name becomes an elevated rename request.
std::optional<Message> rename_computer_message(const App& app, const win_api::SystemInfo& info) {
    std::optional<std::string> wanted = wanted_name(app, info);
    if (!wanted) return std::nullopt;
    core_model::AdminCommand command = rename_command(std::move(*wanted));
    if (core_model::validate_admin_command(command)) return std::nullopt;
    return request_message(app, BackendRequest::Elevated{std::move(command)});
}

// Used space is total minus free, floored at 0, and the percent is 0 for a zero-size drive and
// capped at 100. For example, 476.9 GB total with 120.4 free gives 356.5 used and 74.8%, still
// Accent because it is below 75.
Element drive_capacity_card(const win_api::DriveInfo& drive) {
    const double used = std::max(drive.total_gb - drive.free_gb, 0.0);
    const double percent = drive.total_gb > 0 ? std::min(used / drive.total_gb * 100, 100.0) : 0.0;
    Element head = ui::row(strong_text(drive.root, 15), ui::text(drive.label).width(Length::fill()),
                           status_badge(drive.file_system, Tone::Neutral))
                       .spacing(8)
                       .align_y(Alignment::Center);
    return card(ui::column(std::move(head),
                           top_tip(percent_bar(float(percent), level_tone(percent, Tone::Accent)),
                                   "Portion of this drive’s capacity in use."),
                           ui::row(body_text(decimal(used, 1) + " of " + decimal(drive.total_gb, 1) + " GB used"),
                                   body_text(decimal(drive.free_gb, 1) + " GB free"))
                               .spacing(8))
                    .spacing(9));
}

// Summary and processor cards need system info, while quick actions and the drive list always
// show. Drive cards go into a grid with a 274-unit minimum width and 14-unit spacing. The rename
// card needs system info, otherwise a placeholder stands in.
Element specs_drives_tab(const App& app, const PageSnapshot& data) {
    ui::Column tab = ui::Column().spacing(14);
    if (data.system_info) {
        tab.push(summary_card(*data.system_info));
        tab.push(processor_memory(app, *data.system_info));
    }
    tab.push(quick_actions(app, data));
    tab.push(section_header("Storage drives", "Capacity in use on each fixed drive"));
    if (data.drives.empty()) {
        tab.push(empty_state("No storage drives reported."));
    } else {
        std::vector<Element> cards;
        cards.reserve(data.drives.size());
        for (const auto& drive : data.drives) cards.push_back(drive_capacity_card(drive));
        tab.push(grid(overview_grid_columns(app, 274), std::move(cards), 14));
    }
    if (data.system_info) tab.push(rename_card(app, *data.system_info));
    else tab.push(empty_state("Computer name unavailable."));
    return tab;
}

Element overview_view(const App& app, const PageSnapshot* data) {
    // One tab of the Overview bar: the tab it selects, its label and its tooltip.
    struct TabRow {
        OverviewTab tab;
        const char* label;
        const char* tip;
    };
    // The order of this table is the order of the tab bar.
    static constexpr TabRow kTabs[] = {
        {OverviewTab::SpecsDrives, "Specs & Drives", "Review hardware, drives and the computer name."},
        {OverviewTab::StorageCleanup, "Storage Cleanup", "Review temporary files and reclaim disk space."},
        {OverviewTab::EnvironmentCredentials, "Environment & Credentials",
         "Manage environment variables and saved Windows credentials."},
    };
    std::vector<TabEntry> entries;
    for (const TabRow& row : kTabs)
        entries.push_back(TabEntry{Message(Message::OverviewTabSelected{row.tab}), row.label, app.overview_tab == row.tab,
                                   row.tip});
    Element content;
    // Storage Cleanup is drawn even without page data, since it is handed the possibly null
    // pointer; the other tabs need data. Without it they show a reading message while the section
    // load is in flight, else an unavailable message.
    if (app.overview_tab == OverviewTab::StorageCleanup) {
        content = storage_cleanup_tab(app, data);
    } else if (!data) {
        content = empty_state(section_load_in_flight(app) ? kReadingSettings : kSettingsUnavailable);
    } else if (app.overview_tab == OverviewTab::SpecsDrives) {
        content = specs_drives_tab(app, *data);
    } else {
        content = environment_credentials_tab(app, *data);
    }
    return ui::column(tab_bar(std::move(entries)), std::move(content)).spacing(14);
}

}  // namespace zel_app
