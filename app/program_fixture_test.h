// The whole program over a temporary folder: the real store on the disk (through a file
// layer that can be made to fail), the screen file of the build, the real menus, and a
// keyboard that plays a script of keys and keeps the screen as it stood at each wait for
// a key; the shell escape and "Run " commands run through an interpreter whose children
// write to a string that stands for the terminal's normal screen. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "commands/console_store_ui.h"
#include "forms/form_test_support.h"
#include "platform/key_codes.h"
#include "platform/temp_dir.h"
#include "platform/test_command_interpreter.h"
#include "platform/test_file_systems.h"
#include "commands/command_fixture_test.h"
#include "store/test_support.h"

namespace zantp::app::testing {

namespace key = platform::key;
using platform::KeyCode;

inline KeyCode Char(char c) { return forms::testing::CharKey(c); }

// A script of keys: text is typed, keys are pressed. Each key is typed while the program
// waits for it, after the screen was shown, unless it belongs to a burst: the keys of a
// burst after its first are typed with it, before the program shows anything more.
struct Script {
  std::vector<KeyCode> keys;
  std::vector<bool> withPrevious;  // typed together with the key before it
  Script& Type(std::string_view text) {
    for (char c : text) Add(Char(c), false);
    return *this;
  }
  Script& Press(KeyCode k, int times = 1) {
    for (int i = 0; i < times; ++i) Add(k, false);
    return *this;
  }
  // The keys of `burst`, typed at once when the program waits for the first of them.
  Script& Burst(const Script& burst) {
    for (size_t i = 0; i < burst.keys.size(); ++i) Add(burst.keys[i], i > 0);
    return *this;
  }
  void Add(KeyCode k, bool together) {
    keys.push_back(k);
    withPrevious.push_back(together);
  }
  // Types the eight fields one after the other with Enter after each.
  Script& Record(const std::vector<std::string>& fields) {
    for (int k = 0; k < 8; ++k) Type(k < static_cast<int>(fields.size()) ? fields[k] : "").Press(key::kEnter);
    return *this;
  }
  // A left click (or another button, or the wheel) on the cell of the screen.
  Script& Click(int column, int row, platform::MouseEvent::Button b = platform::MouseEvent::kLeft) {
    Add(key::kMouse, false);
    mice.push_back({b, true, column, row});
    return *this;
  }
  size_t Mark() const { return keys.size(); }  // the index of the next key
  std::deque<platform::MouseEvent> mice;       // one report for each kMouse in the keys
};

// Plays the script; screens[i] is the screen while the program waited for the i-th key
// it read, and readSuspended[i] whether it waited on the normal screen (the terminal
// handed over). Keys arrive in a keyboard buffer: when a read finds it empty, the next key
// of the script comes with the rest of its burst, after the screen was shown; TypeNext
// types it at once (while the program works). A key received before a presentation of a
// changed screen is dropped when the program asks for that (DropKeysTypedAhead) and goes
// to `dropped` instead of being read.
class ScriptDevice final : public platform::ConsoleDevice {
 public:
  std::vector<KeyCode> keys;
  std::vector<bool> withPrevious;
  std::vector<platform::TextScreen> screens;
  std::vector<bool> readSuspended;
  std::vector<KeyCode> dropped;
  std::function<void(size_t next)> beforeRead;  // called before read `next` takes a key
  long beeps = 0;
  std::string* normalScreen = nullptr;  // receives what is written while suspended
  bool suspended = false;

  int VideoMode() override { return 3; }
  void Present(const platform::TextScreen& screen) override {
    if (screen.Generation() != shownGeneration_) {
      shownGeneration_ = screen.Generation();
      marked_ = buffer_.size();
    }
    if (dropPending_) Drop();
  }
  void DropKeysTypedAhead() override { dropPending_ = true; }
  // The user types the next key of the script (and the rest of its burst) now.
  void TypeNext() {
    if (arrived_ >= keys.size()) return;
    do buffer_.push_back(keys[arrived_++]);
    while (arrived_ < keys.size() && arrived_ < withPrevious.size() && withPrevious[arrived_]);
  }
  size_t Arrived() const { return arrived_; }
  void Suspend() override {
    if (dropPending_) {
      marked_ = buffer_.size();
      Drop();
    }
    suspended = true;
  }
  void Resume() override { suspended = false; }
  void WriteSuspended(std::string_view text) override {
    if (suspended && normalScreen != nullptr) normalScreen->append(text);
  }
  KeyCode ReadKey(const platform::TextScreen& screen) override {
    if (!suspended) Present(screen);
    const size_t next = screens.size();
    screens.push_back(screen);
    readSuspended.push_back(suspended);
    if (beforeRead) beforeRead(next);
    if (buffer_.empty()) TypeNext();
    if (buffer_.empty()) throw platform::KeysExhausted();
    KeyCode k = buffer_.front();
    buffer_.pop_front();
    if (marked_ > 0) --marked_;
    mouse = {};
    if (k == platform::key::kMouse && !mice.empty()) {
      mouse = mice.front();
      mice.pop_front();
    }
    return k;
  }
  // Mouse reports in front of the next key do not count, and go.
  bool KeyWaiting() override {
    while (!buffer_.empty() && buffer_.front() == platform::key::kMouse) {
      buffer_.pop_front();
      if (marked_ > 0) --marked_;
      if (!mice.empty()) mice.pop_front();
    }
    return !buffer_.empty();
  }
  platform::MouseEvent TakeMouse() override { return std::exchange(mouse, {}); }
  std::deque<platform::MouseEvent> mice;  // one report for each kMouse in the keys
  platform::MouseEvent mouse{};
  std::string TakePaste() override {
    if (pastes.empty()) return {};
    std::string text = std::move(pastes.front());
    pastes.pop_front();
    return text;
  }
  void Beep() override { ++beeps; }

