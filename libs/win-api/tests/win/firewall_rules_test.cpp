// The rule enumeration driven by scripted rules: Wine's firewall cannot enumerate its rules, so
// the reader's own rules are shown here.
#include "win/firewall_rules.h"

#include <netfw.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_com.h"

namespace {

using win_test::Fake;
using win_test::put_text;

// Scripted values of one rule. The defaults describe an enabled rule with direction 1, action 1,
// protocol 6 and local ports "80,443". Each *_read field is the HRESULT its getter returns; a
// failing one is returned without writing the out-parameter. The description getter fails with
// E_NOTIMPL by default, and the tests still expect an empty description rather than an error.
struct RuleShape {
    std::wstring name;
    LONG direction = 1;
    LONG action = 1;
    bool enabled = true;
    std::wstring application;
    LONG protocol = 6;
    std::wstring local_ports = L"80,443";
    HRESULT name_read = S_OK;
    HRESULT application_read = S_OK;
    HRESULT local_ports_read = S_OK;
    HRESULT description_read = E_NOTIMPL;
};

// Answers only the getters the enumeration reads, from its own copy of a RuleShape; every setter
// and every other getter returns E_NOTIMPL. Instances are created by FakeEnum::Next with one
// reference, which travels inside the returned VARIANT.
class FakeRule : public Fake<INetFwRule> {
public:
    explicit FakeRule(const RuleShape& shape) : s_(shape) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return text(s_.name_read, s_.name, v); }
    HRESULT STDMETHODCALLTYPE get_Description(BSTR* v) override { return text(s_.description_read, L"", v); }
    HRESULT STDMETHODCALLTYPE get_ApplicationName(BSTR* v) override {
        return text(s_.application_read, s_.application, v);
    }
    HRESULT STDMETHODCALLTYPE get_Protocol(LONG* v) override { return number(s_.protocol, v); }
    HRESULT STDMETHODCALLTYPE get_LocalPorts(BSTR* v) override { return text(s_.local_ports_read, s_.local_ports, v); }
    // A successful read with a null BSTR, so the reader must cope with a missing string that is
    // not an error; the tests expect an empty remote_ports.
    HRESULT STDMETHODCALLTYPE get_RemotePorts(BSTR* v) override {
        *v = nullptr;  // not set
        return S_OK;
    }
    // The cast lets a test script values outside the enum, such as 3, to see how the reader labels
    // an unknown direction.
    HRESULT STDMETHODCALLTYPE get_Direction(NET_FW_RULE_DIRECTION* v) override {
        *v = static_cast<NET_FW_RULE_DIRECTION>(s_.direction);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override {
        *v = s_.enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Action(NET_FW_ACTION* v) override {
        *v = static_cast<NET_FW_ACTION>(s_.action);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Description(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ApplicationName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServiceName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ServiceName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Protocol(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LocalPorts(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RemotePorts(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocalAddresses(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LocalAddresses(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RemoteAddresses(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IcmpTypesAndCodes(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IcmpTypesAndCodes(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Direction(NET_FW_RULE_DIRECTION) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Interfaces(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_InterfaceTypes(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_InterfaceTypes(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Grouping(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Grouping(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Profiles(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Profiles(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EdgeTraversal(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EdgeTraversal(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Action(NET_FW_ACTION) override { return E_NOTIMPL; }

private:
    // Only a failing scripted HRESULT short-circuits; S_OK and any other success code go on to
    // allocate the string.
    static HRESULT text(HRESULT read, const std::wstring& value, BSTR* out) {
        return FAILED(read) ? read : put_text(value, out);
    }
    static HRESULT number(LONG value, LONG* out) {
        *out = value;
        return S_OK;
    }
    RuleShape s_;
};

// Hands out one element per Next call: a rule as VT_DISPATCH, or a prepared non-rule element.
struct Element {
    // When empty, Next hands out a VARIANT of other_type whose pointer member is null. This models
    // an element that holds no object, even when the type is VT_DISPATCH or VT_UNKNOWN.
    std::optional<RuleShape> rule;
    VARTYPE other_type = VT_EMPTY;  // used when there is no rule
};

// Hands out elements_ strictly in order, one per Next call; a count other than one is refused with
// E_INVALIDARG. Skip, Reset and Clone are not implemented.
class FakeEnum : public win_test::FakeUnknown<IEnumVARIANT> {
public:
    explicit FakeEnum(std::vector<Element> elements) : elements_(std::move(elements)) {}
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        if (count != 1) return E_INVALIDARG;
        // At the end it sets fetched to 0 and returns S_FALSE, the end-of-sequence signal, leaving
        // out untouched.
        if (next_ == elements_.size()) {
            *fetched = 0;
            return S_FALSE;
        }
        const Element& e = elements_[next_++];
        if (e.rule) {
            out->vt = VT_DISPATCH;
            // The new FakeRule's single reference moves into the VARIANT; releasing it is up to
            // whoever receives the VARIANT.
            out->pdispVal = new FakeRule(*e.rule);
        } else {
            out->vt = e.other_type;
            out->punkVal = nullptr;
        }
        *fetched = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

private:
    // Index of the next element to hand out; it only grows.
    std::size_t next_ = 0;
    std::vector<Element> elements_;
};

// Wraps the elements in a FakeEnum and runs the real collector on it. The test then drops its
// creating reference, whatever the result was.
win_api::Result<std::vector<win_api::FirewallRule>> collect(std::vector<Element> elements) {
    auto* items = new FakeEnum(std::move(elements));
    auto rules = win_api::collect_firewall_rules(items);
    items->Release();
    return rules;
}

// A default RuleShape with only the name and direction changed.
RuleShape rule(const wchar_t* name, LONG direction = 1) {
    RuleShape r;
    r.name = name;
    r.direction = direction;
    return r;
}

// Three rules arrive out of order. The test expects them sorted with direction 1 first, and names
// that differ only in case kept as separate rules. It also expects protocol 6 shown as TCP and 256
// as Any, action 0 as Block, direction 3 as "Direction 3", and a failed local-ports read to give
// empty text rather than an error.
TEST(FirewallRuleCollection, TextsBuiltAndListSorted) {
    RuleShape unreadable_ports = rule(L"Core Networking", 2);
    // A ports read that fails is not fatal, unlike the name and application reads in the next
    // test.
    unreadable_ports.local_ports_read = E_ACCESSDENIED;
    RuleShape odd = rule(L"odd", 3);
    odd.protocol = 256;
    odd.action = 0;
    odd.enabled = false;
    odd.application = L"C:\\App.exe";
    // The elements arrive as direction 2, direction 3, direction 1, and the expected result
    // reverses that order, so the order comes from sorting and not from enumeration.
    auto rules = collect({{unreadable_ports}, {odd}, {rule(L"core networking", 1)}});
    ASSERT_TRUE(rules) << rules.error();
    ASSERT_EQ(rules->size(), 3u);
    const auto& r = *rules;
    EXPECT_EQ(r[0].name, "core networking");  // inbound before outbound
    EXPECT_EQ(r[0].local_ports, "80,443");
    EXPECT_EQ(r[1].name, "Core Networking");
    EXPECT_EQ(r[1].local_ports, "");  // unreadable: left empty
    EXPECT_EQ(r[1].remote_ports, "");
    EXPECT_EQ(r[1].description, "");
    EXPECT_EQ(r[1].direction, "Outbound");
    EXPECT_EQ(r[1].protocol, "TCP");
    // A whole-struct comparison, so every remaining field of the odd rule is checked too,
    // including the application path and the disabled flag.
    EXPECT_EQ(r[2], (win_api::FirewallRule{"odd", "", "Direction 3", "Block", "C:\\App.exe", "Any", "80,443", "",
                                           false}));
}

// Covers an empty enumeration, failing required reads, and elements that are not rule objects. In
// every failure case, an earlier readable rule does not rescue the result.
TEST(FirewallRuleCollection, EmptyAndFailingEnumerations) {
    auto empty = collect({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // A required property that cannot be read fails the whole list.
    RuleShape no_name = rule(L"x");
    no_name.name_read = E_ACCESSDENIED;
    auto failed = collect({{rule(L"first")}, {no_name}});
    ASSERT_FALSE(failed);
    // E_ACCESSDENIED set above is 0x80070005; the test expects that code in parentheses in the
    // error text.
    EXPECT_NE(failed.error().find("(0x80070005)"), std::string::npos) << failed.error();
    RuleShape no_app = rule(L"y");
    no_app.application_read = E_OUTOFMEMORY;
    failed = collect({{no_app}});
    ASSERT_FALSE(failed);
    // E_OUTOFMEMORY is 0x8007000E, and it is expected to surface in the same form.
    EXPECT_NE(failed.error().find("(0x8007000E)"), std::string::npos) << failed.error();

    // An element that holds no object.
    for (VARTYPE type : {VT_EMPTY, VT_I4, VT_DISPATCH, VT_UNKNOWN}) {
        // Each non-rule element comes after a readable rule. Even VT_DISPATCH or VT_UNKNOWN
        // holding a null pointer must fail the whole list with E_UNEXPECTED.
        failed = collect({{rule(L"first")}, {std::nullopt, type}});
        ASSERT_FALSE(failed) << type;
        // Wine has no message for E_UNEXPECTED, so the code may stand alone.
        EXPECT_NE(failed.error().find("0x8000FFFF"), std::string::npos) << failed.error();
    }
}

// A policy whose three profile values are scripted per profile type; every read is recorded.
struct ProfileValues {
    bool enabled = true;
    NET_FW_ACTION inbound = NET_FW_ACTION_BLOCK;
    NET_FW_ACTION outbound = NET_FW_ACTION_ALLOW;
    // Lets the inbound getter fail; the enabled and outbound getters always succeed.
    HRESULT inbound_read = S_OK;
};

// Only the three per-profile getters are live. Each one records its name and profile type in reads
// before answering, so the tests can check which profile was asked for and in what order.
class FakePolicy : public Fake<INetFwPolicy2> {
public:
    explicit FakePolicy(ProfileValues values) : v_(values) {}
    // Public so a test can inspect it. It holds one entry per getter call, for example "inbound 2"
    // for profile type 2.
    std::vector<std::string> reads;

    HRESULT STDMETHODCALLTYPE get_FirewallEnabled(NET_FW_PROFILE_TYPE2 type, VARIANT_BOOL* out) override {
        reads.push_back("enabled " + std::to_string(type));
        *out = v_.enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultInboundAction(NET_FW_PROFILE_TYPE2 type, NET_FW_ACTION* out) override {
        reads.push_back("inbound " + std::to_string(type));
        // The read has already been recorded when this fails, which lets the test see that reading
        // stopped at inbound.
        if (FAILED(v_.inbound_read)) return v_.inbound_read;
        *out = v_.inbound;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2 type, NET_FW_ACTION* out) override {
        reads.push_back("outbound " + std::to_string(type));
        *out = v_.outbound;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServiceRestriction(INetFwServiceRestriction**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableRuleGroup(LONG, BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreLocalFirewallDefaults() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocalPolicyModifyState(NET_FW_MODIFY_STATE*) override { return E_NOTIMPL; }

private:
    ProfileValues v_;
};

// Case one (enabled, inbound BLOCK, outbound ALLOW) expects three true flags, and case two (the
// opposite values) expects three false ones. So the last two flags mean inbound blocked and
// outbound allowed.
TEST(FirewallProfileRead, ThreeValuesOfTheGivenProfileInOrder) {
    struct Case {
        ProfileValues values;
        win_api::FirewallProfileState want;
    } cases[] = {
        {{true, NET_FW_ACTION_BLOCK, NET_FW_ACTION_ALLOW}, {"private", "Private", true, true, true}},
        {{false, NET_FW_ACTION_ALLOW, NET_FW_ACTION_BLOCK}, {"private", "Private", false, false, false}},
    };
    for (const auto& c : cases) {
        auto* policy = new FakePolicy(c.values);
        // Profile type 2 shows up in every recorded read, and the two labels are copied into the
        // result.
        auto profile = win_api::read_firewall_profile(policy, 2, "private", "Private");
        ASSERT_TRUE(profile) << profile.error();
        EXPECT_EQ(*profile, c.want);
        EXPECT_EQ(policy->reads, (std::vector<std::string>{"enabled 2", "inbound 2", "outbound 2"}));
        policy->Release();
    }

    ProfileValues refused;
    refused.inbound_read = E_ACCESSDENIED;
    // A failed inbound read ends the call: reads stops after "inbound 4", and outbound is never
    // asked.
    auto* policy = new FakePolicy(refused);
    auto profile = win_api::read_firewall_profile(policy, 4, "public", "Public");
    ASSERT_FALSE(profile);
    EXPECT_NE(profile.error().find("(0x80070005)"), std::string::npos) << profile.error();
    EXPECT_EQ(policy->reads, (std::vector<std::string>{"enabled 4", "inbound 4"}));
    policy->Release();
}

}  // namespace
