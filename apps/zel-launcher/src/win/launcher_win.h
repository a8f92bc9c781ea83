#pragma once
// The Windows side of the launcher's engine: real file operations and error texts.
#include <cstdint>
#include <string>

#include "file_ops.h"

namespace zel_launcher {

// CreateFileW, FlushFileBuffers, MoveFileExW and friends.
FileSystem& windows_file_system();
// The system's message for a Win32 error code, trailing white space removed ("" when none).
std::string system_message(std::uint32_t code);
// "message (0x8007XXXX)" as the launcher shows Windows errors.
std::string windows_error_text(std::uint32_t code);
// "message (os error N)" as the launcher shows file errors.
std::string file_error_text(std::uint32_t code);

}  // namespace zel_launcher
