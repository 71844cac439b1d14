// The checks of an open that cost no more than a walk along the leaves of each index: what
// they find wrong is named (Store::Damage), and where the indexes cannot be trusted the book
// opens as after an abnormal end, so that the reindex that the start then recommends puts
// it right. A book whose files are torn or mixed up otherwise opens without a word, and the
// damage shows only later, at a move.
#include <array>
#include <string>

#include "store/store.h"

namespace zantp::store {

namespace {

std::string Records(int64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

}  // namespace

void Store::CheckBookAtOpen(uint64_t dataLength, bool indexesTrusted) {
  const std::string data = Path(kDataFileName);
  // A write cut short at the end: the next record added is written over the part.
  if (const uint64_t part = dataLength % kRecordSize; part != 0)
    Damage.push_back(data + " ends inside record " + std::to_string(TotalCount) + " (" + std::to_string(part) + " of its " +
                     std::to_string(kRecordSize) + " bytes)");
  if (!indexesTrusted) return;
  // LoadIndexHeaders distrusts a deleted count that the data file cannot hold.
  if (IndexesValid == 0) {
    Damage.push_back(Path(Indexes[0].fileName) + " counts " + std::to_string(PageBuffer.StoredDeletedCount()) +
                     " deleted records, " + data + " holds " + std::to_string(TotalCount));
    return;
  }
  const int32_t active = TotalCount - DeletedCount;
  std::array<int64_t, kIndexCount> live{}, beyond{};
  for (int index = 0; index < kIndexCount; ++index) {
    const IndexDef& def = Indexes[index];
    if (def.root <= 0) continue;  // an empty tree
    int32_t hops = 0;
    for (int32_t page = 1;;) {
      StoreStatus st = kStatusOk;
      const PageImage* p = LeafPage(index, page, &st);
      if (p == nullptr) {
        Damage.push_back(LastError);
        IndexesValid = 0;
        return;
      }
      for (int slot = 0; slot < p->Count(); ++slot) {
        const uint8_t* e = p->Entry(def.entrySize, slot);
        const RecNo recNo = EntryRecNo(e);
        if (recNo < 0 || recNo >= TotalCount) {
          ++beyond[index];
        } else if (EntryDeleted(e) == 0) {
          ++live[index];
        }
      }
      if (p->Next() <= 0) break;
      if (++hops > def.lastPage) {
        Damage.push_back(Path(def.fileName) + ": the chain of its leaves goes round in a loop");
        IndexesValid = 0;
        return;
      }
      page = p->Next();
    }
  }
  bool trusted = true;
  // Both indexes agree on the live records, and only the stored deleted count does not.
  const bool countOnly = beyond[0] == 0 && beyond[1] == 0 && live[0] == live[1] && live[0] != active;
  if (countOnly) {
    Damage.push_back(Path(Indexes[0].fileName) + " counts " + std::to_string(DeletedCount) + " deleted records, its entries " +
                     std::to_string(TotalCount - live[0]));
    trusted = false;
  }
  for (int index = 0; index < kIndexCount && !countOnly; ++index) {
    const std::string file = Path(Indexes[index].fileName);
    if (beyond[index] > 0 || live[index] != active) trusted = false;
    if (beyond[index] > 0) {
      Damage.push_back(file + " names " + Records(beyond[index]) + " past the end of " + data);
    } else if (live[index] != active) {
      Damage.push_back(file + " names " + std::to_string(live[index]) + " live records, " + data + " holds " +
                       std::to_string(active));
    }
  }
  if (!trusted) IndexesValid = 0;
}

}  // namespace zantp::store
