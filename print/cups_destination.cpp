#include "print/cups_destination.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>

#include "errors/endings.h"
#include "errors/enum_table.h"
#include "errors/signals.h"
#include "print/name_lookup.h"

namespace quimbrel {
namespace {

// How each stage's failure counts. Nothing of a job has been sent while it
// cannot be created, so that is "unavailable", like a server that cannot
// be reached; once bytes are on their way, a refusal or a lost connection
// may lose some of them. A request without an answer in time is "not
// ready" at any stage (decided before this table is read).
//
//   stage      what fails                                           fault
//   Connect    server or printer not reachable, queue unknown,     Unavailable (68)
//              no default destination, a malformed printer URI
//   StartJob   queue not accepting jobs, job or document refused    Unavailable (68)
//   Write      a byte refused, the connection lost during the job   IoError (57)
//   Finish     the end of the document refused, connection lost     IoError (57)
struct StageFault {
  CupsDestination::Stage stage;
  DeviceFault fault;
};

constexpr StageFault faultOfStage[] = {
    {CupsDestination::Stage::Connect, DeviceFault::Unavailable},
    {CupsDestination::Stage::StartJob, DeviceFault::Unavailable},
    {CupsDestination::Stage::Write, DeviceFault::IoError},
    {CupsDestination::Stage::Finish, DeviceFault::IoError},
};
static_assert(oneRowPerValueInOrder(faultOfStage, &StageFault::stage, CupsDestination::stageCount));

constexpr std::chrono::milliseconds firstBusyPause{20};
constexpr std::chrono::milliseconds longestBusyPause{500};

// What is left until the deadline, for the library's connect (at least 1:
// the library takes 0 as no wait at all).
int millisecondsUntil(host::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - host::Clock::now()).count();
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left, 1, 3'600'000));
}

