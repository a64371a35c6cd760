#include "pcl/job_annotation.h"

#include "pcl/envelope_summary.h"
#include "pcl/glyph_text.h"
#include "pcl/lengths.h"

namespace quimbrel::pcl {
namespace {

// Wide enough for the longest margin command, ESC &a 1.234568E+07 L.
constexpr int commandColumnWidth = 22;

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

std::string fontName(const PrinterFont& font) {
  return font.proportional ? "CG Times 12 pt" : "Courier 12 pt, 10 characters an inch";
}

std::string fontChange(const Action& action) {
  const PclItem& item = action.item;
  const std::string value = item.value.text.empty() ? "none" : item.value.text;
  if (item.letter == 'P') {
    if (!action.understood)
      return "spacing value " + value + ": not understood, ignored; the font stays " + fontName(action.font);
    return std::string("spacing ") + (action.font.proportional ? "proportional" : "fixed") + ": " +
           fontName(action.font) + ", columns of " + points(action.font.columnWidth) + " pt";
  }
  if (!action.understood)
    return "typeface value " + value + ": not understood, ignored; the font stays " + fontName(action.font);
  const Typeface asked = item.value.magnitude == 3 ? Typeface::Courier : Typeface::CgTimes;
  const std::string named = std::string("typeface ") + typefaceName(asked) + " (" + points(item.value.magnitude) + ")";
  if (asked == action.font.typeface) return named;
  return named + ": not in this spacing; the printer keeps " + fontName(action.font);
}

std::string leftMargin(const Action& action) {
  const CommandValue& value = action.item.value;
  std::string said = "left margin ";
  if (value.negative || value.magnitude != action.marginColumns) {
    said += "value " + std::string(value.negative ? "-" : "") + points(value.magnitude) + ": the printer takes " +
            points(action.marginColumns) + "; ";
  }
  said += points(action.marginColumns) + " columns = " + points(action.marginColumns * action.font.columnWidth) +
          " pt in this font: x " + points(action.marginX) + " pt";
  if (action.understood) return said;
  return said + ", at or past the right margin: ignored, the margin stays as it was";
}

// Bytes above 127 print as the printer's symbol set has them.
std::string symbolSetNote(const PlacedText& text) {
  std::string unprinted;
  bool above127 = false;
  for (std::size_t i = 0; i < text.bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text.bytes[i]);
    above127 = above127 || byte > 127;
    if (byte > 127 && text.characters[i] == 0)
      unprinted += (unprinted.empty() ? "" : " ") + hexBytes(text.bytes.substr(i, 1));
  }
  if (!above127) return {};
  const std::string set = "; symbol set " + std::string(symbolSetTitle(text.symbolSet));
  return unprinted.empty() ? set : set + ", which prints nothing for " + unprinted;
}

std::string placement(const Action& action) {
  const PlacedText& text = action.text;
  std::string said = quotedText(text.bytes, text.characters) + " prints as text at x " + points(text.x) +
                     " pt, baseline " + points(text.baseline) + " pt";
  if (action.onEnvelope > 1) said += " of envelope " + std::to_string(action.onEnvelope);
  said += symbolSetNote(text);
  if (text.bytesPrinted == 0 && !text.bytes.empty()) return said + "; past the printable right edge: nothing printed";
  if (cutAtRightEdge(text)) {
    said += "; the printable right edge stops it after " + std::to_string(text.bytesPrinted) + " of its " +
            std::to_string(text.bytes.size()) + " characters";
  }
  return said;
}

std::string eject(const Action& action) {
  const std::string fed = "ejects the page, envelope " + std::to_string(action.envelope) + " fed";
  if (action.item.kind == ItemKind::Reset) {
    return "printer reset: " + (action.envelope > 0 ? fed + "; " : std::string()) + "back to Courier, margin 0";
  }
  std::string said = action.item.kind == ItemKind::Command && !action.understood
                         ? "paper source " + action.item.value.text + " (not modelled): "
                         : std::string();
  return said + (action.envelope > 0 ? fed : "nothing on the page, no envelope fed");
}

std::string perforationSkip(const Action& action) {
  return "line feed past the last line of the text length: ejects the page, envelope " +
         std::to_string(action.envelope) + " fed; on at baseline " + points(action.y) + " pt of envelope " +
         std::to_string(action.onEnvelope);
}

std::string motion(const Action& action) {
  switch (action.item.kind) {
    case ItemKind::CarriageReturn: return "carriage return: back to the left margin, x " + points(action.x) + " pt";
    case ItemKind::LineFeed: return "line feed: down one line, baseline " + points(action.y) + " pt";
    case ItemKind::Backspace: return "backspace: back to x " + points(action.x) + " pt";
    default: return "tab: on to x " + points(action.x) + " pt";
  }
}

std::string notUnderstood(const Action& action) {
  switch (action.item.kind) {
    case ItemKind::Command: return "no such command here: not understood, ignored";
    case ItemKind::OtherEscape: return "escape sequence not understood, ignored";
    case ItemKind::BrokenEscape:
      return "escape sequence cut short (bytes " + hexBytes(action.item.bytes) + "): not understood, ignored";
    default: return "control byte " + hexBytes(action.item.bytes) + ": not understood, ignored";
  }
}

std::string meaningOf(const Action& action) {
  switch (action.kind) {
    case ActionKind::FontChange: return fontChange(action);
    case ActionKind::Orientation:
      return std::string(action.understood
                             ? "landscape"
                             : "orientation " + action.item.value.text + " (only landscape is modelled)") +
             ": the cursor goes back to the top, first baseline " + points(action.y) + " pt, margin 0";
    case ActionKind::LeftMargin: return leftMargin(action);
    case ActionKind::Eject:
    case ActionKind::Reset: return eject(action);
    case ActionKind::PerforationSkip: return perforationSkip(action);
    case ActionKind::LineEnds: return plural(action.lineEnds, " empty line", " empty lines");
    case ActionKind::Motion: return motion(action);
    case ActionKind::Text: return placement(action);
    case ActionKind::NotUnderstood: return notUnderstood(action);
  }
  return {};
}

// The bytes as they read: a command with ESC spelt out, a control byte by
// its name; empty for text, which the meaning quotes.
std::string commandColumn(const Action& action) {
  const PclItem& item = action.item;
  switch (item.kind) {
    case ItemKind::Command: return spelledCommand(item);
    case ItemKind::Reset:
    case ItemKind::OtherEscape: return "ESC " + item.bytes.substr(1);
    case ItemKind::CarriageReturn: return action.lineEnds > 0 ? "CR LF" : "CR";
    case ItemKind::LineFeed: return "LF";
    case ItemKind::FormFeed: return "FF";
    case ItemKind::Backspace: return "BS";
    case ItemKind::Tab: return "HT";
    case ItemKind::BrokenEscape: return "ESC";
    default: return {};
  }
}

std::string annotationLine(const Action& action, int shownLineEnds) {
  std::string column = commandColumn(action);
  if (action.kind == ActionKind::LineEnds && shownLineEnds > 1) column += " x" + std::to_string(shownLineEnds);
  std::string line = "  " + column + ' ';
  if (line.size() < 2 + commandColumnWidth) line.resize(2 + commandColumnWidth, ' ');
  Action shown = action;
  shown.lineEnds = shownLineEnds;
  return line + meaningOf(shown) + '\n';
}

}  // namespace

