// The store's durable record writes: each through the change journal
// (store/internal/journal.h), the journal's retirement before the data file is written past
// it, and its replay when a start finds one that a run left behind.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "store/internal/data_file.h"
#include "store/internal/journal.h"
#include "store/store.h"

namespace zantp::store {

StoreStatus Store::WriteThroughJournal(const DataRecord& record, RecNo recNo, JournalWrite* how) {
  JournalWrite ignored;
  if (how == nullptr) how = &ignored;
  *how = JournalWrite{};
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (!journal_) journal_ = std::make_unique<Journal>(fs_, Path(kJournalFileName), FolderPath());
  if (journal_->Full()) {
    // Every slot is taken: the data file holds their records durably once it is synced.
    if (SyncData() != kStatusOk) return kStatusIoError;
    journal_->Restart();
  }
  if (platform::Status s = journal_->Commit(recNo, record.bytes.data()); !s.ok()) {
    how->entryLeft = !journal_->Cancel().ok();
    return Fail(s.message());
  }
  how->inPlace = true;
  how->entryLeft = true;
  return WriteRecord(record, recNo);
}

StoreStatus Store::RewriteFromJournal() {
  std::vector<Journal::Entry> entries;
  if (platform::Status s = Journal::ReadEntries(fs_, Path(kJournalFileName), &entries); !s.ok())
    return Fail(s.message());
  for (const Journal::Entry& e : entries) {
    if (e.recNo < 0 || e.recNo > TotalCount) continue;
    DataRecord r;
    r.bytes = e.record;
    if (WriteRecord(r, e.recNo) != kStatusOk) return kStatusIoError;
  }
  if (SyncData() != kStatusOk) return kStatusIoError;
  journalAhead_ = false;
  return kStatusOk;
}

StoreStatus Store::RetireJournal() {
  if (!journal_ || !journal_->exists()) return kStatusOk;
  if (journalAhead_ && RewriteFromJournal() != kStatusOk) return kStatusIoError;
  if (SyncData() != kStatusOk) return kStatusIoError;
  if (platform::Status s = journal_->Remove(); !s.ok()) return Fail(s.message());
  return kStatusOk;
}

StoreStatus Store::ReplayJournal(bool* replayed) {
  *replayed = false;
  ReplayedChanges.clear();
  const std::string path = Path(kJournalFileName);
  if (!fs_.Exists(path)) return kStatusOk;
  std::vector<Journal::Entry> entries;
  if (platform::Status s = Journal::ReadEntries(fs_, path, &entries); !s.ok()) return Fail(s.message());
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Open(Path(kDataFileName), &file);
  if (s.ok()) {
    uint64_t length = 0;
    s = file->Length(&length);
    const int64_t recordsBefore = static_cast<int64_t>(length / kRecordSize);
    int64_t records = recordsBefore;
    // Each record as it stood before the replay, to tell the changes that changed something.
    std::map<RecNo, std::array<uint8_t, kRecordSize>> before, after;
    for (const Journal::Entry& e : entries) {
      if (!s.ok()) break;
      // An entry beyond the end cannot follow from this file (the journal of another book):
      // it is not written.
      if (e.recNo < 0 || e.recNo > records) continue;
      if (e.recNo < recordsBefore && !before.count(e.recNo)) {
        std::array<uint8_t, kRecordSize> old{};
        size_t got = 0;
        s = file->Read(static_cast<uint64_t>(e.recNo) * kRecordSize, old.data(), old.size(), &got);
        if (!s.ok()) break;
        before[e.recNo] = old;
      }
      s = file->Write(static_cast<uint64_t>(e.recNo) * kRecordSize, e.record.data(), kRecordSize);
      if (e.recNo == records) ++records;
      after[e.recNo] = e.record;
      *replayed = true;
    }
    if (s.ok()) s = file->Sync();
    for (const auto& [recNo, bytes] : after) {
      auto old = before.find(recNo);
      if (old != before.end() && old->second == bytes) continue;
      ReplayedChange change;
      change.recNo = recNo;
      change.appended = recNo >= recordsBefore;
      change.record.bytes = bytes;
      ReplayedChanges.push_back(change);
    }
  } else if (s.code() == platform::FileSystem::kNotFoundCode) {
    // No data file: the journal's changes have no records to go to.
    s = platform::Status::Ok();
  }
  file.reset();
  if (!s.ok()) return Fail(s.message());
  Journal gone(fs_, path, FolderPath());
  if (s = gone.Remove(); !s.ok()) return Fail(s.message());
  return kStatusOk;
}

StoreStatus Store::PendingJournalChanges(size_t* changes) {
  *changes = 0;
  std::vector<Journal::Entry> entries;
  if (platform::Status s = Journal::ReadEntries(fs_, Path(kJournalFileName), &entries); !s.ok())
    return Fail(s.message());
  *changes = entries.size();
  return kStatusOk;
}

}  // namespace zantp::store
