#pragma once
// Sequential reading of the settings file: bytes, fields and their values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "errors/fatal_error.h"
#include "settings/settings.h"

namespace quimbrel {

// Where the bytes come from: the file on disk, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the front of `into` and returns how many bytes it holds; 0 means
  // the physical end. A failing read raises FatalError at `step`.
  virtual std::size_t read(std::span<std::uint8_t> into, Step step) = 0;
};

// The most bytes a text field's value holds: past it the memory for text
// counts as exhausted, so that no file can make the reader grow. A number
// field, and every byte skipped or dropped, takes no memory at all.
inline constexpr std::size_t maxTextBytes = 32767;

inline constexpr std::size_t fieldReaderBufferBytes = 512;

// Reads one byte at a time through a buffer, with one byte of push-back.
// The file ends at its physical end or at the first 0x1A byte.
class FieldReader {
 public:
  explicit FieldReader(ByteSource& source) : source_(source) {}

  // nullopt at the end of the file. `step` is the step a read failure is
  // reported at.
  std::optional<std::uint8_t> readByte(Step step);
  // The next readByte returns `byte` again. One byte at most.
  void pushBack(std::uint8_t byte);

  // The fields of the file; each raises FatalError at `step` on failure.
  Text readTextField(Step step);
  float readNumberField(Step step);
  // The failure of a file that ends before the field at `step` begins.
  FatalError endedEarly(Step step) const;

 private:
  ByteSource& source_;
  std::array<std::uint8_t, fieldReaderBufferBytes> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::optional<std::uint8_t> pushedBack_;
  std::optional<std::uint8_t> previousByte_;
  bool lineFeedAlone_ = false;     // an LF came without a CR before it
  std::optional<Text> lastField_;  // the field read last, as shown in a failure
};

// The three fields, each at its own step; fontMode is returned as read,
// not yet upper-cased.
Settings readSettingsFields(FieldReader& reader);

}  // namespace quimbrel
