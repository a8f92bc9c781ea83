/*
 * Tests the job executor and the unbounded channel through what callers can observe. Each job goes
 * to run_blocking with a callback that receives a JobResult, which holds either a value or an
 * error text naming the job's id. The Answers collector gathers these callbacks from worker
 * threads under a mutex, and lets the test wait until a given number has arrived. The channel
 * tests send from several threads, then check delivery, when the channel counts as finished, the
 * notify hook, and how senders learn that the receiver has closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ui/channel.h"
#include "ui/executor.h"

using namespace ui;
using namespace std::chrono_literals;

namespace {

// Collects answers; each job must answer exactly once.
struct Answers {
  std::mutex m;
  std::condition_variable cv;
  std::vector<JobResult<int>> results;
  // Pushing and notifying under the same lock that wait_for holds means a waiter never misses an
  // answer that arrives between its check and its sleep.
  void add(JobResult<int> r) {
    std::lock_guard lock(m);
    results.push_back(std::move(r));
    cv.notify_all();
  }
  // Waits at most 10 s. A timeout fails the assertion, which returns from this helper only, so the
  // caller's own checks still run and report the shortfall.
  void wait_for(std::size_t n) {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return results.size() >= n; }));
  }
};

TEST(Executor, RunsEveryJobAndAnswersOnceWithItsValueOrFailureText) {
  Executor ex(2);
  Answers answers;
  std::vector<std::uint64_t> ids;
  // run_blocking returns the job's id, which is kept so the expected failure texts below can name
  // each job.
  ids.push_back(run_blocking([] { return 7; }, [&](JobResult<int> r) { answers.add(std::move(r)); }, ex));
  ids.push_back(run_blocking([]() -> int { throw std::runtime_error("disk gone"); },
                             [&](JobResult<int> r) { answers.add(std::move(r)); }, ex));
  // A thrown value that is not a std::exception gives a text with no message part: just "job N
  // failed".
  ids.push_back(run_blocking([]() -> int { throw 42; }, [&](JobResult<int> r) { answers.add(std::move(r)); }, ex));
  answers.wait_for(3);
  // Pausing after the third answer gives a duplicate answer time to arrive, so the size check can
  // catch a job that answered twice.
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(answers.results.size(), 3u);
  std::vector<std::string> texts;
  int values = 0;
  for (auto& r : answers.results) {
    // A JobResult tests true when it holds a value. Only the first job does, so the sum must be
    // exactly 7.
    if (r) values += r.value();
    else texts.push_back(r.error());
  }
  EXPECT_EQ(values, 7);
  // Two workers can finish in either order, so both lists are sorted before they are compared.
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected{"job " + std::to_string(ids[1]) + " failed with message \"disk gone\"",
                                    "job " + std::to_string(ids[2]) + " failed"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

TEST(Executor, JobsDroppedAtShutdownAnswerAsCancelled) {
  auto ex = std::make_unique<Executor>(1, 1);  // one blocking thread: the second job must queue
  Answers answers;
  std::promise<void> started, release;
  auto release_f = release.get_future().share();
  // The first job signals that it has started and then blocks on the shared future, keeping the
  // single blocking thread busy.
  run_blocking([&, release_f] { started.set_value(); release_f.wait(); return 1; },
               [&](JobResult<int> r) { answers.add(std::move(r)); }, *ex);
  auto queued = run_blocking([] { return 2; }, [&](JobResult<int> r) { answers.add(std::move(r)); }, *ex);
  // Waiting here ensures the first job is running, not queued, when the executor is destroyed.
  started.get_future().wait();
  // The release comes 200 ms later, while the executor's destructor is already under way.
  std::thread releaser([&] {
    std::this_thread::sleep_for(200ms);
    release.set_value();
  });
  ex.reset();
  releaser.join();
  ASSERT_EQ(answers.results.size(), 2u);
  // The queued job's cancellation is recorded first, so it was answered while the running job was
  // still blocked.
  EXPECT_EQ(answers.results[0].error(), "job " + std::to_string(queued) + " was cancelled");
  EXPECT_EQ(answers.results[1].value(), 1);
}

TEST(Executor, SizesWorkersToTheProcessorsAndEntersItsContext) {
  Executor ex;
  // hardware_concurrency may return 0, so the expected count is clamped to at least one worker.
  EXPECT_EQ(ex.worker_count(), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(Executor::current(), nullptr);
  // enter and block_on both run the callable with current() pointing at this executor. Outside
  // them, current() is null.
  EXPECT_EQ(ex.enter([] { return Executor::current(); }), &ex);
  EXPECT_EQ(ex.block_on([] { return Executor::current(); }), &ex);
  // An exception thrown by the callable is rethrown from block_on to the caller.
  EXPECT_THROW(ex.block_on([]() -> int { throw std::logic_error("x"); }), std::logic_error);
}

TEST(Channel, SendersOnManyThreadsNeverBlockAndAllValuesArrive) {
  auto [tx, rx] = unbounded_channel<int>();
  std::atomic<int> notified{0};
  rx.set_notify([&] { ++notified; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([tx = tx, t] {
      // Thread t sends t*1000 to t*1000+999, so together the threads send each value from 0 to
      // 3999 exactly once.
      for (int i = 0; i < 1000; ++i) EXPECT_TRUE(tx.send(t * 1000 + i));
    });
  for (auto& t : threads) t.join();
  long sum = 0;
  int count = 0;
  while (auto v = rx.try_recv()) {
    sum += *v;
    ++count;
  }
  EXPECT_EQ(count, 4000);
  // The sum of 0 through 3999 is 3999 × 4000 / 2 = 7,998,000, so a lost or duplicated value
  // changes the total.
  EXPECT_EQ(sum, 3999L * 4000 / 2);
  EXPECT_FALSE(rx.is_finished());  // `tx` itself is still alive
  int before = notified;
  { auto gone = std::move(tx); }
  EXPECT_TRUE(rx.is_finished());
  EXPECT_EQ(notified, before + 1);  // the last sender leaving wakes the reader
}

// The owner of a hook frees what it uses as soon as it has cleared the hook (a waiting test's
// stack, a closed window): clearing it must wait for a run already under way.
TEST(Channel, AClearedHookHasFinishedRunningAndIsNotCalledAgain) {
  // Each pass runs the same checks, ending the hook once by destroying the receiver and once by
  // clearing the hook.
  for (bool drop_receiver : {false, true}) {
    SCOPED_TRACE(drop_receiver ? "receiver dropped" : "hook cleared");
    auto [tx, rx] = unbounded_channel<int>();
    std::optional<Receiver<int>> receiver(std::move(rx));
    std::atomic<int> calls{0};
    std::atomic<bool> finished{false};
    // Only the first call sleeps, so the clearing below happens while that call is still running.
    receiver->set_notify([&] {
      if (++calls == 1) {
        std::this_thread::sleep_for(100ms);
        finished = true;
      }
    });
    std::thread sender([tx = std::move(tx)] { (void)tx.send(1); });
    while (calls == 0) std::this_thread::yield();
    if (drop_receiver) receiver.reset();
    else receiver->set_notify({});
    // finished can only be true here if the reset or the clearing blocked until the running call
    // returned.
    EXPECT_TRUE(finished);
    const int seen = calls;
    sender.join();  // its last sender leaving would ping again
    // The count must not change after the receiver's hook has been ended.
    EXPECT_EQ(calls, seen);
  }
}

TEST(Channel, SenderLearnsThatTheReceiverIsGone) {
  auto [tx, rx] = unbounded_channel<std::string>();
  // send succeeds while the receiver is alive, even though the value is never read.
  EXPECT_TRUE(tx.send("kept"));
  EXPECT_FALSE(tx.is_closed());
  { auto dropped = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  // Once the receiver is gone, is_closed reports it and send returns false.
  EXPECT_FALSE(tx.send("lost"));
}

}  // namespace
