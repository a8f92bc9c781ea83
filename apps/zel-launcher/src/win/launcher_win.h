#pragma once
// The Windows side of the launcher's engine: real file operations.
#include "file_ops.h"

namespace zel_launcher {

// CreateFileW, FlushFileBuffers, MoveFileExW and friends.
FileSystem& windows_file_system();

}  // namespace zel_launcher
