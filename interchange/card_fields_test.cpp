#include "interchange/card_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/test_records.h"
#include "interchange/vcard_reader.h"

namespace zantp::tool {
namespace {

using Texts = std::array<std::string, store::kFieldCount>;

// Lines joined, each ended with CR LF.
std::string Card(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + std::string(end);
  return out;
}

store::DataRecord RecordOf(const Texts& texts) { return testing::MakeRecord({texts.begin(), texts.end()}); }

CardFields ReadOrFail(std::string_view bytes) {
  CardFields fields;
  std::string error;
  EXPECT_TRUE(ReadCardFields(bytes, &fields, &error)) << error << "\n" << bytes;
  return fields;
}

// A khard-style 3.0 card: two addresses (the home one is the one read), two telephones (the
// mobile one, grouped), a folded note, and lines that have no field.
const std::string kCard30 = Card({
    "BEGIN:VCARD",
    "VERSION:3.0",
    "UID:abc-1",
    "N:Smith;Ann;Marie;Dr.;",
    "FN:Dr. Ann Smith",
    "ORG:Acme",
    "EMAIL;TYPE=INTERNET:ann@example.com",
    "TEL;TYPE=WORK:+44 20 7946 0000",
    "item1.TEL;TYPE=CELL:+44 7700 900123",
    "item1.X-ABLabel:mobile",
    "ADR;TYPE=WORK:;;1 Work St;London;;EC1;UK",
    "ADR;TYPE=HOME:;;2 Home Rd;Leeds;W Yorks;LS1 1AA;UK",
    "NOTE:Met at the",
    "  fair",
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ",
    " AAAQABAAD",
    "X-CUSTOM:keep me",
    "END:VCARD",
});

// A phone's 2.1 card: quoted-printable in UTF-8 and in Latin-1, a soft line break, and the
// preferred telephone second.
const std::string kCard21 = Card({
    "BEGIN:VCARD",
    "VERSION:2.1",
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;",
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg M=C3=BCller",
    "TEL;CELL:+49 170 1234567",
    "TEL;HOME;PREF:+49 30 123456",
    "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=DFe 1=0D=0AHinterhaus;Berlin;;10115;Deutschland",
    "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0A=",
    "Zweite Zeile",
    "EMAIL;INTERNET:j@example.de",
    "END:VCARD",
});

// A 4.0 card: FN before N, a tel: URI, a quoted parameter.
const std::string kCard40 = Card({
    "BEGIN:VCARD",
    "VERSION:4.0",
    "FN:Bob Stone",
    "N:Stone;Bob;;;",
    "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+1-555-0100",
    "ADR;TYPE=home;LABEL=\"1 Elm St\\nSpringfield\":;;1 Elm St;Springfield;IL;62701;USA",
    "NOTE:Likes jazz",
    "X-SOCIAL;TYPE=mastodon:@bob@example.social",
    "END:VCARD",
});

TEST(ReadCardFields, TakesTheFieldsAsTheImportDoesAndTheNotesFromNoteAlone) {
  struct Case {
    const std::string* card;
    Texts texts;
    std::string uid;
  } cases[] = {
      {&kCard30, {"Ann", "Smith", "2 Home Rd", "Leeds", "W Yorks", "LS1 1AA", "+44 7700 900123", "Met at the fair"}, "abc-1"},
      {&kCard21,
       {"J\x94rg", "M\x81ller", "Hauptstra\xE1" "e 1, Hinterhaus", "Berlin", "", "10115", "+49 30 123456",
        "Erste Zeile Zweite Zeile"},
       ""},
      {&kCard40, {"Bob", "Stone", "1 Elm St", "Springfield", "IL", "62701", "+1-555-0100", "Likes jazz"}, ""},
  };
  for (const Case& c : cases) {
    const CardFields fields = ReadOrFail(*c.card);
    EXPECT_EQ(fields.texts, c.texts) << *c.card;
    EXPECT_EQ(fields.uid, c.uid);
    EXPECT_TRUE(fields.changes.empty()) << fields.changes.front();
  }
  // Without N the names come from FN, and an organisation is no note.
  const CardFields fields = ReadOrFail(Card({"BEGIN:VCARD", "VERSION:3.0", "FN:Cy Brown", "ORG:Acme",
                                             "EMAIL:cy@example.com", "UID:a\\,b", "END:VCARD"}));
  EXPECT_EQ(fields.texts, (Texts{"Cy", "Brown", "", "", "", "", "", ""}));
  EXPECT_EQ(fields.uid, "a,b");
}

TEST(ReadCardFields, FitsWhatTheFieldsCannotHoldAndListsIt) {
  const std::string longNote(70, 'n');
  const CardFields fields = ReadOrFail(
      Card({"BEGIN:VCARD", "VERSION:3.0", "FN:\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82 Pap", "NOTE:" + longNote,
            "END:VCARD"}));
  EXPECT_EQ(fields.texts[0], "Giorgos");
  EXPECT_EQ(fields.texts[7], longNote.substr(0, 56));
  ASSERT_EQ(fields.changes.size(), 2u);
  EXPECT_NE(fields.changes[0].find("line 3: first name (FN)"), std::string::npos) << fields.changes[0];
  EXPECT_NE(fields.changes[1].find("line 4: notes (NOTE)"), std::string::npos) << fields.changes[1];
  EXPECT_NE(fields.changes[1].find("cut to 56 characters"), std::string::npos) << fields.changes[1];
}

TEST(ReadCardFields, RefusesWhatIsNotOneReadableCard) {
  const std::string card = Card({"BEGIN:VCARD", "VERSION:3.0", "FN:A B", "END:VCARD"});
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "holds no card"},
      {"\r\n\r\n", "holds no card"},
      {card + card, "holds 2 cards"},
      {Card({"BEGIN:VCARD", "VERSION:3.0", "FN:A B"}), "line 1: the card that begins here has no END:VCARD"},
      {Card({"BEGIN:VCARD", "VERSION:3.0", "no colon here", "END:VCARD"}), "line 3: "},
      {Card({"BEGIN:VCARD", "VERSION:3.0", "NOTE;ENCODING=QUOTED-PRINTABLE:=ZZ", "END:VCARD"}), "line 3: "},
      {Card({"BEGIN:VCARD", "VERSION:5.0", "END:VCARD"}), "line 2: "},
      {Card({"BEGIN:VCARD", "VERSION:3.0", std::string("FN:A\0B", 6), "END:VCARD"}), "line 3: "},
      {Card({"BEGIN:VCARD", "VERSION:3.0", "FN:\xFF", "END:VCARD"}), "line 3: "},
      {card + "trailing words\r\n", "line 5: "},
  };
  const store::DataRecord record = testing::MakeRecord({"X"});
  for (const Case& c : cases) {
    CardFields fields;
    std::string error, out = "untouched";
    EXPECT_FALSE(ReadCardFields(c.bytes, &fields, &error)) << c.bytes;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    error.clear();
    EXPECT_FALSE(UpdateCardFields(c.bytes, Texts{}, record, &out, &error));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    EXPECT_FALSE(CopyCardAs(c.bytes, "u", record, &out, &error));
    EXPECT_EQ(out, "untouched");
  }
}

