#pragma once
// The printer as the program sees it: open, one job after another of one
// byte per write, close. Implementations turn the host's reports into
// DeviceFault values, so no errno or descriptor reaches the print job.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "errors/cause.h"
#include "errors/device_fault.h"

namespace quimbrel {

// The fault of a run of pieces, and the index of the piece it struck.
struct PieceFault {
  std::size_t piece;
  DeviceFault fault;
};

// The piece that holds byte `index`, where `pieceEnds` are the pieces' ends
// in order (each one past its last byte).
inline std::size_t pieceOfByte(std::span<const std::size_t> pieceEnds, std::size_t index) {
  return static_cast<std::size_t>(std::upper_bound(pieceEnds.begin(), pieceEnds.end(), index) - pieceEnds.begin());
}

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::optional<DeviceFault> open() = 0;
  // Before the first byte of every job, the first one included. A network
  // printer may have closed the connection since the last envelope and is
  // reached again here; a print system opens the job here.
  virtual std::optional<DeviceFault> startJob() { return std::nullopt; }
  // Blocks until the device has taken the byte or failed.
  virtual std::optional<DeviceFault> writeByte(std::uint8_t byte) = 0;
  // The bytes in order, each as writeByte would, up to the first fault.
  // Ports override it to save a call per byte.
  virtual std::optional<DeviceFault> writeBytes(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (const std::optional<DeviceFault> fault = writeByte(byte)) return fault;
    }
    return std::nullopt;
  }
  // Pieces one after another: `bytes` holds them all, piece k ending at
  // pieceEnds[k]. Each piece as writeBytes would, up to the first fault. A
  // port that needs no boundary between pieces overrides it to send them
  // in one loop.
  virtual std::optional<PieceFault> writePieces(std::span<const std::uint8_t> bytes,
                                                std::span<const std::size_t> pieceEnds) {
    std::size_t start = 0;
    for (std::size_t piece = 0; piece < pieceEnds.size(); ++piece) {
      if (const std::optional<DeviceFault> fault = writeBytes(bytes.subspan(start, pieceEnds[piece] - start))) {
        return PieceFault{piece, *fault};
      }
      start = pieceEnds[piece];
    }
    return std::nullopt;
  }
  // After the last byte of every job: returns once the printer, or the
  // print system, has the whole job.
  virtual std::optional<DeviceFault> endJob() { return std::nullopt; }
  // Ends the connection without a word more; a job not ended is dropped so
  // that no part of it prints. Used on every way out, failures included.
  virtual void close() = 0;
  // The close at the end of a run that went well: what the printer reports
  // while the connection ends (bytes it threw away) is a failure too.
  virtual std::optional<DeviceFault> finish() {
    close();
    return std::nullopt;
  }
  // The user's words for the last fault that open, startJob, writeByte,
  // endJob or finish returned (which printer, and why); nullopt where the
  // port knows none.
  virtual std::optional<Cause> faultCause() const { return std::nullopt; }
  // For the last fault of writePieces or endJob: the first byte of the job
  // (counted from its start) that the printer did not take, where the port
  // knows it better than the call that failed (a network printer that
  // acknowledged fewer bytes than it was handed); nullopt where it does not.
  virtual std::optional<std::uint64_t> faultByteInJob() const { return std::nullopt; }
};

}  // namespace quimbrel
