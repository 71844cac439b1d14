/*
 * Parses the arguments with CLI11, which reports help, version and bad arguments by throwing; each
 * exception is caught here and becomes text on one of the two given streams plus an exit status.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

namespace zantp::app {

namespace {

constexpr const char* kUsage = "usage: zantp [--no-mouse] [--help | --version]";

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"zantp: a full-screen name, address and telephone book for the terminal.", "zantp"};
  app.set_version_flag("--version", "zantp " ZANTP_VERSION);
  bool noMouse = false;
  app.add_flag("--no-mouse", noMouse,
               "Leave the mouse to the terminal");
  app.footer(
      "Start it in the folder that holds the address book (ZANTP.DTA, I1ZANTP.INX and\n"
      "I2ZANTP.INX); in an empty folder it starts a new one. Alt-X saves and ends it.\n"
      "It needs a terminal of at least 80 columns by 24 rows. It shows the PC's own\n"
      "colours (24-bit colour) where the terminal says it takes them (COLORTERM set to\n"
      "truecolor or 24bit, or RGB or Tc in its terminfo), else the terminal's sixteen\n"
      "colours; ZANTP_COLOR=truecolor or ZANTP_COLOR=16 in the environment forces one\n"
      "or the other.");
  // CLI11 derives CallForHelp and CallForVersion from ParseError, so their handlers must stay
  // ahead of the general one; otherwise --help would end with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {false, 0};
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return {false, 0};
  } catch (const CLI::ParseError& e) {
    err << "zantp: " << e.what() << " (" << kUsage << ")\n";
    return {false, 2};
  }
  // A successful parse keeps the defaults run = true and status = 0; only the mouse setting
  // depends on the flag.
  CommandLine line;
  line.mouse = !noMouse;
  return line;
}

}  // namespace zantp::app
