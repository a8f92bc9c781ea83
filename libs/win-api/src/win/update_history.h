#pragma once
// The history query both Windows Update readers share, visible to the tests that drive it with
// their own searcher.
#include <windows.h>
#include <wuapi.h>

#include <vector>

#include "win_api/windows_update.h"

namespace win_api {

// At most the newest 40 entries, in the collection's order; an entry with any unreadable property
// is left out. Fails with the Windows error text of the count, the query or the collection count.
Result<std::vector<UpdateHistoryEntry>> query_update_history(IUpdateSearcher* searcher);

}  // namespace win_api
