// The folder walk driven by scripted Task Scheduler folders: Wine's Task Scheduler cannot count a
// folder's tasks, so the walk's own rules are shown here.
#include "win/task_walk.h"

#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_com.h"

namespace {

using win_api::ScheduledTask;
using win_test::Fake;
using win_test::put_text;

// A scripted task. Each HRESULT field, when it is a failure, is returned by the matching read in
// place of the value. All of them default to S_OK, so task() yields a fully readable task.
struct TaskShape {
    std::wstring path;
    std::wstring name;
    TASK_STATE state = TASK_STATE_READY;
    bool enabled = true;
    HRESULT item = S_OK;
    HRESULT path_read = S_OK;
    HRESULT name_read = S_OK;
    HRESULT enabled_read = S_OK;
    DATE last_run = 0;
};

struct FolderShape {
    std::vector<TaskShape> tasks;
    std::vector<FolderShape> folders;
    HRESULT item = S_OK;  // fetching this folder from its parent's collection
    // A failure here is returned by GetTasks and GetFolders respectively, after the flags are
    // recorded.
    HRESULT get_tasks = S_OK;
    HRESULT get_folders = S_OK;
};

// Every GetTasks call's flags, in call order.
std::vector<LONG> g_task_flags;

// Holds its own copy of the shape, so it stays valid apart from the FolderShape tree. get_State
// and get_LastRunTime always succeed. get_Definition returns E_ACCESSDENIED, which leaves author
// empty. get_NextRunTime returns E_NOTIMPL, which gives next_run "Never".
class FakeTask : public Fake<IRegisteredTask> {
public:
    explicit FakeTask(const TaskShape& shape) : s_(shape) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        // A failing read returns its HRESULT without writing the out-parameter.
        return FAILED(s_.name_read) ? s_.name_read : put_text(s_.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR* path) override {
        return FAILED(s_.path_read) ? s_.path_read : put_text(s_.path, path);
    }
    HRESULT STDMETHODCALLTYPE get_State(TASK_STATE* state) override {
        *state = s_.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
        if (FAILED(s_.enabled_read)) return s_.enabled_read;
        *enabled = s_.enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(VARIANT, IRunningTask**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RunEx(VARIANT, LONG, LONG, BSTR, IRunningTask**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInstances(LONG, IRunningTaskCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LastRunTime(DATE* date) override {
        *date = s_.last_run;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LastTaskResult(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NumberOfMissedRuns(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NextRunTime(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Definition(ITaskDefinition**) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE get_Xml(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRunTimes(const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD*, LPSYSTEMTIME*) override {
        return E_NOTIMPL;
    }

private:
    TaskShape s_;
};

// Collections count from 1 and take the index as a VT_I4 VARIANT, as the Task Scheduler's do.
template <class Shape>
HRESULT checked_index(const VARIANT& index, const std::vector<Shape>& items, const Shape** out) {
    // Accepts only 1 to size. With two items, lVal 2 maps to items[1], while 0, 3 or any variant
    // that isn't VT_I4 gives E_INVALIDARG.
    if (index.vt != VT_I4 || index.lVal < 1 || index.lVal > static_cast<LONG>(items.size())) return E_INVALIDARG;
    *out = &items[static_cast<std::size_t>(index.lVal - 1)];
    return S_OK;
}

// Keeps a reference to the folder shape's task vector, not a copy. It is valid only while the
// FolderShape tree passed to walk() lives, which spans the whole walk.
class FakeTasks : public Fake<IRegisteredTaskCollection> {
public:
    explicit FakeTasks(const std::vector<TaskShape>& tasks) : tasks_(tasks) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(tasks_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IRegisteredTask** task) override {
        const TaskShape* shape = nullptr;
        // The index is checked before the task's own item failure, so a scripted failure is
        // reached only through a valid index.
        if (HRESULT hr = checked_index(index, tasks_, &shape); FAILED(hr)) return hr;
        if (FAILED(shape->item)) return shape->item;
        *task = new FakeTask(*shape);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    const std::vector<TaskShape>& tasks_;
};

// Declared ahead because FakeFolders::get_Item must construct a FakeFolder; its body is defined
// after FakeFolder is complete.
class FakeFolder;

class FakeFolders : public Fake<ITaskFolderCollection> {
public:
    explicit FakeFolders(const std::vector<FolderShape>& folders) : folders_(folders) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(folders_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, ITaskFolder** folder) override;
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    // A reference into the parent FolderShape's folders, which lives as long as the tree does.
    const std::vector<FolderShape>& folders_;
};

// get_Name and get_Path return E_NOTIMPL, so the walk in these tests gets each path from the
// task's own get_Path.
class FakeFolder : public Fake<ITaskFolder> {
public:
    explicit FakeFolder(const FolderShape& shape) : s_(shape) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR, ITaskFolder**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolders(LONG, ITaskFolderCollection** folders) override {
        if (FAILED(s_.get_folders)) return s_.get_folders;
        *folders = new FakeFolders(s_.folders);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateFolder(BSTR, VARIANT, ITaskFolder**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTask(BSTR, IRegisteredTask**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTasks(LONG flags, IRegisteredTaskCollection** tasks) override {
        // Recorded before the failure check, so refused listings also appear in g_task_flags. In
        // the first test, root, Microsoft, Inner and Other give four entries.
        g_task_flags.push_back(flags);
        if (FAILED(s_.get_tasks)) return s_.get_tasks;
        *tasks = new FakeTasks(s_.tasks);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteTask(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterTask(BSTR, BSTR, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE, VARIANT,
                                           IRegisteredTask**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(BSTR, ITaskDefinition*, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE,
                                                     VARIANT, IRegisteredTask**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }

private:
    // A reference, so sub-folder collections built from it point into the caller's FolderShape
    // tree.
    const FolderShape& s_;
};

HRESULT STDMETHODCALLTYPE FakeFolders::get_Item(VARIANT index, ITaskFolder** folder) {
    const FolderShape* shape = nullptr;
    if (HRESULT hr = checked_index(index, folders_, &shape); FAILED(hr)) return hr;
    if (FAILED(shape->item)) return shape->item;
    *folder = new FakeFolder(*shape);
    return S_OK;
}

// The name is the text after the last backslash, so L"\\Other\\Two" gives L"Two". Without a
// backslash, npos + 1 wraps to 0 and the whole path becomes the name.
TaskShape task(const wchar_t* path) {
    TaskShape t;
    t.path = path;
    t.name = std::wstring(path).substr(std::wstring(path).find_last_of(L'\\') + 1);
    return t;
}

// The walk's HRESULT, the collected tasks, and their task_path values copied out so that order can
// be compared as plain strings.
struct Walk {
    HRESULT hr;
    std::vector<std::string> paths;
    std::vector<ScheduledTask> tasks;
};

Walk walk(const FolderShape& root) {
    // Cleared so each walk records only its own GetTasks flags.
    g_task_flags.clear();
    Walk w{};
    auto* folder = new FakeFolder(root);
    w.hr = win_api::walk_task_folder(folder, w.tasks);
    // Releases the test's reference to the root once the walk has returned.
    folder->Release();
    for (const auto& t : w.tasks) w.paths.push_back(t.task_path);
    return w;
}

using Paths = std::vector<std::string>;

// A folder's tasks come before its sub-folders, and sub-folders are walked in collection order,
// depth first. Microsoft's Inner comes before Other, and Zeta stays ahead of alpha without
// sorting.
TEST(TaskWalk, DepthFirstWithHiddenTasksAskedForEverywhere) {
    FolderShape root;
    root.tasks = {task(L"\\Zeta"), task(L"\\alpha")};
    FolderShape microsoft;
    microsoft.tasks = {task(L"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag")};
    FolderShape inner;
    inner.tasks = {task(L"\\Microsoft\\Windows\\Inner\\One")};
    microsoft.folders = {inner};
    FolderShape other;
    other.tasks = {task(L"\\Other\\Two")};
    root.folders = {microsoft, other};

    auto w = walk(root);
    EXPECT_EQ(w.hr, S_OK);
    EXPECT_EQ(w.paths, (Paths{"\\Zeta", "\\alpha", "\\Microsoft\\Windows\\Defrag\\ScheduledDefrag",
                              "\\Microsoft\\Windows\\Inner\\One", "\\Other\\Two"}));
    // One GetTasks call per folder, four here, each with flag 1, which is TASK_ENUM_HIDDEN.
    EXPECT_EQ(g_task_flags, (std::vector<LONG>{1, 1, 1, 1}));
    ASSERT_EQ(w.tasks.size(), 5u);
    EXPECT_FALSE(w.tasks[0].is_windows_task);
    EXPECT_TRUE(w.tasks[2].is_windows_task);
    EXPECT_EQ(w.tasks[2].name, "ScheduledDefrag");
    // TASK_STATE_READY, the TaskShape default, is shown as "Ready".
    EXPECT_EQ(w.tasks[2].state, "Ready");
    EXPECT_EQ(w.tasks[2].author, "");  // the definition could not be read
    // A last-run DATE of 0 is shown as "Never".
    EXPECT_EQ(w.tasks[2].last_run, "Never");
    EXPECT_EQ(w.tasks[2].next_run, "Never");  // its read failed
}

// Each task whose fetch, path, name or enabled read fails is dropped. The walk still succeeds and
// the readable tasks keep their order.
TEST(TaskWalk, UnreadableTasksAreLeftOutTheirNeighboursKept) {
    FolderShape root;
    TaskShape no_item = task(L"\\NoItem");
    no_item.item = E_FAIL;
    TaskShape no_path = task(L"\\NoPath");
    no_path.path_read = E_ACCESSDENIED;
    TaskShape no_name = task(L"\\NoName");
    no_name.name_read = E_OUTOFMEMORY;
    TaskShape no_enabled = task(L"\\NoEnabled");
    no_enabled.enabled_read = E_FAIL;
    TaskShape ran = task(L"\\Ran");
    ran.last_run = 45723.37847222222;  // 2025-03-07 09:05:00
    // A disabled state and a false enabled flag are both carried through: state "Disabled",
    // enabled false.
    ran.state = TASK_STATE_DISABLED;
    ran.enabled = false;
    root.tasks = {task(L"\\First"), no_item, no_path, no_name, no_enabled, ran};

    auto w = walk(root);
    EXPECT_EQ(w.hr, S_OK);
    EXPECT_EQ(w.paths, (Paths{"\\First", "\\Ran"}));
    ASSERT_EQ(w.tasks.size(), 2u);
    EXPECT_EQ(w.tasks[1].last_run, "2025-03-07 09:05:00");
    EXPECT_EQ(w.tasks[1].state, "Disabled");
    EXPECT_FALSE(w.tasks[1].enabled);
}

// Access denial on fetching a sub-folder, on listing its tasks, or on listing its sub-folders
// skips only that part. Tasks already read from a folder stay, and the walk goes on to the next
// sibling.
TEST(TaskWalk, AccessDeniedSubFoldersAreSkippedKeepingWhatTheyGave) {
    FolderShape root;
    root.tasks = {task(L"\\Root")};
    FolderShape locked_item;  // cannot even be fetched
    locked_item.item = E_ACCESSDENIED;
    locked_item.tasks = {task(L"\\Locked\\Hidden")};
    FolderShape locked_tasks;  // fetched, but its tasks are refused
    locked_tasks.get_tasks = E_ACCESSDENIED;
    locked_tasks.tasks = {task(L"\\Private\\Hidden")};
    FolderShape half;  // its own tasks read, its sub-folders refused
    half.tasks = {task(L"\\Half\\Seen")};
    half.get_folders = E_ACCESSDENIED;
    FolderShape deep_locked;  // refused two levels down: the parent's tasks stay
    deep_locked.get_tasks = E_ACCESSDENIED;
    FolderShape parent;
    parent.tasks = {task(L"\\Parent\\Seen")};
    parent.folders = {deep_locked};
    FolderShape last;
    last.tasks = {task(L"\\Last\\Seen")};
    root.folders = {locked_item, locked_tasks, half, parent, last};

    auto w = walk(root);
    EXPECT_EQ(w.hr, S_OK);
    // Locked\Hidden and Private\Hidden are missing, while Half's tasks survive its refused
    // sub-folders and Parent's survive its refused child.
    EXPECT_EQ(w.paths, (Paths{"\\Root", "\\Half\\Seen", "\\Parent\\Seen", "\\Last\\Seen"}));
}

// A failure other than access denial in a sub-folder ends the walk with that HRESULT, even when
// later folders could be read.
TEST(TaskWalk, OtherFailuresEndTheWalk) {
    FolderShape broken;
    broken.get_tasks = E_OUTOFMEMORY;
    FolderShape root;
    root.tasks = {task(L"\\Root")};
    // Aggregate order is tasks, folders, item, get_tasks, get_folders, so this folder is fully
    // readable and comes after the broken one.
    root.folders = {broken, FolderShape{{task(L"\\After\\Task")}, {}, S_OK, S_OK, S_OK}};
    EXPECT_EQ(walk(root).hr, E_OUTOFMEMORY);

    FolderShape bad_item;
    bad_item.item = E_FAIL;
    root.folders = {bad_item};
    EXPECT_EQ(walk(root).hr, E_FAIL);

    // The root's own listing is never skipped, even when refused.
    FolderShape locked_root;
    // Access denial on the root is returned, not skipped, both for its task listing and for its
    // sub-folder listing.
    locked_root.get_tasks = E_ACCESSDENIED;
    EXPECT_EQ(walk(locked_root).hr, E_ACCESSDENIED);
    FolderShape root_without_folders;
    root_without_folders.get_folders = E_ACCESSDENIED;
    EXPECT_EQ(walk(root_without_folders).hr, E_ACCESSDENIED);
}

}  // namespace
