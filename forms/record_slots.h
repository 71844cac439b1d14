// The eight text fields of a record as the form sees them: each a slot of bytes (its
// width and a NUL) inside a buffer the form does not own. A field's text is read within
// its slot whatever the bytes hold, so a damaged record without its NUL never runs into
// the next field; a text the form writes back is followed by NULs to the end of its
// slot, so no bytes of an earlier record stay behind it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zantp::forms {

struct FieldSlot {
  uint8_t* bytes = nullptr;
  int width = 0;  // characters; the slot holds width + 1 bytes
};

// Field 1..8 at index 0..7.
using RecordSlots = std::array<FieldSlot, 8>;

// The text of a field whose slot starts at bytes: the bytes up to its NUL, at most width
// of them.
inline std::string_view SlotText(const uint8_t* bytes, int width) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return {text, strnlen(text, static_cast<size_t>(width))};
}
inline std::string_view SlotText(const FieldSlot& slot) { return SlotText(slot.bytes, slot.width); }

// Stores text (cut to the width) and fills the rest of the slot with NULs.
inline void StoreSlotText(const FieldSlot& slot, std::string_view text) {
  size_t n = std::min(text.size(), static_cast<size_t>(slot.width));
  std::memcpy(slot.bytes, text.data(), n);
  std::memset(slot.bytes + n, 0, static_cast<size_t>(slot.width) + 1 - n);
}

}  // namespace zantp::forms
