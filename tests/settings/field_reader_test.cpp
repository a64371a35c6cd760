#include "settings/field_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/memory_source.h"

namespace quimbrel {
namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string bytes;
  Text fontMode;  // as read, before upper-casing
  float topLines;
  float leftMargin;
};

const ReadCase readCases[] = {
    {"usual three CR LF lines", "PROPORTIONAL\r\n3\r\n10\r\n", "PROPORTIONAL", 3, 10},
    {"one line with commas", "PROPORTIONAL,3,10", "PROPORTIONAL", 3, 10},
    {"spaces around an unquoted text removed", "  proportional  \r\n3\r\n10\r\n", "proportional", 3, 10},
    {"leading tab dropped, trailing tab kept", "\tAB \t \r\n3,4", "AB \t", 3, 4},
    {"spaces before every field skipped", "   X,   3,   4", "X", 3, 4},
    {"quoted text keeps spaces, commas and line ends", "\"  a, b\r\nc \" ,3,4", "  a, b\r\nc ", 3, 4},
    {"closing quote then CR LF", "\"Hi\"\r\n3\r\n4", "Hi", 3, 4},
    {"bytes after a closing quote start the next field", "\"Hi\"7,8", "Hi", 7, 8},
    {"a quote after the first byte is data", "AB\"CD,3,4", "AB\"CD", 3, 4},
    {"a quoted text after leading tabs ends at its quote", "\t\"Hi\" there,3,4", "Hi", 3, 4},
    {"a quoted text after leading tabs may lack its closing quote", "\t\"Hi there,3,4", "Hi there", 3, 4},
    {"numbers share a line, separated by a space", "X\r\n3 10\r\n", "X", 3, 10},
    {"numbers separated by a space and a comma", "X\r\n3 , 10", "X", 3, 10},
    {"number ended by a space, then CR LF", "X\r\n3 \r\n10", "X", 3, 10},
    {"1,000 is two fields", "X\r\n1,000\r\n", "X", 1, 0},
    {"tab and LF inside numbers are ignored", "X\r\n1\t0\r\n2\n5", "X", 10, 25},
    {"LF CR inside a number is no line end", "X\r\n3\n\r5\r\n7", "X", 35, 7},
    {"LF CR inside a text is dropped", "AB\n\rCD\r\n3,4", "ABCD", 3, 4},
    {"a lone CR ends a line", "X\r3\r10", "X", 3, 10},
    {"CR CR: the second CR is an empty field", "X\r\r5", "X", 0, 5},
    {"non-numeric number field reads 0", "X,abc,7", "X", 0, 7},
    {"empty field between commas reads 0", "X,,7", "X", 0, 7},
    {"empty and blank lines read 0", "X\r\n\r\n   \r\n", "X", 0, 0},
    {"anything after the third field is ignored", "X,3,10,junk\r\nmore\r\n", "X", 3, 10},
    {"a space ends the third field, the rest is ignored", "X,3,10 junk", "X", 3, 10},
    // clang-format off
    {"0x1A ends the file", "X,3,1\x1A" "0,9", "X", 3, 1},
    {"NUL bytes are dropped", "P\0RO\0P,\0" "3,1\0" "0"s, "PROP", 3, 10},
    // clang-format on
    {"NUL bytes inside quotes are dropped", "\"a\0b\",1,2"s, "ab", 1, 2},
    {"bytes above 0x7F are data", "\x81\xA4\xE1,1,2", "\x81\xA4\xE1", 1, 2},
    {"fractions and signs", "X,3.7,-2", "X", 3.7f, -2},
    {"5E reads 5 and &H0A reads 10", "X,&H0A,5E", "X", 10, 5},
    {"accepted type marks", "X,5%,70000&", "X", 5, 70000},
    {"a text of several hundred bytes, CR LF across the buffer", std::string(511, 'A') + "\r\n3\r\n4",
     std::string(511, 'A'), 3, 4},
};

void expectSameFloat(float actual, float expected) {
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(std::signbit(actual), std::signbit(expected));
}

// Whole reads and one-byte reads must agree: push-back and the end of the
// file may fall on any read boundary.
TEST(FieldReader, ReadsTheThreeFieldsOfEachFile) {
  for (const ReadCase& c : readCases) {
    for (const std::size_t chunk : {fieldReaderBufferBytes, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
      MemorySource source(c.bytes, chunk);
      FieldReader reader(source);
      const Settings settings = readSettingsFields(reader);
      EXPECT_EQ(settings.fontMode, c.fontMode);
      expectSameFloat(settings.topLines, c.topLines);
      expectSameFloat(settings.leftMargin, c.leftMargin);
    }
  }
}

struct FailCase {
  const char* name;
  std::string bytes;
  std::uint8_t code;
  Step step;
};

const FailCase failCases[] = {
    {"empty file", "", code::inputPastEnd, Step::ReadFontMode},
    {"only spaces", "    ", code::inputPastEnd, Step::ReadFontMode},
    {"0x1A first",
     "\x1A"
     "X,3,4",
     code::inputPastEnd, Step::ReadFontMode},
    {"LF-only lines run together", "PROPORTIONAL\n3\n10\n", code::inputPastEnd, Step::ReadTopLines},
    {"a text is not ended by spaces", "PROPORTIONAL 3 10\r\n", code::inputPastEnd, Step::ReadTopLines},
    {"an unclosed quote takes the rest", "\"Hi,3,4\r\n", code::inputPastEnd, Step::ReadTopLines},
    {"two fields", "X\r\n3\r\n", code::inputPastEnd, Step::ReadLeftMargin},
    {"0x1A before the third field", "X,3\x1A,10", code::inputPastEnd, Step::ReadLeftMargin},
    {"second number too large for single", "X,1,1E39", code::overflow, Step::ReadLeftMargin},
    {"first number too large for double", "X,1E400,1", code::overflow, Step::ReadTopLines},
    {"hex digits beyond 32 bits", "X,1,&H100000000", code::overflow, Step::ReadLeftMargin},
    {"% after a fraction", "X,5.5%,1", code::typeMismatch, Step::ReadTopLines},
    {"& after an exponent", "X,1,1E2&", code::typeMismatch, Step::ReadLeftMargin},
};

TEST(FieldReader, FailsAtTheStepOfTheFieldBeingRead) {
  for (const FailCase& c : failCases) {
    SCOPED_TRACE(c.name);
    MemorySource source(c.bytes);
    FieldReader reader(source);
    try {
      readSettingsFields(reader);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code, c.code);
      EXPECT_EQ(error.step, c.step);
    }
  }
}

