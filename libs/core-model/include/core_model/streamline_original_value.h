#pragma once
// The value a Streamline tweak replaced (or, for the backend, a current or target value): a
// registry value that did not exist, a DWORD, a service start type, or a task's enabled flag.
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace core_model {

struct StreamlineOriginalValue {
  struct RegAbsent {
    bool operator==(const RegAbsent&) const = default;
  };
  struct RegDword {
    std::uint32_t value = 0;
    bool operator==(const RegDword&) const = default;
  };
  // The Service Control Manager's numbering: 2 automatic, 3 manual, 4 disabled.
  struct ServiceStartType {
    std::uint32_t value = 0;
    bool operator==(const ServiceStartType&) const = default;
  };
  struct TaskEnabled {
    bool value = false;
    bool operator==(const TaskEnabled&) const = default;
  };

  using Variant = std::variant<RegAbsent, RegDword, ServiceStartType, TaskEnabled>;
  Variant value;

  StreamlineOriginalValue() = default;
  template <class T>
    requires std::is_constructible_v<Variant, T&&>
  StreamlineOriginalValue(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

  bool operator==(const StreamlineOriginalValue&) const = default;
};

}  // namespace core_model
