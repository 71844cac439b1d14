#include "tool/book_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "interchange/card_uid.h"
#include "tool/book_export.h"
#include "interchange/import_plan.h"
#include "tool/tool_commands.h"
#include "platform/test_file_systems.h"
#include "store/check.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

using namespace std::string_literals;

constexpr const char* kFolder = "/book";
const char* const kFiles[] = {"/book/ZANTP.DTA", "/book/I1ZANTP.INX", "/book/I2ZANTP.INX"};

// Records of the data file, in RecNo order, straight from its bytes.
std::vector<store::DataRecord> StoredRecords(platform::MemFileSystem& fs) {
  std::vector<store::DataRecord> out;
  if (!fs.Exists(kFiles[0])) return out;
  const std::vector<uint8_t>& bytes = fs.Bytes(kFiles[0]);
  for (size_t at = 0; at + store::kRecordSize <= bytes.size(); at += store::kRecordSize) {
    store::DataRecord r;
    std::copy_n(bytes.begin() + static_cast<long>(at), store::kRecordSize, r.bytes.begin());
    out.push_back(r);
  }
  return out;
}

TEST(PrepareImport, RefusesBadRowsWithTheirLinesAndWritesNothing) {
  const std::string csv =
      "First name,Last name,Address,City,State,Zip code,Telephone,Notes\n"
      "Ann,Smith,,,,,,\n"
      "Bob,Jones,,,,\n"                                              // line 3: six columns
      "Carl,\"A last name that is far too long\",,,,,,\n"             // line 4: 32 > 26
      "\"Dora\nDee\",Euro,,,,,\"5 \xE2\x82\xAC\",\n"                 // line 5: € in telephone
      "Ed,Ok,,,,,,\n";
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  EXPECT_FALSE(PrepareImport(csv, &rows, &refusals));
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "line 3: 6 columns; every row needs 8 (first name, last name, address, city, state, "
                          "zip code, telephone, notes); for other columns use --map COLUMN=FIELD (with --no-header "
                          "when the first row is a contact)",
                          "line 4: last name: 32 characters; at most 26 fit",
                          "line 5: telephone: the character \"\xE2\x82\xAC\" (U+20AC) is not in code page 437",
                      }));

  platform::MemFileSystem fs;
  std::ostringstream out, err;
  EXPECT_EQ(RunImport(fs, kFolder, csv, "book.csv", out, err), 1);
  EXPECT_NE(err.str().find("book.csv: line 4: last name"), std::string::npos);
  EXPECT_NE(err.str().find("Nothing was imported."), std::string::npos);
  for (const char* f : kFiles) EXPECT_FALSE(fs.Exists(f)) << f;
}

