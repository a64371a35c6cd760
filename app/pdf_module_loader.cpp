#include "app/pdf_module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "pcl/pdf_module.h"

namespace quimbrel {
namespace {

using EntryPoint = decltype(&quimbrel_document_of_job);

// Loaded once for the run, at the first call.
class LoadedModule {
 public:
  explicit LoadedModule(std::string path) : path_(std::move(path)) {}

  EntryPoint entryPoint() {
    if (path_.empty()) path_ = pdfModulePath();
    if (module_ == nullptr) module_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot load the PDF module: ") + dlerror());
    void* entry = dlsym(module_, pcl::documentEntryPoint);
    if (entry == nullptr) throw std::runtime_error(std::string("the PDF module is broken: ") + dlerror());
    return reinterpret_cast<EntryPoint>(entry);
  }

 private:
  std::string path_;
  void* module_ = nullptr;
};

void append(void* context, const char* bytes, std::size_t length) {
  static_cast<std::string*>(context)->append(bytes, length);
}

}  // namespace

std::string pdfModulePath() {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string(".");
  folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
  const std::string beside = folder + "/" + pcl::pdfModuleName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + "/../" QUIMBREL_PDF_MODULE_DIR "/" + pcl::pdfModuleName;
}

DocumentOfJob documentMakerFromModule(std::string modulePath) {
  auto module = std::make_shared<LoadedModule>(std::move(modulePath));
  return [module](std::string_view job, const DocumentRequest& request) {
    const QuimbrelDocumentRequest asked{
        .format = request.format == DocumentFormat::PwgRaster ? QUIMBREL_PWG_RASTER : QUIMBREL_PDF,
        .medium = request.medium.c_str(),
        .resolution = request.resolution,
        .colourSpace = request.colourSpace.c_str()};
    std::string answer;
    if (module->entryPoint()(job.data(), job.size(), &asked, append, &answer) != 0) throw std::runtime_error(answer);
    return answer;
  };
}

}  // namespace quimbrel
