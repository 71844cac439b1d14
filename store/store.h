// The record store: ZANTP.DTA with its two B+-tree indexes, I1ZANTP.INX ("last", index 0,
// ordered by field 2) and I2ZANTP.INX ("first", index 1, ordered by field 1), in one
// folder. One Store object holds the whole store context: record buffers, counts, the
// index table, the page buffer and the page cache. Any number of stores can be open at
// once over different folders; nothing is shared between them.
//
// Invariants kept between operations:
//  - TotalCount is the data file's length / 272; ActiveCount = TotalCount - DeletedCount
//    whenever IndexesValid is 1.
//  - Every live record has exactly one live entry in each index, whose key is the whole
//    slot of its key field; deleted records and replaced keys have entries flagged deleted.
//  - ValidFlag in page 0 of I1ZANTP.INX reads 0 on disk from OpenStore until CloseStore.
//  - A change reported saved is durable before the operation returns: its record is in the
//    change journal, ZANTP.JNL, before it is written in place, so that a kill or power cut
//    never leaves a record half old, half new (store/internal/journal.h).
// Bytes read from the files are outside input: a damaged page or record gives
// kStatusIoError with LastError saying what and where, and clears IndexesValid.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/index_format.h"
#include "store/record.h"
#include "store/store_ui.h"

namespace zantp::store {

class PageCache;
struct CacheNode;
class DataFile;
class Journal;
struct IndexFileState;

struct IndexPosition {
  int16_t slot = -1;
  int32_t page = 0;
  bool operator==(const IndexPosition&) const = default;
};

struct IndexDef {
  std::string fileName;  // "I1ZANTP.INX", "I2ZANTP.INX"
  std::string name;      // "last", "first"
  int32_t root = 0;      // 0: empty tree
  IndexPosition position;
  int16_t maxKeys = 0;   // 27, 42
  int32_t lastPage = 0;  // file pages - 1
  int16_t entrySize = 0; // 37, 24
};

inline constexpr const char* kDataFileName = "ZANTP.DTA";
// A pack writes the packed data file under this name and renames it over ZANTP.DTA.
inline constexpr const char* kPackFileName = "ZANTP.DTA.new";
// The change journal (store/internal/journal.h): there while the data file may not hold
// every change durably yet; OpenStore writes its changes into the data file, CloseStore
// removes it.
inline constexpr const char* kJournalFileName = "ZANTP.JNL";

// The path of a file of the book in folder: folder + "/" + name, or name alone for "".
std::string BookFilePath(const std::string& folder, const std::string& name);

// Takes the lock of the book in folder, on its data file: exclusive (creating ZANTP.DTA when
// missing) for a writer, shared (never creating anything) for a reader. kStatusLocked when
// another program holds it, kStatusNoBook when a reader finds no data file, kStatusIoError
// otherwise on failure; *why then says so in words.
StoreStatus LockBook(platform::FileSystem& fs, const std::string& folder, bool shared,
                     std::unique_ptr<platform::FileLock>* lock, std::string* why);

class Store {
 public:
  // The store works on the three files in folder, through fs; progress goes to ui.
  Store(platform::FileSystem& fs, std::string folder, StoreUi& ui);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // ---- Record buffers and counts -------------------------------------------------------
  DataRecord WorkRecord;        // the record the form shows and edits
  DataRecord CurrentRecord;     // the current record as last read or written
  CriteriaFields CriteriaRecord;  // search criteria, fields only
  int32_t TotalCount = 0;
  int32_t ActiveCount = 0;
  int32_t DeletedCount = 0;
  RecNo CurrentRecNo = 0;
  int16_t CurrentIndex = 0;
  int16_t IndexesValid = 0;
  // Set by an OpenStore that reached the first record after rebuilding an index file that
  // was missing or bad beside an existing data file: the caller advises a reindex.
  bool IndexesRebuilt = false;
  // What the last OpenStore found wrong with files that looked sound, by cheap checks (the
  // data file a whole number of records, every index entry naming a record of the data
  // file, each index with as many live entries as the book has live records, the deleted
  // count within the data file): one sentence each, naming the files. Any but the first
  // kind leaves the indexes distrusted (kStatusAbnormalExit, PreviousRunEndedBadly clear)
  // until a reindex.
  std::vector<std::string> Damage;
  // The last OpenStore found that the run before did not end properly (ValidFlag 0, or a
  // journal to write again), also where it rebuilt the indexes.
  bool PreviousRunEndedBadly = false;
  std::array<IndexDef, kIndexCount> Indexes;
  PageImage PageBuffer;         // working image of one page
  std::string LastError;        // what the last kStatusIoError was about
  // After an AppendRecord, UpdateRecord or DeleteRecord that failed: set when what the
  // change had written (its entry in the change journal, its record in place) could not all
  // be taken back, so that the next open may still apply it; clear when the book is as it
  // was before the call.
  bool FailedChangeMayApply = false;
  // What the last OpenStore wrote again from a journal that a run left behind: one entry for
  // each record whose bytes it changed, in record order.
  struct ReplayedChange {
    RecNo recNo = 0;
    bool appended = false;  // the record was not in the data file before
    DataRecord record;      // as it now stands
  };
  std::vector<ReplayedChange> ReplayedChanges;

