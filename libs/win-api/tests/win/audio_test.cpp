/*
 * Exercises the Core Audio wrappers against whatever devices the machine has. Endpoint and session
 * lists must be well formed, and changes to unknown ids must fail with their own sentences. The
 * readers must leave a caller's single-threaded COM apartment in place. Where an active endpoint
 * exists, a volume change must read back and then be undone.
 */
#include "win_api/audio.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <thread>

namespace {

// Wine's Core Audio may offer no device at all; whatever it lists must be well formed.
TEST(WindowsAudio, EndpointsAndSessionsAsWindowsReportsThem) {
    auto endpoints = win_api::list_audio_endpoints();
    ASSERT_TRUE(endpoints) << endpoints.error();
    bool capture_seen = false;
    int render_defaults = 0;
    for (const auto& e : *endpoints) {
        EXPECT_FALSE(e.name.empty());
        EXPECT_LE(e.volume_percent, 100u);
        // Flow is render or capture only, so any value above 1 is malformed.
        EXPECT_LE(e.flow, 1u);
        if (e.flow == win_api::kAudioFlowCapture) capture_seen = true;
        // Render endpoints come first.
        if (e.flow == win_api::kAudioFlowRender) {
            EXPECT_FALSE(capture_seen);
        }
        if (e.flow == win_api::kAudioFlowRender && e.is_default) ++render_defaults;
    }
    // At most one render endpoint may be marked default.
    EXPECT_LE(render_defaults, 1);
    auto sessions = win_api::list_audio_sessions();
    ASSERT_TRUE(sessions) << sessions.error();
    for (const auto& s : *sessions) {
        EXPECT_FALSE(s.name.empty());
        EXPECT_LE(s.volume_percent, 100u);
    }
}

TEST(WindowsAudio, ChangesOfUnknownDevicesAndSessions) {
    // Length 18 keeps the embedded NUL and the "x" after it; an id holding a NUL is refused by the
    // id check before any device lookup.
    auto nul = win_api::set_endpoint_volume(std::string("{0.0.0.00000000}\0x", 18), 50);
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error(), "Invalid audio endpoint ID");
    // An unknown session name and an empty one end in the same sentence.
    for (auto status : {win_api::set_session_volume("no such session", 40), win_api::set_session_mute("", true)}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "Audio session is no longer available");
    }
    // An id that names no device: GetDevice's own error, not the id check.
    auto unknown = win_api::set_endpoint_mute("{0.0.0.00000000}.{00000000-0000-0000-0000-000000000000}", true);
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error(), "Invalid audio endpoint ID");
    // The device error must carry its HRESULT in hex, written as "(0x...)".
    EXPECT_NE(unknown.error().find("(0x"), std::string::npos) << unknown.error();
}

TEST(WindowsAudio, ReadersLeaveASingleThreadedApartmentAsItWas) {
    std::thread([] {
        // The thread sets up its own single-threaded apartment first; the readers must join it,
        // not replace or end it.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_TRUE(win_api::list_audio_endpoints());
        EXPECT_TRUE(win_api::list_audio_sessions());
        // Still this thread's apartment: a second single-threaded initialisation only counts up.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        // Two calls balance the two successful initialisations.
        CoUninitialize();
        CoUninitialize();
    }).join();
}

TEST(WindowsAudio, EndpointVolumeRoundTripWhereADeviceExists) {
    auto endpoints = win_api::list_audio_endpoints();
    ASSERT_TRUE(endpoints);
    for (const auto& e : *endpoints) {
        if (!e.active) continue;
        // Only the first active endpoint is changed, and its original volume and mute are restored
        // afterwards.
        ASSERT_TRUE(win_api::set_endpoint_volume(e.id, 37));
        auto after = win_api::list_audio_endpoints();
        ASSERT_TRUE(after);
        for (const auto& a : *after) {
            if (a.id == e.id) {
                EXPECT_EQ(a.volume_percent, 37u);
            }
        }
        ASSERT_TRUE(win_api::set_endpoint_volume(e.id, e.volume_percent));
        ASSERT_TRUE(win_api::set_endpoint_mute(e.id, e.muted));
        return;
    }
    GTEST_SKIP() << "no active audio device";
}

}  // namespace
