// A real CardDAV server for the tests that sync a book with one: Radicale, on 127.0.0.1 on a
// free port, over a storage folder of its own and with a config file of its own (HOME and the
// XDG folders point into its folder, so nothing of the machine's or the user's is read). It
// has one throwaway user, checked against a bcrypt hash in an htpasswd file; the password
// itself is in a file that only its owner may read, for clients that fetch it by a command.
// The server is stopped (its PID alone) by Stop or the destructor, and by the kernel when the
// test process ends first. Test code only.
#pragma once

#include <sys/types.h>

#include <string>

namespace zantp::tool::testing {

class RadicaleServer {
 public:
  // folder: an empty folder that outlives the server.
  explicit RadicaleServer(std::string folder);
  ~RadicaleServer();
  RadicaleServer(const RadicaleServer&) = delete;
  RadicaleServer& operator=(const RadicaleServer&) = delete;

  // What this machine lacks to run one (radicale, or bcrypt for its Python), as a reason to
  // skip; empty when nothing is missing.
  static std::string Missing();

  // Starts the server and waits until it takes connections: empty when it does, else why not.
  std::string Start();
  // Ends the server and waits for it; nothing when it is not running.
  void Stop();

  // Makes the address book `name` of the user on the server: empty when made, else why not.
  std::string MakeAddressBook(const std::string& name) const;

  std::string url() const;  // "http://127.0.0.1:PORT/"
  const std::string& user() const { return user_; }
  std::string passwordFile() const { return folder_ + "/password"; }
  // What the server wrote on its standard output and error so far.
  std::string log() const;

 private:
  // One attempt on one port: empty when the server takes connections there.
  std::string StartOn(int port);

  std::string folder_;
  std::string user_ = "zantp-test";
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zantp::tool::testing
