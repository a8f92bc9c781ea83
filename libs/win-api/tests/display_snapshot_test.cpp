/*
 * Covers the text form of display snapshots and the conversions feeding it. A mode snapshot is a
 * single display's device mode, and a topology snapshot is raw path words plus mode records. Each
 * is written as compact JSON under a one-key tag, "Mode" or "Topology", and read back to an equal
 * value. parse_display_snapshot also takes a bare untagged mode object.
 * deserialize_display_snapshot reads only the tagged form, and its errors carry a position. The
 * last tests turn raw CCD mode words into records and back, and check that a list holding a
 * desktop image mode is refused as a whole.
 */
#include <gtest/gtest.h>

#include "win_api/display.h"

namespace {

using win_api::CcdModePayload;
using win_api::DisplaySnapshot;
using win_api::ModeRecord;
using win_api::ModeSnapshot;

ModeSnapshot left_display() {
    // Fields follow the key order of kLeftDisplayText; 0x5C0080 is written in the text as decimal
    // 6029440.
    return ModeSnapshot{"\\\\.\\DISPLAY1", 1920, 1080, 60, 32, 0, -1920, 0, 0, 0, 0x5C0080};
}

// The exact output expected from mode_snapshot_text: no spaces, and the mode object wrapped under
// the "Mode" tag.
constexpr char kLeftDisplayText[] =
    R"({"Mode":{"device":"\\\\.\\DISPLAY1","width":1920,"height":1080,"frequency":60,"bits_per_pixel":32,)"
    R"("flags":0,"x":-1920,"y":0,"orientation":0,"fixed_output":0,"fields":6029440}})";

DisplaySnapshot topology_sample() {
    DisplaySnapshot::Topology t;
    win_api::SnapshotPath path{};
    // Fills the path with i*3 so each word is distinct and the serialised prefix 0,4294967295,6
    // can be checked; the error cases show a path must hold exactly 18 words.
    for (std::uint32_t i = 0; i < path.size(); ++i) path[i] = i * 3;
    path[1] = 0xFFFFFFFFu;  // a negative LUID high part travels as its unsigned bits
    t.paths.push_back(path);
    // The payload words are unsigned, so x = -1920 is stored as its bits and written as 4294965376
    // (2^32 - 1920).
    CcdModePayload::Source source{{1920, 1080, 21, static_cast<std::uint32_t>(-1920), 0}};
    CcdModePayload::Target target{{148500000, 0, 67500, 1, 60000, 1001, 1920, 1080, 2200, 1125, 255, 1}};
    // luid_high is signed and is written as -1, unlike the path word at index 1, which holds the
    // same bits but is written unsigned.
    t.modes.push_back(ModeRecord{0, 52341, -1, CcdModePayload{source}});
    t.modes.push_back(ModeRecord{4352, 52341, 0, CcdModePayload{target}});
    return DisplaySnapshot{t};
}

TEST(DisplaySnapshotText, ModeSnapshotIsCompactAndReadsBack) {
    const std::string text = win_api::mode_snapshot_text(left_display());
    EXPECT_EQ(text, kLeftDisplayText);
    auto parsed = win_api::parse_display_snapshot(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, DisplaySnapshot{DisplaySnapshot::Mode{left_display()}});
}

TEST(DisplaySnapshotText, TopologySnapshotReadsBackExactly) {
    const DisplaySnapshot sample = topology_sample();
    const std::string text = win_api::display_snapshot_to_json(sample);
    // Checks that the output is compact: no space anywhere in the text.
    EXPECT_EQ(text.find(' '), std::string::npos);
    // rfind(prefix, 0) == 0 tests that the text starts with this prefix.
    EXPECT_EQ(text.rfind(R"({"Topology":{"paths":[[0,4294967295,6,)", 0), 0u) << text;
    // A mode payload is written as a word array under its one-key variant tag, here "Source".
    EXPECT_NE(text.find(R"({"id":0,"luid_low":52341,"luid_high":-1,"mode":{"Source":[1920,1080,21,4294965376,0]}})"),
              std::string::npos)
        << text;
    auto parsed = win_api::parse_display_snapshot(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, sample);
}

// Three accepted variants: the mode object with no outer tag; reordered keys plus an unknown key,
// which is ignored; and whitespace around the document.
TEST(DisplaySnapshotText, AcceptedForms) {
    const std::string bare =
        R"({"device":"\\\\.\\DISPLAY1","width":1920,"height":1080,"frequency":60,"bits_per_pixel":32,)"
        R"("flags":0,"x":-1920,"y":0,"orientation":0,"fixed_output":0,"fields":6029440})";
    const std::string reordered_with_extra =
        R"({"Mode":{"fields":6029440,"note":"ignored","device":"\\\\.\\DISPLAY1","height":1080,"width":1920,)"
        R"("frequency":60,"bits_per_pixel":32,"flags":0,"y":0,"x":-1920,"orientation":0,"fixed_output":0}})";
    const std::string spaced = std::string(" \t\n") + kLeftDisplayText + " \r\n";
    for (const std::string& text : {bare, reordered_with_extra, spaced}) {
        auto parsed = win_api::parse_display_snapshot(text);
        ASSERT_TRUE(parsed) << text << "\n" << parsed.error();
        EXPECT_EQ(*parsed, DisplaySnapshot{DisplaySnapshot::Mode{left_display()}}) << text;
    }
}

TEST(DisplaySnapshotText, RefusedTexts) {
    const std::string mode = kLeftDisplayText;
    // Replaces the first match only; a case whose needle is absent would not reach a refusal
    // check.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = mode;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string topology = win_api::display_snapshot_to_json(topology_sample());
    // Unlike replaced, this fails the test when the needle is missing, so no topology case can
    // pass on unchanged text.
    const auto topology_replaced = [&](const std::string& from, const std::string& to) {
        std::string text = topology;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        std::string what;
        std::string text;
        std::string error_part;
    } cases[] = {
        {"not JSON", "Mode", "syntax error"},
        {"empty", "", ""},
        {"second document", mode + mode, "trailing"},
        {"repeated key", replaced("\"width\":1920", "\"width\":1920,\"width\":1920"), "duplicate field `width`"},
        {"repeated unknown key", replaced("\"width\":1920", "\"a\":1,\"a\":2,\"width\":1920"), "duplicate field `a`"},
        {"missing field", replaced(",\"fields\":6029440", ""), "missing field `fields`"},
        {"negative width", replaced("\"width\":1920", "\"width\":-1"), "expected u32"},
        {"width above 32 bits", replaced("\"width\":1920", "\"width\":4294967296"), "expected u32"},
        {"x below 32 bits", replaced("\"x\":-1920", "\"x\":-2147483649"), "expected i32"},
        {"fraction", replaced("\"height\":1080", "\"height\":1080.5"), "expected u32"},
        {"device as number", replaced("\"device\":\"\\\\\\\\.\\\\DISPLAY1\"", "\"device\":1"), "string"},
        {"unknown outer variant", replaced("{\"Mode\"", "{\"Mystery\""), "unknown variant `Mystery`"},
        {"two outer keys", replaced("}}", "},\"Topology\":{}}"), "single key"},
        {"bare variant name", "\"Mode\"", "invalid type"},
        {"array instead of object", "[1920,1080]", "invalid type"},
        {"path of 17 words", topology_replaced("[[0,4294967295,6,", "[[4294967295,6,"), "invalid length 17"},
        {"path of 19 words", topology_replaced("[[0,4294967295,6,", "[[0,0,4294967295,6,"), "invalid length 19"},
        {"Source with 12 words", topology_replaced("\"Source\":[1920,1080,21,4294965376,0]",
                                                   "\"Source\":[1,2,3,4,5,6,7,8,9,10,11,12]"),
         "invalid length 12"},
        {"unknown payload", topology_replaced("\"Source\"", "\"DesktopImage\""), "unknown variant `DesktopImage`"},
        {"payload with two keys", topology_replaced("\"Source\":[1920,1080,21,4294965376,0]",
                                                    "\"Source\":[1920,1080,21,4294965376,0],\"Target\":[]"),
         "single key"},
        {"modes missing", topology_replaced(",\"modes\":[", ",\"other\":["), "missing field `modes`"},
        {"luid high above i32", topology_replaced("\"luid_high\":-1", "\"luid_high\":2147483648"), "expected i32"},
    };
    // Each case must fail in the tagged reader with both the expected fragment and a position, and
    // must also fail in parse_display_snapshot.
    for (const auto& c : cases) {
        auto tagged = win_api::deserialize_display_snapshot(c.text);
        ASSERT_FALSE(tagged) << c.what;
        EXPECT_NE(tagged.error().find(c.error_part), std::string::npos) << c.what << ": " << tagged.error();
        EXPECT_NE(tagged.error().find(" at line "), std::string::npos) << c.what << ": " << tagged.error();
        EXPECT_FALSE(win_api::parse_display_snapshot(c.text)) << c.what;
    }
}

// The bare form takes the same field checks as the tagged one, and reports them through
// parse_display_snapshot.
TEST(DisplaySnapshotText, BareModeSnapshotRefusals) {
    const std::string bare =
        R"({"device":"\\\\.\\DISPLAY1","width":1920,"height":1080,"frequency":60,"bits_per_pixel":32,)"
        R"("flags":0,"x":-1920,"y":0,"orientation":0,"fixed_output":0,"fields":6029440})";
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = bare;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        std::string error_part;
    } cases[] = {
        {replaced("\"y\":0", "\"y\":0,\"y\":1"), "duplicate field `y`"},
        {replaced("\"orientation\":0,", ""), "missing field `orientation`"},
        {replaced("\"flags\":0", "\"flags\":-3"), "expected u32"},
        {bare + "{}", "trailing"},
    };
    for (const auto& c : cases) {
        auto parsed = win_api::parse_display_snapshot(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << c.text << ": " << parsed.error();
    }
}

TEST(DisplaySnapshotText, TopologyErrorsAfterTheTagAreTheBareReadingsError) {
    // A broken topology is also not a bare mode snapshot; the reader reports that second reading.
    auto parsed = win_api::parse_display_snapshot(R"({"Topology":{"paths":[[1]],"modes":[]}})");
    ASSERT_FALSE(parsed);
    // The message starts with the bare reading's complaint, since the bare mode object has no
    // "device" field.
    EXPECT_EQ(parsed.error().rfind("missing field `device`", 0), 0u) << parsed.error();
}

TEST(CcdModeWords, SourceAndTargetConvertBothWays) {
    // Layout as these cases use it: type word, id, LUID low, LUID high, then 5 payload words for a
    // source or 12 for a target. Here the high word 0xFFFFFFFF becomes luid_high -1.
    win_api::CcdModeWords source{1, 7, 52341, 0xFFFFFFFFu, 2560, 1440, 21, 1920, 0};
    win_api::CcdModeWords target{2, 8, 52341, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The round trip must give back the identical words for both types.
    for (const auto& words : {source, target}) {
        auto record = win_api::mode_record_from_words(words);
        ASSERT_TRUE(record);
        EXPECT_EQ(win_api::mode_record_to_words(*record), words);
    }
    auto record = win_api::mode_record_from_words(source);
    EXPECT_EQ(record->luid_high, -1);
    EXPECT_EQ(record->mode, (CcdModePayload{CcdModePayload::Source{{2560, 1440, 21, 1920, 0}}}));
}

TEST(CcdModeWords, DesktopImageModesCannotBeStored) {
    // Type 3 is the desktop image kind; build_topology_snapshot refuses the whole list even though
    // the source entry before it is valid.
    win_api::CcdModeWords desktop_image{3, 0, 52341, 0, 0, 0, 1920, 1080};
    win_api::CcdModeWords source{1, 0, 52341, 0, 1920, 1080, 21, 0, 0};
    auto refused = win_api::build_topology_snapshot(std::vector<win_api::SnapshotPath>{},
                                                    std::vector<win_api::CcdModeWords>{source, desktop_image});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Windows returned an unsupported CCD mode type");
}

}  // namespace
