// The store's durable record writes: each through the change journal (store/journal.h), the
// journal's retirement before the data file is written past it, and its replay when a start
// finds one that a run left behind.
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/journal.h"
#include "store/store.h"

namespace zantp::store {

StoreStatus Store::WriteThroughJournal(const DataRecord& record, RecNo recNo) {
  if (readOnly_) return Fail(Path(kDataFileName) + ": the address book is open for reading only");
  if (recNo < 0) return Fail("record number " + std::to_string(recNo) + " from a damaged index");
  if (DeferDataSync) {
    if (RetireJournal() != kStatusOk) return kStatusIoError;
    return WriteRecord(record, recNo);
  }
  if (!journal_) journal_ = std::make_unique<Journal>(fs_, Path(kJournalFileName), FolderPath());
  if (journal_->Full()) {
    // Every slot is taken: the data file holds their records durably once it is synced.
    if (SyncData() != kStatusOk) return kStatusIoError;
    journal_->Restart();
  }
  if (platform::Status s = journal_->Commit(recNo, record.bytes.data()); !s.ok()) {
    journal_->Cancel();
    return Fail(s.message());
  }
  return WriteRecord(record, recNo);
}

StoreStatus Store::RetireJournal() {
  if (!journal_ || !journal_->exists()) return kStatusOk;
  if (SyncData() != kStatusOk) return kStatusIoError;
  if (platform::Status s = journal_->Remove(); !s.ok()) return Fail(s.message());
  return kStatusOk;
}

StoreStatus Store::ReplayJournal(bool* replayed) {
  *replayed = false;
  const std::string path = Path(kJournalFileName);
  if (!fs_.Exists(path)) return kStatusOk;
  std::vector<Journal::Entry> entries;
  if (platform::Status s = Journal::ReadEntries(fs_, path, &entries); !s.ok()) return Fail(s.message());
  std::unique_ptr<platform::File> file;
  platform::Status s = fs_.Open(Path(kDataFileName), &file);
  if (s.ok()) {
    uint64_t length = 0;
    s = file->Length(&length);
    int64_t records = static_cast<int64_t>(length / kRecordSize);
    for (const Journal::Entry& e : entries) {
      if (!s.ok()) break;
      // An entry beyond the end cannot follow from this file (the journal of another book):
      // it is not written.
      if (e.recNo < 0 || e.recNo > records) continue;
      s = file->Write(static_cast<uint64_t>(e.recNo) * kRecordSize, e.record.data(), kRecordSize);
      if (e.recNo == records) ++records;
      *replayed = true;
    }
    if (s.ok()) s = file->Sync();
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
