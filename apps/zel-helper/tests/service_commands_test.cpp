// Starting and stopping with the wait for the new state on a fake clock, start types, and the
// task path split.
#include "service_commands.h"

#include <gtest/gtest.h>

#include <deque>

#include "task_commands.h"

namespace zel_helper {
namespace {

// Fake service manager for the command tests: every open, start, stop and start-type change is
// appended to log, so each case can check exactly which Windows calls the command made and in what
// order.
class FakeServices final : public ServiceSystem {
public:
    // States reported by successive queries; the last one repeats.
    std::deque<ServiceStatusReading> states;
    // Value handed back by both start() and stop(); 0 lets the request through, while any other
    // code is passed on as the outcome of the send.
    std::uint32_t send_answer = 0;
    // When set, every open_service call fails with this exact text, which lets a test check that
    // the open error reaches the caller unchanged.
    std::optional<std::string> open_failure;
    std::vector<std::string> log;
    // Fake clock: now() reports this offset and sleep() only adds to it, so a command that waits
    // for a state change finishes at once while its timing can still be checked.
    std::chrono::milliseconds elapsed{0};

    // The log entry carries the requested access number, so cases can tell the access asked for
    // when starting from the access asked for when stopping.
    win_api::Result<std::unique_ptr<OpenedService>> open_service(std::string_view name, std::uint32_t access) override {
        log.push_back("open " + std::string(name) + " " + std::to_string(access));
        if (open_failure) return win_api::fail(*open_failure);
        return std::unique_ptr<OpenedService>(new Service(*this));
    }
    // Gives "error <code>", which is how a refused start such as 1058 comes out as "error 1058" in
    // the case table.
    std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::time_point{} + elapsed; }
    void sleep(std::chrono::milliseconds d) override { elapsed += d; }

private:
    // Opened-service handle that reads and writes the owning FakeServices, so the states queue and
    // the log are shared by every handle the command opens.
    class Service final : public OpenedService {
    public:
        explicit Service(FakeServices& s) : s_(s) {}
        // Pops a state only while more than one is queued, so the last state repeats forever; each
        // case must queue at least one state, because front() on an empty deque is undefined.
        win_api::Result<ServiceStatusReading> query() override {
            ServiceStatusReading r = s_.states.front();
            if (s_.states.size() > 1) s_.states.pop_front();
            return r;
        }
        // Logs and then returns send_answer without touching states, so the state after a start
        // comes only from the next queued reading.
        std::uint32_t start() override {
            s_.log.push_back("start");
            return s_.send_answer;
        }
        std::uint32_t stop() override {
            s_.log.push_back("stop");
            return s_.send_answer;
        }
        // Always succeeds; the tests only check that the requested number reaches this call.
        win_api::Status change_service_start_type(std::uint32_t type) override {
            s_.log.push_back("start type " + std::to_string(type));
            return win_api::Ok{};
        }

