// zantp-tool: checks, imports, exports, reindexes and packs the address book in the
// current folder (or the one given with -C) while the full-screen program is not using it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "app/tool/input_file.h"
#include "app/tool/interrupts.h"
#include "app/tool/tool_commands.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  using namespace zantp;
  CLI::App app{"Maintenance and exchange for the zantp address book in a folder."};
  app.require_subcommand(1, 1);
  std::string folder = ".";
  app.add_option("-C", folder, "Work on the address book in DIR instead of the current folder")
      ->option_text("DIR");

  CLI::App* check = app.add_subcommand("check", "Check the data and index files; exit status 0 only when all holds");
  CLI::App* import = app.add_subcommand("import", "Append the rows of a CSV file (UTF-8, eight columns in form order)");
  std::string csvPath;
  import->add_option("FILE", csvPath, "The CSV file")->required();
  CLI::App* exportCmd = app.add_subcommand("export", "Write every live record in last-name order to standard output");
  bool csv = false, vcard = false;
  CLI::Option* csvFlag = exportCmd->add_flag("--csv", csv, "as CSV with a header row");
  CLI::Option* vcardFlag = exportCmd->add_flag("--vcard", vcard, "as vCard 4.0 cards");
  csvFlag->excludes(vcardFlag);
  exportCmd->require_option(1);
  CLI::App* reindex = app.add_subcommand("reindex", "Rebuild both index files from the data file");
  CLI::App* pack = app.add_subcommand("pack", "Remove the deleted records and rebuild both index files");

  CLI11_PARSE(app, argc, argv);

  platform::FileSystem& fs = platform::PosixFileSystem();
  if (check->parsed()) return tool::RunCheck(fs, folder, std::cout, std::cerr);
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
    if (!tool::OpenInputFile(csvPath, &input, &why)) {
      std::cerr << why << '\n';
      return 1;
    }
    status = tool::RunImport(fs, folder, input.text(), csvPath, std::cout, std::cerr, stop);
    if (input.Faulted()) {
      std::cerr << csvPath << ": a part of it could not be read (it was cut shorter while it was imported, or the "
                              "disk failed); run \"zantp-tool check\" and look at what was imported.\n";
      status = 1;
    }
  }
  if (status != 0 && tool::InterruptSignal() != 0) return 128 + tool::InterruptSignal();
  return status;
}
