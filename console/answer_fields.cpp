/*
 * Wraps the field editors as callbacks, so that a question can start one at the position just
 * after its text.
 */
#include "console/answer_fields.h"

#include "console/typed_editors.h"

namespace zantp::console {

namespace {
constexpr int kAnswerForeground = 0;
constexpr int kAnswerBackground = 7;
}  // namespace

// The callback holds references, so fields and answer must outlive it.
AnswerField YesNoAnswer(FieldEditor& fields, uint16_t& answer) {
  return [&fields, &answer](int column, int row) {
    editlogical(fields, answer, row, column, 1, kAnswerForeground, kAnswerBackground, fields.console().LastKey);
  };
}

AnswerField NumberAnswer(FieldEditor& fields, int32_t& number, int length) {
  return [&fields, &number, length](int column, int row) {
    editlong(fields, number, row, column, length, 1, kAnswerForeground, kAnswerBackground,
             fields.console().LastKey);
  };
}

}  // namespace zantp::console
