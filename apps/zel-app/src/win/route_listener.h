#pragma once
// The receiving side of settings routes: a thread of its own owns the message-only window of
// class "Quorvane.SettingsRoute.1" and queues each accepted route for the GUI thread, answering
// the sender at once.
#include <string>
#include <string_view>

#include "ui/channel.h"
#include "win_api/result.h"
#include "zel_app/message.h"

namespace zel_app {

// The route source of the subscription set: starts the listener thread and gives the channel's
// receiving end. A thread that cannot be started leaves the program without routes (the channel
// ends at once); senders then start a window of their own.
ui::Receiver<Message> route_listener();

// Body of the listener thread: runs `serve_routes`; nothing escapes it.
void route_thread_main(ui::Sender<Message> sender);
// Registers the class, installs the handler, creates the window and runs the message loop until
// the process ends; the Windows error that stopped it otherwise.
win_api::Status serve_routes(ui::Sender<Message> sender);
// The handler: queues `Message::OpenSettingRoute` without waiting; false once nobody receives.
bool route_to_message(const ui::Sender<Message>& sender, const std::string& route);
// Which routes are handed on: the settings-catalogue ids and "privacy." with a capability key, the
// ids the window can open.
bool is_known_route(std::string_view route);

}  // namespace zel_app
