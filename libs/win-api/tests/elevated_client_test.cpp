// The elevation client's road over a scripted port: a fake clock that sleeping advances, a helper
// that appears, talks or dies on cue, and a pipe whose messages arrive at given times.
#include "win_api/elevated_client.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core_model/admin_validation.h"
#include "core_model/admin_wire.h"

namespace win_api {
namespace {

using core_model::AdminCommand;
using core_model::AdminEvent;
using core_model::AdminResponse;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One scripted pipe message. peek_message_size reports it only once the fake clock has reached
// `at`, so a test controls when each event arrives.
struct Scheduled {
    std::chrono::milliseconds at;
    std::string bytes;
};

// Wraps a Done event around AdminResponse{ok, message, false}. The tests compare responses with
// that third field false, so results can be checked against the same literal.
std::string done_bytes(bool ok, std::string message) {
    return core_model::serialize_admin_event(AdminEvent(AdminEvent::Done{AdminResponse{ok, std::move(message), false}}));
}
std::string heartbeat_bytes() { return core_model::serialize_admin_event(AdminEvent(AdminEvent::Heartbeat{})); }

// The public fields before the observations script the port, and the ones after record what the
// client did. Time moves only through sleep(), so every wait loop in the client advances
// `elapsed`, and now(), helper exit and message arrival all follow from it.
class FakePort final : public AdminClientPort {
public:
    // Script.
    std::array<std::uint8_t, 16> random{};
    std::uint32_t pid = 4242;
    std::uint32_t helper_pid = 77;
    std::uint32_t server_pid = 77;
    std::chrono::milliseconds pipe_ready_at = 100ms;
    // Unset means the helper never exits. Once `elapsed` reaches the value, the exit code is
    // reported, the pipe stops opening, and peeks fail after any messages already due.
    std::optional<std::chrono::milliseconds> helper_exits_at;
    std::uint32_t helper_exit = 1;
    // Only the front entry is ever tested, so a later entry with an earlier `at` cannot overtake
    // it.
    std::deque<Scheduled> messages;  // in order of arrival
    // Observations.
    int starts = 0;
    std::string started_path, started_parameters, opened_name;
    std::vector<std::string> writes;
    std::chrono::milliseconds elapsed{0};

    Result<std::array<std::uint8_t, 16>> random_bytes() override { return random; }
    std::uint32_t current_process_id() override { return pid; }
    Result<std::string> locate_helper() override { return std::string("C:\\Q\\zel-helper.exe"); }
    Result<std::uint32_t> start_helper(const std::string& path, const std::string& parameters) override {
        ++starts;
        started_path = path;
        started_parameters = parameters;
        return helper_pid;
    }
    bool helper_gone() const { return helper_exits_at && elapsed >= *helper_exits_at; }
    Result<std::optional<std::uint32_t>> helper_exit_code() override {
        if (helper_gone()) return std::optional<std::uint32_t>(helper_exit);
        return std::optional<std::uint32_t>();
    }
    // Records the name and opens only after pipe_ready_at while the helper is alive. Otherwise it
    // answers NotYet, which leaves the client to sleep and retry.
    PipeOpenAttempt open_pipe(const std::string& name) override {
        opened_name = name;
        if (elapsed >= pipe_ready_at && !helper_gone()) return {PipeOpenAttempt::Kind::Opened, {}};
        return {PipeOpenAttempt::Kind::NotYet, {}};
    }
    Result<std::uint32_t> pipe_server_process_id() override { return server_pid; }
    Status set_message_mode() override { return Ok{}; }
    Result<std::size_t> write_message(std::string_view bytes) override {
        writes.emplace_back(bytes);
        return bytes.size();
    }
    // A due front message wins even after the helper has gone, so events sent before an exit are
    // still read. Zero means nothing has arrived yet.
    Result<std::size_t> peek_message_size() override {
        if (!messages.empty() && messages.front().at <= elapsed) return messages.front().bytes.size();
        if (helper_gone()) return fail("The pipe has been ended. (0x8007006D)");
        return std::size_t{0};
    }
    // Takes the front entry without looking at the clock, so it relies on the client reading only
    // after a nonzero peek. The expectation checks that the client asks for exactly the peeked
    // size.
    Result<std::string> read_message(std::size_t size) override {
        std::string bytes = messages.front().bytes;
        messages.pop_front();
        EXPECT_EQ(bytes.size(), size);
        return bytes;
    }
    // Built from a zero time point plus `elapsed`, so now() and sleep() always agree.
    Clock::time_point now() override { return Clock::time_point{} + elapsed; }
    void sleep(std::chrono::milliseconds d) override { elapsed += d; }
};

struct Exchange {
    Result<AdminResponse> result;
    std::vector<AdminEvent> events;
};

// Gathers each event handed to the callback in arrival order, next to the final result. The
// default command is a Ping.
Exchange run(FakePort& port, AdminCommand command = AdminCommand(AdminCommand::Ping{})) {
    std::vector<AdminEvent> events;
    auto result = run_admin_exchange(std::move(command), [&](AdminEvent e) { events.push_back(std::move(e)); }, port);
    return Exchange{std::move(result), std::move(events)};
}

// With pid 4242 the name is the pipe prefix, the pid, an underscore and the 32-digit token. The
// helper receives the same name after --pipe, and Ping goes out as the single write "\"Ping\"".
TEST(ElevatedClient, PingRoundTripNamesThePipeAndSendsTheCompactRequest) {
    FakePort port;
    port.random[0] = 0xAB;  // least significant byte: last two digits
    // Byte 15 becomes the first two digits, "01", and byte 0 the last two, "ab".
    port.random[15] = 0x01;
    port.messages.push_back({200ms, done_bytes(true, "Pong")});
    Exchange r = run(port);
    ASSERT_TRUE(r.result.ok()) << r.result.error();
    EXPECT_EQ(*r.result, (AdminResponse{true, "Pong", false}));
    const std::string name = "\\\\.\\pipe\\QuorvaneAdmin_4242_010000000000000000000000000000ab";
    EXPECT_EQ(port.opened_name, name);
    EXPECT_EQ(port.started_path, "C:\\Q\\zel-helper.exe");
    EXPECT_EQ(port.started_parameters, "--pipe " + name);
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], "\"Ping\"");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<AdminEvent::Done>(r.events[0].value));
}

