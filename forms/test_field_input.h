// A plain field editor for tests of the forms, the commands and the shell: it draws the
// field, types printable keys over it from the first position, takes Backspace, ends on
// a full field, on any other control key and on the quit event, and asks hotKey about
// every key first. The field-to-field movement walks the table in order. Test code only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/console.h"
#include "forms/field_input.h"
#include "platform/key_codes.h"

namespace zantp::forms::testing {

class ScriptedFieldInput final : public FieldInput {
 public:
  explicit ScriptedFieldInput(console::Console& console) : console_(console) {}

  // Consulted before anything else is done with a key; true ends the field with that key.
  std::function<bool(KeyCode)> hotKey;

  void editstring(char* value, int row, int column, int length, const char*, uint16_t edit, int fg,
                  int bg, KeyCode& lastKey) override {
    std::string text(value);
    text.resize(static_cast<size_t>(length), ' ');
    Draw(text, row, column, fg, bg);
    lastKey = 0;
    int pos = 0;
    while (edit) {
      KeyCode k = console_.readkey();
      console_.dismissmessage();
      if (k == platform::key::kQuit || (hotKey && hotKey(k))) {
        lastKey = k;
        break;
      }
      const int ch = k & 0xFF;
      if (k == platform::key::kBackspace) {
        if (pos > 0) --pos;
        text[static_cast<size_t>(pos)] = ' ';
      } else if (ch >= 0x20 && ch < 0x7F && (k >> 8) != 0) {
        text[static_cast<size_t>(pos)] = static_cast<char>(ch);
        if (++pos == length) lastKey = k;
      } else if (ch == 0 || ch == 0x1B || ch == 0x0D || ch == 0x09) {
        lastKey = k;
      }
      Draw(text, row, column, fg, bg);
      if (lastKey != 0) break;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text.copy(value, text.size());
    value[text.size()] = '\0';
  }

  // The number as its text: typed over from the first position, '-' and digits taken.
  void editlong(int32_t& value, int row, int column, int length, uint16_t edit, int fg, int bg,
                KeyCode& lastKey) override {
    char text[16];
    std::snprintf(text, sizeof text, "%*ld", length, static_cast<long>(value));
    editstring(text, row, column, length, "", edit, fg, bg, lastKey);
    if (edit) value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    console_.QuietInput = 0;
  }

  void editlogical(uint16_t& value, int row, int column, uint16_t edit, int fg, int bg,
                   KeyCode& lastKey) override {
    Draw(value ? "Y" : "N", row, column, fg, bg);
    lastKey = 0;
    while (edit && lastKey == 0) {
      KeyCode k = console_.readkey();
      const int ch = k & 0xFF;
      if (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N') value = (ch == 'y' || ch == 'Y');
      if (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N' || ch == 0x1B || ch == 0x0D ||
          k == platform::key::kQuit)
        lastKey = k;
    }
    console_.QuietInput = 0;
  }

  void fieldup(const FormLayout&, int16_t& f) override { f = f > 1 ? static_cast<int16_t>(f - 1) : f; }
  void fielddown(const FormLayout& l, int16_t& f) override { f = f < l[0].row ? static_cast<int16_t>(f + 1) : f; }
  void fieldprev(const FormLayout& l, int16_t& f) override { fieldup(l, f); }
  void fieldnext(const FormLayout& l, int16_t& f) override { fielddown(l, f); }

 private:
  void Draw(const std::string& text, int row, int column, int fg, int bg) {
    console_.setcolors(fg, bg);
    console_.gotoxy(column, row);
    console_.writetext(text.c_str());
  }

  console::Console& console_;
};

}  // namespace zantp::forms::testing
