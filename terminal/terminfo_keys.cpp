#include "terminal/terminfo_keys.h"

#include <array>

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel {
namespace {

constexpr int functionKeyCount = 63;

struct EntryKeyString {
  const char* text;  // as the entry holds it: null when absent
  Key key;
};

// Terminals in the VT220 manner send Find and Select for Home and End; the
// PC gives its editing keys the same code with Shift held as without. The
// strings are taken from their places in the entry set up now, not looked
// up by name.
std::array<EntryKeyString, 22> namedKeyStrings() {
  return {{
      {key_up, namedKey(KeyId::Up)},           {key_down, namedKey(KeyId::Down)},
      {key_left, namedKey(KeyId::Left)},       {key_right, namedKey(KeyId::Right)},
      {key_home, namedKey(KeyId::Home)},       {key_end, namedKey(KeyId::End)},
      {key_find, namedKey(KeyId::Home)},       {key_select, namedKey(KeyId::End)},
      {key_ic, namedKey(KeyId::Insert)},       {key_dc, namedKey(KeyId::Delete)},
      {key_ppage, namedKey(KeyId::PageUp)},    {key_npage, namedKey(KeyId::PageDown)},
      {key_shome, namedKey(KeyId::Home)},      {key_send, namedKey(KeyId::End)},
      {key_sleft, namedKey(KeyId::Left)},      {key_sright, namedKey(KeyId::Right)},
      {key_sic, namedKey(KeyId::Insert)},      {key_sdc, namedKey(KeyId::Delete)},
      {key_sprevious, namedKey(KeyId::PageUp)}, {key_snext, namedKey(KeyId::PageDown)},
      {key_btab, namedKey(KeyId::Tab, modifier::shift)},
      {key_enter, characterKey(13)},
  }};
}

// F1 to F63 of the entry set up now.
std::array<const char*, functionKeyCount> functionKeyStrings() {
  return {
      key_f1, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7, key_f8, key_f9, key_f10, key_f11,
      key_f12, key_f13, key_f14, key_f15, key_f16, key_f17, key_f18, key_f19, key_f20, key_f21,
      key_f22, key_f23, key_f24, key_f25, key_f26, key_f27, key_f28, key_f29, key_f30, key_f31,
      key_f32, key_f33, key_f34, key_f35, key_f36, key_f37, key_f38, key_f39, key_f40, key_f41,
      key_f42, key_f43, key_f44, key_f45, key_f46, key_f47, key_f48, key_f49, key_f50, key_f51,
      key_f52, key_f53, key_f54, key_f55, key_f56, key_f57, key_f58, key_f59, key_f60, key_f61,
      key_f62, key_f63
  };
}

// F13 to F24 are Shift-F1 to Shift-F12, then Ctrl, Ctrl-Shift, Alt and
// Alt-Shift, twelve each.
Key functionKey(int number) {
  constexpr std::array<std::uint8_t, 6> groupModifiers = {
      modifier::none, modifier::shift, modifier::ctrl,
      modifier::ctrl | modifier::shift, modifier::alt, modifier::alt | modifier::shift};
  const auto id = static_cast<KeyId>(static_cast<int>(KeyId::F1) + (number - 1) % 12);
  return namedKey(id, groupModifiers[static_cast<std::size_t>((number - 1) / 12)]);
}

// Only strings led by Esc: the control bytes some entries name as keys
// (kbs, the Linux console's kspd=^Z) stay the control codes they are.
// Null: absent; -1: cancelled.
bool escapeLed(const char* text) {
  return text != nullptr && text != reinterpret_cast<const char*>(-1) && text[0] == '\x1b';
}

}  // namespace

std::vector<KeyString> keyStringsOfCurrentEntry() {
  std::vector<KeyString> keys;
  for (const EntryKeyString& named : namedKeyStrings()) {
    if (escapeLed(named.text)) keys.push_back({named.text, named.key});
  }
  const std::array<const char*, functionKeyCount> functionKeys = functionKeyStrings();
  for (int number = 1; number <= functionKeyCount; ++number) {
    const char* text = functionKeys[static_cast<std::size_t>(number - 1)];
    if (escapeLed(text)) keys.push_back({text, functionKey(number)});
  }
  return keys;
}

}  // namespace quimbrel
