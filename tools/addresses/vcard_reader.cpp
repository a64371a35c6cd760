#include "tools/addresses/vcard_reader.h"

#include <libebook-contacts/libebook-contacts.h>

#include <algorithm>
#include <optional>

#include "tools/addresses/address_lines.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {
namespace {

bool startsWithName(std::string_view line, std::string_view name) {
  return line.size() >= name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char n, char c) {
           return n == ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
         });
}

bool isLine(std::string_view line, std::string_view name) {
  return startsWithName(line, name) && trimmed(line.substr(name.size())).empty();
}

// The parser says on standard error what it made of odd lines; the cards
// are judged here instead, so that the user sees one message per record.
void quietenParser() {
  static const bool quiet = [] {
    g_log_set_handler("libebook-contacts", G_LOG_LEVEL_MASK, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                      nullptr);
    return true;
  }();
  (void)quiet;
}

// An EVCard, released on every way out.
class Card {
 public:
  explicit Card(const std::string& text) : card_((quietenParser(), e_vcard_new_from_string(text.c_str()))) {}
  ~Card() { g_object_unref(card_); }
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  EVCard* get() const { return card_; }

 private:
  EVCard* card_;
};

std::vector<std::string> valuesOf(EVCardAttribute* attribute) {
  std::vector<std::string> values;
  for (GList* value = e_vcard_attribute_get_values(attribute); value != nullptr; value = value->next) {
    values.emplace_back(static_cast<const char*>(value->data));
  }
  return values;
}

std::vector<std::string> paramValues(EVCardAttribute* attribute, const char* name) {
  std::vector<std::string> values;
  for (GList* value = e_vcard_attribute_get_param(attribute, name); value != nullptr; value = value->next) {
    // A quoted list, TYPE="home,work", comes as one value.
    std::string_view text(static_cast<const char*>(value->data));
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      values.push_back(trimmed(text.substr(start, comma - start)));
      start = comma + 1;
    }
  }
  return values;
}

bool hasValue(const std::vector<std::string>& values, std::string_view wanted) {
  return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return isLine(v, wanted); });
}

std::string component(const std::vector<std::string>& values, std::size_t index) {
  return index < values.size() ? values[index] : std::string();
}

std::vector<EVCardAttribute*> attributesNamed(const Card& card, std::string_view name) {
  std::vector<EVCardAttribute*> found;
  for (GList* item = e_vcard_get_attributes(card.get()); item != nullptr; item = item->next) {
    auto* attribute = static_cast<EVCardAttribute*>(item->data);
    if (isLine(e_vcard_attribute_get_name(attribute), name)) found.push_back(attribute);
  }
  return found;
}

std::vector<std::string> firstValues(const Card& card, std::string_view name) {
  const std::vector<EVCardAttribute*> found = attributesNamed(card, name);
  return found.empty() ? std::vector<std::string>{} : valuesOf(found.front());
}

// TYPE=pref (3.0) ranks as PREF=1 (4.0); an address with neither comes
// after every one with a rank.
int preferenceRank(EVCardAttribute* address) {
  if (hasValue(paramValues(address, "TYPE"), "PREF")) return 1;
  const std::vector<std::string> pref = paramValues(address, "PREF");
  if (pref.empty()) return 101;
  const std::string& text = pref.front();
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 101;
  }
  return std::stoi(text);
}

AddressParts partsOf(const std::vector<std::string>& adr) {
  return {.postOfficeBox = component(adr, 0), .street = component(adr, 2), .street2 = component(adr, 1),
          .city = component(adr, 3), .region = component(adr, 4), .postalCode = component(adr, 5),
          .country = component(adr, 6)};
}

std::optional<AddressParts> chosenAddress(const Card& card, AddressType type) {
  std::optional<AddressParts> chosen;
  int chosenRank = 0;
  for (EVCardAttribute* address : attributesNamed(card, "ADR")) {
    const std::vector<std::string> types = paramValues(address, "TYPE");
    if (type == AddressType::Home && !hasValue(types, "HOME")) continue;
    if (type == AddressType::Work && !hasValue(types, "WORK")) continue;
    const AddressParts parts = partsOf(valuesOf(address));
    if (!isUsablePostalAddress(parts)) continue;
    const int rank = preferenceRank(address);
    if (!chosen || rank < chosenRank) {
      chosen = parts;
      chosenRank = rank;
    }
  }
  return chosen;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    const std::string piece = trimmed(part);
    if (!piece.empty()) text += (text.empty() ? "" : std::string(separator)) + piece;
  }
  return text;
}

// FN; a card without one gets its name from N: prefix, given, additional,
// family, suffix.
std::string formattedName(const Card& card) {
  const std::string fn = joined(firstValues(card, "FN"), ";");
  if (!fn.empty()) return fn;
  const std::vector<std::string> n = firstValues(card, "N");
  return joined({component(n, 3), component(n, 1), component(n, 2), component(n, 0), component(n, 4)}, " ");
}

