#pragma once
// Audio devices (endpoints) of both flows and the applications' sessions on the active output
// devices, with the changes of default device, visibility, volume and mute.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// The endpoint flows as AudioEndpoint::flow holds them.
inline constexpr std::uint8_t kAudioFlowRender = 0;
inline constexpr std::uint8_t kAudioFlowCapture = 1;

// Windows' endpoint roles, with their system values.
enum class AudioRole : std::uint32_t { Console = 0, Multimedia = 1, Communications = 2 };

struct AudioEndpoint {
    std::string id;    // the endpoint id string; the key of every endpoint change
    std::string name;  // friendly name, else the id
    std::uint8_t flow = kAudioFlowRender;
    bool active = false;
    bool is_default = false;
    bool is_default_communications = false;
    bool muted = false;
    std::uint32_t volume_percent = 0;  // 0 to 100
    float peak = 0.0f;                 // the meter's value as Windows returns it
    bool operator==(const AudioEndpoint&) const = default;
};

struct AudioSession {
    std::string session_id;  // session instance identifier; the key of session changes
    std::string name;
    std::uint32_t process_id = 0;
    std::uint32_t volume_percent = 0;  // 0 to 100
    float peak = 0.0f;
    bool muted = false;
    bool operator==(const AudioSession&) const = default;
};

// ---- Portable decisions ----------------------------------------------------------------------

// A volume scalar as a percentage: clamped to 0..1, halves rounded away from zero.
std::uint32_t volume_percent_from_scalar(float level);
// A percentage (above 100 counts as 100) as the scalar Windows takes.
float volume_scalar_from_percent(std::uint32_t percent);

// The last component of a process image path; none when the path has no file name.
std::optional<std::string> executable_file_name(std::string_view path);
inline constexpr char kSystemSoundsName[] = "System Sounds";
// The name shown for a session: its own display name unless empty or a resource reference
// ("@..."), then "System Sounds", then the executable's file name, then "Process {id}".
std::string session_display_name(const std::optional<std::string>& display_name, bool is_system_sounds,
                                  const std::optional<std::string>& image_path, std::uint32_t process_id);

// Refuses an id holding a NUL character with "Invalid audio endpoint ID".
Status check_endpoint_id(std::string_view id);
inline constexpr char kSessionGone[] = "Audio session is no longer available";

#ifdef _WIN32
// ---- Windows --------------------------------------------------------------------------------

Result<std::vector<AudioEndpoint>> list_audio_endpoints();
Result<std::vector<AudioSession>> list_audio_sessions();

// Makes the device the default for each role in the order given; roles set before a failure
// stay set.
Status set_default_audio_endpoint(std::string_view endpoint_id, std::span<const AudioRole> roles);
Status set_endpoint_visibility(std::string_view endpoint_id, bool visible);
Status set_endpoint_volume(std::string_view endpoint_id, std::uint32_t percent);
Status set_endpoint_mute(std::string_view endpoint_id, bool muted);
Status set_session_volume(std::string_view session_id, std::uint32_t percent);
Status set_session_mute(std::string_view session_id, bool muted);
#endif

}  // namespace win_api
