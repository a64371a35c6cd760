#include "pcl/pdf_module.h"

#include <exception>
#include <string>

#include "pcl/envelope_drawing.h"

// No exception may leave the module: the caller's runtime is another one.
extern "C" int quimbrel_pdf_of_job(const char* job, std::size_t length, QuimbrelPdfTake take, void* context) {
  std::string answer;
  int status = 0;
  try {
    answer = quimbrel::pcl::pdfOfJob(std::string_view(job, length));
  } catch (const std::exception& failure) {
    answer = failure.what();
    status = 1;
  } catch (...) {
    answer = "unknown failure";
    status = 1;
  }
  take(context, answer.data(), answer.size());
  return status;
}
