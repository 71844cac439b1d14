/*
 * Checks the listing's texts character by character, since screen and printer both get them
 * unchanged. Expected strings are assembled from explicit runs of blanks and dashes, and records
 * are either made from field texts or filled byte by byte to imitate damage.
 */
#include "commands/report_listing.h"

#include <gtest/gtest.h>

#include "store/test_support.h"

namespace zantp::commands {
namespace {

TEST(ReportListing, ThePageHeaderGivesTheDateTheFileThePageAndTheIndex) {
  const std::string rule = std::string(74, '-') + "\n";
  const std::string gap(25, ' ');
  EXPECT_EQ(PageHeader({2024, 3, 7}, 2, "last"),
            "Date: 03/07/2024" + gap + "Report of File: ZANTP.DTA\n" + "Page:          2" + gap +
                "Sorted by     : last\n" + rule);
  struct Case {
    ReportDate date;
    const char* shown;
  };
  for (const Case& c : {Case{{1999, 12, 31}, "Date: 12/31/1999"}, Case{{5, 1, 2}, "Date: 01/02/05"}})
    EXPECT_TRUE(PageHeader(c.date, 1, "first").starts_with(c.shown + gap + "Report")) << c.shown;
  // A five-digit page number still fills the ten columns, so the text after it does not shift.
  EXPECT_NE(PageHeader({2024, 1, 1}, 12345, "first").find("Page:      12345" + gap + "Sorted by     : first\n"),
            std::string::npos);
}

TEST(ReportListing, PrintingStoppedSaysHowManyRecordsWent) {
  EXPECT_EQ(PrintingStoppedText(1), "\n Printing stopped after 1 record.\n");
  EXPECT_EQ(PrintingStoppedText(40), "\n Printing stopped after 40 records.\n");
}

TEST(ReportListing, ARecordBlockHoldsSevenFieldsAsStoredAndMarksADeletedRecord) {
  store::DataRecord r = store::testing::MakeRecord(
      {"Ann  ", "Smith", "1 Elm Street", "Springfield", "IL", "62701", "555-0100", "not listed"});
  const std::string rest = "1 Elm Street\nSpringfield, IL 62701\n555-0100\n" + std::string(78, '-') + "\n";
  EXPECT_EQ(RecordBlock(r), " Ann   Smith\n" + rest) << "trailing blanks are kept";
  r.SetDeletedFlag(1);
  EXPECT_EQ(RecordBlock(r), "*Ann   Smith\n" + rest);
  // With all fields empty only the flag's blank and the separators remain: a blank after field 1,
  // ", " after field 4 and a blank after field 5.
  EXPECT_EQ(RecordBlock(store::DataRecord{}), "  \n\n,  \n\n" + std::string(78, '-') + "\n");
}

TEST(ReportListing, AFieldOfADamagedRecordStaysInItsSlotAndItsControlBytesBecomeBlanks) {
  store::DataRecord r;
  r.bytes.fill('x');  // no NUL anywhere
  r.Field(3)[0] = '\f';
  r.Field(7)[1] = '\n';
  r.SetDeletedFlag(0);
  const std::string block = RecordBlock(r);
  // The first line takes 1 + 13 + 1 + 26 + 1 = 42 characters, so the address line starts at offset
  // 42. Its first blank is the replaced form feed.
  EXPECT_EQ(block.substr(0, 42), " " + std::string(13, 'x') + " " + std::string(26, 'x') + "\n");
  EXPECT_EQ(block.substr(42, 50), " " + std::string(48, 'x') + "\n");
  // Four lines and the rule; the newline planted in field 7 adds none.
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 5);
  EXPECT_EQ(block.find('\f'), std::string::npos);
}

}  // namespace
}  // namespace zantp::commands
