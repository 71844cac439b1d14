// The checks of an open: a book whose files look sound but do not fit together is named at
// the start, with the files and what is wrong, and opens as for a reindex; a book that only
// lost part of its last record opens as it is, saying so.
#include <gtest/gtest.h>

#include <functional>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

class OpenChecks : public EmptyStoreFixture {
 protected:
  void MakeBook(int records, const std::string& prefix = "L") {
    for (int i = 0; i < records; ++i) ASSERT_EQ(Add({"F", prefix + std::to_string(i)}), kStatusOk);
    Stop();
  }
  std::vector<uint8_t> smallerIndex;  // I2ZANTP.INX of the book before its last record
};

TEST_F(OpenChecks, NameEachKindOfDamageAtTheStart) {
  const std::string dta = PathOf("ZANTP.DTA"), i1 = PathOf("I1ZANTP.INX"), i2 = PathOf("I2ZANTP.INX");
  struct Case {
    const char* what;
    std::function<void()> damage;
    StoreStatus opens;
    std::vector<std::string> damageNamed;
  };
  const Case cases[] = {
      {"a data file cut inside its last record", [this] { DataBytes().resize(29 * kRecordSize + 100); },
       kStatusAbnormalExit,
       {dta + " ends inside record 29 (100 of its 272 bytes)", i1 + " names 1 record past the end of " + dta,
        i2 + " names 1 record past the end of " + dta}},
      {"a data file cut in the middle", [this] { DataBytes().resize(12 * kRecordSize); }, kStatusAbnormalExit,
       {i1 + " names 18 records past the end of " + dta, i2 + " names 18 records past the end of " + dta}},
      // I2ZANTP.INX of the book before its last record, copied in.
      {"an index of another book", [this] { IndexBytes(1) = smallerIndex; }, kStatusAbnormalExit,
       {i2 + " names 29 live records, " + dta + " holds 30"}},
      {"a deleted count that the data file cannot hold", [this] { PutI32(&IndexBytes(0)[kHeaderDeletedOffset], 31); },
       kStatusAbnormalExit, {i1 + " counts 31 deleted records, " + dta + " holds 30"}},
      {"only the part of a record that an append left", [this] { DataBytes().resize(30 * kRecordSize + 50); },
       kStatusOk, {dta + " ends inside record 30 (50 of its 272 bytes)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) mem.Remove(PathOf(f));
    ASSERT_EQ(Start(), kStatusEmpty);
    MakeBook(29);
    smallerIndex = IndexBytes(1);
    ASSERT_EQ(Start(), kStatusOk);
    ASSERT_EQ(Add({"F", "L29"}), kStatusOk);
    Stop();
    c.damage();
    EXPECT_EQ(Start(), c.opens);
    EXPECT_EQ(store->Damage, c.damageNamed);
    EXPECT_FALSE(store->PreviousRunEndedBadly) << "the run before ended properly";
    if (c.opens == kStatusAbnormalExit) {
      EXPECT_EQ(store->ActiveCount, 0) << "no record is shown until the reindex";
      ASSERT_EQ(store->RebuildAllIndexes(), kStatusOk);
      Stop();
      EXPECT_EQ(Start(), kStatusOk) << "the reindex cures it";
      EXPECT_EQ(store->Damage.size(), c.damageNamed[0].rfind(dta, 0) == 0 ? 1u : 0u);
    }
    if (c.opens == kStatusOk) {
      EXPECT_EQ(store->ActiveCount, 30);
      ASSERT_EQ(Add({"F", "L30"}), kStatusOk);
      EXPECT_EQ(DataBytes().size(), 31 * kRecordSize) << "the part is written over";
    }
    Stop();
  }
}

TEST_F(OpenChecks, TellAnAbnormalEndAlsoWhenAnIndexIsRebuilt) {
  MakeBook(3);
  ASSERT_EQ(Start(), kStatusOk);
  Kill();
  IndexBytes(1).resize(IndexBytes(1).size() + 100);  // a torn write as a save extended it
  EXPECT_EQ(Start(), kStatusOk);
  EXPECT_TRUE(store->IndexesRebuilt);
  EXPECT_TRUE(store->PreviousRunEndedBadly);
  EXPECT_EQ(store->Damage, std::vector<std::string>{PathOf("I2ZANTP.INX") + " was missing or damaged and is built again"});
}

}  // namespace
}  // namespace zantp::store::testing
