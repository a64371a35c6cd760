#include "tests/support/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <utility>

#include "tests/support/files.h"

namespace quimbrel::testing {
namespace {

// The share of a word's box above its baseline: ascent / (ascent - descent).
double ascentShare(const std::string& pdf) {
  static const std::regex ascentAndDescent(R"(/Ascent\s+(-?[0-9.]+)\s*/Descent\s+(-?[0-9.]+))");
  std::set<std::pair<double, double>> metrics;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), ascentAndDescent); it != std::sregex_iterator(); ++it) {
    metrics.insert({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  if (metrics.empty()) return 1;  // no font, no words
  if (metrics.size() != 1) throw std::runtime_error("the PDF's fonts differ in ascent and descent");
  const auto [ascent, descent] = *metrics.begin();
  return ascent / (ascent - descent);
}

std::string run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  return output;
}

std::string xmlUnescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::strlen(entity), character);
  }
  return text;
}

}  // namespace

std::vector<PdfPage> pdfText(const std::string& pdf) {
  const TempDir dir;
  const std::string path = dir.path() + "/text.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  const std::string html = run("pdftotext -bbox '" + path + "' - 2>&1");
  const double share = ascentShare(pdf);
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  std::smatch match;
  for (std::size_t line = 0; line != std::string::npos;) {
    const std::size_t end = html.find('\n', line);
    const std::string text = html.substr(line, end == std::string::npos ? std::string::npos : end - line);
    line = end == std::string::npos ? end : end + 1;
    if (std::regex_search(text, match, page)) {
      pages.push_back({.width = std::stod(match[1]), .height = std::stod(match[2])});
    } else if (std::regex_search(text, match, word)) {
      if (pages.empty()) throw std::runtime_error("a word before any page");
      const double yMin = std::stod(match[2]);
      const double yMax = std::stod(match[4]);
      pages.back().words.push_back({.text = xmlUnescaped(match[5]),
                                    .xMin = std::stod(match[1]),
                                    .xMax = std::stod(match[3]),
                                    .yMin = yMin,
                                    .yMax = yMax,
                                    .baseline = yMin + (yMax - yMin) * share});
    }
  }
  return pages;
}

std::vector<PdfWord> wordsOnBaseline(const PdfPage& page, double baseline) {
  std::vector<PdfWord> words;
  for (const PdfWord& word : page.words) {
    if (std::abs(word.baseline - baseline) < 0.01) words.push_back(word);
  }
  std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
  return words;
}

}  // namespace quimbrel::testing
