/*
 * Tests the maintenance commands of an address book at two levels. The fixture builds a small book
 * in memory, calls the command functions directly and compares their status and output streams,
 * with wrapped file systems standing for read-only media, failing syncs and full disks. The
 * ZantpTool tests, built when ZANTP_TOOL_PATH is defined, run the program through the shell on
 * real folders, which covers argument parsing, exit statuses and message prefixes too. An open
 * Store locks its folder, so a test must close or destroy its Store before running a command that
 * is to succeed.
 */
#include "tool/tool_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "tool/input_file.h"
#include "tool/interrupts.h"
#include "platform/file_system_wrapper.h"
#include "platform/test_file_systems.h"
#include "store/reliability/full_disk_file_system.h"
#include "store/index_format.h"
#include "store/store.h"
#include "store/test_support.h"

namespace zantp::tool {
namespace {

using store::testing::MakeRecord;
using store::testing::ReadBytes;
using store::testing::TempDir;
using store::testing::WriteBytes;

// The tests spell out "/book/..." in their paths and expected messages, so a change here has to be
// made there as well.
constexpr const char* kFolder = "/book";

// A book of three records (one deleted), closed properly.
void MakeBook(platform::FileSystem& fs, const std::string& folder) {
  store::NullStoreUi ui;
  store::Store s(fs, folder, ui);
  s.InitStore();
  s.OpenStore();
  for (const char* last : {"Young", "Adams", "Gone"}) {
    s.WorkRecord = MakeRecord({"X", last});
    // A failed ASSERT returns from this helper alone, not from the test that called it, which goes
    // on with whatever book was made so far.
    ASSERT_EQ(s.AppendRecord(), 0);
  }
  // The delete acts on the record appended last, "Gone". That leaves record 0 (Young) and record 1
  // (Adams) live and record 2 deleted, the counts that the tests expect.
  ASSERT_EQ(s.DeleteRecord(), 0);
  s.CloseStore();
}

// What one run gave back. Messages from the direct calls carry no program name, while those from
// RunTool begin with "zantp-tool: ", so expected texts differ between the two.
struct Outcome {
  int status;
  std::string out, err;
};

class ToolCommands : public ::testing::Test {
 protected:
  // Googletest constructs a new fixture for each test, so a test may damage or replace the book
  // without affecting the next. fs_ is declared last but is already constructed when this body
  // runs.
  ToolCommands() { MakeBook(fs_, kFolder); }
  Outcome Check() { return Do([&](auto& o, auto& e) { return RunCheck(fs_, kFolder, o, e); }); }
  Outcome Export() { return Do([&](auto& o, auto& e) { return RunExport(fs_, kFolder, ExportFormat::kCsv, o, e); }); }
  Outcome Reindex() { return Do([&](auto& o, auto& e) { return RunReindex(fs_, kFolder, o, e); }); }
  Outcome Pack() { return Do([&](auto& o, auto& e) { return RunPack(fs_, kFolder, o, e); }); }
  // The text goes in directly and "in.csv" is just the name passed with it; no such file exists in
  // fs_.
  Outcome Import(const std::string& csv) {
    return Do([&](auto& o, auto& e) { return RunImport(fs_, kFolder, csv, "in.csv", o, e); });
  }
  // Runs f with two fresh streams, so an Outcome holds the text of one run and nothing left over
  // from an earlier one.
  template <typename F>
  Outcome Do(F f) {
    std::ostringstream out, err;
    int status = f(out, err);
    return Outcome{status, out.str(), err.str()};
  }
  // What a run that ends without CloseStore leaves: ValidFlag 0 in I1ZANTP.INX.
  void LeaveAbnormalEnd() { store::PutI16(&fs_.Bytes("/book/I1ZANTP.INX")[store::kHeaderValidOffset], 0); }
  // The bytes of the three files (absent ones left out).
  std::map<std::string, std::vector<uint8_t>> Files() {
    std::map<std::string, std::vector<uint8_t>> files;
    // The .new file is in the list so that a leftover of a pack shows up as a difference. An
    // absent file gets no key, so comparing two of these maps also catches a file that appeared or
    // vanished.
    for (const char* name : {"/book/ZANTP.DTA", "/book/I1ZANTP.INX", "/book/I2ZANTP.INX", "/book/ZANTP.DTA.new"})
      if (fs_.Exists(name)) files[name] = fs_.Bytes(name);
    return files;
  }

