#pragma once
// The text of a PDF as a reader finds it: the words of each page with
// their boxes, from poppler's pdftotext -bbox, and each word's baseline.
// pdftotext boxes a word from its font's ascent to its descent, as the
// font descriptor gives them, so the baseline lies that share of the box
// below its top.

#include <string>
#include <vector>

namespace quimbrel::testing {

struct PdfWord {
  std::string text;
  double xMin = 0;
  double xMax = 0;
  double yMin = 0;  // the box, from the font's ascent to its descent
  double yMax = 0;
  double baseline = 0;
};

struct PdfPage {
  double width = 0;
  double height = 0;
  std::vector<PdfWord> words{};
};

// Throws std::runtime_error when pdftotext fails or the PDF's fonts do not
// share one ascent and descent (the baseline could not be told).
std::vector<PdfPage> pdfText(const std::string& pdf);

// The words of `page` standing on `baseline` (to 0.01 pt), left to right.
std::vector<PdfWord> wordsOnBaseline(const PdfPage& page, double baseline);

}  // namespace quimbrel::testing
