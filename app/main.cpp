// zantp: the full-screen name, address and telephone book. It works on the address book in
// the folder it is started in (ZANTP.DTA, I1ZANTP.INX, I2ZANTP.INX, created when missing)
// and takes no arguments but --no-mouse, --help and --version.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/shell.h"
#include "commands/console_store_ui.h"
#include "console/console.h"
#include "platform/file.h"
#include "platform/program_folder.h"
#include "platform/terminal_device.h"
#include "store/store.h"

int main(int argc, char** argv) {
  using namespace zantp;
  const app::CommandLine line = app::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!line.run) return line.status;

  int status = 0;
  std::string farewell;
  {
    platform::TerminalDevice device(platform::TerminalOptions{.mouse = line.mouse});
    // What the console says when the terminal cannot be used goes to standard error.
    console::Console console(device, stderr);
    commands::ConsoleStoreUi ui(console);
    store::Store store(platform::PosixFileSystem(), ".", ui);
    app::Shell shell(console, store, app::DataFolder(platform::ProgramFolder()));
    status = shell.Run();
    farewell = shell.Farewell();
  }
  // The terminal is the user's again: say why the program ended early, if it did.
  if (!farewell.empty()) std::fprintf(stderr, "%s\n", farewell.c_str());
  return status;
}
