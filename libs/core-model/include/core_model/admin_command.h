/*
 * Defines the two message families of the admin pipe, plus size limits for them. AdminCommand
 * wraps a std::variant of 37 request structs, and AdminEvent wraps a variant of Progress,
 * Heartbeat and Done. Every struct is a plain aggregate with defaulted equality, so whole messages
 * compare field by field: they are equal only when both hold the same alternative with equal
 * members. An implicit, constrained constructor lets any alternative stand wherever a message is
 * expected. Default construction yields Ping or Heartbeat, both of which carry no data.
 */
#pragma once
// The messages that cross the admin pipe: one AdminCommand from zel-app, then AdminEvents from
// zel-helper ending in one AdminEvent::Done. Variant order is the wire order and never changes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core_model/streamline_tweaks.h"
#include "core_model/streamline_baseline.h"

namespace core_model {

// Byte ceilings for one serialized request and one serialized event. The request ceiling is about
// 96 times the event one, because commands such as WriteHostsFile or the batch commands carry
// whole strings and lists, while events carry short progress text.
inline constexpr std::size_t MAX_ADMIN_REQUEST_BYTES = 394240;
inline constexpr std::size_t MAX_ADMIN_EVENT_BYTES = 4096;
// Counted in characters, unlike the two byte limits above. AdminResponse itself does not check it,
// and its std::string message can hold more.
inline constexpr std::size_t MAX_DONE_MESSAGE_CHARS = 512;

// Names one existing firewall rule exactly as the firewall listing showed it.
struct FirewallRuleSelector {
  std::string name;
  std::string direction;
  std::string protocol;
  std::string local_ports;
  std::string application;
  // Defaulted equality compares all five strings exactly, case included, so a selector matches
  // only when every field is identical to the listing's.
  bool operator==(const FirewallRuleSelector&) const = default;
};

// Pairs a tweak with its StreamlineOriginalValue. The braces value-initialise tweak_id to the
// enumerator whose value is zero.
struct StreamlineRevertItem {
  StreamlineTweakId tweak_id{};
  StreamlineOriginalValue original;
  bool operator==(const StreamlineRevertItem&) const = default;
};

// Each request kind is a nested aggregate whose members the validator and the wire codec read
// directly. Equality of two commands is variant equality: same alternative index, then member-wise
// equality of that struct.
struct AdminCommand {
  struct SetDnsServers {
    std::uint32_t interface_index = 0;
    std::vector<std::string> servers;
    bool operator==(const SetDnsServers&) const = default;
  };
  struct SetStaticIpv4 {
    std::uint32_t interface_index = 0;
    std::optional<std::string> address;  // none: switch the interface to DHCP
    // The prefix is an unsigned byte, so any value from 0 to 255 can be carried. Range checks
    // belong to the validation rules, not to this struct.
    std::uint8_t prefix_length = 0;
    std::optional<std::string> gateway;
    bool operator==(const SetStaticIpv4&) const = default;
  };
  struct RevealWifiPassword {
    std::string interface_guid;
    std::string ssid;
    bool operator==(const RevealWifiPassword&) const = default;
  };
  struct SetAdapterEnabled {
    std::uint32_t interface_index = 0;
    bool enabled = false;
    bool operator==(const SetAdapterEnabled&) const = default;
  };
  struct SetServiceState {
    std::string service_name;
    bool running = false;
    bool operator==(const SetServiceState&) const = default;
  };
  struct SetServiceStartType {
    std::string service_name;
    std::string start_type;
    bool operator==(const SetServiceStartType&) const = default;
  };
  struct SetStartupState {
    std::string location;
    std::string name;
    bool enabled = false;
    bool operator==(const SetStartupState&) const = default;
  };
  struct RemoveStartupEntry {
    std::string location;
    std::string name;
    bool operator==(const RemoveStartupEntry&) const = default;
  };
  struct SetDeviceEnabled {
    std::string instance_id;
    bool enabled = false;
    bool operator==(const SetDeviceEnabled&) const = default;
  };
  struct SetFirewallProfileEnabled {
    std::string profile;
    bool enabled = false;
    bool operator==(const SetFirewallProfileEnabled&) const = default;
  };
  struct SetFirewallRuleEnabled {
    FirewallRuleSelector selector;
    bool enabled = false;
    bool operator==(const SetFirewallRuleEnabled&) const = default;
  };
  struct CreateFirewallRule {
    std::string name;
    std::string direction;
    std::string action;
    std::string protocol;
    std::string local_ports;
    std::string application;
    std::string description;
    bool operator==(const CreateFirewallRule&) const = default;
  };
  struct DeleteFirewallRule {
    FirewallRuleSelector selector;
    bool operator==(const DeleteFirewallRule&) const = default;
  };
  struct SetScheduledTaskEnabled {
    std::string task_path;
    bool enabled = false;
    bool operator==(const SetScheduledTaskEnabled&) const = default;
  };
  struct RunScheduledTask {
    std::string task_path;
    bool operator==(const RunScheduledTask&) const = default;
  };
  struct SetActivePowerPlan {
    std::string guid;
    bool operator==(const SetActivePowerPlan&) const = default;
  };
  struct CreatePowerPlan {
    std::string source_guid;
    std::string name;
    bool activate = false;
    bool operator==(const CreatePowerPlan&) const = default;
  };
  struct DeletePowerPlan {
    std::string guid;
    bool operator==(const DeletePowerPlan&) const = default;
  };
  // Each none leaves that setting unchanged; ac is mains power, dc battery.
  struct UpdatePowerPlanSettings {
    std::string guid;
    std::optional<std::uint32_t> ac_display_timeout_sec;
    std::optional<std::uint32_t> dc_display_timeout_sec;
    std::optional<std::uint32_t> ac_sleep_timeout_sec;
    std::optional<std::uint32_t> dc_sleep_timeout_sec;
    std::optional<std::uint32_t> ac_max_cpu_percent;
    std::optional<std::uint32_t> dc_max_cpu_percent;
    std::optional<std::uint32_t> ac_lid_action;
    std::optional<std::uint32_t> dc_lid_action;
    std::optional<std::uint32_t> ac_power_button_action;
    std::optional<std::uint32_t> dc_power_button_action;
    bool operator==(const UpdatePowerPlanSettings&) const = default;
  };
  struct SetHibernateEnabled {
    bool enabled = false;
    bool operator==(const SetHibernateEnabled&) const = default;
  };
  struct RenameComputer {
    std::string new_name;
    bool operator==(const RenameComputer&) const = default;
  };
  struct SetSystemEnvVar {
    std::string name;
    std::optional<std::string> value;  // none: delete the variable
    bool operator==(const SetSystemEnvVar&) const = default;
  };
  struct CleanWindowsTemp {
    bool operator==(const CleanWindowsTemp&) const = default;
  };
  struct SetHagsEnabled {
    bool enabled = false;
    bool operator==(const SetHagsEnabled&) const = default;
  };
  struct SetDeveloperOptions {
    // Optional members let one command carry any subset of the three settings; sudo_mode is a
    // number, not a flag.
    std::optional<bool> developer_mode;
    std::optional<bool> long_paths;
    std::optional<std::uint32_t> sudo_mode;
    bool operator==(const SetDeveloperOptions&) const = default;
  };
  struct SetRemoteDesktopEnabled {
    bool enabled = false;
    bool operator==(const SetRemoteDesktopEnabled&) const = default;
  };
  struct WriteHostsFile {
    std::string content;
    bool operator==(const WriteHostsFile&) const = default;
  };
  struct SetUpdatePolicy {
    // active_hours_refusal judges such a start and end pair. For example, start 22 and end 10 span
    // 12 hours forward across midnight and pass, while start 8 and end 8 are refused.
    std::optional<std::uint32_t> active_hours_start;
    std::optional<std::uint32_t> active_hours_end;
    std::optional<std::uint32_t> pause_days;
    std::optional<bool> delivery_opt_p2p;
    bool operator==(const SetUpdatePolicy&) const = default;
  };
  struct SetTimeZone {
    std::string timezone_id;
    bool operator==(const SetTimeZone&) const = default;
  };
  struct InstallWindowsUpdates {
    std::vector<std::string> update_ids;
    bool operator==(const InstallWindowsUpdates&) const = default;
  };
  struct StreamlineApplyBatch {
    // Tweaks are listed by id only. The per-tweak values needed to undo them travel separately, in
    // StreamlineRevertBatch items.
    std::vector<StreamlineTweakId> tweaks;
    bool operator==(const StreamlineApplyBatch&) const = default;
  };
  struct StreamlineRevertBatch {
    std::vector<StreamlineRevertItem> items;
    bool operator==(const StreamlineRevertBatch&) const = default;
  };
  struct CreateSystemRestorePoint {
    std::string description;
    bool operator==(const CreateSystemRestorePoint&) const = default;
  };
  struct RestartComputer {
    bool operator==(const RestartComputer&) const = default;
  };
  struct SyncSystemTime {
    bool operator==(const SyncSystemTime&) const = default;
  };
  struct FlushDnsCache {
    bool operator==(const FlushDnsCache&) const = default;
  };
  // Carries no data; it is also what a default-constructed AdminCommand holds.
  struct Ping {
    bool operator==(const Ping&) const = default;
  };

