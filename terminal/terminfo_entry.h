#pragma once
// A terminal's compiled terminfo entry, read from the database as it lies
// on disk (term(5)), with no more work than the capabilities the program
// uses: the terminfo library's reading asks about the user eight times,
// copies the entry twice and takes some 100,000 instructions and a dozen
// pages of stack before the first frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quimbrel {

// Places of the standard capabilities in every compiled entry.
namespace terminfo {
enum Flag : int { autoRightMargin = 1, eatNewlineGlitch = 4, backColorErase = 28 };
enum Number : int { columnCount = 0, lineCount = 2, maxColors = 13 };
// Strings: their places, as terminfo numbers them.
inline constexpr int audibleBell = 1, carriageReturn = 2, clearScreen = 5, clrEol = 6, clrEos = 7, columnAddress = 8,
                     cursorAddress = 10, cursorDown = 11, cursorInvisible = 13, cursorLeft = 14, cursorNormal = 16,
                     cursorRight = 17, cursorUp = 19, cursorVisible = 20, deleteCharacter = 21,
                     enterAltCharsetMode = 25, enterBoldMode = 27, enterReverseMode = 34, eraseChars = 37,
                     exitAltCharsetMode = 38, exitAttributeMode = 39, insertCharacter = 52, keyDc = 59, keyDown = 61,
                     keyF1 = 66, keyF10 = 67, keyF2 = 68, keyHome = 76, keyIc = 77, keyLeft = 79, keyNpage = 81,
                     keyPpage = 82, keyRight = 83, keyUp = 87, parmDch = 105, parmDownCursor = 107, parmIch = 108,
                     parmLeftCursor = 111, parmRightCursor = 112, parmUpCursor = 114, repeatChar = 121,
                     rowAddress = 127, scrollForward = 129, acsChars = 146, keyBtab = 148, keyEnd = 164, keyEnter = 165,
                     keyFind = 167, keySdc = 191, keySelect = 193, keySend = 194, keyShome = 199, keySic = 200,
                     keySnext = 204, keySprevious = 206, keySleft = 201, keySright = 210, keyF11 = 216,
                     setAForeground = 359, setABackground = 360;
}  // namespace terminfo

class TerminfoEntry {
 public:
  // The entry of `name` from the first folder of the database that has it,
  // searched as the terminfo library does: $TERMINFO, ~/.terminfo, each of
  // $TERMINFO_DIRS (an empty one: the system's), then the system's
  // folders. nullopt where none has it or its file is not an entry.
  static std::optional<TerminfoEntry> load(std::string_view name);
  // The entry in the bytes of a compiled file.
  static std::optional<TerminfoEntry> parse(std::string bytes);

  bool flag(terminfo::Flag which) const;
  // -1 where absent or cancelled.
  int number(terminfo::Number which) const;
  // Empty where absent or cancelled.
  std::string_view string(int which) const;
  // A capability of the entry's own (Ss, Se), by its name.
  std::string_view extendedString(std::string_view name) const;

 private:
  // A table of string offsets and the strings they point into; an offset
  // is only read when its string is asked for.
  struct Strings {
    std::size_t offsets = 0;  // where the offsets start in bytes_
    int count = 0;
    std::size_t table = 0;  // where the strings start
    std::size_t size = 0;
  };
  struct Reader;
  void readExtended(Reader& r);
  std::string_view stringOf(const Strings& strings, int which, std::size_t namesStart = 0) const;

  std::string bytes_;
  bool wide_ = false;  // numbers of four bytes
  std::size_t flags_ = 0;
  int flagCount_ = 0;
  std::size_t numbers_ = 0;
  int numberCount_ = 0;
  Strings strings_;
  Strings extendedValues_;
  Strings extendedNames_;               // the names of the extended strings only
  std::size_t extendedNamesStart_ = 0;  // in the table of extendedValues_
};

}  // namespace quimbrel
