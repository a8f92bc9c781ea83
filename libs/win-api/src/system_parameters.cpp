/*
 * Turns an action number into lowercase hex text with a 0x prefix, so 16 gives 0x10.
 */
#include "win_api/system_parameters.h"

#include <cstdio>

namespace win_api {

std::string spi_action_text(std::uint32_t action) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(action));
    return buffer;
}

}  // namespace win_api
