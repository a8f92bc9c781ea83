// The Devices page on the element tree: the tab bar, Device Manager's filters and paging, Bluetooth,
// the Mouse & Touchpad draft, printers and the controller tester with its deadzone state.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core_model/atomic_file.h"
#include "harness.h"
#include "screen.h"
#include "zel_app/devices_page.h"
#include "zel_app/kit/filters.h"
#include "zel_app/pages.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

using namespace zel_app;
using namespace std::chrono_literals;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;
using R = BackendRequest;

namespace {

// Renders the Devices view for app and data on a fresh screen, as wide as app.window_width and
// 4000 tall. Tests call it again after changing app to get a new render.
std::unique_ptr<Screen> show(const App& app, const PageSnapshot& data) {
    auto screen = std::make_unique<Screen>(ui::Size{app.window_width, 4000});
    screen->show(devices_view(app, data));
    return screen;
}

// Simulates a left click: a move to the widget, then a press and a release. The point sits at
// fraction_x of the widget's width and at its vertical centre. Callers pass 0.95 or 0.98 to hit a
// toggler's switch, or 0.0 and 0.999 to reach a slider's ends. A null widget yields no messages.
std::vector<Message> click(Screen& s, ui::Widget* widget, float fraction_x = 0.5f) {
    std::vector<Message> out;
    if (!widget) return out;
    ui::Rect b = widget->bounds();
    std::vector<ui::AnyMessage> sent;
    // All three events share one time point, so no time passes between press and release.
    ui::TimePoint now{};
    s.ui().handle_event(ui::mouse::Moved{{b.x + b.width * fraction_x, b.y + b.height / 2}}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    // Only sent items that hold a Message are kept; items of other message types are dropped.
    for (const auto& any : sent)
        if (const auto* m = any.get<Message>()) out.push_back(*m);
    return out;
}

// Returns the first Request among the sent messages and ignores the rest. Returns nullopt when
// none was sent.
std::optional<BackendRequest> request_of(const std::vector<Message>& sent) {
    for (const auto& m : sent)
        if (const auto* r = m.get_if<Message::Request>()) return r->request;
    return std::nullopt;
}

// True only when a button with this label exists and is disabled. A missing button counts as not
// disabled.
bool disabled(Screen& s, std::string_view label) {
    ui::Button* b = s.button(label);
    return b && b->disabled();
}

// Counts the text widgets whose content equals text exactly. This is used where a label must
// appear a set number of times, such as a pager drawn both above and below a list.
int count_text(Screen& s, std::string_view text) {
    int n = 0;
    for (ui::Text* t : all_of<ui::Text>(s.ui().root())) n += t->content() == text;
    return n;
}

// Builds an enabled-by-default device entry with status "Started". The problem, enabled and
// protected flags keep their defaults until the test sets them.
win_api::DeviceEntry device(std::string id, std::string name, std::string cls = "USB", std::string maker = "Contoso") {
    win_api::DeviceEntry d;
    d.instance_id = std::move(id);
    d.name = std::move(name);
    d.class_name = std::move(cls);
    d.manufacturer = std::move(maker);
    d.status = "Started";
    return d;
}

// The display address ends in the decimal form of address, so 6 gives "AA:BB:CC:00:00:06". The
// sixth field is always false here, and battery is absent unless given.
win_api::BluetoothDevice bt(std::uint64_t address, std::string name, bool connected, bool remembered = true,
                            std::optional<std::uint8_t> battery = std::nullopt) {
    return win_api::BluetoothDevice{address, "AA:BB:CC:00:00:0" + std::to_string(address), std::move(name), connected,
                                    remembered, false, battery};
}

}  // namespace

// ---- Frame ----------------------------------------------------------------------------------------

TEST(DevicesPage, TabBarKeepsItsValuesInBarOrderAndReadingShowsUntilDataArrives) {
    App app;
    PageSnapshot data;
    auto s = show(app, data);
    // The tabs are listed in bar order, and each label's x must exceed the one before it.
    const std::pair<const char*, DevicesTab> tabs[] = {{"Bluetooth", DevicesTab::Bluetooth},
                                                       {"Mouse & Touchpad", DevicesTab::MouseTouchpad},
                                                       {"Printers", DevicesTab::Printers},
                                                       {"Game Controllers", DevicesTab::GameControllers},
                                                       {"Device Manager", DevicesTab::DeviceManager}};
    // Starts below any on-screen x, so the first tab passes the comparison.
    float last_x = -1;
    for (auto [label, tab] : tabs) {
        SCOPED_TRACE(label);
        // Each press must send exactly one message, and that message selects the pressed tab.
        auto sent = s->press(label);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], Message(Message::DevicesTabSelected{tab}));
        float x = s->text_bounds(label)->x;
        EXPECT_GT(x, last_x);
        last_x = x;
    }
    // A load in flight with nothing stored yet: the placeholder instead of the tab.
    app.devices_tab = DevicesTab::Printers;
    app.section = Section::Devices;
    // The key is computed from app after devices_tab and section are set, so it names the load the
    // view checks. page_data stays empty.
    app.loads_in_flight[section_load_key(app, Section::Devices)] = 1;
    s = show(app, data);
    EXPECT_TRUE(s->shows("Reading Windows settings…"));
    EXPECT_FALSE(s->shows("No printers available"));
}

