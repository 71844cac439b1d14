/*
 * Tests the state file through an in-memory file system: the round trip, a missing file, damaged
 * files, failed saves and the rule for card names. Damage is put directly into the stored bytes,
 * and Sealed gives a faulty body a valid CRC so that loading gets past the check sum to the fault
 * under test.
 */
#include "tool/sync_state.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "platform/test_file_systems.h"

namespace zantp::tool {
namespace {

// Values that strain the format: a tab in the folder and in a text, a backslash, a byte above 126
// and a hash with its top bit set. The second entry covers record number 0, empty texts and a zero
// stamp.
SyncState SampleState() {
  SyncState s;
  s.folder = "/home/ann/.contacts/zantp\tbook";
  s.records = 7;
  SyncEntry a;
  a.recNo = 3;
  a.texts = {"Ann", "M\x81ller", "1 Main St\\", "", "", "", "555 0147", "tab\there"};
  a.card = "ann smith.vcf";
  a.stamp = {120, 1700000000123456789, 99, 0xfedcba9876543210ull};
  SyncEntry b;
  b.recNo = 0;
  b.card = "b.vcf";
  s.entries = {a, b};
  return s;
}

std::string Text(platform::MemFileSystem& fs, const char* name) {
  const auto& bytes = fs.Bytes(std::string("book/") + name);
  return std::string(bytes.begin(), bytes.end());
}

void Put(platform::MemFileSystem& fs, const std::string& text) {
  fs.Bytes(std::string("book/") + kSyncStateName).assign(text.begin(), text.end());
}

// A state file of body with the check sum it needs, so that only the body is wrong.
std::string Sealed(const std::string& body) {
  // The header is spelled out rather than shared with the code, so a change of format shows up
  // here.
  std::string text = "zantp sync state 1\n" + body;
  char end[16];
  std::snprintf(end, sizeof end, "end %08lx\n",
                crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  return text + end;
}

TEST(SyncState, WhatIsSavedLoadsBackTheSame) {
  platform::MemFileSystem fs;
  std::string error;
  ASSERT_TRUE(SaveSyncState(fs, "book", SampleState(), &error)) << error;
  EXPECT_FALSE(fs.Exists("book/ZANTP.SY~"));
  const std::string text = Text(fs, kSyncStateName);
  for (const char c : text) EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c);
  SyncState loaded;
  bool exists = false;
  ASSERT_TRUE(LoadSyncState(fs, "book", &loaded, &exists, &error)) << error;
  EXPECT_TRUE(exists);
  // Compares every member, so a new one that is not saved is noticed only if SampleState gives it
  // a value other than its default.
  EXPECT_EQ(loaded, SampleState());
}

TEST(SyncState, NoFileIsNoStateAndNoError) {
  platform::MemFileSystem fs;
  SyncState loaded;
  // Starts as true to show that loading clears it.
  bool exists = true;
  std::string error;
  EXPECT_TRUE(LoadSyncState(fs, "book", &loaded, &exists, &error));
  EXPECT_FALSE(exists);
}

TEST(SyncState, ADamagedFileIsRefusedWithTheReason) {
  platform::MemFileSystem fs;
  std::string error;
  ASSERT_TRUE(SaveSyncState(fs, "book", SampleState(), &error));
  const std::string good = Text(fs, kSyncStateName);
  // Eight tabs after the hash stand for eight empty texts, 15 parts in all.
  const std::string entry = "card\t1\tx.vcf\t1\t2\t3\t00000000000000ff\t\t\t\t\t\t\t\t\n";
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  std::string flipped = good;
  // The middle byte lies between header and end line, so both still pass and only the CRC differs.
  flipped[good.size() / 2] ^= 1;
  const Case cases[] = {
      {"empty", "", "not a state file"},
      {"cut short", good.substr(0, good.size() - 20), "not a state file"},
      {"a byte changed", flipped, "check sum"},
      {"another version", "zantp sync state 9\nend 00000000\n", "not a state file"},
      {"no folder", Sealed("records\t1\n"), "names no folder"},
      {"a card in another folder", Sealed("folder\t/v\ncard\t1\t../x.vcf\t1\t2\t3\tff\t\t\t\t\t\t\t\t\n"), "line 3"},
      {"a card that is not a .vcf", Sealed("folder\t/v\ncard\t1\tZANTP.DTA\t1\t2\t3\tff\t\t\t\t\t\t\t\t\n"), "line 3"},
      {"a text too long for its field", Sealed("folder\t/v\ncard\t1\tx.vcf\t1\t2\t3\tff\tAbcdefghijklmn\t\t\t\t\t\t\t\n"),
       "line 3"},
      {"a negative record number", Sealed("folder\t/v\ncard\t-1\tx.vcf\t1\t2\t3\tff\t\t\t\t\t\t\t\t\n"), "line 3"},
      {"a card named twice", Sealed("folder\t/v\n" + entry + entry), "x.vcf twice"},
      {"a broken escape", Sealed("folder\t/v\\x4\n"), "line 2"},
  };
  for (const Case& c : cases) {
    Put(fs, c.text);
    SyncState loaded;
    bool exists = false;
    // Emptied so that the message of the case before cannot satisfy the searches below.
    error.clear();
    EXPECT_FALSE(LoadSyncState(fs, "book", &loaded, &exists, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("ZANTP.SYN"), std::string::npos) << c.what;
  }
}

TEST(SyncState, AFailedSaveLeavesTheStateBefore) {
  platform::MemFileSystem mem;
  std::string error;
  // Differs from SampleState, so a replacement that went through in spite of the fault would show.
  ASSERT_TRUE(SaveSyncState(mem, "book", SyncState{"/v", 0, {}}, &error));
  const std::string before = Text(mem, kSyncStateName);
  for (int failAt = 1; failAt <= 2; ++failAt) {
    platform::FaultFileSystem fs(mem);
    if (failAt == 1) fs.FailWriteAt(1);
    // The old text must survive this one too, which holds the save to syncing the new file before
    // renaming it.
    if (failAt == 2) fs.FailSyncAt(1);
    EXPECT_FALSE(SaveSyncState(fs, "book", SampleState(), &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_EQ(Text(mem, kSyncStateName), before);
  }
}

TEST(SyncState, CardFileNamesArePlainVcfNames) {
  const struct {
    const char* name;
    // ".vcf" fails by length alone, "a/b.vcf" by its slash and "a\n.vcf" by its control character,
    // though all three have the right ending.
    bool ok;
  } cases[] = {{"a.vcf", true},       {"5f0c-x y.vcf", true}, {".zantp-sync.tmp", false}, {".hidden.vcf", false},
               {"a/b.vcf", false},    {".vcf", false},        {"a.ics", false},           {"a\n.vcf", false},
               {"ZANTP.SYN", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCardFileName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace zantp::tool
