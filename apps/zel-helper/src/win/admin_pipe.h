#pragma once
// The server end of the admin pipe: one instance, local clients only, one request in, events out.
#include <windows.h>

#include <string>

#include "core_model/admin_command.h"
#include "win_api/handles.h"
#include "win_api/result.h"

namespace zel_helper {

win_api::Result<win_api::OwnedHandle> create_admin_pipe(const std::string& name, const std::string& caller_sid);
// Waits up to 15 s for the client whose process id the pipe name carries; others are dropped.
win_api::Status accept_admin_client(HANDLE pipe, std::uint32_t caller_pid);
// The one request, within 10 s of the accept.
win_api::Result<core_model::AdminCommand> read_admin_request(HANDLE pipe);
win_api::Status write_admin_event(HANDLE pipe, const core_model::AdminEvent& event);
// Keeps the server end open until the client closes its end, 10 s at most.
void wait_client_close(HANDLE pipe);

}  // namespace zel_helper
