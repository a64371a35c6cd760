#include "print/lpt1_port.h"

#include <cstdlib>
#include <string>

#include "print/device_port.h"
#include "print/socket_port.h"

namespace quimbrel {
namespace {

constexpr std::string_view firstParallelPrinter = "/dev/lp0";
constexpr std::string_view networkPrinterScheme = "socket://";

}  // namespace

std::unique_ptr<PrinterPort> makePrinterPort(std::string_view redirection) {
  if (redirection.starts_with(networkPrinterScheme)) {
    return std::make_unique<SocketPort>(std::string(redirection.substr(networkPrinterScheme.size())));
  }
  if (redirection.empty()) redirection = firstParallelPrinter;
  return std::make_unique<DevicePort>(std::string(redirection));
}

std::unique_ptr<PrinterPort> makeLpt1Port() {
  const char* redirection = std::getenv("LPT1");
  return makePrinterPort(redirection != nullptr ? redirection : "");
}

}  // namespace quimbrel
