// Putting outside text into a record's fields: UTF-8 turned into code page 437 and held to the
// width of the field. Without fitting, a value longer than its field or holding a character
// that code page 437 lacks is refused; with fitting it is cut to the width, or the character
// is given its nearest Latin spelling ("Ł" as "L", "?" where there is none), and the change
// is listed. Nothing is cut or changed without a line that says so. Text that is not UTF-8,
// or holds a NUL, is refused either way. Text is composed (Unicode NFC) first, so that a
// letter written as a base and an accent is the letter code page 437 has. A field is one
// line: the lines of a value (a multi-line street, a note of several lines) are joined, ", "
// apart in the address and " " elsewhere, and a join alone is no change to list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace zantp::tool {

// What an import found, line by line: each refusal stops the whole file; changes are the
// values cut or changed to fit; leftOut what found no room in the notes. Each line says what
// it is about by itself. Without emit the lines are kept in the lists; with it they go there
// as they are found (a large file may have a line for every row) and only counted.
struct ImportReport {
  enum class Kind { kRefusal, kChange, kLeftOut };
  std::vector<std::string> refusals;
  std::vector<std::string> changes;
  std::vector<std::string> leftOut;
  size_t refused = 0, changed = 0, omitted = 0;
  std::function<void(Kind, const std::string&)> emit;

  void Add(Kind kind, std::string line);
};

// The name of field n (1..8) in messages: "first name", ..., "notes".
std::string FieldName(int n);

// A value as messages quote it: in double quotes, control characters written as \n, \t, \r
// or \xNN, cut after 60 characters with "...".
std::string Quoted(std::string_view utf8);

// Where a value comes from, for messages: "line 5: first name (N)". Built into text only
// when a message needs it, as most values need none.
struct Where {
  long line = 0;
  int field = 0;            // 1..8
  std::string_view source;  // "N", "column \"Given Name\"", or empty
  std::string Text() const;
};

// text as one line: each line break (LF, CR LF, CR CR LF, CR), with the blanks and empty lines
// around it, becomes sep (", " or " "); after a line that ends in a comma, ", " is " ". The
// blanks at the start and end of the whole text stay as they are.
std::string JoinLines(std::string_view text, std::string_view sep);
// The separator of the lines of a value in field n: ", " in the address, " " elsewhere.
std::string_view LineSeparator(int n);
// True when text has a line break to join.
inline bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

class FieldFitter {
 public:
  FieldFitter(bool fit, ImportReport* report) : fit_(fit), report_(report) {}
  bool fit() const { return fit_; }
  ImportReport& report() { return *report_; }

  // utf8 as CP437 text of any length in *text, its lines joined (JoinLines) as where.field
  // says. False (the refusal reported, opened by where)
  // when it cannot be; with fitting, each character changed adds a line to *how.
  bool ToCp437(std::string_view utf8, const Where& where, std::string* text, std::vector<std::string>* how);

  // Holds CP437 text to the width of field n: false (refused) when it is longer, unless
  // fitting, which cuts it. original (UTF-8) and how (from ToCp437) make the change line.
  bool Fit(int n, std::string* text, std::string_view original, const std::vector<std::string>& how,
           const Where& where);

  // Lists a change (none when how is empty): where, the value as it came, as it is stored
  // (CP437) and how it was changed.
  void ReportChange(const Where& where, std::string_view original, std::string_view stored,
                    const std::vector<std::string>& how);

  // ToCp437, then Fit, then the field set. False when refused.
  bool SetField(store::DataRecord* record, int n, std::string_view utf8, const Where& where);

 private:
  bool Refuse(const Where& where, const std::string& why);
  bool fit_;
  ImportReport* report_;
};

}  // namespace zantp::tool
