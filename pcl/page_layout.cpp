#include "pcl/page_layout.h"

#include <cmath>

#include "pcl/cg_times_widths.h"

namespace quimbrel::pcl {
namespace {

constexpr double tabColumns = 8;
constexpr double courierTypeface = 3;
constexpr double cgTimesTypeface = 4101;
// Sums of advances may miss an edge by a rounding error.
constexpr double edgeTolerance = 1e-6;

// The printer picks a font by its characteristics, spacing before
// typeface. Of the two fonts here each has a spacing of its own, so the
// spacing decides and the typeface command can only agree with it.
PrinterFont fontFor(bool proportional) {
  if (proportional) return {.proportional = true, .typeface = Typeface::CgTimes, .columnWidth = 3.6};
  return {.proportional = false, .typeface = Typeface::Courier, .columnWidth = 7.2};
}

// The motion of one character. A character the proportional face lacks
// moves as far as a space.
double advanceOf(const PrinterFont& font, char32_t character) {
  if (!font.proportional) return font.columnWidth;
  const std::optional<int> dots = cgTimesAdvanceDots(character);
  return (dots ? *dots : *cgTimesAdvanceDots(U' ')) * pointsPerDot;
}

PlacedText placeText(const std::string& bytes, const PrinterFont& font, SymbolSet symbolSet, double x, double baseline,
                     const LandscapePage& page) {
  PlacedText text{.bytes = bytes, .font = font, .symbolSet = symbolSet, .x = x, .baseline = baseline};
  bool crossed = false;
  for (const char c : bytes) {
    const std::optional<char32_t> character = characterOf(symbolSet, static_cast<std::uint8_t>(c));
    const double advance = character ? advanceOf(font, *character) : 0;
    text.characters.push_back(character.value_or(0));
    text.advances.push_back(advance);
    text.width += advance;
    crossed = crossed || x + text.width > page.printableRight + edgeTolerance;
    if (!crossed) ++text.bytesPrinted;
  }
  return text;
}

class Printer {
 public:
  Printer(const Medium& medium, SymbolSet symbolSet) : sheet_(landscapePage(medium)), symbolSet_(symbolSet) {}

  JobLayout run(const Job& job) {
    const std::vector<PclItem>& items = job.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (isLineEnd(items, i)) {
        i = lineEnds(items, i) - 1;
      } else {
        record(act(items[i]));
      }
    }
    if (!page_.texts.empty()) {
      layout_.envelopes.push_back(std::move(page_));
      layout_.leftInPrinter = true;
    }
    return std::move(layout_);
  }

 private:
  static bool isLineEnd(const std::vector<PclItem>& items, std::size_t i) {
    return i + 1 < items.size() && items[i].kind == ItemKind::CarriageReturn && items[i + 1].kind == ItemKind::LineFeed;
  }

  // The CR LF pairs from `i` as runs, each ended by a perforation skip
  // recorded on its own; the index after the last pair.
  std::size_t lineEnds(const std::vector<PclItem>& items, std::size_t i) {
    Action run{.kind = ActionKind::LineEnds, .item = items[i]};
    for (; isLineEnd(items, i); i += 2) {
      x_ = marginX_;
      if (!atLastLine()) {
        if (run.lineEnds++ == 0) run.item = items[i];
        y_ += lineSpacing;
        continue;
      }
      if (run.lineEnds > 0) record(std::move(run));
      Action skip = skipPerforation(items[i]);
      skip.lineEnds = 1;
      record(std::move(skip));
      run.lineEnds = 0;
    }
    if (run.lineEnds > 0) record(std::move(run));
    return i;
  }

  bool atLastLine() const { return y_ >= sheet_.lastBaseline - edgeTolerance; }

  void record(Action action) {
    action.font = font_;
    action.x = x_;
    action.y = y_;
    action.onEnvelope = static_cast<int>(layout_.envelopes.size()) + 1;
    layout_.actions.push_back(std::move(action));
  }

