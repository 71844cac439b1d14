#include "interchange/card_uid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interchange/test_records.h"

namespace zantp::tool {
namespace {

using testing::MakeRecord;

// The UID is a version 5 UUID of the texts alone: fixed for a record (this value is what every
// export has written and must keep writing), another for any change of a text, even one that
// moves a character from one field to the next; the bytes after a field's NUL do not count.
TEST(RecordUid, IsANameBasedUuidOfTheEightTextsAlone) {
  const store::DataRecord ann = MakeRecord({"Ann", "Smith", "1 Road", "Leeds", "", "LS1", "0113 496 0000", "tea"});
  const std::string uid = RecordUid(ann);
  EXPECT_EQ(uid, RecordUid(MakeRecord({"Ann", "Smith", "1 Road", "Leeds", "", "LS1", "0113 496 0000", "tea"})));
  ASSERT_EQ(uid.size(), 36u);
  EXPECT_EQ(uid[14], '5');
  EXPECT_NE(std::string("89ab").find(uid[19]), std::string::npos);
  EXPECT_EQ(uid, "2916dcd9-a3ca-5cb2-a49e-2ff76b56d01a");  // as Python's uuid module makes it

  store::DataRecord padded = ann;
  padded.bytes[20] = 'x';  // after the NUL of "Smith"
  padded.SetDeletedFlag(0);
  EXPECT_EQ(RecordUid(padded), uid);
  std::set<std::string> others = {uid};
  for (const store::DataRecord& r :
       {MakeRecord({"Ann", "Smith", "1 Road", "Leeds", "", "LS1", "0113 496 0000", "Tea"}),
        MakeRecord({"An", "nSmith", "1 Road", "Leeds", "", "LS1", "0113 496 0000", "tea"}),
        MakeRecord({"Ann", "Smith", "1 Road", "Leeds", "LS1", "", "0113 496 0000", "tea"})})
    EXPECT_TRUE(others.insert(RecordUid(r)).second) << RecordUid(r);
  EXPECT_TRUE(others.insert(RecordUid(ann, 2)).second);
}

// In the walk of an index the records with the same texts come one after another: the second
// and third get UIDs of their own, the same in every walk, and a record met again after
// another key starts counting afresh.
TEST(CardUids, GivesRecordsWithTheSameTextsUidsOfTheirOwn) {
  const store::DataRecord a = MakeRecord({"Ann", "Smith"}), b = MakeRecord({"Bob", "Smith"}),
                          c = MakeRecord({"Cy", "Young"});
  const std::vector<store::DataRecord> walk = {a, b, a, a, c};
  std::vector<std::string> first, second;
  for (std::vector<std::string>* uids : {&first, &second}) {
    CardUids cards(2);
    for (const store::DataRecord& r : walk) uids->push_back(cards.Next(r));
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], RecordUid(a));
  EXPECT_EQ(first[1], RecordUid(b));
  EXPECT_EQ(first[2], RecordUid(a, 2));
  EXPECT_EQ(first[3], RecordUid(a, 3));
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), walk.size());
  CardUids byFirst(1);
  EXPECT_EQ(byFirst.Next(a), RecordUid(a));
  EXPECT_EQ(byFirst.Next(a), RecordUid(a, 2));
}

}  // namespace
}  // namespace zantp::tool
