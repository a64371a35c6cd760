// Each country's order of the lines below the street, and the country line
// of a domestic address left out, with the exact keystrokes of each.

#include <gtest/gtest.h>

#include <vector>

#include "tests/addresses/batch_fixture.h"
#include "tools/addresses/country_formats.h"

namespace quimbrel::addresses::testing {
namespace {

const std::string header = "Name,Company,Street,Address 2,City,State,ZIP,Country\n";

BatchOptions from(std::string home) { return {.read = {.home = std::move(home)}}; }

const std::vector<BatchCase> countryCases = {
    // clang-format off
    {"German: the postcode before the city", header + "J\xC3\xBCrgen M\xC3\xBCller,,K\xC3\xB6nigstra\xC3\x9F" "e 12,,Stuttgart,,70173,Deutschland\n",
     {}, typedLines({"J\x81rgen M\x81ller", "K\x94nigstra\xE1" "e 12", "70173 Stuttgart", "Deutschland"}) + "YN"},
    {"French", header + "Zo\xC3\xAB Martin,,14 rue de l'\xC3\x89glise,,Paris,,75004,France\n", {},
     // clang-format on
     typedLines({"Zo\x89 Martin", "14 rue de l'\x90glise", "75004 Paris", "France"}) + "YN"},
    {"British: the post town, then the postcode on its own line",
     header + "Ada Example,,10 Downing Street,,London,,SW1A 2AA,United Kingdom\n",
     {},
     typedLines({"Ada Example", "10 Downing Street", "London", "SW1A 2AA", "United Kingdom"}) + "YN"},
    {"Japanese in Latin letters: ward, prefecture and code",
     header + "Taro Yamada,,1-1 Uchisaiwaicho 1-chome,,Chiyoda-ku,Tokyo,100-8994,JP\n",
     {},
     typedLines({"Taro Yamada", "1-1 Uchisaiwaicho 1-chome", "Chiyoda-ku, Tokyo 100-8994", "JP"}) + "YN"},
    {"American",
     header + "Ada Example,,1 Main Street,Apt 4,Springfield,IL,62701,U.S.A.\n",
     {},
     typedLines({"Ada Example", "1 Main Street", "Apt 4", "Springfield, IL 62701", "U.S.A."}) + "YN"},
    {"Canadian: two spaces before the postal code",
     // clang-format off
     header + "Zo\xC3\xAB Tremblay,,14 rue Sainte-Catherine,,Montr\xC3\xA9" "al,QC,H2X 1Y4,CAN\n", {},
     typedLines({"Zo\x89 Tremblay", "14 rue Sainte-Catherine", "Montr\x82" "al QC  H2X 1Y4", "CAN"}) + "YN"},
    {"Hungarian: the settlement above the street, the postcode below it",
     header + "Kov\xC3\xA1" "cs Ferenc,,Andr\xC3\xA1ssy \xC3\xBAt 5.,,Budapest,,1061,Magyarorsz\xC3\xA1g\n", {},
     typedLines({"Kov\xA0" "cs Ferenc", "Budapest", "Andr\xA0ssy \xA3t 5.", "1061", "Magyarorsz\xA0g"}) + "YN"},
    {"Irish: the Eircode on its own line", header + "Ada Example,,1 Main Street,,Dublin 2,,D02 X285,Ireland\n", {},
     // clang-format on
     typedLines({"Ada Example", "1 Main Street", "Dublin 2", "D02 X285", "Ireland"}) + "YN"},
    {"Italian: the province after the town; Spanish: a region that repeats the city is left out",
     header + "Ada Rossi,,Via Roma 1,,Roma,RM,00144,Italia\nAda Garc\xC3\xAD"
              "a,,Calle Mayor 1,,Madrid,Madrid,28013,ES\n",
     {},
     typedLines({"Ada Rossi", "Via Roma 1", "00144 Roma RM", "Italia"}) + "YY" +
         typedLines({"Ada Garc\xA1"
                     "a",
                     "Calle Mayor 1", "28013 Madrid", "ES"}) +
         "YN"},
    {"the postcode's prefix where the post asks for it and the code lacks it",
     header + "Ada Weber,,1 rue de la Gare,,Luxembourg,,1611,LU\nAda Berzina,,Lielā iela 1,,Jelgava,,LV-3001,Latvia\n",
     {},
     typedLines({"Ada Weber", "1 rue de la Gare", "L-1611 Luxembourg", "LU"}) + "YY" +
         typedLines({"Ada Berzina", "Liel\x61 iela 1", "Jelgava, LV-3001", "Latvia"}) + "YN",
     "record 2 (line 3): address line 2: \"\xC4\x81\" (U+0101) has no glyph in code page 437, printed as \"a\"\n"},
    {"a country the formats lack, and none at all: City, ST ZIP",
     header + "Ada Hansen,,Karl Johans gate 1,,Oslo,,0154,Norway\nAda Example,,1 Main Street,,Springfield,IL,62701,\n",
     {},
     typedLines({"Ada Hansen", "Karl Johans gate 1", "Oslo 0154", "Norway"}) + "YY" +
         typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701"}) + "YN"},
    {"--from: the sender's country by any of its names drops the country line; an address without a country "
     "takes the sender's order",
     header + "J\xC3\xBCrgen M\xC3\xBCller,,K\xC3\xB6nigstra\xC3\x9F"
              "e 12,,Stuttgart,,70173,Germany\n"
              "Eva Schmidt,,Hauptstra\xC3\x9F"
              "e 1,,Berlin,,10115,\n"
              "Ada Example,,1 Main Street,,Springfield,IL,62701,USA\n",
     from("deutschland"),
     // clang-format off
     typedLines({"J\x81rgen M\x81ller", "K\x94nigstra\xE1" "e 12", "70173 Stuttgart"}) + "YY" +
         typedLines({"Eva Schmidt", "Hauptstra\xE1" "e 1", "10115 Berlin"}) + "YY" +
         typedLines({"Ada Example", "1 Main Street", "Springfield, IL 62701", "USA"}) + "YN"},
    // clang-format on
    {"--from a country the formats lack drops the line of the same name",
     header + "Ada Hansen,,Karl Johans gate 1,,Oslo,,0154,Norway\n", from("NORWAY"),
     typedLines({"Ada Hansen", "Karl Johans gate 1", "Oslo 0154"}) + "YN"},
    {"a six-line business address: Address 2 joined to the street",
     header + "Ada Example,Example Works,200 Market Street,Suite 5,Springfield,IL,62702,USA\n",
     {},
     typedLines({"Ada Example", "Example Works", "200 Market Street, Suite 5", "Springfield, IL 62702", "USA"}) + "YN"},
    {"the same from inside the country: five lines, nothing joined",
     header + "Ada Example,Example Works,200 Market Street,Suite 5,Springfield,IL,62702,USA\n", from("US"),
     typedLines({"Ada Example", "Example Works", "200 Market Street", "Suite 5", "Springfield, IL 62702"}) + "YN"},
};

class CountryOrder : public ::testing::TestWithParam<BatchCase> {};

TEST_P(CountryOrder, IsTheCountrysOwn) { expectOutcome(GetParam(), "list.csv"); }

INSTANTIATE_TEST_SUITE_P(Addresses, CountryOrder, ::testing::ValuesIn(countryCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CountryNames, AreTheCodesAndNamesExportsUse) {
  struct Case {
    std::string name;
    std::string code;  // empty: not in the table
  };
  // clang-format off
  for (const Case& c : std::vector<Case>{{"DE", "DE"}, {"deu", "DE"}, {" Deutschland ", "DE"}, {"Germany", "DE"},
                                         {"U.S.A.", "US"}, {"United States of America", "US"}, {"uk", "GB"},
                                         {"Great Britain", "GB"}, {"\xC3\x96STERREICH", "AT"}, {"Schweiz", "CH"},
                                         {"Nippon", "JP"}, {"Norway", ""}, {"", ""}, {"D", ""}}) {
    // clang-format on
    const CountryFormat* format = countryNamed(c.name);
    EXPECT_EQ(format != nullptr ? std::string(format->code) : "", c.code) << c.name;
  }
  EXPECT_TRUE(isSameCountry("Deutschland", "DE"));
  EXPECT_TRUE(isSameCountry("Norway", "norway"));
  EXPECT_FALSE(isSameCountry("Norway", "Sweden"));
  EXPECT_FALSE(isSameCountry("", ""));
}

}  // namespace
}  // namespace quimbrel::addresses::testing
