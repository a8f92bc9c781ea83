// The Accessibility page over the fixture machine: the draft, the pending-changes bar, Apply and
// the links, and what is refused while a change runs.
#include <gtest/gtest.h>

#include "fixture_world.h"
#include "harness.h"
#include "page_probe.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/pages.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;

namespace {

struct Page {
    Harness h{std::make_shared<zel_fixture::FixtureBackend>(), std::string("accessibility.all")};
    Screen s;

    // Dereferences the section's snapshot without a check, so every test that calls it relies on
    // the harness having loaded the Accessibility data when it was built.
    const PageSnapshot& data() { return *section_page_data(*h.app, Section::Accessibility); }
    // Rebuilds the view from the app's current state, so a test must call it again after each
    // message it sends before the screen shows the change.
    void show() { s.show(accessibility_view(*h.app, data())); }
};

std::optional<Message> open_in_windows(const char* target) {
    return Message(Message::Request{BackendRequest(BackendRequest::OpenInWindows{target})});
}

}  // namespace

TEST(AccessibilityPage, FreshPageHasNoPendingChangesAndApplyDisabled) {
    Page p;
    p.show();
    EXPECT_TRUE(p.s.shows("No pending changes."));
    EXPECT_FALSE(p.s.shows("You have unsaved changes."));
    ASSERT_NE(p.s.button("Apply Accessibility Settings"), nullptr);
    EXPECT_TRUE(p.s.button("Apply Accessibility Settings")->disabled());
    // The fixture's 110 % text and pointer size 2.
    EXPECT_TRUE(p.s.shows("110%"));
    EXPECT_TRUE(p.s.shows("2"));
    EXPECT_EQ(p.s.press("Open Display Accessibility ↗"),
              std::vector<Message>{*open_in_windows("ms-settings:easeofaccess-display")});
    EXPECT_EQ(p.s.press("Open Narrator ↗"), std::vector<Message>{*open_in_windows("ms-settings:easeofaccess-narrator")});
}

TEST(AccessibilityPage, EachSwitchEditsItsOwnFieldOfTheShownValues) {
    using S = win_api::AccessibilitySettings;
    struct Case {
        const char* label;
        // A pointer to member lets one loop check every switch against its own boolean in the
        // settings.
        bool S::*field;
    };
    const Case cases[] = {{"Always Show Scrollbars", &S::always_show_scrollbars},
                          {"Color Filters", &S::color_filter},
                          {"Mono Audio", &S::mono_audio},
                          {"Sticky Keys", &S::sticky_keys},
                          {"Filter Keys", &S::filter_keys},
                          {"Toggle Keys", &S::toggle_keys}};
    Page p;
    p.show();
    // The values are copied once because flip's messages are never sent to the harness, so the
    // draft never builds up and each case differs from the loaded values in one field only.
    const S loaded = *p.data().accessibility;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto sent = zel_test::flip(p.s, c.label);
        S expected = loaded;
        // For example, if mono_audio loaded false, the expected draft has it true and every other
        // field as loaded.
        expected.*c.field = !(loaded.*c.field);
        EXPECT_EQ(sent, std::vector<Message>{Message(Message::AccessibilityDraftChanged{expected})});
    }
}

TEST(AccessibilityPage, DraftEnablesApplyUntilEditedBack) {
    Page p;
    p.show();
    auto on = zel_test::flip(p.s, "Mono Audio");
    ASSERT_EQ(on.size(), 1u);
    p.h.send(on[0]);
    p.show();
    EXPECT_TRUE(p.s.shows("You have unsaved changes."));
    win_api::AccessibilitySettings expected = *p.data().accessibility;
    expected.mono_audio = true;
    EXPECT_EQ(p.s.press("Apply Accessibility Settings"),
              std::vector<Message>{Message(Message::Request{BackendRequest(BackendRequest::ApplyAccessibility{expected})})});

    // Toggled back: a draft is still held, but it equals what Windows has.
    auto off = zel_test::flip(p.s, "Mono Audio");
    ASSERT_EQ(off.size(), 1u);
    p.h.send(off[0]);
    // The draft is still present here, so the bar and Apply must come from comparing the draft
    // with the loaded values rather than from whether a draft exists.
    ASSERT_TRUE(p.h.app->accessibility_draft.has_value());
    p.show();
    EXPECT_TRUE(p.s.shows("No pending changes."));
    EXPECT_TRUE(p.s.button("Apply Accessibility Settings")->disabled());
}