  platform::MemFileSystem fs_;
};

// A medium that can only be read: every call that would change a file fails.
class ReadOnlyMedium final : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  // Open is refused along with the changing calls, so a command that works on this medium must do
  // its reading through calls that are not overridden here.
  platform::Status Open(const std::string& path, std::unique_ptr<platform::File>*) override { return No(path); }
  platform::Status Create(const std::string& path, std::unique_ptr<platform::File>*) override { return No(path); }
  platform::Status Remove(const std::string& path) override { return No(path); }
  platform::Status Rename(const std::string& from, const std::string&) override { return No(from); }
  // With the lock refused too, check and export have to carry on without one here, although a lock
  // held by another program does stop them.
  platform::Status Lock(const std::string& path, std::unique_ptr<platform::FileLock>*) override { return No(path); }

 private:
  static platform::Status No(const std::string& path) {
    return platform::Status::Error(EROFS, "cannot change " + path + ": Read-only file system");
  }
};

TEST_F(ToolCommands, CheckPassesOnAGoodBookAndFailsOnADamagedOne) {
  Outcome ok = Check();
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("3 records (2 live, 1 deleted)"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("No problems found."), std::string::npos);

  // The change goes straight into the stored bytes, behind the Store's back, so the indexes keep
  // the old key and the comparison of data and index has something to find.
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
  // 0 here means a book with records; opening a book without any gives kStatusEmpty instead, as in
  // the tests that start from an empty folder.
  ASSERT_EQ(holder.OpenStore(), 0);
  // The list is built in full before the loop body first runs, so the five commands have run one
  // after the other while holder still has the book open.
  for (const Outcome& r : {Check(), Export(), Reindex(), Pack(), Import("A,B,,,,,,\n")}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(kLockedMessage) + "\n");
  }
  holder.CloseStore();
  // A passing check shows both that closing gave up the lock and that the five refused commands
  // left the book sound.
  EXPECT_EQ(Check().status, 0);
}

