// The tool's messages on standard error: each line begins with the program's name
// ("zantp-tool: "), as other commands' messages do, whatever the code that writes it. A line
// is passed on when its newline is written, or at a flush (the rest of it then follows
// without a second prefix).
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace zantp::tool {

class LinePrefixBuf : public std::streambuf {
 public:
  LinePrefixBuf(std::streambuf* target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}
  ~LinePrefixBuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Passes on the line gathered so far (with its prefix), and its newline when it has one.
  bool PassOn();

  std::streambuf* target_;
  std::string prefix_;
  std::string line_;
  bool midLine_ = false;  // a part of the current line, with its prefix, was passed on
};

}  // namespace zantp::tool
