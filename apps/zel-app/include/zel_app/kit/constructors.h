#pragma once
// Message constructors: how each widget turns its new value into one `Message`. A view builds the
// constructor where it builds the widget, capturing what the message needs besides the value (a
// key, an index, the current draft), and hands it to the widget as its handler:
//
//   ui::text_input("Name", app.system_env_name).on_input(text_message<Message::SystemEnvNameChanged>())
//   ui::toggler(on).on_toggle(privacy_permission_toggle(permission.key))
//
// A constructor copies every text it puts into a message when it is called, so a message never
// refers to view data; it changes nothing and always returns exactly one message.
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

#include "core_model/admin_command.h"
#include "ui/text_editor.h"
#include "zel_app/backend_request.h"
#include "zel_app/message.h"

namespace zel_app {

using TextHandler = std::function<Message(std::string)>;
using ToggleHandler = std::function<Message(bool)>;
using SliderHandler = std::function<Message(int)>;
using EditorHandler = std::function<Message(ui::EditorAction)>;
// One byte to one personalization value to write.
using OptionMaker = win_api::PersonalizationOption (*)(std::uint8_t);

// ---- Plain: the value is the whole payload -----------------------------------------------------
// Text inputs: `Message::GlobalSearchChanged`, `Message::ListSearchChanged`, the Overview names and
// values, the disk scan path and filter, the proxy server and bypass, the GPU app path, the new
// plan name and the wallpaper path.
template <class M>
    requires requires(std::string s) { M{std::move(s)}; }
TextHandler text_message() {
    return [](std::string text) { return Message(M{std::move(text)}); };
}
// Toggles: `Message::ProxyEnabledToggled`, `Message::ActivateNewPlanToggled`.
template <class M>
    requires requires(bool b) { M{b}; }
ToggleHandler toggle_message() {
    return [](bool value) { return Message(M{value}); };
}
EditorHandler hosts_editor_action();
SliderHandler display_brightness_changed();

// ---- Draft: a copy of the form with the one edited field replaced -----------------------------
SliderHandler plan_draft_changed(PowerPlanDraft draft, std::optional<std::uint32_t> PowerPlanDraft::*field);
SliderHandler accessibility_value_changed(win_api::AccessibilitySettings draft,
                                          std::uint32_t win_api::AccessibilitySettings::*field);
ToggleHandler accessibility_toggle_changed(win_api::AccessibilitySettings draft,
                                           bool win_api::AccessibilitySettings::*field);
SliderHandler input_value_changed(win_api::InputSettings draft, std::uint32_t win_api::InputSettings::*field);
ToggleHandler input_toggle_changed(win_api::InputSettings draft, bool win_api::InputSettings::*field);
ToggleHandler update_policy_p2p_toggled(UpdatePolicyDraft draft);
TextHandler firewall_rule_draft_changed(FirewallRuleDraft draft, std::string FirewallRuleDraft::*field);
TextHandler static_ipv4_draft_changed(std::uint32_t interface_index, StaticIpv4Draft draft,
                                      std::string StaticIpv4Draft::*field);
TextHandler custom_dns_changed(std::uint32_t interface_index);
// `field`: 0 left inner, 1 right inner, 2 outer ceiling, 3 trigger threshold; the percent as a byte.
SliderHandler deadzone_changed(std::string controller_key, std::uint8_t field);
// `channel` 0, 1 or 2 of the current colour replaced by the value.
SliderHandler solid_color_changed(std::array<std::uint8_t, 3> color, unsigned channel);
SliderHandler volume_dragged(std::string target_id, bool session);
// An application's audio session: always a session, whatever the record says.
SliderHandler app_volume_dragged(std::string target_id);

// ---- Request: a toggle that starts a change at once -------------------------------------------
ToggleHandler firewall_profile_toggle(std::string profile);
ToggleHandler firewall_rule_toggle(core_model::FirewallRuleSelector selector);
ToggleHandler remote_desktop_toggle();
ToggleHandler hags_toggle();
ToggleHandler hibernate_toggle();
// Developer options with only developer mode (long paths) present; the other switches absent.
ToggleHandler developer_mode_toggle();
ToggleHandler long_paths_toggle();
ToggleHandler app_notifications_toggle(std::string app_key);
ToggleHandler privacy_permission_toggle(std::string capability_key);
ToggleHandler mute_toggle(std::string target_id, bool session);
ToggleHandler app_mute_toggle(std::string target_id);
ToggleHandler hdr_toggle(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t target_id);
ToggleHandler storage_sense_toggle();
ToggleHandler personalization_toggle(PersonalizeToggle toggle);
ToggleHandler solid_color_option_toggle(OptionMaker option);
ToggleHandler startup_toggle(std::string id, std::string name);
ToggleHandler bluetooth_radio_toggle();
ToggleHandler multitasking_toggle(win_api::MultitaskingSettings current, bool win_api::MultitaskingSettings::*field);
// One flag of a request that carries several (typing options, the three notification switches, the
// three gaming switches): the current request with that flag replaced.
template <class Request>
    requires std::constructible_from<BackendRequest, Request>
ToggleHandler request_flag_toggle(Request current, bool Request::*field) {
    return [current = std::move(current), field](bool on) {
        Request request = current;
        request.*field = on;
        return Message(Message::Request{BackendRequest(std::move(request))});
    };
}

// ---- Option: one byte to the value of a Personalize switch ------------------------------------
win_api::PersonalizationOption taskbar_auto_hide_option(std::uint8_t value);
win_api::PersonalizationOption taskbar_end_task_option(std::uint8_t value);
win_api::PersonalizationOption show_seconds_in_clock_option(std::uint8_t value);
win_api::PersonalizationOption start_recommendations_option(std::uint8_t value);
win_api::PersonalizationOption lock_screen_tips_option(std::uint8_t value);
win_api::PersonalizationOption animations_option(std::uint8_t value);
win_api::PersonalizationOption accent_on_title_bars_option(std::uint8_t value);
win_api::PersonalizationOption accent_on_taskbar_option(std::uint8_t value);

}  // namespace zel_app
