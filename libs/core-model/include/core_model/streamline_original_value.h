#pragma once
// The value a Streamline tweak replaced: a registry value that did not exist, a DWORD, a service
// start type, or a task's enabled flag. Its home is the baseline store's header; until that is part
// of the tree, the same record is declared here (an aggregate, so both spell it alike).
#if __has_include("core_model/streamline_baseline.h")
#include "core_model/streamline_baseline.h"
#else
#include <cstdint>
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
  std::variant<RegAbsent, RegDword, ServiceStartType, TaskEnabled> value;
  bool operator==(const StreamlineOriginalValue&) const = default;
};

}  // namespace core_model
#endif
