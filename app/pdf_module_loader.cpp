#include "app/pdf_module_loader.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "pcl/pdf_module.h"

namespace quimbrel {
namespace {

using EntryPoint = decltype(&quimbrel_pdf_of_job);

// Found through the program's run path: beside it in the build tree, in
// its own library folder once installed. It stays loaded for the run.
EntryPoint loadedEntryPoint() {
  static void* const module = dlopen(pcl::pdfModuleName, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw std::runtime_error(std::string("cannot load the PDF module: ") + dlerror());
  void* entry = dlsym(module, pcl::pdfEntryPoint);
  if (entry == nullptr) throw std::runtime_error(std::string("the PDF module is broken: ") + dlerror());
  return reinterpret_cast<EntryPoint>(entry);
}

void append(void* context, const char* bytes, std::size_t length) {
  static_cast<std::string*>(context)->append(bytes, length);
}

}  // namespace

PdfOfJob pdfOfJobFromModule() {
  return [](std::string_view job) {
    std::string answer;
    if (loadedEntryPoint()(job.data(), job.size(), append, &answer) != 0) throw std::runtime_error(answer);
    return answer;
  };
}

}  // namespace quimbrel
