#pragma once
// The PDF maker for printers that take no PCL, from the PDF module, which
// is loaded at the first envelope that needs it.

#include "print/cups_port.h"

namespace quimbrel {

// Throws std::runtime_error when the module cannot be loaded or the PDF
// cannot be made.
PdfOfJob pdfOfJobFromModule();

}  // namespace quimbrel
