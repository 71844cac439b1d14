/*
 * Feeds literal card texts to the reader and compares what comes back: values, parameters, error
 * messages and byte ranges. Cards reads text that must be accepted and gathers copies of the
 * cards; the refusal test calls ReadVcards itself, since it expects false. The splitting functions
 * are tested apart from the reader, on bare values. The tables of cards own their texts, because a
 * property's value may be a view into the text that was read.
 */
#include "interchange/vcard_reader.h"

#include <gtest/gtest.h>

namespace zantp::tool {
namespace {

using namespace std::string_literals;

// Each card is copied in the callback, but a copied property may still view text, so the caller
// must keep text alive while it uses the result. A failed reading does not stop the test: the
// cards handed over before the error are returned, which is why callers check the count before
// they index.
std::vector<Vcard> Cards(std::string_view text, VcardError* error = nullptr) {
  std::vector<Vcard> cards;
  VcardError ignored;
  EXPECT_TRUE(ReadVcards(text, [&](const Vcard& c) { cards.push_back(c); }, error ? error : &ignored))
      << (error ? error->message : ignored.message);
  return cards;
}

// The value of the first property called name, or "(none)".
std::string ValueOf(const Vcard& card, const std::string& name) {
  for (const VcardProperty& p : card.properties)
    if (p.name == name) return std::string(p.value());
  return "(none)";
}

// Folding and soft breaks treat a leading blank differently. Folded, "ab" and "  c" lose one of
// the two blanks and give "ab c"; after a quoted-printable "=" at the line's end the blank is part
// of the value, so "a=3Db=" and " c" give "a=b c".
TEST(VcardReader, UnfoldsJoinsSoftBreaksAndDecodesEachVersion) {
  struct Case {
    const char* what;
    std::string text;
    int version;
    const char* property;
    // UTF-8 whatever the card's CHARSET: the one byte FC of ISO-8859-1 must come out as C3 BC, and
    // 80 of windows-1252 as E2 82 AC.
    std::string value;
  } cases[] = {
      {"a folded line loses the break and one blank", "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:ab\r\n  c\r\n\td\r\nEND:VCARD\r\n",
       30, "NOTE", "ab c" "d"},
      {"LF line ends, group and lower-case name", "begin:vcard\nversion:4.0\nitem1.fn:Ann\nend:vcard\n", 40, "FN", "Ann"},
      {"quoted-printable with a soft line break", "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\r\n c\r\nEND:VCARD\r\n",
       21, "NOTE", "a=b c"},
      {"bare 2.1 QUOTED-PRINTABLE with a CHARSET", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller\r\nEND:VCARD\r\n",
       21, "N", "M\xC3\xBCller"},
      // ICU opens these names with an "ambiguous alias" warning, which is no failure.
      {"windows-1252", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller =80\r\nEND:VCARD\r\n",
       21, "N", "M\xC3\xBCller \xE2\x82\xAC"},
      {"Shift_JIS", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=Shift_JIS;ENCODING=QUOTED-PRINTABLE:=93=FA=96=7B\r\nEND:VCARD\r\n",
       21, "N", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"UTF-8 quoted-printable", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A9\r\nEND:VCARD\r\n",
       21, "FN", "\xC3\xA9"},
      {"an unindented 2.1 base64 photo, then the blank line", "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64:AAAA\r\nBBBB==\r\n\r\nFN:X\r\nEND:VCARD\r\n",
       21, "FN", "X"},
      {"a colon inside a quoted parameter", "BEGIN:VCARD\r\nVERSION:4.0\r\nADR;LABEL=\"a:b\";TYPE=home:;;1 Road\r\nEND:VCARD\r\n",
       40, "ADR", ";;1 Road"},
      {"no VERSION is read as 3.0", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n", 30, "FN", "Ann"},
      {"a byte order mark and CR line ends", "\xEF\xBB\xBF" "BEGIN:VCARD\rVERSION:3.0\rFN:Ann\rEND:VCARD\r", 30, "FN", "Ann"},
      {"a CR inside a value stays; CR CR LF ends a line", "BEGIN:VCARD\r\r\nVERSION:4.0\r\r\nNOTE:a\rb\r\r\nEND:VCARD\r\r\n",
       40, "NOTE", "a\rb"},
  };
  for (const Case& c : cases) {
    std::vector<Vcard> cards = Cards(c.text);
    ASSERT_EQ(cards.size(), 1u) << c.what;
    EXPECT_EQ(cards[0].version, c.version) << c.what;
    EXPECT_EQ(ValueOf(cards[0], c.property), c.value) << c.what;
  }
}

TEST(VcardReader, GivesParametersInEveryVersionsSpelling) {
  // The three cards say the same in their own version's way: bare words in 2.1, a comma list and a
  // repeated lower-case type in 3.0, and in 4.0 a quoted list with PREF as a parameter of its own.
  std::vector<Vcard> cards = Cards(
      "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;CELL;PREF:1\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL;TYPE=cell,voice;type=pref:2\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nTEL;TYPE=\"voice,cell\";PREF=1;VALUE=uri:tel:3\r\nEND:VCARD\r\n");
  ASSERT_EQ(cards.size(), 3u);
  for (const Vcard& c : cards) {
    const VcardProperty& tel = c.properties.at(0);
    EXPECT_TRUE(tel.Has("TYPE", "CELL")) << c.line;
    EXPECT_FALSE(tel.Has("TYPE", "HOME")) << c.line;
    EXPECT_TRUE(tel.Has("TYPE", "PREF") || tel.First("PREF") != nullptr) << c.line;
  }
  // The head ends at the first colon outside quotes, the one after "uri"; the next colon belongs
  // to the value.
  EXPECT_EQ(cards[2].properties[0].value(), "tel:3");
  EXPECT_EQ(cards[1].line, 5);
}

TEST(VcardReader, RefusesMalformedInputNamingItsLine) {
  // The value alone is 1 << 20 = 1048576 bytes; with the five of "NOTE:" the line has 1048581, the
  // length its message must give, far over kMaxVcardLineBytes.
  const std::string megabyte = "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:" + std::string(1 << 20, 'x') + "\r\nEND:VCARD\r\n";
  struct Case {
    std::string text;
    // The line to be named: for a card that is never closed, that of its BEGIN:VCARD; for a card
    // begun inside another, that of the inner BEGIN:VCARD.
    long line;
    const char* says;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n", 1, "has no END:VCARD"},
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN Ann\r\nEND:VCARD\r\n", 3, "has no colon"},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;QUOTED-PRINTABLE:a=G1\r\nEND:VCARD\r\n", 3, "broken quoted-printable sequence \"=G1\""},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;QUOTED-PRINTABLE:a=\r\nEND:VCARD\r\n", 3, "soft line break"},
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xE9\r\nEND:VCARD\r\n", 3, "byte 0xE9 is not UTF-8"},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;QUOTED-PRINTABLE:=FF\r\nEND:VCARD\r\n", 3, "byte 0xFF is not UTF-8"},
      {megabyte, 3, "1048581 bytes long"},
      {std::string(4096, '\0'), 1, "holds a NUL byte"},
      {"BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n", 2, "version \"5.0\" is not known"},
      {"BEGIN:VCARD\r\nN;CHARSET=KLINGON:x\r\nEND:VCARD\r\n", 2, "the character set \"KLINGON\" is not known"},
      {"BEGIN:VCARD\r\nNOTE;ENCODING=UUENCODE:x\r\nEND:VCARD\r\n", 2, "the encoding \"UUENCODE\" is not known"},
      {"FN:Ann\r\n", 1, "stands outside a card"},
      {"BEGIN:VCARD\r\nFN:Ann\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 3, "inside the card that begins on line 1"},
      {"BEGIN:VCARD\r\nEND:VCALENDAR\r\n", 2, "END:VCALENDAR inside the card"},
      {"BEGIN:VCARD\r\nT?L:1\r\nEND:VCARD\r\n", 2, "does not begin with a property name"},
      {"BEGIN:VCARD\r\nTEL;TY PE=x:1\r\nEND:VCARD\r\n", 2, "is not a valid parameter name"},
      {"BEGIN:VCARD\r\n:1\r\nEND:VCARD\r\n", 2, "does not begin with a property name"},
      // A head unlike the one at its place in the card before is read afresh.
      {"BEGIN:VCARD\r\nTEL;TYPE=x:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nTEL;TY PE=x:1\r\nEND:VCARD\r\n", 5,
       "is not a valid parameter name"},
      {"BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\n:1\r\nEND:VCARD\r\n", 5, "does not begin with a property name"},
  };
  for (const Case& c : cases) {
    VcardError error;
    EXPECT_FALSE(ReadVcards(c.text, [](const Vcard&) {}, &error)) << c.says;
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    // With position 0, rfind can match only at the start, so a result of 0 means that the message
    // begins with this prefix.
    EXPECT_EQ(error.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error.message;
  }
}

TEST(VcardReader, TellsAVcardFileByItsFirstLine) {
  EXPECT_TRUE(LooksLikeVcard("\xEF\xBB\xBF\r\n  \r\nbegin:VCARD \r\n"));
  EXPECT_FALSE(LooksLikeVcard("First name,Last name\r\nBEGIN:VCARD\r\n"));
  EXPECT_FALSE(LooksLikeVcard(""));
}

// The literals are escaped twice, for C++ and for vCard: "a\\nb" is the four characters a,
// backslash, n and b, which 3.0 reads as a line feed between two letters and 2.1 leaves alone. A
// trailing ';' leaves one more, empty component, and an empty value gives one empty component, not
// none.
TEST(VcardValues, SplitAndUnescapeByVersion) {
  struct Case {
    const char* value;
    int version;
    std::vector<std::string> components;
  } cases[] = {
      {"Smith;John,Quincy;;Dr.;", 30, {"Smith", "John Quincy", "", "Dr.", ""}},
      {"O\\;Neil;Ann\\, Marie", 40, {"O;Neil", "Ann, Marie"}},
      {"Smith;John,Quincy", 21, {"Smith", "John,Quincy"}},
      {"a\\nb\\\\c;d\\Ne", 30, {"a\nb\\c", "d\ne"}},
      {"a\\nb\\\\c", 21, {"a\\nb\\\\c"}},
      {"\\x;", 40, {"\\x", ""}},
      {"Doe;Jane;;;", 30, {"Doe", "Jane", "", "", ""}},
      {"", 40, {""}},
  };
  for (const Case& c : cases) {
    // The blank is the joiner: in 3.0 "John,Quincy" becomes "John Quincy", while 2.1 has no comma
    // lists and keeps the comma.
    EXPECT_EQ(VcardComponents(c.value, c.version, " "), c.components) << c.value;
    // The views give the same components, whether of the value itself or of unescaped copies.
    std::vector<std::string> scratch;
    std::vector<std::string_view> views;
    VcardComponentViews(c.value, c.version, " ", &scratch, &views);
    // The views may point into scratch or into the value, so they are copied into strings for the
    // comparison while both still stand.
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.components) << c.value;
  }
  EXPECT_EQ(VcardText("tea\\, not coffee\\; no", 30), "tea, not coffee; no");
  EXPECT_EQ(VcardText("tea\\, not coffee\\; no", 21), "tea\\, not coffee; no");
  EXPECT_EQ(VcardText("ends in \\", 40), "ends in \\");
}

// Each property's bytes run from its first line through the line break of its last, folds,
// soft line breaks and base64 lines included, counted in the text given (a byte order mark
// too); a card's from BEGIN:VCARD through the break after END:VCARD.
TEST(VcardReader, GivesEachPropertyAndCardItsBytesInTheText) {
  struct Case {
    std::string text;
    std::vector<std::string> properties;  // as written
    std::string card, end;
  } cases[] = {
      {"\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:a\r\n b\r\n\r\nFN:x\r\nEND:VCARD\r\n\r\n",
       {"NOTE:a\r\n b\r\n", "FN:x\r\n"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:a\r\n b\r\n\r\nFN:x\r\nEND:VCARD\r\n",
       "END:VCARD\r\n"},
      {"BEGIN:VCARD\nVERSION:2.1\nNOTE;QUOTED-PRINTABLE:a=\nb\nPHOTO;BASE64:\nAAAA\nBBBB\nEND:VCARD",
       {"NOTE;QUOTED-PRINTABLE:a=\nb\n", "PHOTO;BASE64:\nAAAA\nBBBB\n"},
       "BEGIN:VCARD\nVERSION:2.1\nNOTE;QUOTED-PRINTABLE:a=\nb\nPHOTO;BASE64:\nAAAA\nBBBB\nEND:VCARD", "END:VCARD"},
      {"BEGIN:VCARD\rTEL:1\r\r\rEND:VCARD\r", {"TEL:1\r"}, "BEGIN:VCARD\rTEL:1\r\r\rEND:VCARD\r", "END:VCARD\r"},
  };
  for (const Case& c : cases) {
    const std::vector<Vcard> cards = Cards(c.text);
    ASSERT_EQ(cards.size(), 1u) << c.text;
    std::vector<std::string> written;
    // The offsets index the whole text, so after the three bytes of a byte order mark the card
    // begins at 3. A blank line between two properties belongs to neither: NOTE ends after the
    // break of " b", FN begins after the empty line, and only the card's range spans it.
    for (const VcardProperty& p : cards[0].properties) written.push_back(c.text.substr(p.begin, p.end - p.begin));
    EXPECT_EQ(written, c.properties);
    EXPECT_EQ(c.text.substr(cards[0].begin, cards[0].end - cards[0].begin), c.card);
    EXPECT_EQ(c.text.substr(cards[0].endLine, cards[0].end - cards[0].endLine), c.end);
  }
}

}  // namespace
}  // namespace zantp::tool
