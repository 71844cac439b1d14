// The result of a platform service: ok, or an errno-style code with a message for the
// user. Every call of the platform layer returns one; none throws or exits.
#pragma once

#include <string>
#include <utility>

namespace zantp::platform {

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(int code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code_ = 0;
  std::string message_;
};

}  // namespace zantp::platform
