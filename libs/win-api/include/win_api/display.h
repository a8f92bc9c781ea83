#pragma once
// Displays: the active display paths with their modes, scale, HDR and brightness; the changes
// of mode, rotation, projection, primary display, scale, HDR and brightness; and the
// keep-or-revert snapshot of the state before a trial change.
#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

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

// ---- Portable decisions ----------------------------------------------------------------------

inline constexpr char kInvalidGdiDisplayName[] = "Invalid GDI display name";
inline constexpr char kDisplayUnavailable[] = "Display is unavailable";

// Accepts exactly "\\.\DISPLAY" followed by one or more ASCII digits.
Status check_gdi_display_name(std::string_view name);

// "{luid high}:{luid low}:{target id}".
std::string monitor_id(std::int32_t adapter_luid_high, std::uint32_t adapter_luid_low, std::uint32_t target_id);

// A path target's rotation value (2, 3, 4 for 90, 180, 270) in degrees; anything else is 0.
std::uint32_t rotation_degrees_from_ccd(std::uint32_t rotation);

// Refuses a range outside -11 <= minimum <= 0 <= maximum.
Result<DpiScaleRange> accept_dpi_scale_range(const DpiScaleRange& range);

struct DpiScaleChoice {
    std::vector<std::uint32_t> steps;
    std::uint32_t percent = 100;
    bool operator==(const DpiScaleChoice&) const = default;
};
// The percentages an accepted range offers and the one in force.
DpiScaleChoice dpi_scale_choice(const DpiScaleRange& range);
// The relative step to send for a percentage, clamped to the range.
Result<std::int32_t> dpi_step_for_percent(const DpiScaleRange& range, std::uint32_t percent);

// DDC/CI brightness in percent, rounded half up; none when minimum >= maximum.
std::optional<std::uint32_t> brightness_percent(std::uint32_t minimum, std::uint32_t current, std::uint32_t maximum);
// The monitor value for a percentage (above 100 counts as 100) between minimum and maximum.
std::uint32_t brightness_setting(std::uint32_t minimum, std::uint32_t maximum, std::uint32_t percent);

// One mode as Windows enumerates it, with its colour depth.
struct EnumeratedMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_hz = 0;
    std::uint32_t bits_per_pixel = 0;
};
// Adds the mode when it has the current colour depth and is not listed yet.
void add_display_mode(std::vector<DisplayMode>& modes, const EnumeratedMode& mode, std::uint32_t current_bits_per_pixel);

struct HdrState {
    bool supported = false;
    bool enabled = false;
    bool active = false;
    bool operator==(const HdrState&) const = default;
};
inline constexpr std::uint32_t kHdrInterfaceBuild = 26100;
// The newer HDR requests serve builds from 26100; an unreadable build counts as older.
bool uses_newer_hdr_interface(const std::optional<std::uint32_t>& build);
// From the newer colour-info answer: its flag word and active colour mode.
HdrState hdr_from_color_info_2(std::uint32_t flags, std::uint32_t active_color_mode);
// From the older answer; with the newer interface it cannot tell whether HDR is active.
HdrState hdr_from_color_info(std::uint32_t flags, bool newer_interface);
// The request type that switches HDR: 16 from build 26100, else 10.
std::int32_t hdr_set_request_type(const std::optional<std::uint32_t>& build);

// Primary displays first; the others keep their order.
void order_primary_first(std::vector<MonitorInfo>& monitors);

inline constexpr char kInvalidRotation[] = "Display rotation must be 0, 90, 180, or 270 degrees";
// Degrees to the orientation value (0 to 3); other angles have none.
std::optional<std::uint32_t> orientation_from_degrees(std::uint32_t degrees);
// Width and height trade places when the rotation moves between landscape and portrait.
bool rotation_swaps_size(std::uint32_t current_orientation, std::uint32_t new_orientation);

// The apply flags of a projection choice.
std::uint32_t topology_flags(DisplayTopology topology);

// A display's position after the chosen display moves to (0, 0); refuses 32-bit overflow.
Result<std::pair<std::int32_t, std::int32_t>> primary_shifted_position(std::int32_t x, std::int32_t y,
                                                                       std::int32_t shift_x, std::int32_t shift_y);
std::string primary_failure_text(std::int32_t code, bool rollback_good);
std::string change_display_settings_text(std::int32_t result);

