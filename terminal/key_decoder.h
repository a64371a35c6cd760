#pragma once
// The bytes a terminal sends for its keys, turned into PC keystrokes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

struct TermKey;

namespace quimbrel {

class KeyDecoder {
 public:
  // termName: the terminal type whose terminfo key strings are understood
  // besides the xterm-style sequences; an unknown name leaves only the latter.
  // Throws TerminalSetupError when libtermkey cannot be set up.
  explicit KeyDecoder(const std::string& termName);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // The keys the bytes complete, oldest first. Bytes that may still be the
  // start of a longer sequence (a lone Esc) are held for the next call.
  std::vector<Key> decode(std::string_view bytes);

  // Whether bytes are held, and how long to wait for more before finish().
  bool holdsPartial() const;
  int partialWaitMilliseconds() const;
  // Takes the held bytes as they stand: a lone Esc is the Esc key.
  std::vector<Key> finish();

  void discard();

 private:
  struct Release {
    void operator()(TermKey* handle) const;
  };
  std::unique_ptr<TermKey, Release> handle_;
  // Control sequences reach libtermkey only whole and only in the shapes it
  // parses safely; these hold the one being read (or a lone Esc) meanwhile.
  std::string heldSequence_;
  int utf8BytesToCome_ = 0;
};

}  // namespace quimbrel
