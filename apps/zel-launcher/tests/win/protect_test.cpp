// The real Windows data protection and file operations behind the index file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_model/text.h"
#include "calculator.h"
#include "files.h"
#include "mru.h"
#include "win/launcher_win.h"

namespace zel_launcher {
namespace {

// Protection must work on any byte content, and opening must fail on bytes it did not seal.
TEST(ProtectBytes, RoundTripsAndRefusesDamage) {
  // The length 15 is passed so the string keeps its zero byte and the 0xFF after it; read as a C
  // string, it would end after "chunk ".
  const std::string plain("chunk \0 bytes \xFF", 15);
  const ProtectResult sealed = protect_bytes(plain, true);
  ASSERT_TRUE(sealed.ok) << sealed.error;
  // The readable start of the input must not survive sealing.
  EXPECT_EQ(sealed.bytes.find("chunk"), std::string::npos);
  const ProtectResult opened = protect_bytes(sealed.bytes, false);
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.bytes, plain);

  // Bytes that were never protected (Wine does not check the integrity of a damaged blob).
  const ProtectResult refused = protect_bytes(std::string(64, 'x'), false);
  // Opening refuses these bytes, and the result carries a nonzero error code instead of output.
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error, 0u);
}

TEST(ProtectBytes, IndexFileRoundTripThroughWindowsFiles) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  // The process id in the folder name keeps concurrent test processes out of each other's files.
  const std::string folder =
      core_model::utf16_to_wtf8(core_model::to_u16(std::wstring(temp))) + "qv-index-" + std::to_string(GetCurrentProcessId());
  const std::string path = folder + "\\Quorvane\\file-index-v2.dat";
  FileIndex index;
  // add_entry returns a pair whose second member is the new entry's id; the root's id becomes the
  // parent of every later entry.
  const auto root = add_entry(index, kNoEntry, "C:\\").second;
  // The name holds a lone low surrogate, which is not valid UTF-16; WTF-8 can still carry it, so
  // the index must store and return such names unchanged.
  const std::string odd = core_model::utf16_to_wtf8(u"odd\xDC00.txt");
  // Every 1000th name is the odd one, 12 of the 12000; i = 0 makes entry 1 odd, which is why that
  // entry is checked after loading.
  for (int i = 0; i < 12000; ++i) add_entry(index, root, i % 1000 == 0 ? odd : "name-" + std::to_string(i));
  FileSystem& fs = windows_file_system();
  ASSERT_TRUE(write_file_index(index, path, fs, protect_bytes));
  const auto loaded = load_file_index(path, fs, protect_bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries, index.entries);
  EXPECT_EQ(loaded->names, index.names);
  EXPECT_EQ(entry_name(*loaded, 1), odd);
  EXPECT_TRUE(fs.is_available(path));
  EXPECT_FALSE(fs.is_available(folder + "\\Quorvane\\missing.dat"));

  // An empty optional means the deletion reported no error.
  EXPECT_EQ(delete_index_files_in(folder + "\\Quorvane", fs), std::nullopt);
  EXPECT_FALSE(fs.is_available(path));
  std::filesystem::remove_all(std::filesystem::path(core_model::to_u16(std::wstring(temp))) /
                              ("qv-index-" + std::to_string(GetCurrentProcessId())));
}

// The stores' default paths under LOCALAPPDATA on the Windows files: the recently used list is
// written beside the index and uninstalling removes both.
TEST(LauncherFiles, RecentlyUsedListAndIndexUnderLocalAppData) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring base = std::wstring(temp) + L"qv-local-" + std::to_wstring(GetCurrentProcessId());
  // _wgetenv's pointer may not survive _wputenv_s, so its text is copied into previous first.
  const wchar_t* saved = _wgetenv(L"LOCALAPPDATA");
  const std::wstring previous = saved ? saved : L"";
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", base.c_str()), 0);
  const std::string folder = core_model::utf16_to_wtf8(core_model::to_u16(base)) + "\\Quorvane";

  MruStore store = load_mru();
  ASSERT_EQ(store.path, folder + "\\launcher-mru.tsv");
  EXPECT_TRUE(store.entries.empty());
  // The two spellings differ only in spacing and case, so both uses count for one entry, stored
  // under the lowercased, single-spaced query.
  record_mru_use(store, "  Wi-Fi   Settings ", "setting:wifi");
  record_mru_use(store, "wi-fi settings", "setting:wifi");
  const MruStore reloaded = load_mru();
  ASSERT_EQ(reloaded.entries.size(), 1u);
  EXPECT_EQ(reloaded.entries[0].query, "wi-fi settings");
  EXPECT_EQ(reloaded.entries[0].count, 2u);

  const auto index_path = index_file_path();
  ASSERT_EQ(index_path, folder + "\\file-index-v2.dat");
  auto shared = create_shared_index();
  add_entry(shared->index, kNoEntry, "C:\\");
  save_file_index(*shared, index_path);
  const auto loaded = load_file_index(*index_path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(entry_name(*loaded, 0), "C:\\");

  EXPECT_EQ(delete_index_files(), std::nullopt);
  FileSystem& fs = windows_file_system();
  EXPECT_FALSE(fs.is_available(*store.path));
  EXPECT_FALSE(fs.is_available(*index_path));

  if (saved) {
    _wputenv_s(L"LOCALAPPDATA", previous.c_str());
  } else {
    // An empty value makes _wputenv_s remove the variable, leaving it unset as it was.
    _wputenv_s(L"LOCALAPPDATA", L"");
  }
  std::filesystem::remove_all(std::filesystem::path(base));
}

TEST(CopyResultToClipboard, PutsUnicodeText) {
  ASSERT_EQ(copy_result_to_clipboard("0.33333333333333 \xC2\xB7 \xE2\x82\xAC"), std::nullopt);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text), L"0.33333333333333 \u00B7 \u20AC");
  // The clipboard keeps ownership of the handle, so it is only unlocked, never freed, and the
  // clipboard is closed for other programs.
  GlobalUnlock(data);
  CloseClipboard();
}

}  // namespace
}  // namespace zel_launcher
