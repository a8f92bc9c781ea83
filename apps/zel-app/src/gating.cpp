#include "zel_app/kit/gating.h"

#include "core_model/windows_links.h"
#include "zel_app/app.h"

namespace zel_app {

std::optional<Message> request_message(const App& app, BackendRequest request) {
    if (app.busy || app.display_trial) return std::nullopt;
    // Every kind and every elevated command has its row in `request_section`: one without an owning
    // section only opens something and skips the section check.
    std::optional<Section> owner = request_section(request);
    if (owner && !section_can_act(app, *owner)) return std::nullopt;
    return Message(Message::Request{std::move(request)});
}

std::optional<Message> open_protected_link(const App& app, std::string_view link_id) {
    for (const auto& link : core_model::windows_links())
        if (link.id == link_id) return request_message(app, BackendRequest::OpenInWindows{std::string(link.target)});
    return std::nullopt;
}

}  // namespace zel_app