// Large hostile files are read in one pass: a note folded a hundred thousand times, and a
// hundred thousand empty cards.
TEST(ReadCardFields, ReadsLargeHostileFilesThrough) {
  std::string folded = "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:x";
  for (int i = 0; i < 100000; ++i) folded += "\r\n x";
  folded += "\r\nEND:VCARD\r\n";
  const CardFields fields = ReadOrFail(folded);
  EXPECT_EQ(fields.texts[7], std::string(56, 'x'));
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "BEGIN:VCARD\r\nEND:VCARD\r\n";
  CardFields none;
  std::string error;
  EXPECT_FALSE(ReadCardFields(many, &none, &error));
  EXPECT_EQ(error, "holds 100000 cards");
}

// Each field changed alone rewrites the properties behind it and nothing else, and the card
// then reads with the texts written.
TEST(UpdateCardFields, RewritesOnlyThePropertiesOfTheFieldChanged) {
  struct Case {
    const std::string* card;
    int field;
    std::string text;  // CP437
    std::string from;  // the lines replaced
    std::string to;
    const char* reads = nullptr;  // what the field then reads, when not text
  } cases[] = {
      {&kCard30, 1, "Anna", "N:Smith;Ann;Marie;Dr.;\r\nFN:Dr. Ann Smith\r\n", "N:Smith;Anna;Marie;Dr.;\r\nFN:Anna Smith\r\n"},
      {&kCard30, 2, "Smyth, Jones", "N:Smith;Ann;Marie;Dr.;\r\nFN:Dr. Ann Smith\r\n",
       "N:Smyth\\, Jones;Ann;Marie;Dr.;\r\nFN:Ann Smyth\\, Jones\r\n"},
      {&kCard30, 3, "3 New Rd", "ADR;TYPE=HOME:;;2 Home Rd;", "ADR;TYPE=HOME:;;3 New Rd;"},
      {&kCard30, 4, "York", ";Leeds;", ";York;"},
      {&kCard30, 5, "", ";W Yorks;", ";;"},
      {&kCard30, 6, "LS2 2BB", ";LS1 1AA;", ";LS2 2BB;"},
      {&kCard30, 7, "07700 900999", "item1.TEL;TYPE=CELL:+44 7700 900123", "item1.TEL;TYPE=CELL:07700 900999"},
      // The card's other telephone is then the one the field reads.
      {&kCard30, 7, "", "item1.TEL;TYPE=CELL:+44 7700 900123\r\n", "", "+44 20 7946 0000"},
      {&kCard30, 8, "Call, after 6; not before", "NOTE:Met at the\r\n  fair\r\n",
       "NOTE:Call\\, after 6\\; not before\r\n"},
      {&kCard30, 8, "", "NOTE:Met at the\r\n  fair\r\n", ""},
      {&kCard21, 1, "Hans", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;\r\n"
                            "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg M=C3=BCller\r\n",
       "N;CHARSET=UTF-8:M\xC3\xBCller;Hans;;;\r\nFN;CHARSET=UTF-8:Hans M\xC3\xBCller\r\n"},
      {&kCard21, 7, "+49 30 999", "TEL;HOME;PREF:+49 30 123456", "TEL;HOME;PREF:+49 30 999"},
      {&kCard21, 8, "Neu, mit Komma", "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0A=\r\nZweite Zeile\r\n",
       "NOTE:Neu, mit Komma\r\n"},
      {&kCard21, 8, "Gr\x81\xE1" "e", "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0A=\r\nZweite Zeile\r\n",
       "NOTE;CHARSET=UTF-8:Gr\xC3\xBC\xC3\x9F" "e\r\n"},
      {&kCard40, 2, "Stein", "FN:Bob Stone\r\nN:Stone;Bob;;;", "FN:Bob Stein\r\nN:Stein;Bob;;;"},
      {&kCard40, 6, "62702", ";62701;USA", ";62702\r\n ;USA"},  // the line is longer than 75 octets now
      {&kCard40, 7, "+1-555-0199", "tel:+1-555-0100", "tel:+1-555-0199"},
      {&kCard40, 8, "Likes blues", "NOTE:Likes jazz", "NOTE:Likes blues"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " \"" + c.text + "\" in\n" + *c.card);
    const CardFields read = ReadOrFail(*c.card);
    Texts after = read.texts;
    after[static_cast<size_t>(c.field - 1)] = c.text;
    std::string out, error;
    CardFields written;
    ASSERT_TRUE(UpdateCardFields(*c.card, read.texts, RecordOf(after), &out, &error, &written)) << error;
    std::string expected = *c.card;
    const size_t at = expected.find(c.from);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, c.from.size(), c.to);
    EXPECT_EQ(out, expected);
    if (c.reads != nullptr) after[static_cast<size_t>(c.field - 1)] = c.reads;
    EXPECT_EQ(ReadOrFail(out).texts, after);
    EXPECT_EQ(written.texts, after);
  }
}

