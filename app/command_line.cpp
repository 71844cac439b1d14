/*
 * Turns the argument list into a decision to run or to end with a status, sending help and version
 * text to one stream and errors to the other.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

namespace zantp::app {

namespace {

constexpr const char* kUsage = "usage: zantp [--help | --version]";

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"zantp: a full-screen name, address and telephone book for the terminal.", "zantp"};
  app.set_version_flag("--version", "zantp " ZANTP_VERSION);
  app.footer(
      "Start it in the folder that holds the address book (ZANTP.DTA, I1ZANTP.INX and\n"
      "I2ZANTP.INX); in an empty folder it starts a new one. Alt-X saves and ends it.");
  // CLI11 reports help and version as exceptions derived from ParseError, so their handlers must
  // stand before the general one.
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
  return {};
}

}  // namespace zantp::app
