#pragma once
// The font database: every face the platform can draw, in a stable order, with the file it was
// loaded from, its family names, weight, stretch and style. One process-wide database filled by a
// loader the platform layer installs (DirectWrite's system collection on Windows); readers see it
// under its lock, held exclusively for the whole read so the list cannot change underneath.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/text.h"

namespace ui {

struct FontFace {
  std::optional<std::string> path;    // UTF-8 file path; none for a face held only in memory
  std::vector<std::string> families;  // the face's family names, the preferred one first
  std::uint16_t weight = 400;         // 1 to 1000
  FontStretch stretch = FontStretch::Normal;
  FontStyle style = FontStyle::Normal;
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

class FontDatabase {
 public:
  using Loader = std::function<std::vector<FontFace>()>;

  // The loader that fills the database on its first read (and after `invalidate`). Installing one
  // drops what an earlier loader found.
  void set_loader(Loader loader);
  // Replaces the faces directly (tests, or a platform that lists its fonts eagerly).
  void replace(std::vector<FontFace> faces);
  // Forgets the faces so that the next read asks the loader again (fonts installed meanwhile).
  void invalidate();

  // Runs `read` with the faces under the exclusive lock and returns what it returns.
  template <class F>
  auto read(F&& read) {
    std::lock_guard lock(mutex_);
    load_locked();
    return std::forward<F>(read)(static_cast<const std::vector<FontFace>&>(faces_));
  }

 private:
  void load_locked();
  std::mutex mutex_;
  Loader loader_;
  std::vector<FontFace> faces_;
  bool loaded_ = false;
};

// The process-wide database.
FontDatabase& font_database();

// The nine-step weight (100 thin, 200 extra-light, ... 900 black) of a numeric weight: below 150
// thin, below 250 extra-light, and so on in steps of 100; 850 and above black.
std::uint16_t weight_step(std::uint16_t weight);

}  // namespace ui
