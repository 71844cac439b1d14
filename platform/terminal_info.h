// What the terminal description (terminfo) says about the terminal the program runs on,
// read without touching the terminal: colours, the key strings for the decoder, the
// cursor-style strings, the keyboard modes that the program sets while it has the terminal
// and the strings that put the terminal back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace zantp::platform {

struct TerminalInfo {
  int colors = 0;                  // 0 for a monochrome terminal
  int color_pairs = 0;
  std::vector<KeyString> keys;     // the named key strings that start with Esc
  std::string block_cursor;        // DECSCUSR through Ss; empty where the terminal lacks it
  std::string underline_cursor;
  std::string reset_cursor;        // Se
  // While the program has the terminal the keypad sends the strings that the description
  // names (keypad transmit, smkx), Alt comes as an Esc prefix (xterm's "meta sends escape",
  // mode 1036, whose old value is saved and put back) and a paste comes bracketed.
  std::string take_keyboard;
  std::string give_back_keyboard;
  // Everything put back at once (after a fatal signal): the keyboard modes, plain text, the
  // cursor shown, the alternate screen left.
  std::string restore;
};

// Reads the description named by TERM. On failure returns nothing and says why in *error.
std::optional<TerminalInfo> ReadTerminalInfo(std::string* error);

}  // namespace zantp::platform
