#pragma once
// Address lines from a vCard file (3.0 or 4.0, any number of cards): the
// formatted name, the organisation and one postal address per card.

#include <string>
#include <string_view>
#include <vector>

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {

struct CardText {
  std::size_t line = 0;  // of its BEGIN:VCARD
  std::string text{};   // BEGIN:VCARD to END:VCARD, the lines ended by CR LF
  bool ended = false;    // false when the file stops before END:VCARD
  std::size_t badLine = 0;  // the first line that is no [group.]NAME[;params]:value, or 0
};

// The cards of a file, cut at their BEGIN:VCARD and END:VCARD lines; a card
// inside a card (an old AGENT) stays part of the outer one. Text outside
// the cards (and a byte order mark) is ignored; inside them every unfolded
// line must be a property.
// Throws InputError when there is no card at all.
std::vector<CardText> cardsOf(std::string_view text);

// One record per card. The address is the ADR of the type asked for; among
// several, the preferred one (TYPE=pref, or the lowest PREF), else the first.
std::vector<SourceRecord> readVcards(std::string_view text, AddressType type);

}  // namespace quimbrel::addresses
