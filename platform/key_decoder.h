// Turns the bytes a terminal sends into the KeyCodes the PC keyboard BIOS would deliver.
// DecodeKey is a pure function of the bytes; KeyDecoder feeds it from a byte stream, holds
// back a sequence that may still be growing until more bytes or the end of a short wait
// settle it, and never delivers the bytes of an unknown sequence as keys of their own.
// A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) becomes one key::kPaste whose text, in
// code page 437, TakePaste gives; a paste whose end marker never comes ends when the bytes
// stop for the longer wait of a paste, and a very long one comes as several.
// Mark and DropMarked drop the keys received up to a moment and nothing after it: the
// keys complete then, and the one whose bytes (or paste) were still arriving.
// A mouse report (SGR: ESC [ < b ; x ; y M or m; the older ESC [ M b x y) becomes one
// key::kMouse whose event, in the terminal's cells, TakeMouse gives.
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
};

enum class DecodeStatus {
  kKey,         // `length` bytes make `key`
  kIncomplete,  // the bytes may be the start of a longer sequence: wait for more
  kSwallowed,   // `length` bytes make nothing the program knows: drop them
  kPasteBegins,  // `length` bytes start a bracketed paste
};

struct DecodeResult {
  DecodeStatus status;
  size_t length = 0;
  KeyCode key = 0;
  MouseEvent mouse{};  // the report, when key is key::kMouse
};

// Decodes the key at the start of `bytes` (not empty). `settled` says that no more bytes
// are coming soon (the wait after the last byte has passed), so an Esc alone is Esc.
DecodeResult DecodeKey(std::string_view bytes, const KeyDecoderOptions& options, bool settled);

class KeyDecoder {
 public:
  // Bytes of a paste beyond which what has come is delivered as one paste.
  static constexpr size_t kPasteLimit = 64 * 1024;

  explicit KeyDecoder(KeyDecoderOptions options = {}) : options_(std::move(options)) {}

  // Adds bytes read from the terminal and decodes every key they complete.
  void Feed(std::string_view bytes);
  // The wait after the last byte has passed: decodes what is held back, and ends a paste.
  void Settle();
  // Bytes are held back waiting for more (the caller waits a short while, then Settle()).
  bool Holding() const { return !pending_.empty() || in_paste_; }
  // A paste has begun and not ended: the caller waits longer before it settles.
  bool InPaste() const { return in_paste_; }

  bool HasKey() const { return !keys_.empty(); }
  KeyCode PopKey();
  // Marks every key received so far: those complete and the one still held back. A later
  // Mark moves the mark on; DropMarked drops the marked keys (each with its paste's text),
  // the held one when it completes, and keeps every key whose bytes came after the mark.
  void Mark();
  void DropMarked();
  // The text of the key::kPaste that PopKey gave last (once); empty after any other key.
  std::string TakePaste();
  // The event of the key::kMouse that PopKey gave last (once); a default one after any
  // other key.
  MouseEvent TakeMouse();
  // The key that PopKey would give (HasKey must be true).
  KeyCode NextKey() const { return keys_.front(); }

 private:
  void Decode(bool settled);
  size_t TakePasteBytes(size_t pos);
  void DeliverPaste(size_t length);
  void EndPaste();
  // Queues a decoded key unless it is dropped; a marked one counts among the marked.
  void Queue(const DecodeResult& r, bool marked, bool dropped);

  KeyDecoderOptions options_;
  std::string pending_;
  std::deque<KeyCode> keys_;
  bool in_paste_ = false;
  std::string paste_;               // the bytes of the paste so far
  std::deque<std::string> pastes_;  // the text of each kPaste in keys_
  std::string taken_paste_;
  // The first marked_keys_ of keys_ are marked, and so are the keys that begin in the
  // first marked_bytes_ of pending_ (and the paste in progress when marked_paste_); the
  // keys that begin in the first drop_bytes_ (the paste when drop_paste_) are dropped.
  size_t marked_keys_ = 0;
  size_t marked_bytes_ = 0;
  size_t drop_bytes_ = 0;
  bool marked_paste_ = false;
  bool drop_paste_ = false;
  std::deque<MouseEvent> mice_;  // the report of each kMouse in keys_
  MouseEvent taken_mouse_{};
};

}  // namespace zantp::platform