TEST(ImportAndExport, CsvRoundTripGivesTheSameRecords) {
  const std::string csv =
      "First name,Last name,Address,City,State,Zip code,Telephone,Notes\r\n"
      "Jos\xC3\xA9,M\xC3\xBCller,\"1 Rue, \"\"Le Bec\"\"\",Paris,,75001,+33 1,\"two\nlines\"\r\n"
      "Ann,Smith,,,,,,\r\n"
      "Zo\xC3\xAB,Abbot,\"a\r\nb\",  spaced  ,\xC2\xBD,,,\";\"\r\n"
      "Ann,Smith,,Leeds,,,,duplicate key\r\n";
  platform::MemFileSystem fs;
  std::ostringstream out, err;
  ASSERT_EQ(RunImport(fs, kFolder, csv, "in.csv", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "Imported 4 records.\n");
  std::vector<store::DataRecord> first = StoredRecords(fs);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(std::string(first[0].Field(3)), "1 Rue, \"Le Bec\"");
  EXPECT_EQ(std::string(first[2].Field(4)), "  spaced  ");
  EXPECT_EQ(std::string(first[2].Field(5)), "\xAB");  // ½ in code page 437

  std::ostringstream exported;
  ASSERT_EQ(RunExport(fs, kFolder, ExportFormat::kCsv, exported, err), 0) << err.str();
  // "last" order: Abbot, Müller, Smith, Smith.
  const std::string abbot = "\"Zo\xC3\xAB\",\"Abbot\"";
  EXPECT_EQ(exported.str().substr(exported.str().find("\r\n") + 2, abbot.size()), abbot);

  platform::MemFileSystem again;
  ASSERT_EQ(RunImport(again, kFolder, exported.str(), "out.csv", out, err), 0) << err.str();
  std::vector<store::DataRecord> second = StoredRecords(again);
  ASSERT_EQ(second.size(), 4u);
  auto byText = [](const store::DataRecord& a, const store::DataRecord& b) { return a.bytes < b.bytes; };
  std::sort(first.begin(), first.end(), byText);
  std::sort(second.begin(), second.end(), byText);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(store::CheckStoreFiles(again, kFolder).ok());
}

// Writes the records into a new book in folder of fs.
void MakeBook(platform::FileSystem& fs, const std::vector<store::DataRecord>& records) {
  store::NullStoreUi ui;
  store::Store s(fs, kFolder, ui);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
  for (const store::DataRecord& r : records) {
    s.WorkRecord = r;
    ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
  }
  ASSERT_EQ(s.CloseStore(), store::kStatusOk);
}

// Exports the book of fs as format and imports that into a new book: its records, sorted.
std::vector<store::DataRecord> ExportedAndImported(platform::MemFileSystem& fs, ExportFormat format) {
  std::ostringstream exported, out, err;
  EXPECT_EQ(RunExport(fs, kFolder, format, exported, err), 0) << err.str();
  platform::MemFileSystem again;
  EXPECT_EQ(RunImport(again, kFolder, exported.str(), "out", out, err), 0) << err.str();
  EXPECT_EQ(out.str().find("Left out"), std::string::npos) << out.str();
  std::vector<store::DataRecord> back = StoredRecords(again);
  std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
  return back;
}

// The texts that vCard escapes, folds or reads a meaning into come back as they were.
TEST(ImportAndExport, VcardRoundTripGivesTheSameRecordsByteForByte) {
  using store::testing::MakeRecord;
  std::vector<store::DataRecord> records = {
      MakeRecord({"Jos\x82", "M\x81ller", "1 Rue; B\xE1t A", "Paris", "", "75001", "+33 1 23", "tea, not coffee; six"}),
      MakeRecord({"", "Acme Corporation"}),
      MakeRecord({"Cher"}),
      MakeRecord({"Ann ", " Smith  ", " a,b;c\\d ", "", "", "", "tel:+44 1", "\\n is not a line end"}),
      MakeRecord({"  ", "", "", "Leeds"}),
      MakeRecord({"Mary Ann", "Dr. Smith-Jones Jr.", "", "", "", "", "555 0100", std::string(55, ' ') + "x"}),
      MakeRecord({"A", "B", "", "", "", "", "", std::string(20, '\x82') + " " + std::string(35, '\xE1')}),
      MakeRecord({"Ann ", " Smith  ", " a,b;c\\d ", "", "", "", "tel:+44 1", "\\n is not a line end"}),  // twice
      MakeRecord({}),
  };
  platform::MemFileSystem fs;
  MakeBook(fs, records);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
  EXPECT_EQ(ExportedAndImported(fs, ExportFormat::kVcard), records);
}

// A field that holds line breaks (an older import stored them) comes back as one line.
TEST(ImportAndExport, LineBreaksInAFieldComeBackJoined) {
  using store::testing::MakeRecord;
  platform::MemFileSystem fs;
  MakeBook(fs, {MakeRecord({"Ann", "C\r\nR", "1 Road\r\nFlat 2", "\r\r\n", "", "", "", "end\r"})});
  const std::vector<store::DataRecord> joined = {MakeRecord({"Ann", "C R", "1 Road, Flat 2", "", "", "", "", "end"})};
  for (ExportFormat format : {ExportFormat::kCsv, ExportFormat::kVcard})
    EXPECT_EQ(ExportedAndImported(fs, format), joined) << (format == ExportFormat::kCsv ? "CSV" : "vCard");
}

// Every byte a field can hold (0x01..0xFF, controls too) but the line ends, which come back
// joined, leaves in the CSV and comes back as the same byte; in the vCard file every byte but
// the control characters does.
TEST(ImportAndExport, EveryByteOfAFieldSurvivesTheCsvAndEveryCharacterTheVcard) {
  const auto bookOf = [](bool withControls) {
    std::vector<int> bytes;
    for (int b = 1; b < 256; ++b)
      if (b != '\n' && b != '\r' && (withControls || (b >= 0x20 && b != 0x7F))) bytes.push_back(b);
    std::vector<store::DataRecord> written;
    for (size_t next = 0; next < bytes.size();) {
      store::DataRecord r;
      for (int f = 1; f <= store::kFieldCount && next < bytes.size(); ++f) {
        std::string text;
        while (next < bytes.size() && text.size() < static_cast<size_t>(store::kFieldSlots[f - 1].width))
          text += static_cast<char>(bytes[next++]);
        r.SetField(f, text.c_str());
      }
      written.push_back(r);
    }
    std::sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    return written;
  };
  const std::vector<store::DataRecord> every = bookOf(true), printable = bookOf(false);
  platform::MemFileSystem fs, printableFs;
  MakeBook(fs, every);
  MakeBook(printableFs, printable);
  EXPECT_EQ(ExportedAndImported(fs, ExportFormat::kCsv), every);
  EXPECT_EQ(ExportedAndImported(printableFs, ExportFormat::kVcard), printable);
}

// A line break in a field leaves the vCard file as "\n", which the import reads as a break of
// the value; a tab leaves as a blank, any other control character not at all. What is left of
// the text comes back in its order.
TEST(ImportAndExport, TheVcardCarriesLineBreaksAndNoOtherControlCharacter) {
  const store::DataRecord written =
      store::testing::MakeRecord({"Tab\tbed", "C\r\nR", "\r", "\r\r\n", "a\x01" "b", "", "", "end\r"});
  platform::MemFileSystem fs;
  MakeBook(fs, {written});
  std::ostringstream exported, err;
  ASSERT_EQ(RunExport(fs, kFolder, ExportFormat::kVcard, exported, err), 0) << err.str();
  EXPECT_EQ(err.str(), "1 record held control characters, which vCard cannot carry: each line break is written as "
                       "\"\\n\", a tab as a blank, the others are left out.\n");
  const std::vector<store::DataRecord> back = ExportedAndImported(fs, ExportFormat::kVcard);
  ASSERT_EQ(back.size(), 1u);
  const auto letters = [](std::string_view text) {
    std::string out;
    for (char c : text)
      if (static_cast<unsigned char>(c) > ' ' && c != ',') out += c;
    return out;
  };
  for (int n = 1; n <= store::kFieldCount; ++n) {
    const std::string text = back[0].Field(n);
    EXPECT_EQ(letters(text), letters(written.Field(n))) << "field " << n;
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "field " << n;
  }
  EXPECT_EQ(std::string(back[0].Field(1)), "Tab bed");
}

// find --vcard writes each card as export does, with the same UID, in either order; records
// alike get UIDs of their own there too.
TEST(ExportBook, FindWritesTheCardsThatExportWritesWithTheirUids) {
  using store::testing::MakeRecord;
  platform::MemFileSystem fs;
  // In first-name order an "Ann Young" comes between records "Ann Smith".
  const store::DataRecord smith = MakeRecord({"Ann", "Smith"}), young = MakeRecord({"Ann", "Young"});
  MakeBook(fs, {smith, young, smith, young, smith, MakeRecord({"Bo", "Smith"})});
  std::ostringstream exported, err;
  ASSERT_EQ(RunExport(fs, kFolder, ExportFormat::kVcard, exported, err), 0) << err.str();
  const auto cards = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find("END:VCARD\r\n", at)) != std::string::npos; at = end + 11)
      out.push_back(text.substr(at, end + 11 - at));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> all = cards(exported.str());
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 6u);
  for (int index : {0, 1}) {
    std::ostringstream found;
    ASSERT_EQ(RunFind(fs, kFolder, {"ann"}, index, FindFormat::kVcard, found, err), 0) << err.str();
    std::vector<std::string> expected;
    for (const std::string& c : all)
      if (c.find("\r\nN:Smith;Ann;") != std::string::npos || c.find("\r\nN:Young;Ann;") != std::string::npos)
        expected.push_back(c);
    EXPECT_EQ(cards(found.str()), expected) << "index " << index;
  }
}

