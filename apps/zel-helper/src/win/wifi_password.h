#pragma once
// The Wi-Fi key reveal over the Native Wi-Fi profile calls of System32's wlanapi.dll.
#include <string_view>

#include "commands.h"

namespace zel_helper {

// "Invalid power plan GUID" for an interface text that is not a GUID, else the key, "No stored
// password found", or the Windows error text.
HandlerResult reveal_saved_wifi_key(std::string_view interface_guid, std::string_view ssid);

}  // namespace zel_helper
