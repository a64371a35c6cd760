#pragma once
// The documents a print system is sent in place of an envelope job's PCL
// (its PDF, or its PWG raster), as a module of its own that the program
// loads only when a printer wants one: the drawing library and its fonts
// stay out of every run that prints PCL. The one entry point speaks C, as
// the module and the program do not share a C++ runtime.

#include <cstddef>

extern "C" {

// Receives the bytes of an answer; they are valid only during the call.
using QuimbrelDocumentTake = void (*)(void* context, const char* bytes, std::size_t length);

enum QuimbrelDocumentFormat { QUIMBREL_PDF = 0, QUIMBREL_PWG_RASTER = 1 };

struct QuimbrelDocumentRequest {
  int format;               // a QuimbrelDocumentFormat
  const char* medium;       // the IPP name of an envelope medium
  int resolution;           // raster: dots per inch
  const char* colourSpace;  // raster: the PWG type, as "sgray_8"
};

// 0: `take` was given the document of the job's PCL bytes (nothing when
// the job prints nothing); 1: `take` was given the reason it could not be
// made.
int quimbrel_document_of_job(const char* job, std::size_t length, const QuimbrelDocumentRequest* request,
                             QuimbrelDocumentTake take, void* context);
}

namespace quimbrel::pcl {

// The module's file name, found in the program's own library folder.
inline constexpr const char* pdfModuleName = "libquimbrel-pdf.so";
inline constexpr const char* documentEntryPoint = "quimbrel_document_of_job";

}  // namespace quimbrel::pcl
