#pragma once
// A file in memory, handed out in reads of at most `chunk` bytes, whose
// read fails (code 75) once it reaches `failAt`.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "settings/field_reader.h"

namespace quimbrel {

struct MemorySource : ByteSource {
  explicit MemorySource(std::string content, std::size_t chunk = fieldReaderBufferBytes,
                        std::size_t failAt = std::numeric_limits<std::size_t>::max())
      : content(std::move(content)), chunk(chunk), failAt(failAt) {}

  std::size_t read(std::span<std::uint8_t> into, Step step) override {
    if (offset >= failAt) throw FatalError(code::pathFileAccessError, step);
    const std::size_t count = std::min({into.size(), chunk, content.size() - offset, failAt - offset});
    std::memcpy(into.data(), content.data() + offset, count);
    offset += count;
    return count;
  }

  std::string content;
  std::size_t chunk;
  std::size_t failAt;
  std::size_t offset = 0;
};

}  // namespace quimbrel
