// The key reveal's readers of the profile document and its lookup over a scripted profile store:
// which profile answers, what counts as no stored key, and which failures are errors.
#include "wifi_key.h"

#include <gtest/gtest.h>

#include <map>

namespace zel_helper {
namespace {

// Each row gives a document, a tag and the expected result of xml_element_text. Only a bare
// "<tag>" opening counts: attributes or other letter case give nullopt. The text runs from the
// first such opening to the next "</tag>" after it. So in "<name>outer<name>inner</name>" the
// inner opening is just text and the answer is "outer<name>inner". An empty element gives ""
// rather than nullopt.
TEST(WifiXml, ElementText) {
    struct Case {
        std::string document;
        std::string tag;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"<a><b>x</b></a>", "b", "x"},
        {"<b></b>", "b", ""},
        {"<b>first</b><b>second</b>", "b", "first"},
        {"<b attr=\"1\">x</b>", "b", std::nullopt},           // attributes do not match
        {"<B>x</B>", "b", std::nullopt},                       // case-sensitive
        {"</b><b>x", "b", std::nullopt},                       // no closing tag after the opening one
        {"<name>outer<name>inner</name>", "name", "outer<name>inner"},
        {"no element", "b", std::nullopt},
    };
    // Streaming the document into the expectation names the failing row, since the table has no
    // other label.
    for (const Case& c : cases) EXPECT_EQ(xml_element_text(c.document, c.tag), c.text) << c.document;
}

// The rows pin xml_unescape's rules. It knows the five named entities and decimal or hex
// references, allowing a "+" sign and leading zeros. References are written out as UTF-8, so
// "&#x1F600;" becomes four bytes. Surrogates, code points past 0x10FFFF, values over 32 bits,
// empty digits, "&#X" and a minus sign all stay verbatim. CDATA content is copied raw, without
// unescaping, and an unterminated CDATA section is left as it stands.
TEST(WifiXml, Unescape) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&b<c>d\"e'f"},
        {"&#65;&#x42;&#x6a;&#+67;&#x+44;&#0000065;", "ABjCDA"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#xD800;&#x110000;&#4294967296;&#;&#x;&#+;&#X41;&#-1;", "&#xD800;&#x110000;&#4294967296;&#;&#x;&#+;&#X41;&#-1;"},
        {"&nbsp;&AMP;&amp", "&nbsp;&AMP;&amp"},  // unknown names, and no ";" at the end
        {"&a&lt;b", "&a&lt;b"},                   // the name runs to the next ";"
        {"&amp;lt;", "&lt;"},                     // one pass only
        {"<![CDATA[a&amp;<b>]]>&amp;", "a&amp;<b>&"},
        {"x<![CDATA[open", "x<![CDATA[open"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(xml_unescape(c.in), c.out) << c.in;
}

// The profile's own <name> is always "profile", while the network name sits under SSIDConfig/SSID
// after a hex element. Tests can therefore tell a profile's name apart from the network it is for.
// key_block lands inside MSM/security.
std::string profile(std::string_view network, std::string_view key_block) {
    return "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           "<name>profile</name><SSIDConfig><SSID><hex>00</hex><name>" +
           std::string(network) + "</name></SSID></SSIDConfig><MSM><security>" + std::string(key_block) +
           "</security></MSM></WLANProfile>";
}

// Both arguments are pasted in verbatim, so rows can feed escaped text, CDATA or stray whitespace
// straight into the protected and keyMaterial elements.
std::string shared_key(std::string_view is_protected, std::string_view material) {
    return "<sharedKey><keyType>passPhrase</keyType><protected>" + std::string(is_protected) +
           "</protected><keyMaterial>" + std::string(material) + "</keyMaterial></sharedKey>";
}

// The rows show when a key is returned. The protected flag must read "false" or "0" after trimming
// whitespace, compared case-sensitively, so "FALSE" is refused. keyMaterial must be present and
// still non-empty after unescaping, so an empty CDATA section counts as no key. The returned key
// is the unescaped material.
TEST(WifiProfile, KeyOnlyWhenStoredUnprotectedAndNotEmpty) {
    struct Case {
        std::string block;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {shared_key("false", "s3cret&amp;&lt;x"), "s3cret&<x"},
        {shared_key(" 0\n", "k"), "k"},
        {shared_key("true", "01000000D08C9DDF0115D1118C7A00C04FC297EB"), std::nullopt},
        {shared_key("FALSE", "k"), std::nullopt},
        {shared_key("false", ""), std::nullopt},
        {shared_key("false", "<![CDATA[]]>"), std::nullopt},
        {"<sharedKey><protected>false</protected></sharedKey>", std::nullopt},
        {"", std::nullopt},  // an open network has no key block
    };
    for (const Case& c : cases) {
        auto key = wifi_profile_key(profile("Home", c.block));
        // Presence is asserted first so the value comparison below only runs when both sides hold
        // a key, and the loop stops at the first mismatch.
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.block;
        if (key) {
            EXPECT_EQ(key->view(), *c.key);
        }
    }
    // The network name is read from the SSID element, not from the document's first <name>. It is
    // unescaped: the hex reference becomes the two UTF-8 bytes of é, and "&amp;" becomes "&".
    EXPECT_EQ(wifi_profile_network_name(profile("Caf&#xE9; &amp; Bar", "")), "Caf\xC3\xA9 & Bar");
    // A profile whose only name is the top-level one has no network name, even though a <name>
    // element exists.
    EXPECT_EQ(wifi_profile_network_name("<WLANProfile><name>x</name></WLANProfile>"), std::nullopt);
}

// Conversion is strict: a proper surrogate pair becomes four UTF-8 bytes, while an unpaired high
// or low surrogate makes the whole call fail instead of being replaced.
TEST(WifiProfile, SecretTextFromUtf16IsStrict) {
    auto text = secret_utf8_from_utf16(u"Caf\u00E9 \U0001F600");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->view(), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    // Arrays without a terminator, so each view below is given its length explicitly.
    const char16_t lone_high[] = {u'a', 0xD800, u'b'};
    const char16_t lone_low[] = {0xDC00};
    EXPECT_FALSE(secret_utf8_from_utf16(std::u16string_view(lone_high, 3)));
    EXPECT_FALSE(secret_utf8_from_utf16(std::u16string_view(lone_low, 1)));
    // Moving hands the buffer over; the source is left empty.
    SecretText moved = std::move(*text);
    EXPECT_EQ(moved.view(), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_TRUE(text->view().empty());
}

// Profiles by name, each a document or a Win32 code for its read.
class FakeProfiles final : public WlanProfileStore {
public:
    // code is what the read reports; a missing xml means the read hands back no document even when
    // code is 0.
    struct Entry {
        std::uint32_t code = 0;
        std::optional<std::string> xml;
    };
    // A std::map sorts its keys, so order keeps the add sequence that profile_names reports.
    std::map<std::string, Entry> profiles;
    std::vector<std::string> order;
    // When set, profile_names fails with this text instead of listing.
    std::optional<std::string> list_failure;
    std::vector<std::string> reads;  // "name" or "name+key"

    // The call is recorded before the lookup, so reads of unknown names still show up. Unknown
    // names answer kErrorNotFound with no document. Otherwise the entry's code is returned, and
    // its document is copied into the read's buffer through text().
    Read read_profile(std::string_view name, bool plain_text_key) override {
        reads.push_back(std::string(name) + (plain_text_key ? "+key" : ""));
        auto found = profiles.find(std::string(name));
        if (found == profiles.end()) return Read{kErrorNotFound, std::nullopt};
        Read read{found->second.code, std::nullopt};
        if (found->second.xml) {
            read.xml.emplace();
            read.xml->text() = *found->second.xml;
        }
        return read;
    }
    win_api::Result<std::vector<std::string>> profile_names() override {
        if (list_failure) return win_api::fail(*list_failure);
        return order;
    }
    // Turns a code into "error N", so the tests can see which code reached the answer.
    std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }

    // Each call appends to order; the map keeps only the latest entry per name.
    void add(const std::string& name, Entry entry) {
        profiles[name] = std::move(entry);
        order.push_back(name);
    }
};

// Flattens a HandlerResult for comparison: SuccessText becomes "ok: " plus its text,
// win_api::Error becomes "error: " plus its text, and any other alternative becomes "other".
std::string answer(const HandlerResult& result) {
    if (auto* text = std::get_if<SuccessText>(&result)) return "ok: " + text->text;
    if (auto* error = std::get_if<win_api::Error>(&result)) return "error: " + error->text;
    return "other";
}

TEST(WifiReveal, ProfileNamedLikeTheNetworkAnswersWhenItIsForThatNetwork) {
    FakeProfiles store;
    store.add("Home", {0, profile("Home", shared_key("false", "home-key"))});
    EXPECT_EQ(answer(reveal_wifi_password_with(store, "Home")), "ok: home-key");
    // A named profile that is for the requested network answers from a single keyed read, and the
    // list is never fetched.
    EXPECT_EQ(store.reads, std::vector<std::string>{"Home+key"});
}

// A profile may carry the requested network's name while it is for another network: its key is
// not shown; the search by network name decides.
TEST(WifiReveal, ProfileNamedLikeTheNetworkButForAnotherOneIsPassedOver) {
    FakeProfiles store;
    store.add("Home", {0, profile("Neighbour", shared_key("false", "neighbour-key"))});
    store.add("Flat 2", {0, profile("Home", shared_key("false", "home-key"))});
    EXPECT_EQ(answer(reveal_wifi_password_with(store, "Home")), "ok: home-key");
    // Trace: the keyed read of "Home" finds network Neighbour, so the list is searched with
    // unkeyed reads in add order. "Home" is skipped again and "Flat 2" matches. Only then is "Flat
    // 2" read with its key.
    EXPECT_EQ(store.reads, (std::vector<std::string>{"Home+key", "Home", "Flat 2", "Flat 2+key"}));

    FakeProfiles alone;
    alone.add("Home", {0, profile("Neighbour", shared_key("false", "neighbour-key"))});
    // With no other profile to find, the wrong network's key is withheld and the answer is a
    // success saying nothing is stored.
    EXPECT_EQ(answer(reveal_wifi_password_with(alone, "Home")), "ok: No stored password found");
}

TEST(WifiReveal, SearchByNetworkNameTakesTheFirstReadableMatch) {
    FakeProfiles store;
    store.add("Broken", {5, std::nullopt});
    store.add("Other", {0, profile("Other", shared_key("false", "other-key"))});
    store.add("Garbled", {0, std::nullopt});
    store.add("Office A", {0, profile("Office", shared_key("false", "first-key"))});
    store.add("Office B", {0, profile("Office", shared_key("false", "second-key"))});
    // "Broken" (code 5) and "Garbled" (no document) are passed over during the search rather than
    // failing it, and "Office A" wins because it comes before "Office B" in the list.
    EXPECT_EQ(answer(reveal_wifi_password_with(store, "Office")), "ok: first-key");
    // Network names compare byte for byte.
    EXPECT_EQ(answer(reveal_wifi_password_with(store, "office")), "ok: No stored password found");
}

TEST(WifiReveal, OutcomesAndFailures) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, FakeProfiles::Entry>> profiles;
        std::optional<std::string> list_failure;
        std::string answer;
    };
    const std::string open_network = profile("Home", "");
    const std::string protected_key = profile("Home", shared_key("true", "ABCDEF"));
    const Case cases[] = {
        {"open network", {{"Home", {0, open_network}}}, {}, "ok: No stored password found"},
        {"protected key", {{"Home", {0, protected_key}}}, {}, "ok: No stored password found"},
        {"no such profile", {}, {}, "ok: No stored password found"},
        {"named profile read refused", {{"Home", {5, std::nullopt}}}, {}, "error: error 5"},
        {"named profile without a usable document", {{"Home", {0, std::nullopt}}}, {}, "error: error 13"},
        {"profile list fails", {}, "list failed", "error: list failed"},
        {"found profile vanished", {{"Home", {kErrorFileNotFound, std::nullopt}}}, {},
         "ok: No stored password found"},
    };
    for (const Case& c : cases) {
        FakeProfiles store;
        // A fresh store per row keeps one row's profiles, recorded reads and list failure out of
        // the next.
        for (const auto& [name, entry] : c.profiles) store.add(name, entry);
        store.list_failure = c.list_failure;
        EXPECT_EQ(answer(reveal_wifi_password_with(store, "Home")), c.answer) << c.what;
    }
}

