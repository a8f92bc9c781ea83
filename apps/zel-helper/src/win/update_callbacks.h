#pragma once
// The COM objects the Windows Update Agent calls back on its own threads. They only pass reports
// on over their phase's channel, so they are agile: IAgileObject, and IMarshal from the
// free-threaded marshaler. Each holds a copy of the sender and nothing else.
#include <windows.h>

#include "update_install.h"
#include "win/update_agent_abi.h"
#include "win_api/com.h"

namespace zel_helper {

// Implements IDownloadProgressChangedCallback and IInstallationProgressChangedCallback.
win_api::ComPtr<IUnknown> make_progress_callback(UpdateSender sender);
// Implements ISearchCompletedCallback, IDownloadCompletedCallback and IInstallationCompletedCallback.
win_api::ComPtr<IUnknown> make_completion_callback(UpdateSender sender);

// A DECIMAL byte count read by a progress callback.
std::uint64_t decimal_value(const DECIMAL& value);

}  // namespace zel_helper
