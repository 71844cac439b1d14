// The answer fields of the questions on the message line (Console::askquestion): the
// one-line field editors that run at the cursor just after the question, with editing
// on, black on light grey, and their ending key in LastKey. Every question of the program
// thus uses the one field editor, with its key handling, hot keys and quit event.
//
//   console.askquestion("Pack the datafile. Are you sure (Y/N)?", YesNoAnswer(fields, yes), true);
//
// The yes/no field shows N or Y: Y or N (either case) answers at once, the field-ending
// keys answer with what is shown, other keys are ignored without a word. LastKey is
// key::kQuit when the terminal went away meanwhile.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/field_editor.h"

namespace zantp::console {

inline constexpr int kNumberAnswerLength = 8;

// editlogical on answer (0 shows N, anything else Y); answer becomes 1 for Y, 0 for N.
AnswerField YesNoAnswer(FieldEditor& fields, uint16_t& answer);
// editlong on number in a field of `length` positions.
AnswerField NumberAnswer(FieldEditor& fields, int32_t& number, int length = kNumberAnswerLength);

}  // namespace zantp::console
