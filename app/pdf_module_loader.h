#pragma once
// The PDF maker for printers that take no PCL, from the PDF module, which
// is loaded at the first envelope that needs it.

#include <string>

#include "print/cups_port.h"

namespace quimbrel {

// Where the program's PDF module lies: beside the program in the build
// tree, else in the program's library folder of the installed tree.
std::string pdfModulePath();

// The maker from the module at `modulePath`; without it, from the program's
// own module, looked for only when the first PDF is made. It throws
// std::runtime_error when the module cannot be loaded or the PDF cannot be
// made.
PdfOfJob pdfOfJobFromModule(std::string modulePath = {});

}  // namespace quimbrel
