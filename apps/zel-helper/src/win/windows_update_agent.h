#pragma once
// The installation's seam filled with the Windows Update Agent: one in-process update session in
// the multi-threaded apartment, released with the agent.
#include "update_install.h"

namespace zel_helper {

std::unique_ptr<UpdateAgent> make_windows_update_agent();

}  // namespace zel_helper
