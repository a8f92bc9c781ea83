#pragma once
// The progress sink that recycling hands to the shell's file operation: it refuses every delete
// that is not a recycle, checks the file once more right before Windows removes it, and notes
// whether the item really reached the Recycle Bin.
#include <windows.h>
#include <shobjidl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "win_api/disk_cleanup.h"

namespace win_api {

// An HRESULT with the sentence that explains it ("" when Windows' own message serves).
struct HresultError {
    HRESULT code = S_OK;
    std::string message;
};
// "message (0xHHHHHHHH)"; the system's message when none is given.
std::string hresult_error_text(const HresultError& error);
// Attaches the message to the thread's error object, so that whoever turns the HRESULT Windows
// passes on into text sees it; returns the code.
HRESULT originate_error(const HresultError& error);

// What the last PostDeleteItem noted: success, or the failure sentence.
struct RecycleNote {
    bool success = false;
    std::string failure;
};
struct OutcomeSlot {
    std::mutex lock;
    std::optional<RecycleNote> note;
};

struct RecycleSinkState {
    std::string root;
    ScannedFile target;
    std::shared_ptr<OutcomeSlot> slot;
};

// The item's file-system path must resolve to `expected`; otherwise E_ABORT with the sentence
// "Windows resolved a different file path. Scan again.".
std::optional<HresultError> check_resolved_item_path(IShellItem* item, const std::string& expected);

// Adds a reference for the caller.
IFileOperationProgressSink* new_recycle_progress_sink(RecycleSinkState state);
HRESULT sink_pre_delete_item(const RecycleSinkState& state, DWORD flags, IShellItem* item);
HRESULT sink_post_delete_item(const RecycleSinkState& state, DWORD flags, IShellItem* item, HRESULT delete_result,
                              IShellItem* created);

}  // namespace win_api
