/*
 * Reads game controllers through two Windows interfaces, XInput pads in slots 0 to 3 and WinMM
 * joysticks, and drives a pad's rumble motors. Both libraries are loaded from the system folder on
 * first use into function-local statics that stay loaded for the process, and each read first
 * checks that the needed entry points were found. Rumble holds a process-wide mutex, starts both
 * motors, sleeps 280 ms and stops them, with a scope guard so the motors are stopped on any exit
 * from the scope. The controller list is the XInput readings followed by the WinMM ones.
 */
#include "win_api/controllers.h"

#include <windows.h>
#include <mmsystem.h>
#include <xinput.h>

#include <chrono>
#include <optional>
#include <thread>

#include "win/system_library.h"
#include "win/xinput_calls.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

static_assert(sizeof(JOYCAPSW) == 728);
static_assert(sizeof(JOYINFOEX) == 52);

constexpr DWORD kJoyReturnAll = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNPOV | JOY_RETURNBUTTONS;
constexpr WORD kLeftMotor = 32000;
constexpr WORD kRightMotor = 24000;
constexpr auto kRumbleLength = std::chrono::milliseconds(280);

// Tries xinput1_4.dll, then xinput9_1_0.dll, keeping the first that exports XInputGetState; the
// other three functions may stay null, and a system folder path that does not fit in 260
// characters leaves every entry empty.
XInputCalls load_xinput() {
    XInputCalls calls;
    wchar_t folder[260] = {};
    UINT n = GetSystemDirectoryW(folder, 260);
    if (n == 0 || n >= 260) return calls;
    for (const wchar_t* file : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        std::wstring path(folder, n);
        path += L'\\';
        path += file;
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) continue;
        auto lookup = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
        auto* get_state = reinterpret_cast<decltype(&XInputGetState)>(lookup("XInputGetState"));
        // A library without XInputGetState is freed, so only the kept module stays loaded.
        if (!get_state) {
            FreeLibrary(module);
            continue;
        }
        calls.module = module;
        calls.get_state = get_state;
        calls.get_capabilities = reinterpret_cast<decltype(&XInputGetCapabilities)>(lookup("XInputGetCapabilities"));
        calls.get_battery = reinterpret_cast<decltype(&XInputGetBatteryInformation)>(lookup("XInputGetBatteryInformation"));
        calls.set_state = reinterpret_cast<decltype(&XInputSetState)>(lookup("XInputSetState"));
        break;
    }
    return calls;
}

// XInputSetState returns a Win32 error code, so its failure becomes text through win32_error_text.
Status set_motors(const XInputCalls& calls, std::uint32_t slot, WORD left, WORD right) {
    XINPUT_VIBRATION vibration{left, right};
    DWORD result = calls.set_state(slot, &vibration);
    if (result != ERROR_SUCCESS) return fail(win32_error_text(result));
    return Ok{};
}

// Stops the motors when it goes out of scope, unless the stop was already run by hand.
class MotorStop {
public:
    MotorStop(const XInputCalls& calls, std::uint32_t slot) : calls_(calls), slot_(slot) {}
    MotorStop(const MotorStop&) = delete;
    MotorStop& operator=(const MotorStop&) = delete;
    // A best-effort stop: the result is dropped because a destructor cannot report it.
    ~MotorStop() {
        if (!done_) (void)set_motors(calls_, slot_, 0, 0);
    }
    Status stop() {
        done_ = true;
        return set_motors(calls_, slot_, 0, 0);
    }

private:
    const XInputCalls& calls_;
    std::uint32_t slot_;
    bool done_ = false;
};

// WinMM is not among Windows' known DLLs: it is loaded from the system folder on first use and,
// like an import, stays loaded; the poll runs every 150 ms.
struct WinmmCalls {
    std::optional<SystemLibrary> library;
    decltype(&joyGetNumDevs) num_devs = nullptr;
    decltype(&joyGetDevCapsW) dev_caps = nullptr;
    decltype(&joyGetPosEx) pos_ex = nullptr;
    bool available() const { return num_devs && dev_caps && pos_ex; }
};

// Each bind may leave its pointer null; available() checks all three before any use. A failed load
// yields an object with no library and null entry points, which loaded_winmm then keeps for the
// rest of the process.
WinmmCalls load_winmm() {
    WinmmCalls calls;
    auto library = SystemLibrary::load(L"winmm.dll");
    if (!library) return calls;
    library->bind(calls.num_devs, "joyGetNumDevs");
    library->bind(calls.dev_caps, "joyGetDevCapsW");
    library->bind(calls.pos_ex, "joyGetPosEx");
    calls.library.emplace(std::move(*library));
    return calls;
}

const WinmmCalls& loaded_winmm() {
    static const WinmmCalls calls = load_winmm();
    return calls;
}

std::string product_name(const JOYCAPSW& caps) {
    return wide_to_string(caps.szPname, sizeof(caps.szPname) / sizeof(caps.szPname[0]));
}

}  // namespace

const XInputCalls& loaded_xinput() {
    // A function-local static: concurrent first callers wait for the one loader.
    static const XInputCalls calls = load_xinput();
    return calls;
}

