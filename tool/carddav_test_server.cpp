#include "tool/carddav_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "tool/peer_programs.h"

extern char** environ;

namespace zantp::tool::testing {
namespace {

// The full path of a program found on PATH, or empty.
std::string CommandPath(const std::string& program) {
  std::string path;
  if (FILE* p = ::popen(("command -v " + program + " 2>/dev/null").c_str(), "r")) {
    char line[4096];
    // fgets keeps the line end, which would otherwise become part of the path; the loop below
    // strips it. With no output, path stays empty.
    if (std::fgets(line, sizeof line, p)) path = line;
    ::pclose(p);
  }
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// The Python that runs radicale (the interpreter of its script), so that the htpasswd hash
// and the requests are made with the modules radicale itself has.
std::string Interpreter() {
  std::ifstream script(CommandPath("radicale"));
  std::string first;
  std::getline(script, first);
  // If radicale was not found or its first line names no interpreter, plain python3 from PATH is
  // used.
  if (first.rfind("#!", 0) != 0) return "python3";
  first = first.substr(2);
  const size_t end = first.find_first_of(" \t");
  // Drops interpreter options: "/usr/bin/python3 -I" gives "/usr/bin/python3". Without a blank,
  // end is npos and the whole line is kept.
  return first.substr(0, end);
}

// A port of 127.0.0.1 that nothing listens on now, or 0.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  // sin_port is still 0 here, which makes the kernel pick an unused port; getsockname then reads
  // back which one it chose.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

bool TakesConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// A password of 32 hex digits from the system's random source.
std::string NewPassword() {
  std::random_device source;
  std::string out;
  for (int i = 0; i < 16; ++i) {
    char two[3];
    // Zero padding keeps two digits per byte, so 10 becomes "0a" and 16 rounds always give 32
    // digits.
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(source() & 0xFF));
    out += two;
  }
  return out;
}

// Writes text into a new file that only its owner may read.
bool WritePrivateFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the condition so that it also runs after a failed or short write.
  return ::close(fd) == 0 && ok;
}

// The environment of the process, with HOME and the XDG folders in home and no config
// path of Radicale's own taken from it.
std::vector<std::string> ServerEnvironment(const std::string& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // The old entries must go, not just be followed by new ones, because a lookup usually finds
    // the first of two equal names. The prefix test drops every XDG_ variable, also ones not set
    // again below, such as XDG_RUNTIME_DIR.
    if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "RADICALE_CONFIG") env.push_back(entry);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  return env;
}

}  // namespace

RadicaleServer::RadicaleServer(std::string folder) : folder_(std::move(folder)) {}

RadicaleServer::~RadicaleServer() { Stop(); }

// Returns why the server can't run here, or an empty string. bcrypt is looked for in radicale's
// own interpreter, since another Python may have different modules.
std::string RadicaleServer::Missing() {
  if (!Installed("radicale")) return "radicale is not installed (scripts/deps.sh installs it)";
  if (Shell(Quoted(Interpreter()) + " -c 'import bcrypt' >/dev/null 2>&1") != 0)
    return "python3-bcrypt, which radicale needs for bcrypt passwords, is not installed (scripts/deps.sh installs it)";
  return "";
}

std::string RadicaleServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string RadicaleServer::log() const { return ReadText(folder_ + "/radicale.log"); }

std::string RadicaleServer::Start() {
  // Already running: the password and port stay as they are. After a Stop, a new Start makes a new
  // password but keeps the collections folder and what is in it.
  if (pid_ > 0) return "";
  if (Shell("mkdir -p " + Quoted(folder_ + "/home/.config") + " " + Quoted(folder_ + "/collections")) != 0)
    return "cannot make the server's folders in " + folder_;
  if (!WritePrivateFile(passwordFile(), NewPassword())) return "cannot write " + passwordFile();
  // The lowest bcrypt cost: every request is checked against the hash, and this user is
  // thrown away with the test.
  const std::string hash =
      "import bcrypt, sys\n"
      "password = open(sys.argv[1], 'rb').read()\n"
      "print(sys.argv[2] + ':' + bcrypt.hashpw(password, bcrypt.gensalt(4)).decode())\n";
  // The temporary stream closes at the end of the statement, so the script is complete before the
  // shell runs it. The script gets the path of the password file, not the password, which keeps
  // the password out of the process list.
  std::ofstream(folder_ + "/hash.py") << hash;
  if (Shell(Quoted(Interpreter()) + " " + Quoted(folder_ + "/hash.py") + " " + Quoted(passwordFile()) + " " +
            Quoted(user_) + " >" + Quoted(folder_ + "/users") + " 2>" + Quoted(folder_ + "/hash.log")) != 0)
    return "cannot make the htpasswd file: " + ReadText(folder_ + "/hash.log");
  // A port found free may be taken before the server binds it: then try another.
  std::string why;
  // Any failure of StartOn leads to another try, not only a taken port, and the last reason is
  // returned. Three timeouts of 30 s each can therefore make Start last over 90 s.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = FreePort();
    if (port == 0) return "no free port on 127.0.0.1";
    why = StartOn(port);
    if (why.empty()) return "";
  }
  return why;
}

