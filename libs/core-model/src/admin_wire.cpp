/*
 * Turns admin commands and events into JSON text and back. Each record type gets a constexpr table
 * of wire names and member pointers: the writer builds an object from that table, and the Decoder
 * accepts either an object keyed by those names or an array in table order. A variant with no
 * fields is written as its bare name and one with fields as {"Name": body}. The name arrays are
 * indexed by variant index in both directions, so their order must match the variant types. The
 * Decoder pulls characters from a JsonPull reader, and decode requires nothing but white space
 * after the single value.
 */
#include "core_model/admin_wire.h"

#include <array>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core_model/json.h"

namespace core_model {

namespace {

// ---- Field tables ------------------------------------------------------------------------------
// One table per record: wire name and member, in declaration (= wire) order. Both the writer and
// the reader walk these, so the two can never disagree on names or order.

template <class T, class M>
struct Field {
  std::string_view name;
  // This points to the record member that is read or written under `name`.
  M T::*member;
  bool defaults_to_false = false;  // may be left out of the object form (reads as false)
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
  return {name, member};
}

// An empty type that picks the fields overload for a record type without needing a value of it.
template <class T>
struct Tag {};

using C = AdminCommand;

// The member name is turned into a string, so the wire name is always the member's own name.
#define QV_F(m) field(#m, &T::m)
// The alias T lets each QV_F inside the list name members of Type.
#define QV_RECORD(Type, ...)                  \
  constexpr auto fields(Tag<Type>) {          \
    using T = Type;                           \
    return std::tuple{__VA_ARGS__};           \
  }
// An empty table gives field_count 0. tagged and the reader then treat the variant as a bare name.
#define QV_UNIT(Type) \
  constexpr auto fields(Tag<Type>) { return std::tuple<>{}; }

// The order of each list is also the positional order of the array form. Reordering members
// changes how existing arrays decode.
QV_RECORD(C::SetDnsServers, QV_F(interface_index), QV_F(servers))
QV_RECORD(C::SetStaticIpv4, QV_F(interface_index), QV_F(address), QV_F(prefix_length), QV_F(gateway))
QV_RECORD(C::RevealWifiPassword, QV_F(interface_guid), QV_F(ssid))
QV_RECORD(C::SetAdapterEnabled, QV_F(interface_index), QV_F(enabled))
QV_RECORD(C::SetServiceState, QV_F(service_name), QV_F(running))
QV_RECORD(C::SetServiceStartType, QV_F(service_name), QV_F(start_type))
QV_RECORD(C::SetStartupState, QV_F(location), QV_F(name), QV_F(enabled))
QV_RECORD(C::RemoveStartupEntry, QV_F(location), QV_F(name))
QV_RECORD(C::SetDeviceEnabled, QV_F(instance_id), QV_F(enabled))
QV_RECORD(C::SetFirewallProfileEnabled, QV_F(profile), QV_F(enabled))
QV_RECORD(C::SetFirewallRuleEnabled, QV_F(selector), QV_F(enabled))
QV_RECORD(C::CreateFirewallRule, QV_F(name), QV_F(direction), QV_F(action), QV_F(protocol),
          QV_F(local_ports), QV_F(application), QV_F(description))
QV_RECORD(C::DeleteFirewallRule, QV_F(selector))
QV_RECORD(C::SetScheduledTaskEnabled, QV_F(task_path), QV_F(enabled))
QV_RECORD(C::RunScheduledTask, QV_F(task_path))
QV_RECORD(C::SetActivePowerPlan, QV_F(guid))
QV_RECORD(C::CreatePowerPlan, QV_F(source_guid), QV_F(name), QV_F(activate))
QV_RECORD(C::DeletePowerPlan, QV_F(guid))
QV_RECORD(C::UpdatePowerPlanSettings, QV_F(guid), QV_F(ac_display_timeout_sec),
          QV_F(dc_display_timeout_sec), QV_F(ac_sleep_timeout_sec), QV_F(dc_sleep_timeout_sec),
          QV_F(ac_max_cpu_percent), QV_F(dc_max_cpu_percent), QV_F(ac_lid_action),
          QV_F(dc_lid_action), QV_F(ac_power_button_action), QV_F(dc_power_button_action))
QV_RECORD(C::SetHibernateEnabled, QV_F(enabled))
QV_RECORD(C::RenameComputer, QV_F(new_name))
QV_RECORD(C::SetSystemEnvVar, QV_F(name), QV_F(value))
QV_UNIT(C::CleanWindowsTemp)
QV_RECORD(C::SetHagsEnabled, QV_F(enabled))
QV_RECORD(C::SetDeveloperOptions, QV_F(developer_mode), QV_F(long_paths), QV_F(sudo_mode))
QV_RECORD(C::SetRemoteDesktopEnabled, QV_F(enabled))
QV_RECORD(C::WriteHostsFile, QV_F(content))
QV_RECORD(C::SetUpdatePolicy, QV_F(active_hours_start), QV_F(active_hours_end), QV_F(pause_days),
          QV_F(delivery_opt_p2p))
QV_RECORD(C::SetTimeZone, QV_F(timezone_id))
QV_RECORD(C::InstallWindowsUpdates, QV_F(update_ids))
QV_RECORD(C::StreamlineApplyBatch, QV_F(tweaks))
QV_RECORD(C::StreamlineRevertBatch, QV_F(items))
QV_RECORD(C::CreateSystemRestorePoint, QV_F(description))
QV_UNIT(C::RestartComputer)
QV_UNIT(C::SyncSystemTime)
QV_UNIT(C::FlushDnsCache)
QV_UNIT(C::Ping)

QV_RECORD(FirewallRuleSelector, QV_F(name), QV_F(direction), QV_F(protocol), QV_F(local_ports),
          QV_F(application))
QV_RECORD(StreamlineRevertItem, QV_F(tweak_id), QV_F(original))
QV_RECORD(AdminEvent::Progress, QV_F(phase), QV_F(percent), QV_F(current_index), QV_F(total_count),
          QV_F(current_title), QV_F(bytes_done), QV_F(bytes_total))

constexpr auto fields(Tag<AdminResponse>) {
  using T = AdminResponse;
  // reboot_required is the only field marked defaults_to_false. It may be left out of an object or
  // cut off the end of an array, and then reads as false.
  return std::tuple{QV_F(ok), QV_F(message),
                    Field<T, bool>{"reboot_required", &T::reboot_required, true}};
}

#undef QV_F
#undef QV_RECORD
#undef QV_UNIT

// This is the number of entries in a record's field table, and it is 0 for QV_UNIT types.
template <class T>
constexpr std::size_t field_count = std::tuple_size_v<decltype(fields(Tag<T>{}))>;

// Entry i must be the name of alternative i of AdminCommand::Variant. Writing looks names up by
// variant index, and reading emplaces by the index of the matched name.
constexpr std::array<std::string_view, kAdminCommandVariantCount> kCommandNames{
    "SetDnsServers", "SetStaticIpv4", "RevealWifiPassword", "SetAdapterEnabled",
    "SetServiceState", "SetServiceStartType", "SetStartupState", "RemoveStartupEntry",
    "SetDeviceEnabled", "SetFirewallProfileEnabled", "SetFirewallRuleEnabled",
    "CreateFirewallRule", "DeleteFirewallRule", "SetScheduledTaskEnabled", "RunScheduledTask",
    "SetActivePowerPlan", "CreatePowerPlan", "DeletePowerPlan", "UpdatePowerPlanSettings",
    "SetHibernateEnabled", "RenameComputer", "SetSystemEnvVar", "CleanWindowsTemp",
    "SetHagsEnabled", "SetDeveloperOptions", "SetRemoteDesktopEnabled", "WriteHostsFile",
    "SetUpdatePolicy", "SetTimeZone", "InstallWindowsUpdates", "StreamlineApplyBatch",
    "StreamlineRevertBatch", "CreateSystemRestorePoint", "RestartComputer", "SyncSystemTime",
    "FlushDnsCache", "Ping"};

// The index order is the one read(AdminEvent&) assumes: 0 is Progress, 1 is Heartbeat and 2 is
// Done.
constexpr std::array<std::string_view, 3> kEventNames{"Progress", "Heartbeat", "Done"};
// Entry i must name alternative i of StreamlineOriginalValue. The writer indexes by value.index(),
// and the reader switches on these same indices.
constexpr std::array<std::string_view, 4> kOriginalNames{"RegAbsent", "RegDword",
                                                         "ServiceStartType", "TaskEnabled"};

// record_from_object uses this so that a missing optional member reads as empty instead of as an
// error.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// ---- Writing -----------------------------------------------------------------------------------

Json to_json(bool v) { return Json(v); }
// Every unsigned width is widened to uint64 before being placed in the Json value.
Json to_json(std::uint8_t v) { return Json(static_cast<std::uint64_t>(v)); }
Json to_json(std::uint32_t v) { return Json(static_cast<std::uint64_t>(v)); }
Json to_json(std::uint64_t v) { return Json(v); }
Json to_json(const std::string& v) { return Json(v); }
// Tweak IDs are written as their names, not their numbers.
Json to_json(StreamlineTweakId id) { return Json(std::string(streamline_tweak_id_name(id))); }

// RegAbsent is written as the bare string "RegAbsent"; the others are written as {"Name": value}.
// read(StreamlineOriginalValue&) accepts the same two forms.
Json to_json(const StreamlineOriginalValue& v) {
  const std::size_t index = v.value.index();
  return std::visit(
      [index](const auto& alt) -> Json {
        using A = std::decay_t<decltype(alt)>;
        using O = StreamlineOriginalValue;
        if constexpr (std::is_same_v<A, O::RegAbsent>) {
          return Json("RegAbsent");
        } else {
          Json wrapped = Json::object();
          wrapped[std::string(kOriginalNames[index])] = Json(alt.value);
          return wrapped;
        }
      },
      v.value);
}

// This is declared ahead because record_to_json and the record overload of to_json call each other
// when a record holds a record, such as a selector inside a command.
template <class T>
Json record_to_json(const T& record);

// The constraint limits this overload to types that have a field table, which keeps it apart from
// the plain overloads.
template <class T>
  requires requires { fields(Tag<T>{}); }
Json to_json(const T& record) {
  return record_to_json(record);
}

template <class T>
Json to_json(const std::optional<T>& v) {
  // An empty optional is written as null, and Decoder::read reads null back as empty.
  return v ? to_json(*v) : Json(nullptr);
}

template <class T>
Json to_json(const std::vector<T>& list) {
  Json array = Json::array();
  for (const auto& item : list) array.push_back(to_json(item));
  return array;
}

template <class T>
Json record_to_json(const T& record) {
  Json object = Json::object();
  std::apply(
      [&](const auto&... f) { ((object[std::string(f.name)] = to_json(record.*(f.member))), ...); },
      fields(Tag<T>{}));
  return object;
}

// A variant with fields is {"Name":{...}}; one without is the bare string "Name".
template <class T>
Json tagged(std::string_view name, const T& alt) {
  // For example, Ping is written as "Ping", while RunScheduledTask becomes
  // {"RunScheduledTask":{"task_path":...}}.
  if constexpr (field_count<T> == 0) {
    return Json(std::string(name));
  } else {
    Json outer = Json::object();
    outer[std::string(name)] = record_to_json(alt);
    return outer;
  }
}

// ---- Reading -----------------------------------------------------------------------------------

constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofList = "EOF while parsing a list";

// Builds an error from a message alone, with both numbers set to zero.
JsonReadError custom(std::string message) { return JsonReadError{std::move(message), 0, 0}; }

std::string one_of(std::span<const std::string_view> names) {
  // For example, the names A and B give "one of `A`, `B`".
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += ", ";
    text += "`";
    text += names[i];
    text += "`";
  }
  return text;
}

enum class Form { Unit, Newtype, Struct };

// Reads one JSON value per call into `out` by pulling characters from r_, and returns nullopt on
// success or the first error. The overload is chosen by the type of `out`, so records, lists and
// optionals recurse through read(out.*member) down to strings, numbers and booleans.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : r_(bytes) {}

