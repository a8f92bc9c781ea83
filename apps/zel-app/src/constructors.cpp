/*
 * Builds the callbacks that widgets use to turn user input into app Messages. Each factory returns
 * a lambda that captures the current draft, key or target by value. Draft factories copy the
 * captured draft when the widget fires, set one member through a pointer-to-member and send the
 * whole draft, so every message carries a full state built on the snapshot taken when the handler
 * was made. Setting toggles wrap their command in a Request, or an Elevated request for admin
 * commands, and these messages then reach the change gate. Slider integers pass through clamps
 * before they go into unsigned fields.
 */
#include "zel_app/kit/constructors.h"

#include <algorithm>

namespace zel_app {

namespace {

using C = core_model::AdminCommand;
using R = BackendRequest;
using Option = win_api::PersonalizationOption;

// Wraps a backend request in a Request message. elevated additionally wraps an admin command in an
// Elevated request first.
Message request(BackendRequest r) { return Message(Message::Request{std::move(r)}); }
Message elevated(C command) { return request(R::Elevated{std::move(command)}); }

// Slider values are integers; the messages carry unsigned widths of their own.
std::uint32_t to_u32(int value) { return static_cast<std::uint32_t>(std::max(value, 0)); }
// Saturates at both ends. For example, 300 becomes 255 and -5 becomes 0. to_u32 only clamps
// negatives to 0.
std::uint8_t to_u8(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Builds a personalization option from a kind and a raw byte value. The named option builders at
// the end of this file use it.
Option option_of(Option::Kind kind, std::uint8_t value) {
    Option option;
    option.kind = kind;
    option.value = value;
    return option;
}

}  // namespace

EditorHandler hosts_editor_action() {
    return [](const ui::EditorAction& action) {
        Message::HostsEditorAction message;
        message.action = action;
        return Message(std::move(message));
    };
}

SliderHandler display_brightness_changed() {
    return [](int percent) { return Message(Message::DisplayBrightnessChanged{to_u32(percent)}); };
}

// The field is optional, so any slider move makes it engaged. For example, a value of -3 stores 0,
// not an empty value.
SliderHandler plan_draft_changed(PowerPlanDraft draft, std::optional<std::uint32_t> PowerPlanDraft::*field) {
    return [draft = std::move(draft), field](int value) {
        PowerPlanDraft next = draft;
        next.*field = to_u32(value);
        return Message(Message::PlanDraftChanged{std::move(next)});
    };
}

SliderHandler accessibility_value_changed(win_api::AccessibilitySettings draft,
                                          std::uint32_t win_api::AccessibilitySettings::*field) {
    return [draft, field](int value) {
        auto next = draft;
        next.*field = to_u32(value);
        return Message(Message::AccessibilityDraftChanged{next});
    };
}

ToggleHandler accessibility_toggle_changed(win_api::AccessibilitySettings draft,
                                           bool win_api::AccessibilitySettings::*field) {
    return [draft, field](bool on) {
        auto next = draft;
        next.*field = on;
        return Message(Message::AccessibilityDraftChanged{next});
    };
}

SliderHandler input_value_changed(win_api::InputSettings draft, std::uint32_t win_api::InputSettings::*field) {
    return [draft, field](int value) {
        auto next = draft;
        next.*field = to_u32(value);
        return Message(Message::InputDraftChanged{next});
    };
}

ToggleHandler input_toggle_changed(win_api::InputSettings draft, bool win_api::InputSettings::*field) {
    return [draft, field](bool on) {
        auto next = draft;
        next.*field = on;
        return Message(Message::InputDraftChanged{next});
    };
}

ToggleHandler update_policy_p2p_toggled(UpdatePolicyDraft draft) {
    return [draft](bool on) {
        auto next = draft;
        next.delivery_opt_p2p = on;
        return Message(Message::UpdatePolicyDraftChanged{next});
    };
}

TextHandler firewall_rule_draft_changed(FirewallRuleDraft draft, std::string FirewallRuleDraft::*field) {
    return [draft = std::move(draft), field](std::string text) {
        FirewallRuleDraft next = draft;
        next.*field = std::move(text);
        return Message(Message::FirewallRuleDraftChanged{std::move(next)});
    };
}

TextHandler static_ipv4_draft_changed(std::uint32_t interface_index, StaticIpv4Draft draft,
                                      std::string StaticIpv4Draft::*field) {
    return [interface_index, draft = std::move(draft), field](std::string text) {
        StaticIpv4Draft next = draft;
        next.*field = std::move(text);
        return Message(Message::StaticIpv4DraftChanged{interface_index, std::move(next)});
    };
}

TextHandler custom_dns_changed(std::uint32_t interface_index) {
    return [interface_index](std::string text) {
        return Message(Message::CustomDnsChanged{std::move(text), interface_index});
    };
}

// The field selector is passed through unchanged, and the percent is saturated to 0–255.
SliderHandler deadzone_changed(std::string controller_key, std::uint8_t field) {
    return [controller_key = std::move(controller_key), field](int percent) {
        return Message(Message::DeadzoneChanged{controller_key, field, to_u8(percent)});
    };
}

// An out-of-range channel leaves the colour as it was, but a message is still sent. For example,
// channel 1 with value 300 sends the captured red, 255 and the captured blue.
SliderHandler solid_color_changed(std::array<std::uint8_t, 3> color, unsigned channel) {
    return [color, channel](int value) {
        auto next = color;
        if (channel < next.size()) next[channel] = to_u8(value);
        return Message(Message::SolidColorChanged{next[0], next[1], next[2]});
    };
}

SliderHandler volume_dragged(std::string target_id, bool session) {
    return [target_id = std::move(target_id), session](int level) {
        return Message(Message::VolumeDragged{target_id, to_u32(level), session});
    };
}

// App volume sliders always address a session, not a device.
SliderHandler app_volume_dragged(std::string target_id) { return volume_dragged(std::move(target_id), true); }

ToggleHandler firewall_profile_toggle(std::string profile) {
    return [profile = std::move(profile)](bool on) { return elevated(C::SetFirewallProfileEnabled{profile, on}); };
}

ToggleHandler firewall_rule_toggle(core_model::FirewallRuleSelector selector) {
    return [selector = std::move(selector)](bool on) { return elevated(C::SetFirewallRuleEnabled{selector, on}); };
}

ToggleHandler remote_desktop_toggle() {
    return [](bool on) { return elevated(C::SetRemoteDesktopEnabled{on}); };
}

ToggleHandler hags_toggle() {
    return [](bool on) { return elevated(C::SetHagsEnabled{on}); };
}

ToggleHandler hibernate_toggle() {
    return [](bool on) { return elevated(C::SetHibernateEnabled{on}); };
}

ToggleHandler developer_mode_toggle() {
    // Only the first setting is set here; std::nullopt leaves the other two unchanged. The
    // long-paths toggle below sets only the second.
    return [](bool on) { return elevated(C::SetDeveloperOptions{on, std::nullopt, std::nullopt}); };
}

ToggleHandler long_paths_toggle() {
    return [](bool on) { return elevated(C::SetDeveloperOptions{std::nullopt, on, std::nullopt}); };
}

ToggleHandler app_notifications_toggle(std::string app_key) {
    return [app_key = std::move(app_key)](bool on) { return request(R::SetAppNotifications{app_key, on}); };
}

ToggleHandler privacy_permission_toggle(std::string capability_key) {
    return [capability_key = std::move(capability_key)](bool allow) {
        return request(R::SetPrivacyPermission{capability_key, allow});
    };
}

ToggleHandler mute_toggle(std::string target_id, bool session) {
    return [target_id = std::move(target_id), session](bool muted) {
        return request(R::SetMute{target_id, session, muted});
    };
}

ToggleHandler app_mute_toggle(std::string target_id) { return mute_toggle(std::move(target_id), true); }

ToggleHandler hdr_toggle(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t target_id) {
    // The adapter LUID parts and the target are captured by value and passed through unchanged.
    return [=](bool on) { return request(R::SetHdr{adapter_luid_low, adapter_luid_high, target_id, on}); };
}

ToggleHandler storage_sense_toggle() {
    return [](bool on) { return request(R::SetStorageSense{on}); };
}

ToggleHandler personalization_toggle(PersonalizeToggle toggle) {
    return [toggle](bool on) { return request(R::SetPersonalizationOption{toggle, on}); };
}

ToggleHandler solid_color_option_toggle(OptionMaker option) {
    // The option builder receives 1 for on and 0 for off.
    return [option](bool on) { return request(R::ApplySolidColor{option(on ? 1 : 0)}); };
}

ToggleHandler startup_toggle(std::string id, std::string name) {
    return [id = std::move(id), name = std::move(name)](bool on) { return request(R::SetStartupEnabled{id, name, on}); };
}

ToggleHandler bluetooth_radio_toggle() {
    return [](bool on) { return request(R::SetBluetoothRadio{on}); };
}

// The whole multitasking settings struct is sent as a direct request, with one flag flipped,
// rather than as a draft message.
ToggleHandler multitasking_toggle(win_api::MultitaskingSettings current, bool win_api::MultitaskingSettings::*field) {
    return [current, field](bool on) {
        auto next = current;
        next.*field = on;
        return request(R::SetMultitasking{next});
    };
}

// Each builder pairs its option kind with the given byte. solid_color_option_toggle passes these
// as its option maker.
Option taskbar_auto_hide_option(std::uint8_t value) { return option_of(Option::TaskbarAutoHide, value); }
Option taskbar_end_task_option(std::uint8_t value) { return option_of(Option::TaskbarEndTask, value); }
Option show_seconds_in_clock_option(std::uint8_t value) { return option_of(Option::ShowSecondsInClock, value); }
Option start_recommendations_option(std::uint8_t value) { return option_of(Option::StartRecommendations, value); }
Option lock_screen_tips_option(std::uint8_t value) { return option_of(Option::LockScreenTips, value); }
Option animations_option(std::uint8_t value) { return option_of(Option::Animations, value); }
Option accent_on_title_bars_option(std::uint8_t value) { return option_of(Option::AccentOnTitleBars, value); }
Option accent_on_taskbar_option(std::uint8_t value) { return option_of(Option::AccentOnTaskbar, value); }

}  // namespace zel_app