// Makes one attempt on the given port. On failure no child is left running and pid_ is not
// positive, so the caller may call it again.
std::string RadicaleServer::StartOn(int port) {
  const std::string config = folder_ + "/radicale.conf";
  std::ofstream(config) << "[server]\nhosts = 127.0.0.1:" << port << "\n"
                        << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << folder_ << "/users\n"
                        << "htpasswd_encryption = bcrypt\n"
                        << "[rights]\ntype = owner_only\n"
                        << "[storage]\nfilesystem_folder = " << folder_ << "/collections\n"
                        << "[web]\ntype = none\n"
                        << "[logging]\nlevel = warning\nmask_passwords = True\n";
  const std::string program = CommandPath("radicale");
  if (program.empty()) return "radicale is not on PATH";
  // Everything the child needs is made before the fork: after it, only calls that are safe
  // there.
  std::vector<std::string> args = {program, "--config", config};
  std::vector<std::string> env = ServerEnvironment(folder_ + "/home");
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of args and env, so neither vector may change from here
  // until execve.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string logPath = folder_ + "/radicale.log";
  // Appending keeps the output of earlier attempts, so log() may show more than the latest one.
  // Close-on-exec applies to these two descriptors but not to their dup2 copies, so the server
  // keeps only 0, 1 and 2.
  const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (logFd < 0 || nullFd < 0) return "cannot open " + logPath;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The server ends with the test process, also when that one dies without a Stop.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come; the changed parent
    // id reveals that case.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(nullFd, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(logFd);
  ::close(nullFd);
  if (pid < 0) return std::string("cannot start radicale: ") + std::strerror(errno);
  pid_ = pid;
  port_ = port;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // The exit test precedes the connect, because a program that took the port first would accept
    // the connection in the server's place. WNOHANG returns 0 while the child still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped and its id may be reused, so Stop must not signal it.
      pid_ = -1;
      return "radicale ended before it took connections on port " + std::to_string(port) + ": " + log();
    }
    if (TakesConnections(port)) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Stopping first means the log read below holds the server's last output too.
  Stop();
  return "radicale took no connection on port " + std::to_string(port) + " within 30 s: " + log();
}

// Ends the server and reaps it, so no zombie remains. Does nothing if none runs, which lets the
// destructor follow an explicit Stop.
void RadicaleServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  // Polls every 20 ms for up to 10 s. After that SIGKILL, which can't be caught, makes the
  // blocking wait sure to end.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

// Creates the collection under the user's own path, as the owner_only rights in the config demand:
// name "book" becomes url() + user_ + "/book/". The name goes into the URL unescaped, so it must
// consist of characters valid there.
std::string RadicaleServer::MakeAddressBook(const std::string& name) const {
  // An extended MKCOL (RFC 5689), as CardDAV clients make an address book.
  const std::string script =
      "import base64, sys, urllib.request\n"
      "url, user, password_file = sys.argv[1:4]\n"
      "body = b'''<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<mkcol xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><set><prop>\n"
      "<resourcetype><collection/><CR:addressbook/></resourcetype><displayname>zantp</displayname>\n"
      "</prop></set></mkcol>'''\n"
      "secret = base64.b64encode((user + ':' + open(password_file).read()).encode()).decode()\n"
      "request = urllib.request.Request(url, data=body, method='MKCOL', headers={\n"
      "    'Authorization': 'Basic ' + secret, 'Content-Type': 'application/xml; charset=utf-8'})\n"
      "urllib.request.urlopen(request)\n";
  std::ofstream(folder_ + "/mkcol.py") << script;
  const std::string out = folder_ + "/mkcol.log";
  // urlopen raises on an HTTP error status, so a refused request ends Python with a nonzero code
  // and its traceback lands in mkcol.log. The server's log is added to the message for its side of
  // the failure.
  if (Shell(Quoted(Interpreter()) + " " + Quoted(folder_ + "/mkcol.py") + " " + Quoted(url() + user_ + "/" + name + "/") +
            " " + Quoted(user_) + " " + Quoted(passwordFile()) + " >" + Quoted(out) + " 2>&1") != 0)
    return "MKCOL of " + name + " failed: " + ReadText(out) + log();
  return "";
}

}  // namespace zantp::tool::testing