std::mutex& rumble_lock() {
    static std::mutex lock;
    return lock;
}

Status rumble_with(const XInputCalls& calls, std::uint32_t slot) {
    // The lock is taken before the checks, so two rumbles, on any slots, never overlap their
    // start, sleep and stop.
    std::lock_guard<std::mutex> held(rumble_lock());
    if (!calls.available()) return fail(kXInputUnavailable);
    if (!calls.set_state) return fail(kXInputRumbleUnavailable);
    // A start that fails leaves the motors as they were.
    if (auto started = set_motors(calls, slot, kLeftMotor, kRightMotor); !started) return started;
    // Created only after a successful start, so a failed start never sends a stop.
    MotorStop stop(calls, slot);
    std::this_thread::sleep_for(kRumbleLength);
    // Marks the guard done first, so the destructor does not send a second stop.
    return stop.stop();
}

Status rumble_controller(std::uint32_t slot) {
    // XInput has four user slots, 0 to 3.
    if (slot > 3) return fail(kXInputSlotRange);
    return rumble_with(loaded_xinput(), slot);
}

std::optional<ControllerReading> read_xinput_pad(std::uint32_t slot) {
    const XInputCalls& calls = loaded_xinput();
    if (!calls.available()) return std::nullopt;
    XINPUT_STATE state{};
    if (calls.get_state(slot, &state) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::uint8_t> subtype;
    XINPUT_CAPABILITIES caps{};
    // Capabilities and battery are optional: a missing entry point or a failed call leaves the
    // subtype or battery text empty rather than dropping the reading.
    if (calls.get_capabilities && calls.get_capabilities(slot, 0, &caps) == ERROR_SUCCESS) subtype = caps.SubType;
    std::optional<std::string> battery;
    XINPUT_BATTERY_INFORMATION info{};
    if (calls.get_battery && calls.get_battery(slot, BATTERY_DEVTYPE_GAMEPAD, &info) == ERROR_SUCCESS)
        battery = xinput_battery_text(info.BatteryType, info.BatteryLevel);
    const XINPUT_GAMEPAD& g = state.Gamepad;
    XInputPad pad{g.wButtons, g.bLeftTrigger, g.bRightTrigger, g.sThumbLX, g.sThumbLY, g.sThumbRX, g.sThumbRY};
    return xinput_reading(slot, pad, xinput_kind(subtype), std::move(battery));
}

std::optional<ControllerReading> read_winmm_joystick(std::uint32_t joystick_id) {
    const WinmmCalls& winmm = loaded_winmm();
    if (!winmm.available()) return std::nullopt;
    JOYCAPSW caps{};
    // An id whose capabilities cannot be read gives no reading.
    if (winmm.dev_caps(joystick_id, &caps, sizeof(caps)) != JOYERR_NOERROR) return std::nullopt;
    JOYINFOEX info{};
    // dwSize must hold the structure size, and dwFlags asks for all axes, the point-of-view hat
    // and buttons in one call.
    info.dwSize = sizeof(info);
    info.dwFlags = kJoyReturnAll;
    if (winmm.pos_ex(joystick_id, &info) != JOYERR_NOERROR) return std::nullopt;
    JoystickSample sample;
    sample.product_name = product_name(caps);
    // Each axis range from the capabilities goes into the sample together with the raw position
    // read below, for joystick_reading.
    sample.x = {caps.wXmin, caps.wXmax};
    sample.y = {caps.wYmin, caps.wYmax};
    sample.z = {caps.wZmin, caps.wZmax};
    sample.r = {caps.wRmin, caps.wRmax};
    sample.button_count = caps.wNumButtons;
    sample.has_pov = (caps.wCaps & JOYCAPS_HASPOV) != 0;
    sample.x_pos = info.dwXpos;
    sample.y_pos = info.dwYpos;
    sample.z_pos = info.dwZpos;
    sample.r_pos = info.dwRpos;
    sample.buttons = info.dwButtons;
    sample.pov = info.dwPOV;
    return joystick_reading(joystick_id, sample);
}

std::vector<ControllerReading> collect_xinput_pads() {
    std::vector<ControllerReading> readings;
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        if (auto reading = read_xinput_pad(slot)) readings.push_back(std::move(*reading));
    return readings;
}

std::vector<ControllerReading> collect_winmm_joysticks() {
    std::vector<ControllerReading> readings;
    const WinmmCalls& winmm = loaded_winmm();
    if (!winmm.available()) return readings;
    // Every id below the count is tried; ids that fail to read are skipped by read_winmm_joystick.
    const UINT count = winmm.num_devs();
    for (UINT id = 0; id < count; ++id)
        if (auto reading = read_winmm_joystick(id)) readings.push_back(std::move(*reading));
    return readings;
}

Result<std::vector<ControllerReading>> list_game_controllers() {
    // Both interfaces are listed as they are: a pad that Windows reports through both shows twice.
    std::vector<ControllerReading> readings = collect_xinput_pads();
    for (auto& joystick : collect_winmm_joysticks()) readings.push_back(std::move(joystick));
    return readings;
}

}  // namespace win_api
