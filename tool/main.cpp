// zantp-tool: checks, imports, exports, reindexes and packs the address book in the
// current folder (or the one given with -C) while the full-screen program is not using it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <string>

#include "tool/input_file.h"
#include "tool/interrupts.h"
#include "tool/tool_commands.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  using namespace zantp;
  CLI::App app{"Maintenance and exchange for the zantp address book in a folder."};
  app.require_subcommand(1, 1);
  std::string folder = ".";
  app.add_option("-C", folder, "Work on the address book in DIR instead of the current folder")
      ->option_text("DIR");

  CLI::App* check = app.add_subcommand("check", "Check the data and index files; exit status 0 only when all holds");
  CLI::App* import = app.add_subcommand(
      "import", "Append the contacts of a vCard file or a CSV file (a contact program's export, or eight columns in "
                "form order), UTF-8");
  std::string importPath;
  tool::ImportOptions importOptions;
  import->add_option("FILE", importPath, "The vCard or CSV file")->required();
  import->add_option("--format", importOptions.format, "Read the file as this, whatever its content suggests")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, tool::ImportFormat>{{"vcard", tool::ImportFormat::kVcard}, {"csv", tool::ImportFormat::kCsv}},
          CLI::ignore_case))
      ->option_text("vcard|csv");
  import->add_option("--map", importOptions.map,
                     "Map a CSV column to a field: COLUMN=FIELD, COLUMN a title of the header row or a number from 1, "
                     "FIELD first, last, address, city, state, zip, telephone or notes; repeat it or separate "
                     "mappings with commas")
      ->option_text("COLUMN=FIELD");
  import->add_flag("--fit", importOptions.fit,
                   "Cut values longer than their field, and spell characters that code page 437 lacks with the "
                   "nearest ones it has, listing every change, instead of refusing the file");
  import->add_flag("--dry-run", importOptions.dryRun,
                   "Check and map the whole file, store nothing, and show what would be stored");
  CLI::App* exportCmd = app.add_subcommand("export", "Write every live record in last-name order to standard output");
  bool csv = false, vcard = false;
  CLI::Option* csvFlag = exportCmd->add_flag("--csv", csv, "as CSV with a header row");
  CLI::Option* vcardFlag = exportCmd->add_flag("--vcard", vcard, "as vCard 4.0 cards");
  csvFlag->excludes(vcardFlag);
  exportCmd->require_option(1);
  CLI::App* find = app.add_subcommand(
      "find", "List the live records in which every TEXT is found (case and accents ignored; a telephone number "
              "also by its digits alone); exit status 0 when one matched, 1 when none did");
  std::vector<std::string> findWords;
  std::string findIndex = "last";
  bool findCsv = false, findVcard = false;
  find->add_option("TEXT", findWords, "The words to find")->required();
  find->add_option("--index", findIndex, "The order of the list: last (last names) or first (first names)")
      ->check(CLI::IsMember({"last", "first"}))
      ->option_text("last|first");
  CLI::Option* findCsvFlag = find->add_flag("--csv", findCsv, "as CSV with a header row, as export writes it");
  CLI::Option* findVcardFlag = find->add_flag("--vcard", findVcard, "as vCard 4.0 cards, as export writes them");
  findCsvFlag->excludes(findVcardFlag);
  CLI::App* duplicates = app.add_subcommand(
      "duplicates", "List groups of live records that are probably the same person (the same name, or the same "
                    "telephone number)");
  CLI::App* reindex = app.add_subcommand("reindex", "Rebuild both index files from the data file");
  CLI::App* pack = app.add_subcommand("pack", "Remove the deleted records and rebuild both index files");

  CLI11_PARSE(app, argc, argv);

  platform::FileSystem& fs = platform::PosixFileSystem();
  if (check->parsed()) return tool::RunCheck(fs, folder, std::cout, std::cerr);
  if (find->parsed())
    return tool::RunFind(fs, folder, findWords, findIndex == "first" ? 1 : 0,
                         findCsv ? tool::FindFormat::kCsv : findVcard ? tool::FindFormat::kVcard : tool::FindFormat::kLines,
                         std::cout, std::cerr);
  if (duplicates->parsed()) return tool::RunDuplicates(fs, folder, std::cout, std::cerr);
  if (exportCmd->parsed())
    return tool::RunExport(fs, folder, vcard ? tool::ExportFormat::kVcard : tool::ExportFormat::kCsv, std::cout,
                           std::cerr);

  // Long work that changes the book stops at the next record when interrupted, and closes
  // the book; the exit status then tells the shell which signal it was.
  tool::CatchInterrupts();
  const tool::StopCheck stop = [] { return tool::InterruptSignal() != 0; };
  int status = 2;
  if (reindex->parsed()) status = tool::RunReindex(fs, folder, std::cout, std::cerr, stop);
  if (pack->parsed()) status = tool::RunPack(fs, folder, std::cout, std::cerr, stop);
  if (import->parsed()) {
    tool::InputFile input;
    std::string why;
    if (!tool::OpenInputFile(importPath, &input, &why)) {
      std::cerr << why << '\n';
      return 1;
    }
    status = tool::RunImport(fs, folder, input.text(), importPath, std::cout, std::cerr, stop, importOptions);
    if (input.Faulted()) {
      std::cerr << importPath << ": a part of it could not be read (it was cut shorter while it was imported, or the "
                              "disk failed); run \"zantp-tool check\" and look at what was imported.\n";
      status = 1;
    }
  }
  if (status != 0 && tool::InterruptSignal() != 0) return 128 + tool::InterruptSignal();
  return status;
}