TEST_F(ToolCommands, AfterAnAbnormalEndAskForAReindexThatThenWorks) {
  LeaveAbnormalEnd();
  Outcome check = Check();
  EXPECT_EQ(check.status, 1);
  // check writes its findings to out. Export and import put the same request on err, since the out
  // of an export is the exported data itself.
  EXPECT_NE(check.out.find(kReindexNeeded), std::string::npos) << check.out;
  Outcome exported = Export();
  EXPECT_EQ(exported.status, 1);
  // An empty out, without even the heading row, shows that the export was refused before it wrote
  // anything.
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
  // The text up to the first CR LF is the heading row and is cut off. The rest comes in last name
  // order, Adams before Young although Young was appended first, and the deleted Gone is absent.
  EXPECT_EQ(Export().out.substr(Export().out.find("\r\n") + 2), "\"X\",\"Adams\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                                                                "\"X\",\"Young\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(ToolCommands, PackRemovesTheDeletedRecordsAndShowsProgress) {
  Outcome pack = Pack();
  EXPECT_EQ(pack.status, 0) << pack.err;
  EXPECT_NE(pack.out.find("Packing the data file..."), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find("Reindexing 2 keys for index file 0 ..."), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find("Packed: 2 records kept, 1 deleted record removed."), std::string::npos) << pack.out;
  // The data file is nothing but records of equal size, so its length proves the removal: three
  // records before, two after.
  EXPECT_EQ(fs_.Bytes("/book/ZANTP.DTA").size(), 2u * store::kRecordSize);
  Outcome check = Check();
  EXPECT_EQ(check.status, 0) << check.out;
}

// check and export read the files as they are and change no byte of them, whatever the
// files hold; they work on a medium that can only be read.
TEST_F(ToolCommands, CheckAndExportChangeNothing) {
  // One state of the files to start from. checkStatus is the status expected of check and, further
  // down, of both export formats.
  struct Case {
    const char* what;
    std::function<void(platform::MemFileSystem&)> prepare;
    int checkStatus;
  };
  const Case cases[] = {
      {"a sound book", [](platform::MemFileSystem&) {}, 0},
      {"a data file cut to 100 bytes", [](platform::MemFileSystem& fs) { fs.Bytes("/book/ZANTP.DTA").resize(100); }, 1},
      {"a short I2ZANTP.INX", [](platform::MemFileSystem& fs) { fs.Bytes("/book/I2ZANTP.INX").resize(1500); }, 1},
      {"a missing I1ZANTP.INX", [](platform::MemFileSystem& fs) { fs.Remove("/book/I1ZANTP.INX"); }, 1},
      {"an abnormal end", [](platform::MemFileSystem& fs) {
         store::PutI16(&fs.Bytes("/book/I1ZANTP.INX")[store::kHeaderValidOffset], 0);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's book is replaced on each pass, as otherwise the damage of one case would carry
    // over into the next.
    fs_ = platform::MemFileSystem();
    MakeBook(fs_, kFolder);
    c.prepare(fs_);
    // Taken after prepare, so the damaged state is what must survive unchanged; a command that
    // quietly repaired the files would fail the comparison below.
    const auto before = Files();
    ReadOnlyMedium medium(fs_);
    std::ostringstream out, err;
    EXPECT_EQ(RunCheck(medium, kFolder, out, err), c.checkStatus) << out.str() << err.str();
    if (c.checkStatus == 0) {
      EXPECT_NE(out.str().find("No problems found"), std::string::npos) << out.str();
    }
    for (ExportFormat format : {ExportFormat::kCsv, ExportFormat::kVcard}) {
      std::ostringstream rows, why;
      int status = RunExport(medium, kFolder, format, rows, why);
      EXPECT_EQ(status, c.checkStatus) << why.str();
      if (status != 0) {
        // In the failing cases the export has to point the user to the remedy as well as fail.
        EXPECT_NE(why.str().find("reindex"), std::string::npos) << why.str();
      }
    }
    EXPECT_EQ(Files(), before);
  }
}

// An export whose output goes away (`export | head -1`) leaves the book as it was: the next
// check passes and an import is not refused.
TEST_F(ToolCommands, AnExportCutShortLeavesTheBookClosedProperly) {
  // A buffer without a put area passes each character to overflow, and the end-of-file answer
  // makes the stream go bad at the very first one. That is why the message below counts 0 records.
  struct Refusing : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
  } refusing;
  std::ostream gone(&refusing);
  std::ostringstream err;
  EXPECT_EQ(RunExport(fs_, kFolder, ExportFormat::kCsv, gone, err), 1);
  EXPECT_NE(err.str().find("The export could not be written after 0 records: "), std::string::npos) << err.str();
  // The book holds records, so a ValidFlag left at 0 by the broken-off export would make this
  // check fail, as it does after LeaveAbnormalEnd.
  EXPECT_EQ(Check().status, 0);
  EXPECT_EQ(Import("A,B,,,,,,\n").status, 0);
}

// ValidFlag matters only where the data file holds a record: a book left open while it
// was empty is new at the next start, so check finds nothing to repair; once it holds a
// record, the same end asks for a reindex.
TEST_F(ToolCommands, CheckWeighsAnAbnormalEndAsTheNextStartWould) {
  fs_ = platform::MemFileSystem();
  {
    // The inner block destroys the Store before Check runs. While it lived, the folder would be
    // locked and Check would fail with kLockedMessage for the wrong reason.
    store::NullStoreUi ui;
    store::Store s(fs_, kFolder, ui);
    s.InitStore();
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
  }  // gone without CloseStore
  EXPECT_EQ(Check().status, 0);
  {
    store::NullStoreUi ui;
    store::Store s(fs_, kFolder, ui);
    s.InitStore();
    // The unclosed empty book opens again as merely empty. The record appended next is what turns
    // the same missing CloseStore into a state that needs a reindex.
    ASSERT_EQ(s.OpenStore(), store::kStatusEmpty);
    s.WorkRecord = MakeRecord({"A", "B"});
    ASSERT_EQ(s.AppendRecord(), store::kStatusOk);
  }
  Outcome check = Check();
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(kReindexNeeded), std::string::npos) << check.out;
}

TEST_F(ToolCommands, CheckAndExportSayWhenTheFolderHoldsNoBook) {
  fs_ = platform::MemFileSystem();
  for (const Outcome& r : {Check(), Export()}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "There is no address book in /book (no ZANTP.DTA).\n");
  }
  // Looking for a book must not create one: a check in the wrong folder leaves no files behind.
  EXPECT_FALSE(fs_.Exists("/book/ZANTP.DTA"));
  EXPECT_FALSE(fs_.Exists("/book/I1ZANTP.INX"));
}

// A data file older than its indexes (restored from a backup): export gives no row twice and
// fails asking for a reindex; import refuses, so that no record gets a number that the
// indexes give another; after the reindex both work.
TEST_F(ToolCommands, AnOlderDataFileBesideNewerIndexesIsRefused) {
  // Each import opens the book, appends one row and closes it again. With the three records of the
  // fixture this makes 33, numbered 0 to 32.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Import("F,L" + std::to_string(i) + ",,,,,,\n").status, 0);
  // The data file now ends with record 19, while the indexes still name records up to 32.
  fs_.Bytes("/book/ZANTP.DTA").resize(20 * store::kRecordSize);
  const auto data = fs_.Bytes("/book/ZANTP.DTA");
  Outcome exported = Export();
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("reindex"), std::string::npos) << exported.err;
  std::istringstream rows(exported.out);
  std::map<std::string, int> seen;
  // The names are all different, so a line can repeat only if a record is given twice: the first
  // sight of a row makes its count 1, a second would make it 2 and fail.
  for (std::string row; std::getline(rows, row);) EXPECT_EQ(++seen[row], 1) << row;

  Outcome imported = Import("New,Row,,,,,,\n");
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("Nothing was imported."), std::string::npos) << imported.err;
  // Compared with the copy taken after the cut, this shows that the refused import appended
  // nothing.
  EXPECT_EQ(fs_.Bytes("/book/ZANTP.DTA"), data);
  EXPECT_EQ(Check().status, 1);

  EXPECT_EQ(Reindex().status, 0);
  EXPECT_EQ(Import("New,Row,,,,,,\n").status, 0);
  EXPECT_EQ(Export().status, 0);
  EXPECT_EQ(Check().status, 0);
}

