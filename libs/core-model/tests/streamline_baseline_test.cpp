/*
 * Tests the baseline store, which keeps, for each tweak, the value its setting had before the
 * tweak was applied, and the undo registry export built from that store. baseline_store_json
 * writes a store of records keyed by tweak id in one fixed layout. parse_baseline_store reads text
 * back and returns either a store or an error text that gives a line and column. The loaders read
 * through a file-system interface that FaultInjector can fail step by step; save_baseline_store
 * writes through a temporary file, and lock_baseline_store guards writers.
 */
#include <gtest/gtest.h>

#include "core_model/streamline_baseline.h"
#include "store_test_support.h"

using namespace core_model;
using store_test::FaultInjector;
using store_test::injected_error;
using store_test::TempDir;
using store_test::write_bytes;
namespace fs = std::filesystem;
using Id = StreamlineTweakId;
using Value = StreamlineOriginalValue;

namespace {

// Builds a record filed for id with placeholder labels; when defaults to one fixed timestamp, so
// records built without it still compare equal.
StreamlineBaselineRecord record(Id id, Value original, std::uint64_t when = 1700000000) {
    return {id, when, original, "Applied", "Original"};
}

// Files each record under its own tweak_id, so a later record with the same id replaces an earlier
// one; the store's key order, not argument order, decides the written order.
StreamlineBaselineStore store_of(std::initializer_list<StreamlineBaselineRecord> records) {
    StreamlineBaselineStore store;
    for (const auto& r : records) store.records[r.tweak_id] = r;
    return store;
}

// Exact bytes for one registry DWORD record: two-space indentation, a valued original as a one-key
// object, and no newline after the closing brace.
const char* const one_record_file = R"({
  "records": {
    "AdvertisingId": {
      "tweak_id": "AdvertisingId",
      "applied_unix": 1700000000,
      "original": {
        "RegDword": 1
      },
      "applied_label": "Registry DWORD: 0",
      "original_label": "Registry DWORD: 1"
    }
  }
})";

// Records in tweak order, whatever order they were created in; every kind of original value.
const char* const every_kind_file = R"({
  "records": {
    "WidgetsPolicy": {
      "tweak_id": "WidgetsPolicy",
      "applied_unix": 0,
      "original": "RegAbsent",
      "applied_label": "Applied",
      "original_label": "Original"
    },
    "CeipConsolidatorTask": {
      "tweak_id": "CeipConsolidatorTask",
      "applied_unix": 0,
      "original": {
        "TaskEnabled": true
      },
      "applied_label": "Applied",
      "original_label": "Original"
    },
    "DisableFaxService": {
      "tweak_id": "DisableFaxService",
      "applied_unix": 0,
      "original": {
        "ServiceStartType": 3
      },
      "applied_label": "Applied",
      "original_label": "Original"
    }
  }
})";

// Returns the parser's error text, or the marker "<parsed>" when the text was accepted, so a
// refusal check can show both that parsing failed and what it said.
std::string error_of(std::string_view text) {
    auto parsed = parse_baseline_store(text);
    return std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "<parsed>";
}

}  // namespace

// Compared byte for byte. An empty store still writes an empty records object. Records added as
// fax service, consolidator task, widgets policy come out in tweak order, with RegAbsent as a bare
// string and every other kind as a one-key object.
TEST(StreamlineBaselineStore, WritesTheExactFile) {
    StreamlineBaselineStore one;
    one.records[Id::AdvertisingId] = {Id::AdvertisingId, 1700000000, Value{Value::RegDword{1}}, "Registry DWORD: 0",
                                      "Registry DWORD: 1"};
    EXPECT_EQ(baseline_store_json(one), one_record_file);
    EXPECT_EQ(baseline_store_json({}), "{\n  \"records\": {}\n}");
    EXPECT_EQ(baseline_store_json(store_of({record(Id::DisableFaxService, Value{Value::ServiceStartType{3}}, 0),
                                            record(Id::CeipConsolidatorTask, Value{Value::TaskEnabled{true}}, 0),
                                            record(Id::WidgetsPolicy, Value{Value::RegAbsent{}}, 0)})),
              every_kind_file);
}

