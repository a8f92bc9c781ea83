// The frame of the main window: sidebar, separator and main area; the header with the global search
// box, the banners, the content pane and the layer that floats the search results over them.
#include <array>
#include <chrono>

#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"
#include "zel_app/view.h"

namespace zel_app {

using ui::Alignment;
using ui::Element;
using ui::Length;

namespace {

// Fixed width of the sidebar column; the main area to its right takes whatever width remains.
constexpr float kSidebarWidth = 232;

// Each list sets the order of the section buttons within its sidebar group. Across the four lists,
// each of the 17 sections named in section_subtitle's switch appears exactly once.
constexpr Section kCore[] = {Section::Overview, Section::Display, Section::Audio, Section::Network, Section::Devices};
constexpr Section kAppsPower[] = {Section::Apps, Section::Power, Section::Personalize, Section::TimeUpdates};
constexpr Section kSystemTuning[] = {Section::Behavior, Section::Accessibility, Section::Privacy, Section::Streamline};
constexpr Section kAdminTools[] = {Section::Services, Section::FirewallTasks, Section::WindowsLinks, Section::History};
// Groups are drawn top to bottom in this order. sidebar_groups exposes this table as a span. Each
// name is shown upper-cased as a caption above its sections.
constexpr SidebarGroup kGroups[] = {
    {"Core", kCore},
    {"Apps & Power", kAppsPower},
    {"System & Tuning", kSystemTuning},
    {"Admin & Tools", kAdminTools},
};

// Builds smaller text in the secondary style, 12 by default, for subtitles, status lines and
// countdowns.
ui::Text secondary(std::string text, float size = 12) {
    return ui::text(std::move(text)).size(size).style(secondary_text_style);
}

// Copies the display name into an owned string, because ui::text takes a std::string.
std::string label_of(Section section) { return std::string(core_model::section_display_name(section)); }

// ---- Sidebar ----------------------------------------------------------------------------------

Element section_button(const App& app, Section section) {
    // One flag drives three things: the semibold label, the indicator bar's style and the button's
    // style.
    bool selected = app.section == section;
    ui::Text label = ui::text(label_of(section)).size(14).font(selected ? semibold_font() : ui::Font{});
    // The empty 3×16 container draws the indicator bar left of the label;
    // nav_indicator_style_fn(selected) decides whether it shows.
    ui::Row content = ui::row(ui::container(ui::space())
                                  .width(Length::fixed(3))
                                  .height(Length::fixed(16))
                                  .style(nav_indicator_style_fn(selected)),
                              std::move(label))
                          .spacing(10)
                          .align_y(Alignment::Center);
    // Only the Streamline button can carry a badge. It appears only when streamline_badge finds
    // tracked tweaks, and shows their count in the tone that function picks.
    if (section == Section::Streamline)
        if (auto badge = streamline_badge(app)) content.push(status_badge(std::to_string(badge->count), badge->tone));
    // The tooltip shows the section description to the right. The outer container takes
    // sidebar_item_id(section), so each button can be found by id. Pressing it sends NavigateTo
    // for this section.
    return ui::container(with_tooltip(ui::button(std::move(content))
                                          .width(Length::fill())
                                          .padding({7, 6})
                                          .style(nav_button_style_fn(selected))
                                          .on_press(Message(Message::NavigateTo{section})),
                                      std::string(core_model::section_description(section)), TooltipPosition::Right))
        .id(sidebar_item_id(section))
        .width(Length::fill());
}

// Stacks the brand, the scrolling navigation, a divider and the status footer in a column of fixed
// width and full window height.
Element sidebar(const App& app) {
    Element brand = ui::row(ui::image(app_logo()).width(Length::fixed(32)).height(Length::fixed(32)),
                            ui::column(ui::text("Control Panel").size(18).font(semibold_font()),
                                       secondary("Windows 11 system settings"))
                                .spacing(1))
                        .spacing(10)
                        .padding({0, 10})
                        .align_y(Alignment::Center);

    // Tight 2-pixel spacing keeps the buttons in a group close together; captions add their own
    // padding above.
    ui::Column navigation = ui::Column().spacing(2).width(Length::fill());
    bool first = true;
    for (const SidebarGroup& group : kGroups) {
        // Caption padding is 4 above the first group and 14 above each later one, which separates
        // the groups without a gap at the top of the list.
        navigation.push(ui::container(ui::text(core_model::to_upper(group.name))
                                          .size(11)
                                          .font(semibold_font())
                                          .style(caption_text_style))
                            .padding({first ? 4.0f : 14.0f, 0, 4, 12}));
        first = false;
        for (Section section : group.sections) navigation.push(section_button(app, section));
    }
    // Because the list fills the remaining height, only the list scrolls, while brand and footer
    // stay fixed. The 8 bottom padding keeps the last button clear of the divider.
    Element list = ui::scrollable(ui::container(std::move(navigation)).padding({0, 0, 8, 0}))
                       .height(Length::fill())
                       .bar_width(4)
                       .scroller_width(4)
                       .margin(0)
                       .embedded(4);

    // The footer shows the Windows version badge, then a 7×7 dot coloured by the status tone
    // beside the status text.
    StatusIndicator status = sidebar_status(app);
    Element footer = ui::column(with_tooltip(status_badge(version_badge_text(app), Tone::Neutral),
                                             "Windows release and installed edition.", TooltipPosition::Top),
                                ui::row(ui::container(ui::space())
                                            .width(Length::fixed(7))
                                            .height(Length::fixed(7))
                                            .style(tone_dot_style_fn(status.tone)),
                                        secondary(std::string(status.text)))
                                    .spacing(7)
                                    .align_y(Alignment::Center))
                         .spacing(8)
                         .padding({0, 12});

    // The root container takes kSidebarId, so the sidebar can be found by id.
    return ui::container(ui::column(std::move(brand), std::move(list), ui::horizontal_rule(1).style(divider_style),
                                    std::move(footer))
                             .spacing(16)
                             .padding({20, 8, 20, 8})
                             .height(Length::fill()))
        .id(kSidebarId)
        .width(Length::fixed(kSidebarWidth))
        .height(Length::fill())
        .style(sidebar_style);
}

// ---- Header -----------------------------------------------------------------------------------

Element search_container(const App& app, const WindowMetrics& metrics) {
    // Typing sends GlobalSearchChanged with the new text, and Enter sends GlobalSearchSubmitted.
    // The tooltip sits above the field in compact layouts, where the field spans the width, and to
    // its left otherwise.
    ui::Row row = ui::row(with_tooltip(ui::text_input("Search settings   Ctrl+K", app.global_search_query)
                                           .id(kGlobalSearchInput)
                                           .size(14)
                                           .padding({8, 12})
                                           .on_input(text_message<Message::GlobalSearchChanged>())
                                           .on_submit(Message(Message::GlobalSearchSubmitted{})),
                                       "Search settings and Windows shortcuts. Press Ctrl+K to focus or Enter to "
                                       "open the first result.",
                                       metrics.compact ? TooltipPosition::Top : TooltipPosition::Left))
                      .spacing(4)
                      .align_y(Alignment::Center);
    // The clear button tests the raw query, while search_overlay tests the trimmed query. So a
    // query of only spaces shows × but no results panel.
    if (!app.global_search_query.empty())
        row.push(with_tooltip(action_button("×", Message(Message::ClearGlobalSearch{})).style(ghost_button_style),
                              "Clear search (Esc).", TooltipPosition::Bottom));
    // In compact layouts the search box fills the row beneath the title; otherwise it is fixed at
    // 300 beside the buttons.
    return ui::container(std::move(row)).width(metrics.compact ? Length::fill() : Length::fixed(300));
}

// The title block with a one-line subtitle. The header's controls are centred on this band whatever
// the subtitle's length, so they stand at the same place in every section.
constexpr float kTitleSize = 24, kSubtitleSize = 12, kTitleSpacing = 1;
// Height of the title block: (24 + 12) × 1.3 + 1 = 47.8. Controls are centred in a band this tall.
constexpr float kTitleBand = (kTitleSize + kSubtitleSize) * 1.3f + kTitleSpacing;

Element title_band(Element controls) {
    // Centres the controls vertically within a band of kTitleBand height, so they line up with the
    // title block whatever they contain.
    return ui::container(std::move(controls)).height(Length::fixed(kTitleBand)).align_y(Alignment::Center);
}

// Compact layouts put title and buttons in one row with the search box on its own row below. Wide
// layouts put search and buttons together in the band beside the title.
Element header(const App& app, const WindowMetrics& metrics) {
    Element title = ui::container(ui::column(ui::text(label_of(app.section)).size(kTitleSize).font(semibold_font()),
                                             secondary(std::string(section_subtitle(app.section)), kSubtitleSize))
                                      .spacing(kTitleSpacing))
                        .width(Length::fill());
    std::optional<Message> refresh;
    // While a change is applying or a section is loading, Refresh gets no message, so pressing it
    // sends nothing.
    if (!app.busy && !section_load_in_flight(app)) refresh = Message(Message::Refresh{});
    Element buttons =
        ui::row(with_tooltip(action_button("Refresh", std::move(refresh)),
                             "Read the current settings for this page and refresh the system summary.",
                             TooltipPosition::Bottom),
                with_tooltip(action_button(std::string(theme_button_label(app)), Message(Message::ToggleTheme{})),
                             "Preview the other theme in this window without changing the Windows theme.",
                             TooltipPosition::Bottom))
            .spacing(8)
            .align_y(Alignment::Center);
    // The title takes the fill width in both layouts, pushing the controls to the right edge.
    Element content;
    if (metrics.compact) {
        content = ui::column(ui::row(std::move(title), title_band(std::move(buttons))).spacing(12),
                             search_container(app, metrics))
                      .spacing(10);
    } else {
        content = ui::row(std::move(title), title_band(ui::row(search_container(app, metrics), std::move(buttons))
                                                           .spacing(12)
                                                           .align_y(Alignment::Center)))
                      .spacing(12);
    }
    // The header is at least the layout's header height and grows when the subtitle wraps, so a
    // long subtitle never runs under the banners.
    return ui::container(ui::row(ui::space(Length::fixed(0), Length::fixed(metrics.header_height)),
                                 std::move(content)))
        .id(kHeaderId);
}

// ---- Banners ----------------------------------------------------------------------------------

Element banner_button(ui::Button button, std::string tip) {
    // Every banner button gets its tooltip above it.
    return with_tooltip(std::move(button), std::move(tip), TooltipPosition::Top);
}

// Wraps a row in a callout of the given tone, centres the row vertically, and gives the callout
// the id passed in.
Element banner(const char* id, Tone tone, ui::Row row) {
    return callout(tone, std::move(row).align_y(Alignment::Center)).id(id);
}

// Shows nothing when there is no status, or the status has no text. Errors get the danger tone and
// "!"; anything else gets the success tone and "✓".
std::optional<Element> status_banner(const App& app) {
    // Both the status and its text are optional; either missing hides the banner.
    if (!app.status || !app.status->text) return std::nullopt;
    Tone tone = app.status->error ? Tone::Danger : Tone::Success;
    return banner(kStatusBannerId, tone,
                  ui::row(ui::text(app.status->error ? "!" : "✓").font(semibold_font()).style(tone_text_style_fn(tone)),
                          ui::text(*app.status->text).width(Length::fill()),
                          banner_button(action_button("Dismiss", Message(Message::DismissStatus{}))
                                            .style(ghost_button_style),
                                        "Close this status message."))
                      .spacing(10));
}

// Uses the app's clock when a backend handle exists, and the process steady clock otherwise. This
// gives the countdown a time source even without a backend.
MonotonicTime now_of(const App& app) {
    return app.backend_handle ? app.clock().monotonic_now() : std::chrono::steady_clock::now();
}

// A running trial takes precedence over a pending rollback. Both use kDisplayBannerId, so at most
// one display banner shows.
std::optional<Element> display_banner(const App& app) {
    if (app.display_trial) {
        return banner(kDisplayBannerId, Tone::Warning,
                      ui::row(ui::column(ui::text("Keep these display settings?").font(semibold_font()),
                                         secondary(trial_countdown_text(*app.display_trial, now_of(app))))
                                  .spacing(2)
                                  .width(Length::fill()),
                              banner_button(action_button("Keep changes", Message(Message::KeepDisplayChanges{}))
                                                .style(primary_button_style),
                                            "Save the trial display settings in Windows."),
                              banner_button(action_button("Revert now", Message(Message::RevertDisplayChanges{})),
                                            "Restore the previous display mode now."))
                          .spacing(8));
    }
    // Nothing to show when there is neither a trial nor a rollback.
    if (!app.display_rollback) return std::nullopt;
    std::optional<Message> retry;
    // Retry gets no message while busy, so it cannot start a second revert during an ongoing
    // change.
    if (!app.busy) retry = Message(Message::RevertDisplayChanges{});
    return banner(kDisplayBannerId, Tone::Warning,
                  ui::row(ui::text("Display rollback available").width(Length::fill()),
                          banner_button(action_button("Retry rollback", std::move(retry)).style(primary_button_style),
                                        "Try again to restore the saved display mode."))
                      .spacing(8));
}

// The close-during-update prompt takes precedence over any pending confirmation. A pending
// confirmation is not shown here while the Streamline section is open.
std::optional<Element> confirmation_banner(const App& app) {
    std::string prompt;
    std::optional<Message> confirm;
    if (app.close_confirmation) {
        // Closing while Windows Update installs: the answer closes the window, whatever runs.
        prompt = kCloseDuringUpdatePrompt;
        confirm = Message(Message::ConfirmPending{});
    } else if (app.pending_confirmation && app.section != Section::Streamline) {
        prompt = app.pending_confirmation->prompt;
        // Confirm gets a message only when section_can_act allows the current section to act.
        // Cancel always gets its message.
        if (section_can_act(app, app.section)) confirm = Message(Message::ConfirmPending{});
    } else {
        return std::nullopt;
    }
    // The prompt wraps by word, or by glyph when a word is too long, so long prompts stay inside
    // the banner.
    return banner(kConfirmationBannerId, Tone::Warning,
                  ui::row(ui::text(std::move(prompt)).wrapping(ui::Wrapping::WordOrGlyph).width(Length::fill()),
                          banner_button(action_button("Confirm", std::move(confirm)).style(danger_button_style),
                                        "Carry out this operation."),
                          banner_button(action_button("Cancel", Message(Message::CancelPending{})),
                                        "Keep the current Windows settings."))
                      .spacing(8));
}

// ---- Content and the search overlay ---------------------------------------------------------

Element content_pane(Element page) {
    // The page scrolls inside a pane with id kDomainContent. The 24 bottom padding keeps the last
    // row clear of the window's bottom edge.
    return ui::scrollable(ui::container(std::move(page)).padding({0, 0, 24, 0}))
        .id(kDomainContent)
        .width(Length::fill())
        .height(Length::fill())
        .bar_width(6)
        .scroller_width(6)
        .margin(0)
        .embedded(10);
}

// Returns empty space for an empty or all-blank query, so the overlay layer then takes no room.
// Otherwise the panel starts header_height + 4 down: 60 in wide layouts, 108 in compact ones. In
// wide layouts it is right-aligned at 460 wide.
Element search_overlay(const App& app, const WindowMetrics& metrics) {
    if (core_model::trim(app.global_search_query).empty()) return ui::space();
    Element panel = search_results_view(app);
    if (!metrics.compact)
        panel = ui::row(ui::horizontal_space(), ui::container(std::move(panel)).width(Length::fixed(460)));
    return ui::column(ui::space(Length::fixed(0), Length::fixed(metrics.header_height + 4)), std::move(panel))
        .width(Length::fill());
}

// A function-local static default snapshot, built once. The returned reference stays valid for
// views that need a PageSnapshot reference when no data was read.
const PageSnapshot& empty_page_data() {
    static const PageSnapshot empty;
    return empty;
}

}  // namespace

// ---- Tables and small rules ------------------------------------------------------------------

WindowMetrics window_metrics(float window_width) {
    // Compact mode starts below 820 of content width. For example, a content width of 800 gives
    // compact with a header height of 104; 900 gives wide with 56.
    WindowMetrics m;
    m.content_width = content_width(window_width);
    m.compact = m.content_width < 820;
    m.header_height = m.compact ? 104 : 56;
    return m;
}

// Exposes the sidebar table as a span over the static array, so it stays valid for the program's
// lifetime.
std::span<const SidebarGroup> sidebar_groups() { return kGroups; }

// Falls back to "Windows 11" until Overview data with system info is loaded. Home editions read
// "Win11 <display version> Home"; other editions show their edition id in place of "Home".
std::string version_badge_text(const App& app) {
    const PageSnapshot* overview = page_data_for(app, section_key(Section::Overview));
    if (!overview || !overview->system_info) return "Windows 11";
    const win_api::SystemInfo& info = *overview->system_info;
    return "Win11 " + info.display_version + " " + (info.is_home_edition ? std::string("Home") : info.edition_id);
}

// Busy takes precedence over loading, so a change being applied shows as the warning state even
// during a read.
StatusIndicator sidebar_status(const App& app) {
    if (app.busy) return {"Applying changes…", Tone::Warning};
    if (section_load_in_flight(app)) return {"Reading Windows…", Tone::Accent};
    return {"Ready", Tone::Success};
}

// No badge without inspection data or with zero tracked tweaks. With any reset tweaks the tone is
// Warning; otherwise it is Accent.
std::optional<StreamlineBadge> streamline_badge(const App& app) {
    const PageSnapshot* data = page_data_for(app, streamline_inspection_key());
    if (!data || data->streamline_inspection.tracked_count == 0) return std::nullopt;
    const auto& inspection = data->streamline_inspection;
    return StreamlineBadge{inspection.tracked_count, inspection.reset_count != 0 ? Tone::Warning : Tone::Accent};
}

// Subtitle shown under each section title. The switch covers every section; the empty string after
// it only answers values outside the enum.
std::string_view section_subtitle(Section section) {
    switch (section) {
        case Section::Overview: return "Your PC at a glance: hardware, storage and identity";
        case Section::Display: return "Monitors, resolution, scaling, HDR and graphics";
        case Section::Audio: return "Default devices, volume and the per-app mixer";
        case Section::Network: return "Wi-Fi, adapters, DNS, VPN and proxy";
        case Section::Devices: return "Bluetooth, input, printers and game controllers";
        case Section::Apps: return "Installed apps and programs that start at sign-in";
        case Section::Power: return "Power plans, battery health and sleep behavior";
        case Section::Services: return "Background Windows services and startup types";
        case Section::FirewallTasks: return "Firewall, scheduled tasks, hosts file and diagnostics";
        case Section::Behavior: return "Gaming, notifications, clipboard and developer options";
        case Section::Accessibility: return "Vision, hearing and keyboard assistance";
        case Section::Privacy: return "App permissions and recent access";
        case Section::Streamline:
            return "Turn down ads, suggestions and background activity. Every change is explained and reversible.";
        case Section::Personalize: return "Wallpaper, colors, taskbar, Start and fonts";
        case Section::TimeUpdates: return "Windows Update, clock, language and update policy";
        case Section::WindowsLinks: return "Shortcuts to protected and classic Windows tools";
        case Section::History: return "Review and roll back changes made in this app";
    }
    return "";
}

std::string_view theme_button_label(const App& app) {
    // The label names the theme the button switches to, not the current one.
    return effective_dark_theme(app) == ThemeChoice::Dark ? "Light theme" : "Dark theme";
}

// Builds text such as "Windows reverts automatically in 12s" from the seconds
// countdown_seconds_left reports at the given time.
std::string trial_countdown_text(const DisplayTrial& trial, MonotonicTime now) {
    return "Windows reverts automatically in " + std::to_string(countdown_seconds_left(trial, now)) + "s";
}

// Views take data in three ways. Some accept the nullable pointer and handle absence themselves.
// Some need a reference and get the shared empty snapshot. The rest go through loaded, which shows
// a reading or unavailable state instead of the view. WindowsLinks uses no page data.
Element section_content(const App& app) {
    const PageSnapshot* data = section_page_data(app, app.section);
    // loaded calls the view only when data exists. Without data it shows kReadingSettings while a
    // load is in flight, and kSettingsUnavailable otherwise.
    auto loaded = [&](auto view) -> Element {
        if (data) return view(app, *data);
        return empty_state(section_load_in_flight(app) ? kReadingSettings : kSettingsUnavailable);
    };
    switch (app.section) {
        case Section::Overview: return overview_view(app, data);
        case Section::Network: return network_view(app, data);
        case Section::Behavior: return system_features_view(app, data);
        case Section::Streamline: return streamline_view(app, data);
        case Section::Devices: return devices_view(app, data ? *data : empty_page_data());
        case Section::FirewallTasks: return firewall_admin_view(app, data ? *data : empty_page_data());
        case Section::Personalize: return personalization_view(app, data ? *data : empty_page_data());
        case Section::WindowsLinks: return protected_links_grid(app);
        case Section::Display: return loaded(display_view);
        case Section::Audio: return loaded(sound_view);
        case Section::Apps: return loaded(apps_view);
        case Section::Power: return loaded(power_view);
        case Section::Services: return loaded(services_view);
        case Section::Accessibility: return loaded(accessibility_view);
        case Section::Privacy: return loaded(privacy_permissions_view);
        case Section::TimeUpdates: return loaded(time_updates_view);
        case Section::History: return loaded(change_journal_view);
    }
    // Reached only for a section value outside the enum.
    return empty_state(kSettingsUnavailable);
}

// The full window: the current section's page placed in the shared frame.
Element app_view(const App& app) { return window_frame(app, section_content(app)); }

// Metrics come from the window width on every build, so the layout switches between compact and
// wide as soon as the width crosses the threshold.
Element window_frame(const App& app, Element page) {
    WindowMetrics metrics = window_metrics(app.window_width);

    ui::Column main = ui::column(header(app, metrics)).spacing(12).width(Length::fill()).height(Length::fill());
    // Banners appear in a fixed order: status, display, then confirmation, all above the content
    // pane.
    if (auto b = status_banner(app)) main.push(std::move(*b));
    if (auto b = display_banner(app)) main.push(std::move(*b));
    if (auto b = confirmation_banner(app)) main.push(std::move(*b));
    main.push(content_pane(std::move(page)));

    // The stack draws the search overlay over the header, banners and content. The overlay's top
    // spacer leaves the header uncovered.
    Element main_area = ui::container(ui::stack(std::move(main), search_overlay(app, metrics)))
                            .width(Length::fill())
                            .height(Length::fill())
                            .padding({18, 16, 0, 24});
    return ui::row(sidebar(app), ui::vertical_rule(1).style(divider_style), std::move(main_area))
        .width(Length::fill())
        .height(Length::fill());
}

}  // namespace zel_app