  Action act(const PclItem& item) {
    Action action{.kind = ActionKind::Motion, .item = item};
    switch (item.kind) {
      case ItemKind::Text: return printText(item);
      case ItemKind::CarriageReturn: x_ = marginX_; break;
      case ItemKind::LineFeed:
        if (atLastLine()) return skipPerforation(item);
        y_ += lineSpacing;
        break;
      case ItemKind::Backspace:
        x_ = std::max(marginX_, x_ - (font_.proportional ? lastAdvance_ : font_.columnWidth));
        break;
      case ItemKind::Tab: x_ = nextTabStop(); break;
      case ItemKind::FormFeed: return eject(item, ActionKind::Eject);
      case ItemKind::Command: return command(item);
      case ItemKind::Reset: return reset(item);
      default:
        action.kind = ActionKind::NotUnderstood;
        action.understood = false;
        break;
    }
    return action;
  }

  double nextTabStop() const {
    const double stop = tabColumns * font_.columnWidth;
    return marginX_ + (std::floor((x_ - marginX_) / stop + 1e-9) + 1) * stop;
  }

  Action printText(const PclItem& item) {
    Action action{.kind = ActionKind::Text, .item = item};
    action.text = placeText(item.bytes, font_, symbolSet_, x_, y_, sheet_);
    x_ += action.text.width;
    lastAdvance_ = action.text.advances.back();
    page_.texts.push_back(action.text);
    return action;
  }

  Action command(const PclItem& item) {
    Action action{.kind = ActionKind::NotUnderstood, .item = item, .understood = false};
    const double value = item.value.magnitude;
    const bool plain = !item.value.negative;
    if (item.group == "(s" && item.letter == 'P') {
      action.kind = ActionKind::FontChange;
      action.understood = plain && (value == 0 || value == 1);
      if (action.understood) font_ = fontFor(value == 1);
    } else if (item.group == "(s" && item.letter == 'T') {
      action.kind = ActionKind::FontChange;
      action.understood = plain && (value == courierTypeface || value == cgTimesTypeface);
    } else if (item.group == "&l" && item.letter == 'O') {
      action.kind = ActionKind::Orientation;
      action.understood = plain && value == 1;  // only landscape is drawn
      marginX_ = x_ = sheet_.logicalLeft;
      y_ = sheet_.firstBaseline;
    } else if (item.group == "&l" && item.letter == 'H') {
      action = eject(item, ActionKind::Eject);
      action.understood = plain && value == 0;  // other paper sources are not modelled
    } else if (item.group == "&a" && item.letter == 'L') {
      action = leftMargin(item);
    }
    return action;
  }

  Action leftMargin(const PclItem& item) {
    Action action{.kind = ActionKind::LeftMargin, .item = item};
    action.marginColumns = std::floor(item.value.magnitude);
    action.marginX = sheet_.logicalLeft + action.marginColumns * font_.columnWidth;
    // The right margin is the right edge of the logical page.
    action.understood = action.marginX < sheet_.printableRight - edgeTolerance;
    if (action.understood) {
      marginX_ = action.marginX;
      x_ = std::max(x_, marginX_);
    }
    return action;
  }

  Action eject(const PclItem& item, ActionKind kind) {
    Action action{.kind = kind, .item = item};
    if (!page_.texts.empty()) action.envelope = feed();
    x_ = marginX_;
    y_ = sheet_.firstBaseline;
    return action;
  }

  Action skipPerforation(const PclItem& item) {
    Action action{.kind = ActionKind::PerforationSkip, .item = item};
    action.envelope = feed();
    y_ = sheet_.firstBaseline;
    return action;
  }

  int feed() {
    layout_.envelopes.push_back(std::move(page_));
    page_ = EnvelopePage{.page = sheet_};
    return static_cast<int>(layout_.envelopes.size());
  }

  Action reset(const PclItem& item) {
    Action action = eject(item, ActionKind::Reset);
    font_ = fontFor(false);
    marginX_ = x_ = sheet_.logicalLeft;
    return action;
  }

  const LandscapePage sheet_;
  const SymbolSet symbolSet_;
  JobLayout layout_{.page = sheet_};
  EnvelopePage page_{.page = sheet_};
  PrinterFont font_ = fontFor(false);
  double marginX_ = sheet_.logicalLeft;
  double x_ = sheet_.logicalLeft;
  double y_ = sheet_.firstBaseline;
  double lastAdvance_ = 0;
};

}  // namespace

bool cutAtRightEdge(const PlacedText& text) { return text.bytesPrinted < text.bytes.size(); }

JobLayout layOutJob(const Job& job, const Medium& medium, SymbolSet symbolSet) {
  return Printer(medium, symbolSet).run(job);
}

}  // namespace quimbrel::pcl
