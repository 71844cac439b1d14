// A command context over an in-memory address book, a headless console and the plain test
// field editor, for the tests of the commands. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/work_record.h"
#include "commands/console_store_ui.h"
#include "platform/test_console_device.h"
#include "forms/form_test_support.h"
#include "platform/test_file_systems.h"
#include "store/test_support.h"

namespace zantp::commands::testing {

inline constexpr const char* kBook = "/book";

// Writes a book of these records (first name, last name, ... in form order) into folder
// and closes it cleanly.
inline void WriteBook(platform::FileSystem& fs, const std::string& folder,
                      const std::vector<std::vector<std::string>>& records) {
  store::testing::RecordingUi quiet;
  store::Store maker(fs, folder, quiet);
  maker.InitStore();
  maker.OpenStore();
  for (const auto& fields : records) {
    maker.WorkRecord = store::testing::MakeRecord(fields);
    ASSERT_EQ(maker.AppendRecord(), store::kStatusOk) << maker.LastError;
  }
  ASSERT_EQ(maker.CloseStore(), store::kStatusOk) << maker.LastError;
}

// An address book in memory (through a file layer that can be made to fail) and a
// headless console with the store's progress display on it.
struct BookFixture : ::testing::Test {
  platform::MemFileSystem mem;
  platform::FaultFileSystem faults{mem};
  platform::TestConsoleDevice device;
  console::Console console{device};
  commands::ConsoleStoreUi ui{console};
  store::Store store{faults, kBook, ui};

  // Closes the book and removes its three files, for a case that starts afresh.
  void RemoveBook() {
    store.CloseStore();
    for (const char* name : {"ZANTP.DTA", "I1ZANTP.INX", "I2ZANTP.INX"}) mem.Remove(std::string(kBook) + "/" + name);
  }
  void TearDown() override { store.CloseStore(); }
};

struct CommandFixture : BookFixture {
  console::FieldEditor fields{console};
  ShellState shell;
  forms::FormState form;
  forms::RecordForm recordForm{console, mem, fields, form, RecordSlotsOf(store.WorkRecord), shell.PendingAction,
                               shell.MenuActive, ""};
  CommandContext context{console, store, shell, form, recordForm, fields};

  // Opens the book with these records (first name, last name) appended in order; the
  // first record in "last" order is current and in both buffers, as after start-up.
  void OpenWith(const std::vector<std::vector<std::string>>& records) {
    RemoveBook();
    store.InitStore();
    store.OpenStore();
    for (const auto& fields : records) {
      store.WorkRecord = store::testing::MakeRecord(fields);
      ASSERT_EQ(store.AppendRecord(), store::kStatusOk);
    }
    store.CloseStore();
    store.InitStore();
    store.OpenStore();
    BlankWorkRecord(store, 2);
    if (store.ActiveCount > 0) {
      ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
    }
  }
  // Opens the book again without reading a record, and cuts the data file to length behind
  // the store's back: the next read of a record beyond it fails.
  void ReopenAndCutDataFile(size_t length) {
    store.CloseStore();
    store.InitStore();
    store.OpenStore();
    DataFile().resize(length);
  }
  std::vector<uint8_t>& DataFile() { return mem.Bytes(std::string(kBook) + "/ZANTP.DTA"); }
  std::string Message() { return forms::testing::RowTrimmed(console, 25); }
  std::string Field(const store::DataRecord& r, int k) { return r.Field(k); }
};

}  // namespace zantp::commands::testing