// A reindex whose close fails does not also say that the indexes are valid.
TEST_F(ToolCommands, AReindexWhoseCloseFailsSaysSoAlone) {
  // The trial run works on a copy, so fs_ keeps the bytes it had. Both runs then start from the
  // same book and make the same syncs in the same order, which is what lets a count from one pick
  // a sync in the other.
  platform::MemFileSystem clean = fs_;
  platform::FaultFileSystem counting(clean);
  std::ostringstream out, err;
  ASSERT_EQ(RunReindex(counting, kFolder, out, err), 0);
  platform::FaultFileSystem faulty(fs_);
  // If the trial run made five syncs, the fifth fails here. Taking the number from the trial keeps
  // the test right when a reindex comes to sync more or less often.
  faulty.FailSyncAt(counting.syncs());  // the last one: the close's
  // The successful trial left "the indexes are valid" in out, which would make the search below
  // fail if it were not cleared.
  out.str("");
  err.str("");
  EXPECT_EQ(RunReindex(faulty, kFolder, out, err), 1);
  EXPECT_EQ(out.str().find("the indexes are valid"), std::string::npos) << out.str();
  EXPECT_NE(err.str().find("Closing the address book failed"), std::string::npos) << err.str();
}

// Interrupted at the next record, the work closes the book as cleanly as what it stored
// allows: an import keeps the rows before the interrupt and needs no reindex; a pack
// interrupted while it copies leaves the book as it was; a reindex asks for another.
TEST_F(ToolCommands, AnInterruptStopsAtTheNextRecordAndClosesTheBook) {
  int asked = 0;
  // The question is put once before each record: the first three calls return false and the fourth
  // true, so three records go in and the work stops ahead of the fourth.
  const StopCheck afterThree = [&] { return ++asked > 3; };
  std::string csv;
  for (int i = 0; i < 10; ++i) csv += "I,Row" + std::to_string(i) + ",,,,,,\n";
  std::ostringstream out, err;
  EXPECT_EQ(RunImport(fs_, kFolder, csv, "in.csv", out, err, afterThree), 1);
  EXPECT_NE(err.str().find("interrupted before line 4. Stored: the 3 rows of lines 1 to 3. Not stored: the 7 rows "
                           "of lines 4 to 10."),
            std::string::npos)
      << err.str();
  // Three records from the fixture, the deleted one included, and the three imported rows make
  // six; an import appends and does not reuse the deleted record's place.
  EXPECT_EQ(fs_.Bytes("/book/ZANTP.DTA").size(), 6u * store::kRecordSize);
  EXPECT_EQ(Check().status, 0) << "the import closed the book properly";
  // A vCard file's rows are its cards, and the lines those on which they begin.
  std::string vcf;
  for (int i = 0; i < 5; ++i) vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Card" + std::to_string(i) + ";I;;;\r\nEND:VCARD\r\n";
  // The counter stands at 4 after the first import; without the reset the next one would stop
  // before its first card.
  asked = 0;
  err.str("");
  EXPECT_EQ(RunImport(fs_, kFolder, vcf, "in.vcf", out, err, afterThree), 1);
  EXPECT_NE(err.str().find("interrupted before line 13. Stored: the 3 cards of lines 1 to 9. Not stored: the 2 "
                           "cards of lines 13 to 17."),
            std::string::npos)
      << err.str();
  EXPECT_EQ(fs_.Bytes("/book/ZANTP.DTA").size(), 9u * store::kRecordSize);

  const auto before = Files();
  const StopCheck now = [] { return true; };
  err.str("");
  EXPECT_EQ(RunPack(fs_, kFolder, out, err, now), 1);
  EXPECT_NE(err.str().find("before the data file was changed"), std::string::npos) << err.str();
  // The data file alone is compared byte by byte; the state of the indexes is covered by the check
  // that follows.
  EXPECT_EQ(Files().at("/book/ZANTP.DTA"), before.at("/book/ZANTP.DTA"));
  EXPECT_FALSE(fs_.Exists("/book/ZANTP.DTA.new"));
  EXPECT_EQ(Check().status, 0);

  err.str("");
  EXPECT_EQ(RunReindex(fs_, kFolder, out, err, now), 1);
  EXPECT_NE(err.str().find("The reindex was interrupted"), std::string::npos) << err.str();
  // Unlike the interrupted import and pack, an interrupted reindex leaves a book that fails its
  // check until a full reindex has run.
  EXPECT_EQ(Check().status, 1);
  EXPECT_EQ(Reindex().status, 0);
}