TEST(ExportBook, SkipsDeletedRecordsAndWritesCards) {
  platform::MemFileSystem fs;
  store::NullStoreUi ui;
  {
    store::Store s(fs, kFolder, ui);
    s.InitStore();
    s.OpenStore();
    for (const char* last : {"Young", "Adams", "Gone"}) {
      s.WorkRecord = store::testing::MakeRecord({"X", last});
      ASSERT_EQ(s.AppendRecord(), 0);
    }
    ASSERT_EQ(s.DeleteRecord(), 0);  // the current record: "Gone"
    s.CloseStore();
  }
  std::ostringstream out, err;
  ASSERT_EQ(RunExport(fs, kFolder, ExportFormat::kVcard, out, err), 0) << err.str();
  EXPECT_EQ(out.str(),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + RecordUid(store::testing::MakeRecord({"X", "Adams"})) +
                "\r\nN:Adams;X;;;\r\nFN:X Adams\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + RecordUid(store::testing::MakeRecord({"X", "Young"})) +
                "\r\nN:Young;X;;;\r\nFN:X Young\r\nEND:VCARD\r\n");
}

// The bulk import builds both indexes once, from the data file: into an empty book the three
// files are those that appending the rows one by one gives; into a book that has seen
// deletes and edits they pass the checker and a reindex leaves them as they are.
TEST(AppendRows, GivesTheFilesOfOneByOneAppendsAndOfAReindex) {
  std::string csv;
  for (int i = 0; i < 3000; ++i)
    csv += "F" + std::to_string((i * 13) % 50) + ",L" + std::to_string((i * 7) % 400) + ",street " + std::to_string(i) + ",,,,,\n";
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  ASSERT_TRUE(PrepareImport(csv, &rows, &refusals));
  const auto files = [](platform::MemFileSystem& fs) {
    std::vector<std::vector<uint8_t>> out;
    for (const char* f : kFiles) out.push_back(fs.Bytes(f));
    return out;
  };
  store::NullStoreUi ui;

  platform::MemFileSystem bulk, oneByOne;
  std::ostringstream out, err;
  ASSERT_EQ(RunImport(bulk, kFolder, csv, "in.csv", out, err), 0) << err.str();
  {
    store::Store s(oneByOne, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
    for (const ImportRow& row : rows) {
      s.WorkRecord = row.record;
      ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
    }
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }
  EXPECT_TRUE(files(bulk) == files(oneByOne));

  // Deletes and an edit of a key leave entries flagged deleted; an import after them.
  {
    store::Store s(bulk, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusOk);
    for (int i = 0; i < 5; ++i) ASSERT_GE(s.DeleteRecord(), 0);
    s.WorkRecord = s.CurrentRecord;
    s.WorkRecord.SetField(2, "Changed");
    ASSERT_EQ(s.UpdateRecord(), store::kStatusOk);
    ASSERT_EQ(s.CloseStore(), store::kStatusOk);
  }
  ASSERT_EQ(RunImport(bulk, kFolder, csv, "again.csv", out, err), 0) << err.str();
  EXPECT_EQ(StoredRecords(bulk).size(), 6000u);
  for (const auto& f : store::CheckStoreFiles(bulk, kFolder).findings) ADD_FAILURE() << store::CheckReport::Describe(f);
  const auto imported = files(bulk);
  ASSERT_EQ(RunReindex(bulk, kFolder, out, err), 0) << err.str();
  EXPECT_TRUE(files(bulk) == imported) << "a reindex changes nothing";
}

// The rows are stored as they are read; a refusal anywhere, even after several writes of
// records, takes them back: the book is byte for byte what it was (a folder that held no
// book holds none), nothing is said on standard output (not the changes of --fit), and every
// refusal is named. A kill after the appends and before the take-back leaves the rows read
// so far beyond the indexes, where the next start's reindex finds them, and loses nothing.
TEST(RunImport, ARefusalAfterRowsWereStoredLeavesTheBookAsItWas) {
  const size_t before = 2 * ImportAppender::kRecordsPerWrite + 10;  // three writes of records
  std::string csv;
  for (size_t i = 0; i < before; ++i) csv += "F" + std::to_string(i) + ",L\xC3\x9F" + std::to_string(i % 50) + ",,,,,,\n";
  std::string vcf;
  for (size_t i = 0; i < before; ++i) vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:L" + std::to_string(i) + ";\xC5\x81ukasz;;;\r\nEND:VCARD\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool fit;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"a row too long at the end", csv + "Ann," + std::string(30, 'x') + ",,,,,,\n", false,
       {"in: line " + std::to_string(before + 1) + ": last name: 30 characters; at most 26 fit"}},
      {"two bad rows, --fit changing the others", csv + "Ann,B\n" + csv + "x,y\n", true,
       {"in: line " + std::to_string(before + 1) + ": 2 columns", "in: line " + std::to_string(2 * before + 2) + ": 2 columns"}},
      {"a card without its end", vcf + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\n", true,
       {"in: line " + std::to_string(4 * before + 1) + ": the card that begins here has no END:VCARD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportOptions options;
    options.fit = c.fit;
    platform::MemFileSystem empty;
    std::ostringstream out, err;
    EXPECT_EQ(RunImport(empty, kFolder, c.text, "in", out, err, {}, options), 1);
    for (const char* f : kFiles) EXPECT_FALSE(empty.Exists(f)) << f;
    EXPECT_EQ(out.str(), "");
    for (const std::string& line : c.says) EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Nothing was imported."), std::string::npos) << err.str();

    platform::MemFileSystem book;
    ASSERT_EQ(RunImport(book, kFolder, "Ann,Smith,,,,,,\nBob,Jones,,,,,,\n", "first", out, err), 0);
    std::vector<std::vector<uint8_t>> was;
    for (const char* f : kFiles) was.push_back(book.Bytes(f));
    out.str("");
    EXPECT_EQ(RunImport(book, kFolder, c.text, "in", out, err, {}, options), 1);
    for (size_t i = 0; i < was.size(); ++i) EXPECT_TRUE(book.Bytes(kFiles[i]) == was[i]) << kFiles[i];
    EXPECT_EQ(out.str(), "");
  }
  // Killed after its appends: the next start asks for a reindex, which keeps every record.
  platform::MemFileSystem book;
  std::ostringstream out, err;
  ASSERT_EQ(RunImport(book, kFolder, "Ann,Smith,,,,,,\n", "first", out, err), 0);
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  ASSERT_TRUE(PrepareImport(csv, &rows, &refusals));
  {
    store::NullStoreUi ui;
    store::Store s(book, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusOk);
    ImportAppender appender(s);
    for (const ImportRow& row : rows) ASSERT_TRUE(appender.Add(row));
    // Gone without a word: no take-back, no close (the store is dropped as a kill leaves it).
    s.WorkRecord = {};
  }
  {
    store::NullStoreUi ui;
    store::Store s(book, kFolder, ui);
    s.InitStore();
    EXPECT_EQ(s.OpenStore(), store::kStatusAbnormalExit);
  }
  ASSERT_EQ(RunReindex(book, kFolder, out, err), 0) << err.str();
  EXPECT_GE(StoredRecords(book).size(), 1 + 2 * ImportAppender::kRecordsPerWrite);
  EXPECT_EQ(StoredRecords(book)[0].Field(2), std::string("Smith"));
  for (const auto& f : store::CheckStoreFiles(book, kFolder).findings) ADD_FAILURE() << store::CheckReport::Describe(f);
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZANTP_TOOL_TESTDATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One broken card or row refuses the whole file; with --skip-bad the sound ones are stored,
// each skipped one is named with its line and cause, and the status says that some were.
TEST(RunImport, SkipBadStoresTheSoundCardsAndNamesEachSkippedOne) {
  const std::string contacts = "First Name,Last Name,Mobile Phone\nAnn,Smith,1\nBad,Row\nBob,Jones,2\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lastNames;  // stored with --skip-bad
    std::vector<std::string> says;       // on standard error with --skip-bad
  } cases[] = {
      // A phone's export with a broken quoted-printable line, an Android one with a stray byte.
      {"skip_bad.vcf", Fixture("skip_bad.vcf"), {"Smith", "Jones"},
       {"in: line 9: a broken quoted-printable sequence \"=G9\"", "in: line 14: ORG: byte 0xE9 is not UTF-8",
        "Skipped 2 cards, of lines 6 and 11; each is named above with its cause.\n"}},
      {"a card without its end, then a sound one",
       "BEGIN:VCARD\r\nN:Gone;A\r\nBEGIN:VCARD\r\nN:Kept;B\r\nEND:VCARD\r\nFN stray\r\n", {"Kept"},
       {"in: line 3: BEGIN:VCARD inside the card", "in: line 6: ", "Skipped 2 cards, of lines 1 and 6;"}},
      {"eight columns: a short row and a value too long",
       "Ann,Smith,,,,,,\nBad,Row\nCy,"s + std::string(30, 'x') + ",,,,,,\nBob,Jones,,,,,,\n", {"Smith", "Jones"},
       {"in: line 2: 2 columns", "in: line 3: last name: 30 characters", "Skipped 2 rows, of lines 2 and 3;"}},
      {"a contact export with a row of another width", contacts, {"Smith", "Jones"},
       {"in: line 3: 2 columns; the header row (line 1) has 3", "Skipped 1 row, of line 3;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemFileSystem refused, skipped;
    std::ostringstream out, err;
    EXPECT_EQ(RunImport(refused, kFolder, c.text, "in", out, err), 1);
    EXPECT_TRUE(StoredRecords(refused).empty());
    ImportOptions options;
    options.skipBad = true;
    err.str("");
    EXPECT_EQ(RunImport(skipped, kFolder, c.text, "in", out, err, {}, options), kSomeSkipped) << err.str();
    std::vector<std::string> stored;
    for (const store::DataRecord& r : StoredRecords(skipped)) stored.push_back(r.Field(2));
    EXPECT_EQ(stored, c.lastNames);
    for (const std::string& line : c.says) EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    for (const auto& f : store::CheckStoreFiles(skipped, kFolder).findings) ADD_FAILURE() << store::CheckReport::Describe(f);
  }
  // What cannot be cut into cards or rows is refused whole all the same.
  for (const std::string& text : {"Ann,Smith,,,,,,\nBad,\"Quote\n"s, "Ann,Smith,,,,,,\n\0\n"s}) {
    platform::MemFileSystem fs;
    ImportOptions options;
    options.skipBad = true;
    std::ostringstream out, err;
    EXPECT_EQ(RunImport(fs, kFolder, text, "in", out, err, {}, options), 1) << text;
    for (const char* f : kFiles) EXPECT_FALSE(fs.Exists(f)) << f;
    EXPECT_NE(err.str().find("Nothing was imported."), std::string::npos) << err.str();
  }
}

// A disk that fills up during the import: whatever write fails (one of the records' writes,
// or one of the index files' at the end), the message names exactly the rows that the data
// file then holds, and the files stay consistent.
TEST(AppendRows, AFullDiskMidwayReportsExactlyTheStoredRows) {
  std::string csv;
  const size_t rowCount = 2 * ImportAppender::kRecordsPerWrite + 10;
  for (size_t i = 0; i < rowCount; ++i) csv += "F" + std::to_string(i) + ",L" + std::to_string((i * 7) % 40) + ",,,,,,\n";
  std::vector<ImportRow> rows;
  std::vector<std::string> refusals;
  ASSERT_TRUE(PrepareImport(csv, &rows, &refusals));
  // The writes of an import that nothing disturbs, from the first record to the last page.
  long importWrites = 0;
  {
    platform::MemFileSystem mem;
    platform::FaultFileSystem counted(mem);
    store::NullStoreUi ui;
    store::Store s(counted, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
    const long before = counted.writes();
    ASSERT_TRUE(AppendRows(s, rows).ok);
    importWrites = counted.writes() - before;
  }
  ASSERT_GE(importWrites, 5);  // the records in three writes, then the index files
  for (long failAt = 1; failAt <= importWrites; ++failAt) {
    SCOPED_TRACE("write " + std::to_string(failAt) + " fails");
    platform::MemFileSystem mem;
    platform::FaultFileSystem faulty(mem);
    store::NullStoreUi ui;
    ImportOutcome outcome;
    {
      store::Store s(faulty, kFolder, ui);
      s.InitStore();
      ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
      faulty.FailWriteAt(failAt);
      outcome = AppendRows(s, rows);
      faulty.FailWriteAt(0);
      s.CloseStore();
    }
    std::vector<store::DataRecord> stored = StoredRecords(mem);
    ASSERT_FALSE(outcome.ok) << outcome.message;
    ASSERT_EQ(stored.size(), outcome.stored) << outcome.message;
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], rows[i].record);
    std::string lines = outcome.stored == 0 ? "No row was stored."
                        : outcome.stored == 1
                            ? "Stored: the 1 row of line 1."
                            : "Stored: the " + std::to_string(outcome.stored) + " rows of lines 1 to " +
                                  std::to_string(outcome.stored) + ".";
    EXPECT_NE(outcome.message.find(lines), std::string::npos) << outcome.message;
    if (outcome.stored < rows.size()) {
      EXPECT_NE(outcome.message.find("Not stored: the " + std::to_string(rows.size() - outcome.stored)),
                std::string::npos)
          << outcome.message;
    } else {
      // Every record is in the data file, but their index pages did not all reach theirs.
      EXPECT_NE(outcome.message.find("The index files could not be written"), std::string::npos) << outcome.message;
      EXPECT_EQ(outcome.message.find("Not stored"), std::string::npos) << outcome.message;
    }
    // Where the message asks for a reindex, the reindex must bring the files back in step.
    if (outcome.message.find("reindex") != std::string::npos) {
      std::ostringstream out, err;
      ASSERT_EQ(RunReindex(mem, kFolder, out, err), 0) << err.str();
      EXPECT_EQ(StoredRecords(mem).size(), outcome.stored);
    }
    for (const auto& f : store::CheckStoreFiles(mem, kFolder).findings)
      ADD_FAILURE() << store::CheckReport::Describe(f) << "\n" << outcome.message;
  }
}

TEST(ImportDryRun, ShowsWhatWouldBeStoredAndStoresNothing) {
  platform::MemFileSystem fs;
  ImportOptions options;
  options.dryRun = true;
  std::ostringstream out, err;
  EXPECT_EQ(RunImport(fs, "/book", Fixture("contacts_40.vcf"), "c.vcf", out, err, {}, options), 0) << err.str();
  EXPECT_FALSE(fs.Exists("/book/ZANTP.DTA"));
  EXPECT_EQ(out.str().substr(0, out.str().find("    First name")),
            "c.vcf: dry run: nothing is stored.\n"
            "  line 6 (TEL): \"mobile: +34-600-555-0102\" left out of the notes, which have no room for it\n"
            "Taken for a vCard file (version 4.0). Would import 3 records, 1 value left out of the notes.\n"
            "The records as the form will show them:\n"
            "  line 1:\n");
  for (const char* line : {
           "    First name: [Ana Luc\xC3\xAD" "a    ]  Last name: [P\xC3\xA9rez                     ]\n",
           "    Telephone:  [+44 7700 900123                                 ]\n",
       })
    EXPECT_NE(out.str().find(line), std::string::npos) << line << "\nin:\n" << out.str();

  // A refused file: every refusal, the records that passed, exit status 1; still nothing stored.
  std::ostringstream refused;
  const std::string csv = "First name,Last name,Address,City,State,Zip code,Telephone,Notes\r\n"
                          "Ann,Smith,,,,,,\r\nA very long first name,B,,,,,,\r\n";
  EXPECT_EQ(RunImport(fs, "/book", csv, "b.csv", refused, err, {}, options), 1);
  EXPECT_FALSE(fs.Exists("/book/ZANTP.DTA"));
  EXPECT_NE(refused.str().find("  line 3: first name: 22 characters; at most 13 fit\n"
                               "Taken for a CSV file of eight columns in form order. The file would be refused (1 "
                               "problem): nothing would be imported.\n"),
            std::string::npos)
      << refused.str();
  EXPECT_NE(refused.str().find("The records as the form will show them:\n  line 2:\n    First name: [Ann"), std::string::npos);
}

TEST(ImportRefusal, NonTextIsRefusedBeforeAnyReaderSeesIt) {
  // The first NUL of the file is named, wherever it stands.
  std::string large;
  for (int i = 0; i < 120000; ++i) large += "Ann,Smith,,,,,,\r\n";
  std::string inSecond = large, inBoth = large;
  inSecond[large.size() * 3 / 4] = '\0';
  inBoth[large.size() / 4] = inBoth[large.size() * 3 / 4] = '\0';
  const auto lineOf = [&](size_t at) {
    return "line " + std::to_string(1 + std::count(large.begin(), large.begin() + static_cast<long>(at), '\n')) + ": ";
  };
  const std::string secondSays = lineOf(large.size() * 3 / 4) + "holds a NUL byte";
  const std::string bothSays = lineOf(large.size() / 4) + "holds a NUL byte";
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {std::string(1000, '\0'), "line 1: holds a NUL byte"},
      {"Ann,Smith,,,,,,\r\nBob,J\0nes,,,,,,\r\n"s, "line 2: holds a NUL byte"},
      {"\xFF\xFE" "A\0n\0n\0"s, "line 1: the file is UTF-16 text"},
      {inSecond, secondSays},
      {inBoth, bothSays},
  };
  for (const Case& c : cases) {
    platform::MemFileSystem fs;
    std::ostringstream out, err;
    EXPECT_EQ(RunImport(fs, "/book", c.text, "x", out, err), 1);
    EXPECT_NE(err.str().find("x: " + c.says), std::string::npos) << err.str();
    EXPECT_FALSE(fs.Exists("/book/ZANTP.DTA"));
  }
}


// A card read after others gives the record it gives alone: nothing of the cards before it
// (their telephones' kinds and preferences, their addresses, their names) stays behind.

}  // namespace
}  // namespace zantp::tool
