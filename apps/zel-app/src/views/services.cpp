// The Services page: the searchable, filterable, paged list of Windows services with their state
// and start type, and per service the start-type choice and start or stop through the helper.
#include <array>

#include "core_model/admin_validation.h"
#include "core_model/protected_lists.h"
#include "core_model/streamline_tweaks.h"
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/power_services.h"

namespace zel_app {

namespace {

using ui::Length;
using C = core_model::AdminCommand;
using core_model::eq_ignore_ascii_case;
using core_model::StreamlineTweakId;

// The label is what the pick list shows, and the keyword is what goes into the chosen message and
// the start-type command. The defaulted == compares both fields, so pending and current options
// can be compared directly.
struct StartTypeOption {
    std::string_view label;
    std::string_view keyword;
    bool operator==(const StartTypeOption&) const = default;
};
constexpr StartTypeOption kAutomatic{"Automatic", "auto"};
constexpr StartTypeOption kManual{"Manual", "manual"};
constexpr StartTypeOption kDisabled{"Disabled", "disabled"};

// The services a Streamline tweak owns: Streamline keeps their earlier start type.
struct ManagedService {
    std::string_view service_name;
    StreamlineTweakId tweak;
};
// A fixed table from service names to the Streamline tweaks that change them. Names are compared
// without regard to ASCII case.
constexpr std::array<ManagedService, 5> kManagedServices{{
    {"Fax", StreamlineTweakId::DisableFaxService},
    {"Spooler", StreamlineTweakId::DisablePrintSpooler},
    {"RetailDemo", StreamlineTweakId::DisableRetailDemo},
    {"MapsBroker", StreamlineTweakId::ManualOfflineMaps},
    {"WMPNetworkSvc", StreamlineTweakId::DisableWmpNetworkSharing},
}};

// A service counts as managed only when its name is in the table and the inspection holds a state
// for that tweak with a recorded baseline. A null inspection, a name outside the table, or a tweak
// with no state entry all give false. The first state entry for the tweak decides the result.
bool streamline_managed(const win_api::StreamlineInspection* inspection, std::string_view service_name) {
    if (!inspection) return false;
    for (const auto& managed : kManagedServices) {
        if (!eq_ignore_ascii_case(managed.service_name, service_name)) continue;
        for (const auto& state : inspection->tweaks)
            if (state.tweak_id == managed.tweak) return state.baseline.has_value();
        return false;
    }
    return false;
}

// Matches the reported start type exactly and with case. Any other text gives no option, so the
// pick list falls back to its "Startup type" placeholder.
std::optional<StartTypeOption> current_start_type(std::string_view start_type) {
    if (start_type == "Automatic") return kAutomatic;
    if (start_type == "Manual") return kManual;
    if (start_type == "Disabled") return kDisabled;
    return std::nullopt;
}

ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// A request the shared rules refuse is never offered: its button is drawn disabled with the
// refusal as its tooltip, so the reason shows before anything is sent.
struct GatedButton {
    std::optional<Message> message;
    std::string tip;
};

// There are three outcomes. With no command, the button gets no message and keeps its ordinary
// tip. A command the shared validation refuses gets no message, and the refusal text replaces the
// tip. Anything else becomes an elevated backend request.
GatedButton gated(const App& app, std::optional<C> command, std::string tip) {
    if (!command) return {std::nullopt, std::move(tip)};
    if (auto refusal = core_model::validate_admin_command(*command)) return {std::nullopt, std::move(*refusal)};
    return {request_message(app, BackendRequest::Elevated{std::move(*command)}), std::move(tip)};
}

ui::Element name_block(const win_api::ServiceInfo& service) {
    return ui::column(ui::text(service.display_name).font(semibold_font()).line_height(1.3f),
                      body_text(service.service_name + " · " + service.start_type))
        .spacing(2)
        .width(Length::fill());
}

// Badges are ordered Streamline (when managed), then the service state, then Protected (when
// protected).
ui::Element badges(const win_api::ServiceInfo& service, bool is_protected, bool managed) {
    ui::Row row = ui::row().spacing(6).align_y(ui::Alignment::Center);
    if (managed) row.push(status_badge("Streamline", Tone::Neutral));
    row.push(tip_above(status_badge(service.state, status_tone(service.state)),
                       "State reported by Windows Service Control Manager."));
    if (is_protected)
        row.push(tip_above(status_badge("Protected", Tone::Warning),
                           "Windows relies on this service. Stopping it and selecting Disabled are blocked here."));
    return row;
}

ui::Element controls(const App& app, const win_api::ServiceInfo& service, bool is_protected) {
    // Protected services are never offered Disabled. A pending "disabled" keyword for them
    // therefore matches no option and is ignored.
    std::vector<StartTypeOption> options{kAutomatic, kManual};
    if (!is_protected) options.push_back(kDisabled);
    std::optional<StartTypeOption> current = current_start_type(service.start_type);
    std::optional<StartTypeOption> pending;
    // A start type the user picked but has not applied yet is stored by service name as a keyword.
    // It is mapped back to an option only if that option is offered here.
    if (auto found = app.pending_start_types.find(service.service_name); found != app.pending_start_types.end()) {
        for (const auto& option : options)
            if (option.keyword == found->second) pending = option;
    }
    // The user's pending choice wins over the reported start type, so the pick list shows what
    // Apply would save.
    std::optional<StartTypeOption> shown = pending ? pending : current;
    auto pick = ui::pick_list(options, shown, [](const StartTypeOption& o) { return o.label; },
                              [name = service.service_name](const StartTypeOption& o) {
                                  // The service name is captured by copy, so the handler does not
                                  // depend on the service record outliving this render.
                                  return Message(Message::ServiceStartTypeChosen{name, std::string(o.keyword)});
                              })
                    .placeholder("Startup type")
                    .padding({6, 10})
                    .text_size(14)
                    .width(Length::fixed(120));

    std::optional<C> change_start_type;
    // Apply is enabled only when the pending choice differs from the current one. For example,
    // current Manual with Automatic picked yields SetServiceStartType with "auto". If the reported
    // type is unrecognised, any pending choice counts as a change.
    if (pending && pending != current)
        change_start_type = C::SetServiceStartType{service.service_name, std::string(pending->keyword)};
    GatedButton apply = gated(app, std::move(change_start_type), "Save the selected startup type with administrator approval.");

    bool running = eq_ignore_ascii_case(service.state, "Running");
    bool stopped = eq_ignore_ascii_case(service.state, "Stopped");
    std::optional<C> start_or_stop;
    // Only a Running or Stopped state, in any ASCII case, gets a command. The flag is true for a
    // stopped service, which is the case labelled Start. Other states leave the button without a
    // message.
    if (stopped || running) start_or_stop = C::SetServiceState{service.service_name, stopped};
    GatedButton start_stop =
        gated(app, std::move(start_or_stop), "Start or stop this background Windows service. Requires administrator approval.");
    // A protected service is never stopped from here, even when only its listed flag says so.
    if (running && is_protected) start_stop.message.reset();

    return ui::row(ui::row(tip_above(std::move(pick), "Choose a startup type, then apply it to save the change."),
                           tip_above(action_button("Apply [Admin]", std::move(apply.message)), std::move(apply.tip)))
                       .spacing(4)
                       .align_y(ui::Alignment::Center),
                   tip_above(action_button(running ? "Stop [Admin]" : "Start [Admin]", std::move(start_stop.message),
                                           {"Start [Admin]", "Stop [Admin]"}),
                             std::move(start_stop.tip)))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

ui::Element service_card(const App& app, const win_api::ServiceInfo& service,
                         const win_api::StreamlineInspection* inspection, bool wide) {
    // Either the service's own protected flag or an entry in the shared protected list is enough
    // to protect it.
    bool is_protected = service.is_protected || core_model::is_protected_service(service.service_name);
    bool managed = streamline_managed(inspection, service.service_name);
    // Wide layouts put name, badges and controls on one row. Narrow ones put the controls on a
    // second, right-aligned row.
    if (wide) {
        return section_card(ui::row(name_block(service), badges(service, is_protected, managed),
                                    controls(app, service, is_protected))
                                .spacing(10)
                                .align_y(ui::Alignment::Center));
    }
    return section_card(ui::column(ui::row(name_block(service), badges(service, is_protected, managed))
                                       .spacing(8)
                                       .align_y(ui::Alignment::Center),
                                   ui::row(ui::horizontal_space(), controls(app, service, is_protected)))
                            .spacing(8));
}

}  // namespace

std::vector<const win_api::ServiceInfo*> collect_matching_services(const std::vector<win_api::ServiceInfo>& services,
                                                                   const App& app, const std::string& lowered_query) {
    // The filter predicate is built once from the app's filter and the query, then applied to each
    // service. The results point into the given vector.
    ServiceFilter keep = service_filter(app, lowered_query);
    std::vector<const win_api::ServiceInfo*> out;
    for (const auto& service : services)
        if (keep(service)) out.push_back(&service);
    return out;
}

ui::Element services_view(const App& app, const PageSnapshot& data) {
    std::vector<const win_api::ServiceInfo*> matches = collect_matching_services(data.services, app, lowered_list_query(app));
    // Only the cards in the current page's range are built. The heading and the pager still report
    // the full match count.
    PageWindow window = page_window(matches.size(), app.list_page);
    const win_api::StreamlineInspection* inspection = streamline_page_data(app);
    // The width test is done once, so every card on the page uses the same layout.
    bool wide = content_width(app.window_width) >= kTwoColumnWidth;

    ui::Column page = ui::column(list_toolbar(app, "Search services", {"All", "Running", "Stopped"}),
                                 paged_list_head(matches.size(), window.page, window.pages))
                          .spacing(8);
    for (std::size_t i = window.begin; i < window.end; ++i) page.push(service_card(app, *matches[i], inspection, wide));
    page.push(pager_row(matches.size(), window.page, window.pages));
    return page;
}

}  // namespace zel_app