// Each byte always takes two lowercase hex digits. Bytes 0..15 print from index 15 down, giving 0f
// first and 00 last.
TEST(ElevatedClient, TokenKeepsLeadingZerosAndLittleEndianOrder) {
    std::array<std::uint8_t, 16> bytes{};
    EXPECT_EQ(format_pipe_token(bytes), std::string(32, '0'));
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(format_pipe_token(bytes), "0f0e0d0c0b0a09080706050403020100");
}

// This one code yields a fixed sentence whatever text is passed. Any other code keeps the given
// text behind a prefix.
TEST(ElevatedClient, ElevationErrorTexts) {
    EXPECT_EQ(elevation_error_text(0x800704C7u, "x"), "Administrator approval was declined.");
    EXPECT_EQ(elevation_error_text(0x80070002u, "Not found. (0x80070002)"),
              "Could not elevate the admin helper: Not found. (0x80070002)");
}

// A zone name of blanks fails validation, and the client returns the validator's own text before
// starting any helper.
TEST(ElevatedClient, RefusedRequestStartsNothing) {
    FakePort port;
    AdminCommand bad(AdminCommand::SetTimeZone{"  "});
    auto expected = core_model::validate_admin_command(bad);
    ASSERT_TRUE(expected.has_value());
    Exchange r = run(port, bad);
    ASSERT_FALSE(r.result.ok());
    EXPECT_EQ(r.result.error(), *expected);
    EXPECT_EQ(port.starts, 0);
}

// Each case queues a Done at 0ms, so an empty `writes` and empty `events` prove the client stopped
// before sending. The cases are: an exit at 50ms reported with code 1 within 100ms; a pipe that
// never opens, given up by 15.1s of fake time; and server pid 78 refused at once against helper
// pid 77.
TEST(ElevatedClient, ConnectFailures) {
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> exits_at;
        std::chrono::milliseconds ready_at;
        std::uint32_t server_pid;
        std::string text;
        std::chrono::milliseconds within;
    };
    const Case cases[] = {
        {"helper exits early", 50ms, 10s, 77, "Admin helper exited before connecting (exit code 1)", 100ms},
        {"pipe never appears", std::nullopt, 60s, 77, "Timed out connecting to the admin helper", 15100ms},
        {"foreign server", std::nullopt, 0ms, 78, "Admin pipe belongs to an unexpected process", 1ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePort port;
        port.helper_exits_at = c.exits_at;
        port.pipe_ready_at = c.ready_at;
        port.server_pid = c.server_pid;
        port.messages.push_back({0ms, done_bytes(true, "Pong")});
        Exchange r = run(port);
        ASSERT_FALSE(r.result.ok());
        EXPECT_EQ(r.result.error(), c.text);
        EXPECT_LE(port.elapsed, c.within);
        EXPECT_TRUE(port.writes.empty());
        EXPECT_TRUE(r.events.empty());
    }
}

// Four events are expected, three heartbeats and then Done, so index 2 is the last heartbeat.
TEST(ElevatedClient, EveryEventRearmsTheDeadline) {
    FakePort port;
    // A long command: heartbeats 40 s apart, Done after 160 s, far beyond one 45 s window.
    for (auto at : {40s, 80s, 120s}) port.messages.push_back({at, heartbeat_bytes()});
    port.messages.push_back({160s, done_bytes(true, "Service started")});
    Exchange r = run(port, AdminCommand(AdminCommand::FlushDnsCache{}));
    ASSERT_TRUE(r.result.ok()) << r.result.error();
    EXPECT_EQ(r.result->message, "Service started");
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<AdminEvent::Heartbeat>(r.events[2].value));
}

