#pragma once
// The XInput entry points and the rumble test over them, apart from how they were loaded, so the
// test's locking and motor stop can be driven with stand-in functions.
#include <windows.h>
#include <xinput.h>

#include <cstdint>
#include <mutex>

#include "win_api/result.h"

namespace win_api {

struct XInputCalls {
    HMODULE module = nullptr;
    decltype(&XInputGetState) get_state = nullptr;
    decltype(&XInputGetCapabilities) get_capabilities = nullptr;
    decltype(&XInputGetBatteryInformation) get_battery = nullptr;
    decltype(&XInputSetState) set_state = nullptr;
    // XInput counts as available when XInputGetState was found.
    bool available() const { return get_state != nullptr; }
};

// Loaded on first use, once per process, from the system folder; never retried or unloaded.
const XInputCalls& loaded_xinput();

// Held for the whole of a rumble test.
std::mutex& rumble_lock();

// The test on the given entry points: the caller has checked the slot. Takes the rumble lock;
// once the motors have started they are stopped and the lock released on every path out.
Status rumble_with(const XInputCalls& calls, std::uint32_t slot);

}  // namespace win_api
