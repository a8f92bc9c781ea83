/*
 * Connects a Runtime to a native window: run_application builds the text service, the runtime, the
 * client and the window, and RuntimeClient turns the runtime's window requests into host requests.
 */
#include "ui/win/runtime_window.h"

#include "ui/win/direct_write.h"

namespace ui::win {

// Requests keep their order; every kind other than closing and restoring is dropped.
std::vector<HostRequest> RuntimeClient::take_requests() {
  std::vector<HostRequest> out;
  for (const WindowRequest& r : runtime_.take_window_requests()) {
    std::visit(
        [&](const auto& request) {
          using T = std::decay_t<decltype(request)>;
          if constexpr (std::is_same_v<T, task::CloseWindow>) {
            out.push_back(HostRequest::Close);
          } else if constexpr (std::is_same_v<T, task::RestoreAndFocusWindow>) {
            out.push_back(HostRequest::RestoreAndFocus);
          }
        },
        r);
  }
  return out;
}

// Returns 1 if the window cannot open, and otherwise the exit code of the message loop. text is
// declared first, so it outlives the runtime and the window that refer to it.
int run_application(std::unique_ptr<Program> program, WindowOptions options, Settings settings) {
  DirectWriteText text;
  Runtime runtime(std::move(program), text, std::move(settings));
  RuntimeClient client(runtime);
  Window window(std::move(options), client, text);
  if (!window.open()) return 1;
  return window.run();
}

}  // namespace ui::win
