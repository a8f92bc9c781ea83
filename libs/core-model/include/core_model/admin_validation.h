#pragma once
// The one set of rules that decides whether an elevated request may run. zel-app checks it before
// offering or sending a request, zel-helper again on the request as received; both must decide
// alike, so the function reads nothing but its argument and fixed tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core_model/admin_command.h"

namespace core_model {

// Nothing when the command is acceptable; otherwise the finished sentence of the first rule that
// fails, to be shown or returned unchanged.
std::optional<std::string> validate_admin_command(const AdminCommand& command);

// The address forms the rules accept, exposed for the forms that pre-check their inputs.
bool is_ipv4_address(std::string_view text);  // dotted decimal, four octets, no leading zeros
bool is_ip_address(std::string_view text);    // IPv4 as above or IPv6 text form, no zone, no brackets
// The same forms read into their bytes (network order).
std::optional<std::array<std::uint8_t, 4>> parse_ipv4_address(std::string_view text);
std::optional<std::array<std::uint8_t, 16>> parse_ipv6_address(std::string_view text);

// Windows ignores active hours that start and end at the same hour or span more than 18 hours
// (counted forward from the start, across midnight): the sentence for such a pair, else nothing.
std::optional<std::string> active_hours_refusal(std::uint32_t start, std::uint32_t end);

}  // namespace core_model