// A disk that fills up at any write of an import, a reindex or a pack: the command fails,
// and what it says names the full disk, never a consequence of it as if it were the cause.
TEST_F(ToolCommands, OnAFullDiskTheMessageNamesTheFullDisk) {
  // emptyFolder leaves out the fixture's book, so that the writes which create a new book are also
  // met by the full disk.
  struct Command {
    const char* name;
    bool emptyFolder;
    std::function<int(platform::FileSystem&, std::ostream&, std::ostream&)> run;
  };
  const Command commands[] = {
      {"import into a new book", true,
       [](auto& fs, auto& out, auto& err) { return RunImport(fs, kFolder, "A,B,,,,,,\nC,D,,,,,,\n", "in.csv", out, err); }},
      {"import", false,
       [](auto& fs, auto& out, auto& err) { return RunImport(fs, kFolder, "A,B,,,,,,\nC,D,,,,,,\n", "in.csv", out, err); }},
      {"reindex", false, [](auto& fs, auto& out, auto& err) { return RunReindex(fs, kFolder, out, err); }},
      {"pack", false, [](auto& fs, auto& out, auto& err) { return RunPack(fs, kFolder, out, err); }},
  };
  for (const Command& c : commands) {
    // The point at which the disk fills moves on by one write per pass. If a command made 12
    // writes, passes 1 to 12 would each fail at a different one, and pass 13 would succeed and end
    // the loop.
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", full from write " + std::to_string(n));
      // A new file system for each pass, since the pass before may have left a half-changed book.
      platform::MemFileSystem mem;
      if (!c.emptyFolder) MakeBook(mem, kFolder);
      store::reliability::FullDiskFileSystem full(mem);
      full.FullFromWrite(n);
      std::ostringstream out, err;
      const int status = c.run(full, out, err);
      // The command finished without meeting the full disk, so it has to succeed, and larger
      // values of n would add nothing.
      if (!full.full()) {
        EXPECT_EQ(status, 0) << err.str();
        break;
      }
      EXPECT_EQ(status, 1);
      // The streams are joined because the reason may stand in either; the claims of success below
      // are looked for in out.
      const std::string said = out.str() + err.str();
      EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
      EXPECT_EQ(said.find("beyond the end"), std::string::npos) << said;
      EXPECT_EQ(out.str().find("the indexes are valid"), std::string::npos) << said;
      EXPECT_EQ(out.str().find("Imported"), std::string::npos) << said;
      // Ends the test if a command keeps running into the full disk however late it comes, where
      // the loop would otherwise have no end.
      ASSERT_LT(n, 500);
    }
  }
}

TEST(Interrupts, TheFirstSignalIsNotedAndTheSecondHasItsUsualEffect) {
  struct sigaction before;
  // A signal's action belongs to the whole process, so the present one is saved for the end of the
  // test. With a null new action the call just reads.
  sigaction(SIGHUP, nullptr, &before);
  CatchInterrupts();
  ASSERT_EQ(InterruptSignal(), 0);
  ::raise(SIGHUP);
  // raise returns after the handler has run in this thread, so the noted signal can be read
  // without waiting.
  EXPECT_EQ(InterruptSignal(), SIGHUP);
  struct sigaction after;
  // The action is looked up rather than tried out: with the default in force, a second SIGHUP
  // would end the test program itself.
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL) << "the next SIGHUP ends the program";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &before, nullptr);
}

TEST(ReadInputFile, ReadsOnlyRegularFiles) {
  TempDir dir;
  WriteBytes(dir / "in.csv", {'a', ',', 'b', '\n'});
  std::string text, why;
  ASSERT_TRUE(ReadInputFile(dir / "in.csv", &text, &why)) << why;
  EXPECT_EQ(text, "a,b\n");
  struct Case {
    std::string path;
    const char* says;
  };
  // /dev/zero has no end, so it must be refused for what it is before an attempt to read it whole.
  for (const Case& c : {Case{dir.path(), "not a regular file (a folder)"}, Case{"/dev/zero", "not a regular file"},
                        Case{dir / "missing.csv", "cannot be read"}}) {
    EXPECT_FALSE(ReadInputFile(c.path, &text, &why)) << c.path;
    EXPECT_NE(why.find(c.path + ": " + c.says), std::string::npos) << why;
  }
}

