#pragma once
// Where a PCL 5 printer puts the text of one job on a landscape COM-10
// envelope, and what it does with each command on the way. The job selects
// no paper size, so the envelope is the printer's default medium.
//
// The rules, as measured on a PCL 5 interpreter with these jobs:
// - The orientation command puts the cursor back at the top of the page:
//   the first baseline lies 45 pt down (the 0.5 in top margin and three
//   quarters of a 12 pt line); every line feed moves down 12 pt.
// - x = 14.4 pt (the landscape logical page's offset) + the left margin in
//   columns times the column width of the font in force: 7.2 pt for
//   Courier at 10 characters an inch, 3.6 pt (1/20 in) for CG Times.
// - The margin value loses its sign and its fraction; the number ends at
//   the first byte that cannot stand in it, so an exponent's E ends the
//   command and what follows it prints as text.
// - The printer wraps nothing: a long line runs off the envelope.

#include <string>
#include <vector>

#include "pcl/job_parser.h"
#include "pcl/media.h"
#include "pcl/printer_fonts.h"

namespace quimbrel::pcl {

struct PrinterFont {
  bool proportional = false;
  Typeface typeface = Typeface::Courier;
  double columnWidth = 7.2;  // the printer's horizontal motion for one column
};

enum class RunOff { None, Partly, Wholly };

// One run of text on the envelope.
struct PlacedText {
  std::string bytes;
  PrinterFont font{};
  double x = 0;
  double baseline = 0;
  std::vector<double> advances{};  // of each byte
  double width = 0;
  std::size_t bytesOnEnvelope = 0;  // those that end left of the right edge
  RunOff offRight = RunOff::None;
  RunOff offBottom = RunOff::None;  // by its line's 12 pt cell
};

struct EnvelopePage {
  LandscapePage page;
  std::vector<PlacedText> texts{};
};

enum class ActionKind {
  FontChange,  // spacing or typeface
  Orientation,
  LeftMargin,
  Eject,  // the eject command, a form feed or the reset's own eject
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
  int lineEnds = 0;        // LineEnds: how many
  double x = 0;            // the cursor afterwards
  double y = 0;
  double marginColumns = 0;  // LeftMargin: the columns the printer takes
  int envelope = 0;          // Eject: the envelope fed (from 1 in the job), 0 if none
  PlacedText text{};         // Text
};

struct JobLayout {
  std::vector<Action> actions;
  std::vector<EnvelopePage> envelopes;  // every envelope the job feeds
  bool leftInPrinter = false;           // the last one was never ejected
};

JobLayout layOutJob(const Job& job, const Medium& medium = com10);

}  // namespace quimbrel::pcl
