// DNS per family with the IPv4 restore, netsh's argument lists with the alias filter, and the
// system tool road, over a fake interface table and a fake tool runner.
#include "network_commands.h"

#include <gtest/gtest.h>

#include "fake_tool_runner.h"

namespace zel_helper {
namespace {

using testing::FakeToolRunner;
using C = core_model::AdminCommand;

// Pads the alias with NULs to `kAliasUnits`, giving the same fixed-size buffer that
// `interface_alias` returns.
std::u16string alias_units(std::u16string alias) {
    alias.resize(kAliasUnits, u'\0');
    return alias;
}

// Each `Result` field can be set to a failure to stop a command at that step. `writes` records
// every DNS write with its family and text, and `read` shows whether the IPv4 list was fetched.
class FakeNetwork final : public NetworkSystem {
public:
    win_api::Result<std::uint64_t> luid = std::uint64_t{42};
    win_api::Result<std::u16string> alias = alias_units(u"Ethernet 2");
    win_api::Result<std::optional<std::u16string>> previous = std::optional<std::u16string>(u"10.0.0.53");
    std::vector<win_api::Status> write_answers;  // one per write, in order; success after them
    struct Write {
        bool ipv6;
        std::u16string servers;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> writes;
    bool read = false;

    win_api::Result<std::uint64_t> interface_luid(std::uint32_t) override { return luid; }
    // Every interface gets the same GUID; the tests never check it.
    win_api::Result<InterfaceGuid> interface_guid(std::uint64_t) override { return InterfaceGuid{1}; }
    win_api::Result<std::u16string> interface_alias(std::uint64_t) override { return alias; }
    win_api::Result<std::optional<std::u16string>> ipv4_name_servers(const InterfaceGuid&) override {
        read = true;
        return previous;
    }
    // The first failing answer in `write_answers` decides which write fails. For example, {Ok,
    // fail} fails the IPv6 write and lets the third write, the restore, succeed.
    win_api::Status set_interface_dns(const InterfaceGuid&, bool ipv6, std::u16string_view servers) override {
        writes.push_back({ipv6, std::u16string(servers)});
        if (writes.size() <= write_answers.size()) return write_answers[writes.size() - 1];
        return win_api::Ok{};
    }
};

std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// Addresses are split by family, keep their request order and are joined with commas. IPv6 is
// written lower-case and compressed, and the IPv4-mapped form counts as IPv6. Both writes always
// happen, IPv4 first, even when a list is empty.
TEST(DnsServers, EachFamilyIsWrittenInCanonicalFormAndRequestOrder) {
    struct Case {
        std::vector<std::string> servers;
        std::u16string ipv4, ipv6;
    };
    const Case cases[] = {
        {{"192.0.2.1", "2001:db8::1", "192.0.2.2"}, u"192.0.2.1,192.0.2.2", u"2001:db8::1"},
        {{"2001:DB8:0:0:0:0:0:1", "::FFFF:192.0.2.9"}, u"", u"2001:db8::1,::ffff:192.0.2.9"},
        {{"192.0.2.1"}, u"192.0.2.1", u""},
        {{}, u"", u""},
    };
    for (const Case& c : cases) {
        FakeNetwork network;
        EXPECT_EQ(text(set_dns_servers(network, 7, c.servers)), "ok");
        EXPECT_EQ(network.writes, (std::vector<FakeNetwork::Write>{{false, c.ipv4}, {true, c.ipv6}}));
    }
}

// The IPv4 list is read before anything is written. When the IPv6 write fails, a third write puts
// that list back, with an absent list restored as empty text. A failed restore is appended to the
// IPv6 error.
TEST(DnsServers, AFailedIpv6WritePutsTheIpv4ListBackAsItWasRead) {
    struct Case {
        std::optional<std::u16string> previous;
        bool restore_fails;
        std::string text;
    };
    const Case cases[] = {
        {u"10.0.0.53,10.0.0.54", false, "IPv6 DNS settings: v6 refused"},
        {std::nullopt, false, "IPv6 DNS settings: v6 refused"},
        {u"", true, "IPv6 DNS settings: v6 refused. Restoring IPv4 DNS failed: restore refused"},
    };
    for (const Case& c : cases) {
        FakeNetwork network;
        network.previous = c.previous;
        network.write_answers = {win_api::Ok{}, win_api::fail("v6 refused")};
        if (c.restore_fails) network.write_answers.push_back(win_api::fail("restore refused"));
        EXPECT_EQ(text(set_dns_servers(network, 7, {"192.0.2.1", "2001:db8::1"})), c.text);
        // Exactly three writes must have happened before `writes[2]` can be indexed.
        ASSERT_EQ(network.writes.size(), 3u);
        EXPECT_EQ(network.writes[2], (FakeNetwork::Write{false, c.previous.value_or(u"")}));
    }
}

// Each failure stops the command at its own step. An IPv4 failure skips IPv6, and a failed read
// writes nothing. A lone surrogate in the previous list is refused before any write. A missing
// interface stops before the read, and a malformed address is refused before the read.
TEST(DnsServers, FailuresBeforeTheSecondWriteLeaveIpv6Alone) {
    FakeNetwork v4_refused;
    v4_refused.write_answers = {win_api::fail("v4 refused")};
    EXPECT_EQ(text(set_dns_servers(v4_refused, 7, {"2001:db8::1"})), "IPv4 DNS settings: v4 refused");
    EXPECT_EQ(v4_refused.writes.size(), 1u);

    FakeNetwork unreadable;
    unreadable.previous = win_api::fail("read refused (0x80070005)");
    EXPECT_EQ(text(set_dns_servers(unreadable, 7, {"192.0.2.1"})), "read refused (0x80070005)");
    EXPECT_TRUE(unreadable.writes.empty());

    FakeNetwork lone;
    lone.previous = std::optional<std::u16string>(std::u16string{u'1', char16_t(0xD800)});
    EXPECT_EQ(text(set_dns_servers(lone, 7, {"192.0.2.1"})), kLoneSurrogate);
    EXPECT_TRUE(lone.writes.empty());

    FakeNetwork no_interface;
    no_interface.luid = win_api::fail("Element not found. (0x80070490)");
    EXPECT_EQ(text(set_dns_servers(no_interface, 99, {"192.0.2.1"})), "Element not found. (0x80070490)");
    EXPECT_FALSE(no_interface.read);

    FakeNetwork malformed;
    EXPECT_EQ(text(set_dns_servers(malformed, 7, {" 192.0.2.1"})), "invalid IP address syntax");
    EXPECT_FALSE(malformed.read);
}

// The first five arguments always name the alias. The gateway is trimmed, becomes "none" when
// blank or absent, and is checked after the prefix: prefix 33 with gateway "bad" reports the
// prefix. With no address the source is dhcp, and the prefix and gateway are ignored. The address
// itself is not trimmed.
TEST(NetshArguments, StaticAndDhcp) {
    using Args = std::vector<std::string>;
    struct Case {
        std::optional<std::string> address;
        std::uint8_t prefix;
        std::optional<std::string> gateway;
        win_api::Result<Args> expected;
    };
    const Args head{"interface", "ipv4", "set", "address", "name=Ethernet 2"};
    auto with = [&](Args tail) {
        Args all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"192.168.1.20", 24, "192.168.1.1",
         with({"source=static", "address=192.168.1.20", "mask=255.255.255.0", "gateway=192.168.1.1"})},
        {"10.0.0.5", 32, "   ", with({"source=static", "address=10.0.0.5", "mask=255.255.255.255", "gateway=none"})},
        {"10.0.0.5", 1, " 10.0.0.1 ", with({"source=static", "address=10.0.0.5", "mask=128.0.0.0", "gateway=10.0.0.1"})},
        {"10.0.0.5", 8, std::nullopt, with({"source=static", "address=10.0.0.5", "mask=255.0.0.0", "gateway=none"})},
        {std::nullopt, 0, "not even an address", with({"source=dhcp"})},
        {std::nullopt, 99, std::nullopt, with({"source=dhcp"})},
        {" 10.0.0.5", 24, std::nullopt, win_api::fail("Invalid IPv4 address")},
        {"10.0.0.5", 0, std::nullopt, win_api::fail("IPv4 prefix length must be 1 to 32")},
        {"10.0.0.5", 33, "bad", win_api::fail("IPv4 prefix length must be 1 to 32")},
        {"10.0.0.5", 24, "10.0.0", win_api::fail("Invalid IPv4 gateway")},
    };
    for (const Case& c : cases) {
        auto got = static_ipv4_arguments("Ethernet 2", c.address, c.prefix, c.gateway);
        ASSERT_EQ(got.ok(), c.expected.ok()) << c.address.value_or("dhcp");
        if (got.ok())
            EXPECT_EQ(*got, *c.expected);
        else
            EXPECT_EQ(got.error(), c.expected.error());
    }
    EXPECT_EQ(adapter_switch_arguments("Wi-Fi", false),
              (Args{"interface", "set", "interface", "name=Wi-Fi", "admin=disabled"}));
    EXPECT_EQ(adapter_switch_arguments("Wi-Fi", true).back(), "admin=enabled");
}

// The mask has the top prefix bits set; for 20 that is 8 + 8 + 4 bits, so the third byte is
// 11110000, which is 240.
TEST(NetshArguments, MaskFromPrefix) {
    const std::pair<int, const char*> cases[] = {{1, "128.0.0.0"},      {8, "255.0.0.0"},         {20, "255.255.240.0"},
                                                 {24, "255.255.255.0"}, {31, "255.255.255.254"}, {32, "255.255.255.255"}};
    for (auto [prefix, mask] : cases) EXPECT_EQ(netmask_from_prefix(static_cast<std::uint8_t>(prefix)), mask) << prefix;
}

// Accepted: letters, digits, spaces, hyphens, parentheses, underscores and dots, plus the UTF-8
// byte-string cases. Refused: the empty name, slash, hash, quote, ampersand, percent and tab.
TEST(InterfaceAlias, OnlyLettersDigitsAndAFewMarksReachNetsh) {
    for (const char* ok : {"Wi-Fi", "Ethernet (USB)", "Local_Area.Connection 3", "\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C",
                           "\xE4\xBB\xA5\xE5\xA4\xAA\xE7\xBD\x91 2", "\xD9\xA3"})
        EXPECT_TRUE(is_usable_alias(ok)) << ok;
    for (const char* bad : {"", "LAN/1", "LAN#1", "a\"b", "a&b", "a%b%", "a\tb"}) EXPECT_FALSE(is_usable_alias(bad)) << bad;
}

// The address change needs a NUL inside the buffer and refuses an alias whose UTF-8 form is too
// long. The adapter switch takes a full buffer as the alias, accepts the long one and refuses an
// empty one. Both refuse a lone surrogate.
TEST(InterfaceAlias, BufferRulesDifferBetweenTheTwoCommands) {
    const std::u16string full(kAliasUnits, u'A');                   // no terminator at all
    const std::u16string wide = alias_units(std::u16string(200, u'\u00E9'));  // 400 bytes in UTF-8
    const std::u16string lone = alias_units(std::u16string{u'A', char16_t(0xDC00)});
    EXPECT_EQ(alias_for_address_change(full).error(), "Invalid interface alias");
    EXPECT_EQ(*alias_for_adapter_switch(full), std::string(kAliasUnits, 'A'));
    EXPECT_EQ(alias_for_address_change(wide).error(), kUnsupportedAlias);
    EXPECT_TRUE(alias_for_adapter_switch(wide).ok());
    EXPECT_EQ(alias_for_address_change(lone).error(), kLoneSurrogate);
    EXPECT_EQ(alias_for_adapter_switch(lone).error(), kLoneSurrogate);
    EXPECT_EQ(*alias_for_address_change(alias_units(u"Ethernet 2")), "Ethernet 2");
    EXPECT_EQ(alias_for_adapter_switch(alias_units(u"")).error(), kUnsupportedAlias);
}

// Nine arguments are the five fixed ones plus source, address, mask and gateway. This command runs
// with an empty working directory. An unusable alias or a bad prefix is refused before any process
// is started.
TEST(StaticIpv4, RunsNetshFromTheSystemFolderOrRefusesBeforeIt) {
    FakeNetwork network;
    FakeToolRunner runner;
    EXPECT_EQ(text(set_static_ipv4(network, runner, C::SetStaticIpv4{7, "192.168.1.20", 24, "192.168.1.1"})), "ok");
    ASSERT_EQ(runner.starts.size(), 1u);
    EXPECT_EQ(runner.starts[0].path, "C:\\Windows\\system32\\netsh.exe");
    EXPECT_EQ(runner.starts[0].arguments.size(), 9u);
    EXPECT_EQ(runner.starts[0].deadline, kSystemToolDeadline);
    EXPECT_EQ(runner.starts[0].working_directory, "");

    FakeNetwork slashed;
    slashed.alias = alias_units(u"LAN/1");
    FakeToolRunner unused;
    EXPECT_EQ(text(set_static_ipv4(slashed, unused, C::SetStaticIpv4{7, std::nullopt, 0, std::nullopt})), kUnsupportedAlias);
    EXPECT_EQ(text(set_static_ipv4(network, unused, C::SetStaticIpv4{7, "10.0.0.5", 0, std::nullopt})),
              "IPv4 prefix length must be 1 to 32");
    EXPECT_TRUE(unused.starts.empty());
}

TEST(SystemTool, FailuresAreOneSentence) {
    struct Case {
        win_api::Result<std::string> folder;
        win_api::Result<win_api::ProcessOutput> answer;
        std::string text;
    };
    // A deadline failure passes through as exactly this sentence.
    const std::string overrun = win_api::deadline_sentence("powercfg.exe", kSystemToolDeadline);
    // The sentence gives the tool name and the exit code: 1 is printed in decimal, and 0xC0000005
    // is printed as lower-case hex. It then adds trimmed stderr, or trimmed stdout when stderr is
    // empty, with an invalid byte replaced. Exit code 0 succeeds and its output is ignored. Start
    // and system-folder failures pass through unchanged.
    const Case cases[] = {
        {std::string("C:\\W\\system32"), win_api::ProcessOutput{1, "  Only on stdout\r\n", ""},
         "powercfg.exe failed (exit code: 1): Only on stdout"},
        {std::string("C:\\W\\system32"), win_api::ProcessOutput{0xC0000005u, "out", " err \n"},
         "powercfg.exe failed (exit code: 0xc0000005): err"},
        {std::string("C:\\W\\system32"), win_api::ProcessOutput{2, "bad\xFF", ""},
         "powercfg.exe failed (exit code: 2): bad\xEF\xBF\xBD"},
        {std::string("C:\\W\\system32"), win_api::fail(overrun), overrun},
        {std::string("C:\\W\\system32"), win_api::fail("The system cannot find the file specified. (os error 2)"),
         "The system cannot find the file specified. (os error 2)"},
        {win_api::fail(kNoSystemDirectory), win_api::ProcessOutput{}, kNoSystemDirectory},
        {std::string("C:\\W\\system32"), win_api::ProcessOutput{0, "ignored", "ignored"}, ""},
    };
    for (const Case& c : cases) {
        FakeToolRunner runner;
        runner.folder = c.folder;
        runner.answer = c.answer;
        auto r = run_system_tool(runner, "powercfg.exe", {"/hibernate", "off"});
        // Success is represented here by empty text.
        EXPECT_EQ(r.ok() ? std::string() : r.error(), c.text);
    }
}

// This command starts in the system folder. Its message joins trimmed stderr and then trimmed
// stdout after the exit code.
TEST(AdapterSwitch, StartsInTheSystemFolderAndReportsBothStreams) {
    FakeNetwork network;
    network.alias = alias_units(u"Wi-Fi");
    FakeToolRunner runner;
    runner.answer = win_api::ProcessOutput{1, " No such interface. \r\n", " Denied "};
    EXPECT_EQ(text(set_adapter_enabled(network, runner, 7, true)),
              "netsh exited with exit code: 1: Denied No such interface.");
    ASSERT_EQ(runner.starts.size(), 1u);
    EXPECT_EQ(runner.starts[0].working_directory, "C:\\Windows\\system32");
    EXPECT_EQ(runner.starts[0].arguments,
              (std::vector<std::string>{"interface", "set", "interface", "name=Wi-Fi", "admin=enabled"}));

    // A default-constructed output counts as success.
    runner.answer = win_api::ProcessOutput{};
    EXPECT_EQ(text(set_adapter_enabled(network, runner, 7, false)), "ok");
}

}  // namespace
}  // namespace zel_helper
