#include "print/cups_library.h"

#include <dlfcn.h>

namespace quimbrel {
namespace {

// The library's run-time name: the one its development package links to.
constexpr const char* libraryName = "libcups.so.2";

struct Loaded {
  CupsLibrary library{};
  bool complete = false;
  std::string failure;
};

Loaded load() {
  Loaded loaded;
  void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.failure = ::dlerror();
    return loaded;
  }
  loaded.complete = true;
#define QUIMBREL_CUPS_RESOLVE(name)                                                  \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  if (loaded.library.name == nullptr && loaded.complete) {                           \
    loaded.complete = false;                                                         \
    loaded.failure = std::string(libraryName) + " has no " #name;                    \
  }
  QUIMBREL_CUPS_FUNCTIONS(QUIMBREL_CUPS_RESOLVE)
#undef QUIMBREL_CUPS_RESOLVE
  return loaded;
}

const char* noPassword(const char* /*prompt*/, http_t* /*server*/, const char* /*method*/, const char* /*resource*/,
                       void* /*data*/) {
  return nullptr;
}

}  // namespace

const CupsLibrary* loadCupsLibrary(std::string& failure) {
  static const Loaded loaded = load();
  failure = loaded.failure;
  if (!loaded.complete) return nullptr;
  loaded.library.cupsSetPasswordCB2(noPassword, nullptr);
  return &loaded.library;
}

}  // namespace quimbrel
