// Changing the displays: mode, rotation and projection (each returning the snapshot of the state
// before it), primary display, scale, HDR and DDC/CI brightness.
#include <cstring>

#include "display_calls.h"
#include "system_library.h"
#include "win_api/display.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"
#include "win_api/system.h"

namespace win_api {

using namespace display_calls;

namespace {

// These masks go into dmFields so that ChangeDisplaySettingsExW reads only the listed members of
// the DEVMODEW.
constexpr DWORD kDmPosition = 0x20;
constexpr DWORD kModeFields = 0x5C0080;         // colour depth, size, frequency, orientation
constexpr DWORD kOrientationFields = 0x180080;  // orientation and size

// A mode or rotation trial: the checked display, its current settings and the snapshot text of
// them, taken before anything changes.
struct TrialStart {
    std::wstring device;
    DEVMODEW devmode;
    std::string snapshot;
};

// Checks the GDI name, reads the current settings and renders them as snapshot text before the
// caller changes anything. The returned text therefore describes the state to revert to. Any
// failing step returns its error with nothing changed.
Result<TrialStart> start_trial(std::string_view device_name) {
    if (auto ok = check_gdi_display_name(device_name); !ok) return Error{ok.error()};
    std::wstring device = to_wide(device_name);
    auto devmode = current_devmode(device);
    if (!devmode) return fail(kDisplayUnavailable);
    auto snapshot = capture_mode_snapshot(device_name, *devmode);
    if (!snapshot) return Error{snapshot.error()};
    return TrialStart{std::move(device), *devmode, std::move(*snapshot)};
}

struct MonitorEnumSearch {
    bool found = false;
    HMONITOR monitor = nullptr;
    std::wstring wanted;
};

// A monitor whose info cannot be read is skipped. Returning FALSE on the first device-name match
// stops EnumDisplayMonitors early, so a later duplicate name is never seen.
BOOL CALLBACK monitor_enum_proc(HMONITOR monitor, HDC, LPRECT, LPARAM context) noexcept {
    auto* search = reinterpret_cast<MonitorEnumSearch*>(context);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    if (search->wanted != info.szDevice) return TRUE;
    search->monitor = monitor;
    search->found = true;
    return FALSE;
}

struct PrimaryRecord {
    std::wstring device;
    DEVMODEW old_mode;
    DEVMODEW new_mode;
    bool was_primary;
    bool chosen;
};

}  // namespace

// Zero width or height is rejected before any system call. The DEVMODEW starts from the current
// settings, so colour depth and orientation, which kModeFields also marks, keep their present
// values. On success, the returned text is the snapshot of the mode before the change.
Result<std::string> set_display_mode(std::string_view device_name, const DisplayMode& mode) {
    if (mode.width == 0 || mode.height == 0) return fail("Display dimensions must be nonzero");
    auto trial = start_trial(device_name);
    if (!trial) return Error{trial.error()};
    DEVMODEW& devmode = trial->devmode;
    devmode.dmDriverExtra = 0;
    devmode.dmFields = kModeFields;
    devmode.dmPelsWidth = mode.width;
    devmode.dmPelsHeight = mode.height;
    devmode.dmDisplayFrequency = mode.refresh_hz;
    // Applied for this session only; keeping the change stores it.
    if (auto applied = test_then_change(trial->device, devmode, 0); !applied) return Error{applied.error()};
    return std::move(trial->snapshot);
}

// Degrees that orientation_from_degrees cannot map are rejected before the display is touched.
// When rotation_swaps_size says the turn swaps the dimensions, width and height are exchanged, so
// a 1920x1080 mode is requested as 1080x1920.
Result<std::string> set_display_orientation(std::string_view device_name, std::uint32_t degrees) {
    auto orientation = orientation_from_degrees(degrees);
    if (!orientation) return fail(kInvalidRotation);
    auto trial = start_trial(device_name);
    if (!trial) return Error{trial.error()};
    DEVMODEW& devmode = trial->devmode;
    if (rotation_swaps_size(devmode.dmDisplayOrientation, *orientation)) {
        std::swap(devmode.dmPelsWidth, devmode.dmPelsHeight);
    }
    devmode.dmDisplayOrientation = *orientation;
    devmode.dmDriverExtra = 0;
    devmode.dmFields = kOrientationFields;
    if (auto applied = test_then_change(trial->device, devmode, 0); !applied) return Error{applied.error()};
    return std::move(trial->snapshot);
}

// The snapshot is taken and serialised before SetDisplayConfig, so the returned text describes the
// topology in force beforehand. Passing no paths or modes with only topology flags lets Windows
// lay out that topology itself.
Result<std::string> set_display_topology(DisplayTopology topology) {
    auto config = query_display_config();
    if (!config) return Error{config.error()};
    auto snapshot = build_topology_snapshot(*config);
    if (!snapshot) return Error{snapshot.error()};
    std::string text = display_snapshot_to_json(*snapshot);
    LONG status = SetDisplayConfig(0, nullptr, 0, nullptr, topology_flags(topology));
    if (status != ERROR_SUCCESS) {
        return fail("Could not change display topology: " + win32_error_text(static_cast<DWORD>(status)));
    }
    return text;
}

// Each attached display's new position is computed by primary_shifted_position from its current
// position and the chosen display's offset. If that fails for any display, the call fails before
// any setting is written.
Status set_primary_display(std::string_view device_name) {
    if (auto ok = check_gdi_display_name(device_name); !ok) return ok;
    const std::wstring chosen = to_wide(device_name);
    auto chosen_mode = current_devmode(chosen);
    if (!chosen_mode) return fail(kDisplayUnavailable);
    const std::int32_t shift_x = chosen_mode->dmPosition.x;
    const std::int32_t shift_y = chosen_mode->dmPosition.y;

    std::vector<PrimaryRecord> records;
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEW adapter{};
        adapter.cb = sizeof adapter;
        if (!EnumDisplayDevicesW(nullptr, index, &adapter, 0)) break;
        if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
        // DeviceName is not guaranteed a terminator within its 32 units, so wcsnlen bounds the
        // copy.
        const std::wstring name(adapter.DeviceName, wcsnlen(adapter.DeviceName, 32));
        auto mode = current_devmode(name);
        if (!mode) return fail("No current mode for " + wide_to_string(name.data(), name.size()));
        auto moved = primary_shifted_position(mode->dmPosition.x, mode->dmPosition.y, shift_x, shift_y);
        if (!moved) return Error{moved.error()};
        // Both copies start from the current mode. old_mode keeps the original position and
        // was_primary records the original primary, both needed for rollback.
        PrimaryRecord record{name, *mode, *mode, (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0,
                             name == chosen};
        // Only the position bit is marked, so size, frequency and orientation are left alone in
        // both the change and the rollback.
        for (DEVMODEW* m : {&record.old_mode, &record.new_mode}) {
            m->dmFields = kDmPosition;
            m->dmDriverExtra = 0;
        }
        record.new_mode.dmPosition = POINTL{moved->first, moved->second};
        records.push_back(std::move(record));
    }
    // If the chosen name is not among the attached displays, nothing has been written yet and the
    // call fails cleanly.
    bool any_chosen = false;
    for (const auto& r : records) any_chosen = any_chosen || r.chosen;
    if (!any_chosen) return fail("Display is not attached to the desktop");

    // Every display is stored first and the layout applied once, so Windows never sees two
    // displays at (0, 0) on screen.
    LONG failure = DISP_CHANGE_SUCCESSFUL;
    // Staging stops at the first failure. Any displays already staged are covered by the rollback
    // below.
    for (auto& r : records) {
        DWORD flags = CDS_UPDATEREGISTRY | CDS_NORESET | (r.chosen ? CDS_SET_PRIMARY : 0);
        failure = ChangeDisplaySettingsExW(r.device.c_str(), &r.new_mode, nullptr, flags, nullptr);
        if (failure != DISP_CHANGE_SUCCESSFUL) break;
    }
    if (failure == DISP_CHANGE_SUCCESSFUL) {
        // A null device and mode apply every staged registry setting at once.
        failure = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
        if (failure == DISP_CHANGE_SUCCESSFUL) return Ok{};
    }
    // The rollback restores every record's old position and original primary flag, including
    // records never staged, then applies once. rollback_good feeds the error text so it can say
    // whether the old layout came back.
    bool rollback_good = true;
    for (auto& r : records) {
        DWORD flags = CDS_UPDATEREGISTRY | CDS_NORESET | (r.was_primary ? CDS_SET_PRIMARY : 0);
        if (ChangeDisplaySettingsExW(r.device.c_str(), &r.old_mode, nullptr, flags, nullptr) != DISP_CHANGE_SUCCESSFUL) {
            rollback_good = false;
        }
    }
    if (ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr) != DISP_CHANGE_SUCCESSFUL) rollback_good = false;
    return fail(primary_failure_text(failure, rollback_good));
}

