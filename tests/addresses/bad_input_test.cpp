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
     "record 4 (line 5): 6 fields where the header has 5\n" + nothingWritten(2)},
    {"more than five lines",
     "Name,Company,Street,Address 2,City,Country\nAda Example,Example Works,1 Main Street,Apt 4,Springfield,USA\n",
     "record 1 (line 2): 6 lines, and an envelope takes 5\n" + nothingWritten(1)},
    {"a line over 255 characters; 255 are fine",
     "Name,Street\n" + longest + ",1 Main Street\n" + longest + "y,1 Main Street\n",
     "record 2 (line 3): address line 1 has 256 characters, and a line takes 255\n" + nothingWritten(1)},
    {"a control character in a field: a tab, a line end inside quotes",
     csvHeader + "Ada\tExample,1 Main Street,Springfield,IL,62701\n" +
         "Bob Sample,\"9 Elm Road\nRear\",Shelbyville,,\n",
     "record 1 (line 2): address line 1 holds a control character (U+0009), which the program would read as a key\n"
     "record 2 (line 3): address line 2 holds a control character (U+000A), which the program would read as a key\n" +
         nothingWritten(2)},
    {"a glyph whose code is a key: the section sign is 21, Ctrl-U",
     csvHeader + "Ada Example,\xC2\xA7 5 Main Street,Springfield,IL,62701\n",
     "record 1 (line 2): address line 2 holds \"\xC2\xA7\" (U+00A7), whose code page 437 code the program would read "
     "as a key\n" + nothingWritten(1)},
    {"text that is not UTF-8", csvHeader + "M\xFCller,1 Main Street,Springfield,IL,62701\n",
     "record 1 (line 2): address line 1 is not valid UTF-8\n" + nothingWritten(1)},
    {"a CSV record without an address", csvHeader + "Ada Example,,,,\n",
     "record 1 (line 2): no postal address: the address columns are empty\n" + nothingWritten(1)},
    {"a card without a usable address, and one without the type asked for",
     vcardStart + "ADR;TYPE=home:;;;;;;\r\n" + vcardEnd + vcardStart + "ADR;TYPE=home:;;1 Main St;Springfield;;;\r\n" +
         vcardEnd,
     "record 1 (line 1): no usable work address (an ADR with a post office box, street, city or postal code)\n"
     "record 2 (line 6): no usable work address (an ADR with a post office box, street, city or postal code)\n" + nothingWritten(2),
     {.csv = {.type = AddressType::Work}}},
    {"a card whose street holds an escaped line end",
     vcardStart + "ADR:;;1 Main St\\nRear;Springfield;;;\r\n" + vcardEnd,
     "record 1 (line 1): address line 2 holds a control character (U+000A), which the program would read as a key\n" +
         nothingWritten(1)},
    {"cards of another version, without a version, with an empty address, not UTF-8, with a version to be shown"
     " safely, not ended",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nADR:;;1 Main St;X;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nFN:B\r\nADR:;;1 Main St;X;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:C\r\nADR:;;;;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:M\xFCller\r\nADR:;;1 Main St;X;;;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:4.0\\n\x1b[2J and more text\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:E\r\nADR:;;1 Main St;X;;;\r\n",
     "record 1 (line 1): vCard version 2.1 (only 3.0 and 4.0 are read)\n"
     "record 2 (line 6): no VERSION line\n"
     "record 3 (line 10): no usable address (an ADR with a post office box, street, city or postal code)\n"
     "record 4 (line 15): the card is not valid UTF-8\n"
     "record 5 (line 20): vCard version 4.0??[2J and mor... (only 3.0 and 4.0 are read)\n"
     "record 6 (line 23): the card has no END:VCARD\n" + nothingWritten(6)},
    {"a card with a line that is no property, even once unfolded",
     vcardStart + "ADR:;;1 Main St;X;;;\r\nitem1.X-AB.LABEL:home\r\n" + vcardEnd + vcardStart + "ADR:;;1 Main St;X;;;\r\n" +
         "Notes without a colon\r\n" + vcardEnd + vcardStart + "AD\r\n R;TYPE=ho\r\n me:;;1 Main St;X;;;\r\n" + vcardEnd,
     "record 1 (line 1): line 5 is no vCard property (NAME:value)\n"
     "record 2 (line 7): line 11 is no vCard property (NAME:value)\n"
     "record 3 (line 13): no usable work address (an ADR with a post office box, street, city or postal code)\n" + nothingWritten(3),
     {.csv = {.type = AddressType::Work}}},
    {"--skip-bad leaves the bad records out and says how many",
     csvHeader + "Bob Sample,9 Elm Road\n" + goodRow + "Cy,1,2,3,4,5\n",
     "record 1 (line 2): 2 fields where the header has 5\n"
     "record 3 (line 4): 6 fields where the header has 5\n"
     "2 bad records left out\n",
     {.skipBad = true}},
    {"--skip-bad with nothing left", csvHeader + "Bob Sample,9 Elm Road\n",
     "record 1 (line 2): 2 fields where the header has 5\n1 bad record left out\nno address to print\n",
     {.skipBad = true}},
    {"a file with a header only", csvHeader, "no address to print\n"},
    {"an empty file", "", "no header row\n"},
    {"a file of UTF-16 text, as Windows saves \"Unicode\"", std::string("\xFF\xFEN\0a\0m\0e\0,\0", 12),
     "the file is UTF-16 text, and only UTF-8 is read: save it as UTF-8\n"},
    {"quoting RFC 4180 does not allow", csvHeader + goodRow + "Bob \"B\" Sample,9 Elm Road,X,,\n",
     "record 2 (line 3): a quote inside an unquoted field or text after a closing quote\n"},
    {"a quote never closed", csvHeader + goodRow + "\"Bob Sample,9 Elm Road,X,,\n",
     "record 2: a quoted field is never closed\n"},
    {"a header without address columns", "Name,E-mail\nAda,ada@example.org\n",
     "the header names no address columns (Street or Address, City, State or Region, ZIP or Postal Code, Country); "
     "name the columns of each line with --line\n"},
    {"--type home on a header without Home columns", csvHeader + goodRow,
     "the header has no Home address columns\n", {.csv = {.type = AddressType::Home}}},
    {"--line naming a column the header lacks", csvHeader + goodRow,
     "--line '{Name} {Zip Code}': the header has no column \"Zip Code\"\n",
     {.csv = {.lineFormats = {"{Name}", "{Name} {Zip Code}"}}}},
    {"--line with a brace never closed", csvHeader + goodRow, "--line '{City': a brace is never closed\n",
     {.csv = {.lineFormats = {"{City"}}}},
    {"--line on a vCard file", vcardStart + "ADR:;;1 Main St;X;;;\r\n" + vcardEnd,
     "--line is for CSV files, and this is a vCard file\n", {.csv = {.lineFormats = {"{FN}"}}}},
    {"a file announced as vCard without a card", csvHeader + goodRow,
     "no vCard in the file (no BEGIN:VCARD line)\n", {.format = FileFormat::Vcard}},
};

std::string prefixed(const std::string& messages, const std::string& fileName) {
  std::string result;
  for (std::size_t start = 0; start < messages.size();) {
    const std::size_t end = messages.find('\n', start);
    result += "quimbrel-addresses: " + fileName + ": " + messages.substr(start, end + 1 - start);
    start = end + 1;
  }
  return result;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsReportedByFileRecordAndWhatIsWrong) {
  const BadCase& c = GetParam();
  const BatchResult result = runBatch("list.txt", c.text, c.options);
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
  const BatchResult result =
      runBatch("list.csv", "Name,Street\n\xC5\x81ukasz Nowak,ul. Marsza\xC5\x82kowska 1\n", {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, typedLines({"Lukasz Nowak", "ul. Marszalkowska 1"}) + "YN");
  EXPECT_EQ(result.messages,
            "quimbrel-addresses: list.csv: record 1 (line 2): address line 1: \"\xC5\x81\" (U+0141) has no glyph in "
            "code page 437, printed as \"L\"\n"
            "quimbrel-addresses: list.csv: record 1 (line 2): address line 2: \"\xC5\x82\" (U+0142) has no glyph in "
            "code page 437, printed as \"l\"\n");
}

}  // namespace
}  // namespace quimbrel::addresses::testing
