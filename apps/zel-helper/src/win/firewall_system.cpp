// The firewall policy objects behind the firewall seam, and Remote Desktop's rule group.
#include <windows.h>

#include <netfw.h>
#include <oleauto.h>

#include "win/com_reader.h"
#include "win/system_seams.h"
#include "win_api/error_text.h"

namespace zel_helper {

using win_api::Bstr;
using win_api::ComPtr;
using win_api::fail;
using win_api::Result;

namespace {

// CLSID_NetFwPolicy2 {E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}
constexpr CLSID kNetFwPolicy2Class = {0xE2B3C97F, 0x6AE1, 0x41AC, {0x81, 0x7A, 0xF6, 0xF9, 0x21, 0x66, 0xD7, 0xDD}};
// CLSID_NetFwRule {2C5BC43E-3369-4C33-AB0C-BE9469677AF4}
constexpr CLSID kNetFwRuleClass = {0x2C5BC43E, 0x3369, 0x4C33, {0xAB, 0x0C, 0xBE, 0x94, 0x69, 0x67, 0x7A, 0xF4}};
// Profile mask given to every new rule and to the Remote Desktop rule group.
constexpr LONG kAllProfiles = 0x7FFFFFFF;

using Policy = win_api::InProcessObject<INetFwPolicy2>;

// Turns an HRESULT into a Status: any failing code becomes com_failure, and every success code,
// S_FALSE included, becomes Ok.
win_api::Status checked(HRESULT hr) {
    if (FAILED(hr)) return win_api::com_failure(hr);
    return win_api::Ok{};
}

// Reads one string property through a pointer to an INetFwRule getter, so one body serves name,
// ports and application. The Bstr owns the returned string, which is converted to UTF-8.
Result<std::string> text_property(INetFwRule* rule, HRESULT (STDMETHODCALLTYPE INetFwRule::*get)(BSTR*)) {
    Bstr text;
    const HRESULT hr = (rule->*get)(text.put());
    if (FAILED(hr)) return win_api::com_failure(hr);
    return text.to_utf8();
}

// Walks the policy's rule collection one rule at a time. next must have returned true before name,
// direction, protocol, local_ports, application or keep_current are used, since they all read
// current_. set_kept_enabled needs an earlier keep_current. The cursor owns the policy object, so
// the collection and enumerator it came from stay valid for its whole life.
class WindowsRuleCursor final : public FirewallRuleCursor {
public:
    WindowsRuleCursor(Policy policy, ComPtr<INetFwRules> rules, ComPtr<IEnumVARIANT> items)
        : policy_(std::move(policy)), rules_(std::move(rules)), items_(std::move(items)) {}
    Result<bool> next() override {
        // Dropped first, so after an error or the end of the list no stale rule stays current.
        current_.reset();
        win_api::Variant element;
        ULONG fetched = 0;
        const HRESULT hr = items_->Next(1, element.get(), &fetched);
        if (FAILED(hr)) return win_api::com_failure(hr);
        // S_FALSE, or a success that fetched nothing, marks the end of the collection and is not
        // an error.
        if (hr == S_FALSE || fetched == 0) return false;
        const VARIANT& v = *element.get();
        IUnknown* object = nullptr;
        if (v.vt == VT_DISPATCH) object = v.pdispVal;
        if (v.vt == VT_UNKNOWN) object = v.punkVal;
        // Only a dispatch or unknown element holding a non-null object can be a rule; anything
        // else ends the walk with E_UNEXPECTED text.
        if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !object) return fail(win_api::windows_error_text(E_UNEXPECTED));
        // The element's own reference goes away with the Variant; current_ keeps the separate
        // reference that QueryInterface adds.
        const HRESULT queried = object->QueryInterface(__uuidof(INetFwRule), current_.put_void());
        if (FAILED(queried)) return win_api::com_failure(queried);
        return true;
    }
    Result<std::string> name() override { return text_property(current_.get(), &INetFwRule::get_Name); }
    Result<std::int32_t> direction() override {
        NET_FW_RULE_DIRECTION direction{};
        const HRESULT hr = current_->get_Direction(&direction);
        if (FAILED(hr)) return win_api::com_failure(hr);
        // Passed on as a plain integer, so callers compare it with the NET_FW_RULE_DIRECTION
        // values themselves.
        return static_cast<std::int32_t>(direction);
    }
    Result<std::int32_t> protocol() override {
        LONG protocol = 0;
        const HRESULT hr = current_->get_Protocol(&protocol);
        if (FAILED(hr)) return win_api::com_failure(hr);
        return static_cast<std::int32_t>(protocol);
    }
    Result<std::string> local_ports() override { return text_property(current_.get(), &INetFwRule::get_LocalPorts); }
    Result<std::string> application() override {
        return text_property(current_.get(), &INetFwRule::get_ApplicationName);
    }
    // A second reference to the same rule object, so it stays reachable after later next calls
    // replace current_.
    void keep_current() override { kept_ = current_; }
    win_api::Status set_kept_enabled(bool enabled) override {
        // Acts on the rule saved by keep_current, not on current_.
        return checked(kept_->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE));
    }
    win_api::Status remove_by_name(std::string_view name) override {
        // Removes by name through the rules collection, not through the current element.
        return checked(rules_->Remove(Bstr::from_utf8(name).get()));
    }

private:
    // Released in reverse order: the interfaces, then the policy, then its apartment.
    Policy policy_;
    // The collection the enumerator came from, and the target of remove_by_name.
    ComPtr<INetFwRules> rules_;
    ComPtr<IEnumVARIANT> items_;
    // The rule from the last successful next; empty after the end of the list or a failure.
    ComPtr<INetFwRule> current_;
    // Set only by keep_current.
    ComPtr<INetFwRule> kept_;
};

}  // namespace

