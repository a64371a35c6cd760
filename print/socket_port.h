#pragma once
// A network printer reached over TCP (the raw port of a print server,
// 9100 by default), for LPT1=socket://HOST[:PORT].
//
// TCP takes bytes long before the printer has them, so the port makes the
// connection tell the truth: each envelope ends only once the printer's
// side has acknowledged every byte, and a reset, seen at any moment, is an
// I/O error (the printer may have thrown bytes away), never a reason to
// connect again. Only a printer that closed its side in order after
// taking everything is reached again for the next envelope.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "print/host_io.h"
#include "print/printer_port.h"

namespace quimbrel {

struct NetworkAddress {
  std::string host;
  std::string port;  // decimal digits, 1 to 65535
};

// HOST[:PORT] or [IPV6]:PORT; nullopt for an empty host, a host with
// blanks or control bytes, or a port that is not 1 to 65535 in digits
// only. An unbracketed host cannot hold a colon: the first colon starts
// the port.
std::optional<NetworkAddress> parseNetworkAddress(std::string_view text);

class SocketPort : public PrinterPort {
 public:
  // A printer that does not answer the connection (the name look-up
  // included) within `connectWait`, or does not take or acknowledge a byte
  // within `byteWait`, counts as not ready.
  explicit SocketPort(std::string address, std::chrono::milliseconds connectWait = std::chrono::seconds(10),
                      std::chrono::milliseconds byteWait = std::chrono::seconds(30));

  std::optional<DeviceFault> open() override;
  std::optional<DeviceFault> startJob() override;
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override;
  std::optional<DeviceFault> endJob() override;
  void close() override;
  // Half-closes and waits (bounded) for the printer to close its side.
  std::optional<DeviceFault> finish() override;
  std::optional<Cause> faultCause() const override;
  // After a reset during a job: the first byte the printer did not
  // acknowledge. What it acknowledged it may still have thrown away; what
  // it did not, it never had.
  std::optional<std::uint64_t> faultByteInJob() const override { return faultByte_; }

 private:
  std::optional<DeviceFault> connect();
  DeviceFault failed(host::HostCall call, int error);
  DeviceFault reset(int error);
  DeviceFault resetDuringJob(int error);
  // As LPT1 names it.
  std::string printerName() const;

  std::string address_;
  std::chrono::milliseconds connectWait_;
  std::chrono::milliseconds byteWait_;
  host::FileDescriptor socket_;
  // Bytes handed to the connection, and how many of them came before the
  // job under way.
  std::uint64_t handedOver_ = 0;
  std::uint64_t jobStart_ = 0;
  std::optional<std::uint64_t> faultByte_;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
