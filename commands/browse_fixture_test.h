// The command fixture with a few more words for the tests of the navigation, search and
// maintenance commands: generated books, deleting a record by its last name, the message
// line as it reads, and the record in the form. Test code only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "commands/command_fixture_test.h"
#include "commands/work_record.h"
#include "forms/form_test_support.h"
#include "platform/key_codes.h"

namespace zantp::commands::testing {

namespace key = platform::key;
using platform::KeyCode;

inline KeyCode Char(char c) { return forms::testing::CharKey(c); }

// n records "F000 L000", "F001 L001", ... (last names in order).
inline std::vector<std::vector<std::string>> Numbered(int n, const char* first = "F", const char* last = "L") {
  std::vector<std::vector<std::string>> records;
  char a[16], b[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(a, sizeof a, "%s%03d", first, i);
    std::snprintf(b, sizeof b, "%s%03d", last, i);
    records.push_back({a, b});
  }
  return records;
}

struct BrowseFixture : CommandFixture {
  // The message line, its centring blanks cut.
  std::string Shown() {
    std::string text = Message();
    const size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
  }
  std::string Last() { return Field(store.WorkRecord, 2); }
  std::string First() { return Field(store.WorkRecord, 1); }
  store::IndexPosition& Position() { return store.Indexes[store.CurrentIndex].position; }

  // Makes the first record whose last name is `last` current, as browsing to it would.
  void GoTo(const std::string& last) {
    store.WorkRecord.ClearFields();
    store.WorkRecord.SetField(2, last.c_str());
    const int saved = store.CurrentIndex;
    store.CurrentIndex = 0;
    ASSERT_EQ(store.FindByKey(0, store.CurrentRecNo, store.Indexes[0].position), store::kStatusOk) << last;
    store.CurrentIndex = static_cast<int16_t>(saved);
    ASSERT_EQ(ReadCurrentRecord(store), store::kStatusOk);
  }
  // Deletes the record with this last name through the store; the record after it in
  // order is then current.
  void DeleteNamed(const std::string& last) {
    GoTo(last);
    const store::StoreStatus status = store.DeleteRecord();
    ASSERT_TRUE(status == store::kStatusOk || status == store::kStatusEmpty) << store.LastError;
  }
  // Runs command with these keys typed while it waits.
  void Run(CommandFn command, std::deque<KeyCode> keys = {}) {
    device.later = std::move(keys);
    command(context, "");
  }
  // Edit mode in the form, as after Alt-E on the current record.
  void Editing() {
    shell.MenuActive = 0;
    shell.FormEditing = 1;
    shell.EditMode = kModeEdit;
  }
};

}  // namespace zantp::commands::testing
