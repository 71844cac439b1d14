// The store's side: the index work of a rebuild, an ordered walk and fast finds, on the
// operating system's files.
#include <cstdio>
#include <cstdlib>


#include "bench/runs.h"
#include "platform/file.h"
#include "store/store.h"
#include "store/store_ui.h"

namespace zantp::bench {

namespace {

// The status is passed through to the caller's test. The store comes by reference, so LastError is
// read after the call that made st has finished.
bool Ok(store::StoreStatus st, const store::Store& s, const char* what) {
  if (st == store::kStatusOk) return true;
  std::fprintf(stderr, "zantp: %s failed (%d): %s\n", what, st, s.LastError.c_str());
  return false;
}

}  // namespace

Figures RunZantp(const Book& book, const std::string& folder) {
  store::NullStoreUi ui;
  store::Store s(platform::PosixFileSystem(), folder, ui);
  s.InitStore();
  const auto n = static_cast<store::RecNo>(book.records.size());
  Figures figures;

  // As a rebuild does it: one index after the other, each started empty, then every key
  // of the book into it and a flush.
  {
    Stopwatch watch;
    double flushing = 0;
    store::IndexPosition pos;
    for (int i = 0; i < store::kIndexCount; ++i) {
      // Root and last page are both 0 to match the blank page 0 written next, which is the empty
      // tree that the first InsertKey meets.
      s.Indexes[i].root = 0;
      s.Indexes[i].lastPage = 0;
      if (!Ok(s.RecreateIndexFile(i), s, "RecreateIndexFile") || !Ok(s.WritePage(i, 0, store::PageImage{}), s, "WritePage"))
        return {};
      for (store::RecNo r = 0; r < n; ++r) {
        // InsertKey is passed no key text, only the index and record number, so the record has to
        // be in WorkRecord before the call. The copy counts in the row's time.
        s.WorkRecord = book.records[static_cast<size_t>(r)];
        if (!Ok(s.InsertKey(i, r, pos), s, "InsertKey")) return {};
      }
      Stopwatch flush;
      if (!Ok(s.FlushPages(false), s, "FlushPages")) return {};
      // Summed over the indexes for the detail line only; the row's own figure includes the
      // flushes.
      flushing += flush.Seconds();
    }
    figures.push_back({kRowInsert, "s", watch.Seconds()});
    if (std::getenv("ZANTP_BENCH_DETAIL"))
      std::fprintf(stderr, "zantp: inserts %.3f s, flushes %.3f s, %zu pages cached\n", watch.Seconds() - flushing,
                   flushing, s.CachedPages());
  }
  // This function appends no records, so both counts are set by hand to match the n keys in each
  // index.
  s.TotalCount = s.ActiveCount = n;

  {
    store::RecNo recNo = 0;
    store::IndexPosition pos;
    Stopwatch watch;
    long steps = 0;
    if (!Ok(s.FirstEntry(0, recNo, pos), s, "FirstEntry")) return {};
    // FirstEntry already stands on the first entry, so a full walk of 1000 records takes 999
    // steps. Any status but Ok ends the loop, an error as well as the end of the index; the count
    // below tells an early stop.
    for (store::StoreStatus st; (st = s.NextEntry(0, recNo, pos)) == store::kStatusOk;) ++steps;
    double seconds = watch.Seconds();
    if (steps != n - 1) std::fprintf(stderr, "zantp: walked %ld steps of %d\n", steps + 1, n);
    figures.push_back({kRowWalk, "ns/step", seconds * 1e9 / static_cast<double>(steps)});
  }

  {
    store::RecNo recNo = 0;
    long missed = 0;
    Stopwatch watch;
    for (const auto& [index, text] : book.prefixes) {
      // Clears what the search before left, as the two indexes search by different fields.
      s.WorkRecord.ClearFields();
      // Index 0 is ordered by field 2 and index 1 by field 1.
      s.WorkRecord.SetField(index == 0 ? 2 : 1, text.c_str());
      // A copy, so the search moves pos and not the position kept in Indexes.
      store::IndexPosition pos = s.Indexes[index].position;
      if (s.FindByKey(index, recNo, pos) != store::kStatusOk) ++missed;
    }
    double seconds = watch.Seconds();
    if (missed) std::fprintf(stderr, "zantp: %ld prefixes not found\n", missed);
    figures.push_back({kRowLookup, "us/lookup", seconds * 1e6 / static_cast<double>(book.prefixes.size())});
  }
  return figures;
}

}  // namespace zantp::bench