// With before equal to after nothing is rewritten: the bytes come back as they were, a byte
// order mark, LF line ends and blank lines after the card included.
TEST(UpdateCardFields, GivesTheBytesBackWhenNoFieldChanged) {
  std::string lf = kCard30;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  for (const std::string& card : {kCard30, kCard21, kCard40, "\xEF\xBB\xBF" + kCard40 + "\r\n\r\n", lf,
                                  kCard30.substr(0, kCard30.size() - 2)}) {
    const CardFields read = ReadOrFail(card);
    std::string out, error;
    CardFields written;
    ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(read.texts), &out, &error, &written)) << error;
    EXPECT_EQ(out, card);
    EXPECT_EQ(written.texts, read.texts);
  }
}

// A card without the properties gets them just before END:VCARD, ending its lines as the file
// does; the names read from FN go into the new N both.
TEST(UpdateCardFields, AddsThePropertiesACardLacks) {
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    const std::string card = Card({"BEGIN:VCARD", "VERSION:3.0", "FN:Cy Brown", "X-A:1", "END:VCARD"}, end);
    const CardFields read = ReadOrFail(card);
    const Texts after = {"Cy", "Browne", "1 Road", "Town", "", "Z1", "555", "hello"};
    std::string out, error;
    ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(after), &out, &error)) << error;
    EXPECT_EQ(out, Card({"BEGIN:VCARD", "VERSION:3.0", "FN:Cy Browne", "X-A:1", "N:Browne;Cy;;;",
                         "ADR:;;1 Road;Town;;Z1;", "TEL:555", "NOTE:hello", "END:VCARD"},
                        end));
    EXPECT_EQ(ReadOrFail(out).texts, after);
  }
}