bool accepted(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// The library's word for a request a server would take only with a login:
// asked for (and refused, the library having no password to give).
bool asksForLogin(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_NOT_AUTHENTICATED || status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

// The library logs in to a server on this machine that asks for it with
// a certificate of the local print server's (root's, which opens the
// server's administration, when run as root), whoever listens there. A
// printer addressed directly is not that server, so the library is told
// that its certificates lie nowhere before it first reads where they lie
// (once on each thread, at its first call); the run prints to this one
// destination only.
void withholdLocalCertificates() { ::setenv("CUPS_STATEDIR", "/dev/null", 1); }

}  // namespace

CupsDestination::CupsDestination(CupsTarget target, std::chrono::milliseconds connectWait,
                                 std::chrono::milliseconds answerWait)
    : target_(std::move(target)), connectWait_(connectWait), answerWait_(answerWait) {}

CupsDestination::~CupsDestination() { close(); }

// A queue is asked for at its server; a printer is reached at its own
// address, taken from its URI.
CupsDestination::Endpoint CupsDestination::endpoint() const {
  if (target_.kind == CupsTarget::Kind::Queue) return {cups_->cupsServer(), cups_->ippPort(), cups_->cupsEncryption()};
  char scheme[16];
  char user[256];
  char host[256];
  char resource[1024];
  int port = 0;
  if (cups_->httpSeparateURI(HTTP_URI_CODING_ALL, target_.name.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                             sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
    return {};
  }
  return {host, port, std::string_view(scheme) == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED};
}

// The addresses are looked up here, within the connect wait: the library's
// own look-up has no bound and sits through termination signals. A local
// socket (a path) needs none.
bool CupsDestination::openConnection() {
  const Endpoint server = endpoint();
  if (server.host.empty()) return false;
  const host::Clock::time_point deadline = host::Clock::now() + connectWait_;
  std::vector<http_addrlist_t> addresses;
  if (!server.host.starts_with('/')) {
    const host::AddressList found = host::lookUpStreamAddresses(server.host, std::to_string(server.port), deadline);
    if (!found.first) {
      timedOut_ = found.timedOut;
      connectFailure_ = found.timedOut ? "the name look-up had no answer in time" : found.failure;
      return false;
    }
    for (const addrinfo* address = found.first.get(); address != nullptr; address = address->ai_next) {
      http_addrlist_t entry{};
      std::memcpy(&entry.addr, address->ai_addr, std::min<std::size_t>(address->ai_addrlen, sizeof entry.addr));
      addresses.push_back(entry);
    }
  }
  const bool overTls = server.encryption == HTTP_ENCRYPTION_ALWAYS;
  connection_ = connectPlainly(server, addresses, deadline);
  if (connection_ == nullptr || !overTls) return connection_ != nullptr;
  // The library connects again for the handshake, to every address at
  // once; given the one that answered, it connects on the descriptor it
  // closes, the one the watch is told of.
  if (addresses.size() > 1) {
    const std::vector<http_addrlist_t> answered = {{nullptr, *cups_->httpGetAddress(connection_)}};
    cups_->httpClose(connection_);
    connection_ = connectPlainly(server, answered, deadline);
    if (connection_ == nullptr) return false;
  }
  return startTls();
}

// The TLS handshake (for ipps://) comes apart from the connect, as a call
// of its own under the answer watch: the library's handshake waits through
// termination signals.
http_t* CupsDestination::connectPlainly(const Endpoint& server, std::vector<http_addrlist_t> addresses,
                                        host::Clock::time_point deadline) {
  for (std::size_t i = 0; i + 1 < addresses.size(); ++i) addresses[i].next = &addresses[i + 1];
  const http_encryption_t encryption =
      server.encryption == HTTP_ENCRYPTION_ALWAYS ? HTTP_ENCRYPTION_IF_REQUESTED : server.encryption;
  // The library copies the list.
  return cups_->httpConnect2(server.host.c_str(), server.port, addresses.empty() ? nullptr : addresses.data(),
                             AF_UNSPEC, encryption, 1, millisecondsUntil(deadline), signals::connectCancelFlag());
}

bool CupsDestination::startTls() {
  startAnswerWait();
  return answeredInTime(cups_->httpEncryption(connection_, HTTP_ENCRYPTION_ALWAYS) == 0);
}

std::optional<CupsFailure> CupsDestination::connect() {
  if (target_.kind == CupsTarget::Kind::Printer) withholdLocalCertificates();
  cups_ = loadCupsLibrary(loadFailure_);
  if (cups_ == nullptr) return CupsFailure{DeviceFault::Unavailable, loadFailure_};
  if (target_.kind == CupsTarget::Kind::Printer) {
    dest_ = cups_->cupsGetDestWithURI(nullptr, target_.name.c_str());
    if (dest_ == nullptr) return failureAt(Stage::Connect);
  }
  if (!openConnection()) return failureAt(Stage::Connect);
  if (target_.kind == CupsTarget::Kind::Queue) {
    if (!serverAnswers()) return failureAt(Stage::Connect);
    startAnswerWait();
    dest_ = cups_->cupsGetNamedDest(connection_, target_.name.empty() ? nullptr : target_.name.c_str(), nullptr);
    if (!answeredInTime(dest_ != nullptr)) return failureAt(Stage::Connect);
  }
  startAnswerWait();
  info_ = cups_->cupsCopyDestInfo(connection_, dest_);
  if (!answeredInTime(info_ != nullptr)) return failureAt(Stage::Connect);
  return std::nullopt;
}

// The library looks for a queue it cannot find on the network too, over
// connections of its own that no wait of ours bounds; a server that does
// not answer at all is found out first, within the answer wait.
bool CupsDestination::serverAnswers() {
  startAnswerWait();
  ipp_t* response = cups_->cupsDoRequest(connection_, cups_->ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  cups_->ippDelete(response);
  return answeredInTime(response != nullptr);
}

// The print server describes a queue that has no driver by this make and
// model: a queue of its own, or one it found on another server.
bool CupsDestination::isRawQueue() const {
  if (target_.kind != CupsTarget::Kind::Queue) return false;
  const char* model = cups_->cupsGetOption("printer-make-and-model", dest_->num_options, dest_->options);
  return model != nullptr &&
         (std::strcmp(model, "Local Raw Printer") == 0 || std::strcmp(model, "Remote Printer") == 0);
}

// A printer reached directly takes one job at a time and says it is busy
// while it prints the last one: like a device that has not taken a byte
// yet, it is asked again until the answer wait has passed.
std::optional<CupsFailure> CupsDestination::createJob(const std::string& title, const std::vector<JobOption>& ticket) {
  startAnswerWait();
  cups_option_t* options = nullptr;
  int optionCount = 0;
  for (const JobOption& option : ticket) {
    optionCount = cups_->cupsAddOption(option.name.c_str(), option.value.c_str(), optionCount, &options);
  }
  int job = 0;
  ipp_status_t status;
  std::chrono::milliseconds pause = firstBusyPause;
  while ((status = cups_->cupsCreateDestJob(connection_, dest_, info_, &job, title.c_str(), optionCount, options)) ==
             IPP_STATUS_ERROR_BUSY &&
         host::Clock::now() < answerDeadline_) {
    host::waitForDescriptor(-1, 0, std::min(answerDeadline_, host::Clock::now() + pause));
    pause = std::min(pause * 2, longestBusyPause);
  }
  cups_->cupsFreeOptions(optionCount, options);
  if (status == IPP_STATUS_ERROR_BUSY) timedOut_ = true;
  if (!answeredInTime(accepted(status) && job != 0)) return failureAt(Stage::StartJob);
  unfinishedJob_ = job;
  jobTitle_ = title;
  return std::nullopt;
}

std::optional<CupsFailure> CupsDestination::startDocument(const char* format) {
  startAnswerWait();
  const http_status_t status =
      cups_->cupsStartDestDocument(connection_, dest_, info_, unfinishedJob_, jobTitle_.c_str(), format, 0, nullptr, 1);
  if (!answeredInTime(status == HTTP_STATUS_CONTINUE)) return failureAt(Stage::StartJob);
  return std::nullopt;
}

// The library keeps small writes in a buffer of its own and hands them on
// with the document's end (or once the buffer is full), so that the server
// gets the envelope in one piece. A connection lost during the job still
// fails at the byte it was lost at: each write first looks at the
// connection, and one the server has closed or reset fails there, as a
// write to it would.
std::optional<CupsFailure> CupsDestination::write(std::string_view bytes) {
  startAnswerWait();
  const bool written =
      connectionOpen() && cups_->cupsWriteRequestData(connection_, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  if (!answeredInTime(written)) return failureAt(Stage::Write);
  return std::nullopt;
}

// Asked without waiting. A reset leaves its error on the socket; a close,
// the end of the stream, is a broken pipe, as the library calls it.
bool CupsDestination::connectionOpen() {
  pollfd connection{cups_->httpGetFd(connection_), POLLRDHUP, 0};
  if (::poll(&connection, 1, 0) <= 0 || (connection.revents & (POLLERR | POLLHUP | POLLRDHUP)) == 0) return true;
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
  lostConnection_ = error != 0 ? error : EPIPE;
  return false;
}

std::optional<CupsFailure> CupsDestination::finishJob() {
  startAnswerWait();
  // A connection lost before the answer leaves the last status a success:
  // only an answer of the server counts. One lost before the finish, whose
  // flush then fails, is told as the writes tell it.
  const bool finished = connectionOpen() && accepted(cups_->cupsFinishDestDocument(connection_, dest_, info_)) &&
                        cups_->httpGetStatus(connection_) == HTTP_STATUS_OK;
  if (!answeredInTime(finished)) return failureAt(Stage::Finish);
  unfinishedJob_ = 0;
  return std::nullopt;
}

// The connection may be in the middle of a document, so the cancel goes
// over a new one. A termination sends nothing more: the job's document was
// never ended, so the server has nothing of it to print.
void CupsDestination::close() noexcept {
  if (cups_ == nullptr) return;
  closeConnection();
  if (unfinishedJob_ != 0 && !signals::terminationRequested()) cancelUnfinishedJob();
  unfinishedJob_ = 0;
  if (info_ != nullptr) cups_->cupsFreeDestInfo(info_);
  info_ = nullptr;
  cups_->cupsFreeDests(dest_ != nullptr ? 1 : 0, dest_);
  dest_ = nullptr;
}

// A call left by an exception may still be watched.
void CupsDestination::closeConnection() {
  answerWatch_.disarm();
  signals::libraryCallEnded();
  if (connection_ != nullptr) cups_->httpClose(connection_);
  connection_ = nullptr;
}

// A termination request during the look-up ends the attempt.
void CupsDestination::cancelUnfinishedJob() noexcept {
  try {
    if (!openConnection()) return;
  } catch (const QuietEnding&) {
    return;
  }
  startAnswerWait();
  cups_->cupsCancelDestJob(connection_, dest_, unfinishedJob_);
  answeredInTime(true);
  closeConnection();
}

// Before each request: the library may have connected again since the last
// one, over a new descriptor. The library's own waits last as long as the
// connection stays open (at most a minute, longer than any answer wait),
// and it repeats a request a server answers with a redirect without end,
// connecting again as often as needed, so the watch cuts the call off at
// the deadline, and a termination request at once. A connection made again
// during the call takes the lowest free descriptor, the one it closed.
void CupsDestination::startAnswerWait() {
  const int socket = cups_->httpGetFd(connection_);
  signals::libraryCallStarted(socket);
  answerDeadline_ = host::Clock::now() + answerWait_;
  timedOut_ = false;
  answerWatch_.arm(socket, answerDeadline_);
}

// After each request: false when it failed, or when its answer came too
// late (the watch has then shut the connection down).
bool CupsDestination::answeredInTime(bool succeeded) {
  if (answerWatch_.disarm()) {
    timedOut_ = true;
    lostConnection_ = ETIMEDOUT;
  }
  signals::libraryCallEnded();
  return succeeded && !timedOut_;
}

// Runs after the library call has returned: a termination request that
// cut a wait short ends the program quietly here, outside the library.
CupsFailure CupsDestination::failureAt(Stage stage) {
  signals::endIfTerminationRequested();
  if (timedOut_) return {DeviceFault::NotReady, failureWords()};
  // Refused before it could print anything, at whatever stage.
  if (asksForLogin(cups_->cupsLastError())) return {DeviceFault::Unavailable, failureWords(), true};
  return {faultOfStage[static_cast<std::size_t>(stage)].fault, failureWords()};
}

// A refused request leaves the library's words; a connection lost while
// sending, or a wait given up, leaves the status of the last request
// (often a success), and the connection's own error says what happened.
std::string CupsDestination::failureWords() const {
  if (!connectFailure_.empty()) return connectFailure_;
  if (!timedOut_ && lostConnection_ == 0 && !accepted(cups_->cupsLastError())) return cups_->cupsLastErrorString();
  const int error = lostConnection_ != 0 ? lostConnection_ : connection_ != nullptr ? cups_->httpError(connection_) : 0;
  return error != 0 ? std::strerror(error) : cups_->cupsLastErrorString();
}

}  // namespace quimbrel