// ---- Device Manager -------------------------------------------------------------------------------

TEST(DevicesPage, DeviceFilterChipsAndQueryTestEveryField) {
    std::vector<win_api::DeviceEntry> list = {device("PCI\\VEN_8086", "Iris Graphics", "Display", "Intel"),
                                              device("USB\\VID_046D", "Receiver", "USB", "Logitech"),
                                              device("HID\\MOUSE", "Mouse", "Mouse", "Microsoft")};
    // Receiver has a problem but stays enabled. Mouse has a problem and is disabled. So Problems
    // keeps both, and Disabled keeps only Mouse.
    list[1].has_problem = true;
    list[1].problem_code = 43;
    list[2].has_problem = true;
    list[2].problem_code = 22;
    list[2].enabled = false;
    struct Case {
        const char* filter;
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"All", "", {"Iris Graphics", "Receiver", "Mouse"}},
        {"Problems", "", {"Receiver", "Mouse"}},  // a disabled device carries a problem code too
        {"Disabled", "", {"Mouse"}},
        {"All", "  DISPLAY ", {"Iris Graphics"}},  // class, trimmed and lower-cased
        {"All", "vid_046d", {"Receiver"}},         // instance id
        {"All", "microsoft", {"Mouse"}},           // manufacturer
        {"Disabled", "logitech", {}},
    };
    // A fresh App for each case keeps the filter and query from carrying over.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + "/" + c.query);
        App app;
        app.list_filter = c.filter;
        app.list_query = c.query;
        std::vector<std::string> got;
        // lowered_list_query prepares the query once for the whole list. Matches keep the order of
        // list.
        for (const auto* d : collect_matching_devices(list, app, lowered_list_query(app))) got.push_back(d->name);
        EXPECT_EQ(got, c.names);
    }
}

TEST(DevicesPage, DeviceListPagesAtSixtyWithAPagerAboveAndBelow) {
    struct Case {
        std::size_t devices;
        std::uint64_t page;
        const char* pager;
        std::size_t rows;
    };
    // Sixty rows per page, counted from page 0. With 61 devices, page 1 holds one row. Page 5 of
    // 70 devices is past the end, so the last page, 2, is shown with rows 61 to 70. Zero devices
    // still reads Page 1 of 1.
    const Case cases[] = {{0, 0, "0 results · Page 1 of 1", 0},
                          {60, 0, "60 results · Page 1 of 1", 60},
                          {61, 1, "61 results · Page 2 of 2", 1},
                          {70, 5, "70 results · Page 2 of 2", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devices);
        App app;
        app.devices_tab = DevicesTab::DeviceManager;
        app.list_page = c.page;
        PageSnapshot data;
        for (std::size_t i = 0; i < c.devices; ++i) data.devices.push_back(device("ID\\" + std::to_string(i), "Device"));
        auto s = show(app, data);
        // The pager text appears twice: once above the list and once below it.
        EXPECT_EQ(count_text(*s, c.pager), 2);
        // Every row is named "Device", so counting that text counts the rows shown.
        EXPECT_EQ(static_cast<std::size_t>(count_text(*s, "Device")), c.rows);
        EXPECT_EQ(app.list_page, c.page);  // the view never changes the stored page
    }
}

TEST(DevicesPage, DeviceRowsShowStatusCriticalMarkAndElevatedAction) {
    App app;
    app.devices_tab = DevicesTab::DeviceManager;
    PageSnapshot data;
    // The processor has an empty class and Ethernet an empty manufacturer. Each still keeps the
    // separator on its side.
    data.devices = {device("ACPI\\CPU", "Processor", "", "AMD"), device("NET\\1", "Ethernet", "Net", "")};
    data.devices[0].is_protected = true;
    data.devices[1].has_problem = true;
    data.devices[1].problem_code = 22;
    data.devices[1].enabled = false;
    data.devices[1].status = "Disabled";
    auto s = show(app, data);
    EXPECT_TRUE(s->shows(" · AMD"));  // an empty class keeps the separator
    EXPECT_TRUE(s->shows("Net · "));
    EXPECT_TRUE(s->shows("Disabled · Code 22"));
    // Only the protected Processor carries the Critical mark.
    EXPECT_EQ(count_text(*s, "Critical"), 1);
    // The protected, enabled device cannot be disabled; the disabled one is enabled through the helper.
    EXPECT_TRUE(disabled(*s, "Disable [Admin]"));
    std::optional<BackendRequest> r = request_of(s->press("Enable [Admin]"));
    ASSERT_TRUE(r);
    // Enabling goes through R::Elevated, with the instance id and true.
    EXPECT_EQ(*r, R(R::Elevated{core_model::AdminCommand::SetDeviceEnabled{"NET\\1", true}}));
    // A device with a problem is Danger. After the problem is cleared below, the disabled device
    // is Warning and the started, enabled one is Success.
    EXPECT_EQ(device_status_tone(data.devices[1]), Tone::Danger);
    // A status that already names its problem code shows the code once.
    win_api::DeviceEntry failing = device("USB\\VID_1", "Camera", "Camera", "");
    failing.has_problem = true;
    failing.problem_code = 10;
    failing.status = "Problem code 10";
    // The status already names code 10, so no second code is appended. Code 0 behaves the same
    // way.
    EXPECT_EQ(device_status_text(failing), "Problem code 10");
    failing.problem_code = 0;
    failing.status = "Problem code 0";
    EXPECT_EQ(device_status_text(failing), "Problem code 0");
    data.devices[1].has_problem = false;
    EXPECT_EQ(device_status_tone(data.devices[1]), Tone::Warning);
    EXPECT_EQ(device_status_tone(data.devices[0]), Tone::Success);
    // A pending display trial disables every device action.
    app.display_trial = DisplayTrial{};
    s = show(app, data);
    EXPECT_TRUE(disabled(*s, "Enable [Admin]"));
}

