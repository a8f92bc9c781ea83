// Reading the active displays: paths and modes, names, current and offered modes, primary flag,
// scale steps, HDR state and DDC/CI brightness.
#include "win_api/display.h"

#include <cstring>

#include "display_calls.h"
#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"
#include "win_api/system.h"

namespace win_api {

using namespace display_calls;

namespace {

// The whole fixed-size array is passed with its declared length N (32 units for a GDI source name,
// 64 for a friendly name); wide_to_string decides where the name ends inside it.
template <std::size_t N>
std::string packet_text(const wchar_t (&units)[N]) {
    return wide_to_string(units, N);
}

// Each call starts from a freshly sized, zero-filled DEVMODEW, so nothing carries over between
// calls. index is either ENUM_CURRENT_SETTINGS or a 0-based mode number, and
// EnumDisplaySettingsExW fails past the last mode; that failure ends the mode loop in
// list_monitors.
std::optional<DEVMODEW> enum_mode(const std::wstring& device, DWORD index) {
    DEVMODEW mode = empty_devmode();
    if (!EnumDisplaySettingsExW(device.c_str(), index, &mode, 0)) return std::nullopt;
    return mode;
}

// The monitor's own scale when the scale steps cannot be read.
std::uint32_t fallback_scale_percent(HMONITOR monitor) {
    // A null monitor, a missing shcore.dll, a missing entry point or a failed call all give 100,
    // so the caller always gets a nonzero percent.
    if (!monitor) return 100;
    auto shcore = SystemLibrary::load(L"shcore.dll");
    if (!shcore) return 100;
    auto* get_scale = shcore->function<GetScaleFactorForMonitorFn>("GetScaleFactorForMonitor");
    int scale = 0;
    // A failed HRESULT or a scale of zero or less is rejected before the cast, so a negative int
    // never turns into a huge unsigned percent.
    if (!get_scale || FAILED(get_scale(monitor, &scale)) || scale <= 0) return 100;
    return static_cast<std::uint32_t>(scale);
}

// When newer is set, the second colour-info request is tried first. If it fails, or newer is
// false, the first request is used, and newer is passed on so hdr_from_color_info can read its
// flags for that build. If both requests fail, the result is a default-constructed HdrState.
HdrState read_hdr_state(std::uint32_t luid_low, std::int32_t luid_high, std::uint32_t target_id, bool newer) {
    if (newer) {
        auto info = packet<AdvancedColorInfo2Packet>(kGetAdvancedColorInfo2, luid_low, luid_high, target_id);
        if (get_device_info(info) == ERROR_SUCCESS) return hdr_from_color_info_2(info.flags, info.active_color_mode);
    }
    auto info = packet<AdvancedColorInfoPacket>(kGetAdvancedColorInfo, luid_low, luid_high, target_id);
    if (get_device_info(info) == ERROR_SUCCESS) return hdr_from_color_info(info.flags, newer);
    return HdrState{};
}

// Asks each physical monitor behind the HMONITOR in turn and returns the first percent that
// brightness_percent accepts. Monitors whose call fails are skipped. A null monitor, an empty or
// unopenable list, a missing entry point or no usable answer all give no value.
std::optional<std::uint32_t> read_brightness(HMONITOR monitor) {
    if (!monitor) return std::nullopt;
    auto list = physical_monitors(monitor);
    if (!list || list->records().empty()) return std::nullopt;
    // The entry point comes from the library object the list keeps, so it stays loaded while the
    // list's handles are in use.
    auto* get_brightness = list->library()->function<GetMonitorBrightnessFn>("GetMonitorBrightness");
    if (!get_brightness) return std::nullopt;
    for (const auto& record : list->records()) {
        DWORD minimum = 0, current = 0, maximum = 0;
        if (!get_brightness(record.handle, &minimum, &current, &maximum)) continue;
        if (auto percent = brightness_percent(minimum, current, maximum)) return percent;
    }
    return std::nullopt;
}

}  // namespace

// The self-move guard matters because release() would otherwise destroy the very records about to
// be taken. This list's own handles are destroyed first. The other list's vector is then emptied
// by exchange, so the moved-from list has nothing left to destroy.
PhysicalMonitorList& PhysicalMonitorList::operator=(PhysicalMonitorList&& other) noexcept {
    if (this != &other) {
        release();
        records_ = std::exchange(other.records_, {});
        library_ = std::move(other.library_);
    }
    return *this;
}

// DestroyPhysicalMonitors is called only when there are records and a library to find it in. Both
// are cleared afterwards, so a second call does nothing.
void PhysicalMonitorList::release() {
    if (!records_.empty() && library_) {
        if (auto* destroy = library_->function<DestroyPhysicalMonitorsFn>("DestroyPhysicalMonitors")) {
            destroy(static_cast<DWORD>(records_.size()), records_.data());
        }
    }
    records_.clear();
    library_.reset();
}

// Sizes the buffers, then fills them. If the active set grows between the two calls,
// QueryDisplayConfig returns ERROR_INSUFFICIENT_BUFFER and sizing starts over, for at most five
// attempts in all.
Result<DisplayConfig> query_display_config() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        UINT32 path_count = 0, mode_count = 0;
        LONG status = GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &path_count, &mode_count);
        if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
        DisplayConfig config;
        // No active paths yields an empty config rather than an error, and QueryDisplayConfig is
        // not called.
        if (path_count == 0) return config;
        config.paths.assign(path_count, DISPLAYCONFIG_PATH_INFO{});
        config.modes.assign(mode_count, DISPLAYCONFIG_MODE_INFO{});
        status = QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &path_count, config.paths.data(), &mode_count,
                                    config.modes.data(), nullptr);
        if (status == ERROR_INSUFFICIENT_BUFFER) continue;
        if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
        // QueryDisplayConfig writes back the counts it actually filled, which can be lower than
        // the sized ones. Trimming drops the unfilled zeroed records.
        config.paths.resize(path_count);
        config.modes.resize(mode_count);
        return config;
    }
    return fail("Display topology kept changing during enumeration");
}

