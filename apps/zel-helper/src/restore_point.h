#pragma once
// A System Restore point: the begin call, the end call for a new point, and the one sentence that
// answers the request. The System Restore function itself is handed in, so the decisions run anywhere.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core_model/admin_command.h"

namespace zel_helper {

inline constexpr std::uint32_t kBeginSystemChange = 100;
inline constexpr std::uint32_t kEndSystemChange = 101;
inline constexpr std::uint32_t kModifySettings = 12;
// Units of the description field, the last of which stays zero.
inline constexpr std::size_t kRestorePointDescriptionUnits = 256;

// One call of the System Restore function: what is passed in...
struct RestorePointRequest {
    std::uint32_t event_type = 0;
    std::uint32_t point_type = 0;
    std::int64_t sequence_number = 0;
    std::u16string description;  // at most 255 units
};
// ...and what it gave back.
struct RestorePointReply {
    bool succeeded = false;       // the function's own result
    std::uint32_t status = 0;     // the status record's nStatus
    std::int64_t sequence_number = 0;
    std::uint32_t last_error = 0;  // the thread's last error right after the call
};
using RestorePointCall = std::function<RestorePointReply(const RestorePointRequest&)>;

// The description as UTF-16, cut before the first character that no longer fits whole in 255 units.
std::u16string restore_point_description(std::string_view description);

// Begins a system change with `call`, ends it again when Windows made a new point, and answers.
core_model::AdminResponse create_restore_point_with(std::string_view description, const RestorePointCall& call);

}  // namespace zel_helper