// ---- Bluetooth ------------------------------------------------------------------------------------

TEST(DevicesPage, BluetoothListsPairedDevicesConnectedFirstWithCounts) {
    App app;
    PageSnapshot data;
    // Stranger is connected but not remembered, so it is left out of the paired list and out of
    // the counts. Device 6 has an empty name.
    data.bluetooth = win_api::BluetoothState{{bt(1, "One", false), bt(2, "Two", false), bt(3, "Stranger", true, false),
                                             bt(4, "Three", false), bt(5, "Four", true), bt(6, "", true)},
                                            true, true};
    std::vector<std::string> order;
    for (const auto* d : sorted_paired_devices(data.bluetooth->devices)) order.push_back(bluetooth_title(*d));
    // Connected devices come first: Four, then the nameless 6 shown by its address. The others
    // follow in their given order, which gives 5 paired and 2 connected.
    EXPECT_EQ(order, (std::vector<std::string>{"Four", "AA:BB:CC:00:00:06", "One", "Two", "Three"}));
    auto s = show(app, data);
    EXPECT_TRUE(s->shows("5 paired · 2 connected"));
    EXPECT_TRUE(s->shows("On"));
    EXPECT_FALSE(s->shows("Stranger"));
    // The nameless device's address stands in its confirmation too.
    bool asked = false;
    // Clicks every Remove button. Each click must send a single confirmation request, and the one
    // for device 6 must name it by its address.
    for (ui::Button* b : all_of<ui::Button>(s->ui().root())) {
        if (zel_test::first_text(b) != "Remove") continue;
        auto sent = click(*s, b);
        ASSERT_EQ(sent.size(), 1u);
        const auto* confirm = sent[0].get_if<Message::RequestConfirmation>();
        ASSERT_TRUE(confirm);
        if (confirm->prompt == "Remove the Bluetooth pairing for AA:BB:CC:00:00:06?") {
            EXPECT_EQ(confirm->request, R(R::RemoveBluetoothDevice{6}));
            asked = true;
        }
    }
    EXPECT_TRUE(asked);
    // The radio switch asks for the opposite state.
    auto toggles = all_of<ui::Toggler>(s->ui().root());
    ASSERT_EQ(toggles.size(), 1u);
    // Clicking at 0.95 hits near the toggler's right end. The radio is on, so the request turns it
    // off.
    std::optional<BackendRequest> r = request_of(click(*s, toggles[0], 0.95f));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, R(R::SetBluetoothRadio{false}));
}

