// The font database: faces from the installed loader, read under one lock, weights in nine steps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/font_database.h"

namespace {

ui::FontFace face(std::string path, std::string family, std::uint16_t weight = 400) {
  ui::FontFace f;
  f.path = std::move(path);
  f.families = {std::move(family)};
  f.weight = weight;
  return f;
}

}  // namespace

TEST(FontDatabase, LoaderRunsOnFirstReadAndAgainAfterInvalidate) {
  ui::FontDatabase db;
  EXPECT_EQ(db.read([](const auto& faces) { return faces.size(); }), 0u);  // no loader yet
  int loads = 0;
  db.set_loader([&] {
    ++loads;
    return std::vector<ui::FontFace>{face("C:\\Windows\\Fonts\\arial.ttf", "Arial"), face("C:\\F\\b.ttf", "B")};
  });
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(db.read([](const auto& faces) { return faces.size(); }), 2u);
  EXPECT_EQ(db.read([](const auto& faces) { return faces[0].families[0]; }), "Arial");
  EXPECT_EQ(loads, 1);
  db.invalidate();
  db.read([](const auto&) { return 0; });
  EXPECT_EQ(loads, 2);
  // Faces given directly stand until the next invalidate.
  db.replace({face("x.ttf", "X")});
  EXPECT_EQ(db.read([](const auto& faces) { return faces.size(); }), 1u);
  EXPECT_EQ(loads, 2);
}

TEST(FontDatabase, ReadHoldsTheLockForItsWholeRun) {
  ui::FontDatabase db;
  db.replace({face("a.ttf", "A")});
  std::atomic<bool> inside{false}, replaced{false};
  std::thread reader([&] {
    db.read([&](const auto& faces) {
      inside = true;
      // The writer waits for this read: the faces stay as they were while it runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(replaced.load());
      EXPECT_EQ(faces.size(), 1u);
      return 0;
    });
  });
  while (!inside) std::this_thread::yield();
  db.replace({});
  replaced = true;
  reader.join();
  EXPECT_EQ(db.read([](const auto& faces) { return faces.size(); }), 0u);
}

TEST(FontDatabase, WeightSteps) {
  struct Case {
    std::uint16_t weight, step;
  };
  for (Case c : {Case{1, 100}, Case{149, 100}, Case{150, 200}, Case{249, 200}, Case{250, 300}, Case{400, 400},
                 Case{449, 400}, Case{450, 500}, Case{600, 600}, Case{700, 700}, Case{849, 800}, Case{850, 900},
                 Case{1000, 900}})
    EXPECT_EQ(ui::weight_step(c.weight), c.step) << c.weight;
}
