#pragma once
// The Windows side of Streamline's machine-wide batches and of the System Restore point.
#include <string_view>

#include "core_model/admin_command.h"
#include "streamline_batch.h"

namespace zel_helper {

// SRSetRestorePointW from System32's srclient.dll, begun and ended for a new point; every outcome,
// a library that will not load included, is an answer.
core_model::AdminResponse create_restore_point(std::string_view description);

}  // namespace zel_helper
