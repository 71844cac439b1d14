// Store failures on the message line. A failure (kStatusIoError) is never silent: the message names
// the cause from the store's LastError, shows where it happened, and waits for a key.
// Every such message fits the 78 characters of the message line: the cause comes first,
// and a long path is shortened from its left so that its file name stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "store/store.h"

namespace zantp::commands {

inline constexpr size_t kMessageWidth = 78;
inline constexpr std::string_view kPressAnyKey = "; press any key";

// "<lead><cause> (<where>)<tail>", fitted to kMessageWidth. lastError reads as
// "<where>: <cause>" (the file layer's form, "cannot write ./ZANTP.DTA: No space left
// on device") or as a cause alone.
std::string StoreErrorText(std::string_view lead, std::string_view lastError,
                           std::string_view tail = kPressAnyKey);

// The leads of a failed save or delete: the book is as it was before, or (the store's
// FailedChangeMayApply) what the change wrote could not all be taken back, and the next
// start may still apply it.
inline constexpr std::string_view kNotSaved = "Record not saved: ";
inline constexpr std::string_view kSaveMayApply = "Save failed; next start may apply it: ";
inline constexpr std::string_view kNotDeleted = "Not deleted: ";
inline constexpr std::string_view kDeleteMayApply = "Delete failed; next start may apply it: ";

// What a start wrote again from the journal of a run that did not end properly, for the
// message line: "Applied from the last run: Cy Brown added, ...", fitted to
// kMessageWidth with tail.
std::string ReplayedText(const std::vector<store::Store::ReplayedChange>& changes,
                         std::string_view tail = kPressAnyKey);

// A book open for reading only: what says so, and why a change cannot be made.
inline constexpr std::string_view kReadOnlyLead = "The address book is read-only: ";
// Shows "The address book is read-only: <why>" and returns true when the store is open for
// reading only (a command that would change the book then stops); false otherwise.
bool RefuseChange(console::Console& console, const store::Store& store, std::string_view why);

// Shows text on the message line and waits for a key (the text ends with its own tail).
void ShowAndWait(console::Console& console, std::string_view text);

// Reads one key, whatever it is; a paste is taken whole, its text dropped, so that it
// cannot reach the next field.
platform::KeyCode ReadAnyKey(console::Console& console);

// Waits for one key with the cursor hidden, dropping the keys typed ahead first, and
// leaves the colours at 7 on 0.
void WaitForKey(console::Console& console);

// Shows StoreErrorText on the message line and waits for a key.
void ShowStoreError(console::Console& console, std::string_view lead, std::string_view lastError);

// A store result as the user sees it: kStatusIoError as ShowStoreError with lead, the
// statuses with a text in StatusMessages with that text (ShowStatus), anything else nothing.
void ShowStoreStatus(console::Console& console, const store::Store& store, store::StoreStatus status,
                     std::string_view lead);

}  // namespace zantp::commands