// Found through the list, then refused or unreadable when read with its key.
TEST(WifiReveal, ChosenProfileReadWithItsKeyFails) {
    // The named read of "Home" is always not found, which forces the list search. The list holds
    // only "Renamed", whose unkeyed read returns a document for network Home. The keyed read then
    // returns keyed_code with no document, so each row tests how that final read's failure is
    // reported.
    class Flaky final : public WlanProfileStore {
    public:
        std::uint32_t keyed_code = 0;
        Read read_profile(std::string_view name, bool plain_text_key) override {
            if (name == "Home") return Read{kErrorNotFound, std::nullopt};
            if (plain_text_key) return Read{keyed_code, std::nullopt};
            Read read;
            read.xml.emplace();
            read.xml->text() = profile("Home", "");
            return read;
        }
        win_api::Result<std::vector<std::string>> profile_names() override { return std::vector<std::string>{"Renamed"}; }
        std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }
    };
    const std::pair<std::uint32_t, std::string> cases[] = {
        {kErrorNotFound, "ok: No stored password found"},
        {5, "error: error 5"},
        {0, "error: error 13"},
    };
    for (const auto& [code, expected] : cases) {
        Flaky store;
        store.keyed_code = code;
        EXPECT_EQ(answer(reveal_wifi_password_with(store, "Home")), expected) << code;
    }
}

}  // namespace
}  // namespace zel_helper
