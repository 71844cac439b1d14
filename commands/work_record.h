// The record in the form (WorkRecord) against the stored one (CurrentRecord): emptying it,
// reading the current record into both safely, and telling whether what the form holds
// is blank or differs from what is stored. Fields are compared within their slots, so a
// damaged record without its NULs compares as equal to itself.
#pragma once

#include "forms/record_slots.h"
#include "store/store.h"

namespace zantp::commands {

// The eight field slots of a record, for the record form.
forms::RecordSlots RecordSlotsOf(store::DataRecord& record);
// The same eight slots in the criteria buffer.
forms::RecordSlots RecordSlotsOf(store::CriteriaFields& criteria);

// Empties the eight fields of WorkRecord (its other bytes stay); with also 2 then copies
// the whole WorkRecord to CurrentRecord.
void BlankWorkRecord(store::Store& store, int also);

// Reads record CurrentRecNo into WorkRecord and CurrentRecord. On a failure (kStatusIoError) both keep
// what they held, so the form goes on showing the record it showed.
store::StoreStatus ReadCurrentRecord(store::Store& store);

// 1 when every field is empty or holds only blanks where its picture admits input.
int RecordIsBlank(const store::DataRecord& record);
// 1 when any of the eight fields differs (exact comparison of the texts).
int RecordDiffers(const store::DataRecord& a, const store::DataRecord& b);
// Add mode: the record is not blank; the other modes: it differs from the stored one.
int RecordChanged(int16_t mode, const store::DataRecord& work, const store::DataRecord& current);

}  // namespace zantp::commands