TEST(DevicesPage, BluetoothBatteryColumnsAndDisabledStates) {
    // A width of 910 gives one column and 911 gives two. A NaN width falls back to one column.
    EXPECT_EQ(bluetooth_columns(613 + 297), 1u);
    EXPECT_EQ(bluetooth_columns(614 + 297), 2u);
    EXPECT_EQ(bluetooth_columns(std::numeric_limits<float>::quiet_NaN()), 1u);

    App app;
    PageSnapshot data;
    data.bluetooth = win_api::BluetoothState{{bt(1, "Low", false, true, 20), bt(2, "Fine", false, true, 21)}, true, false};
    auto s = show(app, data);
    ASSERT_TRUE(s->shows("Battery 20%"));
    ASSERT_TRUE(s->shows("Battery 21%"));
    // 20% and 21% are drawn in different colours, so the battery colour changes between these two
    // values.
    EXPECT_NE(s->find_text("Battery 20%")->color, s->find_text("Battery 21%")->color);
    EXPECT_TRUE(s->shows("Off"));
    std::optional<BackendRequest> pair = request_of(s->press("Pair New Device ↗"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, R(R::OpenInWindows{"ms-settings:bluetooth"}));

    // A display trial: the switch, "Remove" and the pair button stop acting.
    app.display_trial = DisplayTrial{};
    s = show(app, data);
    EXPECT_TRUE(disabled(*s, "Remove"));
    EXPECT_TRUE(disabled(*s, "Pair New Device ↗"));
    auto toggles = all_of<ui::Toggler>(s->ui().root());
    ASSERT_EQ(toggles.size(), 1u);
    // The disabled switch sends nothing when clicked.
    EXPECT_TRUE(click(*s, toggles[0], 0.95f).empty());

    // No radio: the warning badge replaces the switch. No state at all: one card and the pair button.
    app.display_trial.reset();
    data.bluetooth->radio_present = false;
    s = show(app, data);
    EXPECT_TRUE(all_of<ui::Toggler>(s->ui().root()).empty());
    // The no-radio text is counted twice on the page.
    EXPECT_EQ(count_text(*s, "No radio available"), 2);
    data.bluetooth.reset();
    s = show(app, data);
    EXPECT_TRUE(s->shows("Bluetooth state unavailable."));
    // With no Bluetooth state at all, the pair button stays enabled.
    EXPECT_FALSE(disabled(*s, "Pair New Device ↗"));
}

// ---- Mouse & Touchpad -----------------------------------------------------------------------------

TEST(DevicesPage, InputDraftEnablesApplyOnlyWhileItDiffersFromWindows) {
    App app;
    app.devices_tab = DevicesTab::MouseTouchpad;
    PageSnapshot data;
    EXPECT_TRUE(show(app, data)->shows("Mouse and keyboard settings unavailable"));
    data.input_settings = win_api::InputSettings{};
    // kWheelScrollOneScreen is shown as "One screen at a time" rather than as a line count.
    data.input_settings->wheel_scroll_lines = win_api::kWheelScrollOneScreen;
    auto s = show(app, data);
    EXPECT_TRUE(disabled(*s, "Apply input settings"));
    EXPECT_TRUE(s->shows("No pending changes."));
    EXPECT_TRUE(s->shows("One screen at a time"));
    // Toggling a switch sends the whole record with that field changed.
    auto toggles = all_of<ui::Toggler>(s->ui().root());
    // Four switches are drawn, and index 1 is tap-to-click.
    ASSERT_EQ(toggles.size(), 4u);
    auto sent = click(*s, toggles[1], 0.98f);  // touchpad tap-to-click
    ASSERT_EQ(sent.size(), 1u);
    win_api::InputSettings expected = *data.input_settings;
    expected.tap_to_click = !expected.tap_to_click;
    // The message carries the whole settings record, with only tap_to_click flipped.
    EXPECT_EQ(sent[0], Message(Message::InputDraftChanged{expected}));

    app.input_draft = expected;
    s = show(app, data);
    EXPECT_TRUE(s->shows("You have unsaved changes."));
    std::optional<BackendRequest> r = request_of(s->press("Apply input settings"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, R(R::ApplyInputSettings{expected}));
    // Toggled back: a draft exists but equals Windows, so nothing to apply.
    app.input_draft = *data.input_settings;
    s = show(app, data);
    EXPECT_TRUE(disabled(*s, "Apply input settings"));

    // The wheel slider stands at 12 for one screen; a move stores that number.
    auto sliders = all_of<ui::Slider>(s->ui().root());
    ASSERT_EQ(sliders.size(), 4u);
    // A click at the slider's left end sets 1 line. The last sent message is checked, since a
    // slider press can send more than one.
    sent = click(*s, sliders[1], 0.0f);
    ASSERT_FALSE(sent.empty());
    const auto* changed = sent.back().get_if<Message::InputDraftChanged>();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->settings.wheel_scroll_lines, 1u);

    // While a change runs the sliders are bars and the switches do nothing.
    app.busy = true;
    s = show(app, data);
    EXPECT_TRUE(all_of<ui::Slider>(s->ui().root()).empty());
    // Each of the four sliders is replaced by a progress bar.
    EXPECT_EQ(all_of<ui::ProgressBar>(s->ui().root()).size(), 4u);
    EXPECT_TRUE(click(*s, all_of<ui::Toggler>(s->ui().root())[0], 0.98f).empty());
}

// ---- Printers -------------------------------------------------------------------------------------

TEST(DevicesPage, PrintersMarkTheDefaultAndPage) {
    App app;
    app.devices_tab = DevicesTab::Printers;
    PageSnapshot data;
    EXPECT_TRUE(show(app, data)->shows("No printers available"));
    // Laser is the default, with one job, and is Offline. PDF is not the default, has no jobs and
    // is Paused.
    data.printers = {win_api::PrinterInfo{"Laser", "PCL6", "IP_1", "Offline", 1, true},
                     win_api::PrinterInfo{"PDF", "Print To PDF", "PORTPROMPT:", "Paused", 0, false}};
    auto s = show(app, data);
    EXPECT_TRUE(s->shows("Default"));
    // Only the non-default printer offers Set default.
    EXPECT_EQ(count_text(*s, "Set default"), 1);
    EXPECT_TRUE(s->shows("1 jobs"));
    EXPECT_TRUE(s->shows("Driver Print To PDF · Port PORTPROMPT:"));
    std::optional<BackendRequest> r = request_of(s->press("Set default"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, R(R::SetDefaultPrinter{"PDF"}));
    // Offline takes the Danger colour and Paused the Warning colour.
    EXPECT_EQ(s->find_text("Offline")->color, tone_color(s->theme(), Tone::Danger));
    EXPECT_EQ(s->find_text("Paused")->color, tone_color(s->theme(), Tone::Warning));

    app.section = Section::Devices;
    app.loads_in_flight[section_load_key(app, Section::Devices)] = 1;
    // Stored data plus a load in flight: the page is drawn from the old data instead of the
    // placeholder.
    app.page_data[section_load_key(app, Section::Devices)] = std::make_shared<PageSnapshot>(data);
    s = show(app, data);
    EXPECT_TRUE(disabled(*s, "Set default"));  // the old data stays, its actions wait

    // A fresh App clears the in-flight load and the stored data before the paging check.
    app = App{};
    app.devices_tab = DevicesTab::Printers;
    app.list_page = 1;
    // Pads the list to 61 printers with copies of the non-default PDF. Page 1 then holds one row,
    // so Set default appears once.
    data.printers.resize(61, data.printers[1]);
    s = show(app, data);
    EXPECT_EQ(count_text(*s, "61 results · Page 2 of 2"), 2);
    EXPECT_EQ(count_text(*s, "Set default"), 1);
}

// ---- Stick and trigger tester ---------------------------------------------------------------------

TEST(DevicesPage, StickGeometryRingsAndDots) {
    struct Case {
        ui::Size size;
        StickPreview preview;
        float radius;
        std::optional<float> inner;
        ui::Point raw;
        ui::Point filtered;
    };
    // 71 units at 45 degrees moves each axis by 71 divided by √2.
    const float d = 71.0f / std::sqrt(2.0f);
    // The first two preview values are the stick's x and y. The third is the inner deadzone
    // fraction and the fourth is outer. Expected points are screen coordinates, with the centre of
    // 200 by 160 at (100, 80).
    const Case cases[] = {
        // At rest both dots sit in the centre.
        {{200, 160}, {0, 0, 0.24f, 0.98f}, 71, 71 * 0.24f, {100, 80}, {100, 80}},
        // (1, 1) lies beyond the unit circle: the raw dot on its edge, the output at full range.
        {{200, 160}, {1, 1, 0.24f, 0.98f}, 71, 71 * 0.24f, {100 + d, 80 - d}, {100 + d, 80 - d}},
        // No inner deadzone, no inner ring; y up is screen up.
        {{200, 160}, {0, 0.5f, 0, 1}, 71, std::nullopt, {100, 80 - 35.5f}, {100, 80 - 35.5f}},
        // Narrower than 18: everything collapses onto the centre.
        {{16, 170}, {1, -1, 0.2f, 0.9f}, 0, 0.0f, {8, 85}, {8, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width);
        StickGeometry g = stick_geometry(c.size, c.preview);
        // The outer ring is always the radius times preview.outer.
        EXPECT_FLOAT_EQ(g.radius, c.radius);
        EXPECT_FLOAT_EQ(g.outer_ring, c.radius * c.preview.outer);
        // An inner ring exists only when the inner deadzone is above zero. It exists even when the
        // radius has collapsed to 0.
        EXPECT_EQ(g.inner_ring.has_value(), c.inner.has_value());
        if (g.inner_ring && c.inner) {
            EXPECT_FLOAT_EQ(*g.inner_ring, *c.inner);
        }
        // Compared within 1e-3, because the 45-degree case goes through a square root.
        EXPECT_NEAR(g.raw_dot.x, c.raw.x, 1e-3);
        EXPECT_NEAR(g.raw_dot.y, c.raw.y, 1e-3);
        EXPECT_NEAR(g.filtered_dot.x, c.filtered.x, 1e-3);
        EXPECT_NEAR(g.filtered_dot.y, c.filtered.y, 1e-3);
    }
    // The drawing: two axes, the full-range circle, both rings and both dots.
    ui::Frame frame({200, 160});
    stick_preview_canvas(frame, StickPreview{0.3f, 0.3f, 0.2f, 0.9f});
    // Seven commands: two axes, the full-range circle, two rings and two dots. Without an inner
    // deadzone one ring drops, which leaves six.
    EXPECT_EQ(frame.commands().size(), 7u);
    ui::Frame bare({200, 160});
    stick_preview_canvas(bare, StickPreview{0.3f, 0.3f, 0, 0.9f});
    EXPECT_EQ(bare.commands().size(), 6u);
}

TEST(DevicesPage, TriggerAndStickTextsAndSliderPercents) {
    Screen s;
    // Both triggers use a threshold of 0.12. The left trigger reads 0.10 and the right reads 1.0.
    s.show(ui::column(trigger_bars(0.12f, "Left trigger", 0.10f), trigger_bars(0.12f, "Right trigger", 1.0f),
                      stick_plot("Left Stick", -0.5f, 0.25f, 0, 1)));
    EXPECT_EQ(count_text(s, "0.00"), 1);  // 0.10 under a 0.12 threshold gives no output
    // 0.00 appears once and 1.00 twice, so the left trigger's output is zero and the right trigger
    // shows 1.00 for both of its values.
    EXPECT_EQ(count_text(s, "1.00"), 2);
    EXPECT_TRUE(s.shows("Raw -0.50, 0.25"));
    // With no inner deadzone and a full outer range, the filtered values equal the raw ones.
    EXPECT_TRUE(s.shows("Filtered -0.50, 0.25"));

    struct Case {
        float fraction;
        std::uint8_t percent;
    };
    // Fractions become whole percents rounded to the nearest, so 0.125 gives 13. Negatives and NaN
    // give 0. Values above the byte range, infinity included, give 255, but 3.0 also gives 255.
    const Case cases[] = {{0.24f, 24}, {0.125f, 13}, {0.98f, 98}, {-0.3f, 0}, {3.0f, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255}};
    for (const auto& c : cases) EXPECT_EQ(deadzone_percent(c.fraction), c.percent) << c.fraction;
    // A width of 1030 gives one deadzone column and 1031 gives two.
    EXPECT_EQ(deadzone_columns(733 + 297), 1u);
    EXPECT_EQ(deadzone_columns(734 + 297), 2u);
}

// ---- Game Controllers -----------------------------------------------------------------------------

namespace {

// A connected WinMM joystick with a POV hat at 90 degrees. Its other fields keep their defaults.
// The gamepad in the card test is derived from it.
win_api::ControllerReading joystick() {
    win_api::ControllerReading r;
    r.id = "winmm:0";
    r.name = "WinMM joystick 1 (Flight Stick)";
    r.kind = "HID / DirectInput Joystick (WinMM)";
    r.pov_degrees = 90;
    r.connected = true;
    return r;
}

}  // namespace

TEST(DevicesPage, ControllerCardsShowTypeDefaultsAndButtons) {
    Harness h;
    App& app = *h.app;
    app.devices_tab = DevicesTab::GameControllers;
    PageSnapshot data;
    auto s = show(app, data);
    EXPECT_TRUE(s->shows("No game controllers connected. Connect a USB or Bluetooth controller to see its live input."));
    std::optional<BackendRequest> joy = request_of(s->press("Open joy.cpl ↗"));
    ASSERT_TRUE(joy);
    EXPECT_EQ(*joy, R(R::OpenInWindows{"joy.cpl"}));

    // The gamepad reuses the joystick with XInput slot and index 2, no POV, a battery and two held
    // buttons.
    win_api::ControllerReading pad = joystick();
    pad.id = "xinput:2";
    pad.name = "Gamepad 3";
    pad.kind = "Gamepad";
    pad.xinput_slot = 2;
    pad.index = 2;
    pad.pov_degrees.reset();
    pad.battery = "Alkaline · Low";
    pad.pressed_buttons = {"A", "Start"};
    // The disconnected copy must not appear on the page at all.
    win_api::ControllerReading gone = pad;
    gone.connected = false;
    gone.name = "Unplugged";
    data.controllers = {joystick(), gone, pad};
    s = show(app, data);
    EXPECT_TRUE(s->shows("HID / DirectInput"));
    EXPECT_TRUE(s->shows("XInput Gamepad"));
    EXPECT_TRUE(s->shows("POV · 90°"));
    EXPECT_EQ(count_text(*s, "POV · 90°"), 1);
    EXPECT_FALSE(s->shows("Unplugged"));
    // Only the XInput pad gets Test Rumble, and pressing it sends 2.
    EXPECT_EQ(count_text(*s, "Test Rumble"), 1);  // the joystick has none
    EXPECT_TRUE(s->shows("Battery · Alkaline · Low"));
    // The "No buttons pressed" text can only come from the joystick, since the pad holds A and
    // Start.
    EXPECT_TRUE(s->shows("No buttons pressed"));
    EXPECT_TRUE(s->shows("Start"));
    // Each percent is counted twice, once on each of the two connected cards, with no stored
    // deadzones for either.
    EXPECT_EQ(count_text(*s, "24%"), 2);
    EXPECT_EQ(count_text(*s, "26%"), 2);
    EXPECT_EQ(count_text(*s, "98%"), 2);
    EXPECT_EQ(count_text(*s, "12%"), 2);
    std::optional<BackendRequest> rumble = request_of(s->press("Test Rumble"));
    ASSERT_TRUE(rumble);
    EXPECT_EQ(*rumble, R(R::TestRumble{2}));

    // A slider move carries the controller, field and percent; its release saves.
    app.deadzones["xinput:2"] = {0.1f, 0.7f, 0.2f, 0.7f, 0.3f};
    data.controllers = {pad};
    s = show(app, data);
    EXPECT_TRUE(s->shows("70%"));
    auto sliders = all_of<ui::Slider>(s->ui().root());
    ASSERT_EQ(sliders.size(), 4u);
    // A press near the right end of slider 2 yields DeadzoneChanged first, with field 2 at 100,
    // and SaveDeadzonesTick last.
    auto sent = click(*s, sliders[2], 0.999f);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front(), Message(Message::DeadzoneChanged{"xinput:2", 2, 100}));
    EXPECT_EQ(sent.back(), Message(Message::SaveDeadzonesTick{}));

    // A failed poll replaces the cards.
    app.controller_readings = win_api::Result<std::vector<win_api::ControllerReading>>(win_api::fail("XInput is missing"));
    s = show(app, data);
    EXPECT_TRUE(s->shows("Controller input unavailable · XInput is missing"));
    EXPECT_FALSE(s->shows("Gamepad 3"));
}

TEST(DevicesPage, DriftTextSamplesForTwoSecondsThenFreezes) {
    Harness h;
    App& app = *h.app;
    // Before any reset, the text only gives instructions.
    EXPECT_EQ(drift_text(app, "xinput:0"), "Release both sticks and select Reset drift to measure resting input.");
    h.send(Message::ResetControllerDrift{"xinput:0"});
    // Sampling starts with zero peaks, and the recommendation already reads 2.0% for each stick.
    EXPECT_EQ(drift_text(app, "xinput:0"),
              "Sampling · Peak drift: left 0.0%, right 0.0% · Recommended deadzone: left 2.0%, right 2.0%");
    app.controller_drift["xinput:0"].peak_left = 0.031f;
    app.controller_drift["xinput:0"].peak_right = 0.99f;
    // After two seconds, sampling ends and the peaks freeze. A 3.1% peak gives a 5.1%
    // recommendation, two points higher. 99% would give 101%, which is held at 100%.
    h.clock().advance(2s);
    EXPECT_EQ(drift_text(app, "xinput:0"),
              "Peak drift: left 3.1%, right 99.0% · Recommended deadzone: left 5.1%, right 100.0%");
}

namespace {

// The operating system's files, counting the lock files opened: one per attempt to save a store.
class CountingFileSystem final : public core_model::FileSystem {
public:
    // Incremented only by open_lock_file. The tests read it as the number of save attempts.
    int locks_opened = 0;
    // Every operation is handed straight to the system file system, so stores are really written
    // to disk.
    core_model::FileStatus create_directories(const std::filesystem::path& dir) override {
        return os().create_directories(dir);
    }
    core_model::ReadFileResult read_file(const std::filesystem::path& path) override { return os().read_file(path); }
    bool file_exists(const std::filesystem::path& path) override { return os().file_exists(path); }
    std::variant<std::unique_ptr<core_model::WritableFile>, core_model::FileError> create_file(
        const std::filesystem::path& path) override {
        return os().create_file(path);
    }
    core_model::FileStatus copy_file(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return os().copy_file(from, to);
    }
    core_model::FileStatus replace_file(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return os().replace_file(from, to);
    }
    core_model::FileStatus remove_file(const std::filesystem::path& path) override { return os().remove_file(path); }
    std::variant<std::unique_ptr<core_model::FileLock>, core_model::FileError> open_lock_file(
        const std::filesystem::path& path) override {
        ++locks_opened;
        return os().open_lock_file(path);
    }

private:
    // All calls go to the file system returned by core_model::system_file_system().
    static core_model::FileSystem& os() { return core_model::system_file_system(); }
};

// A fake backend whose file_system returns the counting one, so the app's deadzone saves are
// counted.
struct CountingBackend : zel_test::FakeBackend {
    CountingFileSystem files;
    core_model::FileSystem& file_system() override { return files; }
};

}  // namespace

// A failing save is reported once in the status line and then only on the tab; the file is tried
// again after growing waits or at the next edit, never on every tick.
TEST(DevicesPage, FailingDeadzoneSaveIsReportedOnceAndRetriedWithGrowingWaits) {
    auto world = std::make_shared<CountingBackend>();
    Harness h(world, std::nullopt);
    App& app = *h.app;
    app.section = Section::Devices;
    app.devices_tab = DevicesTab::GameControllers;
    PageSnapshot data;
    data.controllers = {joystick()};
    const auto path = world->controller_deadzones_path();
    std::filesystem::create_directories(path);  // a folder where the store belongs: every save fails
    // Held by reference, so it reads the live count after each message.
    const int& attempts = world->files.locks_opened;
    // Each tick advances the clock 400 ms before sending SaveDeadzonesTick, so 30 ticks span 12 s
    // and 150 span 60 s.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            h.clock().advance(400ms);
            h.send(Message::SaveDeadzonesTick{});
        }
    };

    // The edit marks the deadzones dirty. The tick that follows makes the first attempt.
    h.send(Message::DeadzoneChanged{"winmm:0", 0, 30});
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_EQ(attempts, 1);
    // rfind at position 0 checks that the status starts with this prefix.
    EXPECT_EQ(zel_test::status_text(app).rfind("Controller deadzones could not be saved · ", 0), 0u);
    h.send(Message::DismissStatus{});  // or another change reports in the status line
    // Keeps the tab's failure text, to look for it on later renders.
    const auto problem = deadzone_save_problem(app);
    ASSERT_TRUE(problem);

    // 12 s of ticks: attempts after 2 s and 6 s (waits of 2 s, then 4 s), none on the other ticks,
    // and the status line is left alone while the tab keeps the failure.
    ticks(30);
    // Three attempts so far: the first, then at 2 s and at 6 s.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(zel_test::status_text(app), "");
    EXPECT_TRUE(show(app, data)->shows(*problem));
    // Still dirty, so the values wait for a later save.
    EXPECT_TRUE(app.deadzones_dirty);

    // An edit is tried at the next tick, without a new report.
    h.send(Message::DeadzoneChanged{"winmm:0", 0, 31});
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(zel_test::status_text(app), "");

    // The store becomes writable: the next due attempt saves and the tab's notice goes.
    std::filesystem::remove(path);
    ticks(150);  // 60 s, the longest wait
    // Only one more attempt falls within those 60 s, and it succeeds.
    EXPECT_EQ(attempts, 5);
    EXPECT_FALSE(app.deadzones_dirty);
    EXPECT_FALSE(deadzone_save_problem(app));
    EXPECT_FALSE(show(app, data)->shows(*problem));
    // The store now exists as a regular file at path.
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // A later failure is news again: reported once more.
    std::filesystem::remove(path);
    // Making the path a folder again makes the next save fail.
    std::filesystem::create_directories(path);
    h.send(Message::DeadzoneChanged{"winmm:0", 0, 32});
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_EQ(zel_test::status_text(app).rfind("Controller deadzones could not be saved · ", 0), 0u);
}

