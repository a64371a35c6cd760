#pragma once
// A destination of the print system, reached through its library: a queue
// of the print server (or the user's default one), or an IPP printer on
// the network addressed directly. Jobs go out one document each, in any
// format the destination takes, and end only once the print system has
// accepted them.
//
// Each failure comes back as a DeviceFault with the library's own words;
// the table in the source says which failure is which fault.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vector>

#include <cups/cups.h>

#include "errors/device_fault.h"
#include "print/answer_watch.h"
#include "print/cups_library.h"
#include "print/destination_choice.h"
#include "print/host_io.h"

namespace quimbrel {

struct CupsTarget {
  enum class Kind { Queue, Printer };
  Kind kind;
  // The queue's name (empty: the user's default destination, found as the
  // print system's own tools find it), or the printer's ipp:// or ipps:// URI.
  std::string name;
};

struct CupsFailure {
  DeviceFault fault;
  std::string words;  // what the library said, for a person to read
  // The destination asks for a login, which this program never gives.
  bool loginWanted = false;
};

class CupsDestination {
 public:
  // The stages of a job, each of whose failures counts in its own way
  // (the table in cups_destination.cpp).
  enum class Stage { Connect, StartJob, Write, Finish };
  static constexpr std::size_t stageCount = static_cast<std::size_t>(Stage::Finish) + 1;

  // A server or printer that does not answer a request within
  // `answerWait` counts as not ready.
  CupsDestination(CupsTarget target, std::chrono::milliseconds connectWait, std::chrono::milliseconds answerWait);
  ~CupsDestination();
  CupsDestination(const CupsDestination&) = delete;
  CupsDestination& operator=(const CupsDestination&) = delete;

  // Finds the destination and connects to its server or printer.
  std::optional<CupsFailure> connect();
  // What the destination lists (formats, media, raster) and the options
  // the user or the queue set on it, once connected.
  DestinationOffer offer() const;
  // Creates a job named `title` in the queue, with these options.
  std::optional<CupsFailure> createJob(const std::string& title, const std::vector<JobOption>& options);
  // Opens the job's one document, in `format`.
  std::optional<CupsFailure> startDocument(const char* format);
  // Adds the bytes to the document, which goes out at its end; fails when
  // the connection has been lost meanwhile.
  std::optional<CupsFailure> write(std::string_view bytes);
  // Ends the document; returns once the print system has accepted the job.
  std::optional<CupsFailure> finishJob();
  // Cancels a job that was started and not finished, so none of it prints,
  // and lets go of the connection. Never throws.
  void close() noexcept;

 private:
  struct Endpoint {
    std::string host;  // empty when the printer's URI does not parse
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  };
  Endpoint endpoint() const;
  // Whether the destination is a queue with no driver of its own, which
  // passes every job to its device untouched.
  bool isRawQueue() const;
  std::vector<std::string> supportedValues(const char* option) const;
  std::vector<int> rasterResolutions() const;
  std::optional<MediaSize> mediaOfSize(int width, int length) const;
  std::optional<MediaSize> namedMedia() const;
  // Into connection_; false when it could not be made.
  bool openConnection();
  http_t* connectPlainly(const Endpoint& server, std::vector<http_addrlist_t> addresses,
                         host::Clock::time_point deadline);
  bool startTls();
  bool serverAnswers();
  CupsFailure failureAt(Stage stage);
  std::string failureWords() const;
  void cancelUnfinishedJob() noexcept;
  void closeConnection();
  void startAnswerWait();
  bool answeredInTime(bool succeeded);
  bool connectionOpen();

  const CupsLibrary* cups_ = nullptr;  // loaded by connect()
  std::string loadFailure_;
  CupsTarget target_;
  std::chrono::milliseconds connectWait_;
  std::chrono::milliseconds answerWait_;
  http_t* connection_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  int unfinishedJob_ = 0;  // the job id, 0 when none
  std::string jobTitle_;
  host::Clock::time_point answerDeadline_{};
  AnswerWatch answerWatch_;
  bool timedOut_ = false;
  // The errno that ended the connection: a write that lost it, or
  // ETIMEDOUT once the watch shut it down.
  int lostConnection_ = 0;
  std::string connectFailure_;  // why the server's name did not resolve
};

}  // namespace quimbrel
