// vCard files, 3.0 and 4.0, as address books and phones export them, and
// the exact keystrokes and messages each one gives.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"

namespace quimbrel::addresses::testing {
namespace {

BatchOptions ofType(AddressType type) { return {.read = {.type = type}}; }

const std::string ada = "Ada Example";
const std::string juergen = "J\x81rgen M\x81ller";
const std::string zoe = "Zo\x89 Strandberg";
const std::string zoeWarning =
    "record 1 (line 1): address line 1: \"\xC5\x9C\" (U+015C) has no glyph in code page 437, printed as \"S\"\n";

// A photo as a phone writes it: base64, folded every 75 characters.
std::string photo() {
  std::string lines = "PHOTO;ENCODING=b;TYPE=JPEG:";
  for (int i = 0; i < 4000; ++i) lines += std::string(74, 'A' + i % 26) + "\r\n ";
  return lines + "AA==\r\n";
}

// A phone's export: most cards hold a number and a photo, no address.
const std::string phoneExport =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Mum;;;\r\nFN:Mum\r\nTEL;TYPE=CELL:+46 70 123 45 67\r\n" + photo() +
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dentist\r\nTEL;TYPE=WORK:+46 8 123 456\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lund;Eva;;;\r\nFN:Eva Lund\r\n" +
    photo() + "ADR;TYPE=HOME:;;Storgatan 5\\nLgh 1102;Uppsala;;753 10;Sweden\r\nEND:VCARD\r\n";

const std::vector<BatchCase> vcardCases = {
    {"3.0 with groups, TYPE=pref, escapes and folded lines",
     addressFile("apple-style-3.0.vcf"),
     {},
     typedLines({ada, "Example Works, Ltd.", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         // clang-format off
         typedLines({juergen, "K\x94nigstra\xE1" "e 12", "70173 Stuttgart", "Deutschland"}) + "YN"},
    {"4.0: the lowest PREF, a quoted parameter, the extended address after the street",
     addressFile("modern-4.0.vcf"), {},
     typedLines({zoe, "14 Rue de l'\x90glise", "Flat 3", "Montr\x82" "al QC  H2X 1Y4", "Canada"}) + "YY" +
         typedLines({"Bob Sample", "Sample; Sons", "9 Elm Road", "Shelbyville 12345"}) + "YN",
     // clang-format on
     zoeWarning},
    {"4.0 with --type work; a quoted list of types counts each type", addressFile("modern-4.0.vcf"),
     ofType(AddressType::Work),
     typedLines({zoe, "200 Market Street", "Springfield, IL 62702"}) + "YY" +
         typedLines({"Bob Sample", "Sample; Sons", "9 Elm Road", "Shelbyville 12345"}) + "YN",
     zoeWarning},
    {"4.0: quoted parameters holding ',', ':', ';' and an escaped line end",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:John Q. Public\\, Esq.\r\n"
     "ADR;GEO=\"geo:12.3457,78.910\";LABEL=\"Mail Drop: TNE QB; rear\\n123 Main Street\":;;123 Main Street;Any Town;CA;"
     "91921-1234;U.S.A.\r\nEND:VCARD\r\n",
     {},
     typedLines({"John Q. Public, Esq.", "123 Main Street", "Any Town, CA 91921-1234", "U.S.A."}) + "YN"},
    {"a byte order mark, LF line ends, lower-case names, a fold by tab, CHARSET=UTF-8",
     "\xEF\xBB\xBF"
     "begin:vcard\nversion:3.0\nfn;charset=UTF-8:Zo\xC3\xAB Example\nadr;type=home:;;1 Main\n\t Street;Spring\n field;;;\n"
     "end:vcard\n",
     {},
     typedLines({"Zo\x89 Example", "1 Main Street", "Springfield"}) + "YN"},
    {"without pref the first address; an empty one and one of a region and country alone are passed over",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Example\r\nADR;TYPE=HOME:;;;;;;\r\nADR;TYPE=pref:;;;;IL;;USA\r\nADR;TYPE=WORK:;;2 Second St;Ogdenville;;;\r\n"
     "ADR;TYPE=HOME:;;3 Third St;Shelbyville;;;\r\nEND:VCARD\r\n",
     {},
     typedLines({ada, "2 Second St", "Ogdenville"}) + "YN"},
    {"PREF=1 wins over PREF=2 and over an address without PREF; a bare type parameter counts",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ada Example\r\nADR:;;1 First St;Ogdenville;;;\r\nADR;PREF=2:;;2 Second St;Ogdenville;;;\r\n"
     "ADR;PREF=1;TYPE=work:;;3 Third St;Ogdenville;;;\r\nADR;HOME;PREF=1:;;4 Fourth St;Ogdenville;;;\r\nEND:VCARD\r\n",
     ofType(AddressType::Home), typedLines({ada, "4 Fourth St", "Ogdenville"}) + "YN"},
    {"no FN: the name from N; a company's card names the company once, and its post office box",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Example;Ada;B.;Dr.;\r\nADR:;;1 Main St;Springfield;;;\r\nEND:VCARD\r\n"
     "Text between cards is no card.\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme Tools\r\nORG:Acme Tools\r\nADR;TYPE=WORK:PO Box 12;;;Springfield;IL;62701;\r\n"
     "END:VCARD\r\n",
     {},
     typedLines({"Dr. Ada B. Example", "1 Main St", "Springfield"}) + "YY" +
         typedLines({"Acme Tools", "PO Box 12", "Springfield, IL 62701"}) + "YN"},
    {"a phone's export: the cards without ADR are left out and counted; photos are passed over; an escaped "
     "line end splits the street",
     phoneExport,
     {},
     typedLines({"Eva Lund", "Storgatan 5", "Lgh 1102", "753 10 Uppsala", "Sweden"}) + "YN",
     "2 contacts without a postal address left out\n"},
    {"the same with --verbose: one line for each card left out",
     phoneExport,
     {.verbose = true},
     typedLines({"Eva Lund", "Storgatan 5", "Lgh 1102", "753 10 Uppsala", "Sweden"}) + "YN",
     "record 1 (line 1): no usable address (an ADR with a post office box, street, city or postal code), left out\n"
     "record 2 (line 4008): no usable address (an ADR with a post office box, street, city or postal code), left "
     "out\n2 contacts without a postal address left out\n"},
    {"a fold whose continuation holds only the space goes on joining, as RFC 6350 unfolds",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Example\r\nADR:;;1 Main\r\n \r\n ;Springfield;IL;62701;\r\nEND:VCARD\r\n",
     {},
     typedLines({ada, "1 Main", "Springfield, IL 62701"}) + "YN"},
    {"a card inside a card (AGENT) is part of the outer one, and lone CRs end lines",
     "BEGIN:VCARD\rVERSION:3.0\rFN:Outer\rAGENT:\rBEGIN:VCARD\rVERSION:3.0\rFN:Inner\rADR:;;9 Inner St;;;;\r"
     "END:VCARD\rADR:;;1 Outer St;Ogdenville;;;\rEND:VCARD\r",
     {},
     typedLines({"Outer", "1 Outer St", "Ogdenville"}) + "YN"},
};

class VcardKeystrokes : public ::testing::TestWithParam<BatchCase> {};

TEST_P(VcardKeystrokes, AreWhatAPersonTypes) { expectOutcome(GetParam(), "contacts.vcf"); }

INSTANTIATE_TEST_SUITE_P(Files, VcardKeystrokes, ::testing::ValuesIn(vcardCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quimbrel::addresses::testing
