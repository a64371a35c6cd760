#pragma once
// A network printer reached over TCP (the raw port of a print server,
// 9100 by default), for LPT1=socket://HOST[:PORT].

#include <chrono>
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

// HOST[:PORT]; nullopt for an empty host, a host with blanks or control
// bytes, or a port that is not 1 to 65535 in digits only. The host cannot
// hold a colon: the first colon starts the port.
std::optional<NetworkAddress> parseNetworkAddress(std::string_view text);

class SocketPort : public PrinterPort {
 public:
  // A printer that does not answer the connection within `connectWait`, or
  // does not take a byte within `byteWait`, counts as not ready.
  explicit SocketPort(std::string address, std::chrono::milliseconds connectWait = std::chrono::seconds(10),
                      std::chrono::milliseconds byteWait = std::chrono::seconds(30));

  std::optional<DeviceFault> open() override;
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override;
  // Reconnects when the printer closed the connection after the last job.
  std::optional<DeviceFault> startJob() override;
  void close() override;
  std::optional<Cause> faultCause() const override;

 private:
  std::optional<DeviceFault> connect();
  DeviceFault failed(host::HostCall call, int error);
  // As LPT1 names it.
  std::string printerName() const;

  std::string address_;
  std::chrono::milliseconds connectWait_;
  std::chrono::milliseconds byteWait_;
  host::FileDescriptor socket_;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
