/*
 * Tests the controller deadzone store. A DeadzoneMap is written as exact pretty JSON and read back
 * by a strict parser. It is saved and loaded through a .lock file next to the store and an atomic
 * write, and read by the program with values adjusted into range. load_deadzone_store answers an
 * empty map for a missing or unreadable store. read_deadzone_store returns either the map or an
 * error string. save_deadzone_store returns nullopt or an error. It refuses to replace a store it
 * cannot read, a store over one mebibyte, or values that are not finite.
 */
#include <gtest/gtest.h>

#include "core_model/deadzone_store.h"
#include "store_test_support.h"

using namespace core_model;
using store_test::read_bytes;
using store_test::TempDir;
using store_test::write_bytes;
namespace fs = std::filesystem;

namespace {

// Expected bytes: two-space indent, floats in their shortest single-precision form, a quote inside
// a controller name escaped, and a NaN written as null.
const char* const store_file = R"({
  "controllers": {
    "pad-1": {
      "left_inner": 0.24,
      "left_outer": 1.0,
      "right_inner": 0.15,
      "right_outer": 0.95,
      "trigger_threshold": 1e-7
    },
    "pad-2 \"x\"": {
      "left_inner": 0.0,
      "left_outer": 1e13,
      "right_inner": 0.000001,
      "right_outer": 10.5,
      "trigger_threshold": null
    }
  }
})";

}  // namespace

TEST(DeadzoneStore, WritesTheExactFileAndReadsItBack) {
    DeadzoneMap map;
    map["pad-1"] = {0.24f, 1.0f, 0.15f, 0.95f, 1e-7f};
    // The NaN makes this entry write as null, which the reader refuses. It is therefore erased
    // before the round-trip check below.
    map["pad-2 \"x\""] = {0.0f, 1e13f, 0.000001f, 10.5f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(deadzone_store_json(map), store_file);

    map.erase("pad-2 \"x\"");
    EXPECT_EQ(parse_deadzone_store(deadzone_store_json(map)), map);
    EXPECT_EQ(deadzone_store_json({}), "{\n  \"controllers\": {}\n}");
}

// A repeated controller name is accepted and the last record wins, but a repeated top-level
// "controllers" member is refused. A record may be an object or an array of the five values in
// field order. Integers count as numbers; null and strings do not.
TEST(DeadzoneStore, ReaderRules) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<DeadzoneMap> expected;
    };
    const ControllerDeadzoneConfig one{0.1f, 0.9f, 0.2f, 0.8f, 0.5f};
    const char* const config = R"({"left_inner": 0.1, "left_outer": 0.9, "right_inner": 0.2, "right_outer": 0.8, "trigger_threshold": 0.5})";
    const Case cases[] = {
        {"a repeated key keeps the last value",
         std::string("{\"controllers\": {\"a\": {\"left_inner\": 1, \"left_outer\": 1, \"right_inner\": 1, "
                     "\"right_outer\": 1, \"trigger_threshold\": 1}, \"a\": ") + config + "}}",
         DeadzoneMap{{"a", one}}},
        {"integers are numbers too, records may be arrays",
         R"({"controllers": {"b": [0, 1, 0, 1, 1]}})", DeadzoneMap{{"b", {0, 1, 0, 1, 1}}}},
        {"null value", R"({"controllers": {"b": [0, 1, 0, 1, null]}})", std::nullopt},
        {"missing member", R"({"controllers": {"b": {"left_inner": 0.1}}})", std::nullopt},
        {"repeated member", std::string("{\"controllers\": {}, \"controllers\": {}}"), std::nullopt},
        {"trailing text", "{\"controllers\": {}}}", std::nullopt},
        {"text value", R"({"controllers": {"b": [0, 1, 0, 1, "1"]}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_deadzone_store(c.text), c.expected);
    }
}

// A missing file loads as an empty map. Saving creates the Quorvane folder and leaves a
// controller_deadzones.lock beside the store.
TEST(DeadzoneStore, SaveAndLoad) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "controller_deadzones.json";
    EXPECT_TRUE(load_deadzone_store(path).empty());
    DeadzoneMap map{{"pad", {0.1f, 0.9f, 0.2f, 0.8f, 0.5f}}};
    ASSERT_EQ(save_deadzone_store(map, path), std::nullopt);
    EXPECT_EQ(load_deadzone_store(path), map);
    EXPECT_TRUE(fs::exists(dir / "Quorvane" / "controller_deadzones.lock"));

    // Appending " x" adds trailing text, so the strict parse fails and load returns an empty map.
    write_bytes(path, read_bytes(path) + " x");
    EXPECT_TRUE(load_deadzone_store(path).empty());
    write_bytes(dir / "Quorvane" / "controller_deadzones.json.bak", deadzone_store_json(map));
    EXPECT_TRUE(load_deadzone_store(path).empty());  // the backup is the journal's fallback only
}

// The test holds the lock itself, so save waits 100 ms, returns an error starting "lock failed: ",
// and never creates the store.
TEST(DeadzoneStore, SaveWaitsForTheLockAndThenGivesUp) {
    TempDir dir;
    const fs::path path = dir / "controller_deadzones.json";
    auto held = acquire_store_lock(dir / "controller_deadzones.lock");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FileLock>>(held));
    auto error = save_deadzone_store({}, path, system_file_system(), std::chrono::milliseconds(100));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("lock failed: the file stayed locked", 0), 0u) << *error;
    EXPECT_FALSE(fs::exists(path));
}

