#pragma once
// Reading the rule enumerator behind list_firewall_rules, visible to the tests that drive it with
// their own rules.
#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "win_api/firewall.h"

namespace win_api {

// Every element in enumeration order, then sorted for display. A non-object element fails with
// E_UNEXPECTED's text; a required property that cannot be read fails the whole list.
Result<std::vector<FirewallRule>> collect_firewall_rules(IEnumVARIANT* items);

}  // namespace win_api
