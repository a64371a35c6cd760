#include "tools/addresses/vcard_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/addresses/address_lines.h"
#include "tools/addresses/csv_table.h"
#include "tools/addresses/vcard_property.h"

namespace quimbrel::addresses {
namespace {

// The properties a card's envelope is made of; any other is only checked
// to be a property.
constexpr std::array<std::string_view, 5> keptProperties = {"VERSION", "FN", "N", "ORG", "ADR"};

bool isLine(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = line[i];
    if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c) != name[i]) return false;
  }
  return trimmed(line.substr(name.size())).empty();
}

// ADR, [group.]ADR, followed by its parameters or value.
bool isAddress(std::string_view line) {
  const std::size_t end = std::min(line.find_first_of(";:"), line.size());
  std::string_view name = line.substr(0, end);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return name.size() == 3 && isLine(name, "ADR");
}

struct TextLine {
  std::string text;
  std::size_t number = 0;  // in the file, from 1
  bool overlong = false;   // longer than largestField: the rest is not kept
};

// One card as it is read: the first of each kept property, and the best
// address so far.
struct CardState {
  std::size_t line = 0;
  std::size_t badLine = 0;
  std::string problem{};
  std::optional<std::string> version{};
  std::optional<std::string> formattedName{};
  std::optional<std::string> name{};                  // N and ORG as written: only the
  std::optional<std::string> organization{};          // record made of the card reads them
  std::optional<std::vector<std::string>> address{};  // the chosen ADR's components
  int addressRank = 0;
};

bool hasType(const VcardProperty& property, std::string_view type) {
  return std::find(property.types.begin(), property.types.end(), type) != property.types.end();
}

