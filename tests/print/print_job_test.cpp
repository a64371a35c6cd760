#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "print/print_job.h"
#include "tests/support/fake_port.h"
#include "tests/support/job_bytes.h"

namespace quimbrel {
namespace {

using fixtures::FakePort;
using testing::EnvelopeJob;
using testing::jobBytes;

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

// The left margin of these cases' settings, as sent.
const std::string marginThirty = " 30 ";

// The job of 3 empty lines with five given lines, to show the lines alone differ.
EnvelopeJob withLines(std::array<std::string, 5> lines) {
  return {.marginText = marginThirty, .lines = std::move(lines)};
}

TEST(PrintEnvelope, SendsTheProportionalJobByteForByte) {
  const AddressBlock address = {"Mr. A. Sample", " 12 Long Road ", "", "Springfield", "\x80\xDB\xFF"};
  const EnvelopeJob job = withLines({"Mr. A. Sample", " 12 Long Road ", "", "Springfield", "\x80\xDB\xFF"});
  EXPECT_EQ(sentBy({"PROPORTIONAL", 3.0f, 30.0f}, address), jobBytes(job));
}

TEST(PrintEnvelope, AnyOtherFontModeSendsFixedSpacingAndCourier) {
  const EnvelopeJob fixed{.proportional = false, .marginText = marginThirty};
  for (const char* mode : {"", "COURIER", "proportional", "PROPORTIONAL ", " PROPORTIONAL", "PROPORTIONA"}) {
    EXPECT_EQ(sentBy({mode, 3.0f, 30.0f}, {}), jobBytes(fixed)) << '"' << mode << '"';
  }
}

TEST(PrintEnvelope, EmptyLinesAreTheWholeNumberOfTopLinesFromOne) {
  const struct {
    float topLines;
    int emptyLines;
    // clang-format off
  } cases[] = {{0.0f, 0}, {-3.0f, 0}, {0.75f, 0}, {0.99999994f, 0}, {1.0f, 1},
               {2.5f, 2}, {3.0f, 3}, {40.999996f, 40}, {512.0f, 512}, {513.5f, 513},
               // clang-format on
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    const EnvelopeJob job{.emptyLines = c.emptyLines, .marginText = marginThirty};
    EXPECT_EQ(sentBy({"PROPORTIONAL", c.topLines, 30.0f}, {}), jobBytes(job)) << c.topLines;
  }
}

TEST(PrintEnvelope, MarginIsTheNumberTextWithItsBlanks) {
  const struct {
    float leftMargin;
    const char* text;
  } cases[] = {{0.0f, " 0 "}, {-4.0f, "-4 "}, {10000000.0f, " 1E+07 "}, {30.0f, " 30 "}, {-0.25f, "-.25 "}};
  for (const auto& c : cases) {
    const EnvelopeJob job{.emptyLines = 0, .marginText = c.text};
    EXPECT_EQ(sentBy({"PROPORTIONAL", 0.0f, c.leftMargin}, {}), jobBytes(job)) << c.leftMargin;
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
      {a80, a80 + "\r\n"},
      {std::string(100, 'B'), std::string(80, 'B') + "\r\n" + std::string(20, 'B')},
      {std::string(255, 'C'), std::string(80, 'C') + "\r\n" + std::string(80, 'C') + "\r\n" + std::string(80, 'C') +
                                  "\r\n" + std::string(15, 'C')},
      {std::string(80, '\xDB'), std::string(80, '\xDB') + "\r\n"},
      {"AB\rCD", "AB\r\nCD"},
      {x79 + "\r" + a80, x79 + "\r\n" + a80 + "\r\n"},
      {x79 + "\b" + "yy", x79 + "\b" + "yy\r\n"},
      {"\b" + a80, "\b" + a80 + "\r\n"},
      {"\t\x1B\n" + a80, "\t\x1B\n" + a80 + "\r\n"},
      {std::string("\0", 1) + x79, std::string("\0", 1) + x79},
  };
  for (const auto& c : cases) {
    const EnvelopeJob job = withLines({"", c.printed, "", "", "Z"});
    EXPECT_EQ(sentBy({"PROPORTIONAL", 3.0f, 30.0f}, {"", c.typed, "", "", "Z"}), jobBytes(job))
        << "typed " << c.typed.size() << " bytes";
  }
}

TEST(PrintEnvelope, TwoJobsThroughOneChannelAreIdenticalOpenOnceAndTellWhereEachStartsAndEnds) {
  const Settings settings{"PROPORTIONAL", 2.0f, 12.5f};
  const AddressBlock address = {std::string(100, 'w'), "b", "c", "d", "e"};
  const EnvelopeJob job{.emptyLines = 2,
                        .marginText = " 12.5 ",
                        .lines = {std::string(80, 'w') + "\r\n" + std::string(20, 'w'), "b", "c", "d", "e"}};

  FakePort port;
  {
    PrinterChannel channel(port);
    printEnvelope(settings, address, channel);
    printEnvelope(settings, address, channel);
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(channel.column(), 0);
  }
  EXPECT_EQ(port.received, jobBytes(job) + jobBytes(job));
  EXPECT_EQ(port.opens, 1);
  EXPECT_EQ(port.closes, 1);
  const std::size_t n = jobBytes(job).size();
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
  const std::string withoutEmptyLines = jobBytes({.emptyLines = 0, .marginText = marginThirty});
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
      // clang-format off
      {"after a line of another step", {{"ab", Step::SendAddress1}}, {{"\x1B", Step::SendEjectEsc}, {"H", Step::SendEjectH}}},
      {"after a line of the same step", {{"ab", Step::SendEjectEsc}}, {{"\x1B", Step::SendEjectEsc}, {"H", Step::SendEjectH}}},
      // clang-format on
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
      // clang-format off
      {"abc\x01" "defgh", "abc\x01" "defgh", 8},
      // clang-format on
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
