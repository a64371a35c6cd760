#include "pcl/envelope_svg.h"

#include <cstdio>

#include "pcl/glyph_text.h"

namespace quimbrel::virtual_printer {
namespace {

constexpr double cgTimesFamily = 4101;
// 12 points, the size at which Courier sets 10 characters per inch.
constexpr double fontSize = 100.0 / 6;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// CG Times is drawn in a stand-in serif family, anything else as Courier.
const char* fontFamilyOf(double typeface) {
  return typeface == cgTimesFamily ? "serif" : "Courier, monospace";
}

std::string textElement(const JobRecord& line, double leftMargin, int printerLine) {
  return "    <text x=\"" + number(leftMargin * columnWidth) + "\" y=\"" + number(printerLine * lineHeight) + "\">" +
         xmlText(line.bytes) + "</text>\n";
}

struct Layout {
  double typeface = 0;
  double leftMargin = 0;
  int printerLine = 0;  // line ends so far: the line the next text goes on, less one
  std::string texts;
};

void place(Layout& layout, const JobRecord& record) {
  switch (record.kind) {
    case RecordKind::Typeface: layout.typeface = record.value; break;
    case RecordKind::LeftMargin: layout.leftMargin = record.value; break;
    case RecordKind::EmptyLines: layout.printerLine += record.emptyLines; return;
    case RecordKind::AddressLine:
      // The text stands on its line: its baseline at the bottom of it.
      layout.texts += textElement(record, layout.leftMargin, layout.printerLine + 1);
      break;
    default: break;
  }
  if (record.lineEnded) ++layout.printerLine;
}

}  // namespace

std::string envelopeSvg(const Job& job) {
  Layout layout;
  for (const JobRecord& record : job.records) place(layout, record);
  const std::string width = number(envelopeWidth);
  const std::string height = number(envelopeHeight);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9.5in\" height=\"4.125in\" viewBox=\"0 0 " +
         width + " " + height + "\">\n" +
         "  <rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height +
         "\" fill=\"white\" stroke=\"#808080\" stroke-width=\"1\"/>\n" +
         "  <g font-family=\"" + fontFamilyOf(layout.typeface) + "\" font-size=\"" + number(fontSize) +
         "\" fill=\"black\" xml:space=\"preserve\" style=\"white-space:pre\">\n" + layout.texts + "  </g>\n</svg>\n";
}

}  // namespace quimbrel::virtual_printer
