// The Overview page's Storage Cleanup tab (the cleanup cards above the disk usage view) and its
// Environment & Credentials tab (the two variable editors and the saved credentials).
#include <string>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "overview_parts.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/overview_page.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Alignment;
using ui::Element;
using ui::Length;

namespace {

// Whole megabytes with no scaling, so 1500 becomes "1500 MB"; reclaimable_text is the one that
// switches to gigabytes.
std::string megabytes(std::uint64_t mb) { return std::to_string(mb) + " MB"; }

// A confirmed request, offered only while the Overview can act.
std::optional<Message> confirmed(const App& app, std::string prompt, BackendRequest request) {
    // This checks app.section, the section currently shown, rather than naming Section::Overview.
    // When it fails, the prompt and the request are dropped and callers get nullopt in place of a
    // message.
    if (!section_can_act(app, app.section)) return std::nullopt;
    // The backend request is not sent directly: it travels inside a RequestConfirmation together
    // with the prompt text.
    return Message(Message::RequestConfirmation{std::move(prompt), std::move(request)});
}

// A nullopt value is how the removal paths express deletion; remove_system_env_message and the
// system rows' tips build exactly this command with no value.
core_model::AdminCommand system_env_command(std::string name, std::optional<std::string> value) {
    return core_model::AdminCommand{core_model::AdminCommand::SetSystemEnvVar{std::move(name), std::move(value)}};
}

// The system form's draft as the request "Save [Admin]" sends: the name trimmed, the value as typed.
core_model::AdminCommand system_env_draft_command(const App& app) {
    // Only the name is trimmed, so name "  FOO " with value " a " sends "FOO" and " a ".
    // save_system_env_message and the refusal check in environment_credentials_tab both call this
    // builder, so the button and the refusal line always judge the same command.
    return system_env_command(std::string(core_model::trim(app.system_env_name)), app.system_env_value);
}

Element storage_summary_card(const App& app, const win_api::StorageSummary& summary) {
    // The four categories are added in megabytes. For example, 300 + 500 + 200 + 100 = 1100, which
    // reclaimable_text shows as "1.1 GB".
    const std::uint64_t reclaimable =
        summary.user_temp_mb + summary.windows_temp_mb + summary.recycle_bin_mb + summary.delivery_optimization_mb;
    // A lambda builds the toggler so that both branches below start from an identical widget. Only
    // one branch attaches the on_toggle handler.
    auto toggle = [&] { return ui::toggler(summary.storage_sense_enabled).label("Storage Sense").text_size(14); };
    // The permission is checked against Section::Overview explicitly. Without permission, the
    // toggler still shows the current Storage Sense state but has no handler.
    Element sense = section_can_act(app, Section::Overview) ? Element(toggle().on_toggle(storage_sense_toggle()))
                                                            : Element(toggle());
    return card(ui::row(ui::column(section_caption("Reclaimable space"), strong_text(reclaimable_text(reclaimable), 28),
                                   body_text("Temporary files, recycled items and update cache"))
                            .spacing(3)
                            .width(Length::fill()),
                        top_tip(std::move(sense), "Let Windows reclaim storage automatically."))
                    .spacing(12)
                    .align_y(Alignment::Center),
                true);
}

Element cleanup_grid(const App& app, const win_api::StorageSummary& summary) {
    core_model::AdminCommand clean_windows{core_model::AdminCommand::CleanWindowsTemp{}};
    // The prompt carries the live item count, so 42 items read "Permanently delete 42 items from
    // the Recycle Bin?". The two temp cleanups below go through request_message without any
    // confirmation step.
    std::optional<Message> empty_bin =
        confirmed(app, "Permanently delete " + std::to_string(summary.recycle_bin_items) + " items from the Recycle Bin?",
                  BackendRequest::EmptyRecycleBin{});
    std::vector<Element> items;
    items.push_back(cleanup_item_row(
        "User Temp", megabytes(summary.user_temp_mb), "Temporary files created by apps you run.",
        top_tip(action_button("Clean User Temp", request_message(app, BackendRequest::CleanUserTemp{})),
                "Remove temporary files from the current user's temp folder.")));
    items.push_back(cleanup_item_row(
        "Windows Temp", megabytes(summary.windows_temp_mb),
        "System-wide temporary files. Requires administrator approval.",
        top_tip(action_button("Clean Windows Temp [Admin]", request_message(app, BackendRequest::Elevated{clean_windows})),
                "Remove files from the Windows temp folder with administrator approval.")));
    items.push_back(cleanup_item_row(
        "Recycle Bin", megabytes(summary.recycle_bin_mb), "Deleted items waiting to be removed permanently.",
        ui::row(top_tip(action_button("Empty Recycle Bin", std::move(empty_bin)),
                        "Review and confirm permanent removal of recycled files."),
                body_text(std::to_string(summary.recycle_bin_items) + " items"))
            .spacing(10)
            .align_y(Alignment::Center)));
    items.push_back(cleanup_item_row("Delivery Optimization", megabytes(summary.delivery_optimization_mb),
                                     "Cached update content shared with other PCs.",
                                     top_tip(body_text("Windows manages this cache automatically."),
                                             "Delivery Optimization cache size reported by Windows.")));
    // The column count comes from overview_grid_columns given the app and 294, and the cells are
    // spaced 14 apart.
    return grid(overview_grid_columns(app, 294), std::move(items), 14);
}

// ---- Environment & Credentials ----

Element editor_input(std::string placeholder, const std::string& draft, TextHandler on_input, std::string tip) {
    // The field shows the draft stored on the App, so each keystroke has to go through on_input's
    // message and come back as the new draft.
    return top_tip(ui::text_input(std::move(placeholder), draft).padding(ui::Padding(7, 10)).on_input(std::move(on_input)),
                   std::move(tip));
}

// save may be nullopt; the Save button is then built with no message.
Element editor_panel(Element name, Element value, std::string label, std::optional<Message> save, std::string tip) {
    return panel(ui::row(std::move(name), std::move(value),
                         top_tip(action_button(std::move(label), std::move(save)).style(primary_button_style), std::move(tip)))
                     .spacing(8)
                     .align_y(Alignment::Center));
}

Element remove_button(std::string label, std::optional<Message> message, std::string tip) {
    return top_tip(action_button(std::move(label), std::move(message)).style(danger_ghost_button_style), std::move(tip));
}

// The value wraps at words or single glyphs, so a very long value such as a path list grows
// downward instead of widening the row.
Element variable_row(const win_api::EnvVar& var, Element remove) {
    return ui::row(ui::column(strong_text(var.name, 14), body_text(var.value).wrapping(ui::Wrapping::WordOrGlyph))
                       .spacing(2)
                       .width(Length::fill()),
                   std::move(remove))
        .spacing(8)
        .align_y(Alignment::Center);
}

Element credential_row(const App& app, const win_api::CredentialEntry& entry) {
    Element details = ui::column(ui::text(entry.target).wrapping(ui::Wrapping::WordOrGlyph),
                                 ui::WrappingRow(ui::elements(body_text(entry.user_name),
                                                              status_badge(entry.kind, Tone::Neutral),
                                                              body_text(entry.persistence)))
                                     .spacing(6)
                                     .line_spacing(6))
                          .spacing(4)
                          .width(Length::fill());
    // The Delete button's message comes from delete_credential_message, so deleting a credential
    // always goes through a confirmation.
    return ui::row(std::move(details), remove_button("Delete", delete_credential_message(app, entry),
                                                     "Review and delete this credential from Windows Credential Manager."))
        .spacing(8)
        .align_y(Alignment::Center);
}

// A card's rows: a divider before each entry that passes the filter, or the empty text.
template <class Entry, class Passes, class Row>
void push_rows(ui::Column& card_body, const std::vector<Entry>& entries, Passes passes, Row row, const char* empty) {
    // any is set only by an entry that passes the filter. A non-empty list whose entries are all
    // filtered out still ends with the empty text.
    bool any = false;
    for (const Entry& entry : entries) {
        if (!passes(entry)) continue;
        any = true;
        // Each divider goes before its row, which separates the first row from the editor above
        // it. No divider is added after the last row.
        card_body.push(divider());
        card_body.push(row(entry));
    }
    if (!any) card_body.push(body_text(empty));
}

}  // namespace