// The range is read fresh so the percent maps to a step against the current values. A percent that
// dpi_step_for_percent cannot map fails before anything is sent.
Status set_display_scale(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t source_id,
                         std::uint32_t percent) {
    auto range = read_display_dpi(adapter_luid_low, adapter_luid_high, source_id);
    if (!range) return Error{range.error()};
    auto step = dpi_step_for_percent(*range, percent);
    if (!step) return Error{step.error()};
    auto request = packet<SetValuePacket>(kSetDpiScale, adapter_luid_low, adapter_luid_high, source_id);
    request.value = static_cast<std::uint32_t>(*step);
    LONG status = set_device_info(request);
    if (status != ERROR_SUCCESS) {
        return fail("Could not set display DPI scaling: " + win32_error_text(static_cast<DWORD>(status)));
    }
    return Ok{};
}

Status set_hdr_enabled(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t target_id,
                       bool enabled) {
    // The request type depends on the build number. An unreadable build is passed as empty, and
    // value is 1 to switch HDR on and 0 to switch it off.
    std::optional<std::uint32_t> build;
    if (auto read = read_build_number()) build = *read;
    auto request = packet<SetValuePacket>(hdr_set_request_type(build), adapter_luid_low, adapter_luid_high, target_id);
    request.value = enabled ? 1u : 0u;
    LONG status = set_device_info(request);
    if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
    return Ok{};
}