  // The index of each alternative is its wire index (0 SetDnsServers ... 36 Ping).
  using Variant = std::variant<
      SetDnsServers, SetStaticIpv4, RevealWifiPassword, SetAdapterEnabled, SetServiceState,
      SetServiceStartType, SetStartupState, RemoveStartupEntry, SetDeviceEnabled,
      SetFirewallProfileEnabled, SetFirewallRuleEnabled, CreateFirewallRule, DeleteFirewallRule,
      SetScheduledTaskEnabled, RunScheduledTask, SetActivePowerPlan, CreatePowerPlan,
      DeletePowerPlan, UpdatePowerPlanSettings, SetHibernateEnabled, RenameComputer,
      SetSystemEnvVar, CleanWindowsTemp, SetHagsEnabled, SetDeveloperOptions,
      SetRemoteDesktopEnabled, WriteHostsFile, SetUpdatePolicy, SetTimeZone,
      InstallWindowsUpdates, StreamlineApplyBatch, StreamlineRevertBatch,
      CreateSystemRestorePoint, RestartComputer, SyncSystemTime, FlushDnsCache, Ping>;

  // Reordering or inserting alternatives shifts every later wire index. The static_assert below
  // only guards the count, not the order.
  Variant value;

  // Without this constructor the variant would default to its first alternative, SetDnsServers
  // with interface 0 and no servers. Ping gives a harmless, data-less request instead.
  AdminCommand() : value(Ping{}) {}
  // Takes anything the variant itself can be built from, so SetTimeZone{...} converts straight to
  // an AdminCommand. Variant is not constructible from an AdminCommand, so this template never
  // competes with the copy and move constructors.
  template <class T>
    requires std::is_constructible_v<Variant, T&&>
  AdminCommand(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  // Returns null when another alternative is held. The pointer points into value and stays valid
  // only while this command lives unchanged.
  template <class T>
  const T* get_if() const { return std::get_if<T>(&value); }

  bool operator==(const AdminCommand&) const = default;
};

inline constexpr std::size_t kAdminCommandVariantCount = std::variant_size_v<AdminCommand::Variant>;
// Breaks the build when an alternative is added or removed, keeping the 0 to 36 index range named
// above true.
static_assert(kAdminCommandVariantCount == 37);

// The variant's name as written on the wire ("SetDnsServers", "Ping", ...).
std::string_view admin_command_name(const AdminCommand& command);

// The outcome carried by Done. reboot_required is independent of ok, so a response can report it
// either way.
struct AdminResponse {
  bool ok = false;
  std::string message;  // at most MAX_DONE_MESSAGE_CHARS characters
  bool reboot_required = false;
  bool operator==(const AdminResponse&) const = default;
};

struct AdminEvent {
  struct Progress {
    std::string phase;
    // An unsigned byte holds up to 255; nothing in this struct keeps percent at or below 100.
    std::uint8_t percent = 0;
    std::uint32_t current_index = 0;  // 1-based; 0 when no item is current
    std::uint32_t total_count = 0;
    std::string current_title;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    bool operator==(const Progress&) const = default;
  };
  struct Heartbeat {
    bool operator==(const Heartbeat&) const = default;
  };
  struct Done {
    AdminResponse response;
    bool operator==(const Done&) const = default;
  };

  using Variant = std::variant<Progress, Heartbeat, Done>;
  Variant value;

  // Defaults to Heartbeat, the data-less alternative, so a default-constructed event is never
  // taken for Done, which ends the stream.
  AdminEvent() : value(Heartbeat{}) {}
  template <class T>
    requires std::is_constructible_v<Variant, T&&>
  AdminEvent(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

  bool operator==(const AdminEvent&) const = default;
};

}  // namespace core_model
