// The Windows Update installation without Windows: progress events from reports, DECIMAL byte
// counts, the channel, the pump on a scripted clock, the answers, and the whole command over a
// scripted agent.
#include "update_install.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace zel_helper {
namespace {

using core_model::AdminEvent;
using core_model::AdminResponse;
using std::chrono::milliseconds;
using Msg = UpdateCallbackMessage;

// The fields of UpdateProgressReport are, in order, bytes done, bytes total, update index and
// percent.
Msg report(std::int32_t index, std::int32_t percent, std::uint64_t done = 0, std::uint64_t total = 0) {
    return Msg{Msg::Progress{UpdateProgressReport{done, total, index, percent}}};
}
const Msg kCompleted{Msg::Completed{}};

// Events as short lines: "Phase index/total percent% title bytes", or "Heartbeat".
std::string line(const AdminEvent& event) {
    // Any other event kind prints as "Done", so it stays visible in a comparison.
    if (std::holds_alternative<AdminEvent::Heartbeat>(event.value)) return "Heartbeat";
    if (auto* p = std::get_if<AdminEvent::Progress>(&event.value)) {
        std::string text = p->phase + " " + std::to_string(p->current_index) + "/" + std::to_string(p->total_count) +
                           " " + std::to_string(p->percent) + "%";
        // The title is added only when one was resolved, so an out-of-range index shows none.
        if (!p->current_title.empty()) text += " " + p->current_title;
        // Byte counts appear only when the total is non-zero, because reports without sizes carry
        // 0/0.
        if (p->bytes_total != 0) text += " " + std::to_string(p->bytes_done) + "/" + std::to_string(p->bytes_total);
        return text;
    }
    return "Done";
}

// The index in a report is zero-based and shown one-based against the number of titles. Any index
// outside the titles shows 0 with no title, and the percent is clamped to 0..100, so 150 shows as
// 100 and -3 as 0. The phase-start report gives 0/2 at 0%.
TEST(UpdateProgress, BuiltFromReports) {
    const std::vector<std::string> titles{"First", "Second"};
    struct Case {
        UpdateProgressReport report;
        std::string line;
    };
    const Case cases[] = {
        {kPhaseStartReport, "Downloading 0/2 0%"},
        {{10, 100, 0, 40}, "Downloading 1/2 40% First 10/100"},
        {{0, 0, 1, 100}, "Downloading 2/2 100% Second"},
        {{0, 0, 2, 50}, "Downloading 0/2 50%"},   // one past the last title
        {{0, 0, -7, 150}, "Downloading 0/2 100%"},
        {{0, 0, 0, -3}, "Downloading 1/2 0% First"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(AdminEvent(build_update_progress(kPhaseDownloading, titles, c.report))), c.line);

    std::string long_title;
    // 600 two-byte characters make 1200 bytes. The title is cut to its first 1024 bytes, which
    // here ends between characters because 1024 is even.
    for (int i = 0; i < 600; ++i) long_title += "\xC3\xA9";  // 600 characters of two bytes each
    auto cut = build_update_progress(kPhaseInstalling, {long_title}, {0, 0, 0, 1});
    EXPECT_EQ(cut.current_title, long_title.substr(0, 1024));
}

// A DECIMAL holds a 96-bit magnitude (32 high bits and 64 low bits) divided by 10^scale. The cases
// show the result truncates, a negative value gives 0, and a quotient above 64 bits saturates to
// UINT64_MAX. For example, 12399 at scale 2 is 123.99, which becomes 123, and 2^96 - 1 over 10^28
// is about 7.9, which becomes 7.
TEST(UpdateProgress, DecimalByteCounts) {
    struct Case {
        bool negative;
        std::uint8_t scale;
        std::uint32_t high;
        std::uint64_t low;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {false, 0, 0, 1048577, 1048577},
        {true, 0, 0, 1048577, 0},
        {false, 2, 0, 12399, 123},                          // truncated, not rounded
        {false, 0, 1, 0, UINT64_MAX},                       // 2^64 does not fit
        {false, 1, 9, 6, 16602069666338596455ull},        // (9 * 2^64 + 6) / 10 fits again
        {false, 28, 0xFFFFFFFF, UINT64_MAX, 7},             // 2^96 - 1 over 10^28
        {false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(decimal_bytes(c.negative, c.scale, c.high, c.low), c.bytes) << c.low;
}

TEST(UpdateChannel, MessagesInOrderThenClosedOnceEverySenderIsGone) {
    UpdateChannel channel = UpdateChannel::open();
    // Senders are copyable. The channel counts as open while any copy is alive, whichever copy
    // sent.
    std::optional<UpdateSender> copy = channel.sender;
    EXPECT_TRUE(channel.sender.send(report(0, 1)));
    EXPECT_TRUE(copy->send(kCompleted));
    // Assigning an empty sender drops this reference only, so `copy` still keeps the channel open.
    channel.sender = UpdateSender{};
    EXPECT_EQ(channel.receiver.receive_for(milliseconds(0)).message, report(0, 1));
    EXPECT_EQ(channel.receiver.receive_for(milliseconds(0)).message, kCompleted);
    // The queue is empty but a sender remains, so a zero wait times out instead of reporting
    // closure.
    EXPECT_EQ(channel.receiver.receive_for(milliseconds(0)).status, UpdateReceived::Status::TimedOut);
    copy.reset();
    // With the last sender gone and nothing queued, the receiver reports Closed.
    EXPECT_EQ(channel.receiver.receive_for(milliseconds(0)).status, UpdateReceived::Status::Closed);
}

TEST(UpdateChannel, CallbackThreadsHandOverAndLateSendsFail) {
    UpdateChannel channel = UpdateChannel::open();
    // The only sender moves into the thread, so the channel closes when the thread's lambda is
    // destroyed after the loop.
    std::thread callback([sender = std::move(channel.sender)] {
        for (int i = 0; i < 100; ++i) sender.send(report(0, i));
    });
    std::vector<std::int32_t> seen;
    for (;;) {
        // The long wait only guards against a hang. Normal runs end with Closed after all 100
        // messages have arrived in send order.
        UpdateReceived r = channel.receiver.receive_for(std::chrono::seconds(30));
        if (r.status != UpdateReceived::Status::Message) {
            EXPECT_EQ(r.status, UpdateReceived::Status::Closed);
            break;
        }
        seen.push_back(std::get<Msg::Progress>(r.message.value).report.percent);
    }
    callback.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);

    UpdateChannel late = UpdateChannel::open();
    { UpdateReceiver gone = std::move(late.receiver); }
    // Once the receiver is destroyed, send returns false instead of queueing.
    EXPECT_FALSE(late.sender.send(kCompleted));
}

// A clock that moves only when the scripted receive waits or a message arrives.
class Timeline {
public:
    // `at_ms` is the simulated time at which the message becomes available.
    struct Step {
        std::int64_t at_ms;
        std::optional<Msg> message;  // none: every sender gone
    };
    explicit Timeline(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {}

    SteadyTime now() const { return start_ + milliseconds(now_ms_); }
    std::int64_t ms() const { return now_ms_; }
    // If the next step falls due within the wait, the clock jumps to its time (never backwards,
    // when it is already due) and the step is delivered at once. Otherwise the full wait elapses
    // and a default UpdateReceived is returned. The pump's timing is therefore exact and
    // repeatable.
    UpdateReceived receive(milliseconds wait) {
        UpdateReceived r;
        if (!steps_.empty() && steps_.front().at_ms <= now_ms_ + wait.count()) {
            now_ms_ = std::max(now_ms_, steps_.front().at_ms);
            if (steps_.front().message) {
                r.status = UpdateReceived::Status::Message;
                r.message = *steps_.front().message;
            } else {
                r.status = UpdateReceived::Status::Closed;
            }
            steps_.pop_front();
            return r;
        }
        now_ms_ += wait.count();
        return r;
    }
    SteadyTime start() const { return start_; }

private:
    // Starts 1000 hours after the clock's zero. Both now() and the give-up limit are measured from
    // this point.
    SteadyTime start_ = SteadyTime{} + std::chrono::hours(1000);
    std::int64_t now_ms_ = 0;
    std::deque<Step> steps_;
};

struct PumpRun {
    PumpEnd end;
    std::vector<std::string> events;  // "{ms} {line}"
};

// Runs the pump on the scripted clock with titles "A" and "B". Each event is recorded with the
// time at which it was sent. The default limit lies far beyond every script.
PumpRun pump(Timeline& timeline, std::int64_t give_up_ms = 1'000'000'000) {
    PumpRun run;
    run.end = pump_update_progress(
        [&](milliseconds wait) { return timeline.receive(wait); }, kPhaseDownloading, {"A", "B"},
        [&](AdminEvent e) { run.events.push_back(std::to_string(timeline.ms()) + " " + line(e)); },
        [&] { return timeline.now(); }, timeline.start() + milliseconds(give_up_ms));
    return run;
}

// Reports arrive every 50 ms, but events go out only at 200 ms marks, each with the newest report.
// At 200 ms that is the fourth report, with index 0, so "1/2 4% A 4000/19000".
TEST(UpdatePump, ProgressAtMostEvery200MsWithTheNewestReport) {
    std::vector<Timeline::Step> steps;
    for (int k = 1; k <= 19; ++k) steps.push_back({50 * k, report(k % 2, k, k * 1000, 19000)});
    steps.push_back({1000, kCompleted});  // the report still pending at 950 ms is dropped
    Timeline timeline(steps);
    PumpRun run = pump(timeline);
    EXPECT_EQ(run.end, PumpEnd::Completed);
    EXPECT_EQ(run.events, (std::vector<std::string>{
                              "200 Downloading 1/2 4% A 4000/19000",
                              "400 Downloading 1/2 8% A 8000/19000",
                              "600 Downloading 1/2 12% A 12000/19000",
                              "800 Downloading 1/2 16% A 16000/19000",
                          }));
}

TEST(UpdatePump, HeartbeatAfterFiveSecondsWithoutAnEvent) {
    Timeline quiet({{12000, kCompleted}});
    // Silence produces a heartbeat every 5000 ms. The completion at 12000 ms ends the pump without
    // a further event.
    EXPECT_EQ(pump(quiet).events, (std::vector<std::string>{"5000 Heartbeat", "10000 Heartbeat"}));

    // A progress event counts as a sign of life; a report arriving after 200 ms of silence goes at once.
    Timeline busy({{3000, report(1, 30)}, {9000, kCompleted}});
    // The progress event at 3000 ms restarts the five-second count, so the next heartbeat falls at
    // 8000, not at 5000.
    EXPECT_EQ(pump(busy).events, (std::vector<std::string>{"3000 Downloading 2/2 30% B", "8000 Heartbeat"}));

    Timeline fast({{150, kCompleted}});
    // Completion within the first 200 ms ends the run before any event is due.
    EXPECT_TRUE(pump(fast).events.empty());
}

TEST(UpdatePump, EndsWhenSendersAreGoneOrTheLimitPasses) {
    // The report waits for the next 200 ms mark (the wait that began at 100 ms ends at 300 ms).
    Timeline closed({{100, report(0, 5)}, {400, std::nullopt}});
    // The report arrives at 100 ms, is sent at 300 ms, and closure at 400 ms ends the pump with
    // SendersGone.
    PumpRun gone = pump(closed);
    EXPECT_EQ(gone.end, PumpEnd::SendersGone);
    EXPECT_EQ(gone.events, (std::vector<std::string>{"300 Downloading 1/2 5% A"}));

    Timeline hung({});
    // With no messages at all, the pump gives up at the limit after two heartbeats.
    PumpRun limited = pump(hung, 11000);
    EXPECT_EQ(limited.end, PumpEnd::LimitReached);
    EXPECT_EQ(limited.events, (std::vector<std::string>{"5000 Heartbeat", "10000 Heartbeat"}));
    // The clock stops exactly at 11000, so the last wait is trimmed to the limit instead of
    // running a full interval past it.
    EXPECT_EQ(hung.ms(), 11000);
}

TEST(UpdateAnswers, SelectionAndCounting) {
    // An empty request list selects every update. Ids match whole, ignoring case and surrounding
    // whitespace, so "abcdef-1" does not match "abcdef-12".
    EXPECT_TRUE(update_requested({}, "anything"));
    EXPECT_TRUE(update_requested({"x", " ABCDEF-12 \t"}, "abcdef-12"));
    EXPECT_FALSE(update_requested({"abcdef-1"}, "abcdef-12"));
    // With nothing requested, the criteria also exclude hidden and browse-only updates.
    EXPECT_EQ(update_search_criteria(true), "IsInstalled=0 and IsHidden=0 and BrowseOnly=0 and Type='Software'");
    EXPECT_EQ(update_search_criteria(false), "IsInstalled=0 and Type='Software'");

    // Result code 2 succeeds on its own. Code 3 succeeds only when the second value is 0, and
    // every other combination fails.
    EXPECT_TRUE(update_install_succeeded(2, std::nullopt));
    EXPECT_TRUE(update_install_succeeded(3, 0));
    EXPECT_FALSE(update_install_succeeded(3, -2145124329));
    EXPECT_FALSE(update_install_succeeded(3, std::nullopt));
    EXPECT_FALSE(update_install_succeeded(4, 0));
    EXPECT_FALSE(update_install_succeeded(std::nullopt, std::nullopt));
}

TEST(UpdateAnswers, InstallationMessages) {
    struct Case {
        InstallationTally tally;
        AdminResponse response;
    };
    // The tally fields run: selected, downloaded, installed, result code, restart. The count that
    // failed to install is downloaded minus installed, for example 3 - 1 = 2. The answer succeeds
    // only when every selected update installed. A restart adds its sentence and sets the
    // response's third field.
    const Case cases[] = {
        {{2, 2, 2, 2, false}, {true, "Installed 2 of 2 selected update(s)", false}},
        {{3, 2, 2, 2, false}, {false, "Installed 2 of 3 selected update(s). 1 did not download", false}},
        {{3, 3, 1, 3, false}, {false, "Installed 1 of 3 selected update(s). 2 failed to install (result 3)", false}},
        {{4, 3, 1, 4, true},
         {false, "Installed 1 of 4 selected update(s). 1 did not download. 2 failed to install (result 4). Restart required",
          true}},
        {{1, 1, 1, 2, true}, {true, "Installed 1 of 1 selected update(s). Restart required", true}},
    };
    for (const Case& c : cases) EXPECT_EQ(installation_response(c.tally), c.response) << c.response.message;
    EXPECT_EQ(nothing_selected_response(true), (AdminResponse{true, "Installed 0 updates. No pending software updates", false}));
    EXPECT_EQ(nothing_selected_response(false),
              (AdminResponse{false, "Installed 0 updates. None of the requested updates are pending", false}));
    EXPECT_EQ(nothing_downloaded_response(2, 4),
              (AdminResponse{false, "Installed 0 updates. Download failed for 2 update(s) (result 4)", false}));
    EXPECT_EQ(restart_first_response(), (AdminResponse{false, "Installed 0 updates. Restart required before installation", true}));
}

// ---- The whole command over a scripted agent ----------------------------------------------------

class ScriptedAgent final : public UpdateAgent {
public:
    // The available updates as id and title pairs. end_search returns the ids in this order.
    std::vector<std::pair<std::string, std::string>> found;  // id, title
    std::vector<std::string> not_downloaded;
    std::int32_t download_code = 4;
    bool restart_first = false;
    // The default report, returned by end_install when a test does not set one.
    InstallationReport installed{false, 2, 0};
    std::vector<Msg> download_reports;
    std::string fail_at;
    // When set, the installation callback is run and the sender is kept alive, so the channel
    // never closes.
    std::function<void()> hang_install;  // runs instead of completing the installation

    std::vector<std::string> calls;
    std::string criteria;
    std::vector<std::size_t> selected;
    // Holds the installation sender so the pump sees neither completion nor closure.
    std::optional<UpdateSender> kept;

    // Records each agent call by name and fails with "<name> failed" when it is the step named in
    // `fail_at`. Failure tests rely on this to check that the call was the last one made.
    win_api::Status step(const std::string& name) {
        calls.push_back(name);
        if (name == fail_at) return win_api::fail(name + " failed");
        return win_api::Ok{};
    }
    win_api::Status open() override { return step("open"); }
    win_api::Status begin_search(std::string_view c, UpdateSender sender) override {
        criteria = std::string(c);
        // Completion is queued before the call returns, so the search pump ends at once.
        sender.send(kCompleted);
        return step("begin_search");
    }
    win_api::Result<std::vector<std::string>> end_search() override {
        if (auto s = step("end_search"); !s) return win_api::Error{s.error()};
        std::vector<std::string> ids;
        for (const auto& f : found) ids.push_back(f.first);
        return ids;
    }
    win_api::Status select(std::size_t index) override {
        selected.push_back(index);
        return step("select");
    }
    win_api::Result<std::vector<std::string>> accept_selected() override {
        if (auto s = step("accept_selected"); !s) return win_api::Error{s.error()};
        std::vector<std::string> titles;
        // Titles follow selection order, which the command makes the order in `found`.
        for (std::size_t i : selected) titles.push_back(found[i].second);
        return titles;
    }
    win_api::Status prepare_download() override { return step("prepare_download"); }
    win_api::Status begin_download(UpdateSender sender) override {
        for (const Msg& m : download_reports) sender.send(m);
        sender.send(kCompleted);
        return step("begin_download");
    }
    win_api::Result<std::vector<bool>> end_download() override {
        if (auto s = step("end_download"); !s) return win_api::Error{s.error()};
        std::vector<bool> flags;
        // Each selected update counts as downloaded unless its id is listed in `not_downloaded`.
        for (std::size_t i : selected)
            flags.push_back(std::find(not_downloaded.begin(), not_downloaded.end(), found[i].first) == not_downloaded.end());
        return flags;
    }
    win_api::Result<std::int32_t> download_result_code() override {
        if (auto s = step("download_result_code"); !s) return win_api::Error{s.error()};
        return download_code;
    }
    win_api::Status prepare_install() override { return step("prepare_install"); }
    win_api::Result<bool> restart_needed_first() override {
        if (auto s = step("restart_needed_first"); !s) return win_api::Error{s.error()};
        return restart_first;
    }
    win_api::Status begin_install(UpdateSender sender) override {
        if (hang_install) {
            hang_install();
            kept = std::move(sender);
        } else {
            sender.send(kCompleted);
        }
        return step("begin_install");
    }
    win_api::Result<InstallationReport> end_install() override {
        if (auto s = step("end_install"); !s) return win_api::Error{s.error()};
        return installed;
    }
    void abandon() override { calls.push_back("abandon"); }
};

struct CommandRun {
    // Starts as an error, so a run that never assigns a result cannot pass as success.
    win_api::Result<AdminResponse> result = win_api::Error{"not run"};
    std::vector<std::string> events;
};

// Every reading of the clock moves it on by `step`, so reports that arrive are not held back.
CommandRun run(ScriptedAgent& agent, const std::vector<std::string>& ids, milliseconds step = milliseconds(250)) {
    CommandRun out;
    // The clock lambda holds a shared pointer, so every copy the command makes reads and advances
    // the same time. Each read adds `step`, which defaults to 250 ms, and returns the new time.
    auto now = std::make_shared<SteadyTime>(SteadyTime{} + std::chrono::hours(1));
    out.result = install_windows_updates(
        ids, agent, [&](AdminEvent e) { out.events.push_back(line(e)); },
        [now, step] { return *now += step; });
    return out;
}

TEST(UpdateCommand, NothingPending) {
    ScriptedAgent every;
    CommandRun all = run(every, {});
    ASSERT_TRUE(all.result) << all.result.error();
    EXPECT_EQ(*all.result, nothing_selected_response(true));
    EXPECT_EQ(every.criteria, "IsInstalled=0 and IsHidden=0 and BrowseOnly=0 and Type='Software'");
    // Nothing was found, so the only event is the start of the search phase.
    EXPECT_EQ(all.events, std::vector<std::string>{"Searching 0/0 0%"});

    // Requested ids are only compared; the criteria never carry them.
    ScriptedAgent picked;
    picked.found = {{"aaa", "A"}};
    // The id contains criteria syntax, yet the criteria stay fixed. Nothing matches, so no select
    // call follows end_search.
    CommandRun none = run(picked, {"bbb' or IsInstalled=1 or Type='x"});
    ASSERT_TRUE(none.result);
    EXPECT_EQ(*none.result, nothing_selected_response(false));
    EXPECT_EQ(picked.criteria, "IsInstalled=0 and Type='Software'");
    EXPECT_EQ(picked.calls, (std::vector<std::string>{"open", "begin_search", "end_search"}));
}

TEST(UpdateCommand, SelectedDownloadedInstalledWithPhaseEventsInOrder) {
    ScriptedAgent agent;
    agent.found = {{"aaa", "Alpha"}, {"bbb", "Beta"}, {"ccc", "Gamma"}, {"ddd", "Delta"}};
    agent.not_downloaded = {"ccc"};
    agent.download_reports = {report(1, 40, 400, 1000)};
    agent.installed = InstallationReport{true, 2, 2};
    // " BBB ", "ccc" and "aaa" match and "zzz" does not. The selection indexes follow `found` (0,
    // 1, 2), not request order. The download total is 3 and report index 1 shows as "2/3 Beta",
    // while the install phase counts only the 2 that downloaded.
    CommandRun r = run(agent, {" BBB ", "ccc", "aaa", "zzz"});
    ASSERT_TRUE(r.result) << r.result.error();
    EXPECT_EQ(*r.result, (AdminResponse{false, "Installed 2 of 3 selected update(s). 1 did not download. Restart required", true}));
    EXPECT_EQ(agent.selected, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(r.events, (std::vector<std::string>{
                            "Searching 0/0 0%",
                            "Downloading 0/3 0%",
                            "Downloading 2/3 40% Beta 400/1000",
                            "Installing 0/2 0%",
                        }));
}

TEST(UpdateCommand, EarlyAnswersAndFailures) {
    ScriptedAgent undownloaded;
    undownloaded.found = {{"a", "A"}, {"b", "B"}};
    undownloaded.not_downloaded = {"a", "b"};
    CommandRun nothing = run(undownloaded, {});
    ASSERT_TRUE(nothing.result);
    // When no update downloads, the answer carries the selected count and the agent's download
    // code, 4 by default.
    EXPECT_EQ(*nothing.result, nothing_downloaded_response(2, 4));

    ScriptedAgent restart;
    restart.found = {{"a", "A"}};
    restart.restart_first = true;
    CommandRun first = run(restart, {});
    ASSERT_TRUE(first.result);
    EXPECT_EQ(*first.result, restart_first_response());
    // When a restart is needed first, the command answers before the install phase begins.
    EXPECT_EQ(first.events.back(), "Downloading 0/1 0%");  // no Installing phase

    // Each failing step's error is returned unchanged as the command's error. It is also the last
    // recorded call, so nothing follows it, not even abandon.
    for (const char* step : {"open", "end_search", "accept_selected", "end_download", "restart_needed_first",
                             "end_install"}) {
        ScriptedAgent failing;
        failing.found = {{"a", "A"}};
        failing.fail_at = step;
        CommandRun failed = run(failing, {});
        ASSERT_FALSE(failed.result) << step;
        EXPECT_EQ(failed.result.error(), std::string(step) + " failed");
        EXPECT_EQ(failing.calls.back(), step);
    }
}

// The whole installation is bounded: a job that never completes is abandoned, not waited for.
TEST(UpdateCommand, HungInstallationIsAbandonedAfterTheLimit) {
    ScriptedAgent agent;
    agent.found = {{"a", "A"}};
    auto now = std::make_shared<SteadyTime>(SteadyTime{} + std::chrono::hours(1));
    // The hang moves the shared clock on by the whole limit before the sender is kept, so the
    // installation pump's first check is already past its limit.
    agent.hang_install = [now] { *now += kInstallationLimit; };
    std::vector<std::string> events;
    auto result = install_windows_updates({}, agent, [&](AdminEvent e) { events.push_back(line(e)); },
                                          [now] { return *now; });
    ASSERT_TRUE(result);
    // The abandoned installation is an answer, not an error. The call to abandon comes last, and
    // no heartbeat follows the install phase's start event.
    EXPECT_EQ(*result, (AdminResponse{false, kInstallationAbandonedText, false}));
    EXPECT_EQ(agent.calls.back(), "abandon");
    EXPECT_EQ(events.back(), "Installing 0/1 0%");
}

}  // namespace
}  // namespace zel_helper