// Parsing either fixture and writing it again must give back the same bytes, so the reader and the
// writer agree on every field.
TEST(StreamlineBaselineStore, ReadsWhatItWrites) {
    for (const char* text : {one_record_file, every_kind_file}) {
        auto parsed = parse_baseline_store(text);
        ASSERT_TRUE(std::holds_alternative<StreamlineBaselineStore>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(baseline_store_json(std::get<StreamlineBaselineStore>(parsed)), text);
    }
}

// Inputs the writer never produces but the reader still accepts; each must parse to exactly the
// expected store.
TEST(StreamlineBaselineStore, ReaderTolerances) {
    // The valid rest of a record after tweak_id, with applied_unix 5. In the first case this makes
    // the kept duplicate, timestamp 5, distinguishable from the dropped one, timestamp 1.
    const std::string fields = R"("applied_unix": 5, "original": "RegAbsent", "applied_label": "a", "original_label": "b")";
    struct Case {
        const char* name;
        std::string text;
        StreamlineBaselineStore expected;
    };
    const Case cases[] = {
        {"a repeated tweak keeps the last record",
         R"({"records": {"WidgetsPolicy": {"tweak_id": "WidgetsPolicy", "applied_unix": 1, "original": "RegAbsent", "applied_label": "a", "original_label": "b"}, "WidgetsPolicy": {"tweak_id": "WidgetsPolicy", )" + fields + "}}}",
         store_of({{Id::WidgetsPolicy, 5, Value{Value::RegAbsent{}}, "a", "b"}})},
        {"object forms of tweak_id and RegAbsent, unknown members skipped",
         R"({"x": 1, "records": {"CeipUsbTask": {"tweak_id": {"CeipUsbTask": null}, "applied_unix": 5, "original": {"RegAbsent": null}, "applied_label": "a", "original_label": "b", "extra": [1]}}})",
         store_of({{Id::CeipUsbTask, 5, Value{Value::RegAbsent{}}, "a", "b"}})},
        {"array forms of the record and the document",
         R"([{"DisablePrintSpooler": ["DisablePrintSpooler", 5, {"ServiceStartType": 4294967295}, "a", "b"]}])",
         store_of({{Id::DisablePrintSpooler, 5, Value{Value::ServiceStartType{4294967295u}}, "a", "b"}})},
        {"white space of every kind", " \t\r\n{ \"records\" :\r\n{ } }\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_baseline_store(c.text);
        ASSERT_TRUE(std::holds_alternative<StreamlineBaselineStore>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<StreamlineBaselineStore>(parsed), c.expected);
    }
}

// Each refusal must start with the expected text and also carry " at line ", so a damaged store is
// reported together with where it broke.
TEST(StreamlineBaselineStore, ReaderRefusalsSayWhy) {
    // head and tail wrap a value that becomes the AdvertisingId record's original, so the
    // original-value cases vary only that one member.
    const std::string head = R"({"records": {"AdvertisingId": {"tweak_id": "AdvertisingId", "applied_unix": 5, "original": )";
    const std::string tail = R"(, "applied_label": "a", "original_label": "b"}}})";
    const std::string fields = R"("applied_unix": 5, "original": "RegAbsent", "applied_label": "a", "original_label": "b")";
    struct Case {
        std::string text;
        std::string error_start;
    };
    // The empty document expects an empty start, which every message matches, so for it only the
    // failure and the position are checked. In the trailing case the document ends at column 15, a
    // space follows, and the x sits at column 17.
    const Case cases[] = {
        {"{}", "missing field `records` at line 1 column 2"},
        {"{\n  \"records\": {},\n  \"records\": {}\n}", "duplicate field `records`"},
        {"", ""},
        {"\xEF\xBB\xBF{\"records\": {}}", "expected value at line 1 column 1"},
        {"{\"records\": {}} x", "trailing characters at line 1 column 17"},
        {"{\"records\": {}}\n{}", "trailing characters at line 2 column 1"},
        {R"({"records": {"Advertising": {}}})", "unknown variant `Advertising`, expected one of `AdvertisingId`, "},
        {R"({"records": {"AdvertisingId": {"tweak_id": "AdvertisingId"}}})", "missing field `applied_unix`"},
        {R"({"records": {"AdvertisingId": {"tweak_id": "advertisingid", )" + fields + "}}}", "unknown variant `advertisingid`"},
        // Filed under one tweak but naming another: revert and the undo export would act on the wrong setting.
        {R"({"records": {"SearchHighlights": {"tweak_id": "AdvertisingId", )" + fields + "}}}",
         "invalid value: tweak_id `AdvertisingId`, expected `SearchHighlights`, the tweak the record is filed under"},
        {R"({"records": {"CeipUsbTask": {"tweak_id": {"CeipConsolidatorTask": null}, )" + fields + "}}}",
         "invalid value: tweak_id `CeipConsolidatorTask`, expected `CeipUsbTask`"},
        {R"({"records": {"AdvertisingId": {"tweak_id": 3, )" + fields + "}}}", "invalid type: integer `3`, expected variant identifier"},
        {R"({"records": {"AdvertisingId": ["AdvertisingId", 5]}})", "invalid length 2, expected struct StreamlineBaselineRecord"},
        {R"({"records": {"AdvertisingId": {"tweak_id": "AdvertisingId", "applied_unix": 5, "applied_unix": 6}}})", "duplicate field `applied_unix`"},
        {R"({"records": 5})", "invalid type: integer `5`"},
        {"5", "invalid type: integer `5`, expected struct StreamlineBaselineStore"},
        {head + "\"RegDword\"" + tail, "invalid type: unit variant, expected newtype variant"},
        {head + "\"Gone\"" + tail, "unknown variant `Gone`, expected one of `RegAbsent`, `RegDword`, `ServiceStartType`, `TaskEnabled`"},
        {head + R"({"RegDword": -1})" + tail, "invalid value: integer `-1`, expected u32"},
        {head + R"({"RegDword": 4294967296})" + tail, "invalid value: integer `4294967296`, expected u32"},
        {head + R"({"RegDword": 1.0})" + tail, "invalid type: floating point `1.0`, expected u32"},
        {head + R"({"TaskEnabled": 1})" + tail, "invalid type: integer `1`, expected a boolean"},
        {head + R"({"RegDword": 1, "TaskEnabled": true})" + tail, "invalid type: map, expected map with a single key"},
        {head + R"({"RegAbsent": 0})" + tail, "invalid type: integer `0`, expected unit variant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = error_of(c.text);
        EXPECT_NE(error, "<parsed>");
        // rfind from position 0 can only match at index 0, so this is a starts-with check.
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
        EXPECT_NE(error.find(" at line "), std::string::npos) << error;
    }
}

// The loader that callers about to report success or rewrite the store use: only a missing store is
// empty, a damaged or unreadable one is an error.
TEST(StreamlineBaselineStore, LoadTellsAMissingStoreFromADamagedOne) {
    TempDir dir;
    const fs::path path = dir / "streamline_baseline.json";
    auto missing = load_baseline_store(path);
    ASSERT_TRUE(std::holds_alternative<StreamlineBaselineStore>(missing));
    EXPECT_TRUE(std::get<StreamlineBaselineStore>(missing).records.empty());
    // A path inside a folder that does not exist also counts as missing, not as an error.
    auto missing_folder = load_baseline_store(dir / "gone" / "streamline_baseline.json");
    EXPECT_TRUE(std::holds_alternative<StreamlineBaselineStore>(missing_folder));

    // A zero-byte file exists, so it counts as damaged rather than missing and must give an error
    // with the reading prefix.
    write_bytes(path, "");
    auto empty_file = load_baseline_store(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(empty_file));
    EXPECT_EQ(std::get<std::string>(empty_file).rfind("Reading Streamline baseline: ", 0), 0u);

    write_bytes(path, one_record_file);
    FaultInjector unreadable(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step == "read_file streamline_baseline.json") return injected_error("access denied");
        return std::nullopt;
    });
    EXPECT_EQ(std::get<std::string>(load_baseline_store(path, unreadable)),
              "Reading Streamline baseline: " + injected_error("access denied").text());
    // Without the injector the same file loads its one record, so the earlier error came only from
    // the injected read.
    EXPECT_EQ(std::get<StreamlineBaselineStore>(load_baseline_store(path)).records.size(), 1u);
}

// The display reader never fails: whatever cannot be read is no records.
TEST(StreamlineBaselineStore, ReadRecordsTurnsEveryFailureIntoNoRecords) {
    const std::string head = R"({"records": {"AdvertisingId": {"tweak_id": "AdvertisingId", "applied_unix": 5, "original": )";
    const std::string tail = R"(, "applied_label": "a", "original_label": "b"}}})";
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        std::size_t records;
    };
    // 4294967295 is the largest value that fits in 32 bits, so the last case is accepted while one
    // more is refused.
    const Case cases[] = {
        {"missing file", std::nullopt, 0},
        {"empty file", "", 0},
        {"no records member", "{}", 0},
        {"records empty", "{\"records\": {}}", 0},
        {"unknown tweak name", R"({"records": {"Advertising": {}}})", 0},
        {"dword below zero", head + R"({"RegDword": -1})" + tail, 0},
        {"dword beyond 32 bits", head + R"({"RegDword": 4294967296})" + tail, 0},
        {"readable record", head + R"({"RegDword": 4294967295})" + tail, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "streamline_baseline.json";
        if (c.content) write_bytes(path, *c.content);
        EXPECT_EQ(read_baseline_records(path).size(), c.records);
        if (c.content) {
            EXPECT_EQ(store_test::read_bytes(path), *c.content);  // the file is not changed
        }
    }
    TempDir dir;
    const fs::path path = dir / "streamline_baseline.json";
    write_bytes(path, one_record_file);
    // Every step fails here, so even the valid file cannot be read and yields no records instead
    // of an error.
    FaultInjector unreadable(system_file_system(), [](const std::string&) -> std::optional<FileError> {
        return injected_error("sharing violation");
    });
    EXPECT_TRUE(read_baseline_records(path, unreadable).empty());
}

// Success leaves neither the .tmp file nor a .bak file next to the store.
TEST(StreamlineBaselineStore, SaveReplacesTheStoreThroughAFlushedTemporaryFile) {
    TempDir dir;
    const fs::path path = dir / "streamline_baseline.json";
    const auto store = store_of({record(Id::WidgetsPolicy, Value{Value::RegAbsent{}})});
    ASSERT_EQ(save_baseline_store(path, store), std::nullopt);
    EXPECT_EQ(std::get<StreamlineBaselineStore>(load_baseline_store(path)), store);
    EXPECT_FALSE(fs::exists(dir / "streamline_baseline.json.tmp"));
    EXPECT_FALSE(fs::exists(dir / "streamline_baseline.json.bak"));

    // Only steps whose name starts with replace_file fail, so the temporary is written but the
    // swap is refused. The error carries the saving prefix, and the store still holds its earlier
    // contents.
    FaultInjector failing(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step.rfind("replace_file", 0) == 0) return injected_error();
        return std::nullopt;
    });
    // The attempted save was of an empty store, so reading back the first store shows the failed
    // replace changed nothing.
    EXPECT_EQ(save_baseline_store(path, {}, failing), "Saving Streamline baseline: " + injected_error().text());
    EXPECT_EQ(std::get<StreamlineBaselineStore>(load_baseline_store(path)), store);

    // A power loss right after a save leaves the new store.
    store_test::MemoryFileSystem disk;
    // The disk starts with other content, so the check after power_loss can pass only if the saved
    // text, not the old file, is what remains.
    disk.put(path, one_record_file);
    ASSERT_EQ(save_baseline_store(path, store, disk), std::nullopt);
    disk.power_loss();
    EXPECT_EQ(disk.live(path), baseline_store_json(store));
}

