// The Streamline page on the element tree over the fixture machine: the frame and its load states,
// Tune-up (preset cards, Pre-Apply Preview, tweak rows, consumer apps), Changes and What's running.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "win_api/shell.h"
#include "views/streamline_parts.h"
#include "zel_app/pages.h"
#include "zel_app/streamline_preview.h"

using namespace zel_app;
using zel_test::Harness;
using zel_test::Screen;
using Id = core_model::StreamlineTweakId;
using TweakStatus = win_api::StreamlineTweakStatus;
using R = BackendRequest;

namespace {

// Each call makes a new FixtureBackend, so a test can edit one world's inspection or processes
// before building its Harness without touching any other test's world.
std::shared_ptr<zel_fixture::FixtureBackend> fixture() { return std::make_shared<zel_fixture::FixtureBackend>(); }

// The page as the content pane draws it now.
std::unique_ptr<Screen> show(const App& app) {
    // The screen is the window width less 297 and 60000 tall, so the long lists on this page fit
    // and their texts can be found. At the default window width this is the content pane's width.
    auto screen = std::make_unique<Screen>(ui::Size{app.window_width - 297, 60000});
    // Draws from the app's current Streamline page data, so a Screen shows only the state at the
    // moment it was made. After each h.send a new one must be shown before reading.
    screen->show(streamline_view(app, section_page_data(app, Section::Streamline)));
    return screen;
}

// Returns a reference so callers can change a tweak's status or baseline in place. An absent id
// records a non-fatal failure and falls back to the first tweak, so tweaks must not be empty then.
win_api::StreamlineTweakState& state_of(win_api::StreamlineInspection& inspection, Id id) {
    for (auto& state : inspection.tweaks)
        if (state.tweak_id == id) return state;
    ADD_FAILURE() << "no state";
    return inspection.tweaks.front();
}

// Every tweak of a preset at its target, without records.
void streamline_all(win_api::StreamlineInspection& inspection, std::uint8_t preset) {
    // The preset index is dereferenced, so it must name an existing preset; the tests use 0.
    // Baselines are left as they were.
    for (Id id : streamline_preset(preset)->tweaks) {
        state_of(inspection, id).status = TweakStatus::Streamlined;
    }
}

// Gives the request only when exactly one message was sent and it is a Request. Any other count or
// kind gives null, which the following ASSERT_NE catches.
const Message::Request* request_of(const std::vector<Message>& sent) {
    return sent.size() == 1 ? sent[0].get_if<Message::Request>() : nullptr;
}

// A missing button counts as not disabled. EXPECT_FALSE(disabled(...)) alone therefore does not
// prove the button is drawn.
bool disabled(Screen& s, std::string_view label) {
    ui::Button* b = s.button(label);
    return b && b->disabled();
}

}  // namespace

// ---- Preset plan ------------------------------------------------------------------------------

TEST(StreamlinePresetPlan, SkippedSummaryNamesEachNonZeroCountInOrder) {
    struct Case {
        std::uint32_t done, pro, missing;
        const char* text;
    };
    // Worked example: {2, 3, 1} gives three parts joined by " · " in the fixed order streamlined,
    // Pro/Enterprise, missing. A zero count drops its part, and all zeros give the empty string.
    const Case cases[] = {
        {0, 0, 0, ""},
        {8, 0, 0, "8 already streamlined"},
        {0, 0, 1, "1 missing or unavailable"},
        {2, 3, 1, "2 already streamlined · 3 Pro/Enterprise only · 1 missing or unavailable"},
        {0, 3, 2, "3 Pro/Enterprise only · 2 missing or unavailable"},
    };
    for (const Case& c : cases) {
        // A fresh plan per case, so only the three counts set below differ between cases.
        PresetPlan plan;
        plan.already_streamlined = c.done;
        plan.pro_only = c.pro;
        plan.missing = c.missing;
        EXPECT_EQ(skipped_summary(plan), c.text);
    }
}

