// What `sync` remembers between runs, in ZANTP.SYN beside the book: the folder it keeps the
// book in step with, and for each record that has a card there the record's number, the
// eight texts that record and card held when they were last in step, the card's file name
// and what its file looked like then (size, time, inode and a hash of its bytes).
//
// What it keeps true: the file is replaced whole (written beside as ZANTP.SY~, synced,
// renamed, the folder synced), so a reader finds the old state or the new one, never a part.
// It ends with a CRC-32 of all before it, and a file that does not check out is refused with
// a message, never half read. Card names read from it are plain names of .vcf files: nothing
// in it can make sync touch a file outside the folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "store/record.h"

namespace zantp::tool {

inline constexpr const char* kSyncStateName = "ZANTP.SYN";
inline constexpr const char* kSyncStateTempName = "ZANTP.SY~";

using FieldTexts = std::array<std::string, store::kFieldCount>;

// A card file as it was seen: a listing that gives the same size, time and inode is taken to
// mean the same bytes, and bytes with the same hash the same card.
struct CardStamp {
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  uint64_t inode = 0;
  uint64_t hash = 0;
  bool SameListing(const platform::FolderEntry& e) const {
    return e.size == size && e.modifiedNs == modifiedNs && e.inode == inode;
  }
  bool operator==(const CardStamp&) const = default;
};

// The hash of a card file's bytes (CRC-32 and Adler-32 side by side).
uint64_t CardHash(std::string_view bytes);

struct SyncEntry {
  store::RecNo recNo = 0;
  FieldTexts texts;  // CP437, each up to its NUL
  std::string card;  // the file's name in the folder
  CardStamp stamp;
  bool operator==(const SyncEntry&) const = default;
};

struct SyncState {
  std::string folder;           // the vdir, as an absolute path
  int32_t records = 0;          // records in the data file at the end of the sync
  std::vector<SyncEntry> entries;
  bool operator==(const SyncState&) const = default;
};

// True when name is what sync takes for a card file: a plain name ending in ".vcf", not
// hidden, without a path or control characters.
bool IsCardFileName(std::string_view name);

// Reads the state of the book in bookFolder. *exists false (and true returned) when there is
// none; false with *error a sentence naming the file when it cannot be read or is damaged.
bool LoadSyncState(platform::FileSystem& fs, const std::string& bookFolder, SyncState* state, bool* exists,
                   std::string* error);
// Replaces the state as the header says. False with *error when it could not be.
bool SaveSyncState(platform::FileSystem& fs, const std::string& bookFolder, const SyncState& state,
                   std::string* error);

// The texts of a record's eight fields.
FieldTexts TextsOf(const store::DataRecord& record);
// A record holding texts, live.
store::DataRecord RecordOf(const FieldTexts& texts);

}  // namespace zantp::tool
