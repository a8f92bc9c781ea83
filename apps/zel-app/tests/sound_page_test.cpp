// The Sound page over the fixture machine: default-device cards, role buttons, the volume block
// and the mixer, with what each control sends and when it is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_world.h"
#include "harness.h"
#include "page_probe.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/pages.h"
#include "zel_app/system_pages.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;

namespace {

// A Harness over the fixture backend opened on "audio.devices", with a 1160 by 2400 screen. data()
// reads the Audio section snapshot afresh each call, so it reflects messages sent before the call.
struct Page {
    Harness h{std::make_shared<zel_fixture::FixtureBackend>(), std::string("audio.devices")};
    Screen s{{1160, 2400}};

    const PageSnapshot& data() { return *section_page_data(*h.app, Section::Audio); }
    void show() { s.show(sound_view(*h.app, data())); }
    const win_api::AudioEndpoint& endpoint(std::string_view name) {
        for (const auto& e : data().audio_endpoints)
            if (e.name == name) return e;
        // A name the fixture lacks throws, which fails the test instead of returning a reference
        // to nothing.
        throw std::runtime_error("no endpoint");
    }
};

// This wraps a backend request in a Message, the form press and click_at return.
Message request(BackendRequest r) { return Message(Message::Request{std::move(r)}); }

win_api::AudioEndpoint device(bool active, bool is_default, bool comms) {
    // A render endpoint with the id "dev" whose active, default and comms flags come from the
    // arguments; the remaining fixed values are not under test here.
    return win_api::AudioEndpoint{"dev", "Device", win_api::kAudioFlowRender, active, is_default, comms, false, 50, 0.2f};
}

}  // namespace

TEST(SoundPage, FixtureShowsDefaultsMixerAndOtherDevices) {
    Page p;
    p.show();
    for (const char* text : {"OUTPUT", "Speakers (Realtek Audio)", "INPUT", "Microphone Array", "Volume mixer",
                             "Other & disabled devices", "Headset (USB Audio)", "Digital Output (S/PDIF)",
                             "Line In (Realtek Audio)", "Process 11240", "Default Comms", "Disabled"})
        EXPECT_TRUE(p.s.shows(text)) << text;
    EXPECT_FALSE(p.s.shows("No other sound devices available"));
    // Seven devices, two of them the defaults: five other-device cards, each with its Enable or Disable.
    int toggles = 0;
    for (auto* b : all_of<ui::Button>(p.s.ui().root())) {
        // The button's label is taken as the first text inside it.
        std::string label = zel_test::first_text(b);
        if (label == "Enable" || label == "Disable") ++toggles;
    }
    EXPECT_EQ(toggles, 7);
}

