#include "terminal/terminfo_keys.h"

#include <array>
#include <cstdio>
#include <optional>

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel {
namespace {

struct NamedKeyString {
  const char* capability;
  Key key;
};

// Terminals in the VT220 manner send Find and Select for Home and End; the
// PC gives its editing keys the same code with Shift held as without.
const NamedKeyString namedKeyStrings[] = {
    {"kcuu1", namedKey(KeyId::Up)},     {"kcud1", namedKey(KeyId::Down)},
    {"kcub1", namedKey(KeyId::Left)},   {"kcuf1", namedKey(KeyId::Right)},
    {"khome", namedKey(KeyId::Home)},   {"kend", namedKey(KeyId::End)},
    {"kfnd", namedKey(KeyId::Home)},    {"kslt", namedKey(KeyId::End)},
    {"kich1", namedKey(KeyId::Insert)}, {"kdch1", namedKey(KeyId::Delete)},
    {"kpp", namedKey(KeyId::PageUp)},   {"knp", namedKey(KeyId::PageDown)},
    {"kHOM", namedKey(KeyId::Home)},    {"kEND", namedKey(KeyId::End)},
    {"kLFT", namedKey(KeyId::Left)},    {"kRIT", namedKey(KeyId::Right)},
    {"kIC", namedKey(KeyId::Insert)},   {"kDC", namedKey(KeyId::Delete)},
    {"kPRV", namedKey(KeyId::PageUp)},  {"kNXT", namedKey(KeyId::PageDown)},
    {"kcbt", namedKey(KeyId::Tab, modifier::shift)},
    {"kent", characterKey(13)},
};

constexpr int functionKeyCount = 63;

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
std::optional<std::string> escapeLedString(const char* capability) {
  const char* text = tigetstr(capability);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1) || text[0] != '\x1b') return std::nullopt;
  return std::string(text);
}

}  // namespace

std::vector<KeyString> keyStringsOfCurrentEntry() {
  std::vector<KeyString> keys;
  for (const NamedKeyString& named : namedKeyStrings) {
    if (std::optional<std::string> bytes = escapeLedString(named.capability)) keys.push_back({*bytes, named.key});
  }
  for (int number = 1; number <= functionKeyCount; ++number) {
    char capability[8];
    std::snprintf(capability, sizeof capability, "kf%d", number);
    if (std::optional<std::string> bytes = escapeLedString(capability)) {
      keys.push_back({*bytes, functionKey(number)});
    }
  }
  return keys;
}

}  // namespace quimbrel
