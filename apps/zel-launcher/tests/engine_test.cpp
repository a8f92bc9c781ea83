#include "engine.h"

#include <gtest/gtest.h>

namespace zel_launcher {
namespace {

struct ScoreCase {
  const char* text;
  const char* query;
  std::optional<int> score;
};

TEST(MatchScore, FamiliesInOrder) {
  const ScoreCase cases[] = {
      {"notepad", "note", 257},                     // prefix: 240 + 30*4/7
      {"visual studio code", "studio", 220},        // segment equal
      {"visual studio code", "vis cod", 197},       // every token a segment prefix
      {"visual studio code", "stu", 179},           // segment prefix
      {"visual studio code", "isual", 110},         // contained
      {"visual studio code", "vsc", std::nullopt},  //
      {"microsoft edge", "oft edg", 135},           // every token contained
      {"notepad", "notepad", 300},                  //
      {"a", "a", 300},                              // exact, whatever the lengths
      {"", "a", std::nullopt},
      {"abc", "", std::nullopt},
      {"x-ray viewer", "ray", 217},  // a hyphen ends a segment: 210 + 30*3/12
      {"über cäfe", "cäfe", 223},    // non-ASCII letters stay inside a segment
  };
  for (const auto& c : cases) EXPECT_EQ(score_text(c.query, c.text), c.score) << c.text << " / " << c.query;
}

// Padding a query with blanks must not lift a partial match above the bands of better families:
// a run of blanks counts once, as its first blank's own UTF-8 bytes.
TEST(MatchScore, BlankRunsInQueryAreMeasuredOnce) {
  EXPECT_EQ(score_text("ab   cd", "ab cd"), 210);  // measured as "ab cd"
  EXPECT_EQ(score_text("ab cd", "ab cd"), 300);
  for (const char* padded : {"wi     fi", "wi fi", "wi\t\t fi"}) {
    const auto partial = score_text(padded, "wi-fi");
    ASSERT_TRUE(partial);
    EXPECT_LE(*partial, 210) << padded;
    EXPECT_LT(*partial, *score_text("wi", "wi-fi"));
  }
  // Family 4 is not capped at the text's length: a query longer than the text goes past 209.
  EXPECT_EQ(score_text("a a", "a"), 250);                       // 190 + 20*3/1
  EXPECT_EQ(score_text("a  a", "a"), 250);                      // the same once the run counts once
  EXPECT_EQ(score_text("vis\u3000cod", "visual studio code"), 200);  // 190 + 20*9/18
  EXPECT_EQ(score_text("vis\u3000\u3000 cod", "visual studio code"), 200);
}

// Combining vowel signs and points are letters: they do not split a word.
TEST(MatchScore, MarksOfOtherScriptsStayInsideWords) {
  EXPECT_EQ(score_text("\u05DD", "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"), 110);  // final mem in "shalom"
  EXPECT_EQ(word_initials("\u0939\u093F\u0928\u094D\u0926\u0940 \u092D\u093E\u0937\u093E"),
            U"\u0939\u0926\u092D");  // a virama ends a segment, vowel signs do not
  EXPECT_EQ(word_initials("\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"), U"\u0E2A");  // Thai vowel marks
}

TEST(WordInitials, FirstCharacterOfEverySegment) {
  EXPECT_EQ(word_initials("visual studio code"), U"vsc");
  EXPECT_EQ(word_initials("x-ray viewer"), U"xrv");
  EXPECT_EQ(word_initials("--a  b--"), U"ab");
  EXPECT_EQ(word_initials("éclair über"), U"éü");
  EXPECT_EQ(word_initials(""), U"");
}

TEST(ParseQuery, ScopesAndForms) {
  auto q = parse_query("APPS: Code");
  EXPECT_EQ(q.scope, SearchScope::Apps);
  EXPECT_EQ(q.rest, "Code");
  EXPECT_EQ(q.text, "code");
  EXPECT_EQ(q.mru_query, "apps: code");

  q = parse_query("settings:");
  EXPECT_EQ(q.scope, SearchScope::Settings);
  EXPECT_EQ(q.rest, "");

  q = parse_query("setting:x");
  EXPECT_EQ(q.scope, std::nullopt);
  EXPECT_EQ(q.rest, "setting:x");

  q = parse_query("   \t ");
  EXPECT_EQ(q.rest, "");
  EXPECT_EQ(q.mru_query, "");

  q = parse_query("  Wi-Fi   Settings ");
  EXPECT_EQ(q.rest, "Wi-Fi   Settings");
  EXPECT_EQ(q.mru_query, "wi-fi settings");

  const std::pair<const char*, std::optional<SearchScope>> scopes[] = {
      {"  files: x", SearchScope::Files}, {"Windows:x", SearchScope::Windows}, {"app: x", std::nullopt},
      {"apps : x", std::nullopt},         {"xapps:", std::nullopt},            {"SETTINGS:y", SearchScope::Settings}};
  for (const auto& [raw, scope] : scopes) EXPECT_EQ(split_scope(raw).first, scope) << raw;
}

TEST(LooksLikeFileQuery, Table) {
  const std::tuple<const char*, std::optional<SearchScope>, bool> cases[] = {
      {"report.pdf", std::nullopt, true},
      {"setup.x64", std::nullopt, true},
      {"3.14", std::nullopt, false},
      {"1.5", std::nullopt, false},
      {"name.", std::nullopt, false},
      {"archive.longextension", std::nullopt, false},
      {"\"my notes.txt\"", std::nullopt, true},
      {"c:", std::nullopt, true},
      {"D:\\Work", std::nullopt, true},
      {"a/b", std::nullopt, true},
      {"C:\\Temp", SearchScope::Settings, true},
      {"anything", SearchScope::Files, true},
      {"files: x", std::nullopt, true},  // the inner scope counts when none was given
      {"files: x", SearchScope::Apps, false},
      {"plain words", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& [rest, scope, expected] : cases) EXPECT_EQ(looks_like_file_query(rest, scope), expected) << rest;
  EXPECT_TRUE(parse_query("settings: C:\\Temp").file_like);
}

}  // namespace
}  // namespace zel_launcher
