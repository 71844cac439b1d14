#include "interchange/record_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "interchange/book_format.h"
#include "interchange/book_text.h"

namespace zantp::tool {
namespace {

// The lengths of a field's text are read a word at a time: whatever byte ends the text or
// breaks the run of printable ASCII, wherever it stands in the slot and whatever follows it,
// the length is the field's and only a field of printable ASCII counts as plain.
TEST(LengthsOf, AgreeWithTheFieldsTextWhereverItEnds) {
  const uint8_t kBytes[] = {0, 0, 0, 'a', 'Z', ' ', '~', 0x01, 0x1F, 0x7F, 0x80, 0x8E, 0xFF};
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    store::DataRecord r;
    // Mostly printable ASCII, so that long texts and texts that fill the slot come up.
    for (uint8_t& b : r.bytes) b = rng() % 4 != 0 ? static_cast<uint8_t>('a' + rng() % 26) : kBytes[rng() % sizeof kBytes];
    const int f = static_cast<int>(rng() % store::kFieldCount);
    const store::FieldSlot& s = store::kFieldSlots[static_cast<size_t>(f)];
    if (rng() % 2 == 0) r.bytes[static_cast<size_t>(s.offset) + rng() % static_cast<size_t>(s.width + 1)] = 0;
    const FieldLengths lengths = LengthsOf(r.bytes.data());
    bool plain = true;
    for (int n = 1; n <= store::kFieldCount; ++n) {
      const std::string_view text = FieldView(r, n);
      ASSERT_EQ(lengths.of[static_cast<size_t>(n - 1)], text.size()) << "field " << n << " in round " << round;
      for (char c : text) plain = plain && c >= 0x20 && c < 0x7F;
    }
    ASSERT_EQ(lengths.plain, plain) << "round " << round;
  }
}

store::DataRecord Record(std::initializer_list<std::string> fields) {
  store::DataRecord r;
  int n = 1;
  for (const std::string& f : fields) {
    const store::FieldSlot& s = store::kFieldSlots[static_cast<size_t>(n - 1)];
    std::memcpy(r.bytes.data() + s.offset, f.data(), std::min(f.size(), static_cast<size_t>(s.width) + 1));
    ++n;
  }
  return r;
}

// Lines over a table measured from three records: the columns as wide as their widest value,
// the empty ones left out, no blanks at the end; a control byte as its symbol and a byte above
// ASCII as its character, each one column wide; a field without its NUL as long as its slot.
TEST(RecordTable, WritesAlignedLinesOfTheCharactersTheFormShows) {
  const std::string fullNotes(57, 'n');
  const store::DataRecord records[] = {
      Record({"Ann", "M\x81ller", "", "Oslo", "", "", "555 0147"}),
      Record({"Bj\x94rn", "Li", "", "", "", "", "", "a\nb"}),
      Record({"Jo", "", "", "Bergen", "", "", "+47 12", fullNotes}),
  };
  const char* const prefixes[] = {"  record 7", "  record 12", "  record 100"};
  const std::string expected[] = {
      "  record 7    Ann    Müller  Oslo    555 0147\n",
      "  record 12   Björn  Li                        a◙b\n",
      "  record 100  Jo             Bergen  +47 12    " + fullNotes + "\n",
  };
  RecordTable table;
  for (int i = 0; i < 3; ++i) table.Measure(records[i], prefixes[i]);
  for (int i = 0; i < 3; ++i) {
    std::string line;
    table.Append(records[i], prefixes[i], &line);
    EXPECT_EQ(line, expected[i]);
    // Straight into a buffer, from lengths measured beforehand: the same line.
    std::string room(table.LineRoom(std::strlen(prefixes[i])), '\0');
    char* end = table.WriteLine(records[i].bytes.data(), LengthsOf(records[i].bytes.data()), prefixes[i], room.data());
    EXPECT_EQ(std::string(room.data(), end), expected[i]);
  }
}

}  // namespace
}  // namespace zantp::tool