TEST(AccessibilityPage, ValuesOutsideTheSliderRangesShowAsReportedWhileTheSlidersStandAtTheirEnds) {
    // A slider sends nothing when clicked where it already stands, so of its two ends only the
    // one it does not stand at sends a value: the far end of the range.
    struct Case {
        std::uint32_t text_scale, cursor;
        const char* text_label;
        const char* cursor_label;
        std::uint32_t text_sent, cursor_sent;
    };
    // In the first case, 250 lies above the text range, so that slider stands at its top and only
    // its bottom end sends 100. A cursor of 0 lies below its range, so only the top end sends 15.
    // The second case reverses both, giving 225 and 1. So the ranges are 100 to 225 and 1 to 15.
    for (Case c : {Case{250, 0, "250%", "0", 100, 15}, Case{40, 99, "40%", "99", 225, 1}}) {
        SCOPED_TRACE(c.text_label);
        Page p;
        win_api::AccessibilitySettings draft = *p.data().accessibility;
        draft.text_scale_percent = c.text_scale;
        draft.cursor_size = c.cursor;
        // The draft is set on the app directly, which skips the message path and so reaches values
        // the sliders could not send.
        p.h.app->accessibility_draft = draft;
        p.show();
        EXPECT_TRUE(p.s.shows(c.text_label));
        EXPECT_TRUE(p.s.shows(c.cursor_label));
        auto sliders = all_of<ui::Slider>(p.s.ui().root());
        ASSERT_EQ(sliders.size(), 2u);
        // The first slider in the tree is the text scale and the second is the cursor size.
        auto text = zel_test::slider_ends(p.s, *sliders[0]);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].get_if<Message::AccessibilityDraftChanged>()->settings.text_scale_percent, c.text_sent);
        auto cursor = zel_test::slider_ends(p.s, *sliders[1]);
        ASSERT_EQ(cursor.size(), 1u);
        EXPECT_EQ(cursor[0].get_if<Message::AccessibilityDraftChanged>()->settings.cursor_size, c.cursor_sent);
    }
}

TEST(AccessibilityPage, WhileAChangeRunsSwitchesApplyAndLinksAreRefused) {
    Page p;
    win_api::AccessibilitySettings draft = *p.data().accessibility;
    draft.filter_keys = !draft.filter_keys;
    p.h.app->accessibility_draft = draft;
    // Only the flag is set; no change is actually running in the backend.
    p.h.app->busy = true;
    p.show();
    EXPECT_TRUE(p.s.shows("You have unsaved changes."));
    // An empty result means the switch sent nothing when flipped.
    for (const char* label : {"Mono Audio", "Sticky Keys", "Color Filters"}) EXPECT_TRUE(zel_test::flip(p.s, label).empty()) << label;
    for (const char* label : {"Apply Accessibility Settings", "Open Display Accessibility ↗", "Open Narrator ↗"})
        EXPECT_TRUE(p.s.button(label)->disabled()) << label;
}

TEST(AccessibilityPage, WithoutSettingsOnlyTheNoticeAndTheLinksRemain) {
    Page p;
    // A default snapshot holds no accessibility value, and the view is built from it directly, so
    // the app's stored page data is left as loaded.
    PageSnapshot empty;
    p.s.show(accessibility_view(*p.h.app, empty));
    EXPECT_TRUE(p.s.shows("Accessibility settings unavailable."));
    EXPECT_FALSE(p.s.shows("Vision & Display"));
    EXPECT_EQ(p.s.button("Apply Accessibility Settings"), nullptr);
    // Busy was never set here, so the links stay usable even without settings.
    EXPECT_FALSE(p.s.button("Open Narrator ↗")->disabled());
}
