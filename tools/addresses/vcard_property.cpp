#include "tools/addresses/vcard_property.h"

#include <algorithm>

namespace quimbrel::addresses {
namespace {

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return result;
}

// The first of those characters from `from` on, or the text's size:
// find_first_of looks each character up with a call of its own.
std::size_t firstOf(std::string_view text, std::size_t from, std::string_view characters) {
  for (std::size_t at = from; at < text.size(); ++at) {
    for (const char c : characters) {
      if (text[at] == c) return at;
    }
  }
  return text.size();
}

bool isName(std::string_view name) { return !name.empty() && std::all_of(name.begin(), name.end(), isNameCharacter); }

// The values of one parameter from `at` (after its '='), up to the ';' or
// ':' that ends them; quoted ones may hold both. False when the line ends
// inside them. Only gone over when `values` is nullptr.
bool parseValues(std::string_view line, std::size_t& at, std::vector<std::string>* values) {
  for (;;) {
    std::string_view quoted;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return false;
      quoted = line.substr(at + 1, close - at - 1);
      at = close + 1;
    }
    const std::size_t end = firstOf(line, at, ",;:");
    if (values != nullptr) values->push_back(std::string(quoted).append(line.substr(at, end - at)));
    at = end;
    if (at == line.size()) return false;
    if (line[at] != ',') return true;
    ++at;
  }
}

void addTypes(std::vector<std::string>& types, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    // A quoted list, TYPE="home,work", is one value of several types.
    for (std::size_t start = 0; start <= value.size();) {
      const std::size_t comma = std::min(value.find(',', start), value.size());
      std::string_view type = std::string_view(value).substr(start, comma - start);
      while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
      while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
      types.push_back(upper(type));
      start = comma + 1;
    }
  }
}

// Escapes undone in one list item.
std::string unescaped(std::string_view text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      result += text[at];
      continue;
    }
    const char next = text[++at];
    result += (next == 'n' || next == 'N') ? '\n' : next;
  }
  return result;
}

}  // namespace

std::optional<VcardProperty> parseProperty(std::string_view line, bool withParameters) {
  std::size_t at = firstOf(line, 0, ";:");
  std::string_view name = line.substr(0, at);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    if (!isName(name.substr(0, dot))) return std::nullopt;
    name.remove_prefix(dot + 1);
  }
  if (!isName(name) || at == line.size()) return std::nullopt;
  VcardProperty property{.name = upper(name)};
  while (line[at] == ';') {
    const std::size_t nameStart = ++at;
    at = firstOf(line, at, "=;:");
    if (at == line.size()) return std::nullopt;
    if (!withParameters) {
      if (line[at] == '=' && !parseValues(line, ++at, nullptr)) return std::nullopt;
      continue;
    }
    const std::string parameter = upper(line.substr(nameStart, at - nameStart));
    std::vector<std::string> values;
    if (line[at] != '=') {
      values.push_back(parameter);  // a bare parameter, as vCard 2.1 wrote types
      addTypes(property.types, values);
      continue;
    }
    ++at;
    if (!parseValues(line, at, &values)) return std::nullopt;
    if (parameter == "TYPE") addTypes(property.types, values);
    if (parameter == "PREF" && property.pref.empty()) property.pref = values.front();
  }
  property.value = line.substr(at + 1);
  return property;
}

std::string textValue(std::string_view value) { return unescaped(value); }

// One pass over the value: an item ends at a comma, a component at a
// semicolon, neither when a backslash escapes it.
std::vector<std::string> structuredValue(std::string_view value, std::string_view listSeparator) {
  std::vector<std::string> components(1);
  std::string item;
  const auto endItem = [&] {
    std::string_view text = item;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty()) components.back().append(components.back().empty() ? "" : listSeparator).append(text);
    item.clear();
  };
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (c == '\\' && at + 1 < value.size()) {
      const char next = value[++at];
      item += (next == 'n' || next == 'N') ? '\n' : next;
    } else if (c == ',') {
      endItem();
    } else if (c == ';') {
      endItem();
      components.emplace_back();
    } else {
      item += c;
    }
  }
  endItem();
  return components;
}

}  // namespace quimbrel::addresses
