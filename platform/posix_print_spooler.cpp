// The printer device over a pipe to the spooler. Both pipes are non-blocking: a write
// that the spooler does not take waits in poll(), which also drains what the spooler
// writes, so that a spooler that talks before it reads cannot deadlock us, and one that
// stops reading is given up after SpoolerLimits::stall_ms without any progress.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/child_process.h"
#include "platform/cp437.h"
#include "platform/print_spooler.h"
#include "platform/utf8.h"

namespace zantp::platform {
namespace {

constexpr size_t kFlushAt = 16 * 1024;     // converted bytes gathered before a write
constexpr size_t kReplyKept = 4 * 1024;    // what is kept of the spooler's output
constexpr int kTermGraceMs = 1000;         // from SIGTERM to SIGKILL for a stopped spooler
constexpr int kExitPollMs = 50;            // how often a child that holds its output open is checked

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// Text in the user's locale (the spooler and the system speak it) as one line of code
// page 437 for the message line: '?' for what the code page lacks, tabs as blanks, other
// control characters dropped, blanks at either end trimmed, at most the line's width.
std::string LocaleTextAsCp437(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  for (size_t at = 0; at < text.size();) {
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, text.data() + at, text.size() - at, &state);
    if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      state = {};
      n = 1;
      wc = L'?';
    }
    at += n;
    if (wc == L'\t') wc = L' ';
    if (wc < 0x20 || wc == 0x7F || (wc == L' ' && out.empty())) continue;
    std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(wc));
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > kPrinterMessageWidth) out.resize(kPrinterMessageWidth);
  return out;
}

// The first line of the spooler's output that says something.
std::string FirstLineAsCp437(const std::string& output) {
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = LocaleTextAsCp437(std::string_view(output).substr(start, end - start));
    if (!line.empty()) return line;
    start = end + 1;
  }
  return "";
}

// The cause, then the spooler's reply in quotes, cut to the width of the message line.
std::string MessageLine(const std::string& cause_text, const std::string& reply) {
  constexpr size_t kQuoting = 4;  // ": \"" and "\""
  constexpr size_t kDots = 3;
  std::string cause = LocaleTextAsCp437(cause_text);
  if (!reply.empty() && cause.size() + kQuoting + kDots < kPrinterMessageWidth) {
    std::string quoted = reply;
    size_t room = kPrinterMessageWidth - cause.size() - kQuoting;
    if (quoted.size() > room) quoted = quoted.substr(0, room - kDots) + "...";
    cause += ": \"" + quoted + "\"";
  }
  return cause;
}

class SpoolerStream final : public PrinterStream {
 public:
  SpoolerStream(std::string command, SpoolerLimits limits, pid_t pid, int in_fd, int out_fd)
      : command_(std::move(command)), limits_(limits), pid_(pid), in_fd_(in_fd), out_fd_(out_fd) {}
  ~SpoolerStream() override { Close(); }