// Finds the HMONITOR whose GDI name matches, then sets brightness on each physical monitor behind
// it that reports a range. A failed set returns at once, by which point earlier monitors may
// already have changed. If no monitor accepts, the display is reported unsupported.
Status set_ddc_brightness(std::string_view device_name, std::uint32_t percent) {
    if (auto ok = check_gdi_display_name(device_name); !ok) return ok;
    MonitorEnumSearch search;
    search.wanted = to_wide(device_name);
    EnumDisplayMonitors(nullptr, nullptr, monitor_enum_proc, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return fail(kDisplayUnavailable);
    const std::string name(device_name);
    auto list = physical_monitors(search.monitor);
    if (!list) return fail("Could not open DDC/CI monitors for " + name + ": " + list.error());
    auto* get_brightness = list->library()->function<GetMonitorBrightnessFn>("GetMonitorBrightness");
    auto* set_brightness = list->library()->function<SetMonitorBrightnessFn>("SetMonitorBrightness");
    bool any_set = false;
    if (get_brightness && set_brightness) {
        for (const auto& record : list->records()) {
            DWORD minimum = 0, current = 0, maximum = 0;
            // A range with minimum at or above maximum is skipped, so brightness_setting only ever
            // gets a nonempty range.
            if (!get_brightness(record.handle, &minimum, &current, &maximum) || minimum >= maximum) continue;
            if (!set_brightness(record.handle, brightness_setting(minimum, maximum, percent))) {
                return fail("Could not set DDC/CI brightness for " + name + ": " + last_error_text());
            }
            any_set = true;
        }
    }
    if (!any_set) return fail("DDC/CI brightness is unsupported for " + name);
    return Ok{};
}

}  // namespace win_api
