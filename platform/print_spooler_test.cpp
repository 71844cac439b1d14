/*
 * Runs the print spooler against stub shell scripts and checks what they receive, the Status and
 * reply that come back, and the handling of SIGPIPE and the locale. Print drives the calls in
 * their order: Open, Write in pieces of 400 bytes, Close. The stream stays in the fixture, so that
 * a test can ask for SpoolerReply after Print returns.
 */
#include "platform/print_spooler.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <clocale>

#include "platform/process_test_util.h"
#include "platform/temp_dir.h"

namespace zantp::platform {
namespace {

// A listing as the report writes it: five lines of 80 characters for each record.
std::string Listing(int records) {
  std::string text;
  // 600 records make 600 * 5 * 80 = 240000 bytes, more than a Linux pipe holds by default (65536),
  // so they need a spooler that reads; 3 records are only 1200.
  for (int r = 0; r < records; ++r)
    for (int line = 0; line < 5; ++line) text += std::string(79, static_cast<char>('A' + line)) + '\n';
  return text;
}

// Stub spoolers live in a folder put first on PATH, so that they are found by their bare
// names as lp is.
class PrintSpoolerTest : public ::testing::Test {
 protected:
  PrintSpoolerTest() : path_("PATH", dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")) {}

  void Stub(const std::string& name, const std::string& body) { WriteScript(dir / name, body); }

  // Opens a listing to the spooler, writes the text in pieces, closes it.
  Status Print(const std::string& command, const std::string& text, SpoolerLimits limits = {}) {
    std::unique_ptr<Printer> printer = NewPrintSpooler(command, limits);
    stream.reset();
    Status s = printer->Open(&stream);
    for (size_t at = 0; s.ok() && at < text.size(); at += 400) s = stream->Write(std::string_view(text).substr(at, 400));
    // A failed Open or Write already gives the whole Status; the second Close must repeat it, or
    // Close's own.
    Status closed = s.ok() ? stream->Close() : s;
    if (stream) {
      EXPECT_EQ(stream->Close().message(), closed.message()) << "closing again says the same";
    }
    return closed;
  }

  // Declared before path_, whose value uses it; destruction runs backwards, so the stream ends and
  // PATH is restored before the folder goes.
  TempDir dir;
  ScopedEnv path_;
  std::unique_ptr<PrinterStream> stream;
};

TEST_F(PrintSpoolerTest, HandsTheListingOverAsUtf8WithNoControlBytesButLineAndFormFeeds) {
  Stub("lp", "cat > '" + dir / "got" + "'; echo 'request id is stub-1 (1 file(s))'; echo 'done' >&2");
  const char bytes[] = "Z\x81rich\r\n\xC9\xCD\xBB\x01\x09\x1B\x7F\x00x\n\x0C";
  // The length keeps the zero byte inside and drops the literal's terminator.
  const std::string cp437(bytes, sizeof bytes - 1);
  {
    RedirectedFd screen(STDOUT_FILENO, dir / "stdout", true);
    RedirectedFd errors(STDERR_FILENO, dir / "stderr", true);
    Status s = Print("lp", cp437);
    EXPECT_TRUE(s.ok()) << s.message();
  }
  EXPECT_EQ(ReadWholeFile(dir / "got"), "Zürich\n╔═╗⌂x\n\f");
  EXPECT_EQ(stream->SpoolerReply(), "request id is stub-1 (1 file(s))");
  EXPECT_EQ(ReadWholeFile(dir / "stdout") + ReadWholeFile(dir / "stderr"), "") << "nothing reaches the terminal";
}

TEST_F(PrintSpoolerTest, TakesALongListingFromASpoolerThatTalksBeforeItReads) {
  // The stub's 100000 bytes overfill its output pipe before it reads, so the listing gets through
  // only if the program reads output while it writes.
  Stub("lp", "head -c 100000 /dev/zero | tr '\\0' 'x'; echo; cat > '" + dir / "got" + "'");
  const std::string text = Listing(600);
  Status s = Print("lp", text, {.stall_ms = 5000, .finish_ms = 5000});
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_TRUE(ReadWholeFile(dir / "got") == text) << "the spooler got every byte";
  EXPECT_EQ(stream->SpoolerReply(), std::string(kPrinterMessageWidth, 'x')) << "the reply is kept to a line";
}

struct FailureCase {
  const char* spooler;  // the stub's script; nullptr: there is no such program
  int records;
  SpoolerLimits limits;
  std::string message;
};

TEST_F(PrintSpoolerTest, ReportsEveryWayASpoolerFailsInALineCauseFirst) {
  const std::string long_error(200, 'e');
  // In the second case the text up to the opening quote takes 45 characters; 29 of the spooler's
  // line, three dots and the closing quote make it 78.
  const FailureCase cases[] = {
      {nullptr, 1, {}, "Print spooler lp not found"},
      {"echo 'lp: Error - no default destination available.' >&2; exit 1", 3, {},
       "Print spooler lp failed with exit status 1: \"lp: Error - no default destin...\""},
      {"cat >/dev/null; echo 'lp: printer on fire' >&2; exit 1", 3, {},
       "Print spooler lp failed with exit status 1: \"lp: printer on fire\""},
      {"exit 0", 600, {}, "Print spooler lp quit before the end of the listing"},
      {"cat >/dev/null; echo 'request id is lp-7'; kill -KILL $$", 3, {},
       "Print spooler lp ended by signal 9 (Killed): \"request id is lp-7\""},
      {"exec sleep 30", 600, {.stall_ms = 300, .finish_ms = 30000},
       "Print spooler lp took nothing for 300 ms; stopped it"},
      {"cat >/dev/null; exec sleep 30", 3, {.stall_ms = 30000, .finish_ms = 300},
       "Print spooler lp did not finish within 300 ms; stopped it"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.spooler ? c.spooler : "missing");
    std::filesystem::remove(dir / "lp");
    if (c.spooler) Stub("lp", c.spooler);
    Status s = Print("lp", Listing(c.records), c.limits);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message(), c.message);
    EXPECT_LE(s.message().size(), kPrinterMessageWidth);
  }
}

std::atomic<int> g_sigpipes{0};
void CountSigpipe(int) { ++g_sigpipes; }

TEST_F(PrintSpoolerTest, IgnoresSigpipeOnlyWhileWriting) {
  Stub("lp", "exit 0");
  // CountSigpipe stands for a handler the program already had: it must see no signal during the
  // listing and be in place afterwards.
  struct sigaction counting{}, after{}, saved{};
  counting.sa_handler = CountSigpipe;
  sigemptyset(&counting.sa_mask);
  ::sigaction(SIGPIPE, &counting, &saved);
  Status s = Print("lp", Listing(600));
  // EPIPE shows that a write met a closed pipe, so the zero count means something.
  EXPECT_EQ(s.code(), EPIPE) << s.message();
  EXPECT_EQ(g_sigpipes, 0);
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, CountSigpipe);
  ::sigaction(SIGPIPE, &saved, nullptr);
}

TEST_F(PrintSpoolerTest, GivesTheSpoolersReplyInTheCodePageOfTheScreen) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  // Copied, since a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  Stub("lp", "cat >/dev/null; printf ' \\n\\tDrucker \\342\\200\\236M\\303\\274nchen\\342\\200\\234 bereit\\r\\nzweite Zeile\\n'");
  Status s = Print("lp", Listing(1));
  EXPECT_TRUE(s.ok()) << s.message();
  // The blank first line is skipped, the tab and CR are trimmed; ü is 0x81 in code page 437, which
  // lacks both quotation marks.
  EXPECT_EQ(stream->SpoolerReply(), "Drucker ?M\x81nchen? bereit");
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace zantp::platform
