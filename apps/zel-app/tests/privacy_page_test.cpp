// Privacy: the chip and text filter, the permission cards with their Allow/Deny switch and recent
// users, the count and the grid.
#include <gtest/gtest.h>

#include "screen.h"
#include "switches.h"
#include "zel_app/app.h"
#include "zel_app/pages.h"
#include "zel_app/pages/privacy.h"

using namespace zel_app;
using win_api::PermissionState;
using win_api::PrivacyPermission;
using zel_test::Screen;

namespace {

// Builds a permission from its state. The flag placed after the app list is true for every state
// except Denied, so Inherited and Unknown carry it set too. The default description holds the word
// that the filter test proves is not searched.
PrivacyPermission permission(std::string key, std::string label, PermissionState state,
                             std::vector<std::string> apps = {}, std::string description = "What it allows") {
    return PrivacyPermission{std::move(key), std::move(label), std::move(description), std::move(apps),
                             state != PermissionState::Denied, state};
}

// A page snapshot whose only filled part is the privacy list, in the form the view functions take
// it.
PageSnapshot with(std::vector<PrivacyPermission> permissions) {
    PageSnapshot data;
    data.privacy_permissions = std::move(permissions);
    return data;
}

// The message a permission switch is expected to send: a backend request with the key and the
// value to write.
Message set_permission(std::string key, bool allow) {
    return Message::Request{BackendRequest::SetPrivacyPermission{std::move(key), allow}};
}

}  // namespace

// The table shows what each chip lists. Allowed lists Allowed and Inherited, Denied lists only
// Denied, and Recently Used lists any permission with at least one app, even an Unknown one. Chip
// names are compared exactly, so a lowercase "denied" filters nothing. The query ignores case and
// is matched against the label and the key, but not the description or the app names.
TEST(PrivacyPage, ChipAndTextFilter) {
    auto allowed = permission("webcam", "Camera", PermissionState::Allowed);
    auto denied = permission("contacts", "Contacts", PermissionState::Denied);
    auto inherited = permission("location", "Location", PermissionState::Inherited);
    auto unknown = permission("radios", "Radios", PermissionState::Unknown);
    auto unknown_used = permission("broadFileSystemAccess", "File system", PermissionState::Unknown, {"Explorer"});
    struct Case {
        const PrivacyPermission* p;
        const char* filter;
        const char* query;
        bool listed;
    };
    // Each case is copied out of the list, and the failure message names the key, chip and query
    // so a broken row can be found.
    for (Case c : {
             Case{&allowed, "All", "", true},          Case{&denied, "All", "", true},
             Case{&unknown, "All", "", true},          Case{&allowed, "Allowed", "", true},
             Case{&inherited, "Allowed", "", true},    Case{&denied, "Allowed", "", false},
             Case{&unknown, "Allowed", "", false},     Case{&denied, "Denied", "", true},
             Case{&allowed, "Denied", "", false},      Case{&inherited, "Denied", "", false},
             Case{&unknown, "Denied", "", false},      Case{&unknown_used, "Recently Used", "", true},
             Case{&allowed, "Recently Used", "", false},
             Case{&denied, "denied", "", true},        // not a chip of its own: like "All"
             Case{&unknown_used, "All", "broadfile", true},  // the key only
             Case{&allowed, "All", "cam", true},       Case{&allowed, "All", "allows", false},  // not the description
             Case{&unknown_used, "All", "explorer", false},  // nor the app names
         })
        EXPECT_EQ(permission_matches(*c.p, c.filter, c.query), c.listed) << c.p->key << " " << c.filter << " " << c.query;
}

// The switch label is Deny only for Denied, and flipping it sends the opposite of what it shows.
// Denied asks to allow (true), and every other state asks to deny (false), Unknown included.
TEST(PrivacyPage, RowShowsTheStateAndItsSwitchSendsTheOppositeValue) {
    struct Case {
        PermissionState state;
        const char* badge;
        const char* label;
        bool sends;
    };
    for (Case c : {Case{PermissionState::Allowed, "Allowed", "Allow", false},
                   Case{PermissionState::Inherited, "Inherited (Allow)", "Allow", false},
                   Case{PermissionState::Denied, "Denied", "Deny", true},
                   Case{PermissionState::Unknown, "Unknown", "Allow", false}}) {
        Screen s({420, 400});
        s.show(permission_row(permission("webcam", "Camera", c.state), true));
        EXPECT_TRUE(s.shows(c.badge)) << c.badge;
        EXPECT_TRUE(s.shows(c.label)) << c.badge;
        auto sent = zel_test::flip(s, c.label);
        ASSERT_EQ(sent.size(), 1u) << c.badge;
        EXPECT_EQ(sent[0], set_permission("webcam", c.sends)) << c.badge;

        // With the second argument false the row still shows the label, but flipping the switch
        // sends nothing.
        s.show(permission_row(permission("webcam", "Camera", c.state), false));
        EXPECT_TRUE(s.shows(c.label));
        EXPECT_TRUE(zel_test::flip(s, c.label).empty()) << c.badge;
    }
}

