#pragma once
// The Win32 window host: one top-level window driving a client (the application runtime) with
// events in logical pixels, painting its display list, and turning its deadlines and wake-ups into
// timers and posted messages on the GUI thread. Idle windows get no messages and paint nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/display_list.h"
#include "ui/event.h"
#include "ui/image.h"
#include "ui/theme.h"
#include "ui/widget.h"

namespace ui::win {

class DirectWriteText;

// What the client asks of the window, beyond drawing.
enum class HostRequest { Close, RestoreAndFocus };

// The host's view of the application loop; `Runtime` is adapted to it by the application layer.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual void start(Size window, TimePoint now) = 0;
  virtual void handle_event(const Event& event, TimePoint now) = 0;
  // Delivers whatever woke the window (answered jobs, stream values, due timers).
  virtual void pump(TimePoint now) = 0;
  // Replaces the commands of `into` with the frame; the host hands in the same list every frame,
  // so the frame reuses the previous one's storage.
  virtual void draw(TimePoint now, DisplayList& into) = 0;
  virtual std::optional<TimePoint> next_deadline() const = 0;
  virtual std::string title() const = 0;
  virtual Theme theme() const = 0;
  virtual CursorShape cursor_shape() const = 0;
  // `wake` may be called from any thread; the host turns it into a call of `pump`.
  virtual void set_wake(std::function<void()> wake) = 0;
  virtual void set_clipboard(Clipboard* clipboard) = 0;
  virtual std::vector<HostRequest> take_requests() = 0;
};

// The window property a window carries once it has painted its first frame.
inline constexpr wchar_t kPaintedProperty[] = L"Quorvane.Painted";

struct WindowOptions {
  Size size{1160, 820};      // logical pixels
  Size min_size{840, 610};   // logical pixels
  ImageHandle icon;          // RGBA; the window opens without one if Windows refuses it
  std::optional<Point> position;  // logical, on the primary monitor; none lets Windows choose
  std::wstring class_name = L"QuorvaneWindow";
};

class Window {
 public:
  Window(WindowOptions options, WindowClient& client, DirectWriteText& text);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates and shows the window; false when Windows refuses to create it.
  bool open();
  // Runs the message loop until the window is destroyed; returns the quit code.
  int run();
  void* handle() const;
  unsigned dpi() const;
  // How many frames were painted (tests check that an idle window does not repaint).
  std::uint64_t frames() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The system clipboard as text (CF_UNICODETEXT).
class SystemClipboard : public Clipboard {
 public:
  explicit SystemClipboard(void* owner = nullptr) : owner_(owner) {}
  std::string read() override;
  void write(std::string text) override;
  void set_owner(void* owner) { owner_ = owner; }

 private:
  void* owner_;
};

}  // namespace ui::win
