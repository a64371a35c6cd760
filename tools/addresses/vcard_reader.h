#pragma once
// Address records from a vCard file (3.0 or 4.0, any number of cards): the
// formatted name, the organisation and one postal address per card, read a
// line at a time. Only those properties are kept, and only up to the size
// an envelope could use, so that photos and long notes cost nothing.

#include <memory>

#include "tools/addresses/source_record.h"
#include "tools/addresses/text_input.h"

namespace quimbrel::addresses {

// One record per card, cut at its BEGIN:VCARD and END:VCARD lines; a card
// inside a card (an old AGENT) stays part of the outer one. Lines are
// unfolded as RFC 6350 says (a line that begins with a space or a tab
// continues the one before, without that character); CR LF, LF or a lone
// CR ends a line. Text outside the cards is ignored; inside them every
// unfolded line must be a property. The address is the ADR of the type
// asked for; among several, the preferred one (TYPE=pref, or the lowest
// PREF), else the first. Throws InputError at the end when there was no
// card at all.
std::unique_ptr<RecordReader> vcardRecords(TextStream& text, const ReadOptions& options);

}  // namespace quimbrel::addresses
