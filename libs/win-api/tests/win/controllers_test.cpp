#include "win_api/controllers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core_model/text.h"
#include "text_shapes.h"
#include "win/xinput_calls.h"
#include "win_api/reg.h"
#include "win_test_util.h"

namespace {

std::string module_path(HMODULE module) {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
    return win_api::wide_to_string(buffer, n);
}

std::string system_folder() {
    wchar_t buffer[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return win_api::wide_to_string(buffer, n);
}

TEST(ControllersWindows, XInputLoadsOnceFromTheSystemFolder) {
    const win_api::XInputCalls& calls = win_api::loaded_xinput();
    ASSERT_TRUE(calls.available());
    EXPECT_EQ(&calls, &win_api::loaded_xinput());
    const std::string path = module_path(calls.module);
    EXPECT_TRUE(core_model::eq_ignore_ascii_case(path.substr(0, path.find_last_of('\\')), system_folder())) << path;
    EXPECT_NE(calls.set_state, nullptr);
}

TEST(ControllersWindows, NoControllersGiveEmptyAnswers) {
    // The test machines have no game controllers attached.
    for (std::uint32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(win_api::read_xinput_pad(slot), std::nullopt) << slot;
    EXPECT_TRUE(win_api::collect_xinput_pads().empty());
    EXPECT_TRUE(win_api::collect_winmm_joysticks().empty());
    EXPECT_EQ(win_api::read_winmm_joystick(0), std::nullopt);
    auto list = win_api::list_game_controllers();
    ASSERT_TRUE(list) << list.error();
    EXPECT_TRUE(list->empty());
}

TEST(ControllersWindows, RumbleOnAnEmptySlotFailsAndLetsTheNextTestRun) {
    EXPECT_EQ(win_api::rumble_controller(4).error(), win_api::kXInputSlotRange);
    for (int round = 0; round < 2; ++round) {
        auto status = win_api::rumble_controller(0);
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(win_test::is_windows_error_text(status.error())) << status.error();
        EXPECT_NE(status.error().find("(0x8007048F)"), std::string::npos) << status.error();  // not connected
    }
    ASSERT_TRUE(win_api::rumble_lock().try_lock());
    win_api::rumble_lock().unlock();
}

// Stand-in motors: every call is recorded; the start or the stop can be made to fail.
struct Motors {
    std::vector<std::pair<WORD, WORD>> calls;
    DWORD start_result = ERROR_SUCCESS;
    DWORD stop_result = ERROR_SUCCESS;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    bool lock_held_during_calls = true;
};
Motors* g_motors = nullptr;

DWORD WINAPI fake_set_state(DWORD, XINPUT_VIBRATION* vibration) {
    Motors& m = *g_motors;
    if (win_api::rumble_lock().try_lock()) {
        m.lock_held_during_calls = false;
        win_api::rumble_lock().unlock();
    }
    m.calls.emplace_back(vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed);
    const bool starting = vibration->wLeftMotorSpeed != 0;
    if (starting) {
        if (m.start_result != ERROR_SUCCESS) return m.start_result;
        if (m.running.fetch_add(1) != 0) m.overlapped = true;
        return ERROR_SUCCESS;
    }
    m.running.fetch_sub(1);
    return m.stop_result;
}

DWORD WINAPI fake_get_state(DWORD, XINPUT_STATE*) { return ERROR_DEVICE_NOT_CONNECTED; }

win_api::XInputCalls fake_calls() {
    win_api::XInputCalls calls;
    calls.get_state = fake_get_state;
    calls.set_state = fake_set_state;
    return calls;
}

bool lock_is_free() {
    if (!win_api::rumble_lock().try_lock()) return false;
    win_api::rumble_lock().unlock();
    return true;
}

TEST(ControllersWindows, RumbleRunsTheMotorsThenStopsThemUnderTheLock) {
    Motors motors;
    g_motors = &motors;
    auto status = win_api::rumble_with(fake_calls(), 2);
    EXPECT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(motors.calls, (std::vector<std::pair<WORD, WORD>>{{32000, 24000}, {0, 0}}));
    EXPECT_TRUE(motors.lock_held_during_calls);
    EXPECT_TRUE(lock_is_free());
}

TEST(ControllersWindows, RumbleFailuresReleaseTheLock) {
    Motors refused;
    g_motors = &refused;
    refused.start_result = ERROR_DEVICE_NOT_CONNECTED;
    auto start = win_api::rumble_with(fake_calls(), 0);
    EXPECT_NE(start.error().find("(0x8007048F)"), std::string::npos) << start.error();
    EXPECT_EQ(refused.calls.size(), 1u);  // a failed start leaves the motors alone
    EXPECT_TRUE(lock_is_free());

    Motors stuck;
    g_motors = &stuck;
    stuck.stop_result = ERROR_GEN_FAILURE;
    auto stop = win_api::rumble_with(fake_calls(), 0);
    EXPECT_NE(stop.error().find("(0x8007001F)"), std::string::npos) << stop.error();
    EXPECT_EQ(stuck.calls.size(), 2u);  // the stop is tried once, not again on the way out
    EXPECT_TRUE(lock_is_free());

    auto no_rumble = fake_calls();
    no_rumble.set_state = nullptr;
    EXPECT_EQ(win_api::rumble_with(no_rumble, 0).error(), win_api::kXInputRumbleUnavailable);
    EXPECT_EQ(win_api::rumble_with(win_api::XInputCalls{}, 0).error(), win_api::kXInputUnavailable);
    EXPECT_TRUE(lock_is_free());
}

TEST(ControllersWindows, ConcurrentRumbleTestsRunOneAfterTheOther) {
    Motors motors;
    g_motors = &motors;
    std::thread first([] { (void)win_api::rumble_with(fake_calls(), 0); });
    std::thread second([] { (void)win_api::rumble_with(fake_calls(), 1); });
    first.join();
    second.join();
    EXPECT_FALSE(motors.overlapped);
    ASSERT_EQ(motors.calls.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(motors.calls[i].first, i % 2 == 0 ? 32000 : 0) << i;
}

}  // namespace
