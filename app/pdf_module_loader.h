#pragma once
// The document maker for printers that take no PCL, from the program's
// drawing module (the PDF module), which is loaded at the first envelope
// that needs it.

#include <string>

#include "print/document_request.h"

namespace quimbrel {

// Where the program's PDF module lies: beside the program in the build
// tree, else in the program's library folder of the installed tree.
std::string pdfModulePath();

// The maker from the module at `modulePath`; without it, from the program's
// own module, looked for only when the first document is made. It throws
// std::runtime_error when the module cannot be loaded or the document
// cannot be made.
DocumentOfJob documentMakerFromModule(std::string modulePath = {});

}  // namespace quimbrel