// The lock file is streamline_baseline.lock in the store's folder, and that folder is created when
// missing. first stays held for the rest of the test. The second attempt gets a 100 ms bound to
// keep the test short, and it is expected to report the fixed wording that names 30 seconds.
TEST(StreamlineBaselineLock, CreatesTheFolderAndGivesUpAfterItsBound) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "streamline_baseline.json";
    auto first = lock_baseline_store(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FileLock>>(first)) << std::get<std::string>(first);
    EXPECT_TRUE(fs::exists(dir / "Quorvane" / "streamline_baseline.lock"));
    auto second = lock_baseline_store(path, system_file_system(), std::chrono::milliseconds(100));
    ASSERT_TRUE(std::holds_alternative<std::string>(second));
    EXPECT_EQ(std::get<std::string>(second),
              "Locking baseline store: the file stayed locked by another Quorvane window or task for 30 seconds; "
              "try again when it has finished");

    // Both directory creation and lock opening fail, yet the message names the directory, so
    // directory creation is tried first and its failure ends the attempt.
    FaultInjector failing(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step.rfind("create_directories", 0) == 0 || step.rfind("open_lock_file", 0) == 0) return injected_error();
        return std::nullopt;
    });
    EXPECT_EQ(std::get<std::string>(lock_baseline_store(path, failing)),
              "Creating baseline directory: " + injected_error().text());
    FaultInjector no_open(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step.rfind("open_lock_file", 0) == 0) return injected_error();
        return std::nullopt;
    });
    EXPECT_EQ(std::get<std::string>(lock_baseline_store(path, no_open)),
              "Opening baseline lock: " + injected_error().text());
}

