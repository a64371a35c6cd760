#pragma once
// What a printer received, decoded into the dots of its pages, and where
// the first address line's ink lands on the envelope: the PWG raster of a
// driverless road, the PCL raster a driver makes, a PDF (rendered by
// poppler), and the envelope job's own PCL as a PCL 5 printer places it.

#include <optional>
#include <string>
#include <vector>

#include "pcl/media.h"

namespace quimbrel::testing {

// One page of dots, as the printer is fed it, placed on its sheet.
struct InkPage {
  int width = 0;  // dots across and down
  int height = 0;
  int resolution = 0;      // dots per inch
  double sheetWidth = 0;   // the sheet, in inches: the short edge across
  double sheetLength = 0;  // and the long edge down
  int left = 0;            // where the dots' first column and row lie on the sheet
  int top = 0;
  std::string colourSpace{};  // PWG raster: the PWG type, as "sgray_8"
  std::string mediaName{};    // PWG raster: the medium's name in its header
  std::vector<bool> ink{};    // row by row

  bool inked(int x, int y) const { return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
};

// Inches from the top left corner of the envelope as the PCL job lays it
// out: landscape, the address reading across.
struct EnvelopePlace {
  double x = 0;
  double y = 0;
};

// Each throws std::runtime_error on bytes that are not what they should be.
std::vector<InkPage> pwgRasterPages(const std::string& raster);
// The raster graphics of a PCL job, on the sheets of its page size commands.
std::vector<InkPage> pclRasterPages(const std::string& pcl);
std::vector<InkPage> pdfPages(const std::string& pdf, int resolution = 300);

// The top left corner of the first line's ink (the line nearest the
// envelope's top edge): on a page as fed, the text turned as a PCL 5
// printer turns a landscape job on its medium; or on a landscape page, as
// the envelope is seen. None on a page without ink.
std::optional<EnvelopePlace> firstLineAsFed(const InkPage& page);
std::optional<EnvelopePlace> firstLineAsSeen(const InkPage& page);

// Where a PCL 5 printer fed `medium` puts the first line of an envelope
// job's bytes: the job interpreter's page, rendered as any PDF is.
EnvelopePlace firstLineOfPclJob(const std::string& jobBytes, const pcl::Medium& medium = pcl::com10);

}  // namespace quimbrel::testing