#ifdef ZANTP_TOOL_PATH
// The program itself, run in a folder of its own.
Outcome RunTool(const std::string& args) {
  // The captured output goes to a folder of its own, so it never appears among the book files that
  // a test looks at.
  TempDir outDir;
  std::string cmd = std::string(ZANTP_TOOL_PATH) + " " + args + " >" + outDir / "out" + " 2>" + outDir / "err";
  int raw = std::system(cmd.c_str());
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  // system returns a wait status, not the exit status, so it has to be unpacked; -1 stands for an
  // end other than a normal exit and matches no expected status.
  return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(ReadBytes(outDir / "out")), text(ReadBytes(outDir / "err"))};
}

TEST(ZantpTool, ImportsExportsAndChecksABookInAFolder) {
  TempDir dir;
  WriteBytes(dir / "in.csv", {});
  {
    // The e after the accented letter is written \x65 because a hex escape takes in all hex digits
    // that follow, and a plain e would become part of it. The first line is recognised as a
    // heading, so one record is imported.
    std::string csv = "First name,Last name,Address,City,State,Zip code,Telephone,Notes\n"
                      "Ren\xC3\xA9\x65,D\xC3\xBCrr,\"Main St, 5\",Bern,,3000,,\"said \"\"hi\"\"\"\n";
    WriteBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  }
  Outcome imported = RunTool("-C " + dir.path() + " import " + dir / "in.csv");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "Imported 1 record.\n");
  Outcome exported = RunTool("-C " + dir.path() + " export --csv");
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The export quotes all fields, doubles inner quotes and ends lines with CR LF, although the
  // input quoted just two fields and used LF alone.
  EXPECT_EQ(exported.out,
            "\"First name\",\"Last name\",\"Address\",\"City\",\"State\",\"Zip code\",\"Telephone\",\"Notes\"\r\n"
            "\"Ren\xC3\xA9\x65\",\"D\xC3\xBCrr\",\"Main St, 5\",\"Bern\",\"\",\"3000\",\"\",\"said \"\"hi\"\"\"\r\n");
  Outcome check = RunTool("-C " + dir.path() + " check");
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  std::vector<uint8_t> dta = ReadBytes(dir / "ZANTP.DTA");
  dta[14] = 'X';
  WriteBytes(dir / "ZANTP.DTA", dta);
  EXPECT_EQ(RunTool("-C " + dir.path() + " check").status, 1);
  EXPECT_NE(RunTool("-C " + dir.path() + " export --csv --vcard").status, 0);
  EXPECT_NE(RunTool("-C " + dir.path()).status, 0);
}

// What the user meets: a folder or a device given to import, and a symbolic link in the place
// of an index file, are refused with a message, and nothing is written through the link.
TEST(ZantpTool, RefusesWhatIsNotARegularFileAndFollowsNoLink) {
  TempDir dir, other;
  for (const std::string& input : {dir.path(), std::string("/dev/zero")}) {
    Outcome r = RunTool("-C " + dir.path() + " import " + input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(input + ": not a regular file"), std::string::npos) << r.err;
  }
  // A reindex in an empty folder succeeds and creates the index files, which gives unlink below
  // something to remove.
  ASSERT_EQ(RunTool("-C " + dir.path() + " reindex").status, 0);
  WriteBytes(other / "notes.txt", {'n', 'o', 't', 'e', 's'});
  // The file must go first, since symlink fails when the name is already taken.
  ASSERT_EQ(::unlink((dir / "I1ZANTP.INX").c_str()), 0);
  ASSERT_EQ(::symlink((other / "notes.txt").c_str(), (dir / "I1ZANTP.INX").c_str()), 0);
  for (const char* command : {"check", "export --csv", "reindex"}) {
    Outcome r = RunTool("-C " + dir.path() + " " + command);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE((r.out + r.err).find("symbolic link"), std::string::npos) << command << ": " << r.out << r.err;
  }
  // The reindex would have rewritten an index file of that name, so the unchanged notes show that
  // it did not write through the link.
  EXPECT_EQ(ReadBytes(other / "notes.txt"), (std::vector<uint8_t>{'n', 'o', 't', 'e', 's'}));
}

