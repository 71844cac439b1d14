// The two commands that lend the terminal to the system for a while: the shell escape
// ("DosShell": the user's interactive shell) and a command line ("Run DIR"). Each hands
// the terminal over with the console's Suspend, so that the command, its output, the
// "Error executing " line and the prompt are on the terminal's normal screen; the key that
// answers the prompt is read there, and only then does Resume bring the program back.
//
// On return the screen in memory is blank in light grey on black, the border black and the
// cursor hidden; the caller draws the form again (the dispatcher clears FormShown) and the
// next menu choice draws the menus. Keys typed ahead are dropped before the command runs;
// once the quit event is pending nothing is run and nothing is waited for.
#pragma once

#include "console/console.h"
#include "menus/action_name.h"
#include "platform/command_interpreter.h"

namespace zantp::menus {

inline constexpr char kErrorExecuting[] = "Error executing ";
inline constexpr char kShellPrompt[] = "Press any key to continue...";
inline constexpr char kRunPrompt[] = "Press any key to continue ... ";
inline constexpr char kShellHint[] = "Type exit to come back to zantp.";
// The line that starts the user's shell, as the command interpreter knows it.
inline constexpr char kShellLine[] = "command";
// An ActionName that begins with this runs the rest as a command line.
inline constexpr ActionName kRunPrefix = "Run ";

// Starts the user's shell and waits until it ends.
void dosshell(console::Console& console, platform::CommandInterpreter& interpreter);

// Runs the command line that follows "Run " in the action ("Run DIR" runs "DIR").
void runcommand(console::Console& console, platform::CommandInterpreter& interpreter, ActionName action);

}  // namespace zantp::menus