// A read failure belongs to the field that needed the byte; after the
// comma of the third field nothing more is read.
TEST(FieldReader, ReadFailureIsReportedAtTheFieldThatNeededTheByte) {
  const std::string file = "AB,3,10,rest of the file";
  const std::size_t thirdComma = file.find(',', 5);
  for (std::size_t failAt = 0; failAt <= file.size(); ++failAt) {
    SCOPED_TRACE("read fails at byte " + std::to_string(failAt));
    MemorySource source(file, 1, failAt);
    FieldReader reader(source);
    const Step expected = failAt <= 2 ? Step::ReadFontMode : failAt <= 4 ? Step::ReadTopLines : Step::ReadLeftMargin;
    try {
      const Settings settings = readSettingsFields(reader);
      EXPECT_GT(failAt, thirdComma);
      EXPECT_EQ(settings.leftMargin, 10);
    } catch (const FatalError& error) {
      EXPECT_LE(failAt, thirdComma);
      EXPECT_EQ(error.code, code::pathFileAccessError);
      EXPECT_EQ(error.step, expected);
    }
  }
}

void expectOutOfStringSpace(const std::string& file, Step step) {
  MemorySource source(file);
  FieldReader reader(source);
  try {
    readSettingsFields(reader);
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, code::outOfStringSpace);
    EXPECT_EQ(error.step, step);
  }
}

// A text's value holds up to 32767 bytes; one more and the memory for text
// is exhausted, so no file can make the reader grow.
TEST(FieldReader, TextsUpTo32767BytesFitAndLongerOnesExhaustTextSpace) {
  struct TextCase {
    const char* name;
    std::string before;
    char filler;
    std::string after;
    std::size_t fillerFits;  // in a value of 32767 bytes
  };
  const TextCase cases[] = {
      {"unquoted text", "", 'x', ",1,2", maxTextBytes},
      {"quoted text", "\"", 'x', "\",1,2", maxTextBytes},
      {"spaces inside a text", "A", ' ', "B,1,2", maxTextBytes - 2},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string longest(c.fillerFits, c.filler);
    MemorySource fits(c.before + longest + c.after);
    FieldReader reader(fits);
    EXPECT_EQ(readSettingsFields(reader).fontMode.size(), maxTextBytes);
    expectOutOfStringSpace(c.before + longest + c.filler + c.after, Step::ReadFontMode);
  }
}

// What takes no memory may run to any length: a number keeps 18 digits
// and counts the rest, and bytes skipped or dropped cost nothing.
TEST(FieldReader, BytesThatTakeNoMemoryMayRunToAnyLength) {
  constexpr std::size_t twoMiB = std::size_t{2} << 20;
  const ReadCase cases[] = {
      {"40,000 zeros, then 1", "X," + std::string(40000, '0') + "1,2", "X", 1, 2},
      {"30,001 digits, the 18th on only counted", "X,1" + std::string(30000, '0') + "E-30000,2", "X", 1, 2},
      {"spaces before a field", std::string(twoMiB, ' ') + "X,1,2", "X", 1, 2},
      {"spaces before a number", "X," + std::string(twoMiB, ' ') + "1,2", "X", 1, 2},
      {"line feeds inside the text", "X" + std::string(twoMiB, '\n') + "Y,1,2", "XY", 1, 2},
      {"line feeds inside a number", "X,1" + std::string(twoMiB, '\n') + "5,2", "X", 15, 2},
      {"zeros inside a quoted text", "\"X" + std::string(twoMiB, '\0') + "\",1,2", "X", 1, 2},
      {"tabs before the text", std::string(twoMiB, '\t') + "X,1,2", "X", 1, 2},
      {"spaces after the text", "X" + std::string(twoMiB, ' ') + ",1,2", "X", 1, 2},
      {"bytes after a quoted text", "\t\"X\"" + std::string(twoMiB, 'y') + ",1,2", "X", 1, 2},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source(c.bytes);
    FieldReader reader(source);
    const Settings settings = readSettingsFields(reader);
    EXPECT_EQ(settings.fontMode, c.fontMode);
    EXPECT_EQ(settings.topLines, c.topLines);
    EXPECT_EQ(settings.leftMargin, c.leftMargin);
  }
}

TEST(FieldReader, PushedBackByteIsReadAgainAndTheEndStaysTheEnd) {
  MemorySource source(
      "ab\x1A"
      "cd");
  FieldReader reader(source);
  EXPECT_EQ(reader.readByte(Step::ReadFontMode), 'a');
  reader.pushBack('a');
  EXPECT_EQ(reader.readByte(Step::ReadFontMode), 'a');
  EXPECT_EQ(reader.readByte(Step::ReadFontMode), 'b');
  EXPECT_EQ(reader.readByte(Step::ReadFontMode), std::nullopt);
  EXPECT_EQ(reader.readByte(Step::ReadFontMode), std::nullopt);
}

}  // namespace
}  // namespace quimbrel
