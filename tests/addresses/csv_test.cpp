// CSV address lists, in the shapes people and address books have them, and
// the exact keystrokes and messages each one gives.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"
#include "tools/addresses/csv_table.h"

namespace quimbrel::addresses::testing {
namespace {

BatchOptions withLines(std::vector<std::string> formats) { return {.read = {.lineFormats = std::move(formats)}}; }
BatchOptions ofType(AddressType type, std::string home = "") {
  return {.read = {.type = type, .home = std::move(home)}};
}
const BatchOptions skippingBad{.skipBad = true};

const std::string juergen = "J\x81rgen M\x81ller";
const std::string muellerGmbh = "M\x81ller & S\x94hne GmbH";
const std::string koenigstrasse =
    "K\x94nigstra\xE1"
    "e 12";

// The web mail export with two addresses: each has its type column, and
// the street of the second is two lines.
const std::string webMailHeader =
    "Name,Given Name,Family Name,Notes,Organization 1 - Name,"
    "Address 1 - Type,Address 1 - Formatted,Address 1 - Street,Address 1 - City,Address 1 - PO Box,"
    "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,Address 1 - Extended Address,"
    "Address 2 - Type,Address 2 - Formatted,Address 2 - Street,Address 2 - City,Address 2 - PO Box,"
    "Address 2 - Region,Address 2 - Postal Code,Address 2 - Country,Address 2 - Extended Address\r\n";
const std::string webMailRows =
    webMailHeader +
    "Eva Lund,Eva,Lund,,Lund AB,Work,,Kungsgatan 1,Stockholm,,,111 43,Sweden,,"
    "* Home,,\"Storgatan 5\r\nLgh 1102\",Uppsala,,,753 10,Sweden,\r\n"
    "Ada Example,Ada,Example,,,Home,\"1 Main Street\r\nSpringfield, IL 62701\r\nUSA\",1 Main Street,Springfield,,IL,"
    "62701,USA,,,,,,,,,,\r\n";

// The desktop mail program's export, its business street of two lines.
const std::string desktopMailRows =
    "\"Title\",\"First Name\",\"Middle Name\",\"Last Name\",\"Suffix\",\"Company\",\"Department\",\"Job Title\","
    "\"Business Street\",\"Business Street 2\",\"Business Street 3\",\"Business City\",\"Business State\","
    "\"Business Postal Code\",\"Business Country/Region\",\"Home Street\",\"Home Street 2\",\"Home Street 3\","
    "\"Home City\",\"Home State\",\"Home Postal Code\",\"Home Country/Region\",\"E-mail Address\",\"Notes\"\r\n"
    "\"\",\"Ada\",\"\",\"Example\",\"\",\"Example Works\",\"\",\"\",\"Suite 200\n1 Main St\",\"\",\"\",\"Springfield\","
    "\"IL\",\"62701\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";

const std::vector<BatchCase> csvCases = {
    {"one address, comma separated, LF line ends",
     "Name,Street,City,State,ZIP\nAda Example,1 Main Street,Springfield,IL,62701\n",
     {},
     "Ada Example\r1 Main Street\rSpringfield, IL 62701\r\r\rYN"},
    {"every envelope but the last asks for another",
     "Name,Street,City\r\nAda Example,1 Main Street,Springfield\r\nBob Sample,9 Elm Road,Shelbyville\r\n"
     "Cy Third,3 Oak Lane,Ogdenville",
     {},
     typedLines({"Ada Example", "1 Main Street", "Springfield"}) + "YY" +
         typedLines({"Bob Sample", "9 Elm Road", "Shelbyville"}) + "YY" +
         typedLines({"Cy Third", "3 Oak Lane", "Ogdenville"}) + "YN"},
    {"quoted fields: doubled quotes, separators, spaces around the quotes, line ends in an unused column",
     "Name,Street,City,Notes\n\"Bob \"\"The Builder\"\" Sample\", \"9 Elm Road, Rear\" ,Shelbyville,\"two\nlines\"\n",
     {},
     typedLines({"Bob \"The Builder\" Sample", "9 Elm Road, Rear", "Shelbyville"}) + "YN"},
    {"the usual names in any case and spelling; empty parts leave their separators out",
     "full name,ORGANISATION,Street Address,Address 2,Town,Region,Postal_Code,Country\n"
     "Ada Example,,1 Main Street,Apt 4,Springfield,,62701,\n",
     {},
     typedLines({"Ada Example", "1 Main Street", "Apt 4", "Springfield 62701"}) + "YN"},
    {"blank rows and surrounding spaces are no addresses",
     "Name,Street,City\n , ,\nAda Example ,  1 Main Street,Springfield\n,,\n\n",
     {},
     typedLines({"Ada Example", "1 Main Street", "Springfield"}) + "YN"},
    {"--line: columns by name in braces; a line whose columns are all empty is left out",
     "Nom,Firma,Rue,CP,Ville\nAda Example,,1 Main Street,62701,Springfield\n",
     withLines({"{nom}", "{Firma}", "{ Rue }", "{CP} {Ville} {{north}}"}),
     typedLines({"Ada Example", "1 Main Street", "62701 Springfield {north}"}) + "YN"},
    {"a spreadsheet's export: byte order mark, semicolons, UTF-8 into code page 437, each country's order",
     addressFile("spreadsheet-semicolon.csv"),
     {},
     typedLines({juergen, "M\x81ller; S\x94hne GmbH", koenigstrasse, "70173 Stuttgart", "Deutschland"}) + "YY" +
         // clang-format off
         typedLines({"Zo\x89 Strandberg", "14 Rue de l'\x90glise", "Montr\x82" "al  H2X 1Y4", "Canada"}) + "YN",
     // clang-format on
     "record 2 (line 3): address line 1: \"\xC5\x9C\" (U+015C) has no glyph in code page 437, printed as \"S\"\n"},
    {"an address book's export with numbered address columns; a contact without an address is left out",
     addressFile("google-contacts.csv"),
     {},
     typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({"Carl Sample", "Sample Tools Inc.", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) +
         "YN",
     "1 contact without a postal address left out\n"},
    {"the same with --verbose names the contact left out",
     addressFile("google-contacts.csv"),
     {.verbose = true},
     typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({"Carl Sample", "Sample Tools Inc.", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) +
         "YN",
     "record 3 (line 6): no postal address, left out\n1 contact without a postal address left out\n"},
    {"a mail program's export: the first address columns the row fills, names from their parts",
     addressFile("outlook-contacts.csv"),
     {},
     typedLines({"Ada Example", "Example Works", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) + "YY" +
         typedLines({"Eve M. Sample", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"the same export with --type home", addressFile("outlook-contacts.csv"), ofType(AddressType::Home),
     typedLines({"Ada Example", "Example Works", "1 Main Street", "Springfield, IL 62701"}) + "YY" +
         typedLines({"Eve M. Sample", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"an export with Home and Work columns and a trailing separator",
     addressFile("thunderbird.csv"),
     {},
     typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({juergen, muellerGmbh, koenigstrasse, "70173 Stuttgart", "Germany"}) + "YN"},
    {"the same export with --type work leaves out the contact with a home address only", addressFile("thunderbird.csv"),
     ofType(AddressType::Work), typedLines({juergen, muellerGmbh, koenigstrasse, "70173 Stuttgart", "Germany"}) + "YN",
     "1 contact without a work address left out\n"},
    {"web mail: a street of two lines (CR LF inside the quotes) prints as two lines, joined only past five",
     webMailRows, ofType(AddressType::Home),
     typedLines({"Eva Lund", "Lund AB", "Storgatan 5, Lgh 1102", "753 10 Uppsala", "Sweden"}) + "YY" +
         typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YN"},
    {"web mail with --from: the domestic address keeps its two street lines", webMailRows,
     ofType(AddressType::Home, "SE"),
     typedLines({"Eva Lund", "Lund AB", "Storgatan 5", "Lgh 1102", "753 10 Uppsala"}) + "YY" +
         typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YN"},
    {"web mail by the type column: --type work and the first filled address by default", webMailRows,
     ofType(AddressType::Work),
     typedLines({"Eva Lund", "Lund AB", "Kungsgatan 1", "111 43 Stockholm", "Sweden"}) + "YN",
     "1 contact without a work address left out\n"},
    {"web mail's formatted address given with --line: its lines are the envelope's", webMailRows,
     withLines({"{Name}", "{Address 1 - Formatted}"}),
     typedLines({"Eva Lund"}) + "YY" + typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) +
         "YN"},
    {"the desktop mail program: a business street of two lines (LF inside the quotes)",
     desktopMailRows,
     {},
     typedLines({"Ada Example", "Example Works", "Suite 200", "1 Main St", "Springfield, IL 62701"}) + "YN"},
};

class CsvKeystrokes : public ::testing::TestWithParam<BatchCase> {};

TEST_P(CsvKeystrokes, AreWhatAPersonTypes) {
  const BatchCase& c = GetParam();
  expectOutcome(c, "list.csv");
  // Told it is CSV, the file reads the same.
  BatchOptions options = c.options;
  options.format = FileFormat::Csv;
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
                                         {"Name;Street\r\nA,B,C,D\n", ';'},
                                         {"\"Name;Given;Family\",Street\n", ','},
                                         {"Name\na;b;c\n", ','},
                                         {"", ','}}) {
    EXPECT_EQ(separatorOf(c.header), c.separator) << c.header;
  }
}

TEST(CsvRows, StartOnTheirLineWhateverTheLineEnds) {
  StringSource source("a,b\r\n\"x\ny\",z\r\n\r\np,q\rr,s", 3);
  TextStream text(source, "");
  CsvRows rows(text);
  std::vector<std::vector<std::string>> fields;
  std::vector<std::size_t> lines;
  for (CsvRow row; rows.next(row, 1);) {
    fields.push_back(row.fields);
    lines.push_back(row.line);
  }
  EXPECT_EQ(fields, (std::vector<std::vector<std::string>>{{"a", "b"}, {"x\ny", "z"}, {"p", "q"}, {"r", "s"}}));
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 5, 6}));
}

}  // namespace
}  // namespace quimbrel::addresses::testing
