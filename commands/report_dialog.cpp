/*
 * Runs the report's questions as a small state machine on the screen. AskReportQuestions draws the
 * rows, shows each answer once, then loops: AskQuestion repeats EditAnswer until the answer is
 * admitted, and NextQuestion turns the key that ended it into the next question number. The
 * console's LastKey carries that key between the steps and also decides when the loop ends. The
 * two letters are edited in LetterAnswers and reach the caller's answers after the last Enter,
 * while count and deleted are edited in place, so a quit can leave those two changed.
 */
#include "commands/report_dialog.h"

#include <span>
#include <string>

#include "console/typed_editors.h"
#include "platform/key_codes.h"

namespace zantp::commands {

namespace {

namespace key = platform::key;
using platform::KeyCode;

constexpr int kSectionRow = 18;
constexpr int kFirstQuestionRow = 19;
constexpr int kLastQuestion = 4;
constexpr int kAnswerColumn = 57;
constexpr int kCountWidth = 10;
constexpr int kRuleWidth = 78;
constexpr int kAnswerFg = 0, kAnswerBg = 7;
constexpr const char* kUpperCase = "!";

// The dialog's own copy of the two one-letter answers, as the text editor wants them.
struct LetterAnswers {
  char start[2];
  char output[2];
};

// Admits exactly one character, compared as it stands: with "TC", "T" passes, while "", "t" and
// "TC" do not.
bool IsOneOf(const char* answer, const char* admitted) {
  return answer[0] != '\0' && answer[1] == '\0' && std::string_view(admitted).find(answer[0]) != std::string_view::npos;
}

void DrawQuestions(console::Console& console) {
  const std::string rule(kRuleWidth, '-');
  const char* rows[] = {kReportSection, kStartQuestion, kCountQuestion, kDeletedQuestion, kOutputQuestion,
                        rule.c_str()};
  // Six rows from 18 to 23: the section title, the four questions on 19 to 22, and the rule.
  for (int i = 0; i < 6; ++i) {
    console.gotoxy(1, kSectionRow + i);
    console.writetext(rows[i]);
  }
}

// Shows (edit 0) or edits question q once, in its field at column 57.
void EditAnswer(console::FieldEditor& fields, int q, int edit, ReportAnswers& answers, LetterAnswers& letters) {
  // A reference, not a copy: the key that ends the edit must land in LastKey, where the callers
  // look for it.
  KeyCode& last = fields.console().LastKey;
  const int row = kFirstQuestionRow + q - 1;
  switch (q) {
    case 1:
      console::editstring(fields, std::span(letters.start), row, kAnswerColumn, 1, kUpperCase, edit, kAnswerFg,
                          kAnswerBg, last);
      break;
    case 2:
      console::editlong(fields, answers.count, row, kAnswerColumn, kCountWidth, edit, kAnswerFg, kAnswerBg, last);
      break;
    case 3:
      console::editlogical(fields, answers.deleted, row, kAnswerColumn, edit, kAnswerFg, kAnswerBg, last);
      break;
    default:
      console::editstring(fields, std::span(letters.output), row, kAnswerColumn, 1, kUpperCase, edit, kAnswerFg,
                          kAnswerBg, last);
  }
}

// Asks question q until its answer is admitted (or the quit event came).
void AskQuestion(console::FieldEditor& fields, int q, ReportAnswers& answers, LetterAnswers& letters) {
  const KeyCode& last = fields.console().LastKey;
  for (;;) {
    EditAnswer(fields, q, 1, answers, letters);
    // Quit is tested before the answer, or an answer that is not admitted would keep the dialog
    // open.
    if (last == key::kQuit) return;
    if (q == 1 && !IsOneOf(letters.start, "TC")) continue;
    if (q == 2 && answers.count < 0) continue;
    if (q == 4 && !IsOneOf(letters.output, "PSA")) continue;
    return;
  }
}

// The question after q, chosen by the key that ended it.
int NextQuestion(int q, KeyCode& last) {
  switch (last) {
    case key::kEnter:
      if (q == kLastQuestion) return q;
      // Enter is wiped here because the dialog's loop ends on question 4 with Enter in LastKey;
      // left in place, Enter on question 3 would end the dialog before question 4 was asked.
      last = 0;
      return q + 1;
    case key::kUp:
      return q == 1 ? kLastQuestion : q - 1;
    case key::kRight:
    case key::kDown:
      return q == kLastQuestion ? 1 : q + 1;
    case key::kPgUp:
      return 1;
    case key::kPgDn:
      return kLastQuestion;
    default:
      // Other endings, such as Esc or a one-letter field that is full, move on but stay on
      // question 4, so a letter typed there still needs Enter.
      return q == kLastQuestion ? q : q + 1;
  }
}

}  // namespace

bool AskReportQuestions(console::Console& console, console::FieldEditor& fields, ReportAnswers& answers) {
  // The second byte of each array is the terminator that makes the letter a string for the editor.
  LetterAnswers letters{{answers.start, '\0'}, {answers.output, '\0'}};
  DrawQuestions(console);
  for (int q = 1; q <= kLastQuestion; ++q) EditAnswer(fields, q, 0, answers, letters);

  int q = 1;
  do {
    AskQuestion(fields, q, answers, letters);
    console.clearmessageline();
    if (console.LastKey == key::kQuit) return false;
    q = NextQuestion(q, console.LastKey);
    console.gotoxy(1, 20);
  } while (!(q == kLastQuestion && console.LastKey == key::kEnter));

  answers.start = letters.start[0];
  answers.output = letters.output[0];
  return true;
}

}  // namespace zantp::commands
