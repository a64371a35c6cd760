#pragma once
// The PDF of an envelope job, as a module of its own that the program
// loads only when a printer wants PDF: the drawing library and its fonts
// stay out of every run that prints PCL. The one entry point speaks C, as
// the module and the program do not share a C++ runtime.

#include <cstddef>

extern "C" {

// Receives the bytes of an answer; they are valid only during the call.
using QuimbrelPdfTake = void (*)(void* context, const char* bytes, std::size_t length);

// 0: `take` was given the PDF of the job's PCL bytes (nothing when the job
// prints nothing); 1: `take` was given the reason it could not be made.
int quimbrel_pdf_of_job(const char* job, std::size_t length, QuimbrelPdfTake take, void* context);
}

namespace quimbrel::pcl {

// The module's file name, found in the program's own library folder.
inline constexpr const char* pdfModuleName = "libquimbrel-pdf.so";
inline constexpr const char* pdfEntryPoint = "quimbrel_pdf_of_job";

}  // namespace quimbrel::pcl
