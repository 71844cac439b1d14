#include "menus/dos_shell.h"

#include <string>

namespace zantp::menus {

namespace {

struct Lending {
  std::string line;    // what the command interpreter runs
  const char* hint;    // a line on the normal screen before it starts, or nullptr
  const char* prompt;  // the prompt after it
};

void Lend(console::Console& console, platform::CommandInterpreter& interpreter, const Lending& lending) {
  console.setborder(0);
  console.setcolors(7, 0);
  console.fullclearwindow();
  console.clearwindow();
  console.showcursor();
  console.setcolors(15, 0);
  console.flushkeys();

  // A program told to end (its terminal gone, or a signal) starts nothing more.
  if (!console.QuitPending()) {
    console.Suspend();
    if (lending.hint != nullptr) console.writenormal((std::string(lending.hint) + "\n").c_str());
    platform::CommandOutcome outcome;
    // Only a program that could not be started is an error: what one that ran did with
    // its exit status is its own affair.
    if (!interpreter.Run(lending.line, &outcome).ok())
      console.writenormal((kErrorExecuting + outcome.name + "\n").c_str());
    console.writenormal(lending.prompt);
    console.readkey();  // the quit event ends it at once, as it ends every wait
    console.writenormal("\n");
    console.Resume();
  }

  console.setcolors(7, 0);
  console.clearwindow();
  console.hidecursor();
}

}  // namespace

void dosshell(console::Console& console, platform::CommandInterpreter& interpreter) {
  Lend(console, interpreter, {kShellLine, kShellHint, kShellPrompt});
}

void runcommand(console::Console& console, platform::CommandInterpreter& interpreter, ActionName action) {
  ActionName line = action.starts_with(kRunPrefix) ? action.substr(kRunPrefix.size()) : action;
  Lend(console, interpreter, {std::string(line), nullptr, kRunPrompt});
}

}  // namespace zantp::menus
