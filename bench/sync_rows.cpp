// The sync rows: `zantp-tool sync` of a book of 10,000 records with a vdir, whatever the size of
// the table's book. The records are the first 10,000 of a generated book and the cards its next
// 10,000 as a phone's export writes them (BookVcard), one file a card: other people, so the
// first sync adds every card to the book and every record to the folder.
//
// "sync 10k, everything new" is set beside the same work done by the commands that move a book
// one way each, timed in turns with it (the fastest of five each): `export --vdir` of the same
// 10,000 records into a folder that holds the same 10,000 card files as the sync's (which it
// leaves alone), then `import` of the same 10,000 cards as one .vcf file into a book holding
// the same 10,000 records. Both make the same things durable: each card
// file written beside, fsynced and renamed into its place, and the records appended in long
// writes, the data file synced once, both indexes built once. The sync also writes its state
// (synced, renamed, the folders synced), which is its own work.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/store_ops.h"

namespace zantp::bench {

namespace {

constexpr size_t kSyncRecords = 10000;

// A timed run that must exit with 0; false, with the row's failed line added, when it does not.
bool Ran(Figures& figures, const char* row, const std::vector<std::string>& args, ProcessRun* run) {
  *run = RunProcess(args, "");
  if (run->status == 0) return true;
  Failed(figures, row, std::filesystem::path(args[0]).filename().string() + " " + args[3] + " exited with " +
                           std::to_string(run->status));
  return false;
}

size_t CardFiles(const std::string& folder) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() == ".vcf";
  return n;
}

Figure Median(Figures runs) {
  std::sort(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.value < b.value; });
  return runs[runs.size() / 2];
}

Figure Fastest(const Figures& runs) {
  return *std::min_element(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.value < b.value; });
}

}  // namespace

Figures RunSyncRows(const std::string& folder) {
#ifdef ZANTP_TOOL_PATH
  const Book all = MakeBook(static_cast<int32_t>(2 * kSyncRecords), 0, 1987);
  Book records, cards;
  records.records.assign(all.records.begin(), all.records.begin() + kSyncRecords);
  cards.records.assign(all.records.begin() + kSyncRecords, all.records.end());
  const std::string tool = ZANTP_TOOL_PATH, csv = folder + "/records.csv", vcf = folder + "/cards.vcf";
  WriteInputFile(csv, BookCsv(records));
  WriteInputFile(vcf, BookVcard(cards));
  Figures out;
  ProcessRun run;

  // Each side five times, in turns (the one that goes first changing), each on folders of its
  // own: the fastest of each, as the time of 10,000 fsyncs on a shared disk varies with what
  // else it does (in one run, the export took 2.5 to 2.8 s three times and 5.7 to 6.2 s twice,
  // while the sync took 2.6 to 2.9 s).
  Figures syncs, pairs;
  for (int turn = 0; turn < 5; ++turn) {
    const std::string at = folder + "/" + std::to_string(turn);
    const std::string syncBook = at + "/sync-book", syncCards = at + "/sync-cards";
    const std::string pairBook = at + "/pair-book", pairCards = at + "/pair-cards";
    for (const std::string& dir : {syncBook, syncCards, pairBook, pairCards}) std::filesystem::create_directories(dir);
    for (const std::string& book : {syncBook, pairBook})
      if (!Ran(out, kRowSyncNew, {tool, "-C", book, "import", csv}, &run)) return out;
    // The export's folder holds the same files as the sync's, as adding a file to a folder of
    // 10,000 costs less than to one just made (its entries' blocks are there).
    for (size_t i = 0; i < cards.records.size(); ++i) {
      Book one;
      one.records = {cards.records[i]};
      const std::string card = BookVcard(one), name = "/card-" + std::to_string(i) + ".vcf";
      WriteInputFile(syncCards + name, card);
      WriteInputFile(pairCards + name, card);
    }
    for (int side = 0; side < 2; ++side) {
      ::sync();
      if ((side + turn) % 2 == 0) {
        if (!Timed(syncs, kRowSyncNew, {tool, "-C", syncBook, "sync", syncCards})) {
          out.push_back(syncs.back());
          return out;
        }
        continue;
      }
      // The export leaves the files it did not write alone; it must have written all of its own.
      ProcessRun exported, imported;
      if (!Ran(out, kRowVdirExportImport, {tool, "-C", pairBook, "export", "--vdir", pairCards}, &exported) ||
          !Ran(out, kRowVdirExportImport, {tool, "-C", pairBook, "import", vcf}, &imported))
        return out;
      if (const size_t n = CardFiles(pairCards); n != 2 * kSyncRecords) {
        Failed(out, kRowVdirExportImport, "the export left " + std::to_string(n) + " card files, not " +
                                              std::to_string(2 * kSyncRecords));
        return out;
      }
      pairs.push_back({kRowVdirExportImport, "s", exported.seconds + imported.seconds,
                       std::max(exported.peakAnonMb, imported.peakAnonMb)});
    }
    std::filesystem::remove_all(at);
  }
  out.push_back(Fastest(syncs));
  out.push_back(Fastest(pairs));

  // A second sync of a book and its vdir: the median of five.
  const std::string stillBook = folder + "/still-book", stillCards = folder + "/still-cards";
  std::filesystem::create_directories(stillBook);
  std::filesystem::create_directories(stillCards);
  if (!Ran(out, kRowSyncUnchanged, {tool, "-C", stillBook, "import", csv}, &run) ||
      !Ran(out, kRowSyncUnchanged, {tool, "-C", stillBook, "sync", stillCards}, &run))
    return out;
  ::sync();
  Figures runs;
  for (int i = 0; i < 5; ++i)
    if (!Timed(runs, kRowSyncUnchanged, {tool, "-C", stillBook, "sync", stillCards})) {
      out.push_back(runs.back());
      return out;
    }
  out.push_back(Median(runs));
  return out;
#else
  (void)folder;
  std::fprintf(stderr, "zantp-tool was not built: no sync rows\n");
  return {};
#endif
}

}  // namespace zantp::bench
