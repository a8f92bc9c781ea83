/*
 * Reports whether any of a proxy setting's three texts holds an embedded NUL character.
 */
#include "win_api/proxy.h"

namespace win_api {

bool proxy_settings_hold_nul(const ProxySettings& s) {
    return s.server.find('\0') != std::string::npos || s.bypass.find('\0') != std::string::npos ||
           s.auto_config_url.find('\0') != std::string::npos;
}

}  // namespace win_api