TEST(StreamlinePresetPlan, ChangeLinesSplitTheActionIntoSettingAndValue) {
    // The fields are a current-value text, no baseline, Unchanged and the tweak. The line is the
    // full registry key with its value name, then "Before:" with that text and "After:" with the
    // target, separated by newlines.
    win_api::StreamlineTweakState registry{"Windows default (unset)", std::nullopt, TweakStatus::Unchanged, Id::AdvertisingId};
    EXPECT_EQ(preview_change_line(registry),
              "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo\\Enabled\nBefore: Windows default "
              "(unset)\nAfter: 0");
    // A service tweak's first line names the service after "Service " instead of giving a registry
    // path.
    win_api::StreamlineTweakState service{"Automatic", std::nullopt, TweakStatus::Unchanged, Id::ManualOfflineMaps};
    EXPECT_EQ(preview_change_line(service), "Service MapsBroker\nBefore: Automatic\nAfter: Manual");
    // Every catalogue action splits at one of the two separators, its value never empty.
    for (const auto& info : core_model::catalog()) {
        // The placeholder current text "x" is the same for each entry, so only the catalogue
        // action shapes the line.
        win_api::StreamlineTweakState state{"x", std::nullopt, TweakStatus::Unchanged, info.id};
        std::string line = preview_change_line(state);
        EXPECT_EQ(line.find(" = "), std::string::npos) << line;
        EXPECT_NE(line.rfind("\nAfter: "), std::string::npos);
        // A trailing space would mean the separator was found but the value after it was empty.
        EXPECT_NE(line.back(), ' ');
    }
    // Only tweaks with a state get a line, in plan order.
    win_api::StreamlineInspection inspection;
    // States are given in the reverse of the plan order to show that the output follows the plan,
    // not the inspection.
    inspection.tweaks = {service, registry};
    // CeipUsbTask has no state in this inspection, so it gets no line. Three planned ids give two
    // lines.
    std::vector<Id> plan = {Id::AdvertisingId, Id::CeipUsbTask, Id::ManualOfflineMaps};
    auto lines = preview_change_lines(plan, inspection);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("HKCU\\"));
    EXPECT_TRUE(lines[1].starts_with("Service MapsBroker"));
}

// ---- Page frame -------------------------------------------------------------------------------

TEST(StreamlinePage, ChangesTabCountsTrackedSettingsOfTheLastInspection) {
    // The route string opens the page on its Tune-up tab.
    Harness h(fixture(), std::string("streamline.tuneup"));
    auto s = show(*h.app);
    // The fixture's inspection tracks seven settings, and the tab label carries that count.
    EXPECT_TRUE(s->shows("Changes (7)"));
    EXPECT_TRUE(s->shows("Tune-up"));
    // Pressing only returns the message. The app's tab changes when h.send delivers it below.
    EXPECT_EQ(s->press("What's running"), std::vector<Message>{Message::StreamlineTabSelected{StreamlineTab::WhatsRunning}});

    h.send(Message::StreamlineTabSelected{StreamlineTab::WhatsRunning});
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Changes (7)"));  // still the inspection's count
    EXPECT_TRUE(s->shows("Processes & private memory"));

    auto untracked = fixture();
    // With no baselines and a tracked_count of zero, the test expects the plain label without a
    // count.
    for (auto& state : untracked->inspection.tweaks) state.baseline.reset();
    untracked->inspection.tracked_count = 0;
    Harness none(untracked, std::string("streamline.tuneup"));
    EXPECT_TRUE(show(*none.app)->shows("Changes"));
}

TEST(StreamlinePage, LoadingUnavailableAndErrorStates) {
    Harness h(fixture(), std::string("streamline.tuneup"));
    // What's running not loaded yet: reading while in flight, unavailable once the load is gone.
    ui::Task task = h.update(Message::StreamlineTabSelected{StreamlineTab::WhatsRunning});
    (void)task;
    // The returned task is not run, so the What's running load stays in flight and the tab shows
    // its reading text.
    EXPECT_TRUE(show(*h.app)->shows("Reading Windows settings…"));
    // Emptying loads_in_flight while no data arrived makes the tab look like a load that ended
    // with nothing, which gives the unavailable text.
    h.app->loads_in_flight.clear();
    EXPECT_TRUE(show(*h.app)->shows("Streamline is unavailable. Select Refresh to try again."));

    // A failed process snapshot replaces the body; the tab bar stays.
    auto snapshot = std::make_shared<PageSnapshot>();
    snapshot->errors = {"Process inventory · Access is denied.", "Second failure"};
    // Key index 1 is the slot this tab's data is read from. Placing a snapshot with errors there
    // skips the backend.
    h.app->page_data[LoadKey{LoadKind::StreamlineTab, 1}] = snapshot;
    auto s = show(*h.app);
    // Several errors are shown as one text joined with newlines.
    EXPECT_TRUE(s->shows("Process inventory · Access is denied.\nSecond failure"));
    EXPECT_FALSE(s->shows("Processes & private memory"));
    EXPECT_NE(s->button("Tune-up"), nullptr);
}

