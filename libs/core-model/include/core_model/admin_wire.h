#pragma once
// The JSON form of the admin pipe's messages. Writing: compact, externally tagged, fields in
// declaration order, absent optionals as null. Reading is strict about shape (unknown variants,
// wrong types, duplicate or missing fields, integers too wide, trailing data) and lenient only
// where the same data can be written another way: members in any order, unknown members skipped,
// optional members left out, records as arrays, data-less variants as {"Name":null}.
#include <optional>
#include <string>
#include <string_view>

#include "core_model/admin_command.h"
#include "core_model/json_pull.h"

namespace core_model {

template <class T>
struct DecodeResult {
  std::optional<T> value;
  JsonReadError error;  // meaningful only without a value

  bool ok() const { return value.has_value(); }
  // The reader's message followed by " at line {} column {}" where it stopped.
  std::string error_text() const { return error.text(); }
};

std::string serialize_admin_command(const AdminCommand& command);
std::string serialize_admin_event(const AdminEvent& event);

// Reads exactly one message; only white space may follow the document. No size limit is applied
// here: the pipe ends refuse oversized messages before decoding.
DecodeResult<AdminCommand> parse_admin_command(std::string_view bytes);
DecodeResult<AdminEvent> parse_admin_event(std::string_view bytes);

}  // namespace core_model
