// Helpers for the store's tests: a temporary folder, file bytes, records from texts, and a
// StoreUi that records what was shown and plays scripted keys.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "store/store.h"

namespace zantp::store::testing {

using platform::TempDir;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A record with first name, last name and optionally more fields in form order.
inline DataRecord MakeRecord(const std::vector<std::string>& fields, uint16_t deleted = 0) {
  DataRecord r;
  for (size_t i = 0; i < fields.size() && i < kFieldCount; ++i) r.SetField(static_cast<int>(i) + 1, fields[i].c_str());
  r.SetDeletedFlag(deleted);
  return r;
}

class RecordingUi final : public StoreUi {
 public:
  struct Shown {
    int column;
    std::string text;
  };
  std::vector<Shown> shown;  // every text and counter, in order
  int clears = 0;
  std::deque<int> keys;      // characters that ReadCharNoEcho hands out
  long polls = 0;
  long stopAfter = -1;       // StopRequested says yes once it has been asked this often
  long stopAsks = 0;

  void ClearMessageLine() override { ++clears; }
  void ShowText(int column, std::string_view text) override { shown.push_back({column, std::string(text)}); }
  void ShowCounter(int column, long value) override { shown.push_back({column, std::to_string(value)}); }
  bool KeyWaiting() override {
    ++polls;
    return !keys.empty();
  }
  bool StopRequested() override { return stopAfter >= 0 && stopAsks++ >= stopAfter; }
  int ReadCharNoEcho() override {
    if (keys.empty()) return 0;
    int c = keys.front();
    keys.pop_front();
    return c;
  }
  // The texts shown at one column, in order.
  std::vector<std::string> At(int column) const {
    std::vector<std::string> out;
    for (const auto& s : shown)
      if (s.column == column) out.push_back(s.text);
    return out;
  }
};

}  // namespace zantp::store::testing