TEST(StreamlinePage, PartialInspectionErrorsKeepTuneUpAndChangesUsable) {
    auto world = fixture();
    // An error from one part of the inspection is shown with a "Streamline · " prefix. Tune-up
    // still draws its cards and keeps Apply enabled, and the Changes tab keeps its list too.
    world->inspection.load_errors = {"Baseline store · expected value at line 1 column 1"};
    Harness h(world, std::string("streamline.tuneup"));
    auto s = show(*h.app);
    EXPECT_TRUE(s->shows("Streamline · Baseline store · expected value at line 1 column 1"));
    EXPECT_TRUE(s->shows("Ads & suggestions"));
    EXPECT_FALSE(disabled(*s, "Apply"));
    h.send(Message::StreamlineTabSelected{StreamlineTab::Changes});
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Streamline · Baseline store · expected value at line 1 column 1"));
    EXPECT_TRUE(s->shows("Tracked changes"));

    // A whole inspection that failed has nothing to show beside its error.
    auto failing = fixture();
    // Failures are keyed by bridge call name, so the whole inspection call fails with this
    // message.
    failing->failures["bridge_inspect_streamline"] = "Access is denied.";
    Harness f(failing, std::string("streamline.tuneup"));
    s = show(*f.app);
    EXPECT_TRUE(s->shows("Streamline · Access is denied."));
    EXPECT_FALSE(s->shows("Ads & suggestions"));
}

// ---- Tune-up ----------------------------------------------------------------------------------

TEST(StreamlineTuneUp, EachStatusGivesItsBadgeAndAction) {
    auto world = fixture();
    // A Home edition inspection with SearchHighlights marked ProEnterpriseOnly gives that row the
    // Windows Settings link instead of Apply.
    world->inspection.is_home_edition = true;
    state_of(world->inspection, Id::SearchHighlights).status = TweakStatus::ProEnterpriseOnly;
    Harness h(world, std::string("streamline.tuneup"));
    const App& app = *h.app;
    // The page data is a pointer; null would mean no inspection was loaded.
    const auto& inspection = streamline_page_data(app);
    ASSERT_NE(inspection, nullptr);

    struct Case {
        Id id;
        const char* badge;
        std::optional<const char*> button;
        std::optional<BackendRequest> request;
    };
    // Each status maps to one badge and at most one button, and a press must send exactly the
    // listed request. A nullopt button means the row offers no action. Every Apply request here
    // carries false as its second field.
    const Case cases[] = {
        {Id::AdvertisingId, "Streamlined", "Revert", R::RevertStreamline{{Id::AdvertisingId}}},
        {Id::SettingsSuggestedContent, "Streamlined", std::nullopt, std::nullopt},
        {Id::StartRecommendations, "Reset by Windows", "Apply", R::ApplyStreamline{{Id::StartRecommendations}, false}},
        {Id::LockScreenFunFacts, "Unchanged", "Apply", R::ApplyStreamline{{Id::LockScreenFunFacts}, false}},
        {Id::CeipConsolidatorTask, "Reset by Windows", "Apply [Admin]",
         R::ApplyStreamline{{Id::CeipConsolidatorTask}, false}},
        {Id::SearchHighlights, "Pro/Enterprise only", "Open in Windows Settings ↗",
         R::OpenSettingsPage{"ms-settings:search-permissions"}},
        {Id::WidgetsPolicy, "Unavailable", std::nullopt, std::nullopt},
        {Id::DisableFaxService, "Not present", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(core_model::streamline_tweak_id_name(c.id)));
        // One category card alone, so the row's button is the only one of its label.
        win_api::StreamlineInspection one = *inspection;
        one.tweaks.clear();
        one.tweaks.push_back(*find_tweak_state(*inspection, c.id));
        one.packages.clear();
        Screen s({900, 6000});
        s.show(streamline_tuneup_view(app, one));
        EXPECT_TRUE(s.shows(c.badge));
        EXPECT_TRUE(s.shows(core_model::tweak_info(c.id).title));
        if (c.button) {
            const auto* sent = request_of(s.press(*c.button));
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->request, *c.request);
        }
        // Apart from its own button, the row must not show any of the other action labels.
        for (const char* other : {"Revert", "Apply", "Apply [Admin]", "Open in Windows Settings ↗"})
            if (!c.button || std::string_view(*c.button) != other) EXPECT_EQ(s.button(other), nullptr) << other;
    }
}

