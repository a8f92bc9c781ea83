/*
 * Runs tasks on a fixed pool of worker threads and blocking jobs on a second pool that grows on
 * demand up to `max_blocking_` threads. Both pools share one loop, `run`, that waits on the pool's
 * condition variable, pops one job and runs it with the lock released. Each pool thread records
 * this executor as current in thread-local state, and worker threads also mark themselves so
 * `on_worker` can tell them apart. Destruction stops both pools, discards queued jobs and joins
 * every thread. Job ids and failure or cancellation text are produced here as well.
 */
#include "ui/executor.h"

#include <atomic>

namespace ui {

namespace {
thread_local Executor* t_current = nullptr;
thread_local const void* t_worker_of = nullptr;
std::atomic<std::uint64_t> g_next_job{1};
}  // namespace

Executor::Scope::Scope(Executor* e) : previous(t_current) { t_current = e; }
Executor::Scope::~Scope() { t_current = previous; }

Executor::Executor(std::size_t workers, std::size_t max_blocking) : max_blocking_(max_blocking) {
  // `hardware_concurrency` may report 0, so at least one worker is always started.
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < workers; ++i)
    workers_.threads.emplace_back([this] { run(workers_, true); });
}

Executor::~Executor() {
  for (Pool* pool : {&workers_, &blocking_}) {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(pool->mutex);
      pool->stop = true;
      dropped.swap(pool->queue);
    }
    pool->cv.notify_all();
    dropped.clear();  // outside the lock: dropping a job may answer it
  }
  // Joining waits only for running jobs: `run` checks `stop` before taking the next one.
  for (Pool* pool : {&workers_, &blocking_})
    for (auto& t : pool->threads) t.join();
}

Executor& Executor::global() {
  // Deliberately leaked: it lives until the process ends, with its threads.
  static Executor* runtime = new Executor();
  return *runtime;
}

Executor* Executor::current() { return t_current; }

// Compares against this executor's own worker pool, so workers of another executor and threads of
// the blocking pool answer false.
bool Executor::on_worker() const { return t_worker_of == &workers_; }

void Executor::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(workers_.mutex);
    if (workers_.stop) return;
    workers_.queue.push_back(std::move(task));
  }
  workers_.cv.notify_one();
}

void Executor::spawn_blocking(std::function<void()> job) {
  std::unique_lock lock(blocking_.mutex);
  if (blocking_.stop) {
    lock.unlock();
    return;  // `job` is dropped here, which answers it as cancelled
  }
  blocking_.queue.push_back(std::move(job));
  // A job never waits for a busy thread while the pool may still grow.
  if (blocking_.idle < blocking_.queue.size() && blocking_.threads.size() < max_blocking_)
    blocking_.threads.emplace_back([this] { run(blocking_, false); });
  lock.unlock();
  blocking_.cv.notify_one();
}

void Executor::run(Pool& pool, bool worker) {
  t_current = this;
  if (worker) t_worker_of = &workers_;
  std::unique_lock lock(pool.mutex);
  while (true) {
    ++pool.idle;
    // `idle` counts threads parked here; `spawn_blocking` reads it under the same mutex to decide
    // whether to add a thread.
    pool.cv.wait(lock, [&] { return pool.stop || !pool.queue.empty(); });
    --pool.idle;
    // Stop wins over a non-empty queue, so jobs still queued at shutdown are never run here.
    if (pool.stop) return;
    auto task = std::move(pool.queue.front());
    pool.queue.pop_front();
    lock.unlock();
    task();
    // Destroys the job and what it captured before the lock is taken again.
    task = nullptr;
    lock.lock();
  }
}

std::uint64_t next_job_id() { return g_next_job++; }

std::string job_failure_text(std::uint64_t job_id, std::optional<std::string_view> message) {
  // Example: id 7 with message `boom` gives `job 7 failed with message "boom"`.
  std::string text = "job " + std::to_string(job_id) + " failed";
  if (message) {
    text += " with message \"";
    text += *message;
    text += '"';
  }
  return text;
}

std::string job_cancelled_text(std::uint64_t job_id) {
  return "job " + std::to_string(job_id) + " was cancelled";
}

}  // namespace ui
