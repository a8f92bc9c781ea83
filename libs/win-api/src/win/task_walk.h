#pragma once
// The Task Scheduler interfaces beside the walk behind list_scheduled_tasks (declared in the
// public header), for the code and the tests that drive it with their own folders.
#include <windows.h>
#include <taskschd.h>

#include <vector>

#include "win/com_reader.h"
#include "win_api/scheduled_tasks.h"

namespace win_api {

// The Task Scheduler service in process, connected to this computer as the calling user.
Result<InProcessObject<ITaskService>> connect_task_service();

}  // namespace win_api