TEST(StreamlineTuneUp, FlagBadgesDetailsAndColumns) {
    Harness h(fixture(), std::string("streamline.tuneup"));
    auto s = show(*h.app);
    // Retail demo alone is marked safe in its category; no tweak needs a restart.
    auto texts = s->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Safe"), 9);  // ids 0-7 and DisableRetailDemo
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Sign-out"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Restart"), 0);
    // Ten Admin badges and two Sign-out badges, counted over all the cards drawn at this width.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Admin"), 10);
    EXPECT_TRUE(s->shows("What Streamline deliberately doesn't do"));
    // This link navigates to the Privacy section and does not send a backend request.
    EXPECT_EQ(s->press("Manage Camera, Mic & Location in Privacy →"),
              std::vector<Message>{Message::NavigateTo{Section::Privacy}});
    // The first Details button is AdvertisingId's, the first row drawn.
    EXPECT_EQ(s->press("Details"), std::vector<Message>{Message::ToggleTweakDetails{Id::AdvertisingId}});

    h.send(Message::ToggleTweakDetails{Id::WidgetsPolicy});
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Hide details"));
    const auto widgets = core_model::tweak_info(Id::WidgetsPolicy);
    // The fixture cannot read WidgetsPolicy. Its expanded details show the action text, then on
    // the Current line the read error as the inspection reported it.
    EXPECT_TRUE(s->shows(std::string(widgets.action) + "\nCurrent: Access is denied. (0x80070005)"));

    // Three preset cards side by side from a content width of 700, stacked below it.
    for (auto [width, columns] : {std::pair{1160.0f, 3}, std::pair{996.0f, 1}}) {
        h.app->window_width = width;
        s = show(*h.app);
        std::set<float> tops;
        // Cards on one row share their top y, so the number of distinct tops is the number of
        // rows.
        for (const char* name : {"Recommended", "Privacy-focused", "Unused legacy services"}) tops.insert(s->text_bounds(name)->y);
        EXPECT_EQ(int(tops.size()), columns == 3 ? 1 : 3) << width;
    }
}

TEST(StreamlinePresetCards, StatusLinesAndSelection) {
    auto world = fixture();
    Harness h(world, std::string("streamline.tuneup"));
    auto s = show(*h.app);
    // Recommended: 4 of 8 at target, Privacy adds Widgets unreadable, legacy has Fax missing.
    EXPECT_TRUE(s->shows("4 changes · 4 already streamlined"));
    EXPECT_TRUE(s->shows("7 changes · 5 already streamlined · 1 missing or unavailable"));
    EXPECT_TRUE(s->shows("2 changes · 1 already streamlined · 1 missing or unavailable"));
    EXPECT_EQ(s->press("Unused legacy services"), std::vector<Message>{Message::PreviewPreset{2}});

    win_api::StreamlineInspection all = world->inspection;
    streamline_all(all, 0);
    // With every Recommended tweak at its target, the card reads "Already applied" instead of "0
    // changes · 8 already streamlined".
    EXPECT_EQ(preset_status_line(0, all), "Already applied");
    win_api::StreamlineInspection empty;
    // An inspection with no tweak states counts each of the eight Recommended tweaks as missing.
    EXPECT_EQ(preset_status_line(0, empty), "0 changes · 8 missing or unavailable");
    empty.is_home_edition = true;
    // On Home edition, Privacy-focused splits its 13 tweaks into 3 Pro/Enterprise-only and 10
    // missing. This matches 7 + 5 + 1 = 13 on the fixture's card above.
    EXPECT_EQ(preset_status_line(1, empty), "0 changes · 3 Pro/Enterprise only · 10 missing or unavailable");
}

TEST(StreamlinePreview, RecommendedAllAppliedShowsNothingToApply) {
    auto world = fixture();
    streamline_all(world->inspection, 0);
    Harness h(world, std::string("streamline.tuneup"));
    h.send(Message::PreviewPreset{0});
    auto s = show(*h.app);
    EXPECT_TRUE(s->shows("Already applied"));
    // Nothing to apply: all eight tweaks are skipped as already streamlined.
    EXPECT_TRUE(s->shows("0 changes to apply · 8 skipped"));
    EXPECT_TRUE(s->shows("8 already streamlined"));
    // With an empty plan there is no details toggle to show.
    EXPECT_EQ(s->button("Show exact before -> after details"), nullptr);
    EXPECT_TRUE(disabled(*s, "Apply 0 changes"));
    EXPECT_FALSE(disabled(*s, "Cancel"));
    // Exactly one checkbox is drawn for an empty plan.
    auto boxes = zel_test::all_of<ui::Checkbox>(s->ui().root());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(s->press("Cancel"), std::vector<Message>{Message::ClosePreview{}});
}

