/*
 * Maps a capability name to one sentence explaining it for display. The name is trimmed and
 * lower-cased, then compared against a fixed table row by row. A blank name, or one not in the
 * table, gets a general sentence instead. Every result points into static storage, so it stays
 * valid after the argument is gone.
 */
#include "core_model/privacy_text.h"

#include <string>

#include "core_model/text.h"

namespace core_model {

namespace {

// Fallback for unknown or blank names, so the function never returns an empty view.
constexpr std::string_view kDefaultSentence =
    "Controls whether Windows apps are allowed to access this system capability for your user account.";

// capability must be stored in lower case, because the lookup lowers only the input and then
// compares exactly.
struct CapabilitySentence {
    std::string_view capability;  // lower case
    std::string_view sentence;
};

// The scan stops at the first exact match, so a repeated key would make its later row unreachable.
// Keys are matched whole, never by prefix, and may contain dots, as sensors.custom does.
constexpr CapabilitySentence kSentences[] = {
    {"activity",
     "Allows apps to access your activity and motion/fitness data (steps, movement, and Windows activity timeline)."},
    {"appdiagnostics",
     "Allows apps to view diagnostic info about other running apps, such as package names and resource usage."},
    {"appointments",
     "Allows apps to read, create, and update events in your Windows Calendar."},
    {"bluetooth",
     "Allows apps to discover and communicate with paired Bluetooth devices."},
    {"bluetoothsync",
     "Allows apps to automatically share and sync data with paired wireless devices in the background."},
    {"broadfilesystemaccess",
     "Lets packaged Windows apps access all files and folders you have permission to read across your drives, outside their sandbox."},
    {"cellulardata",
     "Allows apps to use mobile broadband / cellular data connections when available."},
    {"chat",
     "Allows apps to read and send SMS/MMS text messages."},
    {"contacts",
     "Allows apps to read and modify your Contacts / People address book."},
    {"documentslibrary",
     "Allows packaged apps to read and write files inside your Documents folder."},
    {"email",
     "Allows apps to read, compose, and send messages through your Windows Mail accounts."},
    {"gazeinput",
     "Allows apps to receive eye-tracking hardware input for hands-free control."},
    {"graphicscaptureprogrammatic",
     "Allows apps to capture screenshots or record windows programmatically without showing a system picker."},
    {"graphicscapturewithoutborder",
     "Allows screen-recording apps to hide the yellow Windows capture border around captured windows."},
    {"humaninterfacedevice",
     "Allows apps to communicate directly with USB/Bluetooth HID peripherals (controllers, custom keypads, sensors)."},
    {"location",
     "Allows Windows and apps to determine your geographic location using GPS, Wi-Fi, or IP."},
    {"microphone",
     "Allows apps to record audio from your microphones and audio input devices."},
    {"musiclibrary",
     "Allows packaged apps to read and organize files in your Music library."},
    {"passkeys",
     "Allows apps to create and sign in with hardware-backed passkeys / WebAuthn credentials."},
    {"passkeysenumeration",
     "Allows apps and password managers to list available passkeys stored on this device."},
    {"phonecall",
     "Allows apps to place and manage phone calls through linked phone devices."},
    {"phonecallhistory",
     "Allows apps to view your recent incoming, outgoing, and missed call log."},
    {"pictureslibrary",
     "Allows packaged apps to read and save images in your Pictures folder."},
    {"radios",
     "Allows apps to turn wireless radios (such as Bluetooth or Wi-Fi) on or off."},
    {"sensors.custom",
     "Allows apps to read data from custom hardware sensors attached to your PC."},
    {"serialcommunication",
     "Allows apps to communicate over serial COM ports and USB-to-serial adapters."},
    {"systemaimodels",
     "Allows apps to invoke on-device Windows AI / local generative models."},
    {"usb",
     "Allows packaged apps to communicate directly with custom USB devices."},
    {"useraccountinformation",
     "Allows apps to read your account name, profile picture, and basic user info."},
    {"userdatatasks",
     "Allows apps to read and manage your Windows To-Do / task lists."},
    {"usernotificationlistener",
     "Allows apps (such as companion or wearable apps) to read incoming Windows notifications."},
    {"videoslibrary",
     "Allows packaged apps to read and save files in your Videos library."},
    {"webcam",
     "Allows apps to capture video and photos using your cameras."},
    {"wifidata",
     "Allows apps to scan nearby Wi-Fi networks and read connection metadata."},
    {"wifidirect",
     "Allows apps to connect directly to nearby devices over Wi-Fi Direct without a router."},
};

}  // namespace

std::string_view privacy_capability_description(std::string_view capability) {
    // Trimming first means surrounding white space never decides the outcome.
    const std::string_view trimmed = trim(capability);
    // A blank name skips lowering and the table scan entirely.
    if (trimmed.empty()) return kDefaultSentence;
    // A new string is needed because lowering produces new text. For example, "WebCam" becomes
    // "webcam" and matches the camera row, while "webcam2" matches no row and gets the default.
    const std::string key = ascii_lower(trimmed);
    for (const CapabilitySentence& row : kSentences) {
        if (row.capability == key) return row.sentence;
    }
    // Falling through after the full scan means the name matched no row.
    return kDefaultSentence;
}

}  // namespace core_model
