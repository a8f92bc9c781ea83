#pragma once
// The Windows side of the device, clock, restart and DNS commands.
#include <string>

#include "commands.h"
#include "win_api/result.h"

namespace zel_helper {

class WindowsCommandHandlers final : public CommandHandlers {
public:
    HandlerResult set_device_enabled(std::string_view instance_id, bool enabled) override;
    HandlerResult set_time_zone(std::string_view timezone_id) override;
    HandlerResult sync_system_time() override;
    HandlerResult restart_computer() override;
    HandlerResult flush_dns_cache() override;
    HandlerResult streamline_apply_batch(const std::vector<core_model::StreamlineTweakId>& tweaks) override;
    HandlerResult streamline_revert_batch(const std::vector<core_model::StreamlineRevertItem>& items) override;
    HandlerResult create_system_restore_point(std::string_view description) override;
    HandlerResult reveal_wifi_password(std::string_view interface_guid, std::string_view ssid) override;
    HandlerResult write_hosts_file(std::string_view content) override;
    HandlerResult clean_windows_temp() override;
    HandlerResult install_windows_updates(const std::vector<std::string>& update_ids,
                                          const AdminEventSink& sink) override;
};

// Turns one privilege on in the helper's own token; ERROR_NOT_ALL_ASSIGNED counts as failure.
win_api::Status enable_privilege(const wchar_t* name);

}  // namespace zel_helper