TEST(StreamlinePreview, AdminTextsFollowThePlanAndTheRestorePoint) {
    Harness h(fixture(), std::string("streamline.tuneup"));
    h.send(Message::PreviewPreset{0});
    auto s = show(*h.app);
    // On the fixture Recommended plans 4 and skips 4. None of them is elevated, so there is no
    // admin note and the button has no [Admin] tag.
    EXPECT_TRUE(s->shows("4 changes to apply · 4 skipped"));
    EXPECT_FALSE(s->shows("Elevated settings are applied together in one administrator prompt."));
    EXPECT_NE(s->button("Apply 4 changes"), nullptr);
    // Turning the restore point on adds [Admin] to the button. The separate-prompt note stays
    // hidden because no elevated tweak is planned.
    h.send(Message::PreviewRestorePointToggled{true});
    s = show(*h.app);
    EXPECT_EQ(s->press("Apply 4 changes [Admin]"), std::vector<Message>{Message::ApplyPreview{}});
    EXPECT_FALSE(s->shows("The restore point uses a separate administrator prompt."));

    h.send(Message::PreviewPreset{1});  // Privacy-focused plans DiagnosticDataRequired: elevated
    s = show(*h.app);
    // With an elevated tweak planned and the restore point on, both admin notes show.
    EXPECT_TRUE(s->shows("Elevated settings are applied together in one administrator prompt."));
    EXPECT_TRUE(s->shows("The restore point uses a separate administrator prompt."));
    EXPECT_NE(s->button("Apply 7 changes [Admin]"), nullptr);
    const auto diagnostics = core_model::tweak_info(Id::DiagnosticDataRequired);
    EXPECT_TRUE(s->shows(std::string(diagnostics.title) + " — " + std::string(diagnostics.description)));
    // Turning the restore point off removes only its note. DiagnosticDataRequired still keeps the
    // button tagged [Admin].
    h.send(Message::PreviewRestorePointToggled{false});
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Elevated settings are applied together in one administrator prompt."));
    EXPECT_FALSE(s->shows("The restore point uses a separate administrator prompt."));
    EXPECT_NE(s->button("Apply 7 changes [Admin]"), nullptr);

    // The exact details: one block per planned tweak, an unset value read as the Windows default.
    h.send(Message::TogglePreviewDetails{});
    s = show(*h.app);
    EXPECT_NE(s->button("Hide exact before -> after details"), nullptr);
    bool found = false;
    for (const auto& text : s->texts())
        found = found || text.find("Enabled\nBefore: Windows default (unset)\nAfter: 0") != std::string::npos;
    EXPECT_TRUE(found);

    // While a change runs only Cancel and the details button act.
    h.app->busy = true;
    s = show(*h.app);
    EXPECT_TRUE(disabled(*s, "Apply 7 changes [Admin]"));
    EXPECT_FALSE(disabled(*s, "Hide exact before -> after details"));
    EXPECT_FALSE(disabled(*s, "Cancel"));
}