  // Nothing but white space may follow the document.
  JsonStatus end() {
    // skip_whitespace gives the next character, if any, without consuming it. Any character here
    // is refused.
    if (r_.skip_whitespace()) return r_.peek_error("trailing characters");
    return std::nullopt;
  }

  JsonStatus read(std::string& out) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    if (*c != '"') return r_.invalid_type_here("a string");
    // The opening quote is consumed here; read_string reads the rest of the string.
    r_.eat();
    return r_.read_string(out);
  }

  JsonStatus read(bool& out) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    if (*c == 't') {
      r_.eat();
      // The first letter is already consumed, so only the rest of the word is checked.
      if (auto err = r_.expect_ident("rue")) return err;
      out = true;
      return std::nullopt;
    }
    if (*c == 'f') {
      r_.eat();
      if (auto err = r_.expect_ident("alse")) return err;
      out = false;
      return std::nullopt;
    }
    return r_.invalid_type_here("a boolean");
  }

  JsonStatus read(std::uint8_t& out) { return read_unsigned(out, "u8"); }
  JsonStatus read(std::uint32_t& out) { return read_unsigned(out, "u32"); }
  JsonStatus read(std::uint64_t& out) { return read_unsigned(out, "u64"); }

  template <class T>
  JsonStatus read(std::optional<T>& out) {
    auto c = r_.skip_whitespace();
    // At the end of input c is empty and this test fails. The read of T below then reports the
    // EOF.
    if (c == 'n') {
      r_.eat();
      if (auto err = r_.expect_ident("ull")) return err;
      out.reset();
      return std::nullopt;
    }
    T value{};
    if (auto err = read(value)) return err;
    out = std::move(value);
    return std::nullopt;
  }

  template <class T>
  JsonStatus read(std::vector<T>& out) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    if (*c != '[') return r_.invalid_type_here("a sequence");
    r_.eat();
    // Items are appended to `out`, which is not cleared first. The lambda stops at the first error
    // or when next_element finds the ']'.
    JsonStatus result = [&]() -> JsonStatus {
      bool first = true;
      for (;;) {
        bool ended = false;
        if (auto err = next_element(first, ended)) return err;
        if (ended) return std::nullopt;
        T item{};
        if (auto err = read(item)) return err;
        out.push_back(std::move(item));
      }
    }();
    // The closing bracket is read even after an error, but an earlier error wins over a closing
    // error.
    JsonStatus closing = end_seq();
    if (!result) result = closing;
    if (result) return r_.fix_position(*result);
    return std::nullopt;
  }

  JsonStatus read(FirewallRuleSelector& out) { return read_record(out, "struct FirewallRuleSelector"); }
  JsonStatus read(StreamlineRevertItem& out) { return read_record(out, "struct StreamlineRevertItem"); }
  JsonStatus read(AdminResponse& out) { return read_record(out, "struct AdminResponse"); }

  JsonStatus read(StreamlineTweakId& out) {
    // The table is built from streamline_tweak_id_name over 0..kStreamlineTweakCount−1, so the
    // tweak ids are taken as the numbers in that range.
    std::array<std::string_view, kStreamlineTweakCount> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
      names[i] = streamline_tweak_id_name(static_cast<StreamlineTweakId>(i));
    std::size_t index = 0;
    bool object_form = false;
    if (auto err = enum_head(names, index, object_form)) return err;
    out = static_cast<StreamlineTweakId>(index);
    if (!object_form) return std::nullopt;
    // In object form, a tweak name must be followed by null, as in {"Name": null}.
    if (auto err = read_unit()) return err;
    return enum_tail();
  }

  JsonStatus read(StreamlineOriginalValue& out) {
    using O = StreamlineOriginalValue;
    std::size_t index = 0;
    bool object_form = false;
    if (auto err = enum_head(kOriginalNames, index, object_form)) return err;
    if (!object_form) {
      // Only RegAbsent carries no value, so a bare string names it and nothing else.
      if (index != 0) return custom("invalid type: unit variant, expected newtype variant");
      out.value = O::RegAbsent{};
      return std::nullopt;
    }
    JsonStatus body;
    switch (index) {
      case 0: body = read_unit(); out.value = O::RegAbsent{}; break;
      case 1: { O::RegDword v; body = read(v.value); out.value = v; break; }
      case 2: { O::ServiceStartType v; body = read(v.value); out.value = v; break; }
      // enum_head only yields indices below 4, so the default case is TaskEnabled.
      default: { O::TaskEnabled v; body = read(v.value); out.value = v; break; }
    }
    if (body) return body;
    return enum_tail();
  }

  JsonStatus read(AdminCommand& out) {
    std::size_t index = 0;
    bool object_form = false;
    if (auto err = enum_head(kCommandNames, index, object_form)) return err;
    // The runtime index is matched to a compile-time alternative, so each command body is read
    // with its own field table.
    return read_command_variant(out, index, object_form,
                                std::make_index_sequence<kAdminCommandVariantCount>{});
  }

  JsonStatus read(AdminEvent& out) {
    std::size_t index = 0;
    bool object_form = false;
    if (auto err = enum_head(kEventNames, index, object_form)) return err;
    if (!object_form) {
      // Progress and Done carry data, so only Heartbeat may be written as a bare string.
      if (index == 0) return custom("invalid type: unit variant, expected struct variant");
      if (index == 2) return custom("invalid type: unit variant, expected newtype variant");
      out = AdminEvent::Heartbeat{};
      return std::nullopt;
    }
    JsonStatus body;
    if (index == 0) {
      AdminEvent::Progress progress;
      body = read_record(progress, "struct variant AdminEvent::Progress");
      out = std::move(progress);
    } else if (index == 1) {
      body = read_unit();
      out = AdminEvent::Heartbeat{};
    } else {
      AdminEvent::Done done;
      // Done's body is the AdminResponse record itself, as written by serialize_admin_event.
      body = read(done.response);
      out = std::move(done);
    }
    if (body) return body;
    return enum_tail();
  }

 private:
  template <class U>
  JsonStatus read_unsigned(U& out, std::string_view expected) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    // A leading '-' is let through, so "-1" is read as a number and refused as an invalid value,
    // not an invalid type.
    if (*c != '-' && !(*c >= '0' && *c <= '9')) return r_.invalid_type_here(expected);
    JsonNumber n;
    if (auto err = r_.read_number(n)) return err;
    const std::string tail = ", expected " + std::string(expected);
    switch (n.kind) {
      case JsonNumber::Kind::Unsigned:
        // For example, 300 read into a u8 is above the maximum of 255 and gives "invalid value:
        // ..., expected u8".
        if (n.u > std::numeric_limits<U>::max())
          return r_.error("invalid value: " + describe_json_number(n) + tail);
        out = static_cast<U>(n.u);
        return std::nullopt;
      case JsonNumber::Kind::Signed:
        return r_.error("invalid value: " + describe_json_number(n) + tail);
      // A fractional number is reported as the wrong type, not as a value out of range.
      case JsonNumber::Kind::Float:
        break;
    }
    return r_.error("invalid type: " + describe_json_number(n) + tail);
  }

  // The body of a data-less variant written as an object member: exactly null.
  JsonStatus read_unit() {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    // Anything other than null, including {} or [], is refused as not a unit.
    if (*c != 'n') return r_.invalid_type_here("unit");
    r_.eat();
    return r_.expect_ident("ull");
  }

  // Reads a variant name, either as a bare string or as the key of a one-member object (then up
  // to and including the colon).
  JsonStatus enum_head(std::span<const std::string_view> names, std::size_t& index, bool& object_form) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    if (*c == '{') {
      r_.eat();
      auto k = r_.skip_whitespace();
      if (!k) return r_.peek_error(kEofObject);
      // "{}" names no variant.
      if (*k == '}') return r_.peek_error("expected value");
      if (*k != '"') return r_.peek_error("key must be a string");
      object_form = true;
    } else if (*c != '"') {
      return r_.peek_error("expected value");
    }
    r_.eat();
    std::string name;
    if (auto err = r_.read_string(name)) return err;
    bool found = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        index = i;
        found = true;
        break;
      }
    }
    // The message lists every accepted name.
    if (!found) return r_.error("unknown variant `" + name + "`, expected " + one_of(names));
    // In object form the colon is consumed, so the caller reads the variant's body next.
    if (object_form) return r_.expect_colon();
    return std::nullopt;
  }

  // The one-member object of a variant ends right after its value.
  JsonStatus enum_tail() {
    auto c = r_.skip_whitespace();
    if (!c) return r_.error(kEofObject);
    // A second member, as in {"A":null,"B":null}, is refused here.
    if (*c != '}') return r_.error("expected value");
    r_.eat();
    return std::nullopt;
  }

  template <std::size_t... Is>
  JsonStatus read_command_variant(AdminCommand& out, std::size_t index, bool object_form,
                                  std::index_sequence<Is...>) {
    JsonStatus result;
    ((index == Is ? (result = read_command_alternative<Is>(out, object_form), true) : false) || ...);
    return result;
  }

  template <std::size_t I>
  JsonStatus read_command_alternative(AdminCommand& out, bool object_form) {
    using T = std::variant_alternative_t<I, AdminCommand::Variant>;
    T alt{};
    if constexpr (field_count<T> == 0) {
      // A command without fields is accepted both as "Name" and as {"Name": null}.
      if (object_form) {
        if (auto err = read_unit()) return err;
      }
    } else {
      // Commands with fields need the object form. Their body may be an object or an array.
      if (!object_form) return custom("invalid type: unit variant, expected struct variant");
      const std::string text = "struct variant AdminCommand::" + std::string(kCommandNames[I]);
      if (auto err = read_record(alt, text)) return err;
    }
    // The command is only replaced after its body has been read, so `out` is left unchanged on
    // error.
    out.value.template emplace<I>(std::move(alt));
    if (object_form) return enum_tail();
    return std::nullopt;
  }

  // Advances to the next element of an array being read; `ended` when its ']' is next.
  JsonStatus next_element(bool& first, bool& ended) {
    auto c = r_.skip_whitespace();
    // The ']' is left for end_seq or end_seq's caller to consume.
    if (c == ']') {
      ended = true;
      return std::nullopt;
    }
    if (c == ',' && !first) {
      r_.eat();
      c = r_.skip_whitespace();
    } else if (c) {
      // For example, "[1 2]" fails here, and "[1,]" fails below with "trailing comma".
      if (!first) return r_.peek_error("expected `,` or `]`");
      first = false;
    } else {
      return r_.peek_error(kEofList);
    }
    if (c == ']') return r_.peek_error("trailing comma");
    if (!c) return r_.peek_error(kEofValue);
    return std::nullopt;
  }

  JsonStatus end_seq() {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofList);
    if (*c == ']') {
      r_.eat();
      return std::nullopt;
    }
    if (*c == ',') {
      r_.eat();
      // After a record read from an array, a remaining element such as the 3 in "[a,b,3]" for a
      // two-field record is refused as trailing characters.
      if (r_.skip_whitespace() == ']') return r_.peek_error("trailing comma");
    }
    return r_.peek_error("trailing characters");
  }

  JsonStatus end_map() {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofObject);
    if (*c == '}') {
      r_.eat();
      return std::nullopt;
    }
    // This can only be reached after an error has already been returned, which then takes
    // priority.
    if (*c == ',') return r_.peek_error("trailing comma");
    return r_.peek_error("trailing characters");
  }

  template <class T>
  JsonStatus read_record(T& out, const std::string& short_text) {
    auto c = r_.skip_whitespace();
    if (!c) return r_.peek_error(kEofValue);
    JsonStatus result;
    if (*c == '[') {
      r_.eat();
      result = record_from_array(out, short_text);
      JsonStatus closing = end_seq();
      // The closing read runs even after an error, but the first error is the one returned.
      if (!result) result = closing;
    } else if (*c == '{') {
      r_.eat();
      result = record_from_object(out);
      JsonStatus closing = end_map();
      if (!result) result = closing;
    } else {
      result = r_.invalid_type_here(short_text);
    }
    if (result) return r_.fix_position(*result);
    return std::nullopt;
  }

  template <class T>
  JsonStatus record_from_array(T& out, const std::string& short_text) {
    constexpr std::size_t n = field_count<T>;
    const auto table = fields(Tag<T>{});
    bool first = true;
    std::size_t position = 0;
    JsonStatus result;
    auto one = [&](const auto& f) {
      if (result) return;
      bool ended = false;
      result = next_element(first, ended);
      if (result) return;
      if (ended) {
        // Trailing fields marked defaults_to_false may be cut off. For example, [true,"ok"] gives
        // an AdminResponse with reboot_required false, while [true] fails with "invalid length 1,
        // expected struct AdminResponse with 3 elements".
        if (f.defaults_to_false) {
          // Optional fields get no such default in the array form and must be written, as null if
          // empty.
          out.*(f.member) = {};
        } else {
          result = custom("invalid length " + std::to_string(position) + ", expected " + short_text +
                          " with " + std::to_string(n) + (n == 1 ? " element" : " elements"));
        }
      } else {
        result = read(out.*(f.member));
      }
      ++position;
    };
    std::apply([&](const auto&... f) { (one(f), ...); }, table);
    return result;
  }

  template <class T>
  JsonStatus record_from_object(T& out) {
    constexpr std::size_t n = field_count<T>;
    const auto table = fields(Tag<T>{});
    std::array<bool, n> seen{};
    bool first = true;
    std::string key;
    for (;;) {
      auto c = r_.skip_whitespace();
      // The '}' is left for end_map to consume.
      if (c == '}') break;
      if (c == ',' && !first) {
        r_.eat();
        c = r_.skip_whitespace();
      } else if (c) {
        if (!first) return r_.peek_error("expected `,` or `}`");
        first = false;
      } else {
        return r_.peek_error(kEofObject);
      }
      if (!c) return r_.peek_error(kEofValue);
      if (*c == '}') return r_.peek_error("trailing comma");
      if (*c != '"') return r_.peek_error("key must be a string");
      r_.eat();
      if (auto err = r_.read_string(key)) return err;

      JsonStatus result;
      bool matched = false;
      std::size_t i = 0;
      auto try_field = [&](const auto& f) {
        // i counts every field, so mine is always the field's table index, even after a match.
        const std::size_t mine = i++;
        if (matched || f.name != key) return;
        matched = true;
        // A repeated field is refused before its value is looked at.
        if (seen[mine]) {
          result = custom("duplicate field `" + std::string(f.name) + "`");
          return;
        }
        result = r_.expect_colon();
        if (!result) result = read(out.*(f.member));
        seen[mine] = true;
      };
      std::apply([&](const auto&... f) { (try_field(f), ...); }, table);
      if (!matched) {
        // A member that names no field: its value is dropped, whatever it holds.
        result = r_.expect_colon();
        // Unknown members are skipped whole, so extra keys don't fail a read.
        if (!result) result = r_.skip_value();
      }
      if (result) return result;
    }

    JsonStatus missing;
    std::size_t i = 0;
    auto check = [&](const auto& f) {
      const std::size_t mine = i++;
      // Only the first missing required field is reported, in table order.
      if (missing || seen[mine]) return;
      using M = std::remove_reference_t<decltype(out.*(f.member))>;
      if constexpr (is_optional<M>::value) {
        (out.*(f.member)).reset();
      } else {
        if (f.defaults_to_false) {
          out.*(f.member) = {};
        } else {
          missing = custom("missing field `" + std::string(f.name) + "`");
        }
      }
    };
    std::apply([&](const auto&... f) { (check(f), ...); }, table);
    return missing;
  }

  JsonPull r_;
};

