/*
 * Lets the editor work on a local copy of the slot's text, so the slot itself changes only in the
 * store at the end.
 */
#include "forms/slot_field.h"

#include <cstring>
#include <span>

#include "console/typed_editors.h"
#include "forms/form_layout.h"

namespace zantp::forms {

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

void EditSlotField(console::FieldEditor& fields, const FieldSlot& slot, int k, int edit, platform::KeyCode& lastKey) {
  const FieldDef& def = kRecordFormLayout[k];
  const std::string_view before = SlotText(slot);
  char text[console::kFieldBufferSize] = {};
  // The zeroed array supplies the NUL after the copy, as long as the slot's width stays below
  // kFieldBufferSize.
  std::memcpy(text, before.data(), before.size());
  console::editstring(fields, std::span<char>(text, static_cast<size_t>(def.length) + 1), def.row, def.column,
                      def.length, FieldPictureOf(k), edit, kFieldFg, kFieldBg, lastKey);
  // A slot holding "AB" and two blanks whose text comes back as "AB" is left alone.
  if (edit && std::string_view(text) != WithoutTrailingBlanks(before)) StoreSlotText(slot, text);
}

}  // namespace zantp::forms
