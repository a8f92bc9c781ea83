#pragma once
// The helper's run from DLL hardening to the exit code.
#include <windows.h>

#include <string>
#include <vector>

#include "win_api/result.h"

namespace zel_helper {

// `arguments` excludes the program path. Returns the process exit code; failures are written to
// the error stream.
int helper_main(const std::vector<std::string>& arguments);

// The caller's image must be zel-app.exe in the helper's own folder.
win_api::Status verify_caller_image(HANDLE process);
// The caller's token user in its S-1-... form.
win_api::Result<std::string> caller_user_sid(HANDLE process);

}  // namespace zel_helper
