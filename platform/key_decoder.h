// Turns the bytes a terminal sends into the KeyCodes the PC keyboard BIOS would deliver.
// DecodeKey is a pure function of the bytes; KeyDecoder feeds it from a byte stream, holds
// back a sequence that may still be growing until more bytes or the end of a short wait
// settle it, and never delivers the bytes of an unknown sequence as keys of their own.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"

namespace zantp::platform {

// A sequence that the terminal description names for a key (kcuu1, kf1, kNXT5 ...).
struct KeyString {
  std::string bytes;
  KeyCode key;
};

struct KeyDecoderOptions {
  std::vector<KeyString> terminal_keys;  // checked before the built-in families
  bool utf8 = true;                      // bytes >= 0x80 are UTF-8 (else: the meta bit)
};

enum class DecodeStatus {
  kKey,         // `length` bytes make `key`
  kIncomplete,  // the bytes may be the start of a longer sequence: wait for more
  kSwallowed,   // `length` bytes make nothing the program knows: drop them
};

struct DecodeResult {
  DecodeStatus status;
  size_t length = 0;
  KeyCode key = 0;
};

// Decodes the key at the start of `bytes` (not empty). `settled` says that no more bytes
// are coming soon (the wait after the last byte has passed), so an Esc alone is Esc.
DecodeResult DecodeKey(std::string_view bytes, const KeyDecoderOptions& options, bool settled);

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {}) : options_(std::move(options)) {}

  // Adds bytes read from the terminal and decodes every key they complete.
  void Feed(std::string_view bytes);
  // The wait after the last byte has passed: decodes what is held back.
  void Settle();
  // Bytes are held back waiting for more (the caller waits a short while, then Settle()).
  bool Holding() const { return !pending_.empty(); }

  bool HasKey() const { return !keys_.empty(); }
  KeyCode PopKey();

 private:
  void Decode(bool settled);
  KeyDecoderOptions options_;
  std::string pending_;
  std::deque<KeyCode> keys_;
};

}  // namespace zantp::platform
