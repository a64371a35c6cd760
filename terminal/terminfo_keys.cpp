#include "terminal/terminfo_keys.h"

#include <array>

#include "terminal/terminfo_entry.h"

namespace quimbrel {
namespace {

struct NamedKeyString {
  int capability;  // its place in the entry
  Key key;
};

// Terminals in the VT220 manner send Find and Select for Home and End; the
// PC gives its editing keys the same code with Shift held as without.
constexpr NamedKeyString namedKeyStrings[] = {
    // clang-format off
    {terminfo::keyUp, namedKey(KeyId::Up)},          {terminfo::keyDown, namedKey(KeyId::Down)},
    {terminfo::keyLeft, namedKey(KeyId::Left)},      {terminfo::keyRight, namedKey(KeyId::Right)},
    {terminfo::keyHome, namedKey(KeyId::Home)},      {terminfo::keyEnd, namedKey(KeyId::End)},
    {terminfo::keyFind, namedKey(KeyId::Home)},      {terminfo::keySelect, namedKey(KeyId::End)},
    {terminfo::keyIc, namedKey(KeyId::Insert)},      {terminfo::keyDc, namedKey(KeyId::Delete)},
    {terminfo::keyPpage, namedKey(KeyId::PageUp)},   {terminfo::keyNpage, namedKey(KeyId::PageDown)},
    {terminfo::keyShome, namedKey(KeyId::Home)},     {terminfo::keySend, namedKey(KeyId::End)},
    {terminfo::keySleft, namedKey(KeyId::Left)},     {terminfo::keySright, namedKey(KeyId::Right)},
    {terminfo::keySic, namedKey(KeyId::Insert)},     {terminfo::keySdc, namedKey(KeyId::Delete)},
    {terminfo::keySprevious, namedKey(KeyId::PageUp)}, {terminfo::keySnext, namedKey(KeyId::PageDown)},
    // clang-format on
    {terminfo::keyBtab, namedKey(KeyId::Tab, modifier::shift)},
    {terminfo::keyEnter, characterKey(13)},
};

constexpr int functionKeyCount = 63;

// terminfo keeps F1, F10, then F2 to F9 together, and F11 to F63 apart.
int functionKeyPlace(int number) {
  if (number == 1) return terminfo::keyF1;
  if (number == 10) return terminfo::keyF10;
  if (number < 10) return terminfo::keyF2 + (number - 2);
  return terminfo::keyF11 + (number - 11);
}

// F13 to F24 are Shift-F1 to Shift-F12, then Ctrl, Ctrl-Shift, Alt and
// Alt-Shift, twelve each.
Key functionKey(int number) {
  constexpr std::array<std::uint8_t, 6> groupModifiers = {modifier::none, modifier::shift,
                                                          modifier::ctrl, modifier::ctrl | modifier::shift,
                                                          modifier::alt,  modifier::alt | modifier::shift};
  const auto id = static_cast<KeyId>(static_cast<int>(KeyId::F1) + (number - 1) % 12);
  return namedKey(id, groupModifiers[static_cast<std::size_t>((number - 1) / 12)]);
}

// Only strings led by Esc: the control bytes some entries name as keys
// (kbs, the Linux console's kspd=^Z) stay the control codes they are.
void addEscapeLed(std::vector<KeyString>& keys, std::string_view text, Key key) {
  if (!text.empty() && text[0] == '\x1b') keys.push_back({std::string(text), key});
}

}  // namespace

std::vector<KeyString> keyStringsOf(const TerminfoEntry& entry) {
  std::vector<KeyString> keys;
  keys.reserve(std::size(namedKeyStrings) + functionKeyCount);
  for (const NamedKeyString& named : namedKeyStrings) addEscapeLed(keys, entry.string(named.capability), named.key);
  for (int number = 1; number <= functionKeyCount; ++number) {
    addEscapeLed(keys, entry.string(functionKeyPlace(number)), functionKey(number));
  }
  return keys;
}

}  // namespace quimbrel
