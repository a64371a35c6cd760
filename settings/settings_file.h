#pragma once
// env.dat of the current directory, opened read-only on the host.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "settings/field_reader.h"

namespace quimbrel {

class SettingsFile final : public ByteSource {
 public:
  // Opens env.dat (or its one case variant, such as ENV.DAT) in the current
  // directory; a failure raises FatalError at Step::OpenSettings.
  SettingsFile();
  ~SettingsFile() override;
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  std::size_t read(std::span<std::uint8_t> into, Step step) override;
  // A failure raises FatalError at Step::CloseSettings.
  void close();

 private:
  FatalError failure(int errorNumber, Step step, Failure failure) const;

  std::string directory_;
  int descriptor_;
};

// The error code of a failure the host reports as `errorNumber` (an errno
// value); `otherwise` for a failure without a code of its own.
std::uint8_t errorCodeForHostError(int errorNumber, std::uint8_t otherwise);

}  // namespace quimbrel
