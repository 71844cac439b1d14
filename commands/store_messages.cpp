#include "commands/store_messages.h"

#include "commands/show_status.h"

#include <algorithm>
#include "platform/key_codes.h"

namespace zantp::commands {

namespace {

constexpr std::string_view kEllipsis = "...";

// The part of where that names a file: from the start of its first word with a slash.
size_t PathStart(std::string_view where) {
  size_t slash = where.find('/');
  if (slash == std::string_view::npos) return std::string_view::npos;
  size_t space = where.rfind(' ', slash);
  return space == std::string_view::npos ? 0 : space + 1;
}

std::string Compose(std::string_view lead, std::string_view cause, std::string_view where,
                    std::string_view tail) {
  std::string text(lead);
  text += cause;
  if (!where.empty()) {
    text += " (";
    text += where;
    text += ")";
  }
  // A cause that is a sentence of its own loses its full stop before "; press any key".
  if (!tail.empty() && tail.front() == ';' && !text.empty() && text.back() == '.') text.pop_back();
  text += tail;
  return text;
}

}  // namespace

// Every word of text that names a file by its path, by the file's name alone.
std::string FileNamesOnly(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    if (size_t slash = word.rfind('/'); slash != std::string_view::npos && slash + 1 < word.size()) word.remove_prefix(slash + 1);
    out += word;
    if (end < text.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

std::string StoreErrorText(std::string_view lead, std::string_view lastError, std::string_view tail) {
  std::string_view cause = lastError, where;
  if (size_t colon = lastError.rfind(": "); colon != std::string_view::npos) {
    where = lastError.substr(0, colon);
    cause = lastError.substr(colon + 2);
  }
  if (cause.empty()) cause = "input/output error";

  std::string text = Compose(lead, cause, where, tail);
  if (text.size() <= kMessageWidth) return text;

  // Shorten the path from its left, keeping its end (the file name).
  if (size_t start = PathStart(where); start != std::string_view::npos) {
    size_t excess = text.size() - kMessageWidth;
    std::string_view path = where.substr(start);
    size_t fileName = path.size() - path.rfind('/');  // the last slash and what follows it
    if (path.size() >= excess + kEllipsis.size() + fileName) {
      std::string shortened(where.substr(0, start));
      shortened += kEllipsis;
      shortened += path.substr(excess + kEllipsis.size());
      return Compose(lead, cause, shortened, tail);
    }
  }
  // Files by their names alone; then where it happened by its file alone (the first word
  // that names one), then not at all: the cause matters more.
  const std::string shortCause = FileNamesOnly(cause), shortWhere = FileNamesOnly(where);
  if (text = Compose(lead, shortCause, shortWhere, tail); text.size() <= kMessageWidth) return text;
  std::string whereFile;
  for (size_t at = 0; at < shortWhere.size();) {
    size_t end = std::min(shortWhere.find(' ', at), shortWhere.size());
    std::string word = shortWhere.substr(at, end - at);
    if (word.find('.') != std::string::npos) {
      whereFile = word;
      break;
    }
    at = end + 1;
  }
  if (!whereFile.empty() && shortCause.find(whereFile) == std::string::npos) {
    if (text = Compose(lead, shortCause, whereFile, tail); text.size() <= kMessageWidth) return text;
  }
  if (text = Compose(lead, shortCause, "", tail); text.size() <= kMessageWidth) return text;
  // Still too long: the cause is cut at a word, and "..." says so.
  const size_t room = kMessageWidth - std::min(kMessageWidth, lead.size() + tail.size() + kEllipsis.size());
  std::string cut = shortCause.substr(0, room);
  if (size_t space = cut.rfind(' '); space != std::string::npos && space > room / 2) cut.erase(space);
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == ',' || cut.back() == ':')) cut.pop_back();
  cut += kEllipsis;
  return (std::string(lead) + cut + std::string(tail)).substr(0, kMessageWidth);
}

std::string ReplayedText(const std::vector<store::Store::ReplayedChange>& changes, std::string_view tail) {
  std::string text = "Applied from the last run: ";
  const size_t room = kMessageWidth - tail.size();
  for (size_t i = 0; i < changes.size(); ++i) {
    const store::Store::ReplayedChange& c = changes[i];
    std::string name = std::string(c.record.Field(1)) + " " + c.record.Field(2);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) name = "record " + std::to_string(c.recNo);
    // A long name is shortened, so that more than one change can be named.
    if (name.size() > 16) name = name.substr(0, 13) + "...";
    name += c.appended ? " added" : c.record.DeletedFlag() != 0 ? " deleted" : " changed";
    std::string item = (i == 0 ? "" : ", ") + name;
    // Room is kept for the count of those left out.
    const std::string more = " and " + std::to_string(changes.size() - i) + " more";
    const bool last = i + 1 == changes.size();
    if (text.size() + item.size() + (last ? 0 : more.size()) > room) {
      if (i == 0) return (std::to_string(changes.size()) + " changes of the last run's journal applied").append(tail);
      text += more;
      break;
    }
    text += item;
  }
  return text.append(tail);
}

bool RefuseChange(console::Console& console, const store::Store& store, std::string_view why) {
  if (!store.ReadOnly()) return false;
  ShowStoreError(console, kReadOnlyLead, why.empty() ? "it was opened for reading only" : why);
  return true;
}

void ShowAndWait(console::Console& console, std::string_view text) {
  const std::string shown(text.substr(0, kMessageWidth));
  console.clearmessageline();
  console.showmessage(shown.c_str());
  WaitForKey(console);
}

platform::KeyCode ReadAnyKey(console::Console& console) {
  platform::KeyCode key = console.readkey();
  if (key == platform::key::kPaste) console.TakePaste();
  return key;
}

void WaitForKey(console::Console& console) {
  console.flushkeys();
  console.hidecursor();
  // The whole key is taken, an extended one included, so that its second half cannot
  // answer the next wait.
  ReadAnyKey(console);
  console.showcursor();
  console.setcolors(7, 0);
}

void ShowStoreError(console::Console& console, std::string_view lead, std::string_view lastError) {
  std::string text = StoreErrorText(lead, lastError);
  console.clearmessageline();
  console.showmessage(text.c_str());
  WaitForKey(console);
}

void ShowStoreStatus(console::Console& console, const store::Store& store, store::StoreStatus status,
                     std::string_view lead) {
  if (status == store::kStatusIoError)
    ShowStoreError(console, lead, store.LastError);
  else
    commands::ShowStatus(console, status);
}

}  // namespace zantp::commands