// 1023 MB is the largest value shown in megabytes. At 1024 the text becomes "1.0 GB", and 1536
// becomes "1.5 GB" (mb / 1024 with one decimal).
std::string reclaimable_text(std::uint64_t mb) {
    if (mb <= 1023) return megabytes(mb);
    return decimal(double(mb) / 1024, 1) + " GB";
}

Element cleanup_item_row(std::string title, std::string size, std::string description, Element action) {
    return card(ui::column(ui::row(strong_text(std::move(title), 16).width(Length::fill()),
                                   status_badge(std::move(size), Tone::Accent))
                               .spacing(8)
                               .align_y(Alignment::Center),
                           body_text(std::move(description)), std::move(action))
                    .spacing(10));
}

Element storage_cleanup_tab(const App& app, const PageSnapshot* data) {
    // Either a missing snapshot or a snapshot with no storage summary leads here. The disk usage
    // view is still shown below, and whether a load is in flight picks the message.
    if (!data || !data->storage_summary)
        return ui::column(empty_state(section_load_in_flight(app) ? "Reading Windows storage settings…"
                                                                  : "Storage cleanup information unavailable."),
                          disk_usage_view(app))
            .spacing(14);
    return ui::column(storage_summary_card(app, *data->storage_summary), cleanup_grid(app, *data->storage_summary),
                      disk_usage_view(app))
        .spacing(14);
}

