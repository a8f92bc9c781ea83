// The Task Scheduler walk: one in-process service per call, every folder depth-first.
#include "win_api/scheduled_tasks.h"

#include <windows.h>

#include <oleauto.h>

#include "win/com_reader.h"
#include "win/task_walk.h"
#include "win_api/date_text.h"

namespace win_api {

namespace {

// CLSID_TaskScheduler {0F87369F-A4E5-4CFC-BD3E-73E6154572DD}
constexpr CLSID kClsidTaskScheduler = {0x0F87369F, 0xA4E5, 0x4CFC, {0xBD, 0x3E, 0x73, 0xE6, 0x15, 0x45, 0x72, 0xDD}};
// Passed to GetTasks so hidden tasks are listed along with visible ones.
constexpr LONG kTaskEnumHidden = 1;

Variant index_variant(LONG index) {
    Variant v;
    // Task Scheduler collections take their index as a VARIANT; a 32-bit integer one is used,
    // counting from 1.
    v.get()->vt = VT_I4;
    v.get()->lVal = index;
    return v;
}

std::string read_author(IRegisteredTask* task) {
    ComPtr<ITaskDefinition> definition;
    // Any failure here leaves the author empty instead of dropping the task.
    if (FAILED(task->get_Definition(definition.put())) || !definition) return {};
    ComPtr<IRegistrationInfo> info;
    if (FAILED(definition->get_RegistrationInfo(info.put())) || !info) return {};
    Bstr author;
    if (FAILED(info->get_Author(author.put()))) return {};
    return author.to_utf8();
}

std::optional<ScheduledTask> read_task(IRegisteredTaskCollection* tasks, LONG index) {
    ComPtr<IRegisteredTask> task;
    Variant at = index_variant(index);
    // Path, state, name and enabled are required, so failing to read any one drops the task, while
    // author and run times fall back.
    if (FAILED(tasks->get_Item(*at.get(), task.put())) || !task) return std::nullopt;
    ScheduledTask record;
    Bstr path;
    if (FAILED(task->get_Path(path.put()))) return std::nullopt;
    record.task_path = path.to_utf8();
    TASK_STATE state{};
    if (FAILED(task->get_State(&state))) return std::nullopt;
    record.state = task_state_word(static_cast<std::int32_t>(state));
    record.author = read_author(task.get());
    record.is_windows_task = is_windows_task_path(record.task_path);
    Bstr name;
    if (FAILED(task->get_Name(name.put()))) return std::nullopt;
    record.name = name.to_utf8();
    VARIANT_BOOL enabled = VARIANT_FALSE;
    if (FAILED(task->get_Enabled(&enabled))) return std::nullopt;
    record.enabled = enabled != VARIANT_FALSE;
    DATE last = 0;
    HRESULT hr = task->get_LastRunTime(&last);
    // A failed run-time read is passed on as its HRESULT, which task_date_to_text turns into
    // kTaskNever.
    record.last_run = task_date_to_text(hr, last);
    DATE next = 0;
    hr = task->get_NextRunTime(&next);
    record.next_run = task_date_to_text(hr, next);
    return record;
}

}  // namespace

std::string task_date_to_text(HRESULT read, double date) {
    if (FAILED(read)) return kTaskNever;
    return task_run_text(variant_date_to_text(date));
}

HRESULT walk_task_folder(ITaskFolder* folder, std::vector<ScheduledTask>& list) {
    ComPtr<IRegisteredTaskCollection> tasks;
    HRESULT hr = folder->GetTasks(kTaskEnumHidden, tasks.put());
    if (FAILED(hr)) return hr;
    if (!tasks) return E_POINTER;
    LONG task_count = 0;
    hr = tasks->get_Count(&task_count);
    if (FAILED(hr)) return hr;
    // Collections are 1-based, so the loop runs from 1 to count; a task that cannot be read is
    // skipped silently.
    for (LONG i = 1; i <= task_count; ++i) {
        if (auto task = read_task(tasks.get(), i)) list.push_back(std::move(*task));
    }

    // Subfolders are visited only after all of this folder's tasks, each walked fully before the
    // next.
    ComPtr<ITaskFolderCollection> folders;
    hr = folder->GetFolders(0, folders.put());
    if (FAILED(hr)) return hr;
    if (!folders) return E_POINTER;
    LONG folder_count = 0;
    hr = folders->get_Count(&folder_count);
    if (FAILED(hr)) return hr;
    for (LONG i = 1; i <= folder_count; ++i) {
        ComPtr<ITaskFolder> sub;
        Variant at = index_variant(i);
        hr = folders->get_Item(*at.get(), sub.put());
        if (SUCCEEDED(hr)) hr = sub ? walk_task_folder(sub.get(), list) : E_POINTER;
        // A subfolder that is denied is skipped, whether get_Item or its own walk was refused; any
        // other failure ends the whole walk.
        if (hr == E_ACCESSDENIED) continue;
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

Result<InProcessObject<ITaskService>> connect_task_service() {
    auto service = create_in_process<ITaskService>(kClsidTaskScheduler);
    if (!service) return fail(service.error());
    // Empty VARIANTs connect to the local machine as the current user.
    Variant none_server, none_user, none_domain, none_password;
    HRESULT hr = service->object->Connect(*none_server.get(), *none_user.get(), *none_domain.get(),
                                          *none_password.get());
    if (FAILED(hr)) return com_failure(hr);
    return std::move(*service);
}

Result<std::vector<ScheduledTask>> list_scheduled_tasks() {
    std::vector<ScheduledTask> list;
    {
        auto service = connect_task_service();
        if (!service) return fail(service.error());
        ComPtr<ITaskFolder> root;
        Bstr root_path = Bstr::from_utf8("\\");
        HRESULT hr = service->object->GetFolder(root_path.get(), root.put());
        if (FAILED(hr)) return com_failure(hr);
        if (!root) return com_failure(E_POINTER);
        hr = walk_task_folder(root.get(), list);
        if (FAILED(hr)) return com_failure(hr);
    }
    sort_scheduled_tasks(list);
    return list;
}

}  // namespace win_api
