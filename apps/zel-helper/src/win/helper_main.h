#pragma once
// The helper's run from DLL hardening to the exit code.
#include <windows.h>

#include <string>
#include <vector>

#include "commands.h"
#include "core_model/admin_command.h"
#include "win_api/result.h"

namespace zel_helper {

// `arguments` excludes the program path. Returns the process exit code; failures are written to
// the error stream.
int helper_main(const std::vector<std::string>& arguments);
// The program's entry over its own command line: returns normally (exit code 0) once the final
// event is written, else ends the process with code 1.
void helper_main();

// The second validation, then the command with this build's Windows handlers; intermediate
// events go to the pipe and are dropped when they cannot be written.
win_api::Result<core_model::AdminResponse> handle_admin_request(HANDLE pipe, const core_model::AdminCommand& command);
// An already validated command with this build's Windows handlers.
win_api::Result<core_model::AdminResponse> execute_admin_command(const core_model::AdminCommand& command,
                                                                 const AdminEventSink& sink);

// The caller's image must be zel-app.exe in the helper's own folder.
win_api::Status verify_caller_image(HANDLE process);
// The caller's token user in its S-1-... form.
win_api::Result<std::string> caller_user_sid(HANDLE process);

}  // namespace zel_helper