std::string annotateJob(const Job& job, const JobLayout& layout, int number) {
  std::string text = "Job " + std::to_string(number) + ": " +
                     plural(static_cast<int>(job.bytes.size()), " byte", " bytes") + ", " +
                     plural(static_cast<int>(layout.envelopes.size()), " envelope", " envelopes");
  text += job.finished ? "\n" : ", unfinished (no printer reset)\n";
  bool lineOpen = false;  // something stands on the current line, whose end is implied
  std::size_t openLineEnd = 0;
  for (const Action& action : layout.actions) {
    if (action.kind != ActionKind::LineEnds) {
      text += annotationLine(action, action.lineEnds);
      openLineEnd = text.size() - 1;
      // A skip by a CR LF ends its line as well.
      lineOpen = action.kind != ActionKind::PerforationSkip || action.lineEnds == 0;
    } else {
      // The first line end only ends the line just shown; the rest are empty lines.
      const int emptyLines = action.lineEnds - (lineOpen ? 1 : 0);
      if (emptyLines > 0) text += annotationLine(action, emptyLines);
      lineOpen = false;
    }
    if (action.envelope > 0) text += envelopeSummary(layout.envelopes[action.envelope - 1], action.envelope);
  }
  if (lineOpen && !job.finished) text.insert(openLineEnd, " (no line end)");
  if (layout.leftInPrinter) {
    const int last = static_cast<int>(layout.envelopes.size());
    text += "  envelope " + std::to_string(last) + " is still in the printer: never ejected\n";
    text += envelopeSummary(layout.envelopes.back(), last);
  }
  return text;
}

std::vector<EnvelopePage> showJobs(const std::vector<Job>& jobs, const Medium& medium, SymbolSet symbolSet,
                                   const std::function<void(const std::string&)>& show) {
  std::vector<EnvelopePage> envelopes;
  if (jobs.empty()) show("The printer received nothing.\n");
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    JobLayout layout = layOutJob(jobs[i], medium, symbolSet);
    show((i > 0 ? "\n" : "") + annotateJob(jobs[i], layout, static_cast<int>(i + 1)));
    for (EnvelopePage& envelope : layout.envelopes) envelopes.push_back(std::move(envelope));
  }
  return envelopes;
}

std::string annotateJobs(const std::vector<Job>& jobs, const Medium& medium, SymbolSet symbolSet) {
  std::string text;
  showJobs(jobs, medium, symbolSet, [&](const std::string& shown) { text += shown; });
  return text;
}

}  // namespace quimbrel::pcl
