#pragma once
// The print system's library, loaded when a print-system printer is first
// opened. Linked in, it and the two dozen libraries it needs (TLS,
// Kerberos, service discovery) were loaded at every start, costing several
// milliseconds of every run, those that never print through it included.

#include <string>

#include <cups/cups.h>

namespace quimbrel {

// Every function of the library this program calls.
#define QUIMBREL_CUPS_FUNCTIONS(X)                                                                        \
  X(cupsAddOption) X(cupsCancelDestJob) X(cupsCheckDestSupported) X(cupsConnectDest) X(cupsCopyDestInfo)  \
  X(cupsCreateDestJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDestDocument) X(cupsFreeDestInfo)   \
  X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDestWithURI) X(cupsGetNamedDest) X(cupsGetOption)          \
  X(cupsLastError) X(cupsLastErrorString)                                                                 \
  X(cupsServer) X(cupsStartDestDocument) X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(httpError) \
  X(httpGetFd) X(httpSeparateURI) X(httpGetStatus) X(ippDelete) X(ippNewRequest) X(ippPort)

struct CupsLibrary {
#define QUIMBREL_CUPS_MEMBER(name) decltype(&::name) name;
  QUIMBREL_CUPS_FUNCTIONS(QUIMBREL_CUPS_MEMBER)
#undef QUIMBREL_CUPS_MEMBER
};

// The library, loaded once and kept for the rest of the run; nullptr when
// it cannot be loaded, with the loader's words in `failure`.
const CupsLibrary* loadCupsLibrary(std::string& failure);

}  // namespace quimbrel
