/*
 * Checks through SetField how a value is refused, fitted or stored, and checks JoinLines and
 * Quoted on their own. The first test runs a table of cases, each giving a value, whether fitting
 * is on, and what should be stored and said. Every case gets its own report, fitter and record, so
 * the counts checked belong to that case alone. Stored text is compared as UTF-8, though the
 * record holds CP437.
 */
#include "interchange/field_fit.h"

#include <gtest/gtest.h>

#include "interchange/book_text.h"

namespace zantp::tool {
namespace {

// With an empty message and fit false, the report must stay empty. With an empty message and fit
// true, the wording of a change is not compared, only that there is one where the stored text
// differs from the joined value.
struct Case {
  const char* what;
  int field;
  // A std::string and not a char pointer, because one case holds a NUL that would end a C string
  // early.
  std::string value;
  bool fit;
  bool stored;
  std::string text;       // UTF-8 of what is stored, when stored
  std::string message;    // the start of the refusal or change, "" for none
};

TEST(FieldFitter, RefusesOrFitsAndSaysWhichAndHow) {
  // Some literals are split, as in "a\xE2\x80\x8B" "b", because a hex escape takes in every hex
  // digit after it: unsplit, the b would become part of the last escape. The case of 39 and 8
  // letters is 52 bytes as given and 49 once joined with ", ", so it passes only if the width is
  // measured after joining.
  const Case cases[] = {
      {"a value that just fits", 1, "Bartholomew-J", false, true, "Bartholomew-J", ""},
      {"one character too many", 1, "Bartholomew-Jo", false, false, "", "line 3: first name: 14 characters; at most 13 fit"},
      {"cut when fitting", 1, "Bartholomew-Jo", true, true, "Bartholomew-J",
       "line 3: first name: \"Bartholomew-Jo\" stored as \"Bartholomew-J\" (cut to 13 characters)"},
      {"a character the code page lacks", 2, "\xC5\x81ukasz", false, false, "",
       "line 3: last name: the character \"\xC5\x81\" (U+0141) is not in code page 437"},
      {"its nearest spelling when fitting", 2, "\xC5\x81ukasz", true, true, "Lukasz",
       "line 3: last name: \"\xC5\x81ukasz\" stored as \"Lukasz\" (\"\xC5\x81\" (U+0141) as \"L\")"},
      {"a word of another script, spelled as a word", 1, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", true, true, "Ivan", ""},
      // Code page 437 has a few Greek letters (Γ, α, δ, π): a Greek word is spelled whole all
      // the same, so that it reads, and is found, in one script.
      {"a Greek word with letters the code page has, spelled whole", 2,
       "\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82 "
       "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82",
       true, true, "Giorgos Papadopoulos",
       "line 3: last name: \"\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82 "
       "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82\" stored as "
       "\"Giorgos Papadopoulos\" (\"\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82\" as \"Giorgos\"; "
       "\"\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82\" as "
       "\"Papadopoulos\")"},
      {"a Greek word the code page holds whole stays", 8, "\xCF\x80\xCE\xB1\xCE\xB4 \xCE\x93", true, true,
       "\xCF\x80\xCE\xB1\xCE\xB4 \xCE\x93", ""},
      {"a Latin word keeps the letters the code page has", 2, "Dvo\xC5\x99\xC3\xA1k", true, true, "Dvor\xC3\xA1k", ""},
      {"a symbol between words spells no word", 8, "\xCE\x93\xCE\xB9\xE2\x9C\x93\xCE\xB1\xCE\xB2", true, true,
       "Gi?ab", ""},
      {"no spelling at all gives a question mark", 8, "ok \xF0\x9F\x98\x80", true, true, "ok ?", ""},
      {"a zero-width space goes without a trace", 8, "a\xE2\x80\x8B" "b", true, true, "ab", ""},
      {"changed and cut at once", 1, "\xC5\x81ukasz-Bartholomew", true, true, "Lukasz-Bartho",
       "line 3: first name: \"\xC5\x81ukasz-Bartholomew\" stored as \"Lukasz-Bartho\" (\"\xC5\x81\" (U+0141) as \"L\"; cut"},
      {"a letter and its accent apart are the letter", 1, "Rene\xCC\x81", false, true, "Ren\xC3\xA9", ""},
      {"not UTF-8 is refused even when fitting", 1, "Ren\xE9", true, false, "", "line 3: first name: byte 0xE9 is not UTF-8"},
      {"a NUL is refused even when fitting", 8, std::string("a\0b", 3), true, false, "", "line 3: notes: holds a NUL"},
      {"other control characters are kept", 8, "a\tb\x01" "c", false, true, "a\tb\x01" "c", ""},
      // A field is one line: the lines of a value are joined, and that alone is no change.
      {"the lines of notes are joined with a blank", 8, "call\r\nafter 6", false, true, "call after 6", ""},
      {"the lines of a street with a comma", 3, "12 High St\r\nFlat 4", true, true, "12 High St, Flat 4", ""},
      {"a value that fits once joined is not cut", 3, std::string(39, 'a') + " \r\n  " + std::string(8, 'b'), false, true,
       std::string(39, 'a') + ", " + std::string(8, 'b'), ""},
      {"a cut quotes the joined value", 1, "Bartholomew\nJones", true, true, "Bartholomew J",
       "line 3: first name: \"Bartholomew Jones\" stored as \"Bartholomew J\" (cut to 13 characters)"},
  };
  for (const Case& c : cases) {
    ImportReport report;
    FieldFitter fitter(c.fit, &report);
    store::DataRecord record;
    EXPECT_EQ(fitter.SetField(&record, c.field, c.value, Where{3, c.field, {}}), c.stored) << c.what;
    if (c.stored) {
      EXPECT_EQ(Cp437ToUtf8(record.Field(c.field)), c.text) << c.what;
    }
    // A stored value can only have been changed, and a refused one has its reason among the
    // refusals, so the expected message is looked for in one list.
    const std::vector<std::string>& said = c.stored ? report.changes : report.refusals;
    if (c.message.empty() && !c.fit) {
      EXPECT_TRUE(report.changes.empty() && report.refusals.empty()) << c.what;
    } else if (!c.message.empty()) {
      // ASSERT and not EXPECT, since said[0] on the next line needs an element. A failure here
      // ends the whole test, and later cases do not run.
      ASSERT_EQ(said.size(), 1u) << c.what;
      // rfind from position 0 tries only the start of the string, so a case may give just the
      // opening of a long message, such as one ending in "; cut".
      EXPECT_EQ(said[0].rfind(c.message, 0), 0u) << said[0];
    }
    // Fitting changes nothing without saying so.
    if (c.fit && c.stored && c.text != JoinLines(c.value, LineSeparator(c.field))) {
      // Exactly one line is expected however many things changed: respelling a letter and cutting
      // the value share one line.
      EXPECT_EQ(report.changes.size(), 1u) << c.what;
    }
  }
}

// The separator is passed in directly, so the choice LineSeparator makes by field plays no part. A
// break at either end must vanish without leaving a separator: "\r\n" alone gives an empty string.
TEST(JoinLines, MakesOneLineOfEveryKindOfLineBreak) {
  struct {
    const char* text;
    const char* sep;
    const char* joined;
  } cases[] = {
      {"12 High St\nFlat 4", ", ", "12 High St, Flat 4"},
      {"12 High St\r\nFlat 4", ", ", "12 High St, Flat 4"},
      {"12 High St\r\r\nFlat 4", ", ", "12 High St, Flat 4"},  // a phone's CR CR LF
      {"12 High St\rFlat 4", ", ", "12 High St, Flat 4"},
      {"12 High St,\nFlat 4", ", ", "12 High St, Flat 4"},
      {"a  \r\n\r\n  \r\n\tb", " ", "a b"},  // blanks and empty lines go with the break
      {"\r\nfirst\nsecond\r\n", " ", "first second"},
      {" keeps its own blanks ", " ", " keeps its own blanks "},
      {"\r\n", " ", ""},
  };
  // Quoted makes the line breaks of a failing case visible in the test output.
  for (const auto& c : cases) EXPECT_EQ(JoinLines(c.text, c.sep), c.joined) << Quoted(c.text);
}

// The limit is tried from both sides: 60 characters stay whole without dots, and 61 become 60 and
// "...".
TEST(Quoted, ShowsControlsAndCutsLongValues) {
  EXPECT_EQ(Quoted("a\nb\tc\x01"), "\"a\\nb\\tc\\x01\"");
  EXPECT_EQ(Quoted(std::string(61, 'x')), "\"" + std::string(60, 'x') + "...\"");
  EXPECT_EQ(Quoted(std::string(60, 'x')), "\"" + std::string(60, 'x') + "\"");
}

}  // namespace
}  // namespace zantp::tool
