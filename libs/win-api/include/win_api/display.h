#pragma once
// Displays: the active display paths with their modes, scale, HDR and brightness; the changes
// of mode, rotation, projection, primary display, scale, HDR and brightness; and the
// keep-or-revert snapshot of the state before a trial change.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace win_api {

// One resolution and refresh rate; also the argument of a mode change.
struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_hz = 0;
    bool operator==(const DisplayMode&) const = default;
};

// One active display path: a desktop surface (source) shown on a monitor (target). Cloned
// displays give two records with one device_name and different ids.
struct MonitorInfo {
    std::string id;           // "{luid high}:{luid low}:{target id}" of the target
    std::string name;         // friendly name, else device_name
    std::string device_name;  // GDI name of the source, such as \\.\DISPLAY1
    std::uint32_t adapter_luid_low = 0;
    std::int32_t adapter_luid_high = 0;
    std::uint32_t target_id = 0;
    std::uint32_t source_id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_hz = 0;
    std::uint32_t rotation_degrees = 0;  // 0, 90, 180 or 270
    std::vector<DisplayMode> modes;      // at the current colour depth, first occurrence kept
    std::uint32_t scale_percent = 100;
    std::vector<std::uint32_t> scale_steps;
    bool scale_adjustable = false;
    bool is_primary = false;
    bool hdr_supported = false;
    bool hdr_enabled = false;
    bool hdr_active = false;
    std::optional<std::uint32_t> brightness;  // DDC/CI percent, absent when no monitor answers
    bool operator==(const MonitorInfo&) const = default;
};

// A display source's relative scale steps as Windows reports them; step s is entry
// s - minimum of kDpiScaleSteps.
struct DpiScaleRange {
    std::int32_t minimum = 0;
    std::int32_t current = 0;
    std::int32_t maximum = 0;
    bool operator==(const DpiScaleRange&) const = default;
};

// Windows' scale percentages in step order.
inline constexpr std::array<std::uint32_t, 12> kDpiScaleSteps = {100, 125, 150, 175, 200, 225,
                                                                 250, 300, 350, 400, 450, 500};

// The projection choice of the Display page.
enum class DisplayTopology : std::uint8_t { Extend = 0, Duplicate = 1, InternalOnly = 2, ExternalOnly = 3 };

// The current mode of one display before a mode or rotation change.
struct ModeSnapshot {
    std::string device;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frequency = 0;
    std::uint32_t bits_per_pixel = 0;
    std::uint32_t flags = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t orientation = 0;
    std::uint32_t fixed_output = 0;
    std::uint32_t fields = 0;
    bool operator==(const ModeSnapshot&) const = default;
};

// One display path record as its 18 little-endian words in memory order.
using SnapshotPath = std::array<std::uint32_t, 18>;

// The payload of one display configuration mode: the source mode's 5 words or the target
// mode's 12 words.
struct CcdModePayload {
    struct Source {
        std::array<std::uint32_t, 5> words;
        bool operator==(const Source&) const = default;
    };
    struct Target {
        std::array<std::uint32_t, 12> words;
        bool operator==(const Target&) const = default;
    };
    std::variant<Source, Target> value;
    bool operator==(const CcdModePayload&) const = default;
};

struct ModeRecord {
    std::uint32_t id = 0;
    std::uint32_t luid_low = 0;
    std::int32_t luid_high = 0;
    CcdModePayload mode;
    bool operator==(const ModeRecord&) const = default;
};

// The state before a trial change, kept as compact JSON text while the trial runs.
struct DisplaySnapshot {
    struct Mode {
        ModeSnapshot snapshot;
        bool operator==(const Mode&) const = default;
    };
    struct Topology {
        std::vector<SnapshotPath> paths;
        std::vector<ModeRecord> modes;
        bool operator==(const Topology&) const = default;
    };
    std::variant<Mode, Topology> value;
    bool operator==(const DisplaySnapshot&) const = default;
};

}  // namespace win_api