// Out-of-range values are adjusted rather than refused. For example -0.5 becomes 0 and 1.5 becomes
// 1. The other three results are the ones asserted here.
TEST(DeadzoneStore, ProgramReadClampsValuesAndReportsWhatItCannotRead) {
    TempDir dir;
    const fs::path path = dir / "controller_deadzones.json";
    EXPECT_EQ(std::get<DeadzoneMap>(read_deadzone_store(path)), DeadzoneMap{});  // no file: empty store

    write_bytes(path, R"({"controllers": {"pad": [-0.5, 1.5, 0.9, 0.1, 2]}})");
    EXPECT_EQ(std::get<DeadzoneMap>(read_deadzone_store(path)),
              (DeadzoneMap{{"pad", {0.0f, 1.0f, 0.45f, 0.6f, 0.45f}}}));

    struct Case {
        const char* name;
        const char* text;
    };
    // 1e39 is beyond the largest float (about 3.4e38), so it is treated as damage, not adjusted.
    // Both read_deadzone_store and parse_deadzone_store refuse these texts.
    const Case damaged[] = {
        {"a number beyond the float range", R"({"controllers": {"pad": [0.1, 1e39, 0.1, 1, 0.1]}})"},
        {"cut off", R"({"controllers": {"pad": [0.1,)"},
        {"not a store", R"([1, 2, 3])"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        write_bytes(path, c.text);
        auto read = read_deadzone_store(path);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read).rfind("parse deadzones failed: ", 0), 0u) << std::get<std::string>(read);
        EXPECT_EQ(parse_deadzone_store(c.text), std::nullopt);
    }
}

// The store is damaged and the backup is good. Each of two saves must fail with the parse error
// and leave both files exactly as they were, so no backup is ever replaced by an empty map.
TEST(DeadzoneStore, SaveNeverOverwritesADamagedStoreNorWritesNonFiniteValues) {
    TempDir dir;
    const fs::path path = dir / "controller_deadzones.json";
    const fs::path backup = dir / "controller_deadzones.json.bak";
    const DeadzoneMap good{{"pad", {0.1f, 0.9f, 0.2f, 0.8f, 0.3f}}};
    const std::string damaged = R"({"controllers": {"pad": [0.1, 1e39, 0.1, 1, 0.1]}, "other": )";
    write_bytes(path, damaged);
    write_bytes(backup, deadzone_store_json(good));

    // Two saves in a row used to replace the store and then its backup with the empty map.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto error = save_deadzone_store({}, path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind("parse deadzones failed: ", 0), 0u) << *error;
    }
    EXPECT_EQ(read_bytes(path), damaged);
    EXPECT_EQ(read_bytes(backup), deadzone_store_json(good));

    fs::remove(path);
    // An infinite value is refused before anything is written. The error names the controller, and
    // no file appears.
    DeadzoneMap infinite{{"pad", {0.1f, std::numeric_limits<float>::infinity(), 0.2f, 0.8f, 0.3f}}};
    auto error = save_deadzone_store(infinite, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "serialize deadzones failed: the values of pad are not all finite numbers");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(save_deadzone_store(good, path), std::nullopt);
    EXPECT_EQ(std::get<DeadzoneMap>(read_deadzone_store(path)), good);
}

// The limit is 1024 * 1024 = 1048576 bytes.
TEST(DeadzoneStore, AStoreOverOneMebibyteIsDamagedAndNeverOverwritten) {
    constexpr std::size_t max_deadzone_store_bytes = 1024 * 1024;
    TempDir dir;
    const fs::path path = dir / "controller_deadzones.json";
    // Valid JSON of many controllers: at the limit it is read, one byte more and it is refused.
    auto store_of_size = [](std::size_t size) {
        std::string text = deadzone_store_json({{"pad", {0.1f, 0.9f, 0.2f, 0.8f, 0.3f}}});
        text.insert(text.size() - 1, std::string(size - text.size(), ' '));
        return text;
    };
    const std::string at_limit = store_of_size(max_deadzone_store_bytes);
    write_bytes(path, at_limit);
    EXPECT_EQ(std::get<DeadzoneMap>(read_deadzone_store(path)).size(), 1u);
    EXPECT_EQ(load_deadzone_store(path).size(), 1u);

    // One byte over the limit: read reports the size and the limit, load returns an empty map, and
    // save returns that same error and leaves the oversized file as it was.
    const std::string over = store_of_size(max_deadzone_store_bytes + 1);
    write_bytes(path, over);
    auto read = read_deadzone_store(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read),
              "read deadzones failed: the file holds 1048577 bytes, more than a deadzone store can (1048576)");
    EXPECT_EQ(load_deadzone_store(path), DeadzoneMap{});
    auto error = save_deadzone_store({{"pad", {0.1f, 0.9f, 0.2f, 0.8f, 0.3f}}}, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, std::get<std::string>(read));
    EXPECT_EQ(read_bytes(path), over);
}
