#include "pcl/page_layout.h"

#include <cmath>

namespace quimbrel::pcl {
namespace {

constexpr double tabColumns = 8;
// A line's cell reaches three quarters of the line spacing above its
// baseline and a quarter below it.
constexpr double cellAscent = 0.75 * lineSpacing;
constexpr double cellDescent = 0.25 * lineSpacing;
constexpr double courierTypeface = 3;
constexpr double cgTimesTypeface = 4101;
// Courier's columns fill the envelope's width exactly; a sum of advances
// may miss the edge by a rounding error.
constexpr double edgeTolerance = 1e-6;

// The printer picks a font by its characteristics, spacing before
// typeface. Of the two fonts here each has a spacing of its own, so the
// spacing decides and the typeface command can only agree with it.
PrinterFont fontFor(bool proportional) {
  if (proportional) return {.proportional = true, .typeface = Typeface::CgTimes, .columnWidth = 3.6};
  return {.proportional = false, .typeface = Typeface::Courier, .columnWidth = 7.2};
}

RunOff runOff(double start, double end, double edge) {
  if (start >= edge) return RunOff::Wholly;
  return end > edge + edgeTolerance ? RunOff::Partly : RunOff::None;
}

PlacedText placeText(const std::string& bytes, const PrinterFont& font, double x, double baseline,
                      const LandscapePage& page) {
  PlacedText text{.bytes = bytes, .font = font, .x = x, .baseline = baseline};
  for (const char c : bytes) {
    const double advance =
        font.proportional ? advanceOf(font.typeface, static_cast<unsigned char>(c)) : font.columnWidth;
    text.advances.push_back(advance);
    text.width += advance;
    if (x + text.width <= page.width + edgeTolerance) ++text.bytesOnEnvelope;
  }
  text.offRight = runOff(x, x + text.width, page.width);
  text.offBottom = runOff(baseline - cellAscent, baseline + cellDescent, page.height);
  return text;
}

class Printer {
 public:
  explicit Printer(const Medium& medium) : sheet_(landscapePage(medium)) {}

  JobLayout run(const Job& job) {
    const std::vector<PclItem>& items = job.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (isLineEnd(items, i)) {
        Action action{.kind = ActionKind::LineEnds, .item = items[i]};
        for (; isLineEnd(items, i); i += 2) {
          ++action.lineEnds;
          x_ = marginX_;
          y_ += lineSpacing;
        }
        --i;
        record(std::move(action));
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

  void record(Action action) {
    action.font = font_;
    action.x = x_;
    action.y = y_;
    layout_.actions.push_back(std::move(action));
  }

  Action act(const PclItem& item) {
    Action action{.kind = ActionKind::Motion, .item = item};
    switch (item.kind) {
      case ItemKind::Text: return printText(item);
      case ItemKind::CarriageReturn: x_ = marginX_; break;
      case ItemKind::LineFeed: y_ += lineSpacing; break;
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
    action.text = placeText(item.bytes, font_, x_, y_, sheet_);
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
      action.kind = ActionKind::LeftMargin;
      action.understood = true;
      action.marginColumns = std::floor(value);
      marginX_ = sheet_.logicalLeft + action.marginColumns * font_.columnWidth;
      x_ = std::max(x_, marginX_);
    }
    return action;
  }

  Action eject(const PclItem& item, ActionKind kind) {
    Action action{.kind = kind, .item = item};
    if (!page_.texts.empty()) {
      layout_.envelopes.push_back(std::move(page_));
      page_ = EnvelopePage{.page = sheet_};
      action.envelope = static_cast<int>(layout_.envelopes.size());
    }
    x_ = marginX_;
    y_ = sheet_.firstBaseline;
    return action;
  }

  Action reset(const PclItem& item) {
    Action action = eject(item, ActionKind::Reset);
    font_ = fontFor(false);
    marginX_ = x_ = sheet_.logicalLeft;
    return action;
  }

  const LandscapePage sheet_;
  JobLayout layout_;
  EnvelopePage page_{.page = sheet_};
  PrinterFont font_ = fontFor(false);
  double marginX_ = sheet_.logicalLeft;
  double x_ = sheet_.logicalLeft;
  double y_ = sheet_.firstBaseline;
  double lastAdvance_ = 0;
};

}  // namespace

JobLayout layOutJob(const Job& job, const Medium& medium) { return Printer(medium).run(job); }

}  // namespace quimbrel::pcl
