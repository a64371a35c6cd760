/*
 * Replaces the program's operator new and delete with malloc and free, and refuses requests from a
 * limit upwards that a ShortOfMemory sets and its destructor lifts.
 */
#include "tests/support/short_of_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t refusedFrom = SIZE_MAX;

}  // namespace

void* operator new(std::size_t size) {
  if (size >= refusedFrom) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for a failure here.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace quimbrel::testing {

ShortOfMemory::ShortOfMemory(std::size_t bytes) { refusedFrom = bytes; }
ShortOfMemory::~ShortOfMemory() { refusedFrom = SIZE_MAX; }

}  // namespace quimbrel::testing
