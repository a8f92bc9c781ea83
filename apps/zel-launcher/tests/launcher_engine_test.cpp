/*
 * Tests the launcher engine's app loading and its search thread using injected sources, with no
 * real system calls. load_apps is driven by AppSources callbacks: its sleep callback snapshots the
 * catalogue and ends the loop by dropping the only strong reference. The Worker fixture runs
 * search_worker on a real thread and holds the first window enumeration behind a Gate, so a test
 * can type newer queries while an older one is mid-search. Published batches are taken from the
 * ResultSlot under the fixture's lock, and a generation counter marks which query is current.
 * publish_results is also checked on its own for stale and failed publications.
 */
#include "launcher_engine.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "test_support.h"

namespace zel_launcher {
namespace {

AppEntry app(const char* name) { return make_app_entry(name, "s", AppTarget::path(std::string("C:\\") + name), 0); }

std::vector<std::string> names(const std::vector<AppEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.name);
  return out;
}

// Builds run in the fixed order; the first build shows the Start-menu apps before the slower steps;
// the thread ends once the catalogue is gone.
TEST(LoadApps, BuildOrderEarlyPublishAndWeakReference) {
  auto catalogue = std::make_shared<AppCatalog>();
  std::weak_ptr<AppCatalog> weak = catalogue;
  const std::vector<AppEntry> builtin = {app("Quorvane")};
  std::vector<std::vector<std::string>> seen_by_apps_folder;
  std::vector<std::vector<std::string>> published;
  int builds = 0;
  AppSources sources;
  // A non-null token means COM is available, so the Apps folder is enumerated.
  sources.enter_com = [] { return std::make_shared<int>(1); };
  sources.scan_start_menu = [&] {
    ++builds;
    return std::vector<AppEntry>{app(builds == 1 ? "Notepad" : "Paint")};
  };
  // Reads the live catalogue in the middle of a build: on the first build it already holds the
  // Start-menu apps plus the built-in one.
  sources.enumerate_apps_folder = [&](std::vector<AppEntry>& list) {
    std::shared_lock guard(catalogue->lock);
    seen_by_apps_folder.push_back(names(catalogue->apps));
    list.push_back(app("Calculator"));
  };
  sources.scan_app_paths = [&](std::vector<AppEntry>& list) { list.push_back(app("7zfm")); };
  // Called between builds with a 30 s pause. Resetting the only strong reference on the second
  // call makes the weak pointer expire, which ends load_apps.
  sources.sleep = [&](std::chrono::seconds pause) {
    EXPECT_EQ(pause, std::chrono::seconds(30));
    {
      std::shared_lock guard(catalogue->lock);
      published.push_back(names(catalogue->apps));
    }
    if (builds == 2) catalogue.reset();  // the engine is gone
  };
  load_apps(builtin, weak, sources);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(weak.expired());
  ASSERT_EQ(seen_by_apps_folder.size(), 2u);
  EXPECT_EQ(seen_by_apps_folder[0], (std::vector<std::string>{"Notepad", "Quorvane"}));
  // Final order: Start menu, Apps folder, built-in apps, then App Paths.
  EXPECT_EQ(published[0], (std::vector<std::string>{"Notepad", "Calculator", "Quorvane", "7zfm"}));
  // Each build starts from nothing; only the first publishes early.
  EXPECT_EQ(seen_by_apps_folder[1], published[0]);
  EXPECT_EQ(published[1], (std::vector<std::string>{"Paint", "Calculator", "Quorvane", "7zfm"}));
}

TEST(LoadApps, WithoutComTheAppsFolderIsSkipped) {
  auto catalogue = std::make_shared<AppCatalog>();
  AppSources sources;
  // A null token means COM could not be entered; the Apps-folder callback then fails the test if
  // it is called.
  sources.enter_com = [] { return std::shared_ptr<void>(); };
  sources.scan_start_menu = [] { return std::vector<AppEntry>{app("Notepad")}; };
  sources.enumerate_apps_folder = [](std::vector<AppEntry>&) { ADD_FAILURE() << "Apps folder without COM"; };
  std::vector<std::string> published;
  sources.sleep = [&](std::chrono::seconds) {
    {
      std::shared_lock guard(catalogue->lock);
      published = names(catalogue->apps);
    }
    catalogue.reset();
  };
  load_apps({app("Quorvane")}, catalogue, sources);
  EXPECT_EQ(published, (std::vector<std::string>{"Notepad", "Quorvane"}));
}

// ---- The search thread --------------------------------------------------------------------------

// A one-shot gate the test opens.
class Gate {
 public:
  void open() {
    // exchange makes open idempotent; a promise can be fulfilled only once.
    if (!opened_.exchange(true)) promise_.set_value();
  }
  void wait() { future_.wait(); }

 private:
  std::atomic<bool> opened_{false};
  std::promise<void> promise_;
  // A shared_future lets wait be called any number of times.
  std::shared_future<void> future_ = promise_.get_future().share();
};

class Worker : public ::testing::Test {
 protected:
  Worker() {
    SearchEnvironment env;
    // Each call counts itself and wakes waiters on entered. The first call alone blocks until the
    // gate opens, which keeps the first search inside its fast pass.
    env.enumerate_windows = [this] {
      std::vector<WindowEntry> windows = {{"Alpha window", 1, 2, 3}, {"Beta window", 4, 5, 6}};
      std::unique_lock guard(lock);
      ++enumerations;
      entered.notify_all();
      if (enumerations == 1) {
        guard.unlock();
        first_search_may_go.wait();  // holds the first search inside its fast pass
      }
      return windows;
    };
    env.file_checks = &checks;
    engine = make_engine({app("Alpha"), app("Beta")}, {}, create_shared_index(), MruStore{}, std::move(env));
  }
  // Stops the thread: stop makes the next publication return false, opening the gate frees a
  // blocked first search, and typing wakes the thread.
  ~Worker() override {
    // Ends the thread: the next publication fails.
    stop = true;
    first_search_may_go.open();
    type("end");
    if (thread.joinable()) thread.join();
  }

