// Shell helpers under Wine: Explorer's path, what reaches a program started to select an item,
// the clipboard, and links that are refused before anything starts.
#include "win_api/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core_model/text.h"
#include "peer_recording.h"
#include "win/shell_windows.h"
#include "win_api/reg.h"
#include "win_test_util.h"

namespace {

std::string clipboard_text() {
    if (!OpenClipboard(nullptr)) return "<not opened>";
    std::string text = "<none>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            // GlobalSize may include the terminating NUL and any padding; wide_to_string stops at
            // the first NUL, so neither ends up in the text.
            text = win_api::wide_to_string(units, GlobalSize(data) / sizeof(wchar_t));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(ShellWine, ExplorerPath) {
    auto path = win_api::explorer_exe_path();
    ASSERT_TRUE(path) << path.error();
    wchar_t windows[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // The comparison ignores ASCII case, because the directory and file name may be reported in
    // any case.
    EXPECT_TRUE(core_model::eq_ignore_ascii_case(*path, win_api::wide_to_string(windows, n) + "\\explorer.exe")) << *path;
    EXPECT_NE(GetFileAttributesW(win_api::to_wide(*path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ShellWine, ClipboardRoundTrip) {
    const std::string text = "Zwischenablage \xE2\x9C\x93 \xF0\x9F\x98\x80";
    ASSERT_TRUE(win_api::copy_text_to_clipboard(text));
    EXPECT_EQ(clipboard_text(), text);
    ASSERT_TRUE(win_api::copy_text_to_clipboard(""));
    EXPECT_EQ(clipboard_text(), "");
    EXPECT_EQ(win_api::copy_text_to_clipboard(std::string("a\0b", 3)).error(),
              "Clipboard text cannot contain a NUL character.");
    // The refusal came before the clipboard was touched.
    EXPECT_EQ(clipboard_text(), "");  // left as it was
}

TEST(ShellWine, SelectionArgumentArrivesWhole) {
    // A comma and no space: Explorer would split an unquoted path here and select the wrong item.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (L"QuorvaneTest.reveal." + std::to_wstring(GetCurrentProcessId()));
    // The folder name carries the process id, so runs started side by side do not share it.
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / L"a,b.txt";
    std::ofstream(file) << "x";
    const std::string path = win_api::wide_to_string(file.native().c_str(), file.native().size());

    // The form with the long-path prefix must reach the peer as the plain path.
    for (const std::string& given : {path, "\\\\?\\" + path}) {
        win_test::PeerRecording recording;
        ASSERT_TRUE(win_api::reveal_with(win_test::peer_path(), given));
        const auto lines = recording.wait_lines();
        ASSERT_FALSE(lines.empty());
        const std::string peer = win_test::peer_path();
        // The first recorded line is the peer's command line: the quoted program, then /select,
        // then the quoted path, so the comma stays inside the path.
        EXPECT_EQ(lines[0], "\"" + peer + "\" /select,\"" + path + "\"");
    }
    std::filesystem::remove_all(dir);
}

TEST(ShellWine, RefusedBeforeAnythingStarts) {
    EXPECT_EQ(win_api::reveal_in_explorer("C:\\QuorvaneNoSuchFolder\\gone.txt").error(), "This path is no longer available.");
    // An empty path is refused with the same text as a missing one.
    EXPECT_EQ(win_api::reveal_in_explorer("").error(), "This path is no longer available.");
    for (const char* link : {"https://example.test/", "C:\\Windows\\System32\\devmgmt.msc", "..\\devmgmt.msc",
                             "cmd /c calc", "ms-windows-store://home"}) {
        // Each of these is refused with the same text before any program starts.
        EXPECT_EQ(win_api::open_windows_link(link).error(), "Unsupported Windows link") << link;
    }
}

}  // namespace
