// libFuzzer target: any bytes a terminal (or a paste) may send, in reads of any size with
// the wait after a read passing or not. The decoder must never crash, never hold bytes
// once the wait has passed, never deliver a paste text longer than its limit, and never a
// mouse key without the cell of its report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

using zantp::platform::KeyDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  auto take = [&] {
    while (decoder.HasKey()) {
      const zantp::platform::KeyCode k = decoder.PopKey();
      if (k == zantp::platform::key::kPaste && decoder.TakePaste().size() > KeyDecoder::kPasteLimit) std::abort();
      if (k == zantp::platform::key::kMouse) {
        const zantp::platform::MouseEvent e = decoder.TakeMouse();
        if (e.column < 1 || e.row < 1) std::abort();
      }
    }
  };
  // Each read: a control byte (its length in the low six bits, whether the wait passes
  // after it in the top bit), then that many bytes.
  size_t at = 0;
  while (at < size) {
    uint8_t control = data[at++];
    size_t length = std::min<size_t>(control & 0x3F, size - at);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length));
    at += length;
    take();
    if (control & 0x80) {
      decoder.Settle();
      if (decoder.Holding()) std::abort();
      take();
    }
  }
  decoder.Settle();
  if (decoder.Holding()) std::abort();
  take();
  return 0;
}