std::optional<Message> save_user_env_message(const App& app) {
    // The name is trimmed before the emptiness test, so a name made only of spaces counts as
    // empty.
    std::string name(core_model::trim(app.user_env_name));
    // Without a name, Save gets no message. No other rule is checked for user variables, and the
    // value is sent untrimmed.
    if (name.empty()) return std::nullopt;
    return request_message(app, BackendRequest::SetUserEnvVar{std::move(name), app.user_env_value});
}

std::optional<Message> save_system_env_message(const App& app) {
    auto command = system_env_draft_command(app);
    // validate_admin_command yields a refusal sentence when the rules reject the command. Any
    // refusal leaves Save with no message.
    if (core_model::validate_admin_command(command)) return std::nullopt;
    return request_message(app, BackendRequest::Elevated{std::move(command)});
}

// Removing a user variable is as final as removing a system one (Overview changes keep no undo
// entry), so it asks first too: one mis-click must not lose Path or TEMP.
std::optional<Message> remove_user_env_message(const App& app, const win_api::EnvVar& var) {
    // User removals are not passed through validate_admin_command; they only go through the
    // confirmation.
    return confirmed(app, "Remove user variable " + var.name + "?", BackendRequest::SetUserEnvVar{var.name, std::nullopt});
}

std::optional<Message> remove_system_env_message(const App& app, const win_api::EnvVar& var) {
    auto command = system_env_command(var.name, std::nullopt);
    // A removal the rules refuse gets no message at all. The row then shows the refusal sentence
    // as its tip (see the system rows below).
    if (core_model::validate_admin_command(command)) return std::nullopt;
    return confirmed(app, "Remove system variable " + var.name + "?", BackendRequest::Elevated{std::move(command)});
}

std::optional<Message> delete_credential_message(const App& app, const win_api::CredentialEntry& entry) {
    // The request identifies the credential by its target alone.
    return confirmed(app, "Delete the saved credential for " + entry.target + "?",
                     BackendRequest::DeleteCredential{entry.target});
}

// The result holds pointers into credentials, so it stays usable only while that vector is alive
// and unchanged. The query must already be lowercased by the caller.
std::vector<const win_api::CredentialEntry*> collect_matching_credentials(
    const std::vector<win_api::CredentialEntry>& credentials, std::string_view lowered_query) {
    std::vector<const win_api::CredentialEntry*> out;
    // Target, user name and kind are searched; persistence is not.
    for (const auto& c : credentials)
        if (matches_query(lowered_query, c.target) || matches_query(lowered_query, c.user_name) ||
            matches_query(lowered_query, c.kind))
            out.push_back(&c);
    return out;
}

