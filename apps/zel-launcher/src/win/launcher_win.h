#pragma once
// The Windows side of the launcher: real file operations and the program's own path.
#include <string>

#include "file_ops.h"
#include "win_api/result.h"

namespace zel_launcher {

// CreateFileW, FlushFileBuffers, MoveFileExW and friends.
FileSystem& windows_file_system();

// This program's full path (WTF-8); the system's error text when it cannot be read.
win_api::Result<std::string> own_executable_path();

}  // namespace zel_launcher
