// zantp-tool: checks, imports, exports, reindexes and packs the address book in the
// current folder (or the one given with -C) while the full-screen program is not using it.
#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <cctype>
#include <iostream>
#include <map>
#include <string>

#include "tool/input_file.h"
#include "tool/interrupts.h"
#include "tool/line_prefix.h"
#include "tool/tool_commands.h"
#include "platform/file.h"

namespace {

// Ends the messages about a missing or unknown command, where CLI11's own sentence is not used.
constexpr const char* kMoreHelp = "(\"zantp-tool --help\" lists the commands)";

// The message of a command line that cannot be taken: the unknown word when no command was
// found, CLI11's own sentence otherwise.
std::string UsageError(const CLI::App& app, const CLI::ParseError& e) {
  // The filter accepts every subcommand, so the loop sees those that were not given too, and
  // parsed() tells them apart.
  bool commandGiven = false;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    commandGiven = commandGiven || sub->parsed();
  // RequiredError alone does not decide: "import" without its FILE raises it as well, and there
  // CLI11's sentence names what is missing. Only when no command was parsed is the message made
  // here.
  if (commandGiven || e.get_name() != "RequiredError") return e.what();
  const std::vector<std::string> extra = app.remaining();
  if (extra.empty()) return std::string("a command is required ") + kMoreHelp;
  // CLI11 checks for the required command before it complains of leftover words, so a mistyped
  // command arrives as a missing one and the word itself is in remaining(). "chekc" gives unknown
  // command "chekc", and "--chek" gives unknown option "--chek".
  const char* what = extra.front().starts_with("-") ? "unknown option" : "unknown command";
  return std::string(what) + " \"" + extra.front() + "\" " + kMoreHelp;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zantp;
  // Every message on standard error begins with the program's name.
  tool::LinePrefixBuf errLines(std::cerr.rdbuf(), "zantp-tool: ");
  // Messages must go to err, not std::cerr, to get the prefix. errLines is declared first and so
  // outlives this stream.
  std::ostream err(&errLines);
  CLI::App app{"Maintenance and exchange for the zantp address book in a folder.", "zantp-tool"};
  app.set_version_flag("--version", "zantp-tool " ZANTP_VERSION);
  // Exactly one command is accepted, so of the parsed() tests below just one holds.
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
  import->add_option("FILE", importPath, "The vCard or CSV file; - reads standard input")->required();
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
  import->add_flag("--no-header", importOptions.noHeader,
                   "The first row of a CSV file is a contact, not the columns' titles (map columns by number)");
  // Kept as text because "tab" is a word; it becomes a single character only once the import runs.
  // Empty means that the option was not given.
  std::string separator;
  import->add_option("--separator", separator,
                     "The character between the fields of a CSV file (\",\", \";\", \"tab\"); without it a first line "
                     "with more semicolons than commas means \";\"")
      ->check([](const std::string& s) -> std::string {
        // Accepts printable ASCII from 0x20 to 0x7E except letters, digits and the double quote,
        // which CSV needs for quoting. ";" passes; "a" and ";;" do not, nor does a raw tab
        // character, which has to be written as "tab". The casts keep bytes above 0x7F from
        // reaching isalnum as negative numbers.
        if (s == "tab" || (s.size() == 1 && s[0] != '"' && static_cast<unsigned char>(s[0]) >= 0x20 &&
                           static_cast<unsigned char>(s[0]) < 0x7F && !std::isalnum(static_cast<unsigned char>(s[0]))))
          return "";
        // For CLI11 a text returned from a check is the error message, and an empty one means that
        // the value is accepted.
        return "--separator takes one character that is not a letter, a digit or a double quote, or \"tab\"";
      })
      ->option_text("C");
  import->add_flag("--skip-bad", importOptions.skipBad,
                   "Store the sound cards or rows of a file that has broken or refused ones, naming each one "
                   "skipped with its line and cause; exit status 3 when any was skipped");
  import->add_flag("--dry-run", importOptions.dryRun,
                   "Check and map the whole file, store nothing, and show what would be stored");
  CLI::App* exportCmd = app.add_subcommand("export", "Write every live record in last-name order to standard output");
  bool csv = false, vcard = false;
  std::string vdir;
  CLI::Option* csvFlag = exportCmd->add_flag("--csv", csv, "as CSV with a header row");
  CLI::Option* vcardFlag = exportCmd->add_flag("--vcard", vcard, "as vCard 3.0 cards");
  CLI::Option* vdirOption = exportCmd->add_option(
      "--vdir", vdir, "as one vCard file a record in folder DIR (made when missing), named by its UID, as khard and "
                      "vdirsyncer read them; removes only the files it wrote itself");
  vdirOption->option_text("DIR");
  csvFlag->excludes(vcardFlag);
  vdirOption->excludes(csvFlag)->excludes(vcardFlag);
  // Exactly one of the three forms has to be given. The choice between vCard and CSV at the end
  // relies on this: without --vcard and --vdir it takes CSV.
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
  CLI::Option* findVcardFlag = find->add_flag("--vcard", findVcard, "as vCard 3.0 cards, as export writes them");
  // With neither flag, find prints its own plain list instead.
  findCsvFlag->excludes(findVcardFlag);
  CLI::App* duplicates = app.add_subcommand(
      "duplicates", "List groups of live records that are probably the same person (the same name, or the same "
                    "telephone number)");
  CLI::App* reindex = app.add_subcommand("reindex", "Rebuild both index files from the data file");
  CLI::App* pack = app.add_subcommand("pack", "Remove the deleted records and rebuild both index files");
  CLI::App* sync = app.add_subcommand(
      "sync", "Bring the book and the vdir DIR (a folder of one card file a contact) into step both ways since "
              "the last sync; exit status 4 when conflicts or unreadable cards are listed");
  std::string syncDir;
  bool syncDryRun = false;
  sync->add_option("DIR", syncDir, "The vdir (made when missing)")->required();
  sync->add_flag("--dry-run", syncDryRun, "list what would change on each side, and change nothing");

  // A command line that cannot be taken ends with status 2, as other commands' usage errors
  // do; find keeps 2 for its own failures too.
  try {
    // The help and version requests are exceptions derived from ParseError, so their handlers must
    // stand before the general one; after it they would end as usage errors with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << '\n';
    return 0;
  } catch (const CLI::ParseError& e) {
    err << UsageError(app, e) << std::endl;
    return 2;
  }

  platform::FileSystem& fs = platform::PosixFileSystem();
  // The commands that return from here on down to export run before CatchInterrupts, so Ctrl-C
  // ends them at once, as usual.
  if (check->parsed()) return tool::RunCheck(fs, folder, std::cout, err);
  if (find->parsed())
    return tool::RunFind(fs, folder, findWords, findIndex == "first" ? 1 : 0,
                         findCsv ? tool::FindFormat::kCsv : findVcard ? tool::FindFormat::kVcard : tool::FindFormat::kLines,
                         std::cout, err);
  if (duplicates->parsed()) return tool::RunDuplicates(fs, folder, std::cout, err);
  if (exportCmd->parsed() && !vdir.empty())
    return tool::RunExportVdir(fs, folder, vdir, std::cout, err, [&]() -> std::string {
      // Passed as a callback, so that RunExportVdir decides when the folder is made. It returns
      // the cause of a failure, or an empty text when the folder was made or the name already
      // existed. mkdir makes only the last part of the path: for "a/b", "a" must exist.
      return ::mkdir(vdir.c_str(), 0777) != 0 && errno != EEXIST ? std::strerror(errno) : "";
    });
  if (exportCmd->parsed())
    return tool::RunExport(fs, folder, vcard ? tool::ExportFormat::kVcard : tool::ExportFormat::kCsv, std::cout,
                           err);

  // Long work that changes the book stops at the next record when interrupted, and closes
  // the book; the exit status then tells the shell which signal it was.
  tool::CatchInterrupts();
  // The work asks this between its steps. The handler only stores a number, and all closing of
  // files is left to the normal path through the code.
  const tool::StopCheck stop = [] { return tool::InterruptSignal() != 0; };
  // One of the four commands below replaces this value.
  int status = 2;
  if (reindex->parsed()) status = tool::RunReindex(fs, folder, std::cout, err, stop);
  if (pack->parsed()) status = tool::RunPack(fs, folder, std::cout, err, stop);
  if (sync->parsed()) {
    // A dry run must change nothing, so it does not make the folder either.
    if (!syncDryRun && ::mkdir(syncDir.c_str(), 0777) != 0 && errno != EEXIST) {
      err << syncDir << ": the folder cannot be made: " << std::strerror(errno) << std::endl;
      return 1;
    }
    // The state names the folder by its whole path, so that the same folder is known
    // whichever way it is named.
    char* real = ::realpath(syncDir.c_str(), nullptr);
    // A dry run on a folder that does not exist ends here with status 1, since realpath resolves
    // only what exists.
    if (real == nullptr) {
      err << syncDir << ": " << std::strerror(errno) << std::endl;
      return 1;
    }
    // realpath allocated the result with malloc, so it is copied into a string and then released
    // with free.
    const std::string vdirPath = real;
    std::free(real);
    status = tool::RunSync(fs, folder, vdirPath, syncDryRun, std::cout, err, stop);
  }
  if (import->parsed()) {
    // After the check on the option, "tab" is the only value longer than one character, so taking
    // the first character loses nothing. Without the option, importOptions keeps its own default.
    if (!separator.empty()) importOptions.separator = separator == "tab" ? '\t' : separator[0];
    tool::InputFile input;
    std::string why;
    // The text in why already names the file, so nothing is put before it.
    if (!tool::OpenInputFile(importPath, &input, &why)) {
      err << why << std::endl;
      return 1;
    }
    // input.text() is a view into input, which therefore has to stay alive until the import
    // returns.
    status = tool::RunImport(fs, folder, input.text(), input.name(), std::cout, err, stop, importOptions);
    // Can be asked only now, because a mapped file is read while the import goes through it.
    // Unreadable parts look like NUL bytes to the importer, so its own status may be 0 and is
    // replaced by 1.
    if (input.Faulted()) {
      err << input.name() << ": a part of it could not be read (it was cut shorter while it was imported, or the "
                              "disk failed); run \"zantp-tool check\" and look at what was imported.\n";
      status = 1;
    }
  }
  // The shell's convention for a signal: SIGINT (2) gives 130 and SIGTERM (15) gives 143. Work
  // that still finished with 0 keeps its 0, even when a signal was caught near its end.
  if (status != 0 && tool::InterruptSignal() != 0) return 128 + tool::InterruptSignal();
  return status;
}