// The header is 38 + 35 + 2 = 75 characters: the version line and the comment line, each ending in
// CRLF, then a blank CRLF line. An empty record set yields only the header. Each record adds a key
// line, a value line and a blank line. RegDword becomes dword: with eight hex digits, and
// RegAbsent becomes =-.
TEST(StreamlineUndoReg, ExampleTextAndHeader) {
    const std::string header =
        "Windows Registry Editor Version 5.00\r\n; Quorvane Streamline Undo Export\r\n\r\n";
    EXPECT_EQ(header.size(), 75u);
    EXPECT_EQ(build_streamline_undo_reg({}), header);

    const auto example = store_of({record(Id::WidgetsPolicy, Value{Value::RegAbsent{}}),
                                   record(Id::AdvertisingId, Value{Value::RegDword{1}})});
    EXPECT_EQ(build_streamline_undo_reg(example.records),
              header +
                  "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo]\r\n"
                  "\"Enabled\"=dword:00000001\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Dsh]\r\n"
                  "\"AllowNewsAndInterests\"=-\r\n\r\n");
}

// Output follows tweak order: AdvertisingId, StartRecommendations, DiagnosticDataRequired, then
// SearchHighlights. DWORDs are eight lowercase hex digits, so 0, 255 and 4294967295 become
// 00000000, 000000ff and ffffffff. Task and service records add nothing. The registry tweak that
// holds a service value gets its key line with no value line or blank line after it.
TEST(StreamlineUndoReg, EachOriginalKindAndOrder) {
    const std::string header =
        "Windows Registry Editor Version 5.00\r\n; Quorvane Streamline Undo Export\r\n\r\n";
    auto records = store_of({record(Id::DiagnosticDataRequired, Value{Value::RegDword{4294967295u}}),
                             record(Id::StartRecommendations, Value{Value::RegDword{255}}),
                             record(Id::AdvertisingId, Value{Value::RegDword{0}}),
                             record(Id::CeipConsolidatorTask, Value{Value::TaskEnabled{true}}),
                             record(Id::DisablePrintSpooler, Value{Value::ServiceStartType{2}}),
                             // A registry tweak holding a service value: the key line alone.
                             record(Id::SearchHighlights, Value{Value::ServiceStartType{2}})})
                       .records;
    // The record's own tweak decides, not its key: a task record filed under a registry key adds nothing.
    records[Id::WidgetsPolicy] = record(Id::CeipUsbTask, Value{Value::RegAbsent{}});
    EXPECT_EQ(build_streamline_undo_reg(records),
              header +
                  "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo]\r\n"
                  "\"Enabled\"=dword:00000000\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\r\n"
                  "\"Start_IrisRecommendations\"=dword:000000ff\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection]\r\n"
                  "\"AllowTelemetry\"=dword:ffffffff\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Search]\r\n");
}

