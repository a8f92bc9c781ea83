// The hosts write and the Temp clean-up on temporary folders: nothing outside them is touched.
#include "win/file_commands.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win_api/handles.h"
#include "win_api/reg.h"

namespace zel_helper {
namespace {

using win_api::OwnedHandle;

// GetTempPathW returns the length without the terminator, and the path it gives ends in a
// backslash, so callers append names to it directly.
std::wstring temp_folder() {
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, n);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A missing file reads as an empty string, because the failed stream yields no characters.
std::string read_file(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode keeps "\r\n" and bare "\n" exactly as given, and the temporary stream is closed at
// the end of the statement, before the next call reads the file.
void write_file(const std::wstring& path, const std::string& bytes) {
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

// Removes a tree without entering links: a link is removed itself, never what it points to.
void remove_tree(const std::wstring& path) {
    // Attributes are read once. A directory that is a reparse point is not entered, and
    // RemoveDirectoryW then removes the link entry itself.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") remove_tree(path + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    // Clearing the attributes first lets a read-only file or folder be deleted. Without this step,
    // readonly.txt left by the clean-up test would survive the reset.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(path.c_str());
    else DeleteFileW(path.c_str());
}

// A fresh folder of its own below the temporary folder, removed with everything in it.
class TempRoot {
public:
    // The label and the process id make the name: with "hosts" and process 1234 the folder is
    // "<temp>qv-hosts-1234". Leftovers of a run with the same id are removed before it is created.
    explicit TempRoot(const std::wstring& label) {
        path_ = temp_folder() + L"qv-" + label + L"-" + std::to_wstring(GetCurrentProcessId());
        remove_tree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // A failed ASSERT returns from the test body, and the destructor still removes the folder.
    ~TempRoot() { remove_tree(path_); }
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// The names are sorted, so comparisons with literal vectors do not depend on enumeration order. A
// missing folder gives an empty list.
std::vector<std::wstring> names_in(const std::wstring& folder, const std::wstring& pattern = L"*") {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// Success gives an empty text, so streaming it after a passing assertion prints nothing.
std::string failure_text(const HandlerResult& result) {
    if (auto* error = std::get_if<win_api::Error>(&result)) return error->text;
    return {};
}

// ---- Hosts -------------------------------------------------------------------------------------

TEST(HostsWrite, ReplacesTheFileByteForByteThroughATemporaryFile) {
    TempRoot etc(L"hosts");
    const std::wstring hosts = etc / L"hosts";
    // Each content replaces the one before. The last is empty, which checks a zero-byte write.
    const std::string contents[] = {"127.0.0.1 localhost\r\n::1 localhost\r\n",
                                    "# bare line feeds stay\n10.0.0.1 caf\xC3\xA9.lan\n", ""};
    write_file(hosts, "# old\r\n");
    for (const std::string& content : contents) {
        HandlerResult result = write_hosts_file_in(etc.path(), content);
        ASSERT_TRUE(std::holds_alternative<Success>(result)) << failure_text(result);
        EXPECT_EQ(read_file(hosts), content);
        // Only "hosts" may remain, so the temporary file must have replaced it rather than been
        // left beside it.
        EXPECT_EQ(names_in(etc.path()), std::vector<std::wstring>{L"hosts"});
    }
}

TEST(HostsWrite, TemporaryNameInUseIsLeftAloneAndTheNextOneTaken) {
    TempRoot etc(L"hosts-busy");
    write_file(etc / L"hosts", "# old\r\n");
    // Plants a file under the name hosts_temp_name yields for this process at index 0, so the
    // write must pick a different name.
    const std::wstring taken = etc / win_api::to_wide(hosts_temp_name(GetCurrentProcessId(), 0));
    write_file(taken, "someone else's");
    HandlerResult result = write_hosts_file_in(etc.path(), "# new\r\n");
    ASSERT_TRUE(std::holds_alternative<Success>(result)) << failure_text(result);
    EXPECT_EQ(read_file(etc / L"hosts"), "# new\r\n");
    EXPECT_EQ(read_file(taken), "someone else's");
    // Exactly the hosts file and the planted file remain. The write's own temporary file is gone,
    // and the planted one keeps its bytes.
    EXPECT_EQ(names_in(etc.path()).size(), 2u);
}

// Every failure leaves the old file (or no file) exactly as it was and no temporary file behind.
TEST(HostsWrite, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    TempRoot missing(L"hosts-missing");
    // The folder exists but holds no hosts file. The failure text ends in a closing parenthesis,
    // and the folder stays empty afterwards.
    std::string text = failure_text(write_hosts_file_in(missing.path(), "# new\r\n"));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ')') << text;
    EXPECT_TRUE(names_in(missing.path()).empty());

    std::string no_folder = failure_text(write_hosts_file_in(missing / L"absent", "x"));
    // Error 3 is the Windows path-not-found code, since the folder itself is absent.
    EXPECT_NE(no_folder.find("(os error 3)"), std::string::npos) << no_folder;

    // The hosts file held open without delete sharing cannot be replaced.
    TempRoot held(L"hosts-held");
    write_file(held / L"hosts", "# old\r\n");
    // Read and write sharing are granted but delete sharing is not, so the replacement of hosts is
    // refused while this handle is open.
    OwnedHandle reader(CreateFileW((held / L"hosts").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    std::string refused = failure_text(write_hosts_file_in(held.path(), "# new\r\n"));
    EXPECT_FALSE(refused.empty());
    // The handle is released before the file is read, so the check sees the file as left on disk.
    reader.reset();
    EXPECT_EQ(read_file(held / L"hosts"), "# old\r\n");
    EXPECT_TRUE(names_in(held.path(), L"hosts.zel.*").empty());
}

// ---- Temp clean-up ------------------------------------------------------------------------------

FileTicks file_ticks_now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two 32-bit halves into one 64-bit count in FILETIME units.
    return (static_cast<FileTicks>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void set_written(const std::wstring& path, FileTicks when) {
    // FILE_FLAG_BACKUP_SEMANTICS is what allows a directory handle here; the "recent" folder needs
    // it.
    OwnedHandle handle(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(handle) << GetLastError();
    // FILETIME lists the low half first, so the low 32 bits go first and bits 32 to 63 second.
    FILETIME time{static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
    ASSERT_TRUE(SetFileTime(handle.get(), nullptr, nullptr, &time));
}

// Folders the build prepared with a symbolic link in them (Wine cannot make junctions, but shows
// such a link as a reparse point): "root\\link" and "rootlink" both point into "outside".
std::wstring link_fixture(const std::wstring& name) {
    std::wstring path = win_api::to_wide(QV_LINK_FIXTURE);
    // A path starting with '/' gets the Z: drive and backslashes: "/b/fx" becomes "Z:\b\fx".
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path + L"\\" + name;
}

TEST(TempCleanup, RemovesOnlyOldUnusedEntriesAndNeverFollowsLinks) {
    const std::wstring outside = link_fixture(L"outside");
    const std::wstring root = link_fixture(L"root");
    auto at = [](const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; };
    // Whatever an earlier run left, the link itself excepted.
    auto reset = [&] {
        // The link entry is kept because remove_tree would delete the link itself, and the
        // assertions below need it present.
        for (const std::wstring& name : names_in(root))
            if (name != L"link") remove_tree(at(root, name));
        for (const std::wstring& name : names_in(outside)) remove_tree(at(outside, name));
    };
    reset();
    CreateDirectoryW(at(outside, L"target").c_str(), nullptr);
    write_file(at(outside, L"target\\precious.txt"), std::string(700, 'p'));
    write_file(at(outside, L"beside.txt"), "beside");
    ASSERT_EQ(names_in(root), std::vector<std::wstring>{L"link"}) << "the fixture holds its link";
    // The test stops unless the entry is a reparse point, so the no-follow checks below mean
    // something.
    ASSERT_TRUE(GetFileAttributesW(at(root, L"link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    // The walk runs three days ahead: whatever is created now counts as old unless dated later.
    const FileTicks now = file_ticks_now() + 72 * 3600 * kTicksPerSecond;
    // new.txt, dated here, survives, while files written just now, 72 hours before the walk's
    // time, are removed. The age limit therefore lies between one hour and 72 hours.
    const FileTicks an_hour_ago = now - 3600 * kTicksPerSecond;

    write_file(at(root, L"old.txt"), std::string(1000, 'o'));
    write_file(at(root, L"new.txt"), "new");
    set_written(at(root, L"new.txt"), an_hour_ago);
    write_file(at(root, L"readonly.txt"), "ro");
    SetFileAttributesW(at(root, L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    write_file(at(root, L"open.txt"), "open");
    CreateDirectoryW(at(root, L"sub").c_str(), nullptr);
    write_file(at(root, L"sub\\a.bin"), std::string(2000, 'a'));
    CreateDirectoryW(at(root, L"sub\\deeper").c_str(), nullptr);
    write_file(at(root, L"sub\\deeper\\b.bin"), std::string(300, 'b'));
    CreateDirectoryW(at(root, L"busy").c_str(), nullptr);
    write_file(at(root, L"busy\\held.txt"), "held");
    write_file(at(root, L"busy\\gone.txt"), std::string(400, 'g'));
    CreateDirectoryW(at(root, L"recent").c_str(), nullptr);
    write_file(at(root, L"recent\\old.txt"), std::string(500, 'r'));
    // Only the folder's own time is set. Its old file is deleted, but the folder stays.
    set_written(at(root, L"recent"), an_hour_ago);
    ASSERT_TRUE(exists(at(root, L"link\\precious.txt")));

    // Held open by a running program, as installers hold what they still use.
    OwnedHandle open_file(CreateFileW(at(root, L"open.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    // Sharing only reading makes deleting held.txt fail, so busy keeps it. open.txt grants delete
    // sharing yet is still kept as in use.
    OwnedHandle held_file(CreateFileW(at(root, L"busy\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open_file && held_file);

    // The walk runs while both handles are open. They are released right after, so the checks and
    // the reset can reach those files.
    const CleanupTally tally = delete_tree_counting(root, now);
    open_file.reset();
    held_file.reset();

    // old.txt, sub with a.bin, deeper and b.bin, busy\gone.txt and recent\old.txt.
    EXPECT_EQ(tally, (CleanupTally{1000 + 2000 + 300 + 400 + 500, 7}));
    // readonly.txt is kept although it is old. Each kept folder still holds something or is
    // recent.
    EXPECT_EQ(names_in(root), (std::vector<std::wstring>{L"busy", L"link", L"new.txt", L"open.txt",
                                                                L"readonly.txt", L"recent"}));
    EXPECT_EQ(names_in(at(root, L"busy")), std::vector<std::wstring>{L"held.txt"});
    EXPECT_TRUE(names_in(at(root, L"recent")).empty());
    // The link stays, and nothing behind it or beside the root changed.
    EXPECT_TRUE(GetFileAttributesW(at(root, L"link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(read_file(at(outside, L"target\\precious.txt")), std::string(700, 'p'));
    EXPECT_EQ(read_file(at(outside, L"beside.txt")), "beside");
    EXPECT_TRUE(exists(root));
    // Survivors are removed, so the next run finds only the link in the root.
    reset();

    // The root itself stays even when nothing is left in it.
    TempRoot empty(L"cleanup-empty");
    // An empty folder gives a zero tally and is not itself removed.
    EXPECT_EQ(delete_tree_counting(empty.path(), now), CleanupTally{});
    EXPECT_TRUE(exists(empty.path()));
    // The size is shown in megabytes with one decimal place.
    EXPECT_EQ(temp_cleanup_text(CleanupTally{}), "Deleted 0 items and freed 0.0 MB");
}

// A root that is itself a link is not entered at all.
TEST(TempCleanup, RootThatIsALinkIsLeftAlone) {
    const std::wstring outside = link_fixture(L"outside");
    // The file is written through the real folder. The walk below, started at the link, must leave
    // it untouched.
    write_file(outside + L"\\keep.txt", "keep");
    const FileTicks now = file_ticks_now() + 72 * 3600 * kTicksPerSecond;
    EXPECT_EQ(delete_tree_counting(link_fixture(L"rootlink"), now), CleanupTally{});
    EXPECT_EQ(read_file(outside + L"\\keep.txt"), "keep");
    // The file is removed so the next run starts from the same contents.
    DeleteFileW((outside + L"\\keep.txt").c_str());
}

}  // namespace
}  // namespace zel_helper
