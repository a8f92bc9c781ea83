// The registration in the current user's registry.
#include <windows.h>

#include "takeover.h"
#include "win_api/panel_route.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

class CurrentUserRegistry final : public LauncherRegistry {
 public:
  bool restore_state_present() override { return win_api::launcher_restore_state_present(); }
  // Opened read-only, and a key that cannot be opened counts as nothing stored.
  bool restore_state_stored() override {
    auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, kLauncherKeyPath, KEY_READ);
    if (!key) return false;
    // Any type, any size: only whether the value exists counts (ERROR_FILE_NOT_FOUND is 2).
    return win_api::reg_query_value(key->get(), kRestoreStateValue, RRF_RT_ANY).status != ERROR_FILE_NOT_FOUND;
  }

  // Creates or opens the launcher, search and run keys in that order. On a failure the keys opened
  // so far stay held and the rest stay unset; every other method reads these keys through of().
  win_api::Status open_keys() override {
    const char* paths[] = {kLauncherKeyPath, kSearchKeyPath, kRunKeyPath};
    for (int i = 0; i < 3; ++i) {
      auto key = win_api::reg_create_key(HKEY_CURRENT_USER, paths[i]);
      if (!key) return win_api::fail(key.error());
      keys_[i] = std::move(*key);
    }
    return win_api::Ok{};
  }
  std::optional<std::string> get_string(LauncherKey key, std::string_view name) override {
    return win_api::reg_get_string(of(key), name);
  }
  DwordRead query_dword(LauncherKey key, std::string_view name) override {
    win_api::RegValueRead read = win_api::reg_query_value(of(key), name, RRF_RT_REG_DWORD);
    // The raw registry status is passed through, so callers can tell a missing value (2) from
    // other failures.
    return DwordRead{static_cast<std::uint32_t>(read.status), std::move(read.data)};
  }
  win_api::Result<std::vector<std::string>> value_names(LauncherKey key) override {
    return win_api::reg_value_names(of(key));
  }
  win_api::Status set_string(LauncherKey key, std::string_view name, std::string_view text) override {
    return win_api::reg_set_string(of(key), name, text, REG_SZ);
  }
  win_api::Status set_dword(LauncherKey key, std::string_view name, std::uint32_t value) override {
    // REG_DWORD data is little-endian: 0x01020304 is written as the bytes 04 03 02 01.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    return win_api::reg_set_value(of(key), name, REG_DWORD, bytes);
  }
  win_api::Status delete_value_if_present(LauncherKey key, std::string_view name) override {
    return win_api::reg_delete_value_if_present(of(key), name);
  }
  void broadcast_setting_change() override {
    // Each top-level window gets at most 200 ms; hung ones are skipped.
    (void)SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ShellState"),
                              SMTO_ABORTIFHUNG, 200, nullptr);
  }

 private:
  // The LauncherKey value indexes keys_, so its order must match the paths in open_keys.
  HKEY of(LauncherKey key) const { return keys_[static_cast<int>(key)].get(); }
  // Unset until open_keys reaches each one.
  win_api::RegKey keys_[3];
};

}  // namespace

// Each call gives a new registry with no keys open; open_keys fills them before any value is read
// or written.
std::unique_ptr<LauncherRegistry> current_user_launcher_registry() { return std::make_unique<CurrentUserRegistry>(); }

}  // namespace zel_launcher