// The address field is read as the street, the extended address and the post box: while its
// text still ends in the last two they stay; else they go, and an address left with nothing
// goes too.
TEST(UpdateCardFields, KeepsTheOtherPartsOfTheAddressWhileTheFieldHoldsThem) {
  struct Case {
    std::string adr;
    Texts after;
    std::string written;  // the ADR line, or nothing when it goes
  } cases[] = {
      {"ADR:PO Box 7;Flat 2;1 High St;Bath;;BA1;", {"A", "B", "9 High St, Flat 2, PO Box 7", "Bath", "", "BA1"},
       "ADR:PO Box 7;Flat 2;9 High St;Bath;;BA1;\r\n"},
      {"ADR:PO Box 7;Flat 2;1 High St;Bath;;BA1;", {"A", "B", "5 Low Rd", "Bath", "", "BA1"}, "ADR:;;5 Low Rd;Bath;;BA1;\r\n"},
      {"ADR:;Flat 2;;Bath;;BA1;", {"A", "B", "Flat 2", "Wells", "", "BA1"}, "ADR:;Flat 2;;Wells;;BA1;\r\n"},
      {"ADR:;;1 A St;Bath;;BA1;", {"A", "B"}, ""},
      {"ADR:;;1 A St;Bath;;BA1;UK", {"A", "B"}, "ADR:;;;;;;UK\r\n"},
  };
  for (const Case& c : cases) {
    const std::string card = Card({"BEGIN:VCARD", "VERSION:3.0", "N:B;A;;;", c.adr, "END:VCARD"});
    const CardFields read = ReadOrFail(card);
    std::string out, error;
    ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(c.after), &out, &error)) << error;
    EXPECT_EQ(out, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:B;A;;;\r\n" + c.written + "END:VCARD\r\n");
    EXPECT_EQ(ReadOrFail(out).texts, c.after) << out;
  }
}

