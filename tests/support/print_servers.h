#pragma once
// Print servers of a test's own, each on a free loopback port with every
// file it uses in a temporary folder, stopped with the object: the print
// system's scheduler, a standalone IPP printer, and a raw TCP printer that
// keeps what each connection brought. None of them touches the machine's
// own print system.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace quimbrel::testing {

// A free TCP port on 127.0.0.1 at the time of asking.
int freeLoopbackPort();

// Runs a command to its end, output to `log`; its exit status (-1 when it
// could not run).
int runCommand(std::vector<std::string> arguments, const std::string& log);

// A server that never answers a word. With its queue open the kernel
// completes every connection; with it full, a connection request gets no
// answer at all, as from a printer switched off behind a router that
// drops what it cannot deliver.
class LocalListener {
 public:
  enum class Queue { Open, Full };
  explicit LocalListener(Queue queue = Queue::Open);
  ~LocalListener();
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int socket() const { return socket_; }

 private:
  int socket_ = -1;
  int waiting_ = -1;  // the connection that fills a full queue
  int port_ = 0;
};

// A socket listening on a free port of 127.0.0.1 and the thread that
// serves it: `serve(listener, stop)` runs until `stop` turns readable, when
// the object goes. Declared last in the server that owns it, so that the
// thread has ended before anything it uses does.
class ServingThread {
 public:
  explicit ServingThread(std::function<void(int listener, int stop)> serve);
  ~ServingThread();
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

// A raw printer on 127.0.0.1: each connection is one job, kept whole once
// the sender closes its side.
class LoopbackPrinter {
 public:
  std::string uri() const { return "socket://127.0.0.1:" + std::to_string(service_.port()); }
  // The jobs received so far, after waiting (at most `wait`) until there
  // are at least `count`.
  std::vector<std::string> jobs(std::size_t count, std::chrono::milliseconds wait);

 private:
  void serve(int listener, int stop);

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
  ServingThread service_{[this](int listener, int stop) { serve(listener, stop); }};
};

// An IPP printer on 127.0.0.1 that answers every request alike, as no
// honest one does: with a login asked for (Basic, over plain HTTP,
// Negotiate, or the local print server's own, with its certificate), or
// with a redirect without end (301 to a port where nothing listens, 307 to
// another port), each on the connection it came by. It counts the requests
// and keeps whether one brought credentials.
class HostileIppServer {
 public:
  enum class Answer { BasicLogin, NegotiateLogin, LocalLogin, RedirectLoop, RedirectElsewhere };
  explicit HostileIppServer(Answer answer);

  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(service_.port()) + "/ipp/print"; }
  int requests() const;
  bool sawCredentials() const;

 private:
  struct Connection;
  void serve(int listener, int stop);
  bool answerRequests(Connection& connection);

  std::string answer_;  // the status line and fields of every answer
  mutable std::mutex mutex_;
  int requests_ = 0;
  bool sawCredentials_ = false;
  ServingThread service_{[this](int listener, int stop) { serve(listener, stop); }};
};

// The scheduler of the print system, in the foreground, on its own
// configuration. `failure()` says why it did not start, empty when it runs.
class PrivatePrintServer {
 public:
  // `moreConfiguration`: lines added to its cupsd.conf.
  explicit PrivatePrintServer(const std::string& moreConfiguration = "");
  ~PrivatePrintServer();
  PrivatePrintServer(const PrivatePrintServer&) = delete;
  PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

  const std::string& failure() const { return failure_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& folder() const { return dir_.path(); }

  // A queue that passes jobs to `deviceUri` untouched; true when made.
  bool addRawQueue(const std::string& name, const std::string& deviceUri);
  // A driverless queue in front of the IPP printer at `printerUri`: its
  // driver is made from what the printer lists. `defaults`: name=value
  // options the queue takes as its defaults.
  bool addDriverlessQueue(const std::string& name, const std::string& printerUri,
                          const std::vector<std::string>& defaults = {});
  // A queue of the print system's sample LaserJet driver (PCL raster), its
  // output written to the file `path`.
  bool addLaserJetQueue(const std::string& name, const std::string& path,
                        const std::vector<std::string>& defaults = {});
  // An option of the user's own lpoptions (in $HOME/.cups) for the queue.
  bool setUserOption(const std::string& name, const std::string& option);
  bool rejectJobs(const std::string& name);
  // Ends the server at once, as a crash would.
  void kill();

 private:
  bool addQueue(const std::string& name, const std::string& deviceUri, const std::string& model,
                const std::vector<std::string>& defaults);

  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string failure_;
};

struct KeptDocument {
  std::string fileName;  // the job number, its name, and the format's extension
  std::string bytes;
};

// An IPP printer of its own (on a private message bus), keeping every
// document it is sent in its folder.
class PrivateIppPrinter {
 public:
  explicit PrivateIppPrinter(const std::string& formats = "application/vnd.hp-PCL,application/vnd.cups-raw");
  // A printer that takes PWG raster and describes itself by the lines of
  // `attributes` (ATTR lines of the IPP tools) in place of its own media,
  // resolutions and colour spaces.
  struct Described {
    std::string attributes;
  };
  explicit PrivateIppPrinter(const Described& described);
  ~PrivateIppPrinter();
  PrivateIppPrinter(const PrivateIppPrinter&) = delete;
  PrivateIppPrinter& operator=(const PrivateIppPrinter&) = delete;

  const std::string& failure() const { return failure_; }
  std::string uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }
  // The same printer over TLS, on the same port.
  std::string secureUri() const { return "ipps://localhost:" + std::to_string(port_) + "/ipp/print"; }
  // The documents kept whole so far, oldest first, after waiting (at most
  // `wait`) until there are at least `count`.
  std::vector<KeptDocument> documents(std::size_t count, std::chrono::milliseconds wait) const;

 private:
  void start(const std::string& description);

  TempDir dir_;
  int port_ = 0;
  pid_t group_ = -1;
  std::string failure_;
};

}  // namespace quimbrel::testing
