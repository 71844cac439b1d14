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
  // The screen's colours go as their exact RGB values (24-bit colour): see WantsDirectColour.
  bool direct_colour = false;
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

// Whether to send 24-bit colour: ZANTP_COLOR forces it ("truecolor") or the terminal's 16
// colours ("16"); otherwise the terminal must say that it takes 24-bit colour, through
// COLORTERM ("truecolor" or "24bit") or its description (the RGB or Tc capability).
// Arguments are the variables' values (null when unset) and that capability.
bool WantsDirectColour(const char* zantp_color, const char* colorterm, bool described);

// Reads the description named by TERM. On failure returns nothing and says why in *error.
std::optional<TerminalInfo> ReadTerminalInfo(std::string* error);

}  // namespace zantp::platform