// A heartbeat arrives at 10s, then nothing until one second past the limit. The client must
// therefore give up inside that second, and the text must say the command may still be running.
TEST(ElevatedClient, SilenceIsReportedAsOutcomeUnknown) {
    struct Case {
        AdminCommand command;
        std::chrono::milliseconds silence;
        std::string text;
    };
    const Case cases[] = {
        {AdminCommand(AdminCommand::FlushDnsCache{}), ADMIN_RESPONSE_TIMEOUT, kAdminResponseTimeoutText},
        {AdminCommand(AdminCommand::InstallWindowsUpdates{{"KB1"}}), WINDOWS_UPDATE_RESPONSE_TIMEOUT,
         kWindowsUpdateTimeoutText},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.messages.push_back({10s, heartbeat_bytes()});
        port.messages.push_back({10s + c.silence + 1s, done_bytes(true, "late")});
        Exchange r = run(port, c.command);
        ASSERT_FALSE(r.result.ok());
        EXPECT_EQ(r.result.error(), c.text);
        EXPECT_NE(r.result.error().find("may still"), std::string::npos);
        // The time-out counts from the last event, not from the write.
        EXPECT_GE(port.elapsed, 10s + c.silence);
        EXPECT_LT(port.elapsed, 10s + c.silence + 1s);
        EXPECT_EQ(r.events.size(), 1u);  // the heartbeat only: no made-up final event
    }
}

// Heartbeats alone cannot hold the client for ever: past the overall limit the outcome is
// unknown, however lively the helper looks. A Windows Update installation is not cut off so.
TEST(ElevatedClient, HeartbeatsWithoutAnAnswerEndAtTheOverallLimit) {
    struct Case {
        AdminCommand command;
        bool answered;
    };
    const Case cases[] = {
        {AdminCommand(AdminCommand::SetServiceState{"Spooler", false}), false},
        {AdminCommand(AdminCommand::InstallWindowsUpdates{{"KB1"}}), true},
    };
    for (const Case& c : cases) {
        FakePort port;
        // Heartbeats a third of a window apart never leave the response timeout silent, so only
        // the overall limit can end the exchange. The loop runs two steps past that limit, and
        // Done comes one step after the last heartbeat.
        const auto step = ADMIN_RESPONSE_TIMEOUT / 3;
        std::chrono::milliseconds at{0};
        while (at < ADMIN_OVERALL_TIMEOUT + 2 * step) {
            at += step;
            port.messages.push_back({at, heartbeat_bytes()});
        }
        port.messages.push_back({at + step, done_bytes(true, "finally")});
        Exchange r = run(port, c.command);
        if (c.answered) {
            ASSERT_TRUE(r.result.ok()) << r.result.error();
            EXPECT_EQ(r.result->message, "finally");
            continue;
        }
        ASSERT_FALSE(r.result.ok());
        EXPECT_EQ(r.result.error(), kAdminResponseTimeoutText);
        EXPECT_GE(port.elapsed, ADMIN_OVERALL_TIMEOUT);
        EXPECT_LT(port.elapsed, ADMIN_OVERALL_TIMEOUT + step + 1s);
    }
}

// The first two cases pin the size limit at 4096 bytes. A 4097-byte event is refused unread, while
// exactly 4096 bytes is read and handed to the parser, which fails at column 4096. In the third
// case the heartbeat at 0ms is read, and after the exit at 2s the peek error text is returned
// unchanged.
TEST(ElevatedClient, BrokenExchangesReturnTextsWithoutInventedEvents) {
    struct Case {
        const char* name;
        std::vector<Scheduled> messages;
        std::optional<std::chrono::milliseconds> exits_at;
        std::string text;
        std::size_t events;
    };
    const Case cases[] = {
        {"oversize event", {{0ms, std::string(4097, ' ')}}, std::nullopt, "Admin response is too large", 0},
        {"event of exactly the limit is read", {{0ms, std::string(4095, ' ') + "x"}}, std::nullopt,
         "expected value at line 1 column 4096", 0},
        {"helper dies before Done", {{0ms, heartbeat_bytes()}}, 2s, "The pipe has been ended. (0x8007006D)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePort port;
        // The pipe opens at once, so every failure comes from the exchange, not from connecting.
        port.pipe_ready_at = 0ms;
        port.helper_exits_at = c.exits_at;
        port.messages.assign(c.messages.begin(), c.messages.end());
        Exchange r = run(port);
        ASSERT_FALSE(r.result.ok());
        EXPECT_EQ(r.result.error(), c.text);
        EXPECT_EQ(r.events.size(), c.events);
    }
}

// A Done whose ok is false is still a successful exchange that carries the failure. The heartbeat
// queued after it stays unread, because reading stops at Done.
TEST(ElevatedClient, FailedDoneIsAResponseAndNothingAfterDoneIsRead) {
    FakePort port;
    port.messages.push_back({0ms, heartbeat_bytes()});
    port.messages.push_back({0ms, done_bytes(false, "Access is denied. (0x80070005)")});
    port.messages.push_back({0ms, heartbeat_bytes()});
    Exchange r = run(port);
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(*r.result, (AdminResponse{false, "Access is denied. (0x80070005)", false}));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<AdminEvent::Done>(r.events[1].value));
    EXPECT_EQ(port.messages.size(), 1u);
}

}  // namespace
}  // namespace win_api
