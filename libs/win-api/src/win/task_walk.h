#pragma once
// The recursive folder walk behind list_scheduled_tasks, visible to the tests that drive it with
// their own folders.
#include <windows.h>
#include <taskschd.h>

#include <vector>

#include "win_api/scheduled_tasks.h"

namespace win_api {

// Appends the folder's tasks (hidden ones included), then walks its sub-folders depth-first. A
// sub-folder refused with E_ACCESSDENIED is left out, keeping what its walk appended before the
// refusal; any other failure is returned at once.
HRESULT walk_task_folder(ITaskFolder* folder, std::vector<ScheduledTask>& list);

}  // namespace win_api