  void start() {
    thread = std::thread([this] {
      // The publish callback takes whatever batch is in the slot and records it; it returns false
      // once stop is set, which ends search_worker.
      search_worker(slot, generation, engine, [this] {
        if (stop) return false;
        std::lock_guard guard(lock);
        auto batch = take_batch(*slot);
        if (batch) batches.push_back(std::move(*batch));
        published.notify_all();
        return true;
      });
    });
  }
  // What the palette does on every change of the text.
  void type(std::string text) {
    // The generation is raised before the query is handed over, so a search in progress sees it is
    // stale.
    const std::uint64_t g = ++next;
    generation->store(g);
    hand_over_query(*slot, g, std::move(text));
  }
  template <class Pred>
  void wait_for(std::condition_variable& cv, Pred pred) {
    std::unique_lock guard(lock);
    ASSERT_TRUE(cv.wait_for(guard, std::chrono::seconds(60), pred));
  }

  std::shared_ptr<ResultSlot> slot = std::make_shared<ResultSlot>();
  std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t next = 0;
  LauncherEngine engine;
  testing::AvailableFiles checks;
  std::mutex lock;
  std::condition_variable entered, published;
  int enumerations = 0;
  std::vector<ResultBatch> batches;
  Gate first_search_may_go;
  std::atomic<bool> stop{false};
  std::thread thread;
};

TEST_F(Worker, FastTypingRunsOnlyTheFirstAndTheLastQuery) {
  start();
  type("a");
  wait_for(entered, [&] { return enumerations == 1; });
  type("al");   // replaced in the slot before the thread takes it
  type("alp");
  first_search_may_go.open();
  wait_for(published, [&] { return !batches.empty() && batches.back().final; });
  // "a" was overtaken inside its fast pass: neither of its lists was published, and its full pass
  // stopped at its first checkpoint. "al" was never searched; "alp" got both passes.
  ASSERT_EQ(batches.size(), 2u);
  // Both batches belong to "alp", the third generation; "a" and "al" published nothing.
  EXPECT_EQ(batches[0].generation, 3u);
  EXPECT_FALSE(batches[0].final);
  EXPECT_EQ(batches[1].generation, 3u);
  EXPECT_TRUE(batches[1].final);
  EXPECT_EQ(enumerations, 3);  // "a" fast, "alp" fast and full
  ASSERT_FALSE(batches[1].results.empty());
  EXPECT_EQ(batches[1].results[0].title, "Alpha");
  // The shared index is never built in this fixture, so it reports zero entries found.
  EXPECT_EQ(batches[1].index_status, "Indexing files and folders\u2026 0 found");
}

TEST_F(Worker, FilesScopeAndEmptyTextGetOnlyTheFinalList) {
  first_search_may_go.open();
  start();
  // The files: scope skips the fast pass; text with only spaces gets a final, empty list.
  type("files: alpha");
  wait_for(published, [&] { return batches.size() == 1; });
  EXPECT_TRUE(batches[0].final);
  type("   ");
  wait_for(published, [&] { return batches.size() == 2; });
  EXPECT_TRUE(batches[1].final);
  EXPECT_TRUE(batches[1].results.empty());
}

TEST_F(Worker, EndsWhenTheWindowIsGone) {
  first_search_may_go.open();
  start();
  // Set before typing, so the very first publication fails and the thread exits.
  stop = true;
  type("alpha");
  thread.join();  // returns once publishing fails
  SUCCEED();
}

TEST(PublishResults, StaleListsAreDroppedAndNotPosted) {
  ResultSlot slot;
  std::atomic<std::uint64_t> shared{5};
  const LauncherEngine engine = make_engine({}, {}, create_shared_index(), MruStore{}, SearchEnvironment{});
  int posts = 0;
  const auto post = [&] { return ++posts, true; };
  // Generation 4 is behind the shared 5, so the list is dropped without posting and still counts
  // as success.
  EXPECT_TRUE(publish_results(slot, shared, 4, engine, {LauncherResult{}}, false, post));
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(take_batch(slot));
  EXPECT_TRUE(publish_results(slot, shared, 5, engine, {}, false, post));
  EXPECT_TRUE(publish_results(slot, shared, 5, engine, {LauncherResult{}}, true, post));
  EXPECT_EQ(posts, 2);
  // The second publication replaced the first in the slot, so one take returns the final batch and
  // the next finds nothing.
  const auto batch = take_batch(slot);  // the newer batch replaced the one not yet taken
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->final);
  EXPECT_EQ(batch->results.size(), 1u);
  EXPECT_FALSE(take_batch(slot));
  // When posting fails, publish_results returns false.
  EXPECT_FALSE(publish_results(slot, shared, 5, engine, {}, true, [] { return false; }));
}

}  // namespace
}  // namespace zel_launcher
