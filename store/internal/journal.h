// The change journal, ZANTP.JNL beside the three files of the book. A record write of an
// append, an update or a delete is made durable here first and only then written in place,
// so that a kill or a power cut that tears the in-place write (the kernel stops a write
// between memory pages, a disk between sectors) leaves a whole copy of the new record; the
// next start writes every entry again, in order, and every record is then wholly old or
// wholly new. The data file, the index files and their formats stay exactly as they are; the
// journal exists only while the data file may not hold every change durably, and a clean
// close removes it.
//
// The file: kSlots slots of 512 bytes (one disk sector each), written in turn.
//   offset size  field
//        0    8  magic "ZANTPJ1" and a NUL
//        8    8  sequence number of the entry, counted from 1 in each file (little-endian)
//       16    4  RecNo of the record
//       20    4  zero
//       24  272  the record's new bytes
//      296  212  zero
//      508    4  CRC-32 of bytes 0..507
// A slot whose magic or CRC does not hold (never written, zeroed, or torn) is no entry.
//
// Invariants (the store keeps them):
//  1. A record is written in place only after its entry is durable (Commit returned ok).
//  2. A slot is reused only after the data file has been synced since the entry it held was
//     written in place (Full(), then the sync, then Restart()). Entries older than the last
//     sync may therefore be written again at a start; they hold what the record held then,
//     and every later change of the record comes after them in sequence order.
//  3. Every write of the data file that does not pass through the journal (a bulk import,
//     the pack, cutting a failed append off) comes after the journal is retired: the data
//     file synced, then the journal removed and its removal made durable.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/record.h"

namespace zantp::store {

class Journal {
 public:
  static constexpr int kSlots = 64;
  static constexpr size_t kSlotSize = 512;

  struct Entry {
    uint64_t sequence = 0;
    RecNo recNo = 0;
    std::array<uint8_t, kRecordSize> record{};
  };

  // The journal at path, in folder; nothing is created until Commit.
  Journal(platform::FileSystem& fs, std::string path, std::string folder);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // True when every slot holds an entry written since the last Restart.
  bool Full() const { return used_ >= kSlots; }
  // The slots may be written again from the first: the data file has just been synced.
  void Restart() { used_ = 0; }
  // Writes an entry for the record and makes it durable; the first one creates the file
  // with its empty slots and makes its name durable.
  platform::Status Commit(RecNo recNo, const uint8_t* record);
  // Takes back the entry that the last Commit wrote (a change that failed after its entry
  // was written must not come back at the next start): its slot blanked and synced. Ok when
  // there is nothing to take back (the Commit's write itself failed, so no whole entry can
  // be there); an error when the entry may still be read at the next start.
  platform::Status Cancel();
  // Removes the file and makes its removal durable. The data file must be synced first.
  platform::Status Remove();
  bool exists() const { return file_ != nullptr; }

  // The entries of the journal file at path in sequence order (none when it is missing).
  static platform::Status ReadEntries(platform::FileSystem& fs, const std::string& path, std::vector<Entry>* entries);

 private:
  platform::Status Create();

  platform::FileSystem& fs_;
  std::string path_;
  std::string folder_;
  std::unique_ptr<platform::File> file_;
  uint64_t sequence_ = 0;  // of the last entry written
  int used_ = 0;           // slots written since the last Restart
  int last_ = -1;          // the slot of the last entry written
  bool lastWritten_ = false;  // the last Commit's write went through: its entry may be read
};

}  // namespace zantp::store
