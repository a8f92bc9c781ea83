// The settings-route listener in this process: its window answers from its own thread at once,
// queues only routes the window can open, and refuses the rest.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win/route_listener.h"
#include "win_api/panel_route.h"

using namespace zel_app;

namespace {

// One listener per process, as in the program: the class is registered once.
ui::Receiver<Message>& routes() {
    static ui::Receiver<Message> receiver = route_listener();
    return receiver;
}

HWND route_window() {
    (void)routes();
    for (int i = 0; i < 2400; ++i) {
        HWND window = FindWindowExW(HWND_MESSAGE, nullptr, win_api::kRouteWindowClassW, nullptr);
        DWORD pid = 0;
        if (window && GetWindowThreadProcessId(window, &pid) && pid == GetCurrentProcessId()) return window;
        Sleep(25);
    }
    return nullptr;
}

// The reply to one raw WM_COPYDATA, or none when the send itself failed.
std::optional<LRESULT> send_raw(std::uintptr_t kind, const std::string& bytes) {
    HWND window = route_window();
    if (!window) return std::nullopt;
    COPYDATASTRUCT data{};
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.empty() ? nullptr : const_cast<char*>(bytes.data());
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK, 30000,
                             &reply))
        return std::nullopt;
    return static_cast<LRESULT>(reply);
}

std::vector<std::string> queued_routes() {
    std::vector<std::string> out;
    while (auto message = routes().try_recv()) {
        if (const auto* route = message->get_if<Message::OpenSettingRoute>()) out.push_back(route->id);
        else out.push_back("<another message>");
    }
    return out;
}

}  // namespace

TEST(RouteListener, AnswersAtOnceAndQueuesRoutesInOrderWhileTheWindowIsBusy) {
    ASSERT_NE(route_window(), nullptr);
    (void)queued_routes();
    // Nothing reads the channel while the routes are sent: the answer does not wait for the window.
    EXPECT_TRUE(win_api::send_route_to_running_instance("network.wifi"));
    EXPECT_TRUE(win_api::send_route_to_running_instance("display.scale_hdr"));
    EXPECT_EQ(queued_routes(), (std::vector<std::string>{"network.wifi", "display.scale_hdr"}));
}

TEST(RouteListener, OnlyWellFormedRoutesTheWindowCanOpenAreTaken) {
    ASSERT_NE(route_window(), nullptr);
    (void)queued_routes();
    const std::string long_privacy = "privacy." + std::string(248, 'x');  // exactly 256 bytes
    ASSERT_EQ(long_privacy.size(), 256u);
    struct Case {
        const char* name;
        std::uintptr_t kind;
        std::string bytes;
        LRESULT reply;
    };
    const Case cases[] = {
        {"a catalogue id", 1, "network.wifi", 1},
        {"a consent-store capability", 1, "privacy.bluetoothSync", 1},
        {"256 bytes", 1, long_privacy, 1},
        {"257 bytes", 1, long_privacy + "x", 0},
        {"an unknown id", 1, "network.nothing-here", 0},
        {"a capability key with a backslash", 1, "privacy.a\\b", 0},
        {"empty", 1, "", 0},
        {"invalid UTF-8", 1, "network.\xFF", 0},
        {"a lone surrogate encoded in UTF-8", 1, "privacy.\xED\xA0\x80", 0},
        {"another payload kind", 2, "network.wifi", 0},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        auto reply = send_raw(c.kind, c.bytes);
        ASSERT_TRUE(reply.has_value()) << c.name;
        EXPECT_EQ(*reply, c.reply) << c.name;
        if (c.reply == 1) expected.push_back(c.bytes);
    }
    EXPECT_EQ(queued_routes(), expected);
}

TEST(RouteListener, KnownRoutesAreTheCatalogueAndPrivacyCapabilities) {
    EXPECT_TRUE(is_known_route("network.wifi"));
    EXPECT_TRUE(is_known_route("privacy.location"));
    EXPECT_FALSE(is_known_route("privacy."));
    EXPECT_FALSE(is_known_route("Network.WiFi"));
    EXPECT_FALSE(is_known_route("network.wifi "));
}

// Last in this file: it leaves the listener without a receiver.
TEST(RouteListener, ARouteNobodyReceivesAnyMoreIsRefused) {
    ASSERT_NE(route_window(), nullptr);
    { auto gone = std::move(routes()); }
    EXPECT_FALSE(win_api::send_route_to_running_instance("network.wifi"));
}
