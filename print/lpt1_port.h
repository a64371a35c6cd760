#pragma once
// LPT1 on this host. The environment variable LPT1 is the host's
// redirection of the port, as a spooler would set it: unset or empty means
// the first parallel printer /dev/lp0; otherwise it names the device path
// (/dev/usb/lp0, a serial line, a pseudo-terminal), or socket://HOST[:PORT]
// names a network printer.

#include <memory>
#include <string_view>

#include "print/printer_port.h"

namespace quimbrel {

// The port LPT1 currently redirects to. Nothing is opened here: the first
// byte of the first job opens it.
std::unique_ptr<PrinterPort> makeLpt1Port();

// The same for a given redirection text, as LPT1 would hold it.
std::unique_ptr<PrinterPort> makePrinterPort(std::string_view redirection);

}  // namespace quimbrel
