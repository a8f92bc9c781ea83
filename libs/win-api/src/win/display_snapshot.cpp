// The snapshot's Windows side: capturing a display's mode and configuration, re-applying a
// stored configuration, and keeping or reverting a trial change.
#include <cstring>

#include "display_calls.h"
#include "win_api/display.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

using namespace display_calls;

namespace {

// The display named by a mode snapshot, checked, with its current mode.
Result<std::pair<std::wstring, DEVMODEW>> snapshot_display(const ModeSnapshot& mode) {
    if (auto ok = check_gdi_display_name(mode.device); !ok) return Error{ok.error()};
    std::wstring device = to_wide(mode.device);
    auto devmode = current_devmode(device);
    // A display with no current settings is treated as unavailable, and no change is attempted.
    if (!devmode) return fail(kDisplayUnavailable);
    return std::pair{std::move(device), *devmode};
}

}  // namespace

// Copies every DEVMODEW member that revert_display_change writes back, including dmFields. That
// way revert knows which members were valid when the snapshot was taken. Formatting, and any
// failure, are left to mode_snapshot_text.
Result<std::string> capture_mode_snapshot(std::string_view device_name, const DEVMODEW& d) {
    ModeSnapshot m;
    m.device = std::string(device_name);
    m.width = d.dmPelsWidth;
    m.height = d.dmPelsHeight;
    m.frequency = d.dmDisplayFrequency;
    m.bits_per_pixel = d.dmBitsPerPel;
    m.flags = d.dmDisplayFlags;
    m.x = d.dmPosition.x;
    m.y = d.dmPosition.y;
    m.orientation = d.dmDisplayOrientation;
    m.fixed_output = d.dmDisplayFixedOutput;
    m.fields = d.dmFields;
    return mode_snapshot_text(m);
}

// CCD records are copied byte for byte into the snapshot's own types. The static_asserts in
// display_calls.h make the element sizes equal, so each memcpy covers whole records exactly.
Result<DisplaySnapshot> build_topology_snapshot(const DisplayConfig& config) {
    std::vector<SnapshotPath> paths(config.paths.size());
    std::memcpy(paths.data(), config.paths.data(), config.paths.size() * sizeof(SnapshotPath));
    std::vector<CcdModeWords> modes(config.modes.size());
    std::memcpy(modes.data(), config.modes.data(), config.modes.size() * sizeof(CcdModeWords));
    return build_topology_snapshot(std::span<const SnapshotPath>(paths), std::span<const CcdModeWords>(modes));
}

// The reverse direction of the copy above: each stored mode record becomes its word form, which is
// copied into one DISPLAYCONFIG_MODE_INFO.
std::vector<DISPLAYCONFIG_MODE_INFO> mode_records_to_ccd_modes(const std::vector<ModeRecord>& records) {
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CcdModeWords words = mode_record_to_words(records[i]);
        std::memcpy(&modes[i], words.data(), sizeof words);
    }
    return modes;
}

// Empty vectors are passed as null pointers. SDC_USE_SUPPLIED_DISPLAY_CONFIG makes Windows apply
// exactly these paths and modes. extra_flags adds persistence, which keep_display_change uses with
// SDC_SAVE_TO_DATABASE.
Status apply_display_config(std::vector<DISPLAYCONFIG_PATH_INFO> paths, std::vector<DISPLAYCONFIG_MODE_INFO> modes,
                            std::uint32_t extra_flags) {
    LONG status = SetDisplayConfig(static_cast<UINT32>(paths.size()), paths.empty() ? nullptr : paths.data(),
                                   static_cast<UINT32>(modes.size()), modes.empty() ? nullptr : modes.data(),
                                   SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | extra_flags);
    if (status != ERROR_SUCCESS) {
        return fail("Could not apply captured display configuration: " + win32_error_text(static_cast<DWORD>(status)));
    }
    return Ok{};
}

Status keep_display_change(std::string_view text) {
    auto snapshot = parse_display_snapshot(text);
    if (!snapshot) return Error{snapshot.error()};
    if (std::holds_alternative<DisplaySnapshot::Topology>(snapshot->value)) {
        // Whatever topology is in force now is what the user chose to keep.
        auto config = query_display_config();
        if (!config) return Error{config.error()};
        return apply_display_config(std::move(config->paths), std::move(config->modes), SDC_SAVE_TO_DATABASE);
    }
    // For a mode trial, the display's current settings, which hold the trial mode, are re-applied
    // with CDS_UPDATEREGISTRY so they survive a restart.
    auto display = snapshot_display(std::get<DisplaySnapshot::Mode>(snapshot->value).snapshot);
    if (!display) return Error{display.error()};
    auto& [device, devmode] = *display;
    devmode.dmDriverExtra = 0;
    return test_then_change(device, devmode, CDS_UPDATEREGISTRY);
}

Status revert_display_change(std::string_view text) {
    auto snapshot = parse_display_snapshot(text);
    if (!snapshot) return Error{snapshot.error()};
    // A topology snapshot replays its stored paths and modes exactly as captured. A mode snapshot
    // instead overwrites the display's current DEVMODEW with the stored values.
    if (const auto* topology = std::get_if<DisplaySnapshot::Topology>(&snapshot->value)) {
        std::vector<DISPLAYCONFIG_PATH_INFO> paths(topology->paths.size());
        std::memcpy(paths.data(), topology->paths.data(), paths.size() * sizeof(SnapshotPath));
        return apply_display_config(std::move(paths), mode_records_to_ccd_modes(topology->modes), 0);
    }
    const ModeSnapshot& stored = std::get<DisplaySnapshot::Mode>(snapshot->value).snapshot;
    auto display = snapshot_display(stored);
    if (!display) return Error{display.error()};
    auto& [device, devmode] = *display;
    devmode.dmPelsWidth = stored.width;
    devmode.dmPelsHeight = stored.height;
    devmode.dmDisplayFrequency = stored.frequency;
    devmode.dmBitsPerPel = stored.bits_per_pixel;
    devmode.dmDisplayFlags = stored.flags;
    devmode.dmPosition = POINTL{stored.x, stored.y};
    devmode.dmDisplayOrientation = stored.orientation;
    devmode.dmDisplayFixedOutput = stored.fixed_output;
    // Only the stored fields that kRevertFieldMask also allows are marked as valid for the change.
    devmode.dmFields = stored.fields & kRevertFieldMask;
    devmode.dmDriverExtra = 0;
    // Not stored: the registry still holds the mode from before the trial.
    return test_then_change(device, devmode, 0);
}

}  // namespace win_api
