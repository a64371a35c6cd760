#pragma once
// The bytes a terminal sends for its keys, turned into PC keystrokes: the
// frames of key_framer looked up in the terminal's own key strings and the
// forms xterm and its kind send (xterm_key_forms), then read as a character
// where the frame reports one.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/keyboard.h"
#include "terminal/key_framer.h"
#include "terminal/terminfo_keys.h"
#include "terminal/xterm_key_forms.h"

namespace quimbrel {

class KeyDecoder {
 public:
  // terminfoKeys: the strings of the terminal's entry, already loaded;
  // formRows: the keys of the xterm forms.
  explicit KeyDecoder(std::vector<KeyString> terminfoKeys, std::span<const KeyRow> formRows = xtermKeyRows);
  // Loads the entry of `termName` for itself; a name without an entry
  // leaves the xterm forms only.
  explicit KeyDecoder(const std::string& termName);

  // The keys the bytes complete, oldest first. Bytes that may still be the
  // start of a longer sequence (a lone Esc) are held for the next call.
  std::vector<Key> decode(std::string_view bytes);

  // Whether bytes are held, and how long to wait for more before finish().
  bool holdsPartial() const { return framer_.holdsPartial(); }
  int partialWaitMilliseconds() const;
  // Takes the held bytes as they stand: a lone Esc is the Esc key.
  std::vector<Key> finish();

  void discard() { framer_.reset(); }

  // The terminal's answer to the question for its cursor style (DECRQSS
  // for DECSCUSR), whenever it came: never a key.
  bool cursorStyleReplied() const { return cursorStyleReplied_; }
  // The style it gave (a DECSCUSR number); none when it did not say.
  std::optional<int> reportedCursorStyle() const { return cursorStyle_; }

 private:
  std::vector<Key> keysOf(const std::vector<Frame>& frames);
  std::optional<Key> keyOf(const Frame& frame) const;
  void takeReply(const Frame& frame);
  void frameKeyStrings();

  KeyFramer framer_;
  std::vector<KeyString> unframedKeys_;  // until the first frame is decoded
  std::span<const KeyRow> formRows_;
  bool keysFramed_ = false;
  // The entry's strings and the xterm forms, by the canonical bytes of their frame.
  std::unordered_map<std::string, Key> keyStrings_;
  bool cursorStyleReplied_ = false;
  std::optional<int> cursorStyle_;
};

// The question KeyDecoder recognises the answer of.
inline constexpr std::string_view cursorStyleQuestion = "\x1bP$q q\x1b\\";

}  // namespace quimbrel
