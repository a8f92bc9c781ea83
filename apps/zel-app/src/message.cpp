/*
 * Message holds its payload variant through value_, and a default Message carries Refresh.
 * Equality is true when both share one stored value; otherwise equal alternatives compare by
 * payload.
 */
#include "zel_app/message.h"

namespace zel_app {

namespace {

template <class T>
bool payload_equal(const T& a, const T& b) {
    // Payload types without == never compare equal, unless they are the same stored value.
    if constexpr (std::equality_comparable<T>) return a == b;
    else return false;
}

}  // namespace

Message::Message() : Message(Refresh{}) {}

void Message::destroy(const Variant* value) { delete value; }

bool operator==(const Message& a, const Message& b) {
    if (a.value_ == b.value_) return true;
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            return payload_equal(left, std::get<T>(b.variant()));
        },
        a.variant());
}

}  // namespace zel_app