// Once a save works, the status line no longer says the deadzones could not be saved: it says they
// were; a report that has since replaced the failure is left alone.
TEST(DevicesPage, ADeadzoneSaveThatWorksAfterAFailureClearsTheFailureFromTheStatusLine) {
    // Runs once with the failure still in the status line, and once after a later change's report
    // has replaced it.
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another report replaced it" : "the failure still shows");
        auto world = std::make_shared<CountingBackend>();
        Harness h(world, std::nullopt);
        App& app = *h.app;
        app.section = Section::Devices;
        app.devices_tab = DevicesTab::GameControllers;
        const auto path = world->controller_deadzones_path();
        std::filesystem::create_directories(path);
        h.send(Message::DeadzoneChanged{"winmm:0", 0, 30});
        h.send(Message::SaveDeadzonesTick{});
        ASSERT_TRUE(zel_test::status_is_error(app));
        // A change sent through the gate puts its own report in the status line.
        if (replaced) h.send(Message::Request{R::SetTypingOption{true, false}});
        const std::string before = zel_test::status_text(app);

        std::filesystem::remove(path);
        h.send(Message::DeadzoneChanged{"winmm:0", 0, 31});
        h.send(Message::SaveDeadzonesTick{});
        ASSERT_FALSE(app.deadzones_dirty);
        // Renders the whole window rather than the Devices view alone, so the status line is drawn
        // too.
        Screen window({1160, 820}, app_theme(app));
        window.show(app_view(app));
        if (replaced) {
            EXPECT_EQ(zel_test::status_text(app), before);
        } else {
            EXPECT_FALSE(zel_test::status_is_error(app));
            EXPECT_TRUE(window.shows("Controller deadzones saved"));
            EXPECT_FALSE(window.shows(before));
        }
    }
}