// TYPE=pref (3.0) ranks as PREF=1 (4.0); an address with neither comes
// after every one with a rank.
int preferenceRank(const VcardProperty& address) {
  constexpr int unranked = 101;
  if (hasType(address, "PREF")) return 1;
  const std::string& pref = address.pref;
  if (pref.empty() || pref.size() > 3 ||
      !std::all_of(pref.begin(), pref.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return unranked;
  }
  return std::stoi(pref);
}

std::string_view component(const std::vector<std::string>& values, std::size_t index) {
  return index < values.size() ? std::string_view(values[index]) : std::string_view();
}

AddressParts partsOf(const std::vector<std::string>& adr) {
  // clang-format off
  return {.postOfficeBox = component(adr, 0), .street = component(adr, 2), .street2 = component(adr, 1),
          .city = component(adr, 3), .region = component(adr, 4), .postalCode = component(adr, 5),
          // clang-format on
          .country = component(adr, 6)};
}

void considerAddress(CardState& card, const VcardProperty& property, AddressType type) {
  if (type == AddressType::Home && !hasType(property, "HOME")) return;
  if (type == AddressType::Work && !hasType(property, "WORK")) return;
  std::vector<std::string> adr = structuredValue(property.value, ", ");
  if (!isUsablePostalAddress(partsOf(adr))) return;
  const int rank = preferenceRank(property);
  if (!card.address || rank < card.addressRank) {
    card.address = std::move(adr);
    card.addressRank = rank;
  }
}

void keep(CardState& card, const VcardProperty& property, AddressType type) {
  if (property.name == "VERSION" && !card.version) card.version = trimmed(textValue(property.value));
  if (property.name == "FN" && !card.formattedName) card.formattedName = trimmed(textValue(property.value));
  if (property.name == "N" && !card.name) card.name = property.value;
  if (property.name == "ORG" && !card.organization) card.organization = property.value;
  if (property.name == "ADR") considerAddress(card, property, type);
}

// The file's own text in a message: short, and without the control
// characters that would break the message's line or the terminal.
std::string shownVersion(std::string_view text) {
  constexpr std::size_t longest = 16;
  std::string shown;
  for (const char c : text.substr(0, longest)) shown += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return shown + (text.size() > longest ? "..." : "");
}

std::string typeName(AddressType type) {
  return type == AddressType::Home ? "home " : type == AddressType::Work ? "work " : "";
}

std::string badProblem(const CardState& card) {
  if (card.badLine != 0) return "line " + std::to_string(card.badLine) + " is no vCard property (NAME:value)";
  if (!card.problem.empty()) return card.problem;
  if (!card.version) return "no VERSION line";
  if (*card.version != "3.0" && *card.version != "4.0") {
    return "vCard version " + shownVersion(*card.version) + " (only 3.0 and 4.0 are read)";
  }
  return "";
}

// FN; a card without one gets its name from N: prefix, given, additional,
// family, suffix.
std::string nameOf(const CardState& card) {
  if (card.formattedName && !card.formattedName->empty()) return *card.formattedName;
  if (!card.name) return "";
  const std::vector<std::string> n = structuredValue(*card.name, " ");
  std::string name;
  for (const std::size_t part : {3, 1, 2, 0, 4}) {
    const std::string text = trimmed(component(n, part));
    if (!text.empty()) name += (name.empty() ? "" : " ") + text;
  }
  return name;
}

class VcardRecords : public RecordReader {
 public:
  VcardRecords(TextStream& text, const ReadOptions& options) : text_(text), options_(options) {}

  bool next(SourceRecord& record) override {
    while (nextLine(line_)) {
      if (take(line_)) {
        record = recordOf(card_, true);
        return true;
      }
    }
    if (depth_ > 0) {
      depth_ = 0;
      record = recordOf(card_, false);
      return true;
    }
    if (cards_ == 0) throw InputError("no vCard in the file (no BEGIN:VCARD line)");
    return false;
  }

 private:
  // One line as the file has it, without its line end; false at the end.
  // Its bytes are taken from the stream in runs.
  bool physicalLine(TextLine& line) {
    line.text.clear();
    line.overlong = false;
    std::string_view run = text_.ahead();
    if (run.empty()) return false;
    line.number = ++lineNumber_;
    for (;;) {
      std::size_t length = 0;
      while (length < run.size() && run[length] != '\r' && run[length] != '\n') ++length;
      const std::size_t room = largestField - std::min(largestField, line.text.size());
      line.text.append(run.substr(0, std::min(length, room)));
      line.overlong = line.overlong || length > room;
      text_.skip(length);
      if (length < run.size()) break;
      run = text_.ahead();
      if (run.empty()) return true;
    }
    if (text_.get() == '\r' && text_.peek() == '\n') text_.get();
    return true;
  }

  // One unfolded line; false at the end. The two lines' room is kept from
  // one line to the next.
  bool nextLine(TextLine& line) {
    if (!haveAhead_ && !physicalLine(ahead_)) return false;
    std::swap(line, ahead_);
    haveAhead_ = false;
    while (physicalLine(ahead_)) {
      const bool continues = ahead_.text.starts_with(' ') || ahead_.text.starts_with('\t');
      if (!continues) {
        haveAhead_ = true;
        break;
      }
      const std::string_view more = std::string_view(ahead_.text).substr(1);
      const std::size_t room = largestField - std::min(largestField, line.text.size());
      line.overlong = line.overlong || ahead_.overlong || more.size() > room;
      line.text += more.substr(0, room);
    }
    return true;
  }

  // True when the line ends a card.
  bool take(const TextLine& line) {
    if (isLine(line.text, "BEGIN:VCARD") && depth_++ == 0) {
      card_ = {.line = line.number};
      ++cards_;
      return false;
    }
    if (depth_ == 0) return false;
    if (isLine(line.text, "END:VCARD")) return --depth_ == 0;
    if (depth_ > 1 || isBlank(line.text)) return false;
    // Only an address's parameters (its type and preference) are wanted.
    const std::optional<VcardProperty> property = parseProperty(line.text, isAddress(line.text));
    if (!property) {
      if (card_.badLine == 0) card_.badLine = line.number;
      return false;
    }
    const bool kept = std::find(keptProperties.begin(), keptProperties.end(), property->name) != keptProperties.end();
    if (kept && line.overlong && card_.problem.empty()) {
      card_.problem = "line " + std::to_string(line.number) + " is longer than " + std::to_string(largestField) +
                      " bytes, more than an envelope holds";
    }
    if (kept && !line.overlong) keep(card_, *property, options_.type);
    return false;
  }

  SourceRecord recordOf(const CardState& card, bool ended) const {
    SourceRecord record{.number = cards_, .line = card.line};
    record.problem = ended ? badProblem(card) : "the card has no END:VCARD";
    if (!record.problem.empty()) return record;
    if (!card.address) {
      record.withoutAddress = true;
      record.problem = "no usable " + typeName(options_.type) +
                       "address (an ADR with a post office box, street, city or postal code)";
      return record;
    }
    AddressParts parts = partsOf(*card.address);
    const std::string name = nameOf(card);
    parts.name = name;
    const std::vector<std::string> org =
        card.organization ? structuredValue(*card.organization, ", ") : std::vector<std::string>();
    const std::string_view organization = trimmedView(component(org, 0));
    // A company's own card names the company as FN as well.
    if (organization != trimmedView(name)) parts.organization = organization;
    record.lines = addressLines(parts, options_.home);
    return record;
  }

  TextStream& text_;
  const ReadOptions& options_;
  TextLine line_;   // the unfolded line at hand
  TextLine ahead_;  // the physical line after it, when haveAhead_
  bool haveAhead_ = false;
  std::size_t lineNumber_ = 0;
  int depth_ = 0;
  std::size_t cards_ = 0;
  CardState card_;
};

}  // namespace

std::unique_ptr<RecordReader> vcardRecords(TextStream& text, const ReadOptions& options) {
  return std::make_unique<VcardRecords>(text, options);
}

}  // namespace quimbrel::addresses
