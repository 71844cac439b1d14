/*
 * Runs PlanImport over vCard and CSV texts, read from fixture files or written in place, and
 * compares the plan with what is expected, down to the wording of its messages. Planned serves the
 * imports that must succeed: it empties the plan, has it filled and gives the rows back as field
 * texts in form order. Imports that must be refused call PlanImport directly and look at the
 * refusals in the plan's report. One plan is often reused within a test, so what a call left in it
 * has to be checked before the next call.
 */
#include "interchange/import_plan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "interchange/book_format.h"

namespace zantp::tool {
namespace {

using namespace std::string_literals;
using Texts = std::array<std::string, store::kFieldCount>;

// Binary mode keeps line ends and the bytes of other character sets as the file has them. A file
// that cannot be opened fails the test without stopping it, and the text is then empty.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZANTP_TOOL_TESTDATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Clears the plan first, so that a reused one shows this call's results alone. Since the function
// returns a value it can use EXPECT but not ASSERT: after a refusal the test goes on with whatever
// rows there are, and the first refusal is printed to say why.
std::vector<Texts> Planned(const std::string& text, const ImportOptions& options, ImportPlan* plan) {
  *plan = ImportPlan();
  std::vector<ImportRow> rows;
  EXPECT_TRUE(PlanImport(text, options, plan, &rows)) << (plan->report.refusals.empty() ? "" : plan->report.refusals[0]);
  std::vector<Texts> out;
  for (const ImportRow& r : rows) out.push_back(RecordTexts(r.record));
  return out;
}

// Every fixture, imported as it is recognised, gives these records field by field.
TEST(ImportFixtures, EachKindOfFileGivesItsRecordsFieldByField) {
  struct Case {
    const char* file;
    const char* kind;
    // Eight texts a record: first name, last name, address, city, state, zip code, telephone,
    // notes. Some literals are split after a \x escape because the escape takes in all hex digits
    // that follow: "\x9F" run together with "e 5" would be read as \x9Fe.
    std::vector<Texts> records;
    std::vector<std::string> leftOut;
  } cases[] = {
      {"contacts_21.vcf",
       "a vCard file (version 2.1)",
       {{"J\xC3\xBCrgen", "M\xC3\xBCller", "Hauptstra\xC3\x9F" "e 5", "Berlin", "", "10115", "+49 170 7654321",
         "Erste Zeile zweite Zeile; juergen@example.de"},
        {"Ren\xC3\xA9", "Fran\xC3\xA7ois", "", "", "", "", "+33 1 40 00 00 01",
         "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale; work: +33 1 40 00 00 00"}},
       {"line 5 (TEL): \"home: +49 30 1234567\"", "line 7 (TEL): \"work: +49 30 7777\"", "line 8 (ADR): \"Deutschland\""}},
      {"contacts_30.vcf",
       "a vCard file (version 3.0)",
       {{"Siobh\xC3\xA1n", "O'Brien", "12 Elm Grove", "Cork", "Co. Cork", "T12 AB34", "087 123 4567",
         "Met at the conference; likes tea, not coffee"},
        {"Hiro", "Nakamura", "", "", "", "", "+81 3 1234 5678", "A note that is folded over two lines."}},
       {"line 5 (FN): \"Dr. Siobh\xC3\xA1n Mary O'Brien\"", "line 12 (EMAIL): \"s.obrien@acme.example\"",
        "line 6 (ORG): \"Acme, Inc., Research\"", "line 7 (TEL): \"work: (01) 555 0100\"",
        "line 10 (ADR): \"work: 1 Harbour Road, East, Suite 4, Dublin, D02 XY45, Irela...\""}},
      {"contacts_40.vcf",
       "a vCard file (version 4.0)",
       {{"Ana Luc\xC3\xAD" "a", "P\xC3\xA9rez", "Calle Mayor 3", "Madrid", "Madrid", "28013", "+34-91-555-0103;ext=7",
         "ana@example.es; home: +34-91-555-0101; Espa\xC3\xB1" "a"},
        {"Tom", "Baker", "", "", "", "", "+44 7700 900123", ""},
        {"", "Zephyr Books", "", "", "", "", "+44 20 7946 0000", ""}},
       {"line 6 (TEL): \"mobile: +34-600-555-0102\""}},
      {"webmail.csv",
       "a CSV file with the columns of a contact program's export",
       {{"Grace", "Hopper", "1 Navy Way", "Arlington", "VA", "22202", "+1 202 555 0147",
         "Wrote the first compiler; grace@navy.example; US Navy"},
        {"Alan", "Turing", "Oxford Road, Manchester", "", "", "", "+44 161 555 0100", "Alan Mathison Turing"}},
       {"line 2 (column \"E-mail 2 - Value\"): \"grace@home.example\"",
        "line 2 (column \"Phone 2 - Value\"): \"work: +1 202 555 0199\"",
        "line 2 (column \"Phone 2 - Value\"): \"work: +1 202 555 0198\"",
        "line 2 (column \"Address 1 - Country\"): \"USA\""}},
      {"phone.csv",
       "a CSV file with the columns of a contact program's export",
       {{"Linus", "Pauling", "1 Chemistry Ln", "Corvallis", "OR", "97331", "+1 541 555 0199",
         "Two Nobel prizes; linus@example.edu"},
        {"Rosalind", "Franklin", "Strand", "London", "", "WC2R 2LS", "+44 20 7836 5454",
         "Ms. Rosalind Elsie Franklin; King's College"}},
       {"line 2 (column \"Home Phone\"): \"home: +1 541 555 0100\""}},
      {"abook.csv",
       "a CSV file with the columns of a contact program's export",
       {{"Ada", "Lovelace", "12 St James's Square", "London", "", "SW1Y 4JH", "+44 7700 900001",
         "Analytical engine; ada@example.org; countess@example.org"}},
       {"line 2 (column \"phone\"): \"+44 20 7946 0001\"", "line 2 (column \"country\"): \"UK\""}},
      // A field is one line: the lines of a value are joined, ", " apart in the address.
      {"phone_crcrlf.vcf",
       "a vCard file (version 3.0)",
       {{"Johnny", "Appleseed", "1 Infinite Loop, Building 2", "Cupertino", "CA", "95014", "+1 408 555 0101",
         "First line second line"}},
       {}},
      {"mail_multiline.csv",
       "a CSV file with the columns of a contact program's export",
       {{"Dana", "Scully", "3170 W. 53rd St., Apt. 42", "Annapolis", "MD", "21401", "+1 410 555 0142",
         "Partner: Mulder Call before 9"}},
       {}},
      {"multiline_21.vcf",
       "a vCard file (version 2.1)",
       {{"Li", "Zhou", "Room 5, 88 Nanjing Road", "Shanghai", "", "200001", "", "Line one line two"}},
       {}},
      {"eight_columns.csv",
       "a CSV file of eight columns in form order",
       {{"Ann", "Smith", "1 Road", "Leeds", "West Yorkshire", "LS1 1AA", "0113 496 0000", "Neighbour, since 2001"},
        {"Bob", "Jones", "", "", "", "", "", ""}},
       {}},
  };
  // The file name goes with each expectation, as the cases share these lines and a failure would
  // not otherwise tell which fixture it came from.
  for (const Case& c : cases) {
    ImportPlan plan;
    EXPECT_EQ(Planned(Fixture(c.file), {}, &plan), c.records) << c.file;
    EXPECT_EQ(plan.kind, c.kind) << c.file;
    std::vector<std::string> leftOut;
    for (const std::string& l : c.leftOut) leftOut.push_back(l + " left out of the notes, which have no room for it");
    EXPECT_EQ(plan.report.leftOut, leftOut) << c.file;
    // Without fit no value may be altered. A value that finds no room in the notes is reported as
    // left out and does not count as a change.
    EXPECT_TRUE(plan.report.changes.empty()) << c.file;
  }
}

// What has no field is counted by name in notImported, apart from the leftOut messages, which are
// for values that had a place but no room.
TEST(ImportFixtures, NameWhatHasNoField) {
  ImportPlan plan;
  Planned(Fixture("contacts_30.vcf"), {}, &plan);
  // The counts are of cards: CardPlanner drops a card's repeated names before it adds one for
  // each. The map is compared whole, so a further property counted here would fail the test.
  EXPECT_EQ(plan.notImported, (std::map<std::string, long>{{"BDAY", 1}, {"URL", 1}, {"X-ABLABEL", 1}}));
  Planned(Fixture("webmail.csv"), {}, &plan);
  // For a CSV file the key is the column's title, quoted, after the word column.
  EXPECT_EQ(plan.notImported, (std::map<std::string, long>{
                                  {"column \"Birthday\"", 1}, {"column \"Nickname\"", 1}, {"column \"Organization Title\"", 1}}));
  std::ostringstream out;
  WriteImportNotes(plan, out);
  // Birthday comes first because the map is sorted by key. The comma and blank at the end show
  // that the list goes on after it.
  EXPECT_NE(out.str().find("Not imported, having no field: column \"Birthday\" (1 row), "), std::string::npos) << out.str();
}

// A format given in the options is binding: the text is read as that format even where its content
// plainly is the other, and the refusal is worded for the format asked for.
TEST(ImportFormat, OverridesTheGuessAndRefusesWhatDoesNotFit) {
  // A sound card, so the refusals below come from the options alone. Read as CSV, its first line
  // BEGIN:VCARD has no separator and makes one column where eight are needed.
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nEND:VCARD\r\n";
  ImportPlan plan;
  ImportOptions csv;
  csv.format = ImportFormat::kCsv;
  EXPECT_FALSE(PlanImport(card, csv, &plan));
  EXPECT_EQ(plan.report.refusals.at(0), "line 1: 1 column; every row needs 8 (first name, last name, address, city, state, zip code, telephone, notes); "
            "for other columns use --map COLUMN=FIELD (with --no-header when the first row is a contact)");
  ImportOptions vcard;
  vcard.format = ImportFormat::kVcard;
  EXPECT_FALSE(PlanImport("First name,Last name\r\n", vcard, &plan));
  EXPECT_NE(plan.report.refusals.at(0).find("line 1: \"First name,Last name\" stands outside a card"), std::string::npos);
  // The mapping is refused although the card could be read: columns to map exist only in a CSV
  // file.
  vcard.map = {"1=first"};
  EXPECT_FALSE(PlanImport(card, vcard, &plan));
  EXPECT_EQ(plan.report.refusals.at(0), "--map maps the columns of a CSV file; a vCard file has none");
}

TEST(ImportFit, StoresTheFileAndListsEveryValueCutOrChanged) {
  const std::string cards =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:\xC5\x81" "ukasiewicz;Jan;;;\r\nTEL:+48 12 \xE2\x80\x93 555\r\n"
      "NOTE:" + std::string(60, 'n') + "\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Fine;Ann;;;\r\nEND:VCARD\r\n";
  ImportPlan plan;
  EXPECT_FALSE(PlanImport(cards, {}, &plan));
  // All three faults of the one card are listed: the checking does not stop at a record's first
  // bad value, so a user sees them in one run.
  EXPECT_EQ(plan.report.refusals,
            (std::vector<std::string>{"line 3: last name (N): the character \"\xC5\x81\" (U+0141) is not in code page 437",
                                      "line 4: telephone (TEL): the character \"\xE2\x80\x93\" (U+2013) is not in code page 437",
                                      "line 5: notes (NOTE): 60 characters; at most 56 fit"}));
  ImportOptions fit;
  fit.fit = true;
  std::vector<Texts> records = Planned(cards, fit, &plan);
  // ASSERT, because the next check reads records[0].
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (Texts{"Jan", "Lukasiewicz", "", "", "", "", "+48 12 - 555", std::string(56, 'n')}));
  // Each change gives the value before and after, and why: the character replaced with its
  // replacement, or the length cut to. From 60 characters, 56 are kept.
  EXPECT_EQ(plan.report.changes,
            (std::vector<std::string>{
                "line 3: last name (N): \"\xC5\x81ukasiewicz\" stored as \"Lukasiewicz\" (\"\xC5\x81\" (U+0141) as \"L\")",
                "line 4: telephone (TEL): \"+48 12 \xE2\x80\x93 555\" stored as \"+48 12 - 555\" (\"\xE2\x80\x93\" (U+2013) as \"-\")",
                "line 5: notes (NOTE): \"" + std::string(60, 'n') + "\" stored as \"" + std::string(56, 'n') +
                    "\" (cut to 56 characters)"}));
}

// With --fit: a Greek word spelled in Latin whole; the character sets that ICU names with an
// "ambiguous alias" warning (windows-1252, Shift_JIS) read.
TEST(ImportFixtures, FittedFilesGiveTheirRecordsFieldByField) {
  ImportOptions fit;
  fit.fit = true;
  ImportPlan plan;
  // The zip code is plain digits and is stored as it stands; first name, last name, address and
  // city are respelled, which makes the four changes counted below.
  EXPECT_EQ(Planned(Fixture("greek.vcf"), fit, &plan),
            (std::vector<Texts>{{"Giorgos", "Papadopoulos", "Odos Ermou 5", "Athena", "", "105 63", "", ""}}));
  EXPECT_EQ(plan.report.changes.size(), 4u);
  // The whole word is named as replaced, not letter by letter, since the spelling is made for the
  // word as a unit.
  EXPECT_EQ(plan.report.changes[0], "line 3: first name (N): \"\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82\" "
                                    "stored as \"Giorgos\" (\"\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82\" as \"Giorgos\")");
  // Fitting keeps what code page 437 can store, so the u with its two dots stays. The second
  // record has its characters spelled by their Chinese readings, as ICU's Any-Latin does with Han
  // characters, whatever language the name is in.
  EXPECT_EQ(Planned(Fixture("charsets_21.vcf"), fit, &plan),
            (std::vector<Texts>{{"J\xC3\xBCrgen", "M\xC3\xBCller", "", "", "", "", "", "costs 5 ?"},
                                {"tai lang", "shan tian", "", "", "", "", "", ""}}));
}

// A spreadsheet's CSV separated by semicolons is known by its first line, another separator
// is given; a file without a header row is mapped by column numbers, its first row a contact.
TEST(ImportCsv, ReadsOtherSeparatorsAndFilesWithoutAHeaderRow) {
  ImportPlan plan;
  // The address keeps a semicolon and the notes keep a comma, so a separator character inside a
  // value must not split it.
  EXPECT_EQ(Planned(Fixture("spreadsheet_semicolons.csv"), {}, &plan),
            (std::vector<Texts>{{"Jos\xC3\xA9", "Garc\xC3\xAD" "a", "Calle Mayor 3; 2\xC2\xBA", "Madrid", "", "",
                                 "+34 600 555 010", "Amigo, de la escuela"}}));
  EXPECT_EQ(plan.kind, "a CSV file separated by \";\" with the columns of a contact program's export");
  ImportOptions pipes;
  pipes.separator = '|';
  EXPECT_EQ(Planned(Fixture("pipes.csv"), pipes, &plan),
            (std::vector<Texts>{{"Ann", "Smith", "1 Road", "Leeds", "", "", "0113 496 0000", ""}}));

  // Without --map, a file of other columns is refused, and the refusal says what reads it.
  EXPECT_FALSE(PlanImport(Fixture("abook_noheader.csv"), {}, &plan));
  EXPECT_NE(plan.report.refusals.at(0).find("use --map COLUMN=FIELD (with --no-header when the first row is a contact)"),
            std::string::npos);
  // Asking for at(1) also requires a second refusal, and the advice must not be repeated in it.
  EXPECT_EQ(plan.report.refusals.at(1).find("--map"), std::string::npos);  // said once
  ImportOptions mapped;
  // One entry may hold several mappings, separated by commas, and two columns may go to the same
  // field. Columns are numbered from 1.
  mapped.map = {"1=last,3=telephone,4=telephone"};
  mapped.noHeader = true;
  EXPECT_EQ(Planned(Fixture("abook_noheader.csv"), mapped, &plan),
            (std::vector<Texts>{{"", "Ada Lovelace", "", "", "", "", "+44 20 7946 0001", ""},
                                {"", "Charles Babbage", "", "", "", "", "+44 20 7946 0002", ""}}));
  // With no header row there are no titles, so unmapped columns are reported by their numbers.
  EXPECT_EQ(plan.notImported, (std::map<std::string, long>{{"column \"2\"", 2}, {"column \"5\"", 1}}));

  // --no-header takes even a row of the titles as a contact.
  ImportOptions noHeader;
  noHeader.noHeader = true;
  EXPECT_EQ(Planned("First name,Last name,Address,City,State,Zip code,Telephone,Notes\n", noHeader, &plan).size(), 1u);
  // The same line without noHeader is taken as the header: no contact comes of it, yet the import
  // succeeds, as Planned expects.
  EXPECT_EQ(Planned("First name,Last name,Address,City,State,Zip code,Telephone,Notes\n", {}, &plan).size(), 0u);
}

TEST(ImportMap, MapsTheNamedColumnsAndSaysWhatItCannotMap) {
  const std::string csv =
      "Nachname,Vorname,Telefon,Handy,Geburtstag\r\n"
      "M\xC3\xBCller,Hans,030 1234,0170 5678,1970-01-01\r\n"
      "Schmidt,Eva,,,\r\n";
  ImportOptions options;
  // Titles match whatever their case, blanks around either side of the equals sign are ignored,
  // and a number may stand for a title: 4 is Handy.
  options.map = {"Nachname=last,vorname=first", " Telefon = telephone", "4=telephone"};
  ImportPlan plan;
  // Two columns mapped to telephone are joined with a semicolon and a blank. Eva has neither
  // number, and her field stays empty with no separator in it.
  EXPECT_EQ(Planned(csv, options, &plan),
            (std::vector<Texts>{{"Hans", "M\xC3\xBCller", "", "", "", "", "030 1234; 0170 5678", ""},
                                {"Eva", "Schmidt", "", "", "", "", "", ""}}));
  EXPECT_EQ(plan.kind, "a CSV file mapped by --map");
  // The count is 1 though there are two contacts, because Eva's Geburtstag is empty.
  EXPECT_EQ(plan.notImported, (std::map<std::string, long>{{"column \"Geburtstag\"", 1}}));
  struct Bad {
    std::vector<std::string> map;
    const char* says;
  } bad[] = {
      {{"Nachname"}, "--map \"Nachname\": a mapping is COLUMN=FIELD"},
      {{"Nachname=surname2"}, "--map \"Nachname=surname2\": \"surname2\" is not a field"},
      {{"Strasse=address"}, "--map \"Strasse=address\": the header row has no column \"Strasse\" (it has \"Nachname\","},
      {{"9=notes"}, "--map \"9=notes\": the file has 5 columns, counted from 1"},
  };
  for (const Bad& b : bad) {
    options.map = b.map;
    EXPECT_FALSE(PlanImport(csv, options, &plan)) << b.says;
    // The same plan goes into every round, so a size of one also requires that PlanImport drops
    // the refusals of the round before.
    ASSERT_EQ(plan.report.refusals.size(), 1u) << b.says;
    // rfind with position 0 asks whether the refusal starts with the text; what follows, such as
    // the rest of the column list, is left open.
    EXPECT_EQ(plan.report.refusals[0].rfind(b.says, 0), 0u) << plan.report.refusals[0];
  }
  // A title that occurs twice does not say which column is meant, so it is refused and the number
  // asked for; neither column is picked.
  options.map = {"Vorname=first"};
  EXPECT_FALSE(PlanImport("Vorname,Vorname\r\nA,B\r\n", options, &plan));
  EXPECT_NE(plan.report.refusals.at(0).find("has two columns \"Vorname\"; name the one you mean by its number (1 or 2)"),
            std::string::npos);
}

TEST(ImportPlan, EachCardGivesTheRecordItGivesAlone) {
  // The cards differ in version and in which properties they have, so a value kept from the card
  // before would show. The first has four different parameter lists on TEL and ADR, as many as
  // KindsAndPreference remembers, and later cards make it reuse a place. The tel: of the third and
  // fourth cards stays in the number: one is version 3.0 without VALUE=uri, the other says
  // VALUE=text.
  const std::string cards[] = {
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nTEL;TYPE=WORK;TYPE=PREF:555 1\r\nTEL;TYPE=CELL:555 2\r\n"
      "ADR;TYPE=WORK:;;1 Work Rd;Town;ST;1;Land\r\nADR;TYPE=HOME:;;2 Home Rd;Ville;;;\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Jones\r\nTEL:555 3\r\nTEL:555 4\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Kim;;;\r\nADR:;;;Oslo;;;\r\nTEL;TYPE=HOME:tel:555 5\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ng;Al\\, Jr.;;;\r\nTEL;VALUE=text:tel:6\r\nORG:Acme;Lab\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Jo\r\nTEL;CELL;PREF:7\r\nEND:VCARD\r\n",
  };
  std::string all;
  for (const std::string& c : cards) all += c;
  ImportPlan plan;
  std::vector<ImportRow> rows;
  ASSERT_TRUE(PlanImport(all, ImportOptions(), &plan, &rows));
  ASSERT_EQ(rows.size(), std::size(cards));
  for (size_t i = 0; i < std::size(cards); ++i) {
    // A new plan and row list for each card, so that the comparison starts from nothing an earlier
    // card left.
    ImportPlan alone;
    std::vector<ImportRow> row;
    ASSERT_TRUE(PlanImport(cards[i], ImportOptions(), &alone, &row));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(rows[i].record, row[0].record) << "card " << i;
  }
}

}  // namespace
}  // namespace zantp::tool