Result<DpiScaleRange> read_display_dpi(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                       std::uint32_t source_id) {
    // The request addresses a source, not a target. The minimum, current and maximum it returns
    // are left for accept_dpi_scale_range to accept or reject.
    auto request = packet<GetDpiScalePacket>(kGetDpiScale, adapter_luid_low, adapter_luid_high, source_id);
    LONG status = get_device_info(request);
    if (status != ERROR_SUCCESS) {
        return fail("Could not query display DPI scaling: " + win32_error_text(static_cast<DWORD>(status)));
    }
    return accept_dpi_scale_range(DpiScaleRange{request.minimum, request.current, request.maximum});
}

// The library is moved into a shared_ptr so the returned list can keep dxva2.dll loaded for later
// DestroyPhysicalMonitors and brightness calls. A count of zero skips the fetch and returns an
// empty list.
Result<PhysicalMonitorList> physical_monitors(HMONITOR monitor) {
    auto loaded = SystemLibrary::load(L"dxva2.dll");
    if (!loaded) return Error{loaded.error()};
    auto library = std::make_shared<SystemLibrary>(std::move(*loaded));
    auto* count_fn = library->function<GetNumberOfPhysicalMonitorsFn>("GetNumberOfPhysicalMonitorsFromHMONITOR");
    auto* get_fn = library->function<GetPhysicalMonitorsFn>("GetPhysicalMonitorsFromHMONITOR");
    if (!count_fn) return fail(missing_function_text("GetNumberOfPhysicalMonitorsFromHMONITOR"));
    if (!get_fn) return fail(missing_function_text("GetPhysicalMonitorsFromHMONITOR"));
    DWORD count = 0;
    if (!count_fn(monitor, &count)) return fail(last_error_text());
    std::vector<PhysicalMonitorRecord> records(count, PhysicalMonitorRecord{});
    if (count > 0 && !get_fn(monitor, count, records.data())) return fail(last_error_text());
    return PhysicalMonitorList(std::move(records), std::move(library));
}