  Status Write(std::string_view cp437) override {
    if (finished_) return result_;
    for (char c : cp437) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == '\n' || byte == '\f')
        pending_.push_back(c);  // a printer's own control bytes, not the screen's symbols
      else if (byte >= 0x20)
        AppendUtf8(Cp437ToUnicode(byte), pending_);
    }
    if (pending_.size() >= kFlushAt) Flush();
    return finished_ ? result_ : Status::Ok();
  }

  Status Close() override {
    if (!finished_) {
      Flush();
      if (!finished_) Finish();
    }
    return result_;
  }

  std::string SpoolerReply() const override { return FirstLineAsCp437(output_); }

 private:
  enum class Stop { kNone, kStalled, kWriteFailed };

  // Hands the gathered bytes to the spooler; on failure the stream is finished.
  void Flush() {
    IgnoredSignals no_sigpipe({SIGPIPE});
    size_t done = 0;
    long long last_progress = MonotonicMs();
    while (done < pending_.size()) {
      ssize_t n = ::write(in_fd_, pending_.data() + done, pending_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        last_progress = MonotonicMs();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        write_errno_ = errno;
        Finish(Stop::kWriteFailed);
        return;
      }
      long long left = last_progress + limits_.stall_ms - MonotonicMs();
      if (left <= 0) {
        Finish(Stop::kStalled);
        return;
      }
      pollfd fds[2] = {{in_fd_, POLLOUT, 0}, {out_fd_, POLLIN, 0}};
      ::poll(fds, out_fd_ >= 0 ? 2 : 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
      DrainOutput();
    }
    pending_.clear();
  }

  // Reads what the spooler has written so far, without waiting; closes at its end.
  void DrainOutput() {
    char buf[4096];
    while (out_fd_ >= 0) {
      ssize_t n = ::read(out_fd_, buf, sizeof buf);
      if (n > 0) {
        size_t keep = std::min(static_cast<size_t>(n), kReplyKept - output_.size());
        output_.append(buf, keep);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        CloseFd(&out_fd_);
      } else if (errno == EAGAIN) {
        return;
      }
    }
  }

  // Closes the spooler's input, waits for its end (stopping it when it passes a limit)
  // and sets the result.
  void Finish(Stop stop = Stop::kNone) {
    finished_ = true;
    CloseFd(&in_fd_);
    int status = 0;
    bool ended = false;
    bool stopped = stop == Stop::kStalled;
    if (!stopped) {
      const long long deadline = MonotonicMs() + limits_.finish_ms;
      while (!ended) {
        long long left = deadline - MonotonicMs();
        if (left <= 0) break;
        if (out_fd_ < 0) {
          ended = WaitForChildFor(pid_, static_cast<int>(left), &status);
          break;
        }
        pollfd fd = {out_fd_, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, kExitPollMs)));
        DrainOutput();
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        ended = r == pid_ || (r < 0 && errno != EINTR);
      }
      stopped = !ended;
    }
    if (stopped) {
      ::kill(pid_, SIGTERM);
      if (!WaitForChildFor(pid_, kTermGraceMs, &status)) {
        ::kill(pid_, SIGKILL);
        WaitForChild(pid_, &status);
      }
    }
    DrainOutput();
    CloseFd(&out_fd_);
    result_ = Outcome(stop, stopped, status);
  }

  Status Outcome(Stop stop, bool stopped, int status) const {
    const std::string who = "Print spooler " + command_;
    const std::string reply = SpoolerReply();
    auto fail = [&](int code, const std::string& cause) {
      return Status::Error(code, MessageLine(cause, reply));
    };
    if (stop == Stop::kStalled)
      return fail(ETIMEDOUT, who + " took nothing for " + Seconds(limits_.stall_ms) + "; stopped it");
    if (stopped)
      return fail(ETIMEDOUT, who + " did not finish within " + Seconds(limits_.finish_ms) + "; stopped it");
    if (WIFSIGNALED(status)) {
      const int sig = WTERMSIG(status);
      return fail(EIO, who + " ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      return fail(EIO, who + " failed with exit status " + std::to_string(WEXITSTATUS(status)));
    if (stop == Stop::kWriteFailed && write_errno_ == EPIPE)
      return fail(EPIPE, who + " quit before the end of the listing");
    if (stop == Stop::kWriteFailed)
      return fail(write_errno_, "Cannot write to print spooler " + command_ + ": " + std::strerror(write_errno_));
    return Status::Ok();
  }

  static std::string Seconds(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  }

  const std::string command_;
  const SpoolerLimits limits_;
  const pid_t pid_;
  int in_fd_;
  int out_fd_;
  std::string pending_;
  std::string output_;
  int write_errno_ = 0;
  bool finished_ = false;
  Status result_;
};

class PrintSpooler final : public Printer {
 public:
  PrintSpooler(std::string command, SpoolerLimits limits) : command_(std::move(command)), limits_(limits) {}

  Status Open(std::unique_ptr<PrinterStream>* stream) override {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return PipeFailure();
    if (::pipe2(out, O_CLOEXEC) != 0) {
      Status s = PipeFailure();
      ::close(in[0]);
      ::close(in[1]);
      return s;
    }
    pid_t pid = 0;
    int e = StartChild({command_}, ChildStdio{in[0], out[1], out[1]}, &pid);
    ::close(in[0]);
    ::close(out[1]);
    if (e != 0) {
      ::close(in[1]);
      ::close(out[0]);
      const std::string who = "Print spooler " + command_;
      return Status::Error(e, MessageLine(e == ENOENT ? who + " not found"
                                                      : who + " cannot be started: " + std::strerror(e),
                                          ""));
    }
    for (int fd : {in[1], out[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    *stream = std::make_unique<SpoolerStream>(command_, limits_, pid, in[1], out[0]);
    return Status::Ok();
  }

 private:
  static Status PipeFailure() {
    const int e = errno;
    return Status::Error(e, MessageLine(std::string("Cannot reach the print spooler: ") + std::strerror(e), ""));
  }

  const std::string command_;
  const SpoolerLimits limits_;
};

}  // namespace

std::unique_ptr<Printer> NewPrintSpooler(std::string command, SpoolerLimits limits) {
  return std::make_unique<PrintSpooler>(std::move(command), limits);
}

}  // namespace zantp::platform
