/*
 * Turns a sync's state into tab-separated ASCII text and back, beside helpers that hash card
 * bytes, judge card names and convert records. SaveSyncState builds the whole text in memory, ends
 * it with a CRC line and replaces the old file through a temporary name. LoadSyncState checks from
 * the outside in: header and last line, CRC, single lines, then the rules across lines. Its
 * ParseEntry must keep the field order that saving writes, and AppendEscaped and Unescape must
 * stay inverses.
 */
#include "tool/sync_state.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <set>

#include "platform/whole_file.h"

namespace zantp::tool {
namespace {

constexpr std::string_view kHeader = "zantp sync state 1\n";

std::string PathIn(const std::string& folder, const char* name) {
  // An empty folder means the current one; without the "." the path would start at the root.
  return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

uint32_t Crc(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Text written so that the file is ASCII with fields a tab apart: a tab, a line feed, a
// backslash, any other control character and every byte above 126 as \xNN.
void AppendEscaped(std::string_view text, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  for (const char ch : text) {
    // Unsigned, so that the byte 0x81 gives kHex[8] and kHex[1], hence \x81; a negative char would
    // index before the table.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7e || c == '\\') {
      *out += "\\x";
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    } else {
      *out += ch;
    }
  }
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    unsigned value = 0;
    // An escape takes four characters, so the one at i + 3 must still lie in text: a closing "\x4"
    // is refused.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    const auto r = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + i + 4) return false;
    *out += static_cast<char>(value);
    i += 3;
  }
  return true;
}

template <typename T>
bool Number(std::string_view text, T* value) {
  // The whole text must be the number: "12x" leaves r.ptr short of the end, and a value too large
  // for T sets r.ec.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// Empty parts are kept, as a field is known by its position: "a\t\tb" gives "a", "" and "b". The
// parts are views into line's bytes, which must outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (true) {
    const size_t tab = line.find('\t', at);
    parts.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return parts;
    at = tab + 1;
  }
}

bool ParseEntry(std::string_view line, SyncEntry* e) {
  const std::vector<std::string_view> p = SplitTabs(line);
  // Parts 0 to 6 are the word card, record number, file name, size, time, inode and hash; the
  // texts start at 7.
  if (p.size() != 7 + store::kFieldCount || p[0] != "card") return false;
  std::string name;
  if (!Number(p[1], &e->recNo) || e->recNo < 0 || !Unescape(p[2], &name) || !IsCardFileName(name)) return false;
  e->card = std::move(name);
  if (!Number(p[3], &e->stamp.size) || !Number(p[4], &e->stamp.modifiedNs) || !Number(p[5], &e->stamp.inode))
    return false;
  const auto r = std::from_chars(p[6].data(), p[6].data() + p[6].size(), e->stamp.hash, 16);
  if (r.ec != std::errc() || r.ptr != p[6].data() + p[6].size()) return false;
  for (int i = 0; i < store::kFieldCount; ++i) {
    std::string& t = e->texts[static_cast<size_t>(i)];
    if (!Unescape(p[static_cast<size_t>(7 + i)], &t)) return false;
    // A NUL can arrive as \x00, and the c_str() in RecordOf would end the text there.
    if (t.size() > static_cast<size_t>(store::kFieldSlots[static_cast<size_t>(i)].width) ||
        t.find('\0') != std::string::npos)
      return false;
  }
  return true;
}

}  // namespace

uint64_t CardHash(std::string_view bytes) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  const auto size = static_cast<uInt>(bytes.size());
  // The CRC is widened before the shift, as uLong has only 32 bits on some platforms. Empty input
  // gives 1: CRC 0 above, Adler 1 below. Saved stamps hold this value, so another formula would no
  // longer match them.
  return (static_cast<uint64_t>(crc32(0L, data, size)) << 32) | adler32(1L, data, size);
}