// A 2.1 value that keeps a line break of its quoted-printable form (the street of kCard21) is
// written in quoted-printable again, in UTF-8, in lines of at most 75 octets.
TEST(UpdateCardFields, WritesA21LineBreakInQuotedPrintable) {
  const CardFields read = ReadOrFail(kCard21);
  Texts after = read.texts;
  after[3] = "Potsdam";
  std::string out, error;
  ASSERT_TRUE(UpdateCardFields(kCard21, read.texts, RecordOf(after), &out, &error)) << error;
  EXPECT_NE(out.find("\r\nADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1=0D=\r\n"
                     "=0AHinterhaus;Potsdam;;10115;Deutschland\r\nNOTE"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadOrFail(out).texts, after);
}

// A long value is folded at 75 octets, never inside a UTF-8 sequence, and reads back whole.
TEST(UpdateCardFields, FoldsLongLinesBetweenCharacters) {
  const CardFields read = ReadOrFail(kCard40);
  Texts after = read.texts;
  after[7] = "x" + std::string(55, '\x82');  // one ASCII byte, then two-byte sequences
  after[2] = std::string(49, '\xE1');
  std::string out, error;
  ASSERT_TRUE(UpdateCardFields(kCard40, read.texts, RecordOf(after), &out, &error)) << error;
  size_t folds = 0;
  for (size_t start = 0, end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line = std::string_view(out).substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    if (line[0] != ' ') continue;
    ++folds;
    EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "a fold inside a character: " << line;
  }
  EXPECT_GE(folds, 2u);
  EXPECT_EQ(ReadOrFail(out).texts, after);
}

// A value cut to fit stays whole in the card while its field does not change, and a change of
// another field leaves it be.
TEST(UpdateCardFields, KeepsTheFullValueOfAFieldNotChanged) {
  const std::string note = "NOTE:" + std::string(70, 'n') + "\r\n";
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:B;A;;;\r\n" + note + "END:VCARD\r\n";
  const CardFields read = ReadOrFail(card);
  Texts after = read.texts;
  after[6] = "555";
  std::string out, error;
  ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(after), &out, &error)) << error;
  EXPECT_EQ(out, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:B;A;;;\r\n" + note + "TEL:555\r\nEND:VCARD\r\n");
}

