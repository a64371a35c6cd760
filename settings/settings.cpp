#include "settings/settings.h"

#include "settings/field_reader.h"
#include "settings/settings_file.h"

namespace quimbrel {

Settings loadSettings() {
  SettingsFile file;
  FieldReader reader(file);
  Settings settings = readSettingsFields(reader);
  file.close();
  settings.fontMode = toUpperAscii(settings.fontMode);
  return settings;
}

// Only ASCII letters: the letters of code page 437 above 0x7F stay as they
// are, whatever the host's locale says.
Text toUpperAscii(const Text& text) {
  Text upper = text;
  for (char& c : upper) c = toUpperAscii(c);
  return upper;
}

char toUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

}  // namespace quimbrel
