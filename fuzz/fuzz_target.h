#pragma once
// The libFuzzer entry point of one target: a broken rule is a crash, with
// the rule named, so that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#define QUIMBREL_FUZZ_TARGET(violationOf)                                              \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {  \
    const std::string broken = violationOf(std::span<const std::uint8_t>(data, size)); \
    if (!broken.empty()) {                                                             \
      std::fprintf(stderr, "rule broken: %s\n", broken.c_str());                       \
      std::abort();                                                                    \
    }                                                                                  \
    return 0;                                                                          \
  }
