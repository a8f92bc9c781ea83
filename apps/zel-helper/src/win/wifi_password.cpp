// The profile calls behind the key reveal. The documents Windows hands back hold the key in plain
// text: each is copied once into a buffer that is wiped on release, and Windows' own copy is
// overwritten before it is freed.
#include "win/wifi_password.h"

#include <windows.h>
#include <wlanapi.h>

#include "win/device_clock_commands.h"
#include "win/system_library.h"
#include "win_api/error_text.h"
#include "win_api/power.h"
#include "win_api/reg.h"
#include "win_api/wifi.h"
#include "wifi_key.h"

namespace zel_helper {

namespace {

using GetProfileFn = decltype(WlanGetProfile);
using GetProfileListFn = decltype(WlanGetProfileList);
using FreeMemoryFn = decltype(WlanFreeMemory);

constexpr DWORD kPlainTextKey = 4;  // WLAN_PROFILE_GET_PLAINTEXT_KEY

class WlanProfiles final : public WlanProfileStore {
public:
    WlanProfiles(win_api::OpenWlanInterface opened, win_api::SystemLibrary library, GetProfileFn* get_profile,
                 GetProfileListFn* get_list, FreeMemoryFn* free_memory)
        : opened_(std::move(opened)),
          guid_(win_api::windows_guid(opened_.interface_guid)),
          library_(std::move(library)),
          get_profile_(get_profile),
          get_list_(get_list),
          free_memory_(free_memory) {}

    Read read_profile(std::string_view profile_name, bool plain_text_key) override {
        const std::wstring name = win_api::to_wide(profile_name);
        LPWSTR xml = nullptr;
        DWORD flags = plain_text_key ? kPlainTextKey : 0;
        DWORD access = 0;
        Read read;
        read.code = get_profile_(opened_.client_handle, &guid_, name.c_str(), nullptr, &xml, &flags, &access);
        if (xml) {
            const std::size_t units = wcslen(xml);
            if (read.code == ERROR_SUCCESS)
                read.xml = secret_utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(xml), units));
            SecureZeroMemory(xml, units * sizeof(wchar_t));
            free_memory_(xml);
        }
        return read;
    }

    win_api::Result<std::vector<std::string>> profile_names() override {
        PWLAN_PROFILE_INFO_LIST list = nullptr;
        const DWORD code = get_list_(opened_.client_handle, &guid_, nullptr, &list);
        if (code != ERROR_SUCCESS) {
            if (list) free_memory_(list);
            return win_api::fail(error_text(code));
        }
        std::vector<std::string> names;
        if (list) {
            for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
                const WCHAR* name = list->ProfileInfo[i].strProfileName;
                names.push_back(win_api::wide_to_string(name, wcsnlen(name, WLAN_MAX_NAME_LENGTH)));
            }
            free_memory_(list);
        }
        return names;
    }

    std::string error_text(std::uint32_t code) override { return win_api::status_error_text(code); }

private:
    win_api::OpenWlanInterface opened_;
    GUID guid_;
    win_api::SystemLibrary library_;
    GetProfileFn* get_profile_;
    GetProfileListFn* get_list_;
    FreeMemoryFn* free_memory_;
};

}  // namespace

HandlerResult WindowsCommandHandlers::reveal_wifi_password(std::string_view interface_guid, std::string_view ssid) {
    return reveal_saved_wifi_key(interface_guid, ssid);
}

HandlerResult reveal_saved_wifi_key(std::string_view interface_guid, std::string_view ssid) {
    if (!win_api::parse_interface_guid(interface_guid)) return win_api::Error{win_api::kInvalidPowerPlanGuid};
    auto library = win_api::SystemLibrary::load(L"wlanapi.dll");
    if (!library) return win_api::Error{library.error()};
    auto* get_profile = library->function<GetProfileFn>("WlanGetProfile");
    auto* get_list = library->function<GetProfileListFn>("WlanGetProfileList");
    auto* free_memory = library->function<FreeMemoryFn>("WlanFreeMemory");
    if (!get_profile || !get_list || !free_memory)
        return win_api::Error{win_api::missing_function_text("Native Wi-Fi profiles")};
    auto opened = win_api::open_wlan_interface(interface_guid);
    if (!opened) return win_api::Error{opened.error()};
    WlanProfiles store(std::move(*opened), std::move(*library), get_profile, get_list, free_memory);
    return reveal_wifi_password_with(store, ssid);
}

}  // namespace zel_helper
