/*
 * Builds each piece of a listing as a string and sends nothing out, so the caller chooses the
 * device. PageHeader and PrintingStoppedText rest on Format, a bounded snprintf, while RecordBlock
 * follows the table kBlockPieces and cuts each field out of the record's bytes by its slot.
 */
#include "commands/report_listing.h"

#include <cstdio>
#include <ctime>

#include "forms/record_slots.h"

namespace zantp::commands {

namespace {

constexpr int kHeaderRule = 74;
constexpr int kRecordRule = 78;

// snprintf returns the length it wanted, not the length it wrote, so the result is clamped: a text
// of 200 characters comes back as its first 159.
std::string Format(const char* format, auto... args) {
  char line[160];
  int n = std::snprintf(line, sizeof line, format, args...);
  if (n < 0) return {};
  return std::string(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// The four lines of a record block before its rule: each field with what follows it.
struct BlockPiece {
  int field;
  const char* after;
};
constexpr BlockPiece kBlockPieces[] = {
    {1, " "}, {2, "\n"},             // first name, last name
    {3, "\n"},                       // address
    {4, ", "}, {5, " "}, {6, "\n"},  // city, state zip
    {7, "\n"},                       // telephone
};

// k counts from 1 and the slot table from 0. Without the unsigned cast, code page 437 letters from
// 0x80 up could compare as negative and turn into blanks.
void AppendField(std::string& out, const store::DataRecord& record, int k) {
  const store::FieldSlot& slot = store::kFieldSlots[k - 1];
  for (char ch : forms::SlotText(record.bytes.data() + slot.offset, slot.width))
    out.push_back(static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch);
}

}  // namespace

ReportDate TodaysDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string PrintingStoppedText(long records) {
  return Format("\n Printing stopped after %ld record%s.\n", records, records == 1 ? "" : "s");
}

std::string PageHeader(const ReportDate& date, int page, std::string_view indexName) {
  // %02d is a minimum width: year 2024 keeps four digits, year 5 becomes "05".
  std::string text = Format("Date: %02d/%02d/%02d", date.month, date.day, date.year);
  text += Format("%25sReport of File: ZANTP.DTA\n", " ");
  text += Format("Page: %10d%25sSorted by     : ", page, " ");
  // Appended outside Format, so a long name is not cut.
  text += indexName;
  text += '\n';
  text.append(kHeaderRule, '-');
  text += '\n';
  return text;
}

std::string RecordBlock(const store::DataRecord& record) {
  std::string text;
  text.reserve(5 * 80);
  text += record.DeletedFlag() != 0 ? '*' : ' ';
  for (const BlockPiece& piece : kBlockPieces) {
    AppendField(text, record, piece.field);
    text += piece.after;
  }
  text.append(kRecordRule, '-');
  text += '\n';
  return text;
}

}  // namespace zantp::commands
