// CSV address lists, in the shapes people have them, and the exact
// keystrokes each one gives.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"
#include "tools/addresses/csv_table.h"

namespace quimbrel::addresses::testing {
namespace {

BatchOptions withLines(std::vector<std::string> formats) { return {.csv = {.lineFormats = std::move(formats)}}; }
BatchOptions ofType(AddressType type, bool skipBad = false) { return {.csv = {.type = type}, .skipBad = skipBad}; }
const BatchOptions skippingBad{.skipBad = true};

const std::vector<BatchCase> csvCases = {
    {"one address, comma separated, LF line ends",
     "Name,Street,City,State,ZIP\nAda Example,1 Main Street,Springfield,IL,62701\n", {},
     "Ada Example\r1 Main Street\rSpringfield, IL 62701\r\r\rYN"},
    {"every envelope but the last asks for another",
     "Name,Street,City\r\nAda Example,1 Main Street,Springfield\r\nBob Sample,9 Elm Road,Shelbyville\r\n"
     "Cy Third,3 Oak Lane,Ogdenville",
     {},
     typedLines({"Ada Example", "1 Main Street", "Springfield"}) + "YY" +
         typedLines({"Bob Sample", "9 Elm Road", "Shelbyville"}) + "YY" +
         typedLines({"Cy Third", "3 Oak Lane", "Ogdenville"}) + "YN"},
    {"quoted fields: doubled quotes, separators and line ends inside quotes",
     "Name,Street,City,Notes\n\"Bob \"\"The Builder\"\" Sample\",\"9 Elm Road, Rear\",Shelbyville,\"two\nlines\"\n",
     {}, typedLines({"Bob \"The Builder\" Sample", "9 Elm Road, Rear", "Shelbyville"}) + "YN"},
    {"the usual names in any case and spelling; empty parts leave their separators out",
     "full name,ORGANISATION,Street Address,Address 2,Town,Region,Postal_Code,Country\n"
     "Ada Example,,1 Main Street,Apt 4,Springfield,,62701,\n",
     {}, typedLines({"Ada Example", "1 Main Street", "Apt 4", "Springfield 62701"}) + "YN"},
    {"blank rows and surrounding spaces are no addresses",
     "Name,Street,City\n , ,\nAda Example ,  1 Main Street,Springfield\n,,\n\n", {},
     typedLines({"Ada Example", "1 Main Street", "Springfield"}) + "YN"},
    {"--line: columns by name in braces; a line whose columns are all empty is left out",
     "Nom,Firma,Rue,CP,Ville\nAda Example,,1 Main Street,62701,Springfield\n",
     withLines({"{nom}", "{Firma}", "{ Rue }", "{CP} {Ville} {{north}}"}),
     typedLines({"Ada Example", "1 Main Street", "62701 Springfield {north}"}) + "YN"},
    {"a spreadsheet's export: byte order mark, semicolons, UTF-8 into code page 437",
     addressFile("spreadsheet-semicolon.csv"), {},
     typedLines({"J\x81rgen M\x81ller", "M\x81ller; S\x94hne GmbH", "K\x94nigstra\xE1" "e 12", "Stuttgart 70173",
                 "Deutschland"}) +
         "YY" + typedLines({"Zo\x89 Strandberg", "14 Rue de l'\x90glise", "Montr\x82" "al H2X 1Y4", "Canada"}) +
         "YN"},
    {"an address book's export with numbered address columns",
     addressFile("google-contacts.csv"), skippingBad,
     typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({"Carl Sample", "Sample Tools Inc.", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) +
         "YN"},
    {"a mail program's export: the first address columns the row fills, names from their parts",
     addressFile("outlook-contacts.csv"), {},
     typedLines({"Ada Example", "Example Works", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) + "YY" +
         typedLines({"Eve M. Sample", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"the same export with --type home", addressFile("outlook-contacts.csv"), ofType(AddressType::Home),
     typedLines({"Ada Example", "Example Works", "1 Main Street", "Springfield, IL 62701"}) + "YY" +
         typedLines({"Eve M. Sample", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"an export with Home and Work columns and a trailing separator", addressFile("thunderbird.csv"), {},
     typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({"J\x81rgen M\x81ller", "M\x81ller & S\x94hne GmbH", "K\x94nigstra\xE1" "e 12", "Stuttgart 70173",
                     "Germany"}) +
         "YN"},
    {"the same export with --type work leaves out the contact with a home address only",
     addressFile("thunderbird.csv"), ofType(AddressType::Work, true),
     typedLines({"J\x81rgen M\x81ller", "M\x81ller & S\x94hne GmbH", "K\x94nigstra\xE1" "e 12", "Stuttgart 70173",
                 "Germany"}) +
         "YN"},
};

class CsvKeystrokes : public ::testing::TestWithParam<BatchCase> {};

TEST_P(CsvKeystrokes, AreWhatAPersonTypes) {
  const BatchCase& c = GetParam();
  BatchOptions options = c.options;
  options.format = FileFormat::Csv;
  const BatchResult result = runBatch("list.csv", c.text, options);
  EXPECT_EQ(result.status, 0) << result.messages;
  EXPECT_EQ(result.output, c.keys);
  // Detected from the text alone, the file reads the same.
  options.format = FileFormat::Detect;
  EXPECT_EQ(runBatch("list.csv", c.text, options).output, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Files, CsvKeystrokes, ::testing::ValuesIn(csvCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CsvSeparator, IsTheOneTheHeaderUsesMoreOutsideQuotes) {
  struct Case {
    std::string header;
    char separator;
  };
  for (const Case& c : std::vector<Case>{{"Name;Street;City\n", ';'},
                                         {"Name,Street,City\n", ','},
                                         {"\xEF\xBB\xBFName;Street\r\nA,B,C,D\n", ';'},
                                         {"\"Name;Given;Family\",Street\n", ','},
                                         {"Name\na;b;c\n", ','},
                                         {"", ','}}) {
    EXPECT_EQ(separatorOf(c.header), c.separator) << c.header;
  }
}

TEST(CsvRows, StartOnTheirLineWhateverTheLineEnds) {
  const std::vector<CsvRow> rows = readCsvRows("a,b\r\n\"x\ny\",z\r\n\r\np,q\rr,s");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"x\ny", "z"}));
  std::vector<std::size_t> lines;
  for (const CsvRow& row : rows) lines.push_back(row.line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 5, 6}));
}

}  // namespace
}  // namespace quimbrel::addresses::testing