    private:
        FakeServices& s_;
    };
};

// Turns a handler result into one comparable string: the error text, "ok" for Success, or "other"
// for any other alternative.
std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// The first reading decides whether a start or stop is sent at all; later readings make up the
// wait. A target already reached, or a start already pending, sends nothing.
TEST(ServiceState, SendsOnlyWhatIsNeededAndWaitsForTheTarget) {
    struct Case {
        bool running;
        std::deque<ServiceStatusReading> states;
        std::uint32_t send_answer;
        std::string text;
        std::vector<std::string> log;
    };
    // Example: {true, {Stopped, StartPending, Running}} sends start once, then polls through the
    // pending reading until Running, giving "ok" and the log {open, start}.
    const Case cases[] = {
        {true, {{kServiceRunning, 0}}, 0, "ok", {"open Spooler 20"}},
        {false, {{kServiceStopped, 0}}, 0, "ok", {"open Spooler 36"}},
        {true, {{kServiceStartPending, 0}, {kServiceStartPending, 0}, {kServiceRunning, 0}}, 0, "ok", {"open Spooler 20"}},
        {true, {{kServiceStopped, 0}, {kServiceStartPending, 0}, {kServiceRunning, 0}}, 0, "ok", {"open Spooler 20", "start"}},
        {false, {{kServiceRunning, 0}, {kServiceStopped, 0}}, 0, "ok", {"open Spooler 36", "stop"}},
        // Windows' "already running" and "not active" answers count as sent.
        {true, {{kServiceStopped, 0}, {kServiceRunning, 0}}, kErrorServiceAlreadyRunning, "ok", {"open Spooler 20", "start"}},
        {false, {{kServiceRunning, 0}, {kServiceStopped, 0}}, kErrorServiceNotActive, "ok", {"open Spooler 36", "stop"}},
        {true, {{kServiceStopped, 0}}, 1058, "error 1058", {"open Spooler 20", "start"}},
        // Stopped again while starting.
        {true, {{kServiceStopped, 0}, {kServiceStartPending, 0}, {kServiceStopped, 1067}}, 0,
         "Service reported state 1 and exit code 1067", {"open Spooler 20", "start"}},
    };
    // A fresh fake for each case, so no log or clock carries over.
    for (const Case& c : cases) {
        FakeServices services;
        services.states = c.states;
        services.send_answer = c.send_answer;
        // With a send answer of 1058, the only queued state (Stopped) repeats, but the error is
        // returned without waiting on it.
        EXPECT_EQ(text(set_service_state_command(services, "Spooler", c.running)), c.text);
        EXPECT_EQ(services.log, c.log);
    }
}

// The queue ends on StopPending, which repeats forever, so only the fake clock can end the wait.
TEST(ServiceState, AServiceStuckPendingEndsAfterThirtySeconds) {
    FakeServices services;
    services.states = {{kServiceRunning, 0}, {kServiceStopPending, 0}};
    // The wait is over once the elapsed time reaches kServiceStateWait, and it may overshoot by at
    // most one poll interval, because the clock moves in whole sleeps.
    EXPECT_EQ(text(set_service_state_command(services, "Spooler", false)), kServiceWaitTimedOut);
    EXPECT_GE(services.elapsed, kServiceStateWait);
    EXPECT_LE(services.elapsed, kServiceStateWait + kServicePollInterval);
}

// Only the exact lowercase words map: auto to 2, manual to 3 and disabled to 4. A different case,
// a leading space or an unknown word gives nullopt.
TEST(ServiceStartType, ExactWordsOnly) {
    const std::pair<const char*, std::optional<std::uint32_t>> words[] = {
        {"auto", 2}, {"manual", 3}, {"disabled", 4}, {"Disabled", std::nullopt}, {" auto", std::nullopt}, {"boot", std::nullopt}};
    for (auto [word, value] : words) EXPECT_EQ(service_start_type_value(word), value) << word;

    FakeServices services;
    // An unknown word is refused before the service is opened, which is why the log stays empty.
    EXPECT_EQ(text(set_service_start_type(services, "Fax", "Manual")), "Invalid service start type");
    EXPECT_TRUE(services.log.empty());
    EXPECT_EQ(text(set_service_start_type(services, "Fax", "disabled")), "ok");
    // A start-type change opens with access 2 and then writes the mapped value, 4 for "disabled".
    EXPECT_EQ(services.log, (std::vector<std::string>{"open Fax 2", "start type 4"}));

    FakeServices missing;
    missing.open_failure = "The specified service does not exist as an installed service. (0x80070424)";
    // The open failure is returned word for word, with no prefix added.
    EXPECT_EQ(text(set_service_start_type(missing, "Nope", "auto")), *missing.open_failure);
}

// The folder is everything before the last backslash and the name is everything after it; a task
// in the root keeps "\\" as its folder.
TEST(TaskPaths, CutAtTheLastBackslash) {
    struct Case {
        const char* path;
        std::optional<TaskPathParts> parts;
    };
    // Spaces in the folder or the name are kept. A trailing backslash, the bare root or a path
    // with no backslash has no name, so the result is nullopt.
    const Case cases[] = {
        {"\\MyTask", TaskPathParts{"\\", "MyTask"}},
        {"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", TaskPathParts{"\\Microsoft\\Windows\\Defrag", "ScheduledDefrag"}},
        {"\\Folder With Space\\ Task ", TaskPathParts{"\\Folder With Space", " Task "}},
        {"\\Folder\\", std::nullopt},
        {"\\", std::nullopt},
        {"NoBackslash", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(split_task_path(c.path), c.parts) << c.path;
}

}  // namespace
}  // namespace zel_helper
