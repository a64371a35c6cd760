// vCard files, 3.0 and 4.0, as address books export them, and the exact
// keystrokes each one gives.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"
#include "tools/addresses/vcard_reader.h"

namespace quimbrel::addresses::testing {
namespace {

BatchOptions ofType(AddressType type) { return {.csv = {.type = type}}; }

const std::string ada = "Ada Example";
const std::string juergen = "J\x81rgen M\x81ller";
const std::string zoe = "Zo\x89 Strandberg";

const std::vector<BatchCase> vcardCases = {
    {"3.0 with groups, TYPE=pref, escapes and folded lines", addressFile("apple-style-3.0.vcf"), {},
     typedLines({ada, "Example Works, Ltd.", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YY" +
         typedLines({juergen, "K\x94nigstra\xE1" "e 12", "Stuttgart 70173", "Deutschland"}) + "YN"},
    {"4.0: the lowest PREF, a quoted parameter, the extended address after the street",
     addressFile("modern-4.0.vcf"), {},
     typedLines({zoe, "14 Rue de l'\x90glise", "Flat 3", "Montr\x82" "al, QC H2X 1Y4", "Canada"}) + "YY" +
         typedLines({"Bob Sample", "Sample; Sons", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"4.0 with --type work; a quoted list of types counts each type", addressFile("modern-4.0.vcf"),
     ofType(AddressType::Work),
     typedLines({zoe, "200 Market Street", "Springfield, IL 62702"}) + "YY" +
         typedLines({"Bob Sample", "Sample; Sons", "9 Elm Road", "Shelbyville 12345"}) + "YN"},
    {"4.0: quoted parameters holding ',', ':', ';' and an escaped line end",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:John Q. Public\\, Esq.\r\n"
     "ADR;GEO=\"geo:12.3457,78.910\";LABEL=\"Mail Drop: TNE QB; rear\\n123 Main Street\":;;123 Main Street;Any Town;CA;"
     "91921-1234;U.S.A.\r\nEND:VCARD\r\n",
     {}, typedLines({"John Q. Public, Esq.", "123 Main Street", "Any Town, CA 91921-1234", "U.S.A."}) + "YN"},
    {"a byte order mark, LF line ends, lower-case names, a fold by tab, CHARSET=UTF-8",
     "\xEF\xBB\xBF" "begin:vcard\nversion:3.0\nfn;charset=UTF-8:Zo\xC3\xAB Example\nadr;type=home:;;1 Main\n\t Street;Spring\n field;;;\n"
     "end:vcard\n",
     {}, typedLines({"Zo\x89 Example", "1 Main Street", "Springfield"}) + "YN"},
    {"without pref the first address; an empty one and one of a region and country alone are passed over",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Example\r\nADR;TYPE=HOME:;;;;;;\r\nADR;TYPE=pref:;;;;IL;;USA\r\nADR;TYPE=WORK:;;2 Second St;Ogdenville;;;\r\n"
     "ADR;TYPE=HOME:;;3 Third St;Shelbyville;;;\r\nEND:VCARD\r\n",
     {}, typedLines({ada, "2 Second St", "Ogdenville"}) + "YN"},
    {"PREF=1 wins over PREF=2 and over an address without PREF",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ada Example\r\nADR:;;1 First St;Ogdenville;;;\r\nADR;PREF=2:;;2 Second St;Ogdenville;;;\r\n"
     "ADR;PREF=1;TYPE=work:;;3 Third St;Ogdenville;;;\r\nEND:VCARD\r\n",
     {}, typedLines({ada, "3 Third St", "Ogdenville"}) + "YN"},
    {"no FN: the name from N; a company's card names the company once, and its post office box",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Example;Ada;B.;Dr.;\r\nADR:;;1 Main St;Springfield;;;\r\nEND:VCARD\r\n"
     "Text between cards is no card.\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme Tools\r\nORG:Acme Tools\r\nADR;TYPE=WORK:PO Box 12;;;Springfield;IL;62701;\r\n"
     "END:VCARD\r\n",
     {},
     typedLines({"Dr. Ada B. Example", "1 Main St", "Springfield"}) + "YY" +
         typedLines({"Acme Tools", "PO Box 12", "Springfield, IL 62701"}) + "YN"},
};

class VcardKeystrokes : public ::testing::TestWithParam<BatchCase> {};

TEST_P(VcardKeystrokes, AreWhatAPersonTypes) {
  const BatchCase& c = GetParam();
  const BatchResult result = runBatch("contacts.vcf", c.text, c.options);
  EXPECT_EQ(result.status, 0) << result.messages;
  EXPECT_EQ(result.output, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Files, VcardKeystrokes, ::testing::ValuesIn(vcardCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(VcardCards, AreCutAtTheirOwnBeginAndEndLines) {
  const std::vector<CardText> cards =
      cardsOf("junk\r\nBEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:inner\r\nEND:VCARD\r\nEND:VCARD\r\n\r\nbegin:vcard\nFN:x\n");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].line, 2u);
  EXPECT_TRUE(cards[0].ended);
  EXPECT_EQ(cards[0].text, "BEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:inner\r\nEND:VCARD\r\nEND:VCARD\r\n");
  EXPECT_EQ(cards[1].line, 9u);
  EXPECT_FALSE(cards[1].ended);
}

// A lone CR ends a line as LF and CR LF do: a file of old line ends reads
// alike, and a CR inside a line leaves what follows it a line of its own.
TEST(VcardCards, EndTheirLinesAtALoneCrToo) {
  const std::vector<CardText> cards =
      cardsOf("BEGIN:VCARD\rVERSION:3.0\rFN:Ada\rEND:VCARD\rBEGIN:VCARD\r\nEMAIL:ada@example\r.org\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].text, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nEND:VCARD\r\n");
  EXPECT_TRUE(cards[0].ended);
  EXPECT_EQ(cards[0].badLine, 0u);
  EXPECT_EQ(cards[1].line, 5u);
  EXPECT_EQ(cards[1].badLine, 7u);
}

}  // namespace
}  // namespace quimbrel::addresses::testing
