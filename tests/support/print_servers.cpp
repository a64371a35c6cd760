#include "tests/support/print_servers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/exec_arguments.h"
#include "tests/support/files.h"

namespace quimbrel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Long enough for a loaded machine; the servers are ready in tens of
// milliseconds.
constexpr auto startWait = 15s;
// A server that has not ended this long after it was asked to is killed.
constexpr auto stopWait = 2s;

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

bool accepts(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

// The tools live in sbin for the administrator; a user's PATH may not
// hold it.
std::string toolPath(const std::string& tool) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
    if (::access((folder + tool).c_str(), X_OK) == 0) return folder + tool;
  }
  return tool;
}

// Forks and runs the command with output to `log`, in a process group of
// its own when asked; the child's pid, or -1.
pid_t spawn(std::vector<std::string> arguments, const std::string& log, bool ownGroup) {
  arguments[0] = toolPath(arguments[0]);
  std::vector<char*> argv = execPointers(arguments);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (ownGroup) ::setpgid(0, 0);
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(nothing, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Waits until the server takes connections on `port`, or has ended.
bool waitUntilListening(pid_t pid, int port) {
  const auto deadline = std::chrono::steady_clock::now() + startWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts(port)) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Asks `target` (the process, or its group) to end, then kills what is left
// of it: the IPP printer at times hangs in its own ending and would outlive
// the test. The child is reaped only at the end, so that its id, the
// group's too, cannot pass to another process meanwhile.
void stop(pid_t pid, pid_t target) {
  if (pid <= 0) return;
  ::kill(target, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + stopWait;
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) {
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ::kill(target, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

std::string lastLines(const fs::path& log) {
  const std::string text = readFile(log);
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// A listening socket on a free port of 127.0.0.1, and that port.
int listenOnLoopback(int& port, int backlog = 8) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::listen(socket, backlog);
  port = ntohs(address.sin_port);
  return socket;
}

}  // namespace

int freeLoopbackPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

int runCommand(std::vector<std::string> arguments, const std::string& log) {
  const pid_t pid = spawn(std::move(arguments), log, false);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With a backlog of none and one connection waiting, the queue is full and
// the kernel drops further connection requests without a word.
LocalListener::LocalListener(Queue queue) {
  if (queue == Queue::Open) {
    socket_ = listenOnLoopback(port_);
    return;
  }
  socket_ = listenOnLoopback(port_, 0);
  waiting_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port_);
  ::connect(waiting_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

LocalListener::~LocalListener() {
  if (waiting_ >= 0) ::close(waiting_);
  ::close(socket_);
}

ServingThread::ServingThread(std::function<void(int listener, int stop)> serve) {
  listener_ = listenOnLoopback(port_);
  ::pipe2(stopPipe_, O_CLOEXEC);
  thread_ = std::thread(std::move(serve), listener_, stopPipe_[0]);
}

ServingThread::~ServingThread() {
  const char stopNow = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(stopPipe_[1], &stopNow, 1);
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

// One connection at a time, as a printer's raw port takes them.
void LoopbackPrinter::serve(int listener, int stop) {
  for (;;) {
    pollfd waiting[2] = {{listener, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0 || waiting[1].revents != 0) return;
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::string job;
    char buffer[4096];
    for (;;) {
      pollfd reading[2] = {{connection, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(reading, 2, -1) < 0 || reading[1].revents != 0) break;
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      job.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(connection);
    const std::lock_guard<std::mutex> hold(mutex_);
    jobs_.push_back(std::move(job));
    arrived_.notify_all();
  }
}

std::vector<std::string> LoopbackPrinter::jobs(std::size_t count, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(mutex_);
  arrived_.wait_for(hold, wait, [&] { return jobs_.size() >= count; });
  return jobs_;
}

namespace {

std::string answerOf(HostileIppServer::Answer answer) {
  switch (answer) {
    case HostileIppServer::Answer::BasicLogin: return "401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"envelopes\"";
    case HostileIppServer::Answer::NegotiateLogin: return "401 Unauthorized\r\nWWW-Authenticate: Negotiate";
    case HostileIppServer::Answer::LocalLogin: return "401 Unauthorized\r\nWWW-Authenticate: Local trc=\"y\"";
    case HostileIppServer::Answer::RedirectLoop:
      return "301 Moved Permanently\r\nLocation: http://127.0.0.1:9/ipp/print";
    case HostileIppServer::Answer::RedirectElsewhere:
      return "307 Temporary Redirect\r\nLocation: http://127.0.0.1:" + std::to_string(freeLoopbackPort()) +
             "/ipp/print";
  }
  return {};
}

// The length a request's fields give its body; 0 without one (a body in
// chunks is not looked into: the connection ends after the answer).
std::optional<std::size_t> bodyLength(const std::string& fields) {
  std::string lower = fields;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("\r\ntransfer-encoding: chunked") != std::string::npos) return std::nullopt;
  const std::size_t at = lower.find("\r\ncontent-length:");
  return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 18));
}

}  // namespace

struct HostileIppServer::Connection {
  int socket;
  std::string unread;
  std::size_t bodyLeft = 0;  // of the request answered last, still to come
};

HostileIppServer::HostileIppServer(Answer answer) : answer_("HTTP/1.1 " + answerOf(answer)) {}

int HostileIppServer::requests() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

bool HostileIppServer::sawCredentials() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return sawCredentials_;
}

// Every connection at once: the library may hold one while it opens the next.
void HostileIppServer::serve(int listener, int stop) {
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> watched = {{stop, POLLIN, 0}, {listener, POLLIN, 0}};
    for (const Connection& connection : connections) watched.push_back({connection.socket, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0 || watched[0].revents != 0) break;
    for (std::size_t i = 0; i + 2 < watched.size(); ++i) {
      if (watched[2 + i].revents == 0 || answerRequests(connections[i])) continue;
      ::close(connections[i].socket);
      connections[i].socket = -1;
    }
    std::erase_if(connections, [](const Connection& connection) { return connection.socket < 0; });
    if (watched[1].revents != 0) connections.push_back({::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC), {}});
  }
  for (const Connection& connection : connections) ::close(connection.socket);
}

// Reads what came and answers each request whose fields are whole, at once,
// as a server that refuses a request does; false once the connection ends.
bool HostileIppServer::answerRequests(Connection& connection) {
  char buffer[4096];
  const ssize_t n = ::recv(connection.socket, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  connection.unread.append(buffer, static_cast<std::size_t>(n));
  for (;;) {
    const std::size_t skipped = std::min(connection.bodyLeft, connection.unread.size());
    connection.unread.erase(0, skipped);
    connection.bodyLeft -= skipped;
    const std::size_t end = connection.unread.find("\r\n\r\n");
    if (connection.bodyLeft > 0 || end == std::string::npos) return true;
    const std::string fields = connection.unread.substr(0, end + 2);
    connection.unread.erase(0, end + 4);
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      ++requests_;
      if (fields.find("\r\nAuthorization:") != std::string::npos) sawCredentials_ = true;
    }
    const std::optional<std::size_t> body = bodyLength(fields);
    const std::string reply = answer_ + "\r\nContent-Length: 0\r\n" + (body ? "" : "Connection: close\r\n") + "\r\n";
    if (::send(connection.socket, reply.data(), reply.size(), MSG_NOSIGNAL) < 0 || !body) return false;
    connection.bodyLeft = *body;
  }
}

// Every path under the folder, the listening address on loopback only, no
// announcements and no web pages; a job the device fails is aborted rather
// than retried, and file: devices are allowed.
PrivatePrintServer::PrivatePrintServer(const std::string& moreConfiguration) {
  const fs::path dir = dir_.path();
  // When the server runs as root its backends run as another user, who
  // must reach the folder.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) fs::create_directory(dir / sub);
  // The filters of a queue with a driver write their files here, as that
  // other user too.
  fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
  port_ = freeLoopbackPort();
  writeFile(dir / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                    "\nBrowsing Off\nWebInterface No\nErrorPolicy abort-job\nLogLevel warn\n"
                                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                    "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n" +
                                    moreConfiguration);
  writeFile(dir / "cups-files.conf",
            "ServerRoot " + dir.string() + "\nRequestRoot " + (dir / "spool").string() + "\nCacheDir " +
                (dir / "cache").string() + "\nStateDir " + (dir / "state").string() + "\nTempDir " +
                (dir / "tmp").string() + "\nErrorLog " + (dir / "log/error_log").string() + "\nAccessLog " +
                (dir / "log/access_log").string() + "\nPageLog " + (dir / "log/page_log").string() + "\nPrintcap " +
                (dir / "printcap").string() + "\nFileDevice Yes\n");
  const std::string log = (dir / "log/cupsd.out").string();
  pid_ =
      spawn({"cupsd", "-f", "-c", (dir / "cupsd.conf").string(), "-s", (dir / "cups-files.conf").string()}, log, false);
  if (pid_ < 0 || !waitUntilListening(pid_, port_)) {
    failure_ = "the print server did not start: " + lastLines(log) + lastLines(dir / "log/error_log");
  }
}

PrivatePrintServer::~PrivatePrintServer() { stop(pid_, pid_); }

bool PrivatePrintServer::addQueue(const std::string& name, const std::string& deviceUri, const std::string& model,
                                  const std::vector<std::string>& defaults) {
  std::vector<std::string> command = {"lpadmin", "-h", address(), "-p", name, "-E", "-v", deviceUri};
  if (!model.empty()) command.insert(command.end(), {"-m", model});
  for (const std::string& option : defaults) command.insert(command.end(), {"-o", option});
  return runCommand(command, folder() + "/log/commands.out") == 0;
}

bool PrivatePrintServer::addRawQueue(const std::string& name, const std::string& deviceUri) {
  return addQueue(name, deviceUri, "", {});
}

bool PrivatePrintServer::addLaserJetQueue(const std::string& name, const std::string& path,
                                          const std::vector<std::string>& defaults) {
  return addQueue(name, "file://" + path, "drv:///sample.drv/laserjet.ppd", defaults);
}

bool PrivatePrintServer::setUserOption(const std::string& name, const std::string& option) {
  return runCommand({"lpoptions", "-h", address(), "-p", name, "-o", option}, folder() + "/log/commands.out") == 0;
}

// The server makes the queue's driver after lpadmin has returned; until
// then the queue describes itself as one without a driver.
bool PrivatePrintServer::addDriverlessQueue(const std::string& name, const std::string& printerUri,
                                            const std::vector<std::string>& defaults) {
  if (!addQueue(name, printerUri, "everywhere", defaults)) return false;
  const fs::path options = fs::path(folder()) / "log/options.out";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    fs::remove(options);
    runCommand({"lpoptions", "-h", address(), "-p", name}, options.string());
    const std::string described = readFile(options);
    if (described.find("printer-make-and-model=") != std::string::npos &&
        described.find("Local Raw Printer") == std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool PrivatePrintServer::rejectJobs(const std::string& name) {
  return runCommand({"cupsreject", "-h", address(), name}, folder() + "/log/commands.out") == 0;
}

void PrivatePrintServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

// The printer needs a message bus; a private one lives as long as it does,
// and stands in for the system bus too.
PrivateIppPrinter::PrivateIppPrinter(const std::string& formats) { start("-f " + formats); }

// Described by a file, the printer lists the formats it makes of PWG
// raster itself, whatever it is told.
PrivateIppPrinter::PrivateIppPrinter(const Described& described) {
  const fs::path file = fs::path(dir_.path()) / "printer.conf";
  writeFile(file, described.attributes);
  start("-a '" + file.string() + "'");
}

void PrivateIppPrinter::start(const std::string& description) {
  const fs::path dir = dir_.path();
  fs::create_directory(dir / "spool");
  port_ = freeLoopbackPort();
  const std::string printer = "exec ippeveprinter -n localhost -p " + std::to_string(port_) +
                              " -r off -k -c /bin/true -d '" + (dir / "spool").string() + "' " + description +
                              " envelopes";
  const std::string log = (dir / "printer.out").string();
  group_ =
      spawn({"dbus-run-session", "--", "sh", "-c", "DBUS_SYSTEM_BUS_ADDRESS=\"$DBUS_SESSION_BUS_ADDRESS\" " + printer},
            log, true);
  if (group_ < 0 || !waitUntilListening(group_, port_)) failure_ = "the IPP printer did not start: " + lastLines(log);
}

PrivateIppPrinter::~PrivateIppPrinter() { stop(group_, -group_); }

std::vector<KeptDocument> PrivateIppPrinter::documents(std::size_t count, std::chrono::milliseconds wait) const {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // A .prn file is what the printer's processing command makes of a
    // document, begun once the document is whole: until it is there, the
    // document may still be arriving.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(dir_.path()) / "spool")) {
      fs::path processed = entry.path();
      processed.replace_extension(".prn");
      if (entry.is_regular_file() && entry.path().extension() != ".prn" && fs::exists(processed)) {
        files.push_back(entry.path());
      }
    }
    if (files.size() >= count || std::chrono::steady_clock::now() >= deadline) {
      std::sort(files.begin(), files.end(),
                [](const fs::path& a, const fs::path& b) { return fs::last_write_time(a) < fs::last_write_time(b); });
      std::vector<KeptDocument> documents;
      for (const fs::path& file : files) documents.push_back({file.filename().string(), readFile(file)});
      return documents;
    }
    std::this_thread::sleep_for(2ms);
  }
}

}  // namespace quimbrel::testing
