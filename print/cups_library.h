#pragma once
// The print system's library, loaded when a print-system printer is first
// opened. Linked in, it and the two dozen libraries it needs (TLS,
// Kerberos, service discovery) were loaded at every start, costing several
// milliseconds of every run, those that never print through it included.

#include <string>

#include <cups/cups.h>

namespace quimbrel {

// Every function of the library this program calls.
// clang-format off
#define QUIMBREL_CUPS_FUNCTIONS(X)                                                                        \
  X(cupsAddOption) X(cupsCancelDestJob) X(cupsCopyDestInfo)                                             \
  X(cupsCreateDestJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDestDocument) X(cupsFreeDestInfo)   \
  X(cupsFindDestSupported) X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDestMediaBySize)                  \
  X(cupsGetDestMediaDefault) X(cupsGetDestWithURI) X(cupsGetNamedDest) X(cupsGetOption)                  \
  X(cupsLastError) X(cupsLastErrorString)                                                                 \
  X(cupsServer) X(cupsSetPasswordCB2) X(cupsStartDestDocument) X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(httpEncryption) X(httpError) \
  X(httpGetAddress) X(httpGetFd) X(httpSeparateURI) X(httpGetStatus) X(ippDelete) X(ippGetCount) X(ippGetResolution)        \
  X(ippGetString) X(ippNewRequest) X(ippPort) X(pwgMediaForLegacy) X(pwgMediaForPPD) X(pwgMediaForPWG)
// clang-format on

struct CupsLibrary {
#define QUIMBREL_CUPS_MEMBER(name) decltype(&::name) name;
  QUIMBREL_CUPS_FUNCTIONS(QUIMBREL_CUPS_MEMBER)
#undef QUIMBREL_CUPS_MEMBER
};

// The library, loaded once and kept for the rest of the run; nullptr when
// it cannot be loaded, with the loader's words in `failure`. The library
// is never to ask for a password: its own way prompts on the terminal,
// into the form, and a password typed there would go to a server that
// may be anyone's, over plain HTTP. So each thread that loads it is given
// a password callback that has none; the library keeps the callback per
// thread, and this program calls it from one. Its other ways to log in
// (the local server's certificate, its peer credentials, a Kerberos
// ticket already held) need no password and still work.
const CupsLibrary* loadCupsLibrary(std::string& failure);

}  // namespace quimbrel