TEST(StreamlineConsumerApps, RemoveConfirmsInlineAndStoreLinkOpens) {
    auto world = fixture();
    Harness h(world, std::string("streamline.tuneup"));
    // Per the fixture, the first package is installed and the second is not, so only the first row
    // has Remove.
    const auto& news = world->inspection.packages[0];  // installed
    const auto& removed = world->inspection.packages[1];  // not installed
    auto s = show(*h.app);
    // Remove does not call the backend. It asks for a confirmation whose prompt is the package
    // description and whose request is the removal.
    auto sent = s->press("Remove");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message(Message::RequestConfirmation{news.description, R::RemoveAppPackage{news.package_family}}));
    EXPECT_TRUE(s->shows("Not installed"));

    // Delivering the confirmation draws it inline with a single Confirm button.
    h.send(sent[0]);
    s = show(*h.app);
    EXPECT_TRUE(s->shows(news.description));
    auto texts = s->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Confirm"), 1);
    // The callout sits right under its own row.
    EXPECT_LT(s->text_bounds(news.display_name)->y, s->text_bounds(news.description)->y);
    EXPECT_LT(s->text_bounds(news.description)->y, s->text_bounds(removed.display_name)->y);
    // Confirming runs the removal, logged as the call name plus the package family.
    h.send(Message::ConfirmPending{});
    auto calls = h.backend().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "bridge_remove_catalog_package " + news.package_family), calls.end());

    // "Reinstall in Store ↗" opens the Store link, which the Windows-link allow-list accepts.
    s = show(*h.app);
    const auto* open = request_of(s->press("Reinstall in Store ↗"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->request, BackendRequest(R::OpenSettingsPage{removed.store_link}));
    // Delivering the open request sets the status text.
    h.send(*s->press("Reinstall in Store ↗").begin());
    EXPECT_EQ(zel_test::status_text(*h.app), "Opened in Windows");
    // Each removable app's store link is accepted by the link classifier. The last check shows a
    // store link of another form is refused.
    for (const auto& app : core_model::removable_apps())
        EXPECT_TRUE(win_api::classify_windows_link(app.store_link)) << app.store_link;
    EXPECT_FALSE(win_api::classify_windows_link("ms-windows-store://pdp/?ProductId=9WZ&cmd=1"));
}

// A package reported not installed by a reload takes its Remove confirmation with it.
TEST(StreamlineConsumerApps, RemoveConfirmationGoesWhenThePackageIsReportedNotInstalled) {
    auto world = fixture();
    Harness h(world, std::string("streamline.tuneup"));
    const auto news = world->inspection.packages[0];
    h.send(show(*h.app)->press("Remove").at(0));
    ASSERT_TRUE(show(*h.app)->shows(news.description));

    // The world reports the package gone, then the Tune-up tab (index 0) is reloaded and settled.
    // The app must drop the pending confirmation.
    world->inspection.packages[0].installed = false;
    h.settle(request_section_data(*h.app, LoadKind::StreamlineTab, 0, false));
    EXPECT_FALSE(h.app->pending_confirmation);
    auto s = show(*h.app);
    EXPECT_FALSE(s->shows(news.description));
    EXPECT_EQ(s->button("Confirm"), nullptr);
    // A ConfirmPending with nothing pending sends no removal.
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(world->count("bridge_remove_catalog_package"), 0u);
}

TEST(StreamlineConsumerApps, UnknownInstallStateOffersNothing) {
    auto world = fixture();
    // With the install state unknown, no row says Not installed or offers the Store link, and
    // Remove is disabled.
    for (auto& package : world->inspection.packages) {
        package.installed_known = false;
        package.installed = false;
    }
    Harness h(world, std::string("streamline.tuneup"));
    auto s = show(*h.app);
    EXPECT_FALSE(s->shows("Not installed"));
    EXPECT_EQ(s->button("Reinstall in Store ↗"), nullptr);
    EXPECT_TRUE(disabled(*s, "Remove"));
}

// ---- Changes ----------------------------------------------------------------------------------

TEST(StreamlineChanges, RowsNoticeAndRestoreAllThroughTheConfirmation) {
    Harness h(fixture(), std::string("streamline.changes"));
    auto s = show(*h.app);
    // The fixture's reset_count of 2 gives the plural wording.
    EXPECT_TRUE(s->shows("2 tracked settings changed since Streamline applied them. Windows Update or another tool may "
                         "have reverted them."));
    // Each row shows its baseline, an arrow, then the current value.
    EXPECT_TRUE(s->shows("Windows default (unset) → Registry DWORD: 1"));
    auto texts = s->texts();
    // One Revert per tracked setting gives seven. The two reset rows also get Keep Windows' value
    // and Reapply, one of them elevated.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Revert"), 7);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Keep Windows' value"), 2);
    EXPECT_NE(s->button("Reapply"), nullptr);
    EXPECT_NE(s->button("Reapply [Admin]"), nullptr);  // the CEIP task

    // One row reverts at once.
    const auto* single = request_of(s->press("Revert"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->request, BackendRequest(R::RevertStreamline{{Id::AdvertisingId}}));

    // Restore all asks first, on the page, and then reverts exactly the tracked ids in list order.
    auto sent = s->press("Restore all Streamline changes");
    ASSERT_EQ(sent.size(), 1u);
    const auto* ask = sent[0].get_if<Message::RequestConfirmation>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->prompt, "Restore the original values for 7 tracked settings?");
    // The expected order comes from filtering the catalogue, so the request must follow catalogue
    // order whatever the order of this list.
    const std::vector<Id> ids = {Id::AdvertisingId,         Id::TailoredExperiences, Id::StartRecommendations,
                                 Id::FeedbackFrequencyNever, Id::CeipConsolidatorTask, Id::CeipUsbTask,
                                 Id::DisableWmpNetworkSharing};
    ASSERT_TRUE(ask->request.is<R::RevertStreamline>());
    auto ordered = ask->request.get_if<R::RevertStreamline>()->tweaks;
    std::vector<Id> expected;
    for (const auto& info : core_model::catalog())
        if (std::find(ids.begin(), ids.end(), info.id) != ids.end()) expected.push_back(info.id);
    EXPECT_EQ(ordered, expected);
    // Sent directly as a request, several ids are refused: only the confirmation restores them.
    h.send(Message::Request{ask->request});
    EXPECT_FALSE(h.app->busy);
    h.send(sent[0]);
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Restore the original values for 7 tracked settings?"));
    // Any entry under the inspection key marks a reload in flight, and Confirm is disabled until
    // it is gone.
    h.app->loads_in_flight[streamline_inspection_key()] = 99;
    EXPECT_TRUE(disabled(*show(*h.app), "Confirm"));
    h.app->loads_in_flight.clear();
    h.send(Message::ConfirmPending{});
    auto calls = h.backend().calls();
    // The call log records the revert with the number of ids it carried.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "bridge_revert_streamline 7"), calls.end());
}

