// Feeds bytes to the card fields as a card file: the first byte chooses the fields to change
// (bit n-1 field n), the second the texts they get, the rest is the file. Whatever the bytes,
// the card is read or refused with a message; one read gives texts that fit their fields, on
// one line each, and comes back byte for byte when no field changed. Written with fields
// changed, and copied, it must read again (or be refused for a backslash that vCard 2.1
// cannot write): with the texts written when none was emptied and none holds a control
// character, and the copy with its new UID.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "interchange/ascii_text.h"
#include "interchange/card_fields.h"

namespace {

using zantp::store::kFieldCount;
using zantp::store::kFieldSlots;
using Texts = std::array<std::string, kFieldCount>;

void Check(bool holds) {
  if (!holds) std::abort();
}

// Texts (CP437) as a field may get them: blank, escapes of every version, a letter beyond
// ASCII, a street with its extended address and post box, one longer than any field.
const char* const kTexts[] = {
    "",      " ",       "Ann",          "O'Neil, Jr.; Esq", "back\\slash", "ends in \\", ("\x82t\x82 \x81" "ber"),
    "1 High St, Flat 2, PO Box 7",       "  blanks around  ",
    "a text longer than any field of the record, which is cut to the width of its slot when it is stored",
};
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A control character has no vCard form but the line break's: written as "\n" or left out.
bool HoldsControl(const Texts& texts) {
  for (const std::string& t : texts)
    for (char c : t)
      if (zantp::tool::IsControlByte(static_cast<unsigned char>(c))) return true;
  return false;
}

zantp::store::DataRecord RecordOf(const Texts& texts) {
  zantp::store::DataRecord r;
  for (int n = 1; n <= kFieldCount; ++n) r.SetField(n, texts[static_cast<size_t>(n - 1)].c_str());
  return r;
}

Texts TextsOf(const zantp::store::DataRecord& r) {
  Texts out;
  for (int n = 1; n <= kFieldCount; ++n) out[static_cast<size_t>(n - 1)] = r.Field(n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mask = data[0], choice = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  zantp::tool::CardFields read;
  std::string error;
  if (!zantp::tool::ReadCardFields(bytes, &read, &error)) {
    Check(!error.empty());
    return 0;
  }
  for (int n = 1; n <= kFieldCount; ++n) {
    const std::string& t = read.texts[static_cast<size_t>(n - 1)];
    Check(t.size() <= static_cast<size_t>(kFieldSlots[static_cast<size_t>(n - 1)].width));
    Check(t.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  std::string out;
  Check(zantp::tool::UpdateCardFields(bytes, read.texts, RecordOf(read.texts), &out, &error));
  Check(out == bytes);

  Texts wanted = read.texts;
  bool emptied = false;
  for (size_t i = 0; i < kFieldCount; ++i) {
    if ((mask >> i & 1) == 0) continue;
    wanted[i] = kTexts[(choice + i) % kTextCount];
    emptied = emptied || Blank(wanted[i]);
  }
  const zantp::store::DataRecord after = RecordOf(wanted);
  const auto refusedFor21 = [&] { return error.find("no way to write a backslash") != std::string::npos; };
  zantp::tool::CardFields back;
  if (zantp::tool::UpdateCardFields(bytes, read.texts, after, &out, &error)) {
    Check(zantp::tool::ReadCardFields(out, &back, &error));
    if (!emptied && !HoldsControl(TextsOf(after))) Check(back.texts == TextsOf(after));
  } else {
    Check(refusedFor21());
  }
  if (!zantp::tool::CopyCardAs(bytes, "copy-1", after, &out, &error)) {
    Check(refusedFor21());
    return 0;
  }
  Check(zantp::tool::ReadCardFields(out, &back, &error));
  Check(back.uid == "copy-1");
  return 0;
}
