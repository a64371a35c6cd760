#pragma once
// LPT1 on this host. The environment variable LPT1 is the host's
// redirection of the port, as a spooler would set it, recognised in this
// order:
//
//   unset or empty          the first parallel printer, /dev/lp0
//   /PATH                   a character device (/dev/usb/lp0, a serial
//                           line, a pseudo-terminal)
//   socket://HOST[:PORT]    a network printer's raw TCP port (9100 by
//                           default); an IPv6 address in brackets
//   ipp://HOST[:PORT]/PATH  an IPP printer on the network, directly;
//   ipps://...              ipps:// the same over TLS
//   cups:QUEUE              a queue of the print system
//   cups:                   the user's default destination (LPDEST, then
//                           PRINTER, then lpoptions, then the server's)
//   anything else           a device path relative to the current folder

#include <memory>
#include <string_view>

#include "print/cups_port.h"
#include "print/printer_port.h"

namespace quimbrel {

// The port LPT1 currently redirects to. Nothing is opened here: the first
// byte of the first job opens it. A print-system destination that does not
// take PCL is sent the document that `documentOfJob` makes of each envelope.
std::unique_ptr<PrinterPort> makeLpt1Port(DocumentOfJob documentOfJob = nullptr);

// The same for a given redirection text, as LPT1 would hold it.
std::unique_ptr<PrinterPort> makePrinterPort(std::string_view redirection, DocumentOfJob documentOfJob = nullptr);

}  // namespace quimbrel