// An export whose file would restore nothing is refused instead of reported as done.
TEST(StreamlineUndoReg, RestoresSomethingOnlyWithARegistryOriginal) {
    EXPECT_FALSE(streamline_undo_restores_something({}));
    // A service value under the registry tweak SearchHighlights does not count, even though the
    // export would still write its key line; only a registry original under a registry tweak does.
    EXPECT_FALSE(streamline_undo_restores_something(
        store_of({record(Id::CeipUsbTask, Value{Value::TaskEnabled{false}}),
                  record(Id::DisableFaxService, Value{Value::ServiceStartType{3}}),
                  record(Id::SearchHighlights, Value{Value::ServiceStartType{3}})})
            .records));
    EXPECT_TRUE(streamline_undo_restores_something(store_of({record(Id::WidgetsPolicy, Value{Value::RegAbsent{}})}).records));
    EXPECT_TRUE(streamline_undo_restores_something(store_of({record(Id::AdvertisingId, Value{Value::RegDword{0}})}).records));
}

// The output starts with the two-byte mark, then each 16-bit unit with the low byte first, so four
// ASCII characters give 2 + 8 = 10 bytes. In the second case six UTF-8 bytes become three units, 8
// bytes with the mark.
TEST(StreamlineUndoReg, FileIsUtf16LittleEndianWithByteOrderMark) {
    EXPECT_EQ(encode_reg_file("Wi\r\n"), std::string("\xFF\xFE" "W\0i\0\r\0\n\0", 10));
    EXPECT_EQ(encode_reg_file("\xC3\xA9\xF0\x9F\x98\x80"), std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE", 8));
}
