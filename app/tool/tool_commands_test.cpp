/*
 * Tests the commands in two ways: as functions on a book in a MemFileSystem, and, where
 * ZANTP_TOOL_PATH is defined, as the program itself, started through the shell in a temporary
 * folder. The fixture makes a new book of three records for each test, so the damage one test does
 * is not seen by the next. Its helpers return the status and both outputs as an Outcome. Refusals
 * are provoked by a second store that holds the folder open.
 */
#include "app/tool/tool_commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/test_file_systems.h"
#include "store/index_format.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

using store::testing::MakeRecord;
using store::testing::ReadBytes;
using store::testing::TempDir;
using store::testing::WriteBytes;

constexpr const char* kFolder = "/book";

// A book of three records (one deleted), closed properly.
void MakeBook(platform::FileSystem& fs, const std::string& folder) {
  store::NullStoreUi ui;
  store::Store s(fs, folder, ui);
  s.InitStore();
  s.OpenStore();
  // The names are out of order so that an export can show the order of the index. DeleteRecord
  // then acts on the last one appended, which makes "Gone" the deleted record.
  for (const char* last : {"Young", "Adams", "Gone"}) {
    s.WorkRecord = MakeRecord({"X", last});
    ASSERT_EQ(s.AppendRecord(), 0);
  }
  ASSERT_EQ(s.DeleteRecord(), 0);
  s.CloseStore();
}

struct Outcome {
  int status;
  std::string out, err;
};

class ToolCommands : public ::testing::Test {
 protected:
  ToolCommands() { MakeBook(fs_, kFolder); }
  Outcome Check() { return Do([&](auto& o, auto& e) { return RunCheck(fs_, kFolder, o, e); }); }
  Outcome Export() { return Do([&](auto& o, auto& e) { return RunExport(fs_, kFolder, ExportFormat::kCsv, o, e); }); }
  Outcome Reindex() { return Do([&](auto& o, auto& e) { return RunReindex(fs_, kFolder, o, e); }); }
  Outcome Pack() { return Do([&](auto& o, auto& e) { return RunPack(fs_, kFolder, o, e); }); }
  Outcome Import(const std::string& csv) {
    return Do([&](auto& o, auto& e) { return RunImport(fs_, kFolder, csv, "in.csv", o, e); });
  }
  template <typename F>
  Outcome Do(F f) {
    std::ostringstream out, err;
    int status = f(out, err);
    return Outcome{status, out.str(), err.str()};
  }
  // What a run that ends without CloseStore leaves: ValidFlag 0 in I1ZANTP.INX.
  void LeaveAbnormalEnd() { store::PutI16(&fs_.Bytes("/book/I1ZANTP.INX")[store::kHeaderValidOffset], 0); }

  platform::MemFileSystem fs_;
};

TEST_F(ToolCommands, CheckPassesOnAGoodBookAndFailsOnADamagedOne) {
  Outcome ok = Check();
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("3 records (2 live, 1 deleted)"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("No problems found."), std::string::npos);

  fs_.Bytes("/book/ZANTP.DTA")[14] = 'Z';  // record 0's last name no longer matches its entries
  Outcome bad = Check();
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("I1ZANTP.INX page 1 slot"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("problems found."), std::string::npos) << bad.out;
}

TEST_F(ToolCommands, RefuseABookThatAnotherProgramHasOpen) {
  store::NullStoreUi ui;
  store::Store holder(fs_, kFolder, ui);
  holder.InitStore();
  ASSERT_EQ(holder.OpenStore(), 0);
  // All five commands run while the list is built, before the first comparison, with holder still
  // open. The check after holder closes shows that the refusals left the book in order.
  for (const Outcome& r : {Check(), Export(), Reindex(), Pack(), Import("A,B,,,,,,\n")}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(kLockedMessage) + "\n");
  }
  holder.CloseStore();
  EXPECT_EQ(Check().status, 0);
}