// The display-settings fields a revert restores; every other bit of the stored mask is dropped.
inline constexpr std::uint32_t kRevertFieldMask = 0x207C00A0u;

// ---- Snapshot text -------------------------------------------------------------------------

// One display configuration mode as its 16 words: type, id, adapter LUID low and high, then the
// 12 words of its payload.
using CcdModeWords = std::array<std::uint32_t, 16>;

inline constexpr char kUnsupportedCcdMode[] = "Windows returned an unsupported CCD mode type";
Result<ModeRecord> mode_record_from_words(const CcdModeWords& words);
CcdModeWords mode_record_to_words(const ModeRecord& record);
Result<DisplaySnapshot> build_topology_snapshot(std::span<const SnapshotPath> paths,
                                                std::span<const CcdModeWords> modes);

// Compact JSON, keys in field order.
std::string display_snapshot_to_json(const DisplaySnapshot& snapshot);
std::string mode_snapshot_text(const ModeSnapshot& mode);
// Reads only the tagged form: an object whose single key names the variant.
Result<DisplaySnapshot> deserialize_display_snapshot(std::string_view text);
// Reads the tagged form or, failing that, a bare mode snapshot object; when both fail, the
// error is the bare reading's.
Result<DisplaySnapshot> parse_display_snapshot(std::string_view text);

#ifdef _WIN32
// ---- Windows --------------------------------------------------------------------------------

struct DisplayConfig {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
};

class SystemLibrary;

// One DDC/CI monitor behind a display: its handle and description.
struct PhysicalMonitorRecord {
    HANDLE handle;
    WCHAR description[128];
};
// The DDC/CI monitors of one display; their handles are destroyed when the list is released.
class PhysicalMonitorList {
public:
    PhysicalMonitorList() = default;
    PhysicalMonitorList(std::vector<PhysicalMonitorRecord> records, std::shared_ptr<SystemLibrary> library)
        : records_(std::move(records)), library_(std::move(library)) {}
    PhysicalMonitorList(const PhysicalMonitorList&) = delete;
    PhysicalMonitorList& operator=(const PhysicalMonitorList&) = delete;
    PhysicalMonitorList(PhysicalMonitorList&& other) noexcept
        : records_(std::exchange(other.records_, {})), library_(std::move(other.library_)) {}
    PhysicalMonitorList& operator=(PhysicalMonitorList&& other) noexcept;
    ~PhysicalMonitorList() { release(); }

    const std::vector<PhysicalMonitorRecord>& records() const { return records_; }
    // The library the handles came from, to reach its other entry points.
    const std::shared_ptr<SystemLibrary>& library() const { return library_; }

private:
    void release();
    std::vector<PhysicalMonitorRecord> records_;
    std::shared_ptr<SystemLibrary> library_;
};

Result<std::vector<MonitorInfo>> list_monitors();
Result<DisplayConfig> query_display_config();
Result<DpiScaleRange> read_display_dpi(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                       std::uint32_t source_id);
Result<PhysicalMonitorList> physical_monitors(HMONITOR monitor);

Result<std::string> set_display_mode(std::string_view device_name, const DisplayMode& mode);
Result<std::string> set_display_orientation(std::string_view device_name, std::uint32_t degrees);
Result<std::string> set_display_topology(DisplayTopology topology);
Status set_primary_display(std::string_view device_name);
Status set_display_scale(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t source_id,
                         std::uint32_t percent);
Status set_hdr_enabled(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high, std::uint32_t target_id,
                       bool enabled);
Status set_ddc_brightness(std::string_view device_name, std::uint32_t percent);

Result<std::string> capture_mode_snapshot(std::string_view device_name, const DEVMODEW& devmode);
Result<DisplaySnapshot> build_topology_snapshot(const DisplayConfig& config);
std::vector<DISPLAYCONFIG_MODE_INFO> mode_records_to_ccd_modes(const std::vector<ModeRecord>& records);
Status apply_display_config(std::vector<DISPLAYCONFIG_PATH_INFO> paths, std::vector<DISPLAYCONFIG_MODE_INFO> modes,
                            std::uint32_t extra_flags);
Status keep_display_change(std::string_view snapshot);
Status revert_display_change(std::string_view snapshot);
#endif

}  // namespace win_api
