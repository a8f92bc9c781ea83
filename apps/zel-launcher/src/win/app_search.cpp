/*
 * Gathers the Windows side of the app catalogue: Start menu shortcuts, the shell's Apps folder
 * items and App Paths registry entries. Each raw find goes to shared helpers (add_start_menu_file,
 * merge_apps_folder_item, add_app_paths_entry and others) that decide what enters the list. Paths
 * pass between the wide-character Win32 calls and the narrow strings used elsewhere through wide
 * and wtf8_of. The COM steps, reading shortcut targets and walking the Apps folder, need an
 * apartment from enter_com_apartment on the calling thread and yield nothing when a COM call
 * fails.
 */
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "app_search.h"
#include "core_model/text.h"
#include "win/launcher_win.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

// WTF-8 keeps unpaired surrogates, so a file name that is not valid UTF-16 still maps back to the
// same wide path.
std::wstring wide(std::string_view wtf8) {
  const std::u16string units = core_model::wtf8_to_utf16(wtf8);
  return std::wstring(units.begin(), units.end());
}

std::string wtf8_of(const wchar_t* units, std::size_t count) {
  return core_model::utf16_to_wtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

std::string wtf8_of(const wchar_t* units) { return wtf8_of(units, wcslen(units)); }

// A missing path and a directory both count as not a regular file.
bool is_regular_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The returned buffer is freed on every outcome, failure included, and CoTaskMemFree accepts null.
std::optional<std::string> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::string> out;
  if (SUCCEEDED(hr) && path) out = wtf8_of(path);
  CoTaskMemFree(path);
  return out;
}

// The raw target of a shortcut; nothing on any COM failure (COM not initialised included).
std::optional<std::string> read_link_target(const std::string& path) {
  win_api::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
    return std::nullopt;
  win_api::ComPtr<IPersistFile> file;
  if (FAILED(link.query(IID_IPersistFile, file))) return std::nullopt;
  if (FAILED(file->Load(wide(path).c_str(), STGM_READ))) return std::nullopt;
  wchar_t target[MAX_PATH] = {};
  // SLGP_RAWPATH returns the stored target without expanding environment variables.
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return std::nullopt;
  // Forcing the last element to zero keeps wcslen in wtf8_of inside the buffer.
  target[MAX_PATH - 1] = L'\0';
  return wtf8_of(target);
}

// A shell item's display name of one kind; nothing when it cannot be read or is not valid UTF-16.
std::optional<std::string> display_name(IShellItem* item, SIGDN kind) {
  PWSTR name = nullptr;
  if (FAILED(item->GetDisplayName(kind, &name)) || !name) return std::nullopt;
  const auto text = core_model::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), wcslen(name)));
  CoTaskMemFree(name);
  return text;
}

constexpr DWORD kNameSurrogateBit = 0x20000000;

}  // namespace

win_api::Result<win_api::ComApartment> enter_com_apartment() {
  return win_api::ComApartment::enter(win_api::ComThreading::ApartmentThreaded);
}