TEST(SoundPage, RoleElementsByDeviceStateAndGating) {
    struct Case {
        const char* name;
        bool active, is_default, comms, busy;
        std::vector<const char*> badges;
        std::optional<BackendRequest> set_default, set_comms;  // none: the button is disabled or absent
    };
    // For "comms only", the badge shows and there is no Set Comms button. For "both roles",
    // neither button exists. For the disabled device and while a change runs, both buttons exist
    // but send nothing.
    const std::vector<Case> cases = {
        {"plain", true, false, false, false, {}, BackendRequest::SetDefaultAudioDevice{"dev"},
         BackendRequest::SetDefaultCommsDevice{"dev"}},
        {"comms only", true, false, true, false, {"Default Comms"}, BackendRequest::SetDefaultAudioDevice{"dev"}, {}},
        {"both roles", true, true, true, false, {"Default", "Default Comms"}, {}, {}},
        {"disabled device", false, false, false, false, {}, {}, {}},
        {"change running", true, false, false, true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.h.app->busy = c.busy;
        // The two returned elements are shown side by side in one row, with no page around them.
        auto [role, comms] = default_device_buttons(*p.h.app, device(c.active, c.is_default, c.comms));
        p.s.show(ui::row(std::move(role), std::move(comms)).spacing(6));
        for (const char* badge : c.badges) EXPECT_TRUE(p.s.shows(badge)) << badge;
        // Set Default is missing exactly when the device is the default, and Set Comms exactly
        // when it is the comms default.
        EXPECT_EQ(p.s.button("Set Default") == nullptr, c.is_default);
        EXPECT_EQ(p.s.button("Set Comms") == nullptr, c.comms);
        if (p.s.button("Set Default")) {
            auto sent = p.s.press("Set Default");
            // When no request is expected, the button is disabled and its press returns an empty
            // list.
            EXPECT_EQ(sent, c.set_default ? std::vector<Message>{request(*c.set_default)} : std::vector<Message>{});
        }
        if (p.s.button("Set Comms")) {
            auto sent = p.s.press("Set Comms");
            EXPECT_EQ(sent, c.set_comms ? std::vector<Message>{request(*c.set_comms)} : std::vector<Message>{});
        }
    }
}

TEST(SoundPage, DisabledDeviceOffersEnableAndNoVolume) {
    Page p;
    const auto& spdif = p.endpoint("Digital Output (S/PDIF)");
    // A copy of the fixture's S/PDIF endpoint, marked as default so the card shows it as the
    // output default; the card is expected to offer Enable for it.
    p.s.show(audio_endpoint_card(*p.h.app, {[&] {
                                     auto d = spdif;
                                     d.is_default = true;
                                     return d;
                                 }()},
                                 win_api::kAudioFlowRender, "Output"));
    EXPECT_EQ(p.s.press("Enable"),
              std::vector<Message>{request(BackendRequest::SetAudioDeviceEnabled{spdif.id, true})});
    // The disabled device has neither a volume slider nor a "Level" text.
    EXPECT_TRUE(all_of<ui::Slider>(p.s.ui().root()).empty());
    EXPECT_FALSE(p.s.shows("Level"));
}

TEST(SoundPage, MissingDefaultsAndNoOtherDevices) {
    Page p;
    // An empty snapshot, with no endpoints and no sessions.
    PageSnapshot empty;
    p.s.show(sound_view(*p.h.app, empty));
    for (const char* text : {"OUTPUT", "No default output device", "INPUT", "No default input device",
                             "Choose a device below to make it the default.", "No other sound devices available",
                             "No audio sessions available"})
        EXPECT_TRUE(p.s.shows(text)) << text;
    // The empty mixer holds its header and the notice, no divider.
    EXPECT_TRUE(all_of<ui::Rule>(p.s.ui().root()).empty());
}

TEST(SoundPage, VolumeBlockFollowsThePendingLevelAndTheGate) {
    const std::string id = "{0.0.0.00000000}.{speakers}";
    {
        Page p;
        // With nothing pending, the level passed in, 64, is the one shown.
        p.s.show(volume_slider_row(*p.h.app, id, 64, false, 0.3f, true));
        EXPECT_TRUE(p.s.shows("64%"));
        EXPECT_TRUE(p.s.button("Apply")->disabled());  // nothing pending
        // Flipping Mute sends a SetMute request directly, without any pending step.
        EXPECT_EQ(zel_test::flip(p.s, "Mute"), std::vector<Message>{request(BackendRequest::SetMute{id, false, true})});
        auto sliders = all_of<ui::Slider>(p.s.ui().root());
        ASSERT_EQ(sliders.size(), 1u);
        // A drag to an end, then the release applies.
        auto sent = zel_test::slider_ends(p.s, *sliders[0]);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], Message(Message::VolumeDragged{id, 0, false}));
        EXPECT_EQ(sent[1], Message(Message::ApplyVolume{id, false}));
        EXPECT_EQ(sent[2], Message(Message::VolumeDragged{id, 100, false}));
    }
    {
        Page p;
        // The drag goes through the update and leaves a pending level of 30 for this device, which
        // overrides the 64 passed in.
        p.h.send(Message::VolumeDragged{id, 30, false});
        p.s.show(volume_slider_row(*p.h.app, id, 64, false, 0.3f, true));
        EXPECT_TRUE(p.s.shows("30%"));
        EXPECT_EQ(p.s.press("Apply"), std::vector<Message>{Message(Message::ApplyVolume{id, false})});
        // A pending value of a session of the same id is another target.
        p.s.show(volume_slider_row(*p.h.app, "other", 64, false, 0.3f, true));
        EXPECT_TRUE(p.s.button("Apply")->disabled());
    }
    {
        Page p;
        p.h.app->pending_volumes[{id, false}] = 130;  // shown capped
        p.h.app->busy = true;
        // The last argument is false here, and the row draws progress bars where a slider would
        // be.
        p.s.show(volume_slider_row(*p.h.app, id, 64, false, 0.3f, false));
        EXPECT_TRUE(p.s.shows("100%"));
        EXPECT_TRUE(all_of<ui::Slider>(p.s.ui().root()).empty());  // a bar in the slider's place
        EXPECT_EQ(all_of<ui::ProgressBar>(p.s.ui().root()).size(), 2u);
        EXPECT_TRUE(p.s.button("Apply")->disabled());
        // While busy, flipping Mute sends nothing.
        EXPECT_TRUE(zel_test::flip(p.s, "Mute").empty());
    }
}

