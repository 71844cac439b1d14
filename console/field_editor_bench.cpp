// Prints what the field editor costs a key: typing a 56-position field full in overwrite
// and in insert mode, and a paste of a megabyte into it, over a headless device.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/field_editor.h"
#include "platform/test_console_device.h"
#include "platform/key_codes.h"

namespace {

using zantp::platform::KeyCode;
namespace key = zantp::platform::key;
using Clock = std::chrono::steady_clock;

constexpr int kLength = 56;  // the record form's longest field
constexpr int kFields = 20'000;

// Nanoseconds per key for kFields fields of the given keys each.
double PerKey(const std::vector<KeyCode>& keys, const std::string& paste = "") {
  // Keys typed while the editor waits: the paste's message must not flush them.
  zantp::platform::TestConsoleDevice device;
  zantp::console::Console console(device);
  zantp::console::FieldEditor fields(console);
  char value[zantp::console::kFieldBufferSize];
  KeyCode ending = 0;
  double total = 0;
  long count = 0;
  for (int f = 0; f < kFields; ++f) {
    device.later.assign(keys.begin(), keys.end());
    if (!paste.empty()) device.pastes.push_back(paste);
    value[0] = '\0';
    auto start = Clock::now();
    fields.editfield('S', value, 22, 15, kLength, "X", 1, 0, 7, ending);
    total += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    count += static_cast<long>(keys.size());
    if (!paste.empty() && f == 9) return total / 10;  // a paste per field: ten are plenty
  }
  return total / static_cast<double>(count);
}

}  // namespace

int main() {
  std::vector<KeyCode> typed(kLength, 0x1E61);  // 'a' until the field is full
  std::vector<KeyCode> inserted{key::kIns};
  inserted.insert(inserted.end(), kLength, 0x1E61);
  std::printf("a key typed in overwrite mode (56-position field): %.0f ns\n", PerKey(typed));
  std::printf("a key typed in insert mode (56-position field):    %.0f ns\n", PerKey(inserted));
  std::printf("a 1 MB paste into a 56-position field:             %.0f us\n",
              PerKey({key::kPaste, key::kEnter}, std::string(1 << 20, 'p')) / 1000);
  return 0;
}
