#pragma once
// Where a PCL 5 printer puts the text of one job on the landscape page of
// an envelope, and what it does with each command on the way. The job
// selects no paper size and no symbol set, so both are the printer's own.
//
// The rules, as measured on a PCL 5 interpreter with these jobs:
// - The orientation command puts the cursor back at the top of the page:
//   the first baseline lies 45 pt down (the 0.5 in top margin and three
//   quarters of a 12 pt line); every line feed moves down 12 pt.
// - A line feed past the last line of the text length (the page length
//   less an inch) ejects the page, blank or not, and the next line is the
//   first of the next envelope: the printer skips the perforation.
// - x = the logical page's landscape offset (14.4 pt on the US sizes) +
//   the left margin in columns times the column width of the font in
//   force: 7.2 pt for Courier at 10 characters an inch, 3.6 pt (1/20 in)
//   for CG Times. A margin at or past the right margin is ignored.
// - The margin value loses its sign and its fraction; the number ends at
//   the first byte that cannot stand in it, so an exponent's E ends the
//   command and what follows it prints as text.
// - Courier advances 7.2 pt a character; CG Times each character's own
//   advance in whole 1/300 inch dots.
// - The printer wraps nothing: a character that would cross the printable
//   right edge is not printed, nor any after it on its line, while the
//   cursor goes on moving.

#include <cstddef>
#include <string>
#include <vector>

#include "pcl/job_parser.h"
#include "pcl/media.h"
#include "pcl/printer_fonts.h"
#include "pcl/symbol_sets.h"

namespace quimbrel::pcl {

struct PrinterFont {
  bool proportional = false;
  Typeface typeface = Typeface::Courier;
  double columnWidth = 7.2;  // the printer's horizontal motion for one column
};

// One run of text on the envelope.
struct PlacedText {
  std::string bytes;
  PrinterFont font{};
  SymbolSet symbolSet = SymbolSet::Pc8;
  double x = 0;
  double baseline = 0;
  // Of each byte: the character it prints as (0 where the symbol set has
  // none) and the cursor's motion.
  std::vector<char32_t> characters{};
  std::vector<double> advances{};
  double width = 0;              // the cursor's motion over the run
  std::size_t bytesPrinted = 0;  // those left of the printable right edge, from the first
};

// True when the printable right edge kept some of the run's bytes from
// printing.
bool cutAtRightEdge(const PlacedText& text);

struct EnvelopePage {
  LandscapePage page;
  std::vector<PlacedText> texts{};
};

enum class ActionKind {
  FontChange,  // spacing or typeface
  Orientation,
  LeftMargin,
  Eject,            // the eject command, a form feed or the reset's own eject
  PerforationSkip,  // a line feed past the text length
  Reset,
  LineEnds,  // CR LF pairs in a row
  Motion,    // a lone CR, LF, BS or HT
  Text,
  NotUnderstood,
};

// What the printer did with one item (or one run of line ends) of the job.
struct Action {
  ActionKind kind;
  PclItem item{};          // the item; for LineEnds the first of them
  bool understood = true;  // false: the printer ignores the value or command
  PrinterFont font{};      // the font in force afterwards
  int lineEnds = 0;        // LineEnds and a skip by a CR LF: how many
  double x = 0;            // the cursor afterwards
  double y = 0;
  double marginColumns = 0;  // LeftMargin: the columns the printer takes
  double marginX = 0;        // LeftMargin: where they would put it
  // Eject and PerforationSkip: the envelope fed (from 1 in the job), 0 if
  // none; the envelope the cursor is on afterwards.
  int envelope = 0;
  int onEnvelope = 1;
  PlacedText text{};  // Text
};

struct JobLayout {
  LandscapePage page;
  std::vector<Action> actions{};
  std::vector<EnvelopePage> envelopes{};  // every envelope the job feeds
  bool leftInPrinter = false;             // the last one was never ejected
};

JobLayout layOutJob(const Job& job, const Medium& medium = com10, SymbolSet symbolSet = SymbolSet::Pc8);

}  // namespace quimbrel::pcl
