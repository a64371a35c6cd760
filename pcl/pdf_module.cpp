#include "pcl/pdf_module.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "pcl/envelope_drawing.h"
#include "pcl/pwg_raster.h"

namespace quimbrel::pcl {
namespace {

const Medium& mediumOfRequest(const char* name) {
  for (const Medium& medium : envelopeMedia) {
    if (name != nullptr && medium.pwgName == name) return medium;
  }
  throw std::runtime_error("no envelope medium " + std::string(name != nullptr ? name : "named"));
}

std::string documentOf(std::string_view job, const QuimbrelDocumentRequest& request) {
  const Medium& medium = mediumOfRequest(request.medium);
  if (request.format == QUIMBREL_PDF) return pdfOfJobOn(job, medium);
  if (request.format != QUIMBREL_PWG_RASTER) throw std::runtime_error("no such document format");
  const std::vector<EnvelopePage> envelopes = envelopesOfJob(job, medium);
  if (envelopes.empty()) return {};
  return pwgRaster(envelopes, medium, request.resolution, request.colourSpace != nullptr ? request.colourSpace : "");
}

}  // namespace
}  // namespace quimbrel::pcl

// No exception may leave the module: the caller's runtime is another one.
extern "C" int quimbrel_document_of_job(const char* job, std::size_t length, const QuimbrelDocumentRequest* request,
                                        QuimbrelDocumentTake take, void* context) {
  std::string answer;
  int status = 0;
  try {
    answer = quimbrel::pcl::documentOf(std::string_view(job, length), *request);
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
