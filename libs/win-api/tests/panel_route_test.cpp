/*
 * Tests how a route sent as a kind-tagged payload is checked and handed to a per-thread handler.
 * route_from_payload accepts only kind 1 with 1–256 bytes of well-formed UTF-8.
 * accept_route_payload also needs an installed handler, and if one was installed with an id check,
 * the route must pass that check too.
 */
#include "win_api/panel_route.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using win_api::accept_route_payload;
using win_api::route_from_payload;

// Lengths count bytes, not characters: 256 bytes pass, 257 fail, and the two-byte é counts as 2.
TEST(RouteFromPayload, OnlyKindOneWithOneTo256BytesOfUtf8) {
    std::string max(256, 'a');
    std::string over(257, 'a');
    EXPECT_EQ(route_from_payload(1, max.data(), max.size()), max);
    EXPECT_EQ(route_from_payload(1, "network.wifi", 12), "network.wifi");
    EXPECT_EQ(route_from_payload(1, "\xC3\xA9", 2), "\xC3\xA9");
    EXPECT_EQ(route_from_payload(1, over.data(), over.size()), std::nullopt);
    EXPECT_EQ(route_from_payload(1, "x", 0), std::nullopt);
    EXPECT_EQ(route_from_payload(2, "network.wifi", 12), std::nullopt);
    EXPECT_EQ(route_from_payload(1, nullptr, 5), std::nullopt);
    EXPECT_EQ(route_from_payload(1, "\xFF", 1), std::nullopt);
    EXPECT_EQ(route_from_payload(1, "\xC3", 1), std::nullopt);            // truncated sequence
    EXPECT_EQ(route_from_payload(1, "\xED\xA0\x80", 3), std::nullopt);    // surrogate code point
}

// The fixture installs a recording handler with a chosen answer and an id check that admits only
// two routes. TearDown clears the handler so it cannot leak into the next test on this thread.
class RouteReceiver : public ::testing::Test {
protected:
    void TearDown() override { win_api::clear_route_handler(); }
    void install(bool answer) {
        win_api::set_route_handler(
            [this, answer](const std::string& route) {
                seen.push_back(route);
                return answer;
            },
            [](std::string_view route) { return route == "network.wifi" || route == "panel.Overview"; });
    }
    bool send(std::uintptr_t kind, std::string_view text) { return accept_route_payload(kind, text.data(), text.size()); }
    std::vector<std::string> seen;
};

TEST_F(RouteReceiver, KnownIdReachesTheHandler) {
    install(true);
    EXPECT_TRUE(send(1, "network.wifi"));
    // Installing again replaces the handler. The false result shows that the sender receives the
    // handler's own answer.
    install(false);
    EXPECT_FALSE(send(1, "panel.Overview"));
    EXPECT_EQ(seen, (std::vector<std::string>{"network.wifi", "panel.Overview"}));
}

// A trailing NUL makes the payload differ from the known id, so the route is refused before the
// handler sees it.
TEST_F(RouteReceiver, BadOrUnknownRoutesNeverReachTheHandler) {
    install(true);
    EXPECT_FALSE(send(2, "network.wifi"));
    EXPECT_FALSE(send(1, "network.wifi.extra"));
    EXPECT_FALSE(send(1, "../../etc"));
    EXPECT_FALSE(send(1, std::string_view("network.wifi\0", 13)));
    EXPECT_FALSE(send(1, ""));
    EXPECT_TRUE(seen.empty());
}

// Passing nullptr as the id check keeps every route refused, even with an accepting handler. The
// one-argument form below behaves differently.
TEST_F(RouteReceiver, NothingIsTakenWithoutHandlerOrIdCheck) {
    EXPECT_FALSE(send(1, "network.wifi"));
    win_api::set_route_handler([](const std::string&) { return true; }, nullptr);
    EXPECT_FALSE(send(1, "network.wifi"));
}

TEST_F(RouteReceiver, PlainHandlerTakesEveryWellFormedRoute) {
    // The handler decides what a route opens; the window only checks the payload's form.
    win_api::set_route_handler([this](const std::string& route) {
        seen.push_back(route);
        return route != "refuse.me";
    });
    const std::string max(256, 'r');
    EXPECT_TRUE(send(1, "network.wifi"));
    EXPECT_TRUE(send(1, "not.in.any.catalogue"));
    EXPECT_TRUE(send(1, max));
    EXPECT_FALSE(send(1, "refuse.me"));
    EXPECT_FALSE(send(1, std::string(257, 'r')));
    EXPECT_FALSE(send(1, ""));
    EXPECT_FALSE(send(2, "network.wifi"));
    EXPECT_FALSE(send(1, "\xFF"));
    EXPECT_EQ(seen, (std::vector<std::string>{"network.wifi", "not.in.any.catalogue", max, "refuse.me"}));

    win_api::set_route_handler(nullptr);
    EXPECT_FALSE(send(1, "network.wifi"));
}

// A new thread does not see the handler installed on the test thread, so it gets false and the
// handler is never called.
TEST_F(RouteReceiver, HandlerIsPerThread) {
    install(true);
    bool other_thread_answer = true;
    std::thread([&] { other_thread_answer = accept_route_payload(1, "network.wifi", 12); }).join();
    EXPECT_FALSE(other_thread_answer);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
