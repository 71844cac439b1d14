// Books and listings for the report's tests: records whose last names sort in the order
// they were added, and the record blocks and pages read back from a listing. Test code only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zantp::commands::testing {

// n records F000 L000, F001 L001, ... with the other listed fields filled in.
inline std::vector<std::vector<std::string>> NamesInOrder(int n) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < n; ++i) {
    char first[16], last[16];
    std::snprintf(first, sizeof first, "F%03d", i);
    std::snprintf(last, sizeof last, "L%03d", i);
    records.push_back({first, last, "Street", "Town", "ST", "12345", "555"});
  }
  return records;
}

// " F000 L000" for record i of NamesInOrder, "*F000 L000" when it is flagged deleted.
inline std::string ListedName(int i, bool deleted = false) {
  char line[32];
  std::snprintf(line, sizeof line, "%cF%03d L%03d", deleted ? '*' : ' ', i, i);
  return line;
}

// The first line of each record block in a listing of NamesInOrder records.
inline std::vector<std::string> Listed(const std::string& listing) {
  std::vector<std::string> names;
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(at, end - at);
    if (line.size() > 1 && (line[0] == ' ' || line[0] == '*') && line[1] == 'F') names.push_back(line);
    at = end + 1;
  }
  return names;
}

// The text cut at every occurrence of a character (n occurrences give n + 1 parts).
inline std::vector<std::string> SplitAt(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char ch : text) {
    if (ch == at)
      parts.emplace_back();
    else
      parts.back().push_back(ch);
  }
  return parts;
}

}  // namespace zantp::commands::testing