// A confirmation is worded from the data it was built from: a row's revert (another change) and the
// reload after it leave no "Restore all" prompt that would still send the old seven ids.
TEST(StreamlineChanges, ARowRevertDropsThePendingRestoreAll) {
    auto world = fixture();
    Harness h(world, std::string("streamline.changes"));
    auto s = show(*h.app);
    h.send(s->press("Restore all Streamline changes").at(0));
    s = show(*h.app);
    ASSERT_TRUE(s->shows("Restore the original values for 7 tracked settings?"));

    // A row's revert, pressed with the prompt open, runs; Windows then reports six tracked settings.
    state_of(world->inspection, Id::AdvertisingId).baseline.reset();
    world->inspection.tracked_count = 6;
    h.send(s->press("Revert").at(0));
    EXPECT_EQ(world->count("bridge_revert_streamline 1"), 1u);
    // Running the row revert clears the pending Restore all confirmation.
    EXPECT_FALSE(h.app->pending_confirmation);
    s = show(*h.app);
    EXPECT_TRUE(s->shows("Changes (6)"));
    EXPECT_FALSE(s->shows("Restore the original values for 7 tracked settings?"));
    // A ConfirmPending sent afterwards finds nothing pending, so the old seven ids are never
    // reverted.
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(world->count("bridge_revert_streamline 7"), 0u);

    // Asked again, the prompt is built from the new data.
    h.send(s->press("Restore all Streamline changes").at(0));
    EXPECT_TRUE(show(*h.app)->shows("Restore the original values for 6 tracked settings?"));
}

TEST(StreamlineChanges, EmptyStoreAndSingularNotice) {
    auto world = fixture();
    // With no baselines and both counts at zero, the empty notice shows and Restore all is
    // disabled. Export and the restore point button stay usable.
    for (auto& state : world->inspection.tweaks) state.baseline.reset();
    world->inspection.tracked_count = 0;
    world->inspection.reset_count = 0;
    Harness h(world, std::string("streamline.changes"));
    auto s = show(*h.app);
    EXPECT_TRUE(s->shows("No Streamline changes are tracked yet."));
    EXPECT_TRUE(disabled(*s, "Restore all Streamline changes"));
    EXPECT_FALSE(disabled(*s, "Export undo .reg"));
    // request_of is dereferenced directly, so the button must send exactly one request.
    EXPECT_EQ(request_of(s->press("Create System Restore point [Admin]"))->request,
              BackendRequest(R::Elevated{core_model::AdminCommand::CreateSystemRestorePoint{"Quorvane Manual Restore Point"}}));

    auto one = fixture();
    // A reset_count of 1 switches the notice to the singular "setting" and "it".
    one->inspection.reset_count = 1;
    Harness h1(one, std::string("streamline.changes"));
    EXPECT_TRUE(show(*h1.app)->shows(
        "1 tracked setting changed since Streamline applied it. Windows Update or another tool may have reverted it."));
}

// ---- What's running ---------------------------------------------------------------------------

