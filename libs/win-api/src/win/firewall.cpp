// Firewall policy readers: one in-process INetFwPolicy2 per call, released before return.
#include "win_api/firewall.h"

#include <windows.h>

#include <oleauto.h>
#include <netfw.h>

#include "win/com_reader.h"
#include "win/firewall_rules.h"

namespace win_api {

namespace {

// CLSID_NetFwPolicy2 {E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}
constexpr CLSID kClsidNetFwPolicy2 = {0xE2B3C97F, 0x6AE1, 0x41AC, {0x81, 0x7A, 0xF6, 0xF9, 0x21, 0x66, 0xD7, 0xDD}};

Result<InProcessObject<INetFwPolicy2>> open_policy() { return create_in_process<INetFwPolicy2>(kClsidNetFwPolicy2); }

// An optional text property: empty when it cannot be read or is not set.
template <class Getter>
std::string optional_text(Getter get) {
    // Any getter failure is swallowed and yields an empty string.
    Bstr text;
    if (FAILED(get(text.put()))) return {};
    return text.to_utf8();
}

// Name, direction, action, enabled, application and protocol must all be readable, and any failure
// fails the rule. Description and ports are optional and become empty when unreadable. Enumerated
// values go to the text helpers as integers.
Result<FirewallRule> read_rule(INetFwRule* rule) {
    FirewallRule r;
    Bstr name;
    HRESULT hr = rule->get_Name(name.put());
    if (FAILED(hr)) return com_failure(hr);
    r.name = name.to_utf8();
    NET_FW_RULE_DIRECTION direction{};
    hr = rule->get_Direction(&direction);
    if (FAILED(hr)) return com_failure(hr);
    r.direction = firewall_direction_text(static_cast<std::int32_t>(direction));
    NET_FW_ACTION action{};
    hr = rule->get_Action(&action);
    if (FAILED(hr)) return com_failure(hr);
    r.action = firewall_action_text(static_cast<std::int32_t>(action));
    VARIANT_BOOL enabled = VARIANT_FALSE;
    hr = rule->get_Enabled(&enabled);
    if (FAILED(hr)) return com_failure(hr);
    r.enabled = enabled != VARIANT_FALSE;
    Bstr application;
    hr = rule->get_ApplicationName(application.put());
    if (FAILED(hr)) return com_failure(hr);
    r.application = application.to_utf8();
    LONG protocol = 0;
    hr = rule->get_Protocol(&protocol);
    if (FAILED(hr)) return com_failure(hr);
    r.protocol = firewall_protocol_text(protocol);
    r.description = optional_text([&](BSTR* out) { return rule->get_Description(out); });
    r.local_ports = optional_text([&](BSTR* out) { return rule->get_LocalPorts(out); });
    r.remote_ports = optional_text([&](BSTR* out) { return rule->get_RemotePorts(out); });
    return r;
}

}  // namespace

// Reads one profile type's enabled flag and default inbound and outbound actions from a policy the
// caller opened; key and label pass through unchanged into the result.
Result<FirewallProfileState> read_firewall_profile(INetFwPolicy2* policy, std::int32_t profile_type,
                                                   std::string_view key, std::string_view label) {
    const auto type = static_cast<NET_FW_PROFILE_TYPE2>(profile_type);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    HRESULT hr = policy->get_FirewallEnabled(type, &enabled);
    if (FAILED(hr)) return com_failure(hr);
    NET_FW_ACTION inbound{};
    hr = policy->get_DefaultInboundAction(type, &inbound);
    if (FAILED(hr)) return com_failure(hr);
    NET_FW_ACTION outbound{};
    hr = policy->get_DefaultOutboundAction(type, &outbound);
    if (FAILED(hr)) return com_failure(hr);
    return firewall_profile_state(FirewallProfileKind{profile_type, key, label}, enabled != VARIANT_FALSE,
                                  static_cast<std::int32_t>(inbound), static_cast<std::int32_t>(outbound));
}

// Items are fetched one at a time until Next reports none fetched, with a fresh Variant in each
// iteration. An item holding neither IDispatch nor IUnknown, a failed query or an unreadable rule
// ends the whole listing with an error. The list is sorted once, after every rule is read.
Result<std::vector<FirewallRule>> collect_firewall_rules(IEnumVARIANT* items) {
    HRESULT hr = S_OK;
    std::vector<FirewallRule> list;
    for (;;) {
        Variant item;
        ULONG fetched = 0;
        hr = items->Next(1, item.put(), &fetched);
        if (FAILED(hr)) return com_failure(hr);
        if (fetched == 0) break;
        IUnknown* object = nullptr;
        if (item.type() == VT_DISPATCH) object = item.get()->pdispVal;
        else if (item.type() == VT_UNKNOWN) object = item.get()->punkVal;
        if (!object) return fail(windows_error_text(E_UNEXPECTED));
        ComPtr<INetFwRule> rule;
        hr = object->QueryInterface(__uuidof(INetFwRule), rule.put_void());
        if (FAILED(hr)) return com_failure(hr);
        auto read = read_rule(rule.get());
        if (!read) return fail(read.error());
        list.push_back(std::move(*read));
    }
    sort_firewall_rules(list);
    return list;
}

Result<std::vector<FirewallRule>> list_firewall_rules() {
    // open is declared before rules and items, so the policy is destroyed after them.
    auto open = open_policy();
    if (!open) return fail(open.error());
    ComPtr<INetFwRules> rules;
    HRESULT hr = open->object->get_Rules(rules.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!rules) return com_failure(E_POINTER);
    ComPtr<IUnknown> enum_unknown;
    hr = rules->get__NewEnum(enum_unknown.put());
    if (FAILED(hr)) return com_failure(hr);
    ComPtr<IEnumVARIANT> items;
    // The collection gives its enumerator as IUnknown, which is queried for IEnumVARIANT to walk
    // the rules.
    hr = enum_unknown.query(__uuidof(IEnumVARIANT), items);
    if (FAILED(hr)) return com_failure(hr);
    return collect_firewall_rules(items.get());
}

// One entry is read for each kFirewallProfiles item, in that order, from a single policy object;
// the first failure discards the entries already read.
Result<std::vector<FirewallProfileState>> read_firewall_profiles() {
    auto open = open_policy();
    if (!open) return fail(open.error());
    std::vector<FirewallProfileState> profiles;
    for (const auto& kind : kFirewallProfiles) {
        auto profile = read_firewall_profile(open->object.get(), kind.type, kind.key, kind.label);
        if (!profile) return fail(profile.error());
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

}  // namespace win_api
