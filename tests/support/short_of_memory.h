#pragma once
// A machine short of memory, for the test programs that link
// quimbrel_test_short_of_memory: it replaces the program's allocator, and
// while a ShortOfMemory lives every allocation of `bytes` or more is
// refused with std::bad_alloc. No file or device can bring this about.

#include <cstddef>

namespace quimbrel::testing {

class ShortOfMemory {
 public:
  explicit ShortOfMemory(std::size_t bytes);
  ~ShortOfMemory();
  ShortOfMemory(const ShortOfMemory&) = delete;
  ShortOfMemory& operator=(const ShortOfMemory&) = delete;
};

}  // namespace quimbrel::testing