// Each call makes its own policy object, which is released on return; profile_type is passed
// through as NET_FW_PROFILE_TYPE2 unchanged.
win_api::Status WindowsFirewall::set_profile_enabled(std::int32_t profile_type, bool enabled) {
    auto policy = win_api::create_in_process<INetFwPolicy2>(kNetFwPolicy2Class);
    if (!policy) return fail(policy.error());
    return checked(policy->object->put_FirewallEnabled(static_cast<NET_FW_PROFILE_TYPE2>(profile_type),
                                                       enabled ? VARIANT_TRUE : VARIANT_FALSE));
}

win_api::Status WindowsFirewall::add_rule(const NewFirewallRule& rule) {
    auto policy = win_api::create_in_process<INetFwPolicy2>(kNetFwPolicy2Class);
    if (!policy) return fail(policy.error());
    ComPtr<INetFwRule> created;
    // The rule is a separate in-process object, filled completely before it is handed to the
    // policy.
    HRESULT hr = CoCreateInstance(kNetFwRuleClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwRule), created.put_void());
    if (FAILED(hr)) return win_api::com_failure(hr);
    INetFwRule* r = created.get();
    // In this order; the first refusal leaves the policy untouched, as nothing is added yet.
    if (auto s = checked(r->put_Name(Bstr::from_utf8(rule.name).get())); !s) return s;
    if (auto s = checked(r->put_Description(Bstr::from_utf8(rule.description).get())); !s) return s;
    if (auto s = checked(r->put_Direction(static_cast<NET_FW_RULE_DIRECTION>(rule.direction))); !s) return s;
    if (auto s = checked(r->put_Action(static_cast<NET_FW_ACTION>(rule.action))); !s) return s;
    if (auto s = checked(r->put_Protocol(rule.protocol)); !s) return s;
    // Ports and application are set only when given; otherwise the new object's defaults stay.
    if (rule.local_ports) {
        if (auto s = checked(r->put_LocalPorts(Bstr::from_utf8(*rule.local_ports).get())); !s) return s;
    }
    if (rule.application) {
        if (auto s = checked(r->put_ApplicationName(Bstr::from_utf8(*rule.application).get())); !s) return s;
    }
    // Every new rule applies in all profiles and is enabled at once.
    if (auto s = checked(r->put_Profiles(kAllProfiles)); !s) return s;
    if (auto s = checked(r->put_Enabled(VARIANT_TRUE)); !s) return s;
    ComPtr<INetFwRules> rules;
    hr = policy->object->get_Rules(rules.put());
    if (FAILED(hr)) return win_api::com_failure(hr);
    // Add is the only step that changes the policy.
    return checked(rules->Add(r));
}

Result<std::unique_ptr<FirewallRuleCursor>> WindowsFirewall::rules() {
    auto policy = win_api::create_in_process<INetFwPolicy2>(kNetFwPolicy2Class);
    if (!policy) return fail(policy.error());
    ComPtr<INetFwRules> rules;
    HRESULT hr = policy->object->get_Rules(rules.put());
    if (FAILED(hr)) return win_api::com_failure(hr);
    ComPtr<IUnknown> enumerator;
    hr = rules->get__NewEnum(enumerator.put());
    if (FAILED(hr)) return win_api::com_failure(hr);
    // A success that returns no enumerator is treated as E_POINTER.
    if (!enumerator) return fail(win_api::windows_error_text(E_POINTER));
    ComPtr<IEnumVARIANT> items;
    hr = enumerator->QueryInterface(__uuidof(IEnumVARIANT), items.put_void());
    if (FAILED(hr)) return win_api::com_failure(hr);
    // The policy is moved into the cursor instead of being released here, so the enumerator
    // outlives this call.
    return std::unique_ptr<FirewallRuleCursor>(
        new WindowsRuleCursor(std::move(*policy), std::move(rules), std::move(items)));
}

// Enables or disables every rule in the Remote Desktop group in one call, across the full profile
// mask.
win_api::Status WindowsSystemSettings::set_remote_desktop_rules(bool enabled) {
    auto policy = win_api::create_in_process<INetFwPolicy2>(kNetFwPolicy2Class);
    if (!policy) return fail(policy.error());
    return checked(policy->object->EnableRuleGroup(kAllProfiles, Bstr::from_utf8(kRemoteDesktopRuleGroup).get(),
                                                   enabled ? VARIANT_TRUE : VARIANT_FALSE));
}

}  // namespace zel_helper
