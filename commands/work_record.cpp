/*
 * Fills, clears and compares the store's WorkRecord and CurrentRecord, and decides whether a
 * record holds anything worth keeping. Comparisons go field by field through FieldText, so bytes
 * outside the field slots never count as a change. Blankness is judged against each field's
 * picture, since a field with nothing typed may still hold the picture's fixed characters.
 */
#include "commands/work_record.h"

#include <cstring>

#include "commands/shell_state.h"
#include "forms/form_layout.h"

namespace zantp::commands {

namespace {

constexpr char kInputCharacters[] = "XYLAN!#9";

// k counts from 1, while the slot table counts from 0.
std::string_view FieldText(const store::DataRecord& record, int k) {
  const store::FieldSlot& s = store::kFieldSlots[k - 1];
  return forms::SlotText(record.bytes.data() + s.offset, s.width);
}

// The field is blank when each character of its text equals its blank template: the
// picture with every input character made a blank.
bool FieldIsBlank(std::string_view text, const char* picture) {
  const size_t pictureLength = std::strlen(picture);
  for (size_t i = 0; i < text.size(); ++i) {
    char templ = ' ';
    // With a picture such as 999-9999, the template is three blanks, a hyphen and four blanks, so
    // a lone hyphen in its place is still blank. Past the end of the picture only blanks pass.
    if (i < pictureLength && std::strchr(kInputCharacters, picture[i]) == nullptr) templ = picture[i];
    if (text[i] != templ) return false;
  }
  return true;
}

// The slots point into the caller's bytes, so the record must outlive them and writes through them
// change it.
forms::RecordSlots SlotsAt(uint8_t* bytes) {
  forms::RecordSlots slots;
  for (int k = 0; k < store::kFieldCount; ++k)
    slots[k] = {bytes + store::kFieldSlots[k].offset, store::kFieldSlots[k].width};
  return slots;
}

}  // namespace

forms::RecordSlots RecordSlotsOf(store::DataRecord& record) { return SlotsAt(record.bytes.data()); }

forms::RecordSlots RecordSlotsOf(store::CriteriaFields& criteria) { return SlotsAt(criteria.bytes.data()); }

void BlankWorkRecord(store::Store& store, int also) {
  store.WorkRecord.ClearFields();
  // Copying the cleared record as well makes the two equal, so RecordDiffers finds no change until
  // something is typed.
  if (also == 2) store.CurrentRecord = store.WorkRecord;
}

store::StoreStatus ReadCurrentRecord(store::Store& store) {
  // Read into local copies, so an input/output error leaves both store records as they were; any
  // other status still replaces them.
  store::DataRecord work = store.WorkRecord;
  store::DataRecord copy;
  store::StoreStatus status = store.ReadRecord(store.CurrentRecNo, work, copy);
  if (status == store::kStatusIoError) return status;
  store.WorkRecord = work;
  store.CurrentRecord = copy;
  return status;
}

int RecordIsBlank(const store::DataRecord& record) {
  for (int k = 1; k <= store::kFieldCount; ++k)
    if (!FieldIsBlank(FieldText(record, k), forms::FieldPictureOf(k))) return 0;
  return 1;
}

int RecordDiffers(const store::DataRecord& a, const store::DataRecord& b) {
  for (int k = 1; k <= store::kFieldCount; ++k)
    if (FieldText(a, k) != FieldText(b, k)) return 1;
  return 0;
}

int RecordChanged(int16_t mode, const store::DataRecord& work, const store::DataRecord& current) {
  // Add mode ignores current: any field that is not blank counts as a change.
  if (mode == kModeAdd) return RecordIsBlank(work) ? 0 : 1;
  return RecordDiffers(work, current);
}

}  // namespace zantp::commands
