#pragma once
// What the main window listens to, as a plain function of the state: six timers that run only
// while their condition holds, routes from other processes, two shortcuts, close requests and
// resizes. Every source only produces a `Message`; the update function decides.
#include <chrono>
#include <functional>
#include <optional>

#include "ui/channel.h"
#include "ui/event.h"
#include "ui/task.h"
#include "zel_app/app.h"
#include "zel_app/message.h"

namespace zel_app {

inline constexpr std::chrono::milliseconds kDisplayTrialTickPeriod{1000};
inline constexpr std::chrono::milliseconds kSoundMeterPeriod{650};
inline constexpr std::chrono::milliseconds kControllerPollPeriod{150};
inline constexpr std::chrono::milliseconds kDeadzoneSavePeriod{400};
inline constexpr std::chrono::milliseconds kRunningRefreshPeriod{3000};
inline constexpr std::chrono::milliseconds kDiskScanPollPeriod{120};

// The identity under which the route source runs for the whole life of the window.
inline constexpr char kRouteSourceIdentity[] = "settings-routes";
// The one window of the program, as close requests name it.
inline constexpr WindowId kMainWindow = 1;

// Starts the route listener the first time the toolkit meets the route source and gives the
// receiving end of its channel.
using RouteSource = std::function<ui::Receiver<Message>()>;

// The subscription set for this state; pure, it starts nothing itself.
ui::Subscription app_subscription(const App& app, const RouteSource& routes);

// Escape (any modifiers) empties the global search; Control with the one-byte key "k" or "K"
// focuses it. Only presses count, also when a focused text input already used the key.
std::optional<Message> shortcut_message(const ui::Event& event, ui::EventStatus status);

}  // namespace zel_app
