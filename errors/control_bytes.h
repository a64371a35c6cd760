#pragma once
// The control bytes (below 0x20) of a run of bytes, looked for eight bytes
// at a time: typed lines and printer lines hold few of them, so the line
// entry and the printer's column rules pass over the others in words.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quimbrel {

inline constexpr std::uint8_t firstPrintableByte = 0x20;

namespace control_bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101;

// The borrow test of eight bytes at once: the high bit of each byte below
// 0x20 is set, and the lowest bit set is always one of those (a borrow
// runs upwards only, from a byte below 0x20).
inline std::uint64_t below(std::uint64_t word) {
  constexpr std::uint64_t highBits = 0x8080808080808080;
  return (word - ones * firstPrintableByte) & ~word & highBits;
}

}  // namespace control_bytes

// The index of the first control byte at or after `from`, or bytes.size().
inline std::size_t firstControlByte(std::span<const std::uint8_t> bytes, std::size_t from = 0) {
  using control_bytes::below;
  std::uint64_t word;
  if (std::endian::native != std::endian::little || bytes.size() < sizeof word) {
    while (from < bytes.size() && bytes[from] >= firstPrintableByte) ++from;
    return from;
  }
  for (; bytes.size() - from >= sizeof word; from += sizeof word) {
    std::memcpy(&word, bytes.data() + from, sizeof word);
    if (const std::uint64_t found = below(word)) return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
  }
  if (from == bytes.size()) return from;
  // The last eight bytes as one word, those before `from` read as blanks.
  const std::size_t last = bytes.size() - sizeof word;
  std::memcpy(&word, bytes.data() + last, sizeof word);
  const std::uint64_t before = (std::uint64_t{1} << ((from - last) * 8)) - 1;
  word = (word & ~before) | (control_bytes::ones * firstPrintableByte & before);
  const std::uint64_t found = below(word);
  return found != 0 ? last + static_cast<std::size_t>(std::countr_zero(found)) / 8 : bytes.size();
}

}  // namespace quimbrel
