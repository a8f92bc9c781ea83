/*
 * Creates a System Restore point through a handed-in call. It begins a system change; when Windows
 * answers with a positive sequence number, it ends that change with the same request, now carrying
 * the end event and that number. A failure of either call becomes a message built from nStatus or
 * the last error, with its own sentence for a disabled service.
 */
#include "restore_point.h"

#include "core_model/text.h"

namespace zel_helper {

namespace {

constexpr std::uint32_t kErrorServiceDisabled = 1058;

// nStatus when the call reported one, else the thread's last error.
std::uint32_t error_code(const RestorePointReply& reply) {
    // A nonzero nStatus wins over the last error: status 5 with last_error 1058 gives 5, so the
    // disabled-service message appears only when nStatus is zero or itself 1058.
    return reply.status != 0 ? reply.status : reply.last_error;
}

// A call also counts as failed when the function reports success but the status record carries a
// nonzero nStatus.
bool failed(const RestorePointReply& reply) { return !reply.succeeded || reply.status != 0; }

}  // namespace

std::u16string restore_point_description(std::string_view description) {
    const std::u16string units = core_model::utf8_to_utf16_lossy(description);
    // One unit is kept for the terminating zero, so 300 ASCII bytes become 255 units.
    constexpr std::size_t limit = kRestorePointDescriptionUnits - 1;
    if (units.size() <= limit) return units;
    std::size_t cut = limit;
    // A high surrogate as the last unit kept would lose its partner: drop the whole character.
    if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
    return units.substr(0, cut);
}

core_model::AdminResponse create_restore_point_with(std::string_view description, const RestorePointCall& call) {
    RestorePointRequest request{kBeginSystemChange, kModifySettings, 0, restore_point_description(description)};
    const RestorePointReply begun = call(request);
    if (failed(begun)) {
        const std::uint32_t code = error_code(begun);
        if (code == kErrorServiceDisabled) {
            return {false,
                    "System Protection is disabled on your system drive; enable it in System Properties to create "
                    "restore points.",
                    false};
        }
        return {false, "Could not create a System Restore point (Win32 error " + std::to_string(code) + ").", false};
    }
    const std::int64_t sequence = begun.sequence_number;
    // Zero means no new point was opened, so there is nothing to end.
    if (sequence == 0) return {true, "Windows reused an existing System Restore point from the last 24 hours.", false};
    // A negative number is answered as an error and never passed to the end call.
    if (sequence < 0) {
        return {false, "System Restore returned an invalid sequence number (" + std::to_string(sequence) + ").", false};
    }
    // A new point is open: close it at once, whatever happens next.
    request.event_type = kEndSystemChange;
    // Reusing the request keeps the point type and description of the begin call; only the event
    // and the sequence number change.
    request.sequence_number = sequence;
    const RestorePointReply ended = call(request);
    if (failed(ended)) {
        return {false,
                "Could not finalize System Restore point #" + std::to_string(sequence) + " (Win32 error " +
                    std::to_string(error_code(ended)) + ").",
                false};
    }
    return {true,
            "System Restore point #" + std::to_string(sequence) +
                " ready (Windows may reuse an existing point if one was created in the last 24 hours).",
            false};
}

}  // namespace zel_helper