// The new options as the command line takes them, from a vCard file to a find.
TEST(ZantpTool, ImportsAVcardFileWithItsOptionsAndFindsAndGroupsWhatItHolds) {
  TempDir dir;
  const std::string cards =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nTEL;TYPE=CELL:+44 113 496 0000\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xC5\x81ukasz;Jan;;;\r\nTEL:0113 496 0000\r\nEND:VCARD\r\n";
  WriteBytes(dir / "in.vcf", std::vector<uint8_t>(cards.begin(), cards.end()));
  const std::string c = "-C " + dir.path() + " ";
  Outcome dry = RunTool(c + "import --dry-run " + dir / "in.vcf");
  EXPECT_EQ(dry.status, 1) << dry.err;  // the "Ł" would be refused
  EXPECT_NE(dry.out.find("line 8: last name (N): the character"), std::string::npos) << dry.out;
  // A dry run gives the verdict of a real import but must not create the book.
  EXPECT_FALSE(std::filesystem::exists(dir / "ZANTP.DTA"));
  // The given format wins over the .vcf name: read as CSV, the cards are refused.
  EXPECT_EQ(RunTool(c + "import --format csv " + dir / "in.vcf").status, 1);
  Outcome fitted = RunTool(c + "import --fit " + dir / "in.vcf");
  EXPECT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_EQ(fitted.out,
            "line 8: last name (N): \"\xC5\x81ukasz\" stored as \"Lukasz\" (\"\xC5\x81\" (U+0141) as \"L\")\n"
            "Imported 2 records.\n");

  Outcome found = RunTool(c + "find lukasz");
  EXPECT_EQ(found.status, 0) << found.err;
  // The search ignores case and finds the name as it was stored, with the L that --fit put in.
  EXPECT_EQ(found.out, "Jan  Lukasz  0113 496 0000\n");
  // The first 12 characters are the quoted first heading, enough to tell that --csv took effect.
  EXPECT_EQ(RunTool(c + "find --index first --csv 113-496-0000").out.substr(0, 12), "\"First name\"");
  EXPECT_EQ(RunTool(c + "find nobody").status, 1);
  EXPECT_NE(RunTool(c + "find").status, 0);  // a TEXT is required
  Outcome groups = RunTool(c + "duplicates");
  EXPECT_EQ(groups.status, 0) << groups.err;
  // The numbers are written as +44 113 496 0000 and 0113 496 0000; the country code and the
  // leading 0 must not keep them apart.
  EXPECT_NE(groups.out.find("Group 1: 2 records with the same telephone number:\n"), std::string::npos) << groups.out;

  const std::string csv = "Nom,Pr\xC3\xA9nom\r\nDupont,Marie\r\n";
  WriteBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  Outcome mapped = RunTool(c + "import --map Nom=last --map \"Pr\xC3\xA9nom=first\" " + dir / "in.csv");
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  // The file has the last name first, so the order Marie, Dupont shows that the mapping went by
  // heading and not by position.
  EXPECT_EQ(RunTool(c + "find marie").out, "Marie  Dupont\n");
}

// A command line that cannot be taken ends with status 2 and says why on its first line, with
// the program's name, as the messages of the commands do; find keeps 1 for nothing found.
TEST(ZantpTool, AnswersEachCommandLineWithItsStatusAndFirstLineOfMessage) {
  TempDir dir;
  const std::string c = "-C " + dir.path() + " ";
  // Makes an empty book, so that in the cases below "find nobody" fails for want of a match and
  // check passes, instead of both reporting a missing book.
  ASSERT_EQ(RunTool(c + "reindex").status, 0);
  const struct {
    std::string args;
    int status;
    std::string firstErrLine;
  } cases[] = {
      {"", 2, "zantp-tool: a command is required (\"zantp-tool --help\" lists the commands)"},
      {"bogus", 2, "zantp-tool: unknown command \"bogus\" (\"zantp-tool --help\" lists the commands)"},
      {c + "bogus check", 2, "zantp-tool: The following argument was not expected: bogus"},
      {"--bogus", 2, "zantp-tool: unknown option \"--bogus\" (\"zantp-tool --help\" lists the commands)"},
      {"-C", 2, "zantp-tool: -C: 1 required TEXT missing"},
      {c + "find", 2, "zantp-tool: TEXT is required"},
      {c + "find --index middle ann", 2, "zantp-tool: --index: middle not in {last,first}"},
      {c + "export", 2, "zantp-tool: Exactly 1 option from [--csv,--vcard,--vdir] is required"},
      {c + "export --csv --vcard", 2, "zantp-tool: --csv excludes --vcard"},
      {c + "check extra", 2, "zantp-tool: The following argument was not expected: extra"},
      {c + "import", 2, "zantp-tool: FILE is required"},
      {c + "import " + dir.path(), 1, "zantp-tool: " + dir.path() + ": not a regular file (a folder); give the file to import"},
      {"-C " + dir / "none" + " check", 1, "zantp-tool: There is no address book in " + dir / "none" + " (no ZANTP.DTA)."},
      {c + "find nobody", 1, ""},
      {c + "check", 0, ""},
      {"--version", 0, ""},
      {"--help", 0, ""},
  };
  for (const auto& k : cases) {
    Outcome r = RunTool(k.args);
    EXPECT_EQ(r.status, k.status) << k.args << ": " << r.err;
    // When err is empty, find gives npos and substr the whole empty string, so an empty
    // firstErrLine asks for no message at all.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), k.firstErrLine) << k.args;
  }
  EXPECT_EQ(RunTool("--version").out, "zantp-tool " ZANTP_VERSION "\n");
  EXPECT_EQ(RunTool("--help").out.substr(0, 12), "Maintenance ");
}