TEST(SoundPage, PeakClampAndTone) {
    struct Case {
        float peak, shown;
        Tone tone;
    };
    // A peak above 0.9 is a Warning, while 0.9 itself is still a Success. NaN and infinity both
    // show as 0, not 1. 1.7 is clamped to 1 and warns, and -0.2 is raised to 0.
    for (Case c : {Case{0.95f, 0.95f, Tone::Warning}, Case{0.9f, 0.9f, Tone::Success}, Case{NAN, 0, Tone::Success},
                   Case{INFINITY, 0, Tone::Success}, Case{1.7f, 1, Tone::Warning}, Case{-0.2f, 0, Tone::Success}}) {
        EXPECT_EQ(clamped_peak(c.peak), c.shown) << c.peak;
        EXPECT_EQ(peak_tone(clamped_peak(c.peak)), c.tone) << c.peak;
    }
}

TEST(SoundPage, MixerRowsAreSessionTargets) {
    Page p;
    PageSnapshot data;
    // Sessions a and b share an app name but are separate rows; c has no name and is shown as
    // "Process 4242".
    data.audio_sessions = {win_api::AudioSession{"a", "Web Browser", 10, 40, 0.1f, false},
                           win_api::AudioSession{"b", "Web Browser", 10, 70, 0.95f, true},
                           win_api::AudioSession{"c", "", 4242, 20, 0.0f, false}};
    // A pending 55 for session b, marked by the true flag.
    p.h.send(Message::VolumeDragged{"b", 55, true});
    // A pending 12 for a device with id "a", so session a still shows its own 40%.
    p.h.send(Message::VolumeDragged{"a", 12, false});  // a device of the same id: not the session
    p.s.show(sound_view(*p.h.app, data));
    EXPECT_TRUE(p.s.shows("Process 4242"));
    EXPECT_TRUE(p.s.shows("40%"));
    EXPECT_TRUE(p.s.shows("55%"));
    // Two rows of one app, each with its own slider; every mixer row behind a divider.
    EXPECT_EQ(all_of<ui::Slider>(p.s.ui().root()).size(), 3u);
    EXPECT_EQ(all_of<ui::Rule>(p.s.ui().root()).size(), 3u);
    // Only the session with a pending value can apply.
    std::vector<Message> applied;
    // Each enabled Apply is clicked; only session b's is expected to be enabled.
    for (auto* b : all_of<ui::Button>(p.s.ui().root()))
        if (zel_test::first_text(b) == "Apply" && !b->disabled())
            for (auto& m : zel_test::click_at(p.s, b->bounds().center())) applied.push_back(m);
    EXPECT_EQ(applied, std::vector<Message>{Message(Message::ApplyVolume{"b", true})});
    auto mutes = all_of<ui::Toggler>(p.s.ui().root());
    ASSERT_EQ(mutes.size(), 3u);
    // The second toggler is session b's mute, and it sends SetMute directly.
    EXPECT_EQ(zel_test::click_at(p.s, mutes[1]->bounds().center()),
              std::vector<Message>{request(BackendRequest::SetMute{"b", true, false})});
}

TEST(SoundPage, AHeldSliderKeepsItsLevelThroughLevelRefreshes) {
    Page p;
    const std::string id = "{0.0.0.00000000}.{speakers}";
    p.h.send(Message::VolumeDragged{id, 30, false});
    // Three meter ticks leave no meter request in flight, and the pending level survives all of
    // them.
    for (int i = 0; i < 3; ++i) p.h.send(Message::SoundMeterTick{});
    EXPECT_FALSE(p.h.app->sound_meter_in_flight);
    const auto& speakers = p.endpoint("Speakers (Realtek Audio)");
    // The speakers' own level, mute and peak are passed in, yet the pending 30 is what shows.
    p.s.show(volume_slider_row(*p.h.app, id, speakers.volume_percent, speakers.muted, speakers.peak, true));
    EXPECT_TRUE(p.s.shows("30%"));
    EXPECT_EQ(p.s.press("Apply"), std::vector<Message>{Message(Message::ApplyVolume{id, false})});
    // Applying starts the change; when it finishes the pending levels are dropped.
    p.h.send(Message::ApplyVolume{id, false});
    EXPECT_TRUE(p.h.app->pending_volumes.empty());
}
