#pragma once
// The process-wide runtime: a worker pool sized to the processors for short tasks and a blocking
// pool for jobs that may wait on the system. `run_blocking` gives every job exactly one answer.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

class Executor {
 public:
  // `workers` 0 means one per logical processor.
  explicit Executor(std::size_t workers = 0, std::size_t max_blocking = 512);
  ~Executor();  // runs no queued work: queued jobs are dropped (and answered as cancelled)
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // The one runtime of the process: created on first use, never destroyed.
  static Executor& global();
  // The runtime whose context the calling thread is in (its pools' threads and `enter`), or null.
  static Executor* current();

  void spawn(std::function<void()> task);           // detached, on the worker pool
  void spawn_blocking(std::function<void()> job);   // detached, on the blocking pool
  std::size_t worker_count() const { return workers_.threads.size(); }

  // Runs `f` on this thread with the runtime made current.
  template <class F>
  decltype(auto) enter(F&& f) {
    Scope scope(this);
    return std::forward<F>(f)();
  }

  // Runs `f` on the worker pool and waits for its result (inline when already on a worker);
  // an exception thrown by `f` is rethrown here.
  template <class F>
  auto block_on(F f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (on_worker()) return f();
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> value;
    std::exception_ptr error;
    spawn([&] {
      try {
        if constexpr (std::is_void_v<R>) {
          f();
          value.emplace();
        } else {
          value.emplace(f());
        }
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(m);
      finished = true;
      cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished; });
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) return std::move(*value);
  }

 private:
  struct Scope {
    explicit Scope(Executor* e);
    ~Scope();
    Executor* previous;
  };
  struct Pool {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> threads;
    std::size_t idle = 0;
    bool stop = false;
  };
  bool on_worker() const;  // the calling thread is one of this runtime's workers
  void run(Pool& pool, bool worker);

  Pool workers_, blocking_;
  std::size_t max_blocking_;
};

// ---- run_blocking ---------------------------------------------------------------------------------
// What a failed job answers: "job 7 failed with message \"boom\"", "job 7 failed" (a failure
// without a message), or "job 7 was cancelled" (dropped before it ran).
std::string job_failure_text(std::uint64_t job_id, std::optional<std::string_view> message);
std::string job_cancelled_text(std::uint64_t job_id);
std::uint64_t next_job_id();

// A job's value, or the text of its failure.
template <class T>
class JobResult {
 public:
  static JobResult ok(T value) {
    JobResult r;
    r.value_.emplace(std::move(value));
    return r;
  }
  static JobResult failed(std::string text) {
    JobResult r;
    r.error_ = std::move(text);
    return r;
  }
  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <class F>
using JobValue = std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, std::monostate,
                                    std::invoke_result_t<F>>;

// Runs `job` on the blocking pool and calls `done` exactly once with its result, on the pool
// thread (or on the dropping thread when the job is cancelled). A job that throws answers its
// failure text. Returns the job's id.
template <class F, class Done>
std::uint64_t run_blocking(F job, Done done, Executor& executor = Executor::global()) {
  using T = JobValue<F>;
  struct Once {
    Once(std::uint64_t i, F j, Done d) : id(i), job(std::move(j)), done(std::move(d)) {}
    std::uint64_t id;
    F job;
    Done done;
    bool answered = false;
    void answer(JobResult<T> r) {
      answered = true;
      done(std::move(r));
    }
    ~Once() {
      if (!answered) done(JobResult<T>::failed(job_cancelled_text(id)));
    }
  };
  std::uint64_t id = next_job_id();
  auto once = std::make_shared<Once>(id, std::move(job), std::move(done));
  executor.spawn_blocking([once]() mutable {
    std::optional<JobResult<T>> result;
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        once->job();
        result = JobResult<T>::ok(std::monostate{});
      } else {
        result = JobResult<T>::ok(once->job());
      }
    } catch (const std::exception& e) {
      result = JobResult<T>::failed(job_failure_text(once->id, e.what()));
    } catch (...) {
      result = JobResult<T>::failed(job_failure_text(once->id, std::nullopt));
    }
    once->answer(std::move(*result));
    once.reset();
  });
  return id;
}

}  // namespace ui