  // ---- Data file and record I/O --------------------------------------------------------
  StoreStatus ReadRecord(RecNo recNo, DataRecord& target, DataRecord& copy);
  StoreStatus WriteRecord(const DataRecord& source, RecNo recNo);
  // Makes every record written so far durable.
  StoreStatus SyncData();
  // Opens ZANTP.DTA (creating it empty when create is set), sets TotalCount from its
  // length; kStatusIoError when it cannot be opened or created.
  StoreStatus OpenDataFile(bool create);
  void CloseDataFile();

  // ---- Index files and B-tree ----------------------------------------------------------
  StoreStatus ReadPage(int index, int32_t page, PageImage& image);
  StoreStatus WritePage(int index, int32_t page, const PageImage& image);
  StoreStatus FlushPages(bool release);
  StoreStatus ReadPageFile(int index, int32_t page, PageImage& image);
  StoreStatus WritePageFile(int index, int32_t page, const PageImage& image);
  int32_t IndexPageCount(int index);
  StoreStatus OpenIndexFile(int index);
  StoreStatus RecreateIndexFile(int index);
  StoreStatus InsertKey(int index, RecNo recNo, IndexPosition& position);
  StoreStatus MarkEntryDeleted(int index, IndexPosition position);
  // Read-only look at a page through the cache without copying it: the image stays valid
  // until the next page operation. nullptr (with *status kStatusIoError) for a damaged
  // page.
  const PageImage* PeekPage(int index, int32_t page, StoreStatus* status);

