#include "errors/control_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quimbrel {
namespace {

std::size_t firstControlByteOneByOne(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  while (from < bytes.size() && bytes[from] >= firstPrintableByte) ++from;
  return from;
}

// Looked for in words, the first control byte is the one a look at each
// byte finds: wherever it lies in a word or in the last bytes, from any
// place on, with another control byte before that place or after it, and
// whatever follows a control byte (a borrow runs into the byte after it:
// a blank there must not count).
TEST(ControlBytes, TheFirstFoundInWordsIsTheFirstByteBelow0x20) {
  constexpr std::array<std::uint8_t, 5> printable = {0x20, 'a', 0x7F, 0xA0, 0xFF};
  constexpr std::array<std::uint8_t, 3> controls = {0x00, 0x0D, 0x1F};
  for (std::size_t length = 0; length <= 20; ++length) {
    for (const std::uint8_t control : controls) {
      for (std::size_t first = 0; first <= length; ++first) {
        for (std::size_t second = first; second <= length; ++second) {
          std::vector<std::uint8_t> bytes(length);
          for (std::size_t i = 0; i < length; ++i) bytes[i] = printable[i % printable.size()];
          if (first < length) bytes[first] = control;
          if (second < length) bytes[second] = control;
          for (std::size_t from = 0; from <= length; ++from) {
            ASSERT_EQ(firstControlByte(bytes, from), firstControlByteOneByOne(bytes, from))
                << length << " bytes, control bytes at " << first << " and " << second << ", from " << from;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace quimbrel
