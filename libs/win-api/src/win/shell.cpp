// Opening Windows pages and tools, the Recycle Bin and Explorer selections, and the clipboard.
#include "win_api/shell.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core_model/text.h"
#include "shell_windows.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// The memory handed to the clipboard, freed unless the clipboard took it.
class ClipboardMemory {
public:
    // Takes ownership of the handle as given; a null handle from a failed GlobalAlloc makes both
    // get() checks and the destructor do nothing.
    explicit ClipboardMemory(HGLOBAL memory) : memory_(memory) {}
    ClipboardMemory(const ClipboardMemory&) = delete;
    ClipboardMemory& operator=(const ClipboardMemory&) = delete;
    // Runs on every early return in put_on_clipboard, so a failed lock, open, empty or set leaves
    // no allocation behind; after release() it frees nothing.
    ~ClipboardMemory() {
        if (memory_) GlobalFree(memory_);
    }
    HGLOBAL get() const { return memory_; }
    void release() { memory_ = nullptr; }

private:
    HGLOBAL memory_;
};

// The bytes are copied into movable global memory before the clipboard is opened, so the clipboard
// is held only for the empty and set calls; once OpenClipboard succeeds, CloseClipboard runs on
// every path.
Status put_on_clipboard(HWND owner, UINT format, const void* data, SIZE_T bytes) {
    ClipboardMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory.get()) return fail(last_error_text());
    void* locked = GlobalLock(memory.get());
    if (!locked) return fail(last_error_text());
    std::memcpy(locked, data, bytes);
    // GlobalUnlock also returns zero when the lock count simply drops to zero; clearing the last
    // error first tells that normal case (error still ERROR_SUCCESS) apart from a real failure.
    SetLastError(ERROR_SUCCESS);
    if (!GlobalUnlock(memory.get()) && GetLastError() != ERROR_SUCCESS) return fail(last_error_text());

    if (!OpenClipboard(owner)) return fail(last_error_text());
    // The result is kept rather than returned at once so that the CloseClipboard below is reached
    // on each outcome.
    Status result = Ok{};
    if (!EmptyClipboard()) {
        result = fail(last_error_text());
    } else if (!SetClipboardData(format, memory.get())) {
        result = fail(last_error_text());
    } else {
        memory.release();  // the clipboard owns it now
    }
    CloseClipboard();
    return result;
}

// The item's metadata can be read (links followed). A quote cannot be part of a Windows name; it
// could only end Explorer's quoted path early.
bool item_available(std::string_view path) {
    // An empty path is refused before any filesystem call; status() follows links, so a dangling
    // link reports not found, and the error_code overload turns any failure into false instead of
    // an exception.
    if (path.empty() || path.find('"') != std::string_view::npos) return false;
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::path(path_to_wide(path)), ec);
    return !ec && std::filesystem::exists(status);
}

}  // namespace

// GetWindowsDirectoryW returns the needed size when the buffer is too small, so a length of zero
// or at least the buffer size is a failure; a folder such as "C:\Windows" gets a separator added
// and becomes "C:\Windows\explorer.exe".
Result<std::string> explorer_exe_path() {
    std::vector<wchar_t> buffer(32768);
    const UINT length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return fail("Could not locate the Windows directory");
    std::string folder = path_from_wide(buffer.data(), length);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "explorer.exe";
}

Status start_detached(std::string_view program, std::string_view argument_text) {
    auto started = start_program_detached(program, argument_text);
    // Only the start error is kept; whatever the runner returns on success is dropped here.
    if (!started) return Error{started.error()};
    return Ok{};
}

Status open_windows_link(std::string_view link) {
    auto kind = classify_windows_link(link);
    if (!kind) return Error{kind.error()};
    std::wstring target;
    // A system tool is joined onto the System32 directory, so ShellExecuteW starts that copy
    // rather than whatever a name lookup finds; every other kind is passed as it is.
    if (*kind == WindowsLinkKind::SystemTool) {
        wchar_t folder[260] = {};
        const UINT length = GetSystemDirectoryW(folder, 260);
        // GetSystemDirectoryW returns the needed size when 260 characters are too few, so that
        // case counts as failure like zero.
        if (length == 0 || length >= 260) return fail("Could not resolve the Windows System32 directory");
        target = std::wstring(folder, length) + L"\\" + to_wide(link);
    } else {
        target = to_wide(link);
    }
    // The apartment is held in a local for the whole ShellExecuteW call below; failing to enter it
    // stops before anything is opened.
    auto apartment = ComApartment::enter(ComThreading::ApartmentThreaded);
    if (!apartment) return Error{apartment.error()};
    const INT_PTR code =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; anything else is its error code,
    // reported as a number.
    if (code > 32) return Ok{};
    return fail("ShellExecuteW returned " + std::to_string(code));
}

Status open_recycle_bin_folder() {
    auto explorer = explorer_exe_path();
    if (!explorer) return Error{explorer.error()};
    // Explorer is started detached with the shell folder name as its argument, so success only
    // means the process started.
    return start_detached(*explorer, "shell:RecycleBinFolder");
}

Status reveal_with(std::string_view program, std::string_view path) {
    if (!item_available(path)) return fail(kPathUnavailable);
    return start_detached(program, explorer_select_argument(path));
}

Status reveal_in_explorer(std::string_view path) {
    // Availability is checked before Explorer is located, so a missing item reports
    // kPathUnavailable even when the Windows directory cannot be found.
    if (!item_available(path)) return fail(kPathUnavailable);
    auto explorer = explorer_exe_path();
    if (!explorer) return Error{explorer.error()};
    return start_detached(*explorer, explorer_select_argument(path));
}

Status copy_text_to_clipboard(std::string_view text) {
    // CF_UNICODETEXT text ends at its first NUL, so anything after an embedded NUL would be
    // dropped silently; such text is refused instead.
    if (text.find('\0') != std::string_view::npos) return fail(kClipboardNul);
    std::u16string units = core_model::utf8_to_utf16_lossy(text);
    units.push_back(u'\0');
    // The size counts the appended terminator: "ab" becomes 3 UTF-16 units, or 6 bytes.
    return copy_data_to_clipboard(CF_UNICODETEXT, units.data(), units.size() * sizeof(char16_t));
}

Status copy_data_to_clipboard(unsigned format, const void* data, std::size_t size) {
    // A hidden message-only window owns the clipboard data.
    HWND window = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return fail(last_error_text());
    // put_on_clipboard has already closed the clipboard when it returns, so the window is
    // destroyed only after the clipboard is released.
    Status result = put_on_clipboard(window, format, data, size);
    DestroyWindow(window);
    return result;
}

}  // namespace win_api