// The file's own text in a message: short, and without the control
// characters that would break the message's line or the terminal.
std::string shownVersion(std::string_view text) {
  constexpr std::size_t longest = 16;
  std::string shown;
  for (const char c : text.substr(0, longest)) shown += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return shown + (text.size() > longest ? "..." : "");
}

std::string versionProblem(const Card& card) {
  const std::vector<std::string> version = firstValues(card, "VERSION");
  if (version.empty()) return "no VERSION line";
  const std::string text = trimmed(version.front());
  if (text == "3.0" || text == "4.0") return "";
  return "vCard version " + shownVersion(text) + " (only 3.0 and 4.0 are read)";
}

std::string addressTypeName(AddressType type) {
  return type == AddressType::Home ? "home " : type == AddressType::Work ? "work " : "";
}

SourceRecord recordOf(const CardText& text, std::size_t number, AddressType type) {
  SourceRecord record{.number = number, .line = text.line};
  if (!text.ended) {
    record.problem = "the card has no END:VCARD";
  } else if (text.badLine != 0) {
    record.problem = "line " + std::to_string(text.badLine) + " is no vCard property (NAME:value)";
  } else if (text.text.find('\0') != std::string::npos) {
    record.problem = "the card holds a zero byte";
  } else if (!decodeUtf8(text.text)) {
    record.problem = "the card is not valid UTF-8";
  }
  if (!record.problem.empty()) return record;
  const Card card(text.text);
  record.problem = versionProblem(card);
  if (!record.problem.empty()) return record;
  std::optional<AddressParts> parts = chosenAddress(card, type);
  if (!parts) {
    record.problem = "no usable " + addressTypeName(type) + "address (an ADR with a post office box, street, city or postal code)";
    return record;
  }
  parts->name = formattedName(card);
  const std::vector<std::string> org = firstValues(card, "ORG");
  // A company's own card names the company as FN as well.
  if (trimmed(component(org, 0)) != trimmed(parts->name)) parts->organization = component(org, 0);
  record.lines = addressLines(*parts);
  return record;
}

struct UnfoldedLine {
  std::string text;
  std::size_t line = 0;
};

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// [group.]NAME, then parameters after ';' or the value after ':'. The
// parser would take other lines somehow, with warnings, and not always
// without losing memory: they make the card bad instead.
bool isProperty(std::string_view line) {
  if (trimmed(line).empty()) return true;
  const std::size_t nameEnd = line.find_first_of(";:");
  if (nameEnd == std::string_view::npos || line.find(':', nameEnd) == std::string_view::npos) return false;
  std::string_view name = line.substr(0, nameEnd);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), isNameCharacter) || dot == 0) {
      return false;
    }
    name.remove_prefix(dot + 1);
  }
  return !name.empty() && std::all_of(name.begin(), name.end(), isNameCharacter);
}

void checkProperty(const UnfoldedLine& unfolded, CardText& card) {
  if (card.badLine == 0 && !card.ended && !isProperty(unfolded.text)) card.badLine = unfolded.line;
}

}  // namespace

std::vector<CardText> cardsOf(std::string_view text) {
  text = withoutByteOrderMark(text);
  std::vector<CardText> cards;
  int depth = 0;
  std::size_t lineNumber = 0;
  UnfoldedLine unfolded;
  for (std::size_t start = 0; start < text.size();) {
    // CR LF, LF or a lone CR ends a line, as in CSV files; the parser
    // itself would take a lone CR inside a value and lose memory on it.
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++lineNumber;
    const bool continuation = line.starts_with(' ') || line.starts_with('\t');
    if (depth > 0 && continuation) {
      unfolded.text += line.substr(1);
    } else {
      if (depth > 0) checkProperty(unfolded, cards.back());
      unfolded = {std::string(line), lineNumber};
    }
    if (!continuation && isLine(line, "BEGIN:VCARD") && depth++ == 0) cards.push_back({.line = lineNumber});
    if (depth == 0) continue;
    cards.back().text.append(line).append("\r\n");
    if (!continuation && isLine(line, "END:VCARD") && --depth == 0) cards.back().ended = true;
  }
  if (depth > 0) checkProperty(unfolded, cards.back());
  if (cards.empty()) throw InputError("no vCard in the file (no BEGIN:VCARD line)");
  return cards;
}

std::vector<SourceRecord> readVcards(std::string_view text, AddressType type) {
  std::vector<SourceRecord> records;
  const std::vector<CardText> cards = cardsOf(text);
  for (std::size_t i = 0; i < cards.size(); ++i) records.push_back(recordOf(cards[i], i + 1, type));
  return records;
}

}  // namespace quimbrel::addresses
