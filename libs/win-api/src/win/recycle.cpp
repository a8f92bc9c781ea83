// Moving scanned files to the Recycle Bin through the shell's file operation, one file at a time.
#include <windows.h>
#include <oleauto.h>
#include <shobjidl.h>

#include <set>

#include "core_model/error_text.h"
#include "core_model/winpath.h"
#include "disk_access.h"
#include "file_paths.h"
#include "recycle_sink.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"

namespace win_api {
namespace {

// {3AD05575-8857-4850-9277-11B85BDB8E09} and {947AAB5F-0A5C-4C13-B4D6-4BF7836FC9F8}
constexpr CLSID kClsidFileOperation = {0x3AD05575, 0x8857, 0x4850, {0x92, 0x77, 0x11, 0xB8, 0x5B, 0xDB, 0x8E, 0x09}};
constexpr IID kIidFileOperation = {0x947AAB5F, 0x0A5C, 0x4C13, {0xB4, 0xD6, 0x4B, 0xF7, 0x83, 0x6F, 0xC9, 0xF8}};
constexpr IID kIidProgressSink = {0x04B0F1A7, 0x9490, 0x44BC, {0x96, 0xE1, 0x42, 0x96, 0xA3, 0x12, 0x52, 0xE2}};
constexpr IID kIidAgileObject = {0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

// FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_NO_CONNECTED_ELEMENTS |
// FOF_WANTNUKEWARNING | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE | FOFX_ADDUNDORECORD
constexpr DWORD kOperationFlags = 0x20186614;
// Bit tested in the flags PreDeleteItem receives; sink_pre_delete_item refuses any delete where it
// is clear, so a delete that is not a recycle never goes through.
constexpr DWORD kTsfDeleteRecycleIfPossible = 0x80;
// Display-name form passed to GetDisplayName in check_resolved_item_path to obtain the item's
// file-system path for the comparison.
constexpr SIGDN kFileSystemPath = static_cast<SIGDN>(0x80058000);

// Puts the message on the thread's error object, where the error-text reader finds it.
void set_error_info(const std::wstring& message) {
    ComPtr<ICreateErrorInfo> create;
    // Each failing step just returns without an error object, so the caller still gets its
    // HRESULT, only without the sentence.
    if (FAILED(CreateErrorInfo(create.put())) || !create) return;
    create->SetDescription(const_cast<LPOLESTR>(message.c_str()));
    ComPtr<IErrorInfo> info;
    // SetErrorInfo(0, …) replaces the thread's current error object, and only when the created
    // object also exposes IErrorInfo.
    if (SUCCEEDED(create.query(IID_IErrorInfo, info))) SetErrorInfo(0, info.get());
}

HresultError failure(HRESULT code, const char* message) { return HresultError{code, message}; }

// COM object the shell calls back during PerformOperations; only the two delete callbacks do work,
// forwarding to sink_pre_delete_item and sink_post_delete_item with the state it owns, and every
// other callback returns S_OK so the operation carries on.
class RecycleSink final : public IFileOperationProgressSink {
public:
    explicit RecycleSink(RecycleSinkState state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The progress-sink IID and the agile-object IID both return the same pointer; the AddRef
        // keeps the count in step with each pointer handed out.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidProgressSink) || IsEqualIID(iid, kIidAgileObject)) {
            *out = static_cast<IFileOperationProgressSink*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(iid, IID_IMarshal)) {
            // Agile: the free-threaded marshaler hands out the same object in every apartment.
            std::lock_guard guard(ftm_lock_);
            // The free-threaded marshaler is made once, with this object as its outer unknown, and
            // kept in ftm_; the mutex stops two threads from creating it twice.
            if (!ftm_) {
                HRESULT hr = CoCreateFreeThreadedMarshaler(static_cast<IFileOperationProgressSink*>(this), ftm_.put());
                if (FAILED(hr)) return hr;
            }
            return ftm_->QueryInterface(iid, out);
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        // The object deletes itself when the last reference goes; the result is returned from the
        // local, so nothing of this is touched after delete.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem* item) override {
        return sink_pre_delete_item(state_, flags, item);
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD flags, IShellItem* item, HRESULT result, IShellItem* created) override {
        return sink_post_delete_item(state_, flags, item, result, created);
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    // Private so the object can end only through Release, never on the stack or by a direct
    // delete.
    ~RecycleSink() = default;
    // Starts at 1: new_recycle_progress_sink hands that first reference to its caller.
    LONG refs_ = 1;
    RecycleSinkState state_;
    std::mutex ftm_lock_;
    ComPtr<IUnknown> ftm_;
};

// Whether the path still names something, links followed.
bool still_present(const std::string& path) {
    // Zero access rights with every share mode lets the open succeed even while others hold the
    // file, and FILE_FLAG_BACKUP_SEMANTICS lets a directory open too; any failure to open counts
    // as gone.
    OwnedHandle file(CreateFileW(wide_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid();
}

// Takes what the sink noted, leaving the slot empty.
std::optional<std::string> take_note(OutcomeSlot& slot) {
    std::optional<RecycleNote> note;
    // Locking a std::mutex can throw std::system_error; the slot is then reported unreadable
    // instead of the exception leaving the function.
    try {
        std::lock_guard guard(slot.lock);
        // The exchange empties the slot, so one note can never be read twice.
        note = std::exchange(slot.note, std::nullopt);
    } catch (const std::system_error&) {
        return kRecycleSlotUnreadable;
    }
    // No note means PostDeleteItem never ran for this item, so the outcome is unconfirmed even
    // though PerformOperations succeeded.
    if (!note) return kRecycleUnconfirmed;
    if (!note->success) return note->failure;
    return std::nullopt;
}

// One target through the shell; nothing on success, else the sentence.
std::optional<std::string> recycle_one(const std::string& root, const ScannedFile& target, const std::string& validated) {
    ComPtr<IFileOperation> operation;
    HRESULT hr = CoCreateInstance(kClsidFileOperation, nullptr, CLSCTX_INPROC_SERVER, kIidFileOperation,
                                  operation.put_void());
    // A success code with a null pointer still counts as failure and is reported as E_POINTER.
    if (FAILED(hr) || !operation) return com_error_text(FAILED(hr) ? hr : E_POINTER);
    if (FAILED(hr = operation->SetOperationFlags(kOperationFlags))) return com_error_text(hr);

    std::wstring parsing = wide_path(validated);
    // The four-character long-path prefix is dropped before the shell parses the name; the check
    // below still compares against the full validated path, so the match is not loosened.
    if (parsing.starts_with(L"\\\\?\\")) parsing.erase(0, 4);
    ComPtr<IShellItem> item;
    hr = SHCreateItemFromParsingName(parsing.c_str(), nullptr, IID_IShellItem, item.put_void());
    if (FAILED(hr) || !item) return com_error_text(FAILED(hr) ? hr : E_POINTER);
    // First check, before anything is queued: the item the shell parsed must resolve to the very
    // file validation approved.
    if (auto wrong = check_resolved_item_path(item.get(), validated)) return hresult_error_text(*wrong);

    // Shared between this call and the sink, so the slot outlives whichever of the two lets go
    // last.
    auto slot = std::make_shared<OutcomeSlot>();
    ComPtr<IFileOperationProgressSink> sink(new_recycle_progress_sink({root, target, slot}));
    // Only queues the delete; nothing is removed until PerformOperations, during which the sink
    // repeats its check and records the outcome.
    if (FAILED(hr = operation->DeleteItem(item.get(), sink.get()))) return com_error_text(hr);
    if (FAILED(hr = operation->PerformOperations())) return com_error_text(hr);
    BOOL aborted = FALSE;
    // PerformOperations succeeding is not taken as proof on its own; the aborted flag and then the
    // sink's note must both agree.
    if (FAILED(hr = operation->GetAnyOperationsAborted(&aborted))) return com_error_text(hr);
    if (aborted) return kRecycleAborted;
    return take_note(*slot);
}

// Orders by compare_path_values, so two spellings that compare equal are one entry in the set.
struct PathLess {
    bool operator()(const std::string& a, const std::string& b) const { return compare_path_values(a, b) < 0; }
};

}  // namespace

std::string hresult_error_text(const HresultError& error) {
    if (error.message.empty()) return windows_error_text(error.code);
    return core_model::windows_error_text_from(static_cast<std::uint32_t>(error.code), error.message);
}

HRESULT originate_error(const HresultError& error) {
    // The classic error object rather than RoOriginateErrorW: the latter is a fatal stub under Wine.
    set_error_info(wide_path(error.message));
    return error.code;
}

std::optional<HresultError> check_resolved_item_path(IShellItem* item, const std::string& expected) {
    CoTaskMemory<wchar_t> name;
    HRESULT hr = item->GetDisplayName(kFileSystemPath, name.put());
    // A failed lookup carries no message, so hresult_error_text falls back to the system's text
    // for the code.
    if (FAILED(hr)) return HresultError{hr, {}};
    // A null name becomes an empty path, which is still resolved and compared like any other.
    const std::string path = name ? path_value(name.get(), wcslen(name.get())) : std::string();
    // The shell's buffer is freed as soon as its text has been copied.
    name.reset();
    auto resolved = resolve_final_path(path);
    // A path that cannot be resolved and one that resolves elsewhere give the same E_ABORT error.
    if (!resolved || !core_model::win_paths_equal(resolved.value(), expected)) return failure(E_ABORT, kRecycleOtherPath);
    return std::nullopt;
}

IFileOperationProgressSink* new_recycle_progress_sink(RecycleSinkState state) { return new RecycleSink(std::move(state)); }

HRESULT sink_pre_delete_item(const RecycleSinkState& state, DWORD flags, IShellItem* item) {
    // Order matters: the recycle bit first, then the target is validated again against the disk,
    // since it may have changed since the scan or since recycle_one checked it; a failing result
    // here is what keeps Windows from deleting the item.
    if (!(flags & kTsfDeleteRecycleIfPossible)) return originate_error(failure(E_ABORT, kRecycleNotRecycling));
    auto validated = validate_recycle_target(state.root, state.target);
    if (!validated) return originate_error(HresultError{E_ABORT, validated.error()});
    // A null item gets E_POINTER with no message attached.
    if (!item) return E_POINTER;
    if (auto wrong = check_resolved_item_path(item, validated.value())) return originate_error(*wrong);
    return S_OK;
}

HRESULT sink_post_delete_item(const RecycleSinkState& state, DWORD, IShellItem*, HRESULT delete_result,
                              IShellItem* created) {
    // Three outcomes: the delete's own failure, success with no item created in the Recycle Bin,
    // or success; only the last sets success.
    RecycleNote note;
    if (FAILED(delete_result)) {
        note.failure = com_error_text(delete_result);
    } else if (!created) {
        note.failure = kRecycleNoBinItem;
    } else {
        note.success = true;
    }
    // The note replaces any earlier one; if the lock throws, E_ABORT is returned and the slot
    // keeps whatever it held before.
    try {
        std::lock_guard guard(state.slot->lock);
        state.slot->note = std::move(note);
    } catch (const std::system_error&) {
        return E_ABORT;
    }
    return S_OK;
}

Result<std::string> validate_recycle_target(const std::string& root, const ScannedFile& file) {
    // Uses the real disk; validate_recycle_target_with is the form that takes the disk access as a
    // parameter.
    return validate_recycle_target_with(windows_disk_access(), root, file);
}

RecycleReport recycle_scanned_files(const std::string& root, const std::vector<ScannedFile>& targets) {
    RecycleReport report;
    std::set<std::string, PathLess> handled;
    for (const ScannedFile& target : targets) {
        // A path comparing equal to one already seen is skipped with no report entry; its first
        // occurrence decides.
        if (!handled.insert(target.path).second) continue;
        // Validated here before any COM apartment exists; sink_pre_delete_item repeats this right
        // before the delete.
        auto validated = validate_recycle_target(root, target);
        if (!validated) {
            report.failed.push_back({target.path, validated.error()});
            continue;
        }
        // A fresh single-threaded apartment per file; a thread already in another one cannot
        // recycle.
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A failing CoInitializeEx, such as on a thread already in a multithreaded apartment, is
        // reported for this file with no CoUninitialize; any success code, S_FALSE included, is
        // balanced by the CoUninitialize below.
        if (FAILED(hr)) {
            report.failed.push_back({target.path, windows_error_text(hr)});
            continue;
        }
        std::optional<std::string> refused = recycle_one(root, target, validated.value());
        // Called only after recycle_one has returned, so every COM pointer it held is released
        // before the apartment is left.
        CoUninitialize();
        if (refused) {
            report.failed.push_back({target.path, std::move(*refused)});
        } else if (still_present(target.path)) {
            report.failed.push_back({target.path, kRecycleStillThere});
        } else {
            report.moved.push_back(target.path);
            // Saturating, so a huge total stops at the maximum instead of wrapping.
            report.moved_bytes = saturating_add(report.moved_bytes, target.bytes);
        }
    }
    return report;
}

}  // namespace win_api