TEST(PrivacyPage, RecentUsersAreBadgedInOrderWithOneTooltip) {
    Screen s({420, 600});
    s.show(permission_row(permission("microphone", "Microphone", PermissionState::Allowed), true));
    EXPECT_FALSE(s.shows("RECENTLY USED BY"));

    std::string long_name = "C:\\Program Files\\Contoso Studio Suite\\bin\\contoso-studio-recorder.exe";
    s.show(permission_row(permission("microphone", "Microphone", PermissionState::Allowed, {"Team Chat", long_name}), true));
    auto texts = s.texts();
    // Gives the position of the first text equal to t, or texts.size() when it is absent. That is
    // why the heading's presence is asserted before the ordering checks compare positions.
    auto at = [&](std::string_view t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    ASSERT_LT(at("RECENTLY USED BY"), static_cast<long>(texts.size()));
    EXPECT_LT(at("RECENTLY USED BY"), at("Team Chat"));
    EXPECT_LT(at("Team Chat"), at(long_name));  // shown in full
    // With no app names the tooltip body builds no rows.
    EXPECT_TRUE(usage_tooltip_rows({}).children().empty());

    auto tips = zel_test::all_of<ui::Tooltip>(s.ui().root());
    ASSERT_EQ(tips.size(), 3u);  // the switch and the two badges
    const std::string tip = "Windows ConsentStore lists this app among recent users of this capability.";
    for (std::string_view name : {std::string_view("Team Chat"), std::string_view(long_name)}) {
        // Each name is hovered on a fresh screen, so a tooltip opened by the first hover cannot
        // answer for the second.
        Screen h({420, 600});
        h.show(permission_row(permission("microphone", "Microphone", PermissionState::Allowed, {"Team Chat", long_name}), true));
        h.hover(h.text_bounds(name)->center());
        // Lets the hover delay pass before the tooltip is looked for.
        h.wait(std::chrono::milliseconds(400));
        EXPECT_TRUE(h.shows(tip)) << name;
    }
}

// Inherited counts as allowed alongside Allowed, giving 2 of 4 here, while Denied and Unknown do
// not count.
TEST(PrivacyPage, CountFilterEmptyStateAndGating) {
    PageSnapshot data = with({permission("webcam", "Camera", PermissionState::Allowed),
                              permission("location", "Location", PermissionState::Inherited),
                              permission("contacts", "Contacts", PermissionState::Denied),
                              permission("radios", "Radios", PermissionState::Unknown)});
    App app;
    Screen s({863, 2000});
    // An empty list still prints a 0 of 0 count and the empty-state line.
    s.show(privacy_permissions_view(app, with({})));
    EXPECT_TRUE(s.shows("0 of 0 permissions allowed"));
    EXPECT_TRUE(s.shows("No matching permissions"));

    // The padded, upper-case query still matches Camera.
    app.list_query = "  CAM ";
    s.show(privacy_permissions_view(app, data));
    EXPECT_TRUE(s.shows("2 of 4 permissions allowed"));  // the count ignores the search and the chip
    EXPECT_TRUE(s.shows("Camera"));
    EXPECT_FALSE(s.shows("Location"));

    app.list_query.clear();
    app.list_filter = "Denied";
    s.show(privacy_permissions_view(app, data));
    EXPECT_TRUE(s.shows("2 of 4 permissions allowed"));
    EXPECT_TRUE(s.shows("Contacts"));
    EXPECT_FALSE(s.shows("Camera"));

    app.list_query = "nothing like it";
    s.show(privacy_permissions_view(app, data));
    EXPECT_TRUE(s.shows("No matching permissions"));

    // While a change runs the switches are inert; the search and the chips still work.
    app.list_query.clear();
    app.list_filter = "All";
    app.busy = true;
    s.show(privacy_permissions_view(app, data));
    for (auto* t : zel_test::all_of<ui::Toggler>(s.ui().root())) EXPECT_TRUE(zel_test::flip(s, t).empty());
    auto chip = s.press("Allowed");
    ASSERT_EQ(chip.size(), 1u);
    EXPECT_EQ(chip[0], Message(Message::ListFilterSelected{"Allowed"}));
}

// The boundary is inclusive at 951: that width and any wider give two columns, 950 and narrower
// give one, and there is no upper limit to two.
TEST(PrivacyPage, TwoColumnsFromAWindowWidthOf951) {
    struct Case {
        float width;
        unsigned columns;
    };
    for (Case c : {Case{1160, 2}, Case{951, 2}, Case{950, 1}, Case{500, 1}, Case{3000, 2}})
        EXPECT_EQ(privacy_columns(c.width), c.columns) << c.width;
}
