/*
 * Turns a chosen launcher row into an action on ActivationSystem, and handles the row's
 * context-menu actions using the path the row carries. Each function returns nothing on success or
 * a message to show. activate_result dispatches on the row's kind. Only when that action succeeds
 * does it record the query and row key in the recently used list, holding the list's lock while it
 * writes.
 */
#include "activation.h"

#include <mutex>
#include <type_traits>

#include "core_model/text.h"
#include "mru.h"

namespace zel_launcher {

std::string unavailable_text(std::string_view path) { return "This item is no longer available: " + lossy_text(path); }

// Keeps everything up to and including the last separator: "C:\\Tools\\zel-launcher.exe" gives
// "C:\\Tools\\zel-app.exe", and a bare file name gives just "zel-app.exe".
std::string zel_app_path_beside(std::string_view launcher_path) {
  const std::size_t cut = launcher_path.find_last_of("\\/");
  const std::string folder = cut == std::string_view::npos ? std::string() : std::string(launcher_path.substr(0, cut + 1));
  return folder + "zel-app.exe";
}

std::optional<std::string> result_path(const LauncherResult& row) {
  // Only file rows and app rows with a path target have a path; app rows with other targets, and
  // every other kind, give nothing.
  if (const auto* file = std::get_if<ResultKind::File>(&row.kind.value)) return file->path;
  if (const auto* app = std::get_if<ResultKind::App>(&row.kind.value))
    if (app->target.kind == AppTarget::Kind::Path) return app->target.text;
  return std::nullopt;
}

namespace {

// A running zel-app is asked first. Only when the route can't be delivered is a new zel-app
// started beside this executable, with --open-setting and the id.
std::optional<std::string> open_setting(const std::string& id, ActivationSystem& system) {
  if (system.send_route(id)) return std::nullopt;
  auto own = system.own_executable_path();
  if (!own) return own.error();
  const std::string program = zel_app_path_beside(*own);
  auto started = system.start_program(program, {"--open-setting", id});
  if (!started) return "Couldn't start " + lossy_text(program) + ": " + started.error();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> activate_result(const LauncherEngine& engine, std::string_view query,
                                           const LauncherResult& row, ActivationSystem& system) {
  const std::optional<std::string> failure = std::visit(
      [&](const auto& kind) -> std::optional<std::string> {
        using Kind = std::decay_t<decltype(kind)>;
        // The final else takes every kind not named above and copies its text.
        if constexpr (std::is_same_v<Kind, ResultKind::App>) return system.launch_app(kind.target);
        else if constexpr (std::is_same_v<Kind, ResultKind::Window>)
          return system.switch_to_window(kind.hwnd, kind.process_id, kind.thread_id);
        else if constexpr (std::is_same_v<Kind, ResultKind::Setting>) return open_setting(kind.id, system);
        else if constexpr (std::is_same_v<Kind, ResultKind::File>) return system.open_path(kind.path);
        else return system.copy_text(kind.text);
      },
      row.kind.value);
  if (failure) return failure;
  // The recently used list is optional; without one, a successful activation records nothing.
  if (engine.mru) {
    std::unique_lock guard(engine.mru->lock);
    record_mru_use(engine.mru->store, query, row.key);
  }
  return std::nullopt;
}

std::optional<std::string> check_result_available(const LauncherResult& row, ActivationSystem& system) {
  const auto path = result_path(row);
  if (!path || system.item_exists(*path)) return std::nullopt;
  return unavailable_text(*path);
}

std::optional<std::string> copy_result_as_file(const LauncherResult& row, ActivationSystem& system) {
  const auto path = result_path(row);
  if (!path) return kNotCopyableAsFile;
  return system.copy_file(*path);
}

std::optional<std::string> copy_result_path(const LauncherResult& row, ActivationSystem& system) {
  const auto path = result_path(row);
  if (!path) return kNoFilePath;
  return system.copy_text(lossy_text(*path));
}

std::vector<std::uint8_t> drop_files_block(std::string_view path) {
  // Bytes 0 and 16 hold small values, so the rest of their little-endian fields stays zero. Code
  // units are appended low byte first; a four-character path gives 20 + 8 + 4 = 32 bytes.
  std::vector<std::uint8_t> block(20, 0);
  block[0] = 20;  // pFiles
  block[16] = 1;  // fWide
  const auto put = [&](char16_t unit) {
    block.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    block.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (char16_t unit : core_model::wtf8_to_utf16(path)) put(unit);
  put(0);
  put(0);
  return block;
}

}  // namespace zel_launcher