bool IsCardFileName(std::string_view name) {
  // The length is tested first, as front() and substr depend on it; it also refuses a bare ".vcf".
  // Case counts: "A.VCF" is no card.
  if (name.size() <= 4 || name.size() > 255 || name.front() == '.' || name.substr(name.size() - 4) != ".vcf")
    return false;
  for (const char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

FieldTexts TextsOf(const store::DataRecord& record) {
  FieldTexts texts;
  // Fields count from 1, the array from 0. strnlen drops whatever bytes follow the NUL.
  for (int n = 1; n <= store::kFieldCount; ++n)
    texts[static_cast<size_t>(n - 1)].assign(
        record.Field(n), strnlen(record.Field(n), static_cast<size_t>(store::kFieldSlots[static_cast<size_t>(n - 1)].width) + 1));
  return texts;
}

store::DataRecord RecordOf(const FieldTexts& texts) {
  store::DataRecord r;
  for (int n = 1; n <= store::kFieldCount; ++n) r.SetField(n, texts[static_cast<size_t>(n - 1)].c_str());
  return r;
}

bool LoadSyncState(platform::FileSystem& fs, const std::string& bookFolder, SyncState* state, bool* exists,
                   std::string* error) {
  *state = SyncState();
  *exists = false;
  const std::string path = PathIn(bookFolder, kSyncStateName);
  std::string text;
  const platform::Status st = platform::ReadWholeFile(fs, path, &text);
  // Tested before ok(), since a missing file is a failed status too. *exists turns true only after
  // a successful read, so it is false for an unreadable file and true for a damaged one.
  if (st.code() == platform::FileSystem::kNotFoundCode) return true;
  if (!st.ok()) {
    *error = path + " cannot be read: " + st.message();
    return false;
  }
  *exists = true;
  const std::string damaged = path + " is damaged (" ;
  const std::string advice = "); remove it to start over, and the next sync matches the book and the folder afresh";
  // The last line is "end CRC" over everything before it.
  const size_t endAt = text.size() >= 2 ? text.rfind('\n', text.size() - 2) + 1 : 0;
  // endAt must be at least 19, the header's length, so that the header is not taken for the last
  // line too.
  if (text.size() < kHeader.size() || text.compare(0, kHeader.size(), kHeader) != 0 || text.back() != '\n' ||
      endAt <= kHeader.size() - 1 || text.compare(endAt, 4, "end ") != 0) {
    *error = damaged + "not a state file of this version" + advice;
    return false;
  }
  unsigned crc = 0;
  const std::string_view crcText(text.data() + endAt + 4, text.size() - endAt - 5);
  const auto r = std::from_chars(crcText.data(), crcText.data() + crcText.size(), crc, 16);
  if (r.ec != std::errc() || r.ptr != crcText.data() + crcText.size() || crc != Crc(std::string_view(text).substr(0, endAt))) {
    *error = damaged + "its check sum does not match" + advice;
    return false;
  }
  std::string_view body = std::string_view(text).substr(kHeader.size(), endAt - kHeader.size());
  long lineNo = 1;
  while (!body.empty()) {
    ++lineNo;
    // endAt lies just after a line feed, so every line of body has one and nl is never npos.
    const size_t nl = body.find('\n');
    const std::string_view line = body.substr(0, nl);
    body.remove_prefix(nl + 1);
    bool ok = false;
    if (line.rfind("folder\t", 0) == 0) {
      ok = Unescape(line.substr(7), &state->folder) && !state->folder.empty();
    } else if (line.rfind("records\t", 0) == 0) {
      ok = Number(line.substr(8), &state->records) && state->records >= 0;
    } else {
      SyncEntry e;
      ok = ParseEntry(line, &e);
      if (ok) state->entries.push_back(std::move(e));
    }
    if (!ok) {
      *error = damaged + "line " + std::to_string(lineNo) + " cannot be read" + advice;
      return false;
    }
  }
  // The views point into state->entries, which must not grow while the set is in use.
  std::set<std::string_view> names;
  for (const SyncEntry& e : state->entries) {
    if (!names.insert(e.card).second) {
      *error = damaged + "it names " + e.card + " twice" + advice;
      return false;
    }
  }
  if (state->folder.empty()) {
    *error = damaged + "it names no folder" + advice;
    return false;
  }
  return true;
}

bool SaveSyncState(platform::FileSystem& fs, const std::string& bookFolder, const SyncState& state,
                   std::string* error) {
  std::string text(kHeader);
  text += "folder\t";
  AppendEscaped(state.folder, &text);
  text += "\nrecords\t" + std::to_string(state.records) + "\n";
  char hash[17];
  for (const SyncEntry& e : state.entries) {
    text += "card\t" + std::to_string(e.recNo) + "\t";
    AppendEscaped(e.card, &text);
    text += "\t" + std::to_string(e.stamp.size) + "\t" + std::to_string(e.stamp.modifiedNs) + "\t" +
            std::to_string(e.stamp.inode) + "\t";
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.stamp.hash));
    text += hash;
    for (const std::string& t : e.texts) {
      text += '\t';
      AppendEscaped(t, &text);
    }
    text += '\n';
  }
  char end[16];
  std::snprintf(end, sizeof end, "end %08x\n", Crc(text));
  text += end;

  const std::string temp = PathIn(bookFolder, kSyncStateTempName);
  platform::Status st = platform::ReplaceFile(fs, temp, PathIn(bookFolder, kSyncStateName), text);
  // The rename is durable only once the folder is synced, so a failure here fails the save as
  // well.
  if (st.ok()) st = fs.SyncFolder(bookFolder.empty() ? "." : bookFolder);
  if (!st.ok()) {
    fs.Remove(temp);
    *error = PathIn(bookFolder, kSyncStateName) + " could not be written: " + st.message();
  }
  return st.ok();
}

}  // namespace zantp::tool
