/*
 * Builds the app's subscription set from the App state passed in and maps raw keyboard events to
 * search shortcuts. Each timer is added only while its condition holds. For example, the
 * controller poll runs only on the Devices page's game controllers tab, and the deadzone save runs
 * only while deadzones are dirty. The route stream, keyboard, close-request and resize
 * subscriptions are added every time, and all of them are returned as one batch.
 */
#include "zel_app/subscriptions.h"

#include <utility>
#include <vector>

namespace zel_app {

ui::Subscription app_subscription(const App& app, const RouteSource& routes) {
    std::vector<ui::Subscription> set;
    if (app.display_trial) set.push_back(ui::Subscription::every(kDisplayTrialTickPeriod, Message(Message::DisplayTrialTick{})));
    if (app.section == Section::Audio)
        set.push_back(ui::Subscription::every(kSoundMeterPeriod, Message(Message::SoundMeterTick{})));
    if (app.section == Section::Devices && app.devices_tab == DevicesTab::GameControllers)
        set.push_back(ui::Subscription::every(kControllerPollPeriod, Message(Message::ControllerPollTick{})));
    if (app.deadzones_dirty)
        set.push_back(ui::Subscription::every(kDeadzoneSavePeriod, Message(Message::SaveDeadzonesTick{})));
    if (running_refresh_due(app))
        set.push_back(ui::Subscription::every(kRunningRefreshPeriod, Message(Message::StreamlineRunningTick{})));
    if (app.disk_scan.running)
        set.push_back(ui::Subscription::every(kDiskScanPollPeriod, Message(Message::DiskScanTick{})));

    // The route stream hands each routed Message on unchanged; kRouteSourceIdentity is the
    // identity given for this stream.
    set.push_back(ui::Subscription::stream(kRouteSourceIdentity, routes, [](Message route) { return route; }));
    set.push_back(ui::Subscription::on_keyboard(shortcut_message));
    set.push_back(ui::Subscription::on_close_requested(Message(Message::CloseRequested{kMainWindow})));
    set.push_back(ui::Subscription::on_resize([](ui::Size size) { return Message(Message::WindowWidthChanged{size.width}); }));
    return ui::Subscription::batch(std::move(set));
}

// Only key presses yield a message. Escape gives ClearGlobalSearch, and Ctrl with the single
// letter k or K gives FocusGlobalSearch. Any other named key, any other text, and every non-press
// event give nullopt. The event status is ignored.
std::optional<Message> shortcut_message(const ui::Event& event, ui::EventStatus) {
    const auto* press = std::get_if<ui::keyboard::Pressed>(&event);
    if (!press) return std::nullopt;
    if (const auto* named = std::get_if<ui::NamedKey>(&press->key)) {
        if (*named == ui::NamedKey::Escape) return Message(Message::ClearGlobalSearch{});
        return std::nullopt;
    }
    // A press whose key is not a NamedKey is read as its text form.
    const auto& text = std::get<std::string>(press->key);
    if (press->modifiers.ctrl && text.size() == 1 && (text[0] == 'k' || text[0] == 'K'))
        return Message(Message::FocusGlobalSearch{});
    return std::nullopt;
}

}  // namespace zel_app
