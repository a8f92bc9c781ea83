#include "zel_app/kit/gating.h"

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

}  // namespace zel_app
