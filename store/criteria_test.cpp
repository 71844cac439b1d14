/*
 * Checks how a record is held against criteria and how the criteria search walks index 0 from the
 * current entry to the next match. Matching is tried on plain strings first, then searches run
 * over a small book whose index order differs from its record order. Keys are queued in the UI
 * before a search and the texts it showed are read back afterwards, so the counter texts tell how
 * many records were examined. The last test works on real files and cuts the data file short while
 * it is open.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/store_fixture_test.h"

namespace zantp::store::testing {
namespace {

// Blanks at the end of a criterion are ignored but those at its start count: "SM" with blanks
// after it matches SMITH, " SM" does not. Three blanks match just as an empty criterion does, and
// * is an ordinary character, not a wildcard.
TEST(FieldMatchesCriterion, TreatsTheCriterionAsACaseSensitivePrefix) {
  struct Case {
    const char* field;
    const char* criterion;
    int expected;
  } cases[] = {
      {"SMITH", "SM", 1},      {"SMALL", "SM", 1},    {"ASMITH", "SM", 0}, {"smith", "SM", 0},
      {"SMITH", "SM   ", 1},   {"SMITH", " SM", 0},   {"SMITH", "", 1},    {"", "", 1},
      {"SM", "SMITH", 0},      {"SMITH", "   ", 1},   {"SMITH", "SMITH", 1}, {"S*", "S*", 1},
      {"SMITH", "S*", 0},      {"DE LA", "DE L", 1},  {"\xE9t\xE9", "\xE9", 1}, {"e", "\xE9", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Store::FieldMatchesCriterion(c.field, FieldPicture(2), c.criterion), c.expected)
        << '"' << c.field << "\" / \"" << c.criterion << '"';
}

// Records are numbered from 0 in the order they are added, and the tests expect these numbers.
// Each test begins on ASMITH with empty criteria.
class CriteriaSearch : public StoreFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(), kStatusEmpty);
    // In "last" order (unsigned bytes, so capitals first): ASMITH, Adams, Jones, SMALL,
    // SMITH, SMITHSON, Young, smith.
    Add({"Jim", "SMITH", "1 Main St"});  // 0
    Add({"Bob", "Adams"});               // 1
    Add({"Ann", "SMALL"});               // 2
    Add({"Joe", "Jones"});               // 3
    Add({"Jon", "Young"});               // 4
    Add({"Ann", "SMITHSON"});            // 5
    Add({"Al", "ASMITH"});               // 6
    Add({"Sue", "smith"});               // 7
    store->CriteriaRecord.ClearFields();
    FirstRecord();
  }
  // A search takes its start from both the current record number and the position in index 0, so
  // the two must be moved together.
  void FirstRecord() {
    RecNo recNo = store->CurrentRecNo;
    store->FirstEntry(0, recNo, store->Indexes[0].position);  // 11 or 10 when already there
    store->CurrentRecNo = recNo;
  }
  void LastRecord() {
    RecNo recNo = store->CurrentRecNo;
    store->LastEntry(0, recNo, store->Indexes[0].position);  // 11 or 10 when already there
    store->CurrentRecNo = recNo;
  }
  // Number and position are passed by reference: a match moves both, so the next call goes on from
  // there. Clearing the shown texts first leaves only this search's counters to check.
  StoreStatus Search(char direction) {
    ui.shown.clear();
    return store->CriteriaSearch(0, direction, store->CurrentRecNo, store->Indexes[0].position);
  }
  // The last names of every match, searching forward from the first record.
  std::vector<std::string> AllMatches() {
    std::vector<std::string> out;
    FirstRecord();
    DataRecord rec, copy;
    store->ReadRecord(store->CurrentRecNo, rec, copy);
    // The search steps before it examines, so it would pass over the record it starts on; that one
    // is tested here by hand.
    if (store->RecordMatchesCriteria(rec)) out.push_back(rec.Field(2));
    while (Search('F') == kStatusOk) {
      store->ReadRecord(store->CurrentRecNo, rec, copy);
      out.push_back(rec.Field(2));
    }
    return out;
  }
};

TEST_F(CriteriaSearch, WithEmptyCriteriaStopsAtTheNextLiveRecord) {
  ui.clears = 0;
  EXPECT_EQ(Search('f'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 1);  // Adams follows ASMITH
  EXPECT_EQ(ui.clears, 1);
  EXPECT_EQ(ui.At(1), std::vector<std::string>{"Criteria Search ongoing. Press Esc to abort."});
  EXPECT_EQ(ui.At(60), std::vector<std::string>{"Counter : 0"});
  EXPECT_EQ(ui.At(70), std::vector<std::string>{"0"});
}

TEST_F(CriteriaSearch, RequiresEveryFilledFieldToMatch) {
  store->CriteriaRecord.SetField(2, "SM");
  EXPECT_EQ(AllMatches(), (std::vector<std::string>{"SMALL", "SMITH", "SMITHSON"}));
  store->CriteriaRecord.SetField(2, "SM  ");
  EXPECT_EQ(AllMatches(), (std::vector<std::string>{"SMALL", "SMITH", "SMITHSON"}));
  // Both fields must now match: SMALL and SMITHSON belong to an Ann, which leaves Jim SMITH.
  // Emptying field 1 below lifts that condition again.
  store->CriteriaRecord.SetField(1, "J");
  EXPECT_EQ(AllMatches(), std::vector<std::string>{"SMITH"});
  store->CriteriaRecord.SetField(1, "");
  store->CriteriaRecord.SetField(3, "1 M");
  EXPECT_EQ(AllMatches(), std::vector<std::string>{"SMITH"});
  store->CriteriaRecord.SetField(2, " SM");
  EXPECT_EQ(AllMatches(), std::vector<std::string>{});
}

TEST_F(CriteriaSearch, CountsTheRecordsExaminedBeforeTheMatch) {
  store->CriteriaRecord.SetField(2, "Young");
  EXPECT_EQ(Search('F'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 4);
  // After ASMITH come Adams, Jones, SMALL, SMITH, SMITHSON and then Young.
  EXPECT_EQ(ui.At(70), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST_F(CriteriaSearch, SearchesBackwardWithAnyOtherDirection) {
  LastRecord();  // smith
  store->CriteriaRecord.SetField(2, "SMI");
  // Going back from smith, Young is passed over and SMITHSON (5) matches, then SMITH (0). Nothing
  // before SMITH begins with SMI, so the third search leaves record 0 current.
  EXPECT_EQ(Search('B'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 5);
  EXPECT_EQ(Search('x'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 0);
  EXPECT_EQ(Search('b'), kStatusNotFound);
  EXPECT_EQ(store->CurrentRecNo, 0);
}

TEST_F(CriteriaSearch, ReturnsNotFoundAtOnceAtTheEndOfTheIndex) {
  const IndexPosition first = store->Indexes[0].position;
  EXPECT_EQ(Search('B'), kStatusNotFound);
  // The step that runs off the index still shows its counter, hence one text though no record was
  // examined.
  EXPECT_EQ(ui.At(70), std::vector<std::string>{"0"});
  EXPECT_EQ(store->Indexes[0].position, first);

  LastRecord();
  const IndexPosition last = store->Indexes[0].position;
  const RecNo lastRecNo = store->CurrentRecNo;
  EXPECT_EQ(Search('F'), kStatusNotFound);
  EXPECT_EQ(ui.At(70), std::vector<std::string>{"0"});
  EXPECT_EQ(store->Indexes[0].position, last);
  EXPECT_EQ(store->CurrentRecNo, lastRecNo);
}

TEST_F(CriteriaSearch, SkipsDeletedRecordsEvenWhenTheyMatch) {
  MakeCurrent(2);  // SMALL
  ASSERT_EQ(store->DeleteRecord(), kStatusOk);
  FirstRecord();
  store->CriteriaRecord.SetField(2, "SM");
  EXPECT_EQ(Search('F'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 0);  // SMITH
}

TEST_F(CriteriaSearch, AnswersEmptyWithoutARecord) {
  Kill();
  ASSERT_EQ(Start(), kStatusAbnormalExit);
  ui.shown.clear();
  RecNo recNo = 3;
  IndexPosition pos{2, 1};
  EXPECT_EQ(store->CriteriaSearch(0, 'F', recNo, pos), kStatusEmpty);
  EXPECT_EQ(recNo, 3);
  EXPECT_EQ(pos, (IndexPosition{2, 1}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CriteriaSearch, IsAbortedByEscAndThrowsOtherKeysAway) {
  store->CriteriaRecord.SetField(2, "nobody");
  const IndexPosition first = store->Indexes[0].position;
  const RecNo firstRecNo = store->CurrentRecNo;
  // Keys are polled before the counter is shown, so Esc on the first pass leaves no text and Esc
  // on the third leaves two. Eight is a full run: seven entries follow ASMITH, and the step past
  // the last one counts as well.
  struct Case {
    std::vector<int> keys;
    StoreStatus expected;
    size_t counters;  // counter texts shown
  } cases[] = {
      {{27}, kStatusNotFound, 0},
      {{'a', 27}, kStatusNotFound, 1},
      {{0, 72, 27}, kStatusNotFound, 2},  // an arrow key, then Esc
      {{0, 27}, kStatusNotFound, 8},      // Alt-] is a scan code 27, not Esc
      {{'x', 'y'}, kStatusNotFound, 8},
  };
  // A search without a match restores its start, so every case begins at ASMITH without a call of
  // FirstRecord.
  for (const Case& c : cases) {
    ui.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(Search('F'), c.expected);
    EXPECT_EQ(ui.At(70).size(), c.counters) << c.keys.size();
    EXPECT_TRUE(ui.keys.empty());
    EXPECT_EQ(store->Indexes[0].position, first);
    EXPECT_EQ(store->CurrentRecNo, firstRecNo);
  }
}

TEST_F(CriteriaSearch, ReadsEachCharacterOfAKeyOnItsOwnPass) {
  store->CriteriaRecord.SetField(2, "Young");
  // Young is reached on the sixth pass. The three characters are used up on the first three, and a
  // fourth poll shows that the search goes on looking for keys.
  ui.keys = {'q', 0, 80};
  EXPECT_EQ(Search('F'), kStatusOk);
  EXPECT_EQ(store->CurrentRecNo, 4);
  EXPECT_TRUE(ui.keys.empty());
  EXPECT_GE(ui.polls, 4);
}


// The data file loses most of its records behind the store's back during a session on real
// files: the search over them says it cannot read the file, and the program goes on.
TEST(CriteriaSearchOnDisk, ADataFileCutShorterBehindTheStoresBackIsReportedNotACrash) {
  TempDir dir;
  RecordingUi ui;
  Store s(platform::PosixFileSystem(), dir.path(), ui);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), kStatusEmpty);
  for (int i = 0; i < 200; ++i) {
    s.WorkRecord = MakeRecord({"First" + std::to_string(i), "Last" + std::to_string(i)});
    ASSERT_EQ(s.AppendRecord(), kStatusOk);
  }
  ASSERT_EQ(s.CloseStore(), kStatusOk);
  s.InitStore();
  ASSERT_EQ(s.OpenStore(), kStatusOk);
  // The store took its count of 200 records when it opened the file and keeps it, so the search
  // walks on to records that are gone. No record has a field 3, so no match can end it earlier.
  ASSERT_EQ(::truncate((dir / "ZANTP.DTA").c_str(), 10 * kRecordSize), 0);
  s.CriteriaRecord.ClearFields();
  s.CriteriaRecord.SetField(3, "nowhere");
  EXPECT_EQ(s.CriteriaSearch(0, 'F', s.CurrentRecNo, s.Indexes[0].position), kStatusIoError);
  EXPECT_NE(s.LastError.find("ZANTP.DTA"), std::string::npos) << s.LastError;
  s.CloseStore();
}

}  // namespace
}  // namespace zantp::store::testing
