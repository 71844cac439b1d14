/*
 * Drives a Shell through its notice, its start-up, its refusals to start and its end, checking the
 * message row, the stored bytes and Farewell. Address books live in memory, and damage or a killed
 * run is imitated by editing the files' bytes before Initialise is called. Tests on the shared
 * fixture queue keys in device.later, so what is left there shows how many waits took place. The
 * tests that build their own set declare file system, device, console, store interface, store and
 * shell in that order, because each is built over earlier ones.
 */
#include "app/shell.h"

#include <gtest/gtest.h>

#include "app/shell_fixture_test.h"
#include "platform/file_system_wrapper.h"

namespace zantp::app {
namespace {

using platform::KeyCode;
using testing::key::kEnter;
using testing::key::kEsc;
using testing::key::kQuit;
using StartUp = testing::ShellFixture;
using ShutDownAndQuit = testing::ShellFixture;

constexpr const char* kEmpty = "Data file is empty; press any key to continue...";
// ShowReindexAdvice joins kReindexAdvice and kPressAnyKeyToContinue into this text; it is spelled
// out here, so a change of wording there must be made here too.
constexpr const char* kAdvice = "Reindex before going on strongly recommended. Press any key to continue...";
constexpr const char* kAbnormal = "Abnormal exit on previous run; press any key to continue...";

// Reads the message line off the screen each time a key is asked for.
class MessageWatchingDevice final : public platform::ConsoleDevice {
 public:
  // One entry for each wait, in order; a message that is replaced before a key is asked for leaves
  // no trace here.
  std::vector<std::string> waitedOn;
  int VideoMode() override { return 3; }
  void Present(const platform::TextScreen&) override {}
  KeyCode ReadKey(const platform::TextScreen& screen) override {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(screen.At(c, 25).ch);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and an empty string is recorded.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    waitedOn.push_back(text);
    // Answering at once with Enter means no message can block the test, however many there are.
    return kEnter;
  }
  bool KeyWaiting() override { return false; }
  void DropKeysTypedAhead() override {}
  void Beep() override {}
};

TEST_F(StartUp, TheNoticeTakesOneKeyThatGoesNoFurther) {
  device.later = {0x1E00, kEnter};
  shell.ShowNotice();
  EXPECT_EQ(device.later.size(), 1u);
  // The rows of kNotice in shell.cpp, repeated by hand: a line added to or moved in the notice has
  // to be changed here as well.
  const int rows[] = {5, 6, 7, 9, 10, 11, 12, 15, 16, 17, 20};
  for (int row = 1; row <= 25; ++row) {
    std::string text = forms::testing::RowTrimmed(console, row);
    bool noticeRow = std::find(std::begin(rows), std::end(rows), row) != std::end(rows);
    if (noticeRow) {
      // String positions count from 0, so text written at column 10 starts at position 9.
      EXPECT_EQ(text.find_first_not_of(' '), 9u) << "row " << row << " starts at column 10: " << text;
    } else if (row == 23) {
      EXPECT_EQ(text, kNoticePrompt);
    } else {
      EXPECT_EQ(text, "") << "row " << row;
    }
  }
}

TEST_F(StartUp, AnEmptyFolderGetsANewBookAndSaysItIsEmpty) {
  device.later = {kEnter};
  ASSERT_TRUE(shell.Initialise());
  EXPECT_EQ(Message(), kEmpty);
  EXPECT_TRUE(device.later.empty());
  // An empty book has a data file of no bytes, while each index already takes 1024 bytes before it
  // names a record.
  EXPECT_EQ(DataFile().size(), 0u);
  EXPECT_EQ(mem.Bytes("/book/I1ZANTP.INX").size(), 1024u);
  EXPECT_EQ(mem.Bytes("/book/I2ZANTP.INX").size(), 1024u);
  EXPECT_EQ(commands::RecordIsBlank(store.WorkRecord), 1);
  EXPECT_EQ(state.MenuActive, 1);
  EXPECT_EQ(shell.bindings().HotKeyTable.count, 20);
}

TEST_F(StartUp, ARestartShowsTheFirstRecordInLastNameOrder) {
  Start({{"Ann", "Smith"}, {"Bob", "Jones"}, {"Cy", "Brown"}});
  // Brown was written third but comes first by last name, so this tells index order from the order
  // in the file.
  EXPECT_EQ(Work(2), "Brown");
  EXPECT_EQ(store.CurrentRecord, store.WorkRecord);
  EXPECT_EQ(device.reads, 0) << "nothing to say, nothing to wait for";
}

TEST_F(StartUp, AfterAnAbnormalEndTheWarningComesWithTheAdviceToReindex) {
  MakeBook({{"Ann", "Smith"}});
  mem.Bytes("/book/I1ZANTP.INX")[14] = 0;  // as a run that was killed leaves it
  device.later = {kEnter, kEnter};
  ASSERT_TRUE(shell.Initialise());
  EXPECT_TRUE(device.later.empty());
  EXPECT_EQ(Message(), kAdvice);
  // StartStore skips ReadCurrentRecord after an abnormal end even though the book holds a record,
  // so the work record stays as BlankWorkRecord left it.
  EXPECT_EQ(commands::RecordIsBlank(store.WorkRecord), 1) << "no record is read";
}

// A data file cut in the middle is named as what it is, not as an abnormal end, and the
// reindex that cures it is recommended.
TEST(StartUpMessages, NameADamagedBookAndTheReindexThatCuresIt) {
  platform::MemFileSystem mem;
  commands::testing::WriteBook(mem, testing::kBook, {{"Ann", "Smith"}, {"Bob", "Jones"}, {"Cy", "Brown"}});
  // Leaves 282 bytes: record 0 whole, 10 bytes of record 1 and nothing of record 2. Both indexes
  // still name three records, hence the two past the end that each is reported for.
  mem.Bytes("/book/ZANTP.DTA").resize(272 + 10);
  MessageWatchingDevice device;
  console::Console console(device);
  commands::ConsoleStoreUi ui(console);
  store::Store store(mem, testing::kBook, ui);
  Shell shell(console, store, "");
  ASSERT_TRUE(shell.Initialise());
  // The abnormal-exit text must be absent: the book was closed cleanly before the cut, so
  // PreviousRunEndedBadly is not set and StartStore gives the damage and the advice alone.
  EXPECT_EQ(device.waitedOn, (std::vector<std::string>{
                                 "/book/ZANTP.DTA ends inside record 1 (10 of its 272 bytes); press any key",
                                 "I1ZANTP.INX names 2 records past the end of ZANTP.DTA; press any key",
                                 "I2ZANTP.INX names 2 records past the end of ZANTP.DTA; press any key",
                                 kAdvice,
                             }));
  store.CloseStore();
}

TEST(StartUpMessages, ComeInTheirOrderEachWaitingForAKey) {
  struct Case {
    const char* what;
    bool killed;
    const char* removed;  // an index file, or nullptr
    std::vector<std::string> messages;
  };
  const std::string top = "This is already the top record; press any key to continue...";
  const std::string rebuilt = " was missing or damaged and is built again; press any key";
  // The place of the advice depends on its cause. After a plain abnormal end it follows the
  // warning; after a rebuilt index it comes straight after the file's message, so in the last case
  // it precedes the warning. There the open no longer returns the abnormal status, and the warning
  // comes from PreviousRunEndedBadly.
  const Case cases[] = {
      {"abnormal end", true, nullptr, {kAbnormal, kAdvice}},
      {"the current index rebuilt", false, "I1ZANTP.INX", {"/book/I1ZANTP.INX" + rebuilt, kAdvice, top}},
      // The flag that tells of the abnormal end is in I1ZANTP.INX: with it gone, nothing does.
      {"both, the flag's file gone", true, "I1ZANTP.INX", {"/book/I1ZANTP.INX" + rebuilt, kAdvice, top}},
      {"both", true, "I2ZANTP.INX", {"/book/I2ZANTP.INX" + rebuilt, kAdvice, kAbnormal, top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemFileSystem mem;
    commands::testing::WriteBook(mem, testing::kBook, {{"Ann", "Smith"}});
    // Must come before the removal below: in the third case the flag is cleared and then
    // disappears with its file.
    if (c.killed) mem.Bytes("/book/I1ZANTP.INX")[14] = 0;
    if (c.removed) mem.Remove(std::string("/book/") + c.removed);
    MessageWatchingDevice device;
    console::Console console(device);
    commands::ConsoleStoreUi ui(console);
    store::Store store(mem, testing::kBook, ui);
    Shell shell(console, store, "");
    ASSERT_TRUE(shell.Initialise());
    EXPECT_EQ(device.waitedOn, c.messages);
    store.CloseStore();
  }
}

// A folder that cannot be written: nothing can be created or changed in it.
class ReadOnlyFolder final : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  // A path missing from the wrapped file system is refused as a permission error rather than as
  // not found; an existing file is passed on to the wrapped Open.
  platform::Status Open(const std::string& p, std::unique_ptr<platform::File>* f) override {
    if (!target().Exists(p)) return Refuse(p);
    return FileSystemWrapper::Open(p, f);
  }
  platform::Status Create(const std::string& p, std::unique_ptr<platform::File>*) override { return Refuse(p); }
  platform::Status Lock(const std::string& p, std::unique_ptr<platform::FileLock>* l) override {
    if (!target().Exists(p)) return Refuse(p);
    return FileSystemWrapper::Lock(p, l);
  }

 private:
  static platform::Status Refuse(const std::string& p) {
    return platform::Status::Error(13, "cannot open " + p + ": Permission denied");
  }
};

TEST(StartUpRefused, AFolderThatCannotBeWrittenEndsWithTheCauseAndTouchesNothing) {
  platform::MemFileSystem mem;
  ReadOnlyFolder folder(mem);
  platform::TestConsoleDevice device;
  console::Console console(device);
  commands::ConsoleStoreUi ui(console);
  store::Store store(folder, testing::kBook, ui);
  Shell shell(console, store, "");
  device.later = {kEnter, kEnter};
  EXPECT_FALSE(shell.Initialise());
  // StartStore tries to open for writing and then for reading, yet shows one message, so one of
  // the two keys must remain.
  EXPECT_EQ(device.later.size(), 1u) << "one key for the message";
  std::string message = forms::testing::RowTrimmed(console, 25);
  // The message line puts the cause first and the path in brackets, while Farewell below keeps the
  // order in which Refuse built the text.
  EXPECT_NE(message.find("Cannot start: Permission denied (cannot open /book/ZANTP.DTA); press any key"),
            std::string::npos)
      << message;
  EXPECT_FALSE(mem.Exists("/book/ZANTP.DTA"));
  EXPECT_FALSE(mem.Exists("/book/I1ZANTP.INX"));
  EXPECT_EQ(shell.Farewell(), "zantp: cannot open /book/ZANTP.DTA: Permission denied");
}

TEST_F(StartUp, ASecondProgramOnTheSameBookIsRefusedAndChangesNothing) {
  MakeBook({{"Ann", "Smith"}});
  store::testing::RecordingUi quiet;
  store::Store first(mem, testing::kBook, quiet);
  first.InitStore();
  ASSERT_EQ(first.OpenStore(), store::kStatusOk);
  // A copy, not a reference, which would compare the file with itself. It is taken after the first
  // store has opened the book, so a difference can come only from the refused start.
  const auto before = mem.Bytes("/book/I1ZANTP.INX");
  device.later = {kEnter};
  // A locked book is not an I/O error, so StartStore does not go on to try it for reading, and the
  // message has no "Cannot start: " before it.
  EXPECT_FALSE(shell.Initialise());
  EXPECT_EQ(Message(), "The address book in this folder is already open; press any key");
  EXPECT_EQ(mem.Bytes("/book/I1ZANTP.INX"), before);
  first.CloseStore();
}

TEST_F(ShutDownAndQuit, QuitFromTheMenusClosesTheBookCleanly) {
  Start({{"Ann", "Smith"}});
  menus.choices = {"Quit"};
  EXPECT_FALSE(shell.MainLoopPass());
  shell.ShutDown();
  EXPECT_EQ(mem.Bytes("/book/I1ZANTP.INX")[14], 1) << "ValidFlag";
  EXPECT_EQ(console.screen().Border(), 0);
  EXPECT_EQ(forms::testing::RowTrimmed(console, 12), "");
}

// The terminal going away, or SIGTERM, ends the program as Alt-X does: at the next wait for
// a key, saving a changed record, and never through a question again.
struct QuitEvent : testing::ShellFixture {
  // Types `before` into field 1 of an Edit of Ann Smith, then the quit event arrives.
  void QuitAfter(std::deque<KeyCode> before) {
    Start({{"Ann", "Smith"}});
    menus.choices = {"Edit"};
    // This pass only chooses Edit, because the form runs before the menus; the keys queued next
    // are read by the form in the following pass.
    ASSERT_TRUE(shell.MainLoopPass());
    device.later = std::move(before);
    device.later.push_back(kQuit);
    // Two further passes may go on; a third fails the test, so a quit that is ignored cannot loop
    // for ever.
    int passes = 0;
    while (shell.MainLoopPass()) ASSERT_LT(++passes, 3) << "the program must end at once";
    shell.ShutDown();
    // The typed key replaces the first letter, turning Ann into Znn. StoredField counts records
    // from 0 but fields from 1.
    EXPECT_EQ(StoredField(0, 1), "Znn");
    EXPECT_EQ(mem.Bytes("/book/I1ZANTP.INX")[14], 1) << "closed cleanly";
  }
};

TEST_F(QuitEvent, DuringAnEditSavesTheRecord) { QuitAfter({0x2C5A}); }
// Esc on the changed record brings up the save question, so the quit key arrives as its answer and
// must count as a yes to saving.
TEST_F(QuitEvent, AtTheSaveQuestionAnswersSave) { QuitAfter({0x2C5A, kEsc}); }
// Ctrl-End has already saved the record and left the form when the quit key's turn comes.
TEST_F(QuitEvent, InTheMenusEndsAtOnce) { QuitAfter({0x2C5A, testing::key::kCtrlEnd}); }

TEST_F(QuitEvent, WithASaveThatFailsStillEndsTheProgram) {
  // Nobody is left to free space: the program ends rather than ask again and again.
  Start({{"Ann", "Smith"}});
  menus.choices = {"Edit"};
  ASSERT_TRUE(shell.MainLoopPass());
  device.later = {0x2C5A, kQuit};
  // Set only after the book is open and the edit chosen, so that the failures fall on the save and
  // on the close.
  faults.FailAll(true);
  EXPECT_FALSE(shell.MainLoopPass());
  shell.ShutDown();
  faults.FailAll(false);
  EXPECT_EQ(StoredField(0, 1), "Ann");
  // ShutDown sets this line when CloseStore reports an I/O error; the failed save itself shows in
  // the stored name, still Ann.
  EXPECT_NE(shell.Farewell().find("not closed properly"), std::string::npos) << shell.Farewell();
}

}  // namespace
}  // namespace zantp::app
