// Bad records and bad files: the message names the file, the record and
// what is wrong, and by default nothing at all is written.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"

namespace quimbrel::addresses::testing {
namespace {

struct BadCase {
  std::string name;
  std::string text;
  std::string messages;  // after "quimbrel-addresses: FILE: " on each line
  BatchOptions options{};
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

const std::string csvHeader = "Name,Street,City,State,ZIP\n";
const std::string goodRow = "Ada Example,1 Main Street,Springfield,IL,62701\n";
const std::string vcardStart = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ada Example\r\n";
const std::string vcardEnd = "END:VCARD\r\n";
const std::string longest(255, 'x');

std::string nothingWritten(int count) {
  return std::to_string(count) + (count == 1 ? " bad record" : " bad records") +
         ", nothing written (--skip-bad leaves them out)\n";
}

const std::vector<BadCase> badCases = {
    {"a CSV record with too few and one with too many fields",
     csvHeader + goodRow + "Bob Sample,9 Elm Road\n" + goodRow + "Cy,1,2,3,4,5\n",
     "record 2 (line 3): 2 fields where the header has 5\n"
     "record 4 (line 5): 6 fields where the header has 5\n" +
         nothingWritten(2)},
    {"more than five lines even with Address 2 joined to the street",
     "Name,Company,PO Box,Street,Address 2,City,Country\n"
     "Ada Example,Example Works,PO Box 12,200 Market Street,Suite 5,Springfield,USA\n",
     "record 1 (line 2): 6 lines, and an envelope takes 5\n" + nothingWritten(1)},
    {"a line over 255 characters; 255 are fine",
     "Name,Street\n" + longest + ",1 Main Street\n" + longest + "y,1 Main Street\n",
     "record 2 (line 3): address line 1 has 256 characters, and a line takes 255\n" + nothingWritten(1)},
    {"a control character other than a line end: a tab, an escape inside quotes",
     csvHeader + "Ada\tExample,1 Main Street,Springfield,IL,62701\n" +
         "Bob Sample,\"9 Elm Road\n\x1b[2J\",Shelbyville,,\n",
     "record 1 (line 2): address line 1 holds a control character (U+0009), which the program would read as a key\n"
     "record 2 (line 3): address line 3 holds a control character (U+001B), which the program would read as a key\n" +
         nothingWritten(2)},
    {"a glyph whose code is a key: the section sign is 21, Ctrl-U",
     csvHeader + "Ada Example,\xC2\xA7 5 Main Street,Springfield,IL,62701\n",
     "record 1 (line 2): address line 2 holds \"\xC2\xA7\" (U+00A7), whose code page 437 code the program would read "
     "as a key\n" +
         nothingWritten(1)},
    {"a field longer than an envelope in a column the address uses; in another column it does not matter",
     csvHeader.substr(0, csvHeader.size() - 1) + ",Notes\n" + "Ada Example,1 Main Street,Springfield,IL,62701," +
         std::string(50000, 'n') + "\nBob Sample," + std::string(50000, 's') + ",Shelbyville,,,\n",
     "record 2 (line 3): the field of column \"Street\" is longer than 10240 bytes, more than an envelope holds\n" +
         nothingWritten(1)},
    {"CSV records and cards without an address are no faults, but there is nothing to print",
     csvHeader + "Ada Example,,,,\n", "1 contact without a postal address left out\nno address to print\n"},
    {"cards without the type asked for",
     vcardStart + "ADR;TYPE=home:;;;;;;\r\n" + vcardEnd + vcardStart + "ADR;TYPE=home:;;1 Main St;Springfield;;;\r\n" +
         vcardEnd,
     "2 contacts without a work address left out\nno address to print\n",
     {.read = {.type = AddressType::Work}}},
    {"a card whose street holds a tab", vcardStart + "ADR:;;1 Main St\tRear;Springfield;;;\r\n" + vcardEnd,
     "record 1 (line 1): address line 2 holds a control character (U+0009), which the program would read as a key\n" +
         nothingWritten(1)},
    {"cards of another version, without a version, with a version to be shown safely, not ended",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nADR:;;1 Main St;X;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nFN:B\r\nADR:;;1 Main St;X;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:4.0\\n\x1b[2J and more text\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:E\r\nADR:;;1 Main St;X;;;\r\n",
     "record 1 (line 1): vCard version 2.1 (only 3.0 and 4.0 are read)\n"
     "record 2 (line 6): no VERSION line\n"
     "record 3 (line 10): vCard version 4.0??[2J and mor... (only 3.0 and 4.0 are read)\n"
     "record 4 (line 13): the card has no END:VCARD\n" +
         nothingWritten(4)},
    {"a card with a line that is no property, even once unfolded; a lone CR inside a line",
     vcardStart + "ADR:;;1 Main St;X;;;\r\nitem1.X-AB.LABEL:home\r\n" + vcardEnd + vcardStart +
         "ADR:;;1 Main St;X;;;\r\n" + "Notes without a colon\r\n" + vcardEnd + vcardStart +
         "AD\r\n R;TYPE=ho\r\n me:;;1 Main St;X;;;\r\n" + vcardEnd + vcardStart +
         "EMAIL:ada@example\r.org\r\nADR;TYPE=work:;;1 Main St;X;;;\r\n" + vcardEnd,
     "record 1 (line 1): line 5 is no vCard property (NAME:value)\n"
     "record 2 (line 7): line 11 is no vCard property (NAME:value)\n"
     "record 4 (line 20): line 24 is no vCard property (NAME:value)\n"
     "1 contact without a work address left out\n" +
         nothingWritten(3),
     {.read = {.type = AddressType::Work}}},
    {"a fold that continues after an empty line: the card is refused, not cut short",
     vcardStart + "ADR:;;1 Main\r\n\r\n ;Springfield;IL;62701;\r\n" + vcardEnd,
     "record 1 (line 1): line 5 is no vCard property (NAME:value)\n" + nothingWritten(1)},
    {"a card line longer than an envelope",
     vcardStart + "ADR:;;" + std::string(20000, 'x') + ";Springfield;;;\r\n" + vcardEnd,
     "record 1 (line 1): line 4 is longer than 10240 bytes, more than an envelope holds\n" + nothingWritten(1)},
    {"--skip-bad leaves the bad records out and says how many",
     csvHeader + "Bob Sample,9 Elm Road\n" + goodRow + "Cy,1,2,3,4,5\n",
     "record 1 (line 2): 2 fields where the header has 5\n"
     "record 3 (line 4): 6 fields where the header has 5\n"
     "2 bad records left out\n",
     {.skipBad = true}},
    {"--skip-bad with nothing left",
     csvHeader + "Bob Sample,9 Elm Road\n",
     "record 1 (line 2): 2 fields where the header has 5\n1 bad record left out\nno address to print\n",
     {.skipBad = true}},
    {"a file with a header only", csvHeader, "no address to print\n"},
    {"an empty file", "", "no header row\n"},
    {"a header of more columns than any export", std::string(5000, ',') + "Street\n",
     "the header has more than 4096 columns\n"},
    {"a zero byte", csvHeader + goodRow + std::string("Bob\0", 4) + ",1,2,3,4\n",
     "line 3 holds a zero byte, which no text does\n"},
    {"quoting RFC 4180 does not allow", csvHeader + goodRow + "Bob \"B\" Sample,9 Elm Road,X,,\n",
     "record 2 (line 3): a quote inside an unquoted field or text after a closing quote\n"},
    {"a quote never closed", csvHeader + goodRow + "\"Bob Sample,9 Elm Road,X,,\n",
     "record 2: a quoted field is never closed\n"},
    {"a header without address columns", "Name,E-mail\nAda,ada@example.org\n",
     "the header names no address columns (Street or Address, City, State or Region, ZIP or Postal Code, Country); "
     "name the columns of each line with --line\n"},
    {"--type home on a header without Home columns",
     csvHeader + goodRow,
     "the header has no Home address columns and no address type column\n",
     {.read = {.type = AddressType::Home}}},
    {"--line naming a column the header lacks",
     csvHeader + goodRow,
     "--line '{Name} {Zip Code}': the header has no column \"Zip Code\"\n",
     {.read = {.lineFormats = {"{Name}", "{Name} {Zip Code}"}}}},
    {"--line with a brace never closed",
     csvHeader + goodRow,
     "--line '{City': a brace is never closed\n",
     {.read = {.lineFormats = {"{City"}}}},
    // clang-format off
    {"--line on a vCard file", vcardStart + "ADR:;;1 Main St;X;;;\r\n" + vcardEnd,
     "--line is for CSV files, and this is a vCard file\n", {.read = {.lineFormats = {"{FN}"}}}},
    {"a file announced as vCard without a card", csvHeader + goodRow,
     "no vCard in the file (no BEGIN:VCARD line)\n", {.format = FileFormat::Vcard}},
    // clang-format on
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsReportedByFileRecordAndWhatIsWrong) {
  const BadCase& c = GetParam();
  const BatchResult result = runWhole("list.txt", c.text, c.options);
  EXPECT_EQ(result.messages, prefixed(c.messages, "list.txt"));
  const bool someLeft = c.options.skipBad && result.messages.find("no address to print") == std::string::npos;
  if (someLeft) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701"}) + "YN");
  } else {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Warnings, NameTheRecordAndTheCharacterPrintedOtherwise) {
  const BatchResult result = runBatch("list.csv", "Name,Street\n\xC5\x81ukasz Nowak,ul. Marsza\xC5\x82kowska 1\n", {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, typedLines({"Lukasz Nowak", "ul. Marszalkowska 1"}) + "YN");
  EXPECT_EQ(result.messages,
            "quimbrel-addresses: list.csv: record 1 (line 2): address line 1: \"\xC5\x81\" (U+0141) has no glyph in "
            "code page 437, printed as \"L\"\n"
            "quimbrel-addresses: list.csv: record 1 (line 2): address line 2: \"\xC5\x82\" (U+0142) has no glyph in "
            "code page 437, printed as \"l\"\n");
}

// A text of Latin-1 characters in UTF-16, little-endian.
std::string utf16le(std::string_view latin1) {
  std::string bytes;
  for (const char c : latin1) bytes += std::string{c, '\0'};
  return bytes;
}

// Files that are not UTF-8: refused with the encoding they look like, and
// read through iconv when it is given.
TEST(Encodings, AreReadWhenGivenAndNamedWhenNot) {
  struct Case {
    std::string name;
    std::string text;
    std::string encoding;
    std::string messages;  // after the prefix; none when the keystrokes are Juergen's
  };
  const std::string header = "Name,Street,City,ZIP,Country\r\n";
  // clang-format off
  const std::string windows1252 = header + "J\xFCrgen M\xFCller,K\xF6nigstra\xDF" "e 12,Stuttgart,70173,Germany\r\n";
  const std::string dos = header + "J\x81rgen M\x81ller,K\x94nigstra\xE1" "e 12,Stuttgart,70173,Germany\r\n";
  // clang-format on
  const std::string utf16 = utf16le(std::string_view(windows1252));
  const std::vector<Case> cases = {
      {"Windows-1252, as a desktop mail program saves it", windows1252, "",
       "line 2 is not UTF-8 (byte 0xFC): give the file's encoding, as --encoding windows-1252\n"},
      {"Windows-1252 given", windows1252, "windows-1252", ""},
      {"a DOS code page", dos, "", "line 2 is not UTF-8 (byte 0x81): give the file's encoding, as --encoding cp850\n"},
      {"a DOS code page given", dos, "CP850", ""},
      {"UTF-16 with its byte order mark", "\xFF\xFE" + utf16, "", "the file is UTF-16 text: give --encoding UTF-16\n"},
      {"UTF-16 given", "\xFF\xFE" + utf16, "UTF-16", ""},
      {"UTF-16 without a byte order mark", utf16, "",
       "line 1 holds a zero byte, which no text does: it looks like UTF-16LE, give --encoding UTF-16LE\n"},
      {"a byte the encoding given lacks", windows1252 + "Bob,\x81,X,1,\r\n", "windows-1252",
       "line 3: byte 0x81 is no windows-1252 character\n"},
      {"a file cut inside a character", "\xFF\xFE" + utf16 + "B", "UTF-16",
       "the file ends inside a UTF-16 character\n"},
  };
  // clang-format off
  const std::string keys = typedLines({"J\x81rgen M\x81ller", "K\x94nigstra\xE1" "e 12", "70173 Stuttgart", "Germany"}) + "YN";
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BatchResult result = runWhole("list.csv", c.text, {.encoding = c.encoding});
    EXPECT_EQ(result.messages, prefixed(c.messages, "list.csv"));
    EXPECT_EQ(result.status, c.messages.empty() ? 0 : 1);
    EXPECT_EQ(result.output, c.messages.empty() ? keys : "");
  }
}

}  // namespace
}  // namespace quimbrel::addresses::testing