  // ---- Index navigation ----------------------------------------------------------------
  StoreStatus FirstEntry(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus LastEntry(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus NextEntry(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus PrevEntry(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus SkipEntries(int index, int32_t count, RecNo& recNo, IndexPosition& position);
  StoreStatus FindByKey(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus FindByRecNo(int index, RecNo recNo, IndexPosition& position);
  StoreStatus ReportFirst(int index, RecNo& recNo, IndexPosition& position);
  StoreStatus ReportNext(int index, RecNo& recNo, IndexPosition& position);
  void SetCurrentIndex(int index);
  // kStatusIoError (LastError says where) when an entry of either index, live or deleted, names a
  // record that the data file does not hold, as a data file older than its indexes gives.
  StoreStatus CheckEntriesInDataFile();
  int KeyPrefixCompare(int slot, int index, const DataRecord& record);
  static std::string& TrimToPicture(std::string& text, const char* picture);

  // ---- Record updates ------------------------------------------------------------------
  StoreStatus AppendRecord();
  // Appends n whole records (272 bytes each, flags as they are) at the end of the data file
  // with one write, leaving the indexes alone: a bulk import appends its records so, then
  // makes them durable with SyncData and builds both indexes once with RebuildAllIndexes.
  // The change journal is retired first. IndexesValid is 0 from the first records on until
  // the rebuild. A failed write is cut off again (kStatusIoError, LastError says why): the data file then
  // holds what it held before this call.
  StoreStatus AppendRecords(const uint8_t* records, size_t n);
  // Takes back the records appended since the data file held count records (an import whose
  // file turns out to be refused): cuts the data file back to count records, durably, and
  // sets IndexesValid to validBefore, what it was before those appends, as no index names
  // them. On failure IndexesValid stays 0 and LastError says why.
  StoreStatus TakeBackAppends(RecNo count, int16_t validBefore);
  StoreStatus UpdateRecord();
  StoreStatus DeleteRecord();

  // ---- Reindex and pack ----------------------------------------------------------------
  StoreStatus RebuildIndex(int index);
  StoreStatus RebuildAllIndexes();
  // Writes the packed data file in the order PackedOrder gave, syncs it and renames it over
  // the data file (the journal retired before, as PackAndRebuild does).
  StoreStatus CompactDataFile(const std::vector<RecNo>& source);
  StoreStatus PackStore();
  // The records of the data file whose deleted flag is set, counted from the records.
  StoreStatus CountDeletedRecords(int32_t* deleted);
  // Hands every record of the data file, live and deleted, to visit in the order of their
  // numbers, as the data file's mapping holds them, until visit returns false: a sequential
  // read for tools that look at the whole book. kStatusIoError (LastError says why) when a
  // record cannot be read. A scan without the copies: RecordScan (store/record_scan.h).
  StoreStatus ForEachDataRecord(const std::function<bool(RecNo, const DataRecord&)>& visit);

  // ---- Opening and closing -------------------------------------------------------------
  void InitStore();
  // kStatusAbnormalExit when the previous run did not end with valid indexes, else what
  // FirstEntry answers (kStatusOk, kStatusEmpty, kStatusAlreadyTop), with IndexesRebuilt
  // telling whether an index file had to be rebuilt; kStatusLocked when another program
  // holds the folder. kStatusIoError (LastError names the cause) when the data file can be
  // neither opened nor created, or a file exists but cannot be opened, measured or read:
  // then no file is created, rebuilt or changed. A damaged index met on the way to the
  // first record gives kStatusAbnormalExit (LastError says what), so that a reindex can
  // repair the book.
  StoreStatus OpenStore();
  // Opens the three files as they are, for reading only, under a shared lock (readers may
  // share the book; a writer is kept out, and keeps them out): nothing is created, rebuilt
  // or written, now or at CloseStore. kStatusOk, kStatusEmpty, kStatusAlreadyTop as
  // OpenStore; kStatusAbnormalExit when the indexes are not known to be valid, among them
  // when an index file is missing or bad or names records that the data file does not hold
  // (LastError then says which); kStatusIoError when a file cannot be opened or read;
  // kStatusNoBook when the folder holds no data file; kStatusLocked. Every operation that
  // would change a file fails with kStatusIoError.
  StoreStatus OpenStoreForReading();
  StoreStatus CloseStore();
  double FreeDiskBytes();
  StoreStatus CheckDiskSpace();

  // ---- Criteria search -----------------------------------------------------------------
  StoreStatus CriteriaSearch(int index, char direction, RecNo& recNo, IndexPosition& position);
  int RecordMatchesCriteria(const DataRecord& record);
  static int FieldMatchesCriterion(const char* field, const char* picture, const char* criterion);

  // Open by OpenStoreForReading: every change fails.
  bool ReadOnly() const { return readOnly_; }
  platform::FileSystem& fs() { return fs_; }
  StoreUi& ui() { return ui_; }
  // The path of a file of this store: folder + "/" + name.
  std::string Path(const std::string& name) const;
  // The folder, "." when it was given as "".
  std::string FolderPath() const { return folder_.empty() ? "." : folder_; }

 private:
  // Records a damaged-file or I/O error, clears IndexesValid, returns kStatusIoError.
  StoreStatus Fail(std::string what);
  friend class RecordScan;
  // kStatusIoError when a record that was read through the data file's mapping (LocateRecord)
  // could not be read whole after all; for the end of such reading.
  StoreStatus CheckRecordReads();
  // ReadRecord without copying: *bytes points at the record in the data file's cache until
  // the next record operation. Beyond TotalCount nothing is read and *bytes is nullptr.
  StoreStatus LocateRecord(RecNo recNo, const uint8_t** bytes);
  // The record in memory, or nullptr; reads nothing (to ask for records ahead of use).
  const uint8_t* CachedRecord(RecNo recNo) const;

  // -- index files, page cache and insertion (index_pages.cpp, internal/btree_insert.cpp) --
 public:
  // The number of pages the cache may hold (PageCache::kDefaultBound unless set); a
  // smaller bound writes back and frees the least recently used pages at once.
  StoreStatus SetPageCacheBound(size_t pages);
  // The pages the cache holds now.
  size_t CachedPages() const;
  // The cache itself, for the store's own tests.
  const PageCache& pageCache() const { return *pageCache_; }

 private:
  // The pages of an index in the cache, as the insertion (internal/btree_insert.h) sees them.
  struct CachedTreePages;
  // The cache node of a page, loaded and checked on a miss; nullptr after an error.
  CacheNode* CachedPage(int index, int32_t page, StoreStatus* status);
  // The cached image of a page for changing in place: marked dirty and most recent.
  PageImage* EditPage(int index, int32_t page, StoreStatus* status);
  // A node to fill: a new one below the bound, else the least recently used one, written
  // back first when dirty.
  CacheNode* ObtainNode(StoreStatus* status);
  StoreStatus WriteBack(CacheNode* node);
  // Writes a changed header page. When its root differs from the one in the file's header on
  // disk, every other changed page of that index is written and the file synced first.
  StoreStatus WriteHeader(CacheNode* header);
  // Checks a page just read from the file: count and every link inside the file.
  StoreStatus CheckPage(int index, int32_t page, const PageImage& image, int32_t filePages);
  // The one way a page comes in from its index file, checked (CheckPage) before anything
  // follows its links: read into *into (from the file's mapping, else with a read of the
  // file), or, with no into, looked at where the mapping holds it without a copy (nullptr
  // with *status kStatusOk when it does not). nullptr with *status kStatusIoError for a
  // damaged page or a failed read. Pages in the cache came in so, or were written there.
  const PageImage* LoadPage(int index, int32_t page, PageImage* into, StoreStatus* status);
  platform::File* IndexFile(int index);
  // Writes pages first, first + 1, ... of one index with one write (a run of the flush).
  StoreStatus WritePageRun(int index, CacheNode* const* nodes, size_t count);
  // The page in the index file's read-only mapping (mapped again when the file has grown),
  // or nullptr when it cannot be had so (then it is read); kStatusIoError in *status when
  // the mapping could not deliver a page.
  const uint8_t* MappedPage(int index, int32_t page, StoreStatus* status);
  // Each index file as the store holds it: file, mapping, page count, root on disk, the
  // trail of the last walk (internal/index_file_state.h).
  std::array<std::unique_ptr<IndexFileState>, kIndexCount> index_;
  std::vector<uint8_t> runBuffer_;
  // -- end index --

  // -- navigation (navigation.cpp) --
  // Where a walk stands: a slot of a page, and the cached image of that page.
  struct Spot {
    int slot = 0;
    int32_t page = 0;
    const PageImage* image = nullptr;
  };
  // A page as the cache holds it (found without a lookup when it is the most recently used
  // one), else straight from the index file's mapping through LoadPage (else through
  // PeekPage, which loads it into the cache).
  const PageImage* NavPage(int index, int32_t page, StoreStatus* status);
  // The leaf page through the cache, or nullptr with *status kStatusIoError when it cannot be
  // read, is not a leaf or holds a bad count.
  const PageImage* LeafPage(int index, int32_t page, StoreStatus* status);
  // The first entry at or after `slot` of `page`, through the next links (live ones only
  // when liveOnly): kStatusOk with *at on it, kStatusBeyondBottom when there is none (*at
  // then on the last page read), kStatusIoError.
  StoreStatus ScanForward(int index, int slot, int32_t page, bool liveOnly, int32_t* hops, Spot* at);
  // The mirror of ScanForward through the prev links: kStatusOk, kStatusBeyondTop or
  // kStatusIoError.
  StoreStatus ScanBackward(int index, int slot, int32_t page, int32_t* hops, Spot* at);
  // The hops already made by a walk that goes on from position in direction, else 0.
  int32_t TrailHops(int index, const IndexPosition& position, int direction) const;
  // Records a landing on *at: PageBuffer takes its page, position and recNo name it. An
  // entry whose RecNo names no record of the data file gives kStatusIoError and changes
  // nothing.
  StoreStatus Land(int index, const Spot& at, int direction, int32_t hops, RecNo* recNo, IndexPosition& position);
  // kStatusIoError (damage, with its place) unless recNo names a record of the data file.
  StoreStatus CheckEntryRecNo(int index, int32_t page, int slot, RecNo recNo);
  // Copies the cached image of a page into PageBuffer, the page the call read last.
  void HoldPage(const PageImage& image);
  // FindByKey and FindByRecNo: descend by the key text of guide, then scan the leaves.
  StoreStatus Locate(int index, const DataRecord& guide, bool byRecNo, RecNo wanted, RecNo* recNo,
                     IndexPosition& position);
  // -- end navigation --

  // -- updates, rebuild, open and close, criteria search --
  // How a WriteThroughJournal went: whether its record was written in place (or tried), and
  // whether its entry may be in the journal (a failed commit whose entry could not be
  // blanked again, or any write that got as far as in place).
  struct JournalWrite {
    bool inPlace = false;
    bool entryLeft = false;
  };
  // The record written at recNo durably: first into the change journal, then in place. A
  // failure in place leaves the journal's entry, which the caller takes back.
  StoreStatus WriteThroughJournal(const DataRecord& record, RecNo recNo, JournalWrite* how = nullptr);
  // Writes every entry of the journal into the data file again, in order, and syncs it: for
  // a journal whose last entries the data file may lack (journalAhead_).
  StoreStatus RewriteFromJournal();
  // Makes every change of the journal durable in the data file and removes the journal,
  // before the data file is written past it (or at a clean close).
  StoreStatus RetireJournal();
  // Writes what a journal left by a run that did not end properly holds into the data file,
  // in order, and removes the journal; *replayed says whether it held any change.
  StoreStatus ReplayJournal(bool* replayed);
  // The number of changes in a journal that a reader finds (it cannot write them).
  StoreStatus PendingJournalChanges(size_t* changes);
  // Writes old back over recNo after a failed change (best effort) so the data file never
  // keeps a half-done record. True when old is durable in the journal after the failed
  // change's entry (the next start then ends with old, whatever the data file holds).
  bool RestoreRecord(RecNo recNo, const DataRecord& old);
  // After a failed append of record recNo: its journal entry blanked and the data file cut
  // back to recNo records. True when both held, so the next start cannot bring it back.
  bool TakeBackAppend(RecNo recNo);
  // Writes WorkRecord over CurrentRecNo durably (through the journal); on failure writes old
  // back, leaves IndexesValid as it was and returns kStatusIoError.
  StoreStatus OverwriteCurrent(const DataRecord& old);
  // Flags the live entry of CurrentRecNo in index deleted, its position left there;
  // *marked is false when the index has no such entry (left alone, IndexesValid cleared).
  StoreStatus RetireCurrentEntry(int index, bool* marked);
  // Takes back a change whose index part failed: old written back over CurrentRecNo,
  // the positions and the entries restored, IndexesValid cleared; returns failed.
  StoreStatus UndoChange(StoreStatus failed, const DataRecord& old,
                         const std::array<IndexPosition, kIndexCount>& positions);
  // Cuts ZANTP.DTA to records * 272 bytes (the changes before made durable, the journal
  // retired), makes that durable and reopens the data file.
  StoreStatus TruncateDataFile(RecNo records);
  // Where each record of the packed data file comes from: (*source)[n] is the RecNo that
  // goes to place n when every deleted record's place, from the end, takes the last live one.
  StoreStatus PackedOrder(std::vector<RecNo>* source);
  // Removes what a pack cut short before its rename left beside the data file.
  void RemoveStalePackFile();
  // The pack of a book with deleted records, in the order source, and the rebuild after it
  // (pack.cpp).
  StoreStatus PackAndRebuild(const std::vector<RecNo>& source);
  // The phases of a rebuild (rebuild.cpp): the cache emptied and the progress begun; the
  // tree built in memory from the records (from records, the whole data file mapped, when
  // given); its file written and the index's state set from it.
  struct IndexBuild;
  StoreStatus BeginRebuild(int index);
  StoreStatus BuildIndex(IndexBuild& build, const uint8_t* records);
  StoreStatus FinishRebuild(int index, IndexBuild& build);
  // RebuildIndex reading the records from records (the whole data file mapped) when given.
  StoreStatus RebuildIndexFrom(int index, const uint8_t* records);
  // Places position on the live entry of CurrentRecNo in index; *found is false (and the
  // position unchanged) when the index has no such entry.
  StoreStatus LocateCurrentEntry(int index, IndexPosition& position, bool* found);
  // kStatusIoError (damaged index) when CurrentRecNo names no record of the data file.
  StoreStatus CheckCurrentRecNo();
  // Opens an index file and sets *bad when it is missing, is shorter than two pages, is not
  // a whole number of pages, or its page 0 names a root outside the file;
  // kStatusIoError when it exists but cannot be opened or read.
  // *validFlag (when given) receives the file's ValidFlag where its page 0 can be read, else
  // -1.
  StoreStatus ExamineIndexFile(int index, bool* bad, int16_t* validFlag = nullptr);
  // The cheap checks of an open (Damage), on the book as LoadIndexHeaders left it, of a data
  // file of dataLength bytes; clears IndexesValid where the indexes cannot be trusted.
  void CheckBookAtOpen(uint64_t dataLength, bool indexesTrusted);
  StoreStatus SyncIndexFile(int index);
  // The start of both opens: the counts cleared and the book's lock taken, exclusive for
  // OpenStore, shared for OpenStoreForReading.
  StoreStatus BeginOpen(bool readOnly);
  // Reads page 0 of both indexes: roots, page counts, DeletedCount and (when trustFlag is
  // set, else 1) IndexesValid from ValidFlag.
  StoreStatus LoadIndexHeaders(bool trustFlag);
  // Measures an opened data file and makes it the store's (TotalCount from its length).
  StoreStatus AdoptDataFile(std::unique_ptr<platform::File> file);
  // Answers an open whose first record cannot be reached: kStatusAbnormalExit, nothing
  // current.
  StoreStatus DistrustIndexes();
  // Lets go of every file, the cache and the lock.
  void CloseFiles();
  // CloseFiles, then status: an open that cannot go on leaves nothing held.
  StoreStatus Refuse(StoreStatus status);
  // The indexes in processing order: every index but the current one, then the current.
  std::array<int, kIndexCount> IndexOrder() const;
  // Takes every live entry of recNo under WorkRecord's keys out of its leaf (best effort):
  // what an append that failed had already entered.
  void WithdrawEntries(RecNo recNo);
  // Places each index's position on the live entry of recNo under CurrentRecord's keys,
  // where there is one.
  void RelocatePositions(RecNo recNo);
  // After a failed update or delete of CurrentRecNo (best effort): flags deleted its live
  // entries under WorkRecord's changed keys and gives it back a live entry under each key
  // of old that has none.
  void RestoreEntries(const DataRecord& old);
  std::array<IndexPosition, kIndexCount> SavedPositions() const;
  void RestorePositions(const std::array<IndexPosition, kIndexCount>& saved);
  // -- end updates --

  platform::FileSystem& fs_;
  std::string folder_;
  StoreUi& ui_;
  bool readOnly_ = false;  // opened by OpenStoreForReading
  // A failed append whose record could not be cut off the data file again: the number of
  // records the file should hold (TotalCount), cut again before the next append and at the
  // close; -1 when nothing is owed.
  RecNo cutOwed_ = -1;
  // A restore whose entry is durable in the journal but did not reach the data file: the
  // journal is written into the data file again before it is removed.
  bool journalAhead_ = false;
  std::unique_ptr<platform::FileLock> lock_;
  std::unique_ptr<DataFile> data_;
  std::unique_ptr<Journal> journal_;
  std::unique_ptr<PageCache> pageCache_;
};

}  // namespace zantp::store