// Walks the tree depth-first with an explicit stack. Each folder carries its path relative to
// root, joined with backslashes, so root\Accessories\Tools has the relative path
// Accessories\Tools.
void scan_start_menu_root(const std::string& root, std::vector<AppEntry>& scanned) {
  struct Folder {
    std::string path;
    std::string relative;
  };
  std::vector<Folder> stack{{root, ""}};
  while (!stack.empty()) {
    const Folder folder = std::move(stack.back());
    stack.pop_back();
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileExW(wide(folder.path + "\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, 0);
    // A folder that cannot be listed is skipped, not reported.
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::string name = wtf8_of(found.cFileName);
      if (name == "." || name == "..") continue;
      const DWORD attributes = found.dwFileAttributes;
      const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (reparse && (found.dwReserved0 & kNameSurrogateBit) != 0) continue;  // links and junctions
      const std::string path = folder.path + "\\" + name;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Reparse-point directories that are not name surrogates are not entered either, so no
        // reparse point is descended into.
        if (!reparse) stack.push_back({path, folder.relative.empty() ? name : folder.relative + "\\" + name});
        continue;
      }
      if (!is_start_menu_file(name)) continue;
      StartMenuFile file{path, folder.relative, nullptr};
      // The target is read through a callable, so opening the shortcut is left to
      // add_start_menu_file.
      file.link_target = [path] { return read_link_target(path); };
      add_start_menu_file(scanned, file);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
}

std::vector<AppEntry> scan_start_menu() {
  std::vector<AppEntry> scanned;
  // The user's own copy of a shortcut wins over the all-users copy in the same folder.
  for (REFKNOWNFOLDERID id : {std::cref(FOLDERID_Programs), std::cref(FOLDERID_CommonPrograms)})
    if (const auto root = known_folder(id)) scan_start_menu_root(*root, scanned);
  return scanned;
}

// Takes one item at a time, and any result other than S_OK ends the walk. Items lacking either a
// normal name or a parent-relative parsing name are skipped, while the absolute parsing name is
// passed on even when empty.
void enumerate_apps_folder(std::vector<AppEntry>& catalogue) {
  win_api::ComPtr<IShellItem> folder;
  if (FAILED(SHGetKnownFolderItem(FOLDERID_AppsFolder, KF_FLAG_DEFAULT, nullptr, IID_IShellItem, folder.put_void())))
    return;
  win_api::ComPtr<IEnumShellItems> items;
  if (FAILED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_IEnumShellItems, items.put_void()))) return;
  for (;;) {
    win_api::ComPtr<IShellItem> item;
    ULONG fetched = 0;
    if (items->Next(1, item.put(), &fetched) != S_OK || fetched != 1 || !item) break;
    auto name = display_name(item.get(), SIGDN_NORMALDISPLAY);
    auto parsing = display_name(item.get(), SIGDN_PARENTRELATIVEPARSING);
    if (!name || !parsing) continue;
    merge_apps_folder_item(catalogue,
                           AppsFolderItem{std::move(*name), std::move(*parsing),
                                          display_name(item.get(), SIGDN_DESKTOPABSOLUTEPARSING)});
  }
}

void add_own_app_entry(std::vector<AppEntry>& list) {
  auto own = own_executable_path();
  // Nothing is added when the launcher's own path cannot be found.
  if (!own) return;
  add_own_app_entry_for(list, *own, is_regular_file);
}

// Reads the user and machine hives, each in both the 64-bit and the 32-bit registry view, four
// passes in all. A candidate that catalogue_covers already matches is skipped before its value is
// read.
void scan_app_paths_under(std::vector<AppEntry>& catalogue, std::string_view key_path) {
  const std::wstring path = wide(key_path);
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY opened = nullptr;
      if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) continue;
      const win_api::RegKey key(opened);  // closed after its subkeys are done
      for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        // Any non-success ends the enumeration of this key, including a name too long for the
        // 256-character buffer.
        if (RegEnumKeyExW(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const auto candidate = app_paths_candidate(wtf8_of(name, length));
        if (!candidate || catalogue_covers(catalogue, *candidate)) continue;
        std::wstring value(32768, L'\0');  // 65,536 bytes
        DWORD bytes = 65536;
        // RRF_RT_REG_SZ takes expandable values too, expanded (asking for RRF_RT_REG_EXPAND_SZ without
        // RRF_NOEXPAND is refused outright); a longer value fails and is skipped.
        if (RegGetValueW(opened, name, nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
          continue;
        value.resize(bytes / sizeof(wchar_t));
        // The lossy conversion keeps an entry whose value is not valid UTF-16 instead of dropping
        // it.
        const std::string text = core_model::utf16_to_utf8_lossy(
            std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), value.size()));
        add_app_paths_entry(catalogue, *candidate, app_paths_value_path(text), is_regular_file);
      }
    }
  }
}

void scan_app_paths(std::vector<AppEntry>& catalogue) {
  scan_app_paths_under(catalogue, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths");
}

}  // namespace zel_launcher
