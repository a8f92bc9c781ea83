#pragma once
// The parts of the Windows Update readers that work on objects already obtained, visible to the
// tests that drive them with their own objects.
#include <windows.h>
#include <wuapi.h>

#include <vector>

#include "win_api/windows_update.h"

namespace win_api {

// At most the newest 40 entries, in the collection's order; an entry with any unreadable property
// is left out. Fails with the Windows error text of the count, the query or the collection count.
Result<std::vector<UpdateHistoryEntry>> query_update_history(IUpdateSearcher* searcher);

// The updates of a search result whose code is 2 or 3, in Windows' order; any other code, or any
// property of any update that cannot be read, fails the whole result.
Result<std::vector<PendingUpdate>> read_search_result(ISearchResult* found);

}  // namespace win_api