template <class T>
DecodeResult<T> decode(std::string_view bytes) {
  Decoder decoder(bytes);
  // A fresh value is read. It is returned only if both the read and the trailing check pass.
  T value{};
  JsonStatus err = decoder.read(value);
  if (!err) err = decoder.end();
  if (err) return {std::nullopt, std::move(*err)};
  return {std::move(value), {}};
}

}  // namespace

std::string_view admin_command_name(const AdminCommand& command) {
  // Assumes kCommandNames is in variant order.
  return kCommandNames[command.value.index()];
}

std::string serialize_admin_command(const AdminCommand& command) {
  // The name is taken from the variant index, and tagged picks a bare string or an object from the
  // field count.
  const Json json = std::visit(
      [&](const auto& alt) { return tagged(kCommandNames[command.value.index()], alt); },
      command.value);
  return write_json_compact(json);
}

std::string serialize_admin_event(const AdminEvent& event) {
  const Json json = std::visit(
      [](const auto& alt) -> Json {
        using A = std::decay_t<decltype(alt)>;
        if constexpr (std::is_same_v<A, AdminEvent::Progress>) {
          return tagged("Progress", alt);
        } else if constexpr (std::is_same_v<A, AdminEvent::Heartbeat>) {
          // Heartbeat has no data and is written as the bare string.
          return Json("Heartbeat");
        } else {
          Json outer = Json::object();
          // Done is written as {"Done": response-object}, the form read(AdminEvent&) expects.
          outer["Done"] = record_to_json(alt.response);
          return outer;
        }
      },
      event.value);
  return write_json_compact(json);
}

DecodeResult<AdminCommand> parse_admin_command(std::string_view bytes) {
  // Fails on malformed JSON, an unknown command name, a missing or duplicate field, or any text
  // after the value.
  return decode<AdminCommand>(bytes);
}

DecodeResult<AdminEvent> parse_admin_event(std::string_view bytes) {
  // The result is either an event or the first read error, with nothing but white space allowed
  // after the value.
  return decode<AdminEvent>(bytes);
}

}  // namespace core_model
