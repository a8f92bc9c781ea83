// Writing the disk usage report to a file the user chose.
#include <windows.h>

#include "file_paths.h"
#include "win_api/disk_cleanup.h"
#include "win_api/file_dialogs.h"
#include "win_api/handles.h"

namespace win_api {

Status write_disk_report(const DiskScanResult& result, const std::string& path) {
    const std::string text = disk_report_text(result);
    // A new file only: an existing file, or a link at that path, is neither opened nor replaced.
    OwnedHandle file(CreateFileW(wide_path(path).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return fail(last_os_error_text());
    std::size_t written = 0;
    while (written < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(file.get(), text.data() + written, chunk, &done, nullptr)) return fail(last_os_error_text());
        if (done == 0) return fail("failed to write whole buffer");
        written += done;
    }
    return Ok{};
}

Result<std::optional<std::string>> export_disk_report(const DiskScanResult& result) {
    auto chosen = run_dialog_thread(save_report_dialog_thread, "The file dialog stopped unexpectedly.");
    if (!chosen) return fail(chosen.error());
    if (!chosen.value()) return std::optional<std::string>();
    if (auto written = write_disk_report(result, *chosen.value()); !written) return fail(written.error());
    return chosen;
}

}  // namespace win_api
