#include "ui/font_database.h"

#include <utility>

namespace ui {

void FontDatabase::set_loader(Loader loader) {
  std::lock_guard lock(mutex_);
  loader_ = std::move(loader);
  faces_.clear();
  loaded_ = false;
}

void FontDatabase::replace(std::vector<FontFace> faces) {
  std::lock_guard lock(mutex_);
  faces_ = std::move(faces);
  loaded_ = true;
}

void FontDatabase::invalidate() {
  std::lock_guard lock(mutex_);
  faces_.clear();
  loaded_ = false;
}

void FontDatabase::load_locked() {
  if (loaded_ || !loader_) return;
  faces_ = loader_();
  loaded_ = true;
}

FontDatabase& font_database() {
  // Never destroyed: a worker thread may still read it while the process ends.
  static auto* database = new FontDatabase();
  return *database;
}

std::uint16_t weight_step(std::uint16_t weight) {
  if (weight >= 850) return 900;
  // 150 to 249 is 200, and so on: the nearest hundred, halves rounding up.
  std::uint16_t step = static_cast<std::uint16_t>((weight + 50) / 100 * 100);
  return step < 100 ? 100 : step;
}

}  // namespace ui
