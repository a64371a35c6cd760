#include "print/lpt1_port.h"

#include <cstdlib>
#include <string>

#include "print/device_port.h"
#include "print/socket_port.h"

namespace quimbrel {
namespace {

constexpr std::string_view firstParallelPrinter = "/dev/lp0";
constexpr std::string_view networkPrinterScheme = "socket://";
constexpr std::string_view printSystemScheme = "cups:";

bool namesIppPrinter(std::string_view redirection) {
  return redirection.starts_with("ipp://") || redirection.starts_with("ipps://");
}

}  // namespace

std::unique_ptr<PrinterPort> makePrinterPort(std::string_view redirection, DocumentOfJob documentOfJob) {
  if (redirection.empty()) redirection = firstParallelPrinter;
  if (redirection.starts_with('/')) return std::make_unique<DevicePort>(std::string(redirection));
  if (redirection.starts_with(networkPrinterScheme)) {
    return std::make_unique<SocketPort>(std::string(redirection.substr(networkPrinterScheme.size())));
  }
  if (namesIppPrinter(redirection)) {
    return std::make_unique<CupsPort>(CupsTarget{CupsTarget::Kind::Printer, std::string(redirection)},
                                      std::move(documentOfJob));
  }
  if (redirection.starts_with(printSystemScheme)) {
    return std::make_unique<CupsPort>(
        CupsTarget{CupsTarget::Kind::Queue, std::string(redirection.substr(printSystemScheme.size()))},
        std::move(documentOfJob));
  }
  return std::make_unique<DevicePort>(std::string(redirection));
}

std::unique_ptr<PrinterPort> makeLpt1Port(DocumentOfJob documentOfJob) {
  const char* redirection = std::getenv("LPT1");
  return makePrinterPort(redirection != nullptr ? redirection : "", std::move(documentOfJob));
}

}  // namespace quimbrel
