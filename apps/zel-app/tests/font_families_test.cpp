// Installed fonts matched to faces of the toolkit's font database.
#include <gtest/gtest.h>

#include "zel_app/font_families.h"

using namespace zel_app;

namespace {

// Builds a face of weight 400 and normal style unless told otherwise.
ui::FontFace face(std::optional<std::string> path, std::vector<std::string> families, std::uint16_t weight = 400,
                  ui::FontStyle style = ui::FontStyle::Normal) {
    ui::FontFace f;
    f.path = std::move(path);
    f.families = std::move(families);
    f.weight = weight;
    f.style = style;
    return f;
}

// The database holds only the given faces. load_font_families returns one optional descriptor per
// font entry, in order.
std::vector<std::optional<FontDescriptor>> resolve(std::vector<ui::FontFace> faces, std::vector<win_api::FontEntry> fonts) {
    ui::FontDatabase db;
    db.replace(std::move(faces));
    return load_font_families(db, fonts);
}

}  // namespace

// An entry's file name is compared with the file name of each face path, ignoring ASCII case; an
// entry that gives a full path matches only a face at exactly that path. Among faces sharing a
// file, the family that best prefixes the entry name wins. No match results from a missing file, a
// face without families, an empty file name, or a face without a path.
TEST(FontFamilies, MatchesByFileThenLongestFamilyPrefix) {
    std::vector<ui::FontFace> faces = {
        face("C:\\Windows\\Fonts\\ARIAL.TTF", {"Arial"}),
        face("C:\\Windows\\Fonts\\cambria.ttc", {"Cambria"}),
        face("C:\\Windows\\Fonts\\cambria.ttc", {"Cambria Math"}),
        face("C:\\Windows\\Fonts\\seguisb.ttf", {"Segoe UI Semibold", "Segoe UI"}, 600),
        face("C:\\Windows\\Fonts\\georgiai.ttf", {"Georgia"}, 400, ui::FontStyle::Italic),
        face(std::nullopt, {"Memory Only"}),
        face("C:\\Windows\\Fonts\\nameless.ttf", {}),
        face("C:\\Windows\\Fonts\\twin.ttf", {"Twin One"}),
        face("D:\\Other\\twin.ttf", {"Twin Two"}),
        face("C:\\Users\\Dana\\AppData\\Local\\Microsoft\\Windows\\Fonts\\Fira.ttf", {"Fira Sans"}),
        face("C:\\Elsewhere\\Fira.ttf", {"Fira Elsewhere"}),
    };
    std::vector<win_api::FontEntry> fonts = {
        {"Arial (TrueType)", "arial.ttf"},
        {"Cambria & Cambria Math (TrueType)", "cambria.ttc"},
        {"Segoe UI Semibold (TrueType)", "seguisb.ttf"},
        {"Georgia Italic (TrueType)", "georgiai.ttf"},
        {"Missing (TrueType)", "missing.ttf"},
        {"Nameless (TrueType)", "nameless.ttf"},
        {"Twin (TrueType)", "twin.ttf"},  // neither family begins the name: the later face wins
        {"Fira Sans (TrueType)", "c:\\users\\dana\\appdata\\local\\microsoft\\windows\\fonts\\FIRA.TTF"},
        {"No file", ""},
        {"Memory Only", "memory.ttf"},
    };
    auto families = resolve(faces, fonts);
    ASSERT_EQ(families.size(), fonts.size());
    // "-" marks an entry that resolved to nothing.
    auto family_of = [&](std::size_t i) { return families[i] ? families[i]->family : std::string("-"); };
    EXPECT_EQ(family_of(0), "Arial");
    EXPECT_EQ(family_of(1), "Cambria");
    EXPECT_EQ(family_of(2), "Segoe UI Semibold");
    EXPECT_EQ(families[2]->weight, 600);
    EXPECT_EQ(family_of(3), "Georgia");
    // The descriptor stores the style as the byte value of FontStyle.
    EXPECT_EQ(families[3]->style, static_cast<std::uint8_t>(ui::FontStyle::Italic));
    EXPECT_EQ(family_of(4), "-");
    EXPECT_EQ(family_of(5), "-");
    EXPECT_EQ(family_of(6), "Twin Two");
    EXPECT_EQ(family_of(7), "Fira Sans");  // only the face from exactly that path, ASCII case ignored
    EXPECT_EQ(family_of(8), "-");
    EXPECT_EQ(family_of(9), "-");
}

// font_face_matches returns the length of the longest family name that begins the entry name,
// compared without case, so "CAMBRIA" scores 7 too. No match, or no families, gives 0. Weights
// round to the nearest hundred, with halves going up: 149 becomes 100, 150 becomes 200, 850
// becomes 900.
TEST(FontFamilies, ScoresAndWeights) {
    ui::FontFace cambria = face("c.ttc", {"Cambria"}), math = face("c.ttc", {"Cambria Math", "CAMBRIA"});
    EXPECT_EQ(font_face_matches("cambria & cambria math (truetype)", cambria), 7u);
    EXPECT_EQ(font_face_matches("cambria & cambria math (truetype)", math), 7u);  // by its second name
    EXPECT_EQ(font_face_matches("arial (truetype)", cambria), 0u);
    EXPECT_EQ(font_face_matches("arial (truetype)", face("a.ttf", {})), 0u);
    struct Case {
        std::uint16_t weight, expected;
    };
    for (Case c : {Case{400, 400}, Case{700, 700}, Case{149, 100}, Case{150, 200}, Case{850, 900}}) {
        auto families = resolve({face("C:\\F\\x.ttf", {"X"}, c.weight)}, {{"X", "x.ttf"}});
        ASSERT_TRUE(families[0]);
        EXPECT_EQ(families[0]->weight, c.expected) << c.weight;
    }
}

// font_family_cache keeps one stored copy per distinct text, so equal texts built in different
// ways return the same reference, and different text returns different storage.
TEST(FontFamilies, NamesAreStoredOnce) {
    const std::string& first = font_family_cache("Interned Family");
    const std::string& second = font_family_cache(std::string("Interned ") + "Family");
    EXPECT_EQ(&first, &second);
    EXPECT_NE(&font_family_cache("Other Family"), &first);
    // Resolving twice hands out the same family text.
    auto a = resolve({face("C:\\F\\x.ttf", {"Interned Family"})}, {{"Interned Family", "x.ttf"}});
    auto b = resolve({face("C:\\F\\x.ttf", {"Interned Family"})}, {{"Interned Family", "x.ttf"}});
    EXPECT_EQ(a, b);
}
