// The printer device: a listing sent to the system's print spooler command (lp), which
// reads it on its standard input. The caller writes code page 437 bytes; the spooler gets
// UTF-8 with no control bytes but line feeds and form feeds. What the spooler says on its
// standard output and error never reaches the terminal: it is kept for the caller.
//
// Contract: no call throws, exits or blocks for ever. A failure Status carries a message
// for the message line: code page 437 text of at most 78 characters, its cause first and
// the spooler's own first line of output quoted after it when there is one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace zantp::platform {

inline constexpr size_t kPrinterMessageWidth = 78;

// One listing on its way to the printer.
class PrinterStream {
 public:
  // Ends the listing as Close does, when the caller has not.
  virtual ~PrinterStream() = default;
  // Sends part of the listing. After a failure the stream is finished: the Status is the
  // whole story (the spooler's end included) and every later call gives it again.
  virtual Status Write(std::string_view cp437) = 0;
  // Ends the listing: the spooler's input is closed and the spooler waited for. Ok only
  // when it took everything written and exited with status 0. This is also the way to
  // abandon a listing part-way: the spooler then has what was written up to here.
  // Calling it again gives the same Status.
  virtual Status Close() = 0;
  // The spooler's first line of output that is not blank ("request id is ..."), as code
  // page 437 text of at most 78 characters; empty when it said nothing (so far). Its own
  // output is read in the locale's encoding (LC_CTYPE), as it writes it.
  virtual std::string SpoolerReply() const = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Starts a listing. Fails when the spooler cannot be started (a missing command).
  virtual Status Open(std::unique_ptr<PrinterStream>* stream) = 0;
};

// How long the program waits for a spooler that has stopped.
struct SpoolerLimits {
  int stall_ms = 30000;   // for it to take any more of the listing
  int finish_ms = 30000;  // for it to end once the listing is closed
};

// The spooler command, started with posix_spawnp (looked up on PATH when the name holds no
// slash) and no arguments. A spooler that passes a limit is stopped (SIGTERM, then SIGKILL)
// and the listing fails with a message that says so.
std::unique_ptr<Printer> NewPrintSpooler(std::string command = "lp", SpoolerLimits limits = {});

}  // namespace zantp::platform