TEST_F(ToolCommands, AfterAnAbnormalEndAskForAReindexThatThenWorks) {
  // The mark is set once and three commands follow: opening and closing the book must not wipe it,
  // or a later one would no longer ask for the reindex.
  LeaveAbnormalEnd();
  Outcome check = Check();
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(kReindexNeeded), std::string::npos) << check.out;
  Outcome exported = Export();
  EXPECT_EQ(exported.status, 1);
  EXPECT_EQ(exported.out, "");
  EXPECT_NE(exported.err.find(kReindexNeeded), std::string::npos);
  Outcome imported = Import("A,B,,,,,,\n");
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("Nothing was imported."), std::string::npos);

  Outcome reindex = Reindex();
  EXPECT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("Reindexed 3 records (2 live, 1 deleted); the indexes are valid."), std::string::npos)
      << reindex.out;
  EXPECT_NE(reindex.out.find("abnormal end of the previous run is dealt with"), std::string::npos);
  EXPECT_EQ(Check().status, 0);
  // Cuts the heading off after its line end. Adams comes before Young although appended later, and
  // the deleted record is absent.
  EXPECT_EQ(Export().out.substr(Export().out.find("\r\n") + 2), "\"X\",\"Adams\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                                                                "\"X\",\"Young\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(ToolCommands, PackRemovesTheDeletedRecordsAndShowsProgress) {
  Outcome pack = Pack();
  EXPECT_EQ(pack.status, 0) << pack.err;
  EXPECT_NE(pack.out.find("Packing the data file..."), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find("Reindexing 2 keys for index file 0 ..."), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find("Packed: 2 records kept, 1 deleted records removed."), std::string::npos) << pack.out;
  // The deleted record's room is gone from the file, and the check below confirms that the rebuilt
  // indexes fit the records that remain.
  EXPECT_EQ(fs_.Bytes("/book/ZANTP.DTA").size(), 2u * store::kRecordSize);
  Outcome check = Check();
  EXPECT_EQ(check.status, 0) << check.out;
}

#ifdef ZANTP_TOOL_PATH
// The program itself, run in a folder of its own.
Outcome RunTool(const std::string& args) {
  TempDir outDir;
  std::string cmd = std::string(ZANTP_TOOL_PATH) + " " + args + " >" + outDir / "out" + " 2>" + outDir / "err";
  int raw = std::system(cmd.c_str());
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  // -1 stands for a shell that did not exit by itself, for instance one ended by a signal, and
  // equals neither 0 nor 1.
  return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(ReadBytes(outDir / "out")), text(ReadBytes(outDir / "err"))};
}

TEST(ZantpTool, ImportsExportsAndChecksABookInAFolder) {
  TempDir dir;
  WriteBytes(dir / "in.csv", {});
  {
    // The second "e" of the name is written \x65 since a plain e would be read as part of the
    // escape before it. The comma and the doubled quotes check that quoting survives the way in
    // and out.
    std::string csv = "First name,Last name,Address,City,State,Zip code,Telephone,Notes\n"
                      "Ren\xC3\xA9\x65,D\xC3\xBCrr,\"Main St, 5\",Bern,,3000,,\"said \"\"hi\"\"\"\n";
    WriteBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  }
  Outcome imported = RunTool("-C " + dir.path() + " import " + dir / "in.csv");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "Imported 1 record.\n");
  Outcome exported = RunTool("-C " + dir.path() + " export --csv");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "\"First name\",\"Last name\",\"Address\",\"City\",\"State\",\"Zip code\",\"Telephone\",\"Notes\"\r\n"
            "\"Ren\xC3\xA9\x65\",\"D\xC3\xBCrr\",\"Main St, 5\",\"Bern\",\"\",\"3000\",\"\",\"said \"\"hi\"\"\"\r\n");
  Outcome check = RunTool("-C " + dir.path() + " check");
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  std::vector<uint8_t> dta = ReadBytes(dir / "ZANTP.DTA");
  // Changes the stored last name behind the index's back, as the in-memory test does.
  dta[14] = 'X';
  WriteBytes(dir / "ZANTP.DTA", dta);
  EXPECT_EQ(RunTool("-C " + dir.path() + " check").status, 1);
  // Two formats at once, or no subcommand, must fail; which status they give is left open.
  EXPECT_NE(RunTool("-C " + dir.path() + " export --csv --vcard").status, 0);
  EXPECT_NE(RunTool("-C " + dir.path()).status, 0);
}

TEST(ZantpTool, RefusesAFolderThatAnotherProgramHasOpen) {
  TempDir dir;
  store::NullStoreUi ui;
  // The lock has to hold between processes here: holder lives in the test, the command in a
  // program of its own.
  store::Store holder(platform::PosixFileSystem(), dir.path(), ui);
  holder.InitStore();
  // A folder without a book opens as an empty one, which a check passes once holder is closed.
  ASSERT_EQ(holder.OpenStore(), store::kStatusEmpty);
  Outcome r = RunTool("-C " + dir.path() + " check");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string(kLockedMessage) + "\n");
  holder.CloseStore();
  EXPECT_EQ(RunTool("-C " + dir.path() + " check").status, 0);
}
#endif

}  // namespace
}  // namespace zantp::tool