  std::deque<std::string> pastes;  // one text for each kPaste in the keys

 private:
  void Drop() {
    dropPending_ = false;
    for (; marked_ > 0 && !buffer_.empty() && buffer_.front() != key::kQuit; --marked_) {
      if (buffer_.front() == key::kPaste && !pastes.empty()) pastes.pop_front();
      if (buffer_.front() == key::kMouse && !mice.empty()) mice.pop_front();
      dropped.push_back(buffer_.front());
      buffer_.pop_front();
    }
    marked_ = 0;
  }

  std::deque<KeyCode> buffer_;  // received, not yet read
  size_t arrived_ = 0;          // keys of the script typed so far
  size_t marked_ = 0;           // the first keys of buffer_, received before the last presentation
  bool dropPending_ = false;
  uint64_t shownGeneration_ = ~uint64_t{0};
};

struct ProgramFixture : ::testing::Test {
  platform::TempDir dir;
  platform::FaultFileSystem faults{platform::PosixFileSystem()};

  std::string Path(const std::string& name) const { return dir / name; }
  std::vector<uint8_t> Bytes(const std::string& name) const { return store::testing::ReadBytes(Path(name)); }

  // One run of the program, start to end, over the folder.
  struct Run {
    ScriptDevice device;
    console::Console console{device};
    commands::ConsoleStoreUi ui{console};
    store::Store store;
    Shell shell;
    int status = -1;

    Run(platform::FileSystem& fs, const std::string& folder, menus::CellAllocator allocate)
        : store(fs, folder, ui), shell(console, store, ZANTP_BUILT_APP_FOLDER, std::move(allocate)) {}
    // The text of row r (trailing blanks cut) and of the cells from column c, n long, on
    // the screen of the wait for key i.
    std::string Row(size_t i, int r) const {
      std::string text;
      for (int c = 1; c <= 80; ++c) text += static_cast<char>(device.screens.at(i).At(c, r).ch);
      return text.erase(text.find_last_not_of(' ') + 1);
    }
    std::string Cells(size_t i, int r, int c, int n) const {
      std::string text;
      for (int k = c; k < c + n; ++k) text += static_cast<char>(device.screens.at(i).At(k, r).ch);
      return text;
    }
    uint8_t Attr(size_t i, int c, int r) const { return device.screens.at(i).At(c, r).attr; }
    // The message line, centred text as it is read.
    std::string Message(size_t i) const {
      std::string text = Row(i, 25);
      size_t start = text.find_first_not_of(' ');
      return start == std::string::npos ? "" : text.substr(start);
    }
  };

  std::unique_ptr<Run> run;
  // The memory for the screen under each open menu.
  menus::CellAllocator allocate = menus::HeapCellAllocator();
  // The terminal's normal screen, and the interpreter whose children write there.
  std::string normalScreen;
  platform::CapturingInterpreter interpreter{normalScreen};

  // Runs the program over the script; the script must end it. setUp runs just before.
  Run& Play(const Script& script, std::deque<std::string> pastes = {},
            const std::function<void(Run&)>& setUp = {}) {
    run = std::make_unique<Run>(faults, dir.path(), allocate);
    run->device.keys = script.keys;
    run->device.withPrevious = script.withPrevious;
    run->device.mice = script.mice;
    run->device.pastes = std::move(pastes);
    run->device.normalScreen = &normalScreen;
    run->shell.context().interpreter = &interpreter;
    if (setUp) setUp(*run);
    run->status = run->shell.Run();
    EXPECT_EQ(run->device.screens.size() + run->device.dropped.size(), script.keys.size())
        << "every key of the script is read or dropped";
    return *run;
  }

  // Writes a book of these records (first name, last name, ...), closed cleanly.
  void MakeBook(const std::vector<std::vector<std::string>>& records) {
    commands::testing::WriteBook(platform::PosixFileSystem(), dir.path(), records);
  }

  // The live records in "last" order as "first last", read by a store of its own.
  std::vector<std::string> Book() {
    std::vector<std::string> names;
    store::testing::RecordingUi quiet;
    store::Store reader(platform::PosixFileSystem(), dir.path(), quiet);
    reader.InitStore();
    store::StoreStatus s = reader.OpenStore();
    EXPECT_TRUE(s == store::kStatusOk || s == store::kStatusEmpty) << "the book was not closed cleanly: " << s;
    for (; s == store::kStatusOk || s == store::kStatusAlreadyTop;
         s = reader.NextEntry(0, reader.CurrentRecNo, reader.Indexes[0].position)) {
      store::DataRecord r, copy;
      reader.ReadRecord(reader.CurrentRecNo, r, copy);
      names.push_back(std::string(r.Field(1)) + " " + r.Field(2));
    }
    reader.CloseStore();
    return names;
  }
};

}  // namespace zantp::app::testing
