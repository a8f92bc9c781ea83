/*
 * Builds the launcher engine from its parts, runs the loop that keeps the app catalogue fresh, and
 * carries queries and results between the palette and the search thread through a ResultSlot. The
 * palette hands over a query tagged with a generation. search_worker takes it and compares that
 * generation with the shared one at each checkpoint. It publishes a fast batch and then a final
 * one into the slot, and calls post after each. The loops run on detached, named threads.
 */
#include "launcher_engine.h"

#include <system_error>
#include <thread>

#include "core_model/text.h"
#include "engine.h"
#include "indexer.h"
#include "ranking.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zel_launcher {

LauncherEngine make_engine(std::vector<AppEntry> apps, std::vector<core_model::SettingEntry> settings,
                           std::shared_ptr<SharedFileIndex> files, MruStore mru, SearchEnvironment environment) {
  LauncherEngine engine;
  engine.apps = std::make_shared<AppCatalog>();
  engine.apps->apps = std::move(apps);
  engine.settings = std::make_shared<const std::vector<core_model::SettingEntry>>(std::move(settings));
  // A null index is replaced by a fresh one, so engine.files is never null here.
  engine.files = files ? std::move(files) : create_shared_index();
  engine.mru = std::make_shared<SharedMru>();
  engine.mru->store = std::move(mru);
  engine.environment = std::make_shared<const SearchEnvironment>(std::move(environment));
  return engine;
}

// ---- The catalogue thread -----------------------------------------------------------------------

void load_apps(const std::vector<AppEntry>& builtin, std::weak_ptr<AppCatalog> catalogue, const AppSources& sources) {
  // The COM guard lives for the whole loop; when it is null the Apps folder step below is skipped
  // on every build.
  const std::shared_ptr<void> com = sources.enter_com ? sources.enter_com() : nullptr;
  for (bool first = true;; first = false) {
    // The weak pointer is locked anew each turn, so the loop ends once the catalogue's last owner
    // lets it go; the reset before the sleep keeps the pause from holding it alive.
    std::shared_ptr<AppCatalog> strong = catalogue.lock();
    if (!strong) break;
    std::vector<AppEntry> list = sources.scan_start_menu ? sources.scan_start_menu() : std::vector<AppEntry>{};
    if (first) {
      // Start-menu apps become searchable before the slower steps finish.
      std::vector<AppEntry> early = list;
      early.insert(early.end(), builtin.begin(), builtin.end());
      std::unique_lock guard(strong->lock);
      strong->apps.swap(early);
    }
    if (com && sources.enumerate_apps_folder) sources.enumerate_apps_folder(list);
    list.insert(list.end(), builtin.begin(), builtin.end());
    if (sources.scan_app_paths) sources.scan_app_paths(list);
    {
      std::unique_lock guard(strong->lock);
      strong->apps.swap(list);
    }
    strong.reset();
    // After the swap, list holds the old catalogue.
    list.clear();  // the previous catalogue, released outside the lock
    if (sources.sleep) sources.sleep(kAppRefresh);
  }
}

// ---- Hand-over and the search thread ------------------------------------------------------------

void hand_over_query(ResultSlot& slot, std::uint64_t generation, std::string query) {
  {
    std::lock_guard guard(slot.request_lock);
    slot.request.generation = generation;
    slot.request.query = std::move(query);
  }
  // A second hand-over before the worker wakes overwrites the first, so only the newest query is
  // searched.
  slot.request_ready.notify_one();
}

std::optional<ResultBatch> take_batch(ResultSlot& slot) {
  std::lock_guard guard(slot.batch_lock);
  std::optional<ResultBatch> batch = std::move(slot.batch);
  // Moving out of an optional leaves it engaged with a moved-from value; the reset makes the next
  // take return nothing.
  slot.batch.reset();
  return batch;
}

bool publish_results(ResultSlot& slot, const std::atomic<std::uint64_t>& shared_generation,
                     std::uint64_t generation, const LauncherEngine& engine, std::vector<LauncherResult> results,
                     bool final, const std::function<bool()>& post) {
  if (shared_generation.load() != generation) return true;
  std::string status = engine.files ? index_status_text(*engine.files) : std::string();
  // Checked again after building the status text, so a query that went stale meanwhile publishes
  // nothing; true keeps the worker running.
  if (shared_generation.load() != generation) return true;
  {
    std::lock_guard guard(slot.batch_lock);
    slot.batch = ResultBatch{std::move(results), std::move(status), generation, final};
  }
  return post();
}

bool search_is_stale(const std::atomic<std::uint64_t>& shared_generation, std::uint64_t generation) {
  return shared_generation.load() != generation;
}

void search_worker(std::shared_ptr<ResultSlot> slot, std::shared_ptr<const std::atomic<std::uint64_t>> shared_generation,
                   LauncherEngine engine, std::function<bool()> post) {
  for (;;) {
    std::uint64_t generation;
    std::string query;
    {
      std::unique_lock guard(slot->request_lock);
      // The predicate covers spurious wake-ups and a request that arrived before the wait began.
      slot->request_ready.wait(guard, [&] { return slot->request.query.has_value(); });
      generation = slot->request.generation;
      query = std::move(*slot->request.query);
      slot->request.query.reset();
    }
    const auto is_stale = [&] { return search_is_stale(*shared_generation, generation); };
    const auto [scope, rest] = split_scope(query);
    // The fast pass is skipped for a files-only scope or an empty remainder after the scope; only
    // the full pass answers those.
    if (!is_stale() && scope != SearchScope::Files && !rest.empty()) {
      if (!publish_results(*slot, *shared_generation, generation, engine, search_fast(engine, query), false, post))
        return;
    }
    // When no list comes back, nothing is published and the loop returns to waiting.
    if (auto full = search_full(engine, query, is_stale)) {
      if (!publish_results(*slot, *shared_generation, generation, engine, std::move(*full), true, post)) return;
    }
  }
}

// ---- Threads ------------------------------------------------------------------------------------

#ifdef _WIN32
// Named threads show in debuggers and crash dumps; the call is looked up since older systems lack it.
void name_current_thread(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up once per process; a null result means the system lacks the call and names are
  // skipped.
  static const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (!set) return;
  const std::u16string units = core_model::wtf8_to_utf16(name);
  // Each UTF-16 unit becomes one wchar_t, which relies on wchar_t being 16 bits as on Windows.
  const std::wstring wide(units.begin(), units.end());
  set(GetCurrentThread(), wide.c_str());
}
#endif

bool start_detached_thread(const std::string& name, std::function<void()> body) {
  try {
    // The name is copied into the lambda because the detached thread can outlive the caller's
    // string.
    std::thread thread([name, body = std::move(body)] {
#ifdef _WIN32
      name_current_thread(name);
#endif
      body();
    });
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace zel_launcher
