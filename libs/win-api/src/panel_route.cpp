// The receiving side's decisions on a settings route, shared by the window procedure.
#include "win_api/panel_route.h"

#include <utility>

#include "core_model/text.h"

namespace win_api {
namespace {

struct RouteSlot {
    RouteHandler handler;
    KnownRouteCheck is_known_route;
    bool needs_check = false;
};

// Per thread: the window procedure runs on the listener thread that installed it.
thread_local RouteSlot route_slot;

}  // namespace

std::optional<std::string> route_from_payload(std::uintptr_t kind, const void* data, std::size_t size) {
    if (kind != kRoutePayloadKind) return std::nullopt;
    if (data == nullptr) return std::nullopt;
    if (size == 0 || size > kMaxRouteBytes) return std::nullopt;
    std::string_view bytes(static_cast<const char*>(data), size);
    if (!core_model::is_valid_utf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

void set_route_handler(RouteHandler handler) {
    RouteSlot old = std::exchange(route_slot, RouteSlot{std::move(handler), nullptr, false});
}

void set_route_handler(RouteHandler handler, KnownRouteCheck is_known_route) {
    RouteSlot old = std::exchange(route_slot, RouteSlot{std::move(handler), std::move(is_known_route), true});
}

void clear_route_handler() { set_route_handler(nullptr); }

bool accept_route_payload(std::uintptr_t kind, const void* data, std::size_t size) {
    auto route = route_from_payload(kind, data, size);
    if (!route) return false;
    // Copies, so that a handler replacing the slot while it runs does not destroy itself.
    RouteSlot slot = route_slot;
    if (!slot.handler) return false;
    if (slot.needs_check && (!slot.is_known_route || !slot.is_known_route(*route))) return false;
    return slot.handler(*route);
}

}  // namespace win_api
