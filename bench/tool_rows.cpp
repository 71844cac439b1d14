// The vCard file is a phone's export of the book: N, FN, ADR;TYPE=HOME and TEL;TYPE=CELL, one
// 3.0 card a record.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bench/store_ops.h"

namespace zantp::bench {

namespace {

// Backslash, comma and semicolon get a backslash before them, as a vCard parser would otherwise
// take the last two as separators: "Oak St, 5; rear" becomes "Oak St\, 5\; rear". The field goes
// through WholeCharacters first, so a name cut inside a UTF-8 character leaves no broken bytes in
// the card.
std::string Escaped(const char* field) {
  std::string out;
  for (char c : WholeCharacters(field)) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string BookVcard(const Book& book) {
  std::string out;
  // An estimate of bytes a card, to spare reallocations; longer cards still fit, as the string
  // grows.
  out.reserve(book.records.size() * 140);
  for (const store::DataRecord& r : book.records) {
    const std::string first = Escaped(r.Field(1)), last = Escaped(r.Field(2));
    // N puts the family name first and leaves three components empty, while FN is in reading
    // order. The separators are added after Escaped has run, so they stay unescaped.
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\n";
    // Two empty components (post office box, extended address) come before the street, and three
    // (region, postal code, country) after the city.
    out += "ADR;TYPE=HOME:;;" + Escaped(r.Field(3)) + ";" + Escaped(r.Field(4)) + ";;;\r\n";
    out += "TEL;TYPE=CELL:" + Escaped(r.Field(7)) + "\r\nEND:VCARD\r\n";
  }
  return out;
}

Figures RunToolRows(const Book& book, const std::string& csvPath, const std::string& folder) {
#ifdef ZANTP_TOOL_PATH
  const std::string vcf = folder + "/book.vcf", dir = folder + "/book", csvDir = folder + "/csv";
  WriteInputFile(vcf, BookVcard(book));
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(csvDir);
  const std::string tool = ZANTP_TOOL_PATH;
  Figures out;
  // This import has a folder of its own, so that the vCard import below also starts from an empty
  // one.
  if (!Timed(out, kRowImportCsvBeside, {tool, "-C", csvDir, "import", csvPath})) return out;
  // A run that fails leaves a line that says so in the table, and the rows after it out.
  for (const auto& [row, args, status] : {
           // The order matters: the import fills dir, which duplicates and find then read. The
           // last value is the exit status that Timed expects.
           std::tuple{kRowImportVcard, std::vector<std::string>{"import", vcf}, 0},
           std::tuple{kRowDuplicates, std::vector<std::string>{"duplicates"}, 0},
           std::tuple{kRowFind, std::vector<std::string>{"find", "Shelbyville"}, 1},  // none, as grep says
       }) {
    std::vector<std::string> command = {tool, "-C", dir};
    command.insert(command.end(), args.begin(), args.end());
    if (!Timed(out, row, command, status)) return out;
  }
  Book small;
  // A book of 40 records gives 40 here, so the range never runs past the end.
  small.records.assign(book.records.begin(), book.records.begin() + std::min<size_t>(100, book.records.size()));
  const std::string smallCsv = folder + "/small.csv", smallDir = folder + "/small";
  WriteInputFile(smallCsv, BookCsv(small));
  std::filesystem::create_directories(smallDir);
  Figures untimed;
  if (!Timed(untimed, kRowFindSmall, {tool, "-C", smallDir, "import", smallCsv})) {
    // Timed has already added the failed line to untimed, so it is copied to the table; a
    // successful import is left out of it.
    out.push_back(untimed.back());
    return out;
  }
  Figures runs;
  for (int i = 0; i < 21; ++i) {
    if (!Timed(runs, kRowFindSmall, {tool, "-C", smallDir, "find", "Shelbyville"}, 1)) {
      out.push_back(runs.back());
      return out;
    }
  }
  out.push_back(*std::min_element(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.value < b.value; }));
  return out;
#else
  (void)book;
  (void)csvPath;
  (void)folder;
  std::fprintf(stderr, "zantp-tool was not built: no tool rows\n");
  return {};
#endif
}

}  // namespace zantp::bench