// "-" reads standard input, as from another address book's export; an empty file is named as
// empty, and no book is made for it.
TEST(ZantpTool, ImportsStandardInputAndMakesNoBookOfAnEmptyFile) {
  TempDir dir;
  const std::string c = "-C " + dir.path() + " ";
  // Three bytes of white space: a file counts as empty when it holds nothing else, not just when
  // its size is 0.
  WriteBytes(dir / "empty.vcf", {'\r', '\n', ' '});
  for (const std::string& how : {"import " + dir / "empty.vcf", "import --dry-run " + dir / "empty.vcf",
                                 std::string("import - </dev/null")}) {
    Outcome empty = RunTool(c + how);
    EXPECT_EQ(empty.status, 1) << how;
    // The text starts at the colon because the name before it differs: the path of the file, or
    // standard input.
    EXPECT_NE((empty.out + empty.err).find(": the file is empty: nothing was imported.\n"), std::string::npos)
        << how << ": " << empty.out << empty.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ZANTP.DTA")) << how;
  }
  const std::string card = "BEGIN:VCARD\nVERSION:3.0\nN:Smith;Ann;;;\nEND:VCARD\n";
  WriteBytes(dir / "card.vcf", std::vector<uint8_t>(card.begin(), card.end()));
  WriteBytes(dir / "bad.vcf", std::vector<uint8_t>(card.begin(), card.begin() + 12));
  // Neither a file name nor an option tells the format here, so it has to be recognised from the
  // text.
  Outcome piped = RunTool(c + "import - <" + dir / "card.vcf");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "Imported 1 record.\n");
  EXPECT_EQ(RunTool(c + "find ann").out, "Ann  Smith\n");
  Outcome bad = RunTool(c + "import - <" + dir / "bad.vcf");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("zantp-tool: standard input: line 1: "), std::string::npos) << bad.err;
}

// export --vdir makes its folder, and only for a book that can be exported.
TEST(ZantpTool, ExportsIntoAFolderOfCardsThatItMakesOnlyForABook) {
  TempDir dir;
  Outcome none = RunTool("-C " + dir.path() + " export --vdir " + dir / "cards");
  EXPECT_EQ(none.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "cards"));
  const std::string csv = "Ann,Smith,,,,,,\n";
  WriteBytes(dir / "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  ASSERT_EQ(RunTool("-C " + dir.path() + " import " + dir / "in.csv").status, 0);
  Outcome made = RunTool("-C " + dir.path() + " export --vdir " + dir / "cards");
  EXPECT_EQ(made.status, 0) << made.err;
  // ExportVdir finds no file under the card's name in the new folder, so the card counts as
  // written; a second run over the same bytes would count it as unchanged.
  EXPECT_EQ(made.out, dir / "cards" + ": 1 card written, 0 unchanged, 0 removed.\n");
  EXPECT_EQ(RunTool("-C " + dir.path() + " export --vdir " + dir / "in.csv").status, 1);  // not a folder
}

TEST(ZantpTool, RefusesAFolderThatAnotherProgramHasOpen) {
  TempDir dir;
  store::NullStoreUi ui;
  // The test process holds the lock on a real folder and the tool runs as a process of its own, so
  // this covers locking between programs, which the in-memory test cannot.
  store::Store holder(platform::PosixFileSystem(), dir.path(), ui);
  holder.InitStore();
  // An empty book is still an open one: kStatusEmpty comes with the lock held, as the refusal
  // below shows.
  ASSERT_EQ(holder.OpenStore(), store::kStatusEmpty);
  Outcome r = RunTool("-C " + dir.path() + " check");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zantp-tool: " + std::string(kLockedMessage) + "\n");
  holder.CloseStore();
  EXPECT_EQ(RunTool("-C " + dir.path() + " check").status, 0);
}
#endif

}  // namespace
}  // namespace zantp::tool
