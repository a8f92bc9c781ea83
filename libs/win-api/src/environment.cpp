// Portable rules for user environment variables.
#include "win_api/environment.h"

namespace win_api {

bool is_valid_env_var_name(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool env_value_has_reference(std::string_view value) {
    // Percent signs pair up left to right: the text after an odd-numbered "%" is a name when
    // another "%" closes it.
    std::size_t pos = value.find('%');
    while (pos != std::string_view::npos) {
        std::size_t close = value.find('%', pos + 1);
        if (close == std::string_view::npos) return false;
        if (close > pos + 1) return true;
        pos = value.find('%', close + 1);
    }
    return false;
}

}  // namespace win_api
