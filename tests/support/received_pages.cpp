#include "tests/support/received_pages.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "pcl/envelope_drawing.h"
#include "tests/support/print_servers.h"
#include "tests/support/files.h"

namespace quimbrel::testing {
namespace {

namespace fs = std::filesystem;

// The PWG raster page header, as its fields lie in its 1796 bytes.
constexpr std::size_t pwgHeaderSize = 1796;
constexpr std::size_t pwgResolutionAt = 276;
constexpr std::size_t pwgWidthAt = 372;
constexpr std::size_t pwgHeightAt = 376;
constexpr std::size_t pwgBitsPerPixelAt = 388;
constexpr std::size_t pwgBytesPerLineAt = 392;
constexpr std::size_t pwgColourSpaceAt = 400;
constexpr std::size_t pwgBitsPerColourAt = 384;
constexpr std::size_t pwgMediaNameAt = 1732;

// The PWG colour space numbers of the types the program writes.
constexpr std::uint32_t pwgBlack = 3;
constexpr std::uint32_t pwgSgray = 18;
constexpr std::uint32_t pwgSrgb = 19;

class Bytes {
 public:
  explicit Bytes(const std::string& bytes) : bytes_(bytes) {}
  bool atEnd() const { return at_ >= bytes_.size(); }
  std::size_t at() const { return at_; }
  std::uint8_t next() {
    if (atEnd()) throw std::runtime_error("the data ends early");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::string take(std::size_t count) {
    if (count > bytes_.size() - at_) throw std::runtime_error("the data ends early");
    at_ += count;
    return bytes_.substr(at_ - count, count);
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

std::uint32_t bigEndian(const std::string& header, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(header[at + i]);
  return value;
}

// Whether dot `x` of a line carries ink: in black, a sample's value is ink;
// in grey and RGB (of which the first sample does), light.
bool pwgInk(std::uint32_t space, int bitsPerPixel, const std::string& line, int x) {
  if (bitsPerPixel == 1) {
    const bool set = (static_cast<std::uint8_t>(line[static_cast<std::size_t>(x / 8)]) & (0x80 >> (x % 8))) != 0;
    return space == pwgBlack ? set : !set;
  }
  const auto value = static_cast<std::uint8_t>(line[static_cast<std::size_t>(x * bitsPerPixel / 8)]);
  return space == pwgBlack ? value >= 128 : value < 128;
}

// A line of a page: a repeat count, then runs of one dot repeated or of
// dots as they are.
std::string pwgLine(Bytes& bytes, std::size_t bytesPerLine, std::size_t bytesPerDot) {
  std::string line;
  while (line.size() < bytesPerLine) {
    const std::uint8_t run = bytes.next();
    if (run < 128) {
      const std::string dot = bytes.take(bytesPerDot);
      for (int i = 0; i <= run; ++i) line += dot;
    } else {
      line += bytes.take((257 - run) * bytesPerDot);
    }
  }
  if (line.size() != bytesPerLine) throw std::runtime_error("a raster line runs past its length");
  return line;
}

InkPage pwgPage(Bytes& bytes) {
  const std::string header = bytes.take(pwgHeaderSize);
  InkPage page;
  page.resolution = static_cast<int>(bigEndian(header, pwgResolutionAt));
  page.width = static_cast<int>(bigEndian(header, pwgWidthAt));
  page.height = static_cast<int>(bigEndian(header, pwgHeightAt));
  // The dots cover the sheet; its size in whole points is cut short.
  page.sheetWidth = static_cast<double>(page.width) / page.resolution;
  page.sheetLength = static_cast<double>(page.height) / page.resolution;
  const int bitsPerPixel = static_cast<int>(bigEndian(header, pwgBitsPerPixelAt));
  const std::size_t bytesPerLine = bigEndian(header, pwgBytesPerLineAt);
  const std::uint32_t space = bigEndian(header, pwgColourSpaceAt);
  if (space != pwgBlack && space != pwgSgray && space != pwgSrgb) throw std::runtime_error("an unknown colour space");
  page.colourSpace = std::string(space == pwgBlack   ? "black"
                                 : space == pwgSgray ? "sgray"
                                                     : "srgb") +
                     "_" + std::to_string(bigEndian(header, pwgBitsPerColourAt));
  page.mediaName = header.substr(pwgMediaNameAt, header.find('\0', pwgMediaNameAt) - pwgMediaNameAt);
  const std::size_t bytesPerDot = std::max(1, bitsPerPixel / 8);
  page.ink.reserve(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
  for (int y = 0; y < page.height;) {
    const int repeats = bytes.next() + 1;
    const std::string line = pwgLine(bytes, bytesPerLine, bytesPerDot);
    for (int r = 0; r < repeats && y < page.height; ++r, ++y) {
      for (int x = 0; x < page.width; ++x) page.ink.push_back(pwgInk(space, bitsPerPixel, line, x));
    }
  }
  return page;
}

// The PCL raster of one page as it builds up: rows of dots from where
// the raster started.
struct PclPage {
  const pcl::Medium* medium = &pcl::com10;
  int resolution = 300;
  int rasterWidth = 0;
  double cursorX = 0;  // dots, from the logical page's left edge
  double cursorY = 0;  // dots, from the page's top edge
  int left = 0;
  int top = 0;
  int compression = 0;
  std::vector<std::vector<bool>> rows{};

  void addRow(const std::string& data) {
    std::vector<bool> row(static_cast<std::size_t>(rasterWidth));
    for (int x = 0; x < rasterWidth && static_cast<std::size_t>(x / 8) < data.size(); ++x) {
      row[static_cast<std::size_t>(x)] =
          (static_cast<std::uint8_t>(data[static_cast<std::size_t>(x / 8)]) & (0x80 >> (x % 8))) != 0;
    }
    rows.push_back(std::move(row));
  }

  InkPage finished() const {
    InkPage page{.width = rasterWidth,
                 .height = static_cast<int>(rows.size()),
                 .resolution = resolution,
                 .sheetWidth = medium->shortEdgeDots / 300.0,
                 .sheetLength = medium->longEdgeDots / 300.0,
                 .left = left,
                 .top = top};
    for (const std::vector<bool>& row : rows) page.ink.insert(page.ink.end(), row.begin(), row.end());
    return page;
  }
};

// TIFF's run lengths: a count, then one byte repeated or bytes as they are.
std::string unpackedRow(const std::string& packed) {
  std::string row;
  for (std::size_t i = 0; i < packed.size();) {
    const auto count = static_cast<std::int8_t>(packed[i++]);
    if (count >= 0) {
      row += packed.substr(i, static_cast<std::size_t>(count) + 1);
      i += static_cast<std::size_t>(count) + 1;
    } else if (count != -128 && i < packed.size()) {
      row.append(static_cast<std::size_t>(1 - count), packed[i++]);
    }
  }
  return row;
}

const pcl::Medium& mediumOfCode(int code) {
  for (const pcl::Medium& medium : pcl::envelopeMedia) {
    if (medium.pageCode == code) return medium;
  }
  throw std::runtime_error("a page size not an envelope's: " + std::to_string(code));
}

// One parameter of an escape sequence: its letter (upper case ends the
// sequence) and its value.
void pclCommand(char group, char parameter, double value, char letter, Bytes& bytes, PclPage& page) {
  const char command = static_cast<char>(letter & ~0x20);
  const std::string key = std::string{group, parameter, command};
  if (key == "&lA") page.medium = &mediumOfCode(static_cast<int>(value));
  if (key == "*tR") page.resolution = static_cast<int>(value);
  if (key == "*rS") page.rasterWidth = static_cast<int>(value);
  if (key == "&aH") page.cursorX = value * 300 / 720;
  if (key == "&aV") page.cursorY = value * 300 / 720;
  if (key == "*pX") page.cursorX = value;
  if (key == "*pY") page.cursorY = value;
  if (key == "*bM") page.compression = static_cast<int>(value);
  if (key == "*rA") {
    page.left = page.medium->portraitOffsetDots + (value == 1 ? static_cast<int>(page.cursorX) : 0);
    page.top = static_cast<int>(page.cursorY);
  }
  if (key == "*bY")
    page.rows.resize(page.rows.size() + static_cast<std::size_t>(value),
                     std::vector<bool>(static_cast<std::size_t>(page.rasterWidth)));
  if (key == "*bW") {
    const std::string data = bytes.take(static_cast<std::size_t>(value));
    if (page.compression != 0 && page.compression != 2) throw std::runtime_error("a raster compression not read here");
    page.addRow(page.compression == 2 ? unpackedRow(data) : data);
  }
}

void pclEscape(Bytes& bytes, PclPage& page) {
  const char group = static_cast<char>(bytes.next());
  if (group == 'E') return;  // the reset
  const char parameter = static_cast<char>(bytes.next());
  for (;;) {
    std::string value;
    char letter = static_cast<char>(bytes.next());
    while ((letter >= '0' && letter <= '9') || letter == '.' || letter == '+' || letter == '-') {
      value += letter;
      letter = static_cast<char>(bytes.next());
    }
    pclCommand(group, parameter, value.empty() ? 0 : std::stod(value), letter, bytes, page);
    if (letter < 'a' || letter > 'z') return;
  }
}

// A binary PGM of poppler's: grey dots, dark ones ink.
InkPage pgmPage(const std::string& pgm, int resolution) {
  std::istringstream in(pgm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P5" || maximum != 255) throw std::runtime_error("not a grey PGM");
  InkPage page{.width = width,
               .height = height,
               .resolution = resolution,
               .sheetWidth = static_cast<double>(width) / resolution,
               .sheetLength = static_cast<double>(height) / resolution};
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
    page.ink.push_back(static_cast<std::uint8_t>(pgm.at(start + i)) < 128);
  }
  return page;
}

// The run of columns (or rows) with ink from the first one that has any.
struct Band {
  int first = -1;
  int end = -1;
};

Band firstBand(const InkPage& page, bool columns) {
  const int count = columns ? page.width : page.height;
  const int across = columns ? page.height : page.width;
  Band band;
  for (int i = 0; i < count; ++i) {
    bool any = false;
    for (int j = 0; j < across && !any; ++j) any = columns ? page.inked(i, j) : page.inked(j, i);
    if (any && band.first < 0) band.first = i;
    if (!any && band.first >= 0) {
      band.end = i;
      return band;
    }
  }
  band.end = count;
  return band;
}

}  // namespace

std::vector<InkPage> pwgRasterPages(const std::string& raster) {
  if (raster.substr(0, 4) != "RaS2") throw std::runtime_error("not PWG raster");
  Bytes bytes(raster);
  bytes.take(4);
  std::vector<InkPage> pages;
  while (!bytes.atEnd()) pages.push_back(pwgPage(bytes));
  return pages;
}

std::vector<InkPage> pclRasterPages(const std::string& pcl) {
  Bytes bytes(pcl);
  std::vector<InkPage> pages;
  PclPage page;
  while (!bytes.atEnd()) {
    const std::uint8_t byte = bytes.next();
    if (byte == 0x1B) {
      pclEscape(bytes, page);
    } else if (byte == '\f') {
      pages.push_back(page.finished());
      page = PclPage{.medium = page.medium, .resolution = page.resolution, .rasterWidth = page.rasterWidth};
    }
  }
  return pages;
}

std::vector<InkPage> pdfPages(const std::string& pdf, int resolution) {
  const TempDir dir("quimbrel-pdf-pages");
  const fs::path file = fs::path(dir.path()) / "document.pdf";
  writeFile(file, pdf);
  if (runCommand({"pdftoppm", "-gray", "-r", std::to_string(resolution), file.string(), dir.path() + "/page"},
                 dir.path() + "/pdftoppm.out") != 0) {
    throw std::runtime_error("pdftoppm failed: " + readFile(dir.path() + "/pdftoppm.out"));
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".pgm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<InkPage> pages;
  for (const fs::path& page : files) pages.push_back(pgmPage(readFile(page), resolution));
  return pages;
}

// The envelope's top edge lies along the sheet's left edge, and its left
// edge along the sheet's foot.
std::optional<EnvelopePlace> firstLineAsFed(const InkPage& page) {
  const Band line = firstBand(page, true);
  if (line.first < 0) return std::nullopt;
  int lowest = -1;
  for (int x = line.first; x < line.end; ++x) {
    for (int y = page.height - 1; y > lowest; --y) {
      if (page.inked(x, y)) lowest = y;
    }
  }
  const double resolution = page.resolution;
  return EnvelopePlace{page.sheetLength - (page.top + lowest + 1) / resolution, (page.left + line.first) / resolution};
}

std::optional<EnvelopePlace> firstLineAsSeen(const InkPage& page) {
  const Band line = firstBand(page, false);
  if (line.first < 0) return std::nullopt;
  int leftmost = page.width;
  for (int y = line.first; y < line.end; ++y) {
    for (int x = 0; x < leftmost; ++x) {
      if (page.inked(x, y)) leftmost = x;
    }
  }
  const double resolution = page.resolution;
  return EnvelopePlace{(page.left + leftmost) / resolution, (page.top + line.first) / resolution};
}

EnvelopePlace firstLineOfPclJob(const std::string& jobBytes, const pcl::Medium& medium) {
  const std::vector<InkPage> pages = pdfPages(pcl::envelopesPdf(pcl::envelopesOfJob(jobBytes, medium)));
  if (pages.empty()) throw std::runtime_error("the job feeds no envelope");
  const std::optional<EnvelopePlace> place = firstLineAsSeen(pages.front());
  if (!place) throw std::runtime_error("the job's envelope has no ink");
  return *place;
}

}  // namespace quimbrel::testing
