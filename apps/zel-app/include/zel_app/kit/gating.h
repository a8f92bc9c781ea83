#pragma once
// Request gating: the message of every control that starts a change. No message draws the control
// disabled: while a change runs, while a display trial is pending, and while the section owning the
// request cannot act (`section_can_act`). Requests that only open something skip the section check.
// The update function checks again when the message arrives, so a stale message is harmless.
//
// A control whose request needs the confirmation step builds `Message::RequestConfirmation` itself
// and is enabled while `section_can_act` holds.
#include <optional>
#include <string_view>

#include "zel_app/backend_request.h"
#include "zel_app/message.h"

namespace zel_app {

struct App;

std::optional<Message> request_message(const App& app, BackendRequest request);

// The message of a button that opens one of the Windows links (by its id, exactly as in the links
// table) in Windows; none for an id the table does not have, or while requests are refused.
std::optional<Message> open_protected_link(const App& app, std::string_view link_id);

}  // namespace zel_app
