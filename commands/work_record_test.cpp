/*
 * Pins down when a record counts as blank, different or changed, what happens to the two record
 * buffers on emptying and on a failed read, and how a store error is fitted to the message line.
 * The comparison tests build records in memory, while the buffer tests open a store through the
 * command fixture. The message tests compare StoreErrorText's result with exact texts or lengths,
 * so a change to kMessageWidth or kPressAnyKey alters what they expect.
 */
#include "commands/work_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "commands/command_fixture_test.h"
#include "commands/shell_state.h"
#include "commands/store_messages.h"

namespace zantp::commands {
namespace {

using store::testing::MakeRecord;

TEST(RecordIsBlank, HoldsForEmptyAndBlankFieldsOnly) {
  EXPECT_EQ(RecordIsBlank(MakeRecord({})), 1);
  EXPECT_EQ(RecordIsBlank(MakeRecord({"   ", "", "      "})), 1);
  EXPECT_EQ(RecordIsBlank(MakeRecord({"", "", "", "", "", "", "", " x"})), 0);
  // Bytes after a field's NUL are not part of its text.
  store::DataRecord r = MakeRecord({});
  // Byte 5 lies in field 1's slot, behind the NUL that ends the empty text at byte 0.
  r.bytes[5] = 'z';
  EXPECT_EQ(RecordIsBlank(r), 1);
}

TEST(RecordDiffers, ComparesTheTextsOfTheFieldsWithinTheirSlots) {
  store::DataRecord a = MakeRecord({"Ann", "Smith"});
  store::DataRecord b = a;
  b.bytes[10] = 'q';  // after field 1's NUL
  EXPECT_EQ(RecordDiffers(a, b), 0);
  b.SetField(2, "smith");
  EXPECT_EQ(RecordDiffers(a, b), 1) << "case counts";
  // A field without its NUL reads only its own slot, whatever follows.
  std::memset(a.bytes.data(), 'Q', 14);
  // Copied after the fill, so field 1 of both records is 14 Qs without a NUL, running right up to
  // field 2 at byte 14.
  b = a;
  b.SetField(2, "Other");
  a.SetField(2, "Other");
  b.bytes[14] = 'O';
  EXPECT_EQ(RecordDiffers(a, b), 0);
}

TEST(RecordChanged, InAddModeMeansNotBlankAndOtherwiseDiffers) {
  store::DataRecord blank = MakeRecord({});
  store::DataRecord ann = MakeRecord({"Ann"});
  // Add mode ignores the stored record: blank against Ann differs yet gives 0, and Ann against an
  // equal Ann gives 1.
  EXPECT_EQ(RecordChanged(kModeAdd, blank, ann), 0);
  EXPECT_EQ(RecordChanged(kModeAdd, ann, ann), 1);
  EXPECT_EQ(RecordChanged(kModeEdit, ann, ann), 0);
  EXPECT_EQ(RecordChanged(kModeCopy, blank, ann), 1);
}

using WorkRecordBuffers = testing::CommandFixture;

TEST_F(WorkRecordBuffers, BlankWorkRecordEmptiesTheFieldsAndWithTwoCopiesTheWholeRecord) {
  OpenWith({{"Ann", "Smith"}});
  // The flag lies outside the eight fields, so it shows that blanking spares the other bytes.
  store.WorkRecord.SetDeletedFlag(7);
  BlankWorkRecord(store, 1);
  EXPECT_EQ(RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(store.WorkRecord.DeletedFlag(), 7) << "only the fields are emptied";
  EXPECT_EQ(Field(store.CurrentRecord, 2), "Smith");
  BlankWorkRecord(store, 2);
  EXPECT_EQ(store.CurrentRecord, store.WorkRecord);
}

TEST_F(WorkRecordBuffers, AFailedReadLeavesBothBuffersAsTheyWere) {
  OpenWith({{"Ann", "Smith"}});
  const store::DataRecord shown = store.WorkRecord;
  // Makes the two buffers differ, so that a failed read which touched either one, or copied one
  // over the other, would show.
  store.WorkRecord.SetField(3, "typed");
  const store::DataRecord typed = store.WorkRecord;
  ReopenAndCutDataFile(0);
  EXPECT_EQ(ReadCurrentRecord(store), store::kStatusIoError);
  EXPECT_EQ(store.WorkRecord, typed);
  EXPECT_EQ(store.CurrentRecord, shown);
}

TEST(StoreErrorText, PutsTheCauseFirstAndFitsTheMessageLine) {
  struct Case {
    const char* lastError;
    const char* text;
  };
  const std::string longPath = "/home/someone/with/a/rather/long/folder/name/for/the/address/book/ZANTP.DTA";
  const Case cases[] = {
      {"cannot write ./ZANTP.DTA: No space left on device",
       "Not saved: No space left on device (cannot write ./ZANTP.DTA); press any key"},
      {"The address book in this folder is already open.",
       "Not saved: The address book in this folder is already open; press any key"},
      {"", "Not saved: input/output error; press any key"},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreErrorText("Not saved: ", c.lastError), c.text);

  // Unshortened this is 140 characters, 62 too many. Dropping 65 of the path's 75 makes room for
  // the "..." and leaves exactly "/ZANTP.DTA", the shortest path this step allows.
  std::string text = StoreErrorText("Not saved: ", "cannot write " + longPath + ": No space left on device");
  EXPECT_EQ(text.size(), kMessageWidth);
  EXPECT_EQ(text.rfind("Not saved: No space left on device (cannot write ...", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 26), "/ZANTP.DTA); press any key") << text;
  text = StoreErrorText("", "cannot write " + longPath + ": No space left on device", "");
  EXPECT_EQ(text, "No space left on device (cannot write .../name/for/the/address/book/ZANTP.DTA)");

  // No path can absorb this excess, so the cause is cut to 78 - (11 + 15 + 3) = 49 letters before
  // the "...".
  text = StoreErrorText("Not saved: ", "cannot write ./ZANTP.DTA: " + std::string(100, 'e'));
  EXPECT_EQ(text.size(), kMessageWidth);
  EXPECT_EQ(text.rfind("Not saved: eee", 0), 0u) << "the cause stays, where it happened goes";
  EXPECT_EQ(text.substr(text.size() - kPressAnyKey.size() - 3), "..." + std::string(kPressAnyKey)) << "cut, and said so";

  // A cause too long for the line keeps its meaning: files by their names, the file where
  // it happened named as long as there is room.
  EXPECT_EQ(StoreErrorText("Cannot move: ", "./I1ZANTP.INX page 3 slot 5: record 41 is beyond the 30 of ./ZANTP.DTA"),
            "Cannot move: record 41 is beyond the 30 of ZANTP.DTA; press any key");
  // With bare file names the text still takes 86 characters; naming just I1ZANTP.INX instead of
  // "page 0 of I1ZANTP.INX" brings it to 76, which fits.
  EXPECT_EQ(StoreErrorText("Not closed properly: ", "page 0 of " + longPath.substr(0, longPath.size() - 9) +
                                                        "I1ZANTP.INX: beyond the end of the file"),
            "Not closed properly: beyond the end of the file (I1ZANTP.INX); press any key");
}

}  // namespace
}  // namespace zantp::commands