TEST(StreamlineRunning, SummaryGroupsAndPaging) {
    Harness h(fixture(), std::string("streamline.running"));
    // Captured before the searches below; its private-memory total is checked at the end.
    const auto& inventory = section_page_data(*h.app, Section::Streamline)->processes;
    auto s = show(*h.app);
    bool summary = false;
    // The summary continues past the counts, so only its start is compared.
    for (const auto& t : s->texts()) summary = summary || t.starts_with("320 processes · 236 Service Hosts · ");
    EXPECT_TRUE(summary);
    {  // one service host is named in the singular
        auto one = fixture();
        // Changing only service_host_count shows that the host wording alone turns singular at
        // one.
        one->processes.service_host_count = 1;
        Harness h1(one, std::string("streamline.running"));
        auto s1 = show(*h1.app);
        bool singular = false;
        for (const auto& t : s1->texts()) singular = singular || t.starts_with("320 processes · 1 Service Host · ");
        EXPECT_TRUE(singular);
    }
    EXPECT_TRUE(s->shows("This PC has 31.7 GB RAM. On PCs with more than 3.5 GB RAM, Windows 11 intentionally runs "
                         "many services in separate svchost.exe processes. This is normal and helps keep a failure in "
                         "one service from affecting others."));
    // Core starts collapsed; the service hosts show 40 of 236.
    EXPECT_TRUE(s->shows("▸ Windows core (20)"));
    EXPECT_TRUE(s->shows("▾ Windows services (236)"));
    EXPECT_TRUE(s->shows("Show all (236)"));
    // The toggle message carries 1 for the Windows services group.
    EXPECT_EQ(s->press("Show all (236)"), std::vector<Message>{Message::ToggleRunningGroupAll{1}});
    h.send(Message::ToggleRunningGroupAll{1});
    s = show(*h.app);
    EXPECT_FALSE(s->shows("Show all (236)"));
    auto texts = s->texts();
    // Once all are shown, each of the 236 service hosts has its Services link.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Open in Services →"), 236);

    // A search that matches nothing: zero counts, the note under each open group, legend unchanged.
    h.send(Message::ListSearchChanged{"  NO-SUCH-PROCESS "});
    s = show(*h.app);
    for (const char* header : {"▾ Apps you're using (0)", "▾ Background & startup apps (0)", "▾ Windows services (0)",
                               "▸ Windows core (0)"})
        EXPECT_TRUE(s->shows(header)) << header;
    texts = s->texts();
    // Only the three open groups show the no-match note; the collapsed core group does not.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "No matching processes"), 3);
    bool legend = false;
    // The legend keeps the full count of 236 whatever the search.
    for (const auto& t : texts) legend = legend || (t.starts_with("Windows services · ") && t.ends_with(" private MB · 236"));
    EXPECT_TRUE(legend);
    EXPECT_GT(inventory.services_private_mb, 0.0f);
}

TEST(StreamlineRunning, RowControlsByGroup) {
    Harness h(fixture(), std::string("streamline.running"));
    // The search narrows the list to the Cloud Sync row. Its startup button sends the entry id,
    // the name and false.
    h.send(Message::ListSearchChanged{"cloud-sync"});
    auto s = show(*h.app);
    const auto* stop = request_of(s->press("Don't start at sign-in"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->request, BackendRequest(R::SetStartupEnabled{"HKCU:Cloud Sync", "Cloud Sync", false}));

    // Background programs without a startup entry offer nothing; a service host opens Services.
    h.send(Message::ListSearchChanged{"bghelper3.exe"});
    s = show(*h.app);
    EXPECT_EQ(s->button("Don't start at sign-in"), nullptr);
    // Worked PID for this fixture process: 1000 + 4 × (24 + 12 + 3) = 1000 + 156 = 1156.
    EXPECT_TRUE(s->shows("bghelper3.exe · PID " + std::to_string(1000 + 4 * (24 + 12 + 3)) + " · Protected"));
    h.send(Message::ListSearchChanged{"Service Host: Dnscache"});
    s = show(*h.app);
    // A service host's button opens Services filtered by the name after "Service Host: ".
    EXPECT_EQ(s->press("Open in Services →"), std::vector<Message>{Message::OpenServicesFiltered{"Dnscache"}});

    h.app->busy = true;
    s = show(*h.app);
    // While busy, Refresh is disabled.
    EXPECT_TRUE(disabled(*s, "Refresh"));
}
