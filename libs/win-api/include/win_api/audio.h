#pragma once
// Audio devices (endpoints) of both flows and the applications' sessions on the active output
// devices, with the changes of default device, visibility, volume and mute.
#include <cstdint>
#include <string>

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

}  // namespace win_api
