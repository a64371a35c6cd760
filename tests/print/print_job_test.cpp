#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "print/print_job.h"
#include "tests/print/expected_job.h"
#include "tests/support/fake_port.h"

namespace quimbrel {
namespace {

using fixtures::ExpectedJob;
using fixtures::FakePort;

std::string sentBy(const Settings& settings, const AddressBlock& address) {
  FakePort port;
  {
    PrinterChannel channel(port);
    printEnvelope(settings, address, channel);
  }
  EXPECT_EQ(port.opens, 1);
  EXPECT_EQ(port.closes, 1);
  return port.received;
}

std::string expectedBytes(const ExpectedJob& job) { return fixtures::bytesOf(fixtures::segmentsOf(job)); }

// The job with five given lines, to show the lines alone differ.
ExpectedJob withLines(std::array<std::string, 5> printedLines) {
  ExpectedJob job;
  job.emptyLines = 3;
  job.printedLines = std::move(printedLines);
  return job;
}

TEST(PrintEnvelope, SendsTheProportionalJobByteForByte) {
  const AddressBlock address = {"Mr. A. Sample", " 12 Long Road ", "", "Springfield", "\x80\xDB\xFF"};
  ExpectedJob job = withLines({"Mr. A. Sample\r\n", " 12 Long Road \r\n", "\r\n", "Springfield\r\n", "\x80\xDB\xFF\r\n"});
  EXPECT_EQ(sentBy({"PROPORTIONAL", 3.0f, 30.0f}, address), expectedBytes(job));
}

TEST(PrintEnvelope, AnyOtherFontModeSendsFixedSpacingAndCourier) {
  ExpectedJob fixed;
  fixed.proportional = false;
  fixed.emptyLines = 3;
  for (const char* mode : {"", "COURIER", "proportional", "PROPORTIONAL ", " PROPORTIONAL", "PROPORTIONA"}) {
    EXPECT_EQ(sentBy({mode, 3.0f, 30.0f}, {}), expectedBytes(fixed)) << '"' << mode << '"';
  }
}

TEST(PrintEnvelope, EmptyLinesAreTheWholeNumberOfTopLinesFromOne) {
  const struct {
    float topLines;
    int emptyLines;
  } cases[] = {{0.0f, 0}, {-3.0f, 0}, {0.75f, 0}, {0.99999994f, 0}, {1.0f, 1},
               {2.5f, 2}, {3.0f, 3}, {40.999996f, 40}, {512.0f, 512}, {513.5f, 513},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    ExpectedJob job;
    job.emptyLines = c.emptyLines;
    EXPECT_EQ(sentBy({"PROPORTIONAL", c.topLines, 30.0f}, {}), expectedBytes(job)) << c.topLines;
  }
}

TEST(PrintEnvelope, MarginIsTheNumberTextWithItsBlanks) {
  const struct {
    float leftMargin;
    const char* text;
  } cases[] = {{0.0f, " 0 "}, {-4.0f, "-4 "}, {10000000.0f, " 1E+07 "}, {30.0f, " 30 "}, {-0.25f, "-.25 "}};
  for (const auto& c : cases) {
    ExpectedJob job;
    job.marginText = c.text;
    EXPECT_EQ(sentBy({"PROPORTIONAL", 0.0f, c.leftMargin}, {}), expectedBytes(job)) << c.leftMargin;
  }
}

// The column counts bytes of 20 hex and above, so a break follows every
// 80th; CR and BS move the column, other control bytes pass uncounted.
TEST(PrintEnvelope, LongAddressLinesBreakAfterEighty) {
  const std::string x79(79, 'x');
  const std::string a80(80, 'A');
  const struct {
    std::string typed;
    std::string printed;
  } cases[] = {
      {a80, a80 + "\r\n\r\n"},
      {std::string(100, 'B'), std::string(80, 'B') + "\r\n" + std::string(20, 'B') + "\r\n"},
      {std::string(255, 'C'), std::string(80, 'C') + "\r\n" + std::string(80, 'C') + "\r\n" +
                                  std::string(80, 'C') + "\r\n" + std::string(15, 'C') + "\r\n"},
      {std::string(80, '\xDB'), std::string(80, '\xDB') + "\r\n\r\n"},
      {"AB\rCD", "AB\r\nCD\r\n"},
      {x79 + "\r" + a80, x79 + "\r\n" + a80 + "\r\n\r\n"},
      {x79 + "\b" + "yy", x79 + "\b" + "yy\r\n\r\n"},
      {"\b" + a80, "\b" + a80 + "\r\n\r\n"},
      {"\t\x1B\n" + a80, "\t\x1B\n" + a80 + "\r\n\r\n"},
      {std::string("\0", 1) + x79, std::string("\0", 1) + x79 + "\r\n"},
  };
  for (const auto& c : cases) {
    const ExpectedJob job = withLines({"\r\n", c.printed, "\r\n", "\r\n", "Z\r\n"});
    EXPECT_EQ(sentBy({"PROPORTIONAL", 3.0f, 30.0f}, {"", c.typed, "", "", "Z"}), expectedBytes(job))
        << "typed " << c.typed.size() << " bytes";
  }
}

TEST(PrintEnvelope, TwoJobsThroughOneChannelAreIdenticalOpenOnceAndTellWhereEachStartsAndEnds) {
  const Settings settings{"PROPORTIONAL", 2.0f, 12.5f};
  const AddressBlock address = {std::string(100, 'w'), "b", "c", "d", "e"};
  ExpectedJob job;
  job.emptyLines = 2;
  job.marginText = " 12.5 ";
  job.printedLines = {std::string(80, 'w') + "\r\n" + std::string(20, 'w') + "\r\n", "b\r\n", "c\r\n", "d\r\n", "e\r\n"};

  FakePort port;
  {
    PrinterChannel channel(port);
    printEnvelope(settings, address, channel);
    printEnvelope(settings, address, channel);
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(channel.column(), 0);
  }
  EXPECT_EQ(port.received, expectedBytes(job) + expectedBytes(job));
  EXPECT_EQ(port.opens, 1);
  EXPECT_EQ(port.closes, 1);
  const std::size_t n = expectedBytes(job).size();
  EXPECT_EQ(port.jobStartsAt, (std::vector<std::size_t>{0, n}));
  EXPECT_EQ(port.jobEndsAt, (std::vector<std::size_t>{n, 2 * n}));
  EXPECT_EQ(port.finishes, 0);  // only a run that went well finishes
}

// Counts what it is given, for a job of millions of bytes.
struct CountingPort : PrinterPort {
  std::optional<DeviceFault> open() override { return std::nullopt; }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    ++bytes;
    if (byte == '\n') ++lineFeeds;
    return std::nullopt;
  }
  void close() override {}
  std::size_t bytes = 0;
  std::size_t lineFeeds = 0;
};

// The float counter stops at 2^24, so no topLines, however large, sends
// more empty lines than that.
TEST(PrintEnvelope, EmptyLinesStopAtTheCounterLimit) {
  constexpr std::size_t counterLimit = 16777216;
  CountingPort port;
  {
    PrinterChannel channel(port);
    printEnvelope({"PROPORTIONAL", 1e30f, 30.0f}, {}, channel);
  }
  const std::string withoutEmptyLines = expectedBytes(ExpectedJob{});
  EXPECT_EQ(port.bytes, withoutEmptyLines.size() + 2 * counterLimit);
  EXPECT_EQ(port.lineFeeds, 11 + counterLimit);
}

// Lines made once and appended after a line end are, byte for byte and
// piece for piece, the lines written there; a first piece failing at the
// step of the piece before it joins that piece.
TEST(PrinterPieces, LinesAppendedAreTheLinesWrittenInTheirPlace) {
  using Write = std::pair<std::string, Step>;
  const struct {
    const char* name;
    std::vector<Write> before;
    std::vector<Write> lines;
  } cases[] = {
      {"at the very start", {}, {{"\x1B", Step::SendEjectEsc}, {"&", Step::SendEjectAmpersand}}},
      {"after a line of another step", {{"ab", Step::SendAddress1}}, {{"\x1B", Step::SendEjectEsc}, {"H", Step::SendEjectH}}},
      {"after a line of the same step", {{"ab", Step::SendEjectEsc}}, {{"\x1B", Step::SendEjectEsc}, {"H", Step::SendEjectH}}},
      {"lines broken at 80 columns", {{"x", Step::SendAddress2}}, {{std::string(170, 'w'), Step::SendAddress3}}},
      {"lines with CR and BS", {{"", Step::SendAddress2}}, {{"a\rb\bc", Step::SendAddress4}, {"", Step::SendAddress5}}},
  };
  const auto writeLines = [](PrinterPieces& pieces, const std::vector<Write>& writes) {
    for (const auto& [text, step] : writes) pieces.write(text, step);
    if (!writes.empty()) pieces.lineEnd(writes.back().second);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterPieces written;
    writeLines(written, c.before);
    writeLines(written, c.lines);
    PrinterPieces lines;
    writeLines(lines, c.lines);
    PrinterPieces appended;
    writeLines(appended, c.before);
    appended.append(lines);

    EXPECT_TRUE(std::ranges::equal(appended.bytes(), written.bytes()));
    ASSERT_TRUE(std::ranges::equal(appended.pieceEnds(), written.pieceEnds()));
    for (std::size_t piece = 0; piece < written.pieceEnds().size(); ++piece) {
      EXPECT_EQ(appended.stepOf(piece), written.stepOf(piece)) << "piece " << piece;
    }
    EXPECT_EQ(appended.column(), 0);
  }
}

// Lines shorter than the room left are counted eight bytes at a time: a
// control byte anywhere in them, in a whole word or in the bytes after the
// last one, still takes the column rules.
TEST(PrinterPieces, AControlByteAnywhereInAShortTextTakesTheColumnRules) {
  const struct {
    std::string text;
    std::string bytes;
    int column;
  } cases[] = {
      {"abcdefgh", "abcdefgh", 8},
      {std::string(79, 'x'), std::string(79, 'x'), 79},
      {"abc\x01" "defgh", "abc\x01" "defgh", 8},
      {"abcdefgh\bij", "abcdefgh\bij", 9},
      {"abcdefghi\b", "abcdefghi\b", 8},
      {"abcdefghijklmno\x1F", "abcdefghijklmno\x1F", 15},
      {"abcdefghij\rk", "abcdefghij\r\nk", 1},
      {"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", 9},
  };
  for (const auto& c : cases) {
    PrinterPieces pieces;
    pieces.write(c.text, Step::SendAddress1);
    EXPECT_EQ(std::string(pieces.bytes().begin(), pieces.bytes().end()), c.bytes) << c.text;
    EXPECT_EQ(pieces.column(), c.column) << c.text;
  }
}

TEST(PrinterChannel, NeverOpensWithoutABytePrinted) {
  FakePort port;
  {
    PrinterChannel channel(port);
    channel.write("", Step::SendSpacing);
    channel.close();
  }
  EXPECT_EQ(port.opens, 0);
  EXPECT_EQ(port.closes, 0);
}

TEST(PrinterChannel, ClosesOnceAndSendsNothingThen) {
  FakePort port;
  {
    PrinterChannel channel(port);
    channel.beginJob();
    channel.write("ab", Step::SendSpacing);
    channel.endJob();
    channel.close();
    channel.close();
    EXPECT_FALSE(channel.isOpen());
  }
  EXPECT_EQ(port.received, "ab");
  EXPECT_EQ(port.closes, 1);
}

// Bytes of a job that was not ended never reach the printer.
TEST(PrinterChannel, DropsTheBytesOfAJobClosedBeforeItsEnd) {
  FakePort port;
  {
    PrinterChannel channel(port);
    channel.beginJob();
    channel.write("ab", Step::SendSpacing);
    channel.endJob();
    channel.beginJob();
    channel.write("cd", Step::SendSpacing);
    channel.close();
  }
  EXPECT_EQ(port.received, "ab");
  EXPECT_EQ(port.jobStartsAt, (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace quimbrel
