// The message constructors that widgets call with their new value.
#include <gtest/gtest.h>

#include "zel_app/kit/constructors.h"

using namespace zel_app;
using C = core_model::AdminCommand;
using R = BackendRequest;

namespace {

// Unwraps a Message::Request to its backend request. The message must hold that alternative,
// because the pointer from get_if is dereferenced without a check.
const BackendRequest& request_of(const Message& m) { return m.get_if<Message::Request>()->request; }

// Goes two levels down: the message must be a Request, and its request an R::Elevated. The admin
// command is returned by reference into m.
const C& command_of(const Message& m) { return request_of(m).get_if<R::Elevated>()->command; }

}  // namespace

// Each draft constructor takes two calls. The first takes the current record and a member pointer.
// The callable it returns takes the widget's new value and yields a message carrying a full copy
// of the record with only that member replaced.
TEST(MessageConstructors, DraftsAreSentWholeWithOnlyTheEditedFieldChanged) {
    PowerPlanDraft plan;
    plan.ac_display_timeout_sec = 300;
    plan.ac_max_cpu_percent = 100;
    // Only dc_max_cpu_percent becomes 80. The ac fields set above must come back unchanged, which
    // the comparison with expected checks.
    Message m = plan_draft_changed(plan, &PowerPlanDraft::dc_max_cpu_percent)(80);
    PowerPlanDraft expected = plan;
    expected.dc_max_cpu_percent = 80;
    EXPECT_EQ(m.get_if<Message::PlanDraftChanged>()->draft, expected);

    StaticIpv4Draft ip{"10.0.0.5", "10.0.0.1", 24};
    m = static_ipv4_draft_changed(7, ip, &StaticIpv4Draft::gateway)("10.0.0.254");
    const auto* changed = m.get_if<Message::StaticIpv4DraftChanged>();
    EXPECT_EQ(changed->interface_index, 7u);
    EXPECT_EQ(changed->draft, (StaticIpv4Draft{"10.0.0.5", "10.0.0.254", 24}));

    // Channel index 1 is the second component, so {10, 20, 30} with 200 becomes {10, 200, 30}.
    m = solid_color_changed({10, 20, 30}, 1)(200);
    EXPECT_EQ(*m.get_if<Message::SolidColorChanged>(), (Message::SolidColorChanged{10, 200, 30}));

    win_api::AccessibilitySettings a11y;
    m = accessibility_toggle_changed(a11y, &win_api::AccessibilitySettings::sticky_keys)(true);
    EXPECT_TRUE(m.get_if<Message::AccessibilityDraftChanged>()->settings.sticky_keys);
    // A default AccessibilitySettings reads text_scale_percent 100, and that value survives the
    // toggle untouched.
    EXPECT_EQ(m.get_if<Message::AccessibilityDraftChanged>()->settings.text_scale_percent, 100u);

    m = deadzone_changed("pad-1", 2)(300);  // a percent beyond a byte is held at 255
    EXPECT_EQ(*m.get_if<Message::DeadzoneChanged>(), (Message::DeadzoneChanged{"pad-1", 2, 255}));
}

TEST(MessageConstructors, TogglesBuildTheirRequestWithTheNewState) {
    // Developer mode alone: the other two switches are absent, not false.
    Message m = developer_mode_toggle()(true);
    EXPECT_EQ(*command_of(m).get_if<C::SetDeveloperOptions>(), (C::SetDeveloperOptions{true, std::nullopt, std::nullopt}));
    m = long_paths_toggle()(false);
    EXPECT_EQ(*command_of(m).get_if<C::SetDeveloperOptions>(), (C::SetDeveloperOptions{std::nullopt, false, std::nullopt}));

    // An application's audio session is always a session.
    EXPECT_TRUE(request_of(app_mute_toggle("app-7")(true)).get_if<R::SetMute>()->session);
    EXPECT_TRUE(app_volume_dragged("app-7")(55).get_if<Message::VolumeDragged>()->session);
    EXPECT_EQ(app_volume_dragged("app-7")(55).get_if<Message::VolumeDragged>()->level, 55u);

    // A Personalize switch turned off sends its option with the value 0.
    m = solid_color_option_toggle(&animations_option)(false);
    // A switch turned off sends its option kind with value 0. Turned on, it builds the same
    // request as calling the option function with 1 directly.
    auto option = request_of(m).get_if<R::ApplySolidColor>()->option;
    EXPECT_EQ(option.kind, win_api::PersonalizationOption::Animations);
    EXPECT_EQ(option.value, 0);
    EXPECT_EQ(solid_color_option_toggle(&accent_on_taskbar_option)(true), Message(Message::Request{R::ApplySolidColor{
                                                                              accent_on_taskbar_option(1)}}));

    // Requests with several flags keep the others as they were drawn.
    R::SetNotificationsEnabled current{true, false, true};
    // Only lock_screen flips to true. The first and third flags are copied from current.
    m = request_flag_toggle(current, &R::SetNotificationsEnabled::lock_screen)(true);
    EXPECT_EQ(*request_of(m).get_if<R::SetNotificationsEnabled>(), (R::SetNotificationsEnabled{true, true, true}));
    win_api::MultitaskingSettings multitasking;
    multitasking.alt_tab_filter = 1;
    // The alt_tab_filter of 1 set beforehand must survive the clipboard_history toggle.
    m = multitasking_toggle(multitasking, &win_api::MultitaskingSettings::clipboard_history)(true);
    EXPECT_TRUE(request_of(m).get_if<R::SetMultitasking>()->settings.clipboard_history);
    EXPECT_EQ(request_of(m).get_if<R::SetMultitasking>()->settings.alt_tab_filter, 1u);

    m = firewall_profile_toggle("Public")(false);
    EXPECT_EQ(*command_of(m).get_if<C::SetFirewallProfileEnabled>(), (C::SetFirewallProfileEnabled{"Public", false}));
}

TEST(MessageConstructors, PlainHandlersCarryTheValue) {
    EXPECT_EQ(text_message<Message::ListSearchChanged>()("spool"), Message(Message::ListSearchChanged{"spool"}));
    EXPECT_EQ(toggle_message<Message::ProxyEnabledToggled>()(true), Message(Message::ProxyEnabledToggled{true}));
    // A negative brightness is raised to 0 before the message is built.
    EXPECT_EQ(display_brightness_changed()(-5), Message(Message::DisplayBrightnessChanged{0}));
}