// 3.0 escapes a backslash; 2.1 has no escape for one, and a backslash there before a
// semicolon, or at the end of a part before the next, would be read as escaping it: such a
// card is refused, not written wrong.
TEST(UpdateCardFields, WritesABackslashOnlyWhereTheVersionCan) {
  struct Case {
    std::string version;
    std::string line;  // the card's one property
    int field;
    std::string text;
    std::string written;  // the property written, or the start of the refusal
  } cases[] = {
      {"3.0", "N:Smith\\", 1, "Ann", "N:Smith\\\\;Ann;;;\r\n"},
      {"3.0", "N:B;A;;;", 4, "C:\\", "ADR:;;;C:\\\\;;;\r\n"},
      {"3.0", "NOTE:x", 8, "a\\;b", "NOTE:a\\\\\\;b\r\n"},
      {"2.1", "NOTE:x", 8, "ends in \\", "NOTE:ends in \\\r\n"},
      {"2.1", "N:B;A;;;", 4, "C:\\", "the city \"C:\\\" cannot be written into this vCard 2.1 card"},
      {"2.1", "NOTE:x", 8, "a\\;b", "the notes \"a\\;b\" cannot be written"},
      {"2.1", "N:Smith\\", 1, "Ann", "a part of N \"Smith\\\" cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string card = Card({"BEGIN:VCARD", "VERSION:" + c.version, c.line, "END:VCARD"});
    const CardFields read = ReadOrFail(card);
    Texts after = read.texts;
    after[static_cast<size_t>(c.field - 1)] = c.text;
    std::string out, error;
    const bool written = UpdateCardFields(card, read.texts, RecordOf(after), &out, &error);
    if (c.written.back() != '\n') {
      EXPECT_FALSE(written);
      EXPECT_EQ(error.substr(0, c.written.size()), c.written);
      continue;
    }
    ASSERT_TRUE(written) << error;
    EXPECT_NE(out.find("\r\n" + c.written), std::string::npos) << out;
    EXPECT_EQ(ReadOrFail(out).texts, after);
  }
}

TEST(CopyCardAs, WritesTheUidAndEveryFieldAndKeepsTheRest) {
  const Texts texts = {"Ann", "Smith", "2 Home Rd", "York", "", "LS1 1AA", "+44 7700 900123", "Copy"};
  std::string out, error;
  CardFields written;
  ASSERT_TRUE(CopyCardAs(kCard30, "new-uid", RecordOf(texts), &out, &error, &written)) << error;
  EXPECT_EQ(written.uid, "new-uid");
  std::string expected = kCard30;
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"UID:abc-1", "UID:new-uid"},
           {"FN:Dr. Ann Smith", "FN:Ann Smith"},
           {"ADR;TYPE=HOME:;;2 Home Rd;Leeds;W Yorks;LS1 1AA;UK", "ADR;TYPE=HOME:;;2 Home Rd;York;;LS1 1AA;UK"},
           {"NOTE:Met at the\r\n  fair", "NOTE:Copy"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(out, expected);
  const CardFields copy = ReadOrFail(out);
  EXPECT_EQ(copy.texts, texts);
  EXPECT_EQ(copy.uid, "new-uid");

  const std::string bare = Card({"BEGIN:VCARD", "VERSION:3.0", "FN:Cy Brown", "END:VCARD"});
  ASSERT_TRUE(CopyCardAs(bare, "u-2", testing::MakeRecord({"Cy", "Brown"}), &out, &error)) << error;
  EXPECT_EQ(out, Card({"BEGIN:VCARD", "VERSION:3.0", "FN:Cy Brown", "UID:u-2", "N:Brown;Cy;;;", "END:VCARD"}));
}

// The properties of the cards of text as written, name and bytes, those named in skip left out.
std::vector<std::pair<std::string, std::string>> WrittenProperties(std::string_view text,
                                                                    const std::vector<std::string>& skip) {
  std::vector<std::pair<std::string, std::string>> out;
  VcardError error;
  EXPECT_TRUE(ReadVcards(text, [&](const Vcard& card) {
    for (const VcardProperty& p : card.properties)
      if (std::find(skip.begin(), skip.end(), p.name) == skip.end())
        out.emplace_back(p.name, std::string(text.substr(p.begin, p.end - p.begin)));
  }, &error)) << error.message;
  return out;
}

// Every card of the sample import files, each field changed alone: the card reads back with
// the new text, and every property not behind that field is there byte for byte, in its order.
TEST(UpdateCardFields, TakesEachFieldIntoEveryCardOfTheSampleFiles) {
  const std::vector<std::string> behind[store::kFieldCount] = {{"N", "FN"}, {"N", "FN"}, {"ADR"}, {"ADR"},
                                                                {"ADR"},      {"ADR"},      {"TEL"}, {"NOTE"}};
  size_t cards = 0;
  for (const char* name : {"contacts_21.vcf", "contacts_30.vcf", "contacts_40.vcf", "phone_crcrlf.vcf", "greek.vcf",
                           "charsets_21.vcf", "multiline_21.vcf"}) {
    std::ifstream in(std::string(ZANTP_TOOL_TESTDATA) + "/" + name, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty()) << name;
    std::vector<std::string> split;
    VcardError error;
    ASSERT_TRUE(ReadVcards(file, [&](const Vcard& card) { split.push_back(file.substr(card.begin, card.end - card.begin)); },
                           &error))
        << error.message;
    for (const std::string& card : split) {
      ++cards;
      const CardFields read = ReadOrFail(card);
      std::string out, why;
      ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(read.texts), &out, &why)) << why;
      EXPECT_EQ(out, card);
      for (size_t i = 0; i < store::kFieldCount; ++i) {
        SCOPED_TRACE(std::string(name) + ", field " + std::to_string(i + 1) + " of\n" + card);
        Texts after = read.texts;
        after[i] = "Zo\x82 " + std::to_string(i + 1);
        ASSERT_TRUE(UpdateCardFields(card, read.texts, RecordOf(after), &out, &why)) << why;
        EXPECT_EQ(ReadOrFail(out).texts, after) << out;
        EXPECT_EQ(WrittenProperties(out, behind[i]), WrittenProperties(card, behind[i])) << out;
      }
    }
  }
  EXPECT_GE(cards, 10u);
}

}  // namespace
}  // namespace zantp::tool