Element environment_credentials_tab(const App& app, const PageSnapshot& data) {
    // The query is lowered once and shared by the variable filter and the credential filter.
    const std::string query = lowered_list_query(app);
    // Variables match on either their name or their value.
    auto var_passes = [&](const win_api::EnvVar& v) { return matches_query(query, v.name) || matches_query(query, v.value); };

    ui::Column user = ui::Column().spacing(10);
    user.push(section_header("User environment variables", "Apply to your account only"));
    user.push(editor_panel(editor_input("Variable name", app.user_env_name, text_message<Message::UserEnvNameChanged>(),
                                        "Enter a new name or the name of an existing user variable."),
                           editor_input("Value", app.user_env_value, text_message<Message::UserEnvValueChanged>(),
                                        "Enter the value to store for this Windows user."),
                           "Save", save_user_env_message(app), "Add or update the named user environment variable."));
    push_rows(user, data.user_env_vars, var_passes,
              [&](const win_api::EnvVar& v) {
                  return variable_row(v, remove_button("Remove", remove_user_env_message(app, v),
                                                       "Remove this variable from the current user’s environment."));
              },
              "No matching user variables.");

    ui::Column system = ui::Column().spacing(10);
    system.push(row_pair(section_header("System environment variables", "Shared by every user on this PC"),
                         status_badge("Admin", Tone::Warning)));
    system.push(editor_panel(
        editor_input("Variable name", app.system_env_name, text_message<Message::SystemEnvNameChanged>(),
                     "Enter the name of a system-wide environment variable."),
        editor_input("Value", app.system_env_value, text_message<Message::SystemEnvValueChanged>(),
                     "Enter the value to store for all Windows users."),
        "Save [Admin]", save_system_env_message(app), "Add or update this system variable with administrator approval."));
    // An empty form only leaves "Save [Admin]" disabled; a typed one the rules refuse says why.
    std::optional<std::string> save_refusal;
    // When both trimmed fields are empty, save_refusal stays empty, so an untouched or
    // whitespace-only form shows no refusal line. Typing only a value is enough to have the draft
    // validated.
    if (!core_model::trim(app.system_env_name).empty() || !core_model::trim(app.system_env_value).empty())
        save_refusal = core_model::validate_admin_command(system_env_draft_command(app));
    if (save_refusal) system.push(refusal_text(*save_refusal));
    push_rows(system, data.system_env_vars, var_passes,
              [&](const win_api::EnvVar& v) {
                  // A protected variable's removal is refused by the rules: their sentence is the tip.
                  auto refusal = core_model::validate_admin_command(system_env_command(v.name, std::nullopt));
                  return variable_row(v, remove_button("Remove [Admin]", remove_system_env_message(app, v),
                                                       refusal.value_or("Review and remove this variable for all "
                                                                        "Windows users.")));
              },
              "No matching system variables.");

    // A machine may hold thousands of saved sign-ins: they are paged like the other long lists.
    ui::Column credentials = ui::Column().spacing(10);
    credentials.push(section_header("Credential Manager", "Saved sign-ins for networks, apps and websites"));
    auto matches = collect_matching_credentials(data.credentials, query);
    if (matches.empty()) {
        credentials.push(body_text("No matching credentials."));
    } else {
        // page_window turns the match count and app.list_page into the page shown, the page count
        // and the begin/end range. Only that range is turned into rows.
        PageWindow window = page_window(matches.size(), app.list_page);
        credentials.push(paged_list_head(matches.size(), window.page, window.pages));
        for (std::size_t i = window.begin; i < window.end; ++i) {
            credentials.push(divider());
            credentials.push(credential_row(app, *matches[i]));
        }
        // Unlike push_rows, this list closes with a divider before the pager.
        credentials.push(divider());
        credentials.push(pager_row(matches.size(), window.page, window.pages));
    }

    return ui::column(list_search_box(app, "Search variables and credentials",
                                      "Filter variables by name or value and credentials by target, user or type."),
                      card(std::move(user)), card(std::move(system)), card(std::move(credentials)))
        .spacing(14);
}

}  // namespace zel_app
