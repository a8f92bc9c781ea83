#pragma once
// The stored key of a saved Wi-Fi profile: the two small readers of the profile document, what a
// profile says about its network and its key, and the lookup (the profile named like the network
// when it really is for that network, else the first profile for it) over a seam that the Windows
// build fills with the Native Wi-Fi profile calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "secret_text.h"
#include "win_api/result.h"

namespace zel_helper {

inline constexpr char kNoStoredPasswordText[] = "No stored password found";

// Win32 codes the lookup tells apart.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorInvalidData = 13;
inline constexpr std::uint32_t kErrorNotFound = 1168;

// The text between the first "<tag>" (exactly, no attributes) and the first "</tag>" after it.
std::optional<std::string_view> xml_element_span(std::string_view document, std::string_view tag);
std::optional<std::string> xml_element_text(std::string_view document, std::string_view tag);

// Character references replaced ("&lt;", "&#60;", "&#x3C;" ...); a reference that names nothing
// known, or no Unicode scalar value, stays as written. CDATA sections are copied literally.
std::string xml_unescape(std::string_view text);
// The same, appended to `out`; never more bytes than `text` has.
void xml_unescape_into(std::string_view text, std::string& out);

// The network name a profile is for: SSID, then name inside it, unescaped.
std::optional<std::string> wifi_profile_network_name(std::string_view xml);
// The key of the sharedKey block when it is stored unprotected and is not empty.
std::optional<SecretText> wifi_profile_key(std::string_view xml);

// The saved profiles of one Wi-Fi interface.
class WlanProfileStore {
public:
    struct Read {
        std::uint32_t code = 0;          // the Win32 code of the profile call
        std::optional<SecretText> xml;   // absent after a success without a usable document
    };
    virtual ~WlanProfileStore() = default;
    // The profile document, with the key in plain text when asked for.
    virtual Read read_profile(std::string_view profile_name, bool plain_text_key) = 0;
    // The interface's profile names in Windows' order.
    virtual win_api::Result<std::vector<std::string>> profile_names() = 0;
    virtual std::string error_text(std::uint32_t code) = 0;
};

// The first of `profile_names` whose document (read without the key) is for `ssid`, compared byte
// for byte; profiles that cannot be read are passed over.
std::optional<std::string> find_wifi_profile(WlanProfileStore& store, const std::vector<std::string>& profile_names,
                                             std::string_view ssid);

// The key for `ssid`, or "No stored password found"; Windows failures as their error text.
HandlerResult reveal_wifi_password_with(WlanProfileStore& store, std::string_view ssid);

}  // namespace zel_helper