TEST(DevicesPage, DeadzoneSaveFailureIsShownOnTheTabUntilASaveSucceeds) {
    Harness h;
    App& app = *h.app;
    app.section = Section::Devices;
    app.devices_tab = DevicesTab::GameControllers;
    PageSnapshot data;
    data.controllers = {joystick()};
    // A folder where the store file belongs: the save cannot replace it.
    auto path = h.backend().controller_deadzones_path();
    std::filesystem::create_directories(path);
    h.send(Message::DeadzoneChanged{"winmm:0", 0, 30});
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_TRUE(app.deadzones_dirty);
    // The save error is kept on app, apart from the status line.
    ASSERT_TRUE(app.deadzone_save_error);
    auto problem = deadzone_save_problem(app);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(show(app, data)->shows(*problem));
    // The tab's text says the changes are not saved yet.
    EXPECT_NE(problem->find("not saved yet"), std::string::npos);

    std::filesystem::remove(path);
    // Advancing by exactly the first retry wait makes the next tick's attempt due.
    h.clock().advance(kDeadzoneFirstRetryWait);
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_FALSE(app.deadzones_dirty);
    EXPECT_FALSE(app.deadzone_save_error);
    EXPECT_FALSE(deadzone_save_problem(app));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // A store that could not be read at start is never written: the tab says so even before an edit.
    app.deadzone_store_error = "read deadzones failed: too large";
    problem = deadzone_save_problem(app);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("read deadzones failed: too large"), std::string::npos);
    EXPECT_TRUE(show(app, data)->shows(*problem));
}
