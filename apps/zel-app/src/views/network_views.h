#pragma once
// Pieces of the Network page shared between its files and its tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/theme.h"

namespace zel_app {

// What the revealed-password callout shows when the profile holds no key that can be shown.
inline constexpr const char* kNoStoredPassword = "No stored password found";
// Why "Forget" is disabled for a saved network whose profile name Windows did not report.
inline constexpr const char* kForgetWithoutProfileName =
    "Windows did not report the name of this saved profile, so it cannot be removed here. Remove it in Windows Wi-Fi "
    "settings.";

// The signal bar's tone: Success from 60, Warning from 35, else Danger.
Tone wifi_signal_tone(std::uint32_t quality);
// Warning for a security text naming an open network ("open" anywhere, or "none"), else Neutral.
Tone wifi_security_tone(std::string_view security);
// The security badge of a network: a warning tone for an open network, neutral otherwise.
ui::Element wifi_security_cell(const win_api::WifiNetwork& network);
// A button opening the Windows Wi-Fi settings page.
ui::Element wifi_settings_link(const App& app, std::string label, std::string tip,
                               std::vector<std::string> column_labels = {});
// "Show Password [Admin]" and "Forget" of a network with a saved profile.
ui::Element wifi_profile_row(const App& app, const win_api::WifiNetwork& network);

// The Adapters & DNS tab over the loaded adapters.
ui::Element adapters_dns_view(const App& app, std::span<const win_api::NetworkAdapter> adapters);

// The custom DNS text cut at every comma, each item trimmed; empty items are kept (they fail
// validation), an empty text gives one empty item.
std::vector<std::string> split_dns_servers(std::string_view text);
// One item of the split: the trimmed text up to the next comma, `rest` moved past that comma;
// none once the last item was taken (`done` is then set).
std::optional<std::string> split_trim_next(std::string_view& rest, bool& done);
// One entry of the prefix pick list: "/24" and 24.
using PrefixOption = PickOption;
// The prefix-length options of the static IPv4 form (1 to 32).
std::vector<PrefixOption> collect_prefix_labels(std::uint32_t first, std::uint32_t last);
// The adapter's custom DNS list as a command, and the static IPv4 form as a command.
core_model::AdminCommand custom_dns_command(std::uint32_t interface_index, std::string_view text);
core_model::AdminCommand static_ipv4_command(std::uint32_t interface_index, const StaticIpv4Draft& draft);
// Grid columns of an adapter's details at a window width: 1 to 3.
unsigned adapter_detail_columns(float window_width);

}  // namespace zel_app
