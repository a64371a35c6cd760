#pragma once
// The printer as a character device of the host: a parallel or USB printer
// (/dev/lp0, /dev/usb/lp0), a serial line or a pseudo-terminal.

#include <chrono>
#include <memory>
#include <string>

#include "print/host_io.h"
#include "print/printer_port.h"

struct termios;

namespace quimbrel {

class DevicePort final : public PrinterPort {
 public:
  // A printer that has not taken a byte within `byteWait` counts as not
  // ready. 30 seconds lets a laser printer warm up or finish a page; tests
  // pass a short wait.
  explicit DevicePort(std::string path, std::chrono::milliseconds byteWait = std::chrono::seconds(30));
  ~DevicePort() override;  // close()

  std::optional<DeviceFault> open() override;
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override;
  std::optional<PieceFault> writePieces(std::span<const std::uint8_t> bytes,
                                        std::span<const std::size_t> pieceEnds) override;
  void close() override;
  std::optional<Cause> faultCause() const override;

 private:
  DeviceFault failed(host::HostCall call, int error);
  bool prepareForRawBytes(int fd);
  DeviceFault writeFailed(int error);

  std::string path_;
  std::chrono::milliseconds byteWait_;
  host::FileDescriptor device_;
  // A terminal line's modes as found, given back at the close.
  std::unique_ptr<termios> foundModes_;
  int abnormalEndRegistration_ = -1;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