// Builds one MonitorInfo per active path. The source side supplies the GDI name, current mode,
// position and scale. The target side supplies the friendly name, HDR state and ids. A failed
// source name or missing current mode fails the whole listing, while friendly name, scale, HDR and
// brightness fall back instead.
Result<std::vector<MonitorInfo>> list_monitors() {
    std::optional<std::uint32_t> build;
    // An unreadable build number leaves build empty for uses_newer_hdr_interface to judge.
    if (auto read = read_build_number()) build = *read;
    const bool newer_hdr = uses_newer_hdr_interface(build);

    auto config = query_display_config();
    if (!config) return Error{config.error()};

    std::vector<MonitorInfo> monitors;
    for (const auto& path : config->paths) {
        MonitorInfo info;
        const LUID source_adapter = path.sourceInfo.adapterId;
        const LUID target_adapter = path.targetInfo.adapterId;

        auto source = packet<SourceNamePacket>(kGetSourceName, source_adapter.LowPart, source_adapter.HighPart,
                                               path.sourceInfo.id);
        LONG status = get_device_info(source);
        if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
        info.device_name = packet_text(source.gdi_device_name);
        const std::wstring device = to_wide(info.device_name);

        auto current = enum_mode(device, ENUM_CURRENT_SETTINGS);
        if (!current) return fail("No current mode for " + info.device_name);
        info.x = current->dmPosition.x;
        info.y = current->dmPosition.y;
        info.width = current->dmPelsWidth;
        info.height = current->dmPelsHeight;
        info.refresh_hz = current->dmDisplayFrequency;
        const std::uint32_t bits_per_pixel = current->dmBitsPerPel;

        auto target = packet<TargetNamePacket>(kGetTargetName, target_adapter.LowPart, target_adapter.HighPart,
                                               path.targetInfo.id);
        if (get_device_info(target) == ERROR_SUCCESS) info.name = packet_text(target.monitor_friendly_device_name);
        // Without a friendly name, the GDI device name (for example from the source packet) is
        // shown instead.
        if (info.name.empty()) info.name = info.device_name;

        // The HMONITOR is looked up at the mode's top-left corner. With MONITOR_DEFAULTTONULL, no
        // monitor there means null, which leads to not primary, a fallback scale of 100 and no
        // brightness.
        HMONITOR monitor = MonitorFromPoint(POINT{info.x, info.y}, MONITOR_DEFAULTTONULL);
        MONITORINFO monitor_info{};
        monitor_info.cbSize = sizeof monitor_info;
        info.is_primary = monitor && GetMonitorInfoW(monitor, &monitor_info) &&
                          (monitor_info.dwFlags & MONITORINFOF_PRIMARY) != 0;

        // A readable DPI range makes the scale adjustable with its list of steps. Otherwise the
        // single shcore percent becomes the only step and the scale is marked fixed.
        if (auto range = read_display_dpi(source_adapter.LowPart, source_adapter.HighPart, path.sourceInfo.id)) {
            auto choice = dpi_scale_choice(*range);
            info.scale_steps = std::move(choice.steps);
            info.scale_percent = choice.percent;
            info.scale_adjustable = true;
        } else {
            info.scale_percent = fallback_scale_percent(monitor);
            info.scale_steps = {info.scale_percent};
            info.scale_adjustable = false;
        }

        const HdrState hdr = read_hdr_state(target_adapter.LowPart, target_adapter.HighPart, path.targetInfo.id, newer_hdr);
        info.hdr_supported = hdr.supported;
        info.hdr_enabled = hdr.enabled;
        info.hdr_active = hdr.active;

        // Mode indices run from 0 until EnumDisplaySettingsExW fails. Each offered mode is given
        // to add_display_mode together with the current colour depth.
        for (DWORD index = 0;; ++index) {
            auto mode = enum_mode(device, index);
            if (!mode) break;
            add_display_mode(info.modes, {mode->dmPelsWidth, mode->dmPelsHeight, mode->dmDisplayFrequency, mode->dmBitsPerPel},
                             bits_per_pixel);
        }

        // The adapter LUID stored here is the target's, the one the HDR request above used.
        // source_id is kept separately.
        info.adapter_luid_low = target_adapter.LowPart;
        info.adapter_luid_high = target_adapter.HighPart;
        info.target_id = path.targetInfo.id;
        info.source_id = path.sourceInfo.id;
        info.id = monitor_id(info.adapter_luid_high, info.adapter_luid_low, info.target_id);
        info.rotation_degrees = rotation_degrees_from_ccd(static_cast<std::uint32_t>(path.targetInfo.rotation));
        info.brightness = read_brightness(monitor);
        monitors.push_back(std::move(info));
    }
    order_primary_first(monitors);
    return monitors;
}

}  // namespace win_api
