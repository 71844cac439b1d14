// The screen file loader: shows a rectangle of a saved 80x25 screen image (the BSAVE
// layout: a 7-byte header, then 4000 bytes of character and attribute cells as screen
// memory holds them) by copying it straight into the console's screen memory, or writes
// the command text for a resident screen-display program. It never ends the program and
// shows no message; ScreenLoaded says whether the screen was shown, and on every failure
// the screen and border are left as they were. Files are read through the file layer.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/file.h"

namespace zantp::console {

// Load modes: ask a resident screen program to show a named screen, or to display a
// named file; any other mode loads the file directly (the forms pass kLoadDirect).
inline constexpr int kLoadResidentScreen = 2;
inline constexpr int kLoadResidentFile = 3;
inline constexpr int kLoadDirect = 4;

inline constexpr size_t kImageBufferSize = 4128;

// name is the file name as given (direct load), or the screen's name (modes 2 and 3).
// segment is the console's VideoSegment; this port has one screen memory, so it only
// names it. The rectangle (1-based, inclusive) must lie on the screen.
void loadscreen(Console& console, platform::FileSystem& files, const char* name, uint16_t segment,
                uint16_t& ScreenLoaded, int mode, int border, const char* effect, int left, int top,
                int right, int bottom);

// The screen file of the forms.
inline constexpr const char* kFormScreenName = "ZANTP.SCR";

// Shows the forms' background: colours 15 on 0, then ZANTP.SCR from the current
// directory, else from programFolder (the program's, platform::ProgramFolder), with border
// 4 and the rectangle 8, 8, 72, 23. When both fail it says so on rows 2 and 3 through
// standard output (naming a ZANTP.SCR of the current directory that is a symbolic link,
// which is never followed); the form goes on without.
void loadformscreen(Console& console, platform::FileSystem& files, uint16_t& ScreenLoaded,
                    const std::string& programFolder);

}  // namespace zantp::console
