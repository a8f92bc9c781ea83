#pragma once
// The parts of the Windows Update readers that work on objects already obtained, visible to the
// tests that drive them with their own objects.
#include <windows.h>
#include <wuapi.h>

#include <vector>

#include "win_api/windows_update.h"

namespace win_api {

// The updates of a search result whose code is 2 or 3, in Windows' order; any other code, or any
// property of any update that cannot be read, fails the whole result.
Result<std::vector<PendingUpdate>> read_search_result(ISearchResult* found);

}  // namespace win_api
