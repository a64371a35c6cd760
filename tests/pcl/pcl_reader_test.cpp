// The printer stream read as a PCL 5 printer reads it: text, control bytes
// and escape sequences, each with the bytes it took, nothing dropped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl/pcl_reader.h"
#include "tests/support/job_bytes.h"

namespace quimbrel::testing {
namespace {

using pcl::ItemKind;

// An item as the table writes it: its kind and bytes, and for a command
// its group, value text, sign, magnitude and letter.
struct Expected {
  ItemKind kind;
  std::string bytes;
  std::string group = "";
  std::string valueText = "";
  bool negative = false;
  double magnitude = 0;
  char letter = 0;
};

struct ReadCase {
  const char* name;
  std::string stream;
  std::vector<Expected> items;
};

TEST(PclReader, CutsTheStreamIntoItemsThatKeepEveryByte) {
  const std::string esc = "\x1B";
  const ReadCase cases[] = {
      {"text and a line end",
       "Ada Example\r\n",
       {{ItemKind::Text, "Ada Example"}, {ItemKind::CarriageReturn, "\r"}, {ItemKind::LineFeed, "\n"}}},
      {"code page 437 bytes are text",
       bytes({'a', 0x9B, 0xFF, 0x7F}),
       {{ItemKind::Text, bytes({'a', 0x9B, 0xFF, 0x7F})}}},
      {"spacing", proportionalSpacing, {{ItemKind::Command, proportionalSpacing, "(s", "1", false, 1, 'P'}}},
      {"the margin keeps its blanks",
       leftMarginStart + marginTen + leftMarginEnd,
       {{ItemKind::Command, esc + "&a 10 L", "&a", " 10 ", false, 10, 'L'}}},
      {"a negative fraction",
       leftMarginStart + marginMinusQuarter + leftMarginEnd,
       {{ItemKind::Command, esc + "&a-.25 L", "&a", "-.25 ", true, 0.25, 'L'}}},
      {"an exponent's E is a command letter",
       leftMarginStart + marginExponent + leftMarginEnd,
       {{ItemKind::Command, esc + "&a 1.234568E", "&a", " 1.234568", false, 1.234568, 'E'}, {ItemKind::Text, "+07 L"}}},
      {"a combined sequence gives one item per command",
       esc + "(s1p4101T",
       {{ItemKind::Command, esc + "(s1p", "(s", "1", false, 1, 'P'},
        {ItemKind::Command, "4101T", "(s", "4101", false, 4101, 'T'}}},
      {"a group-less sequence", esc + "(8U", {{ItemKind::Command, esc + "(8U", "(", "8", false, 8, 'U'}}},
      {"the reset and other two-character sequences",
       esc + "E" + esc + "[2J",
       {{ItemKind::Reset, esc + "E"}, {ItemKind::OtherEscape, esc + "["}, {ItemKind::Text, "2J"}}},
      {"a sequence cut short by a blank between digits",
       esc + "&a1 0L",
       {{ItemKind::BrokenEscape, esc + "&a1 "}, {ItemKind::Text, "0L"}}},
      {"a sequence cut short by a control byte",
       esc + "&l" + "\r\n",
       {{ItemKind::BrokenEscape, esc + "&l"}, {ItemKind::CarriageReturn, "\r"}, {ItemKind::LineFeed, "\n"}}},
      {"ESC at the end and ESC before a control",
       esc + "\x07" + esc,
       {{ItemKind::BrokenEscape, esc}, {ItemKind::ControlByte, "\x07"}, {ItemKind::BrokenEscape, esc}}},
      {"the control bytes the printer acts on",
       "\f\b\t",
       {{ItemKind::FormFeed, "\f"}, {ItemKind::Backspace, "\b"}, {ItemKind::Tab, "\t"}}},
      {"NUL is a control byte", std::string(1, '\0'), {{ItemKind::ControlByte, std::string(1, '\0')}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<pcl::PclItem> items = pcl::readPcl(c.stream);
    ASSERT_EQ(items.size(), c.items.size());
    std::string all;
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& e = c.items[i];
      EXPECT_EQ(items[i].kind, e.kind);
      EXPECT_EQ(items[i].bytes, e.bytes);
      EXPECT_EQ(items[i].group, e.group);
      EXPECT_EQ(items[i].value.text, e.valueText);
      EXPECT_EQ(items[i].value.negative, e.negative);
      EXPECT_DOUBLE_EQ(items[i].value.magnitude, e.magnitude);
      EXPECT_EQ(items[i].letter, e.letter);
      all += items[i].bytes;
    }
    EXPECT_EQ(all, c.stream);
  }
}

TEST(PclReader, SpellsACommandAsItReads) {
  const auto items = pcl::readPcl(leftMarginStart + marginMinusFour + leftMarginEnd + "\x1B(s1p4101T");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(pcl::spelledCommand(items[0]), "ESC &a-4 L");
  EXPECT_EQ(pcl::spelledCommand(items[1]), "ESC (s1P");
  EXPECT_EQ(pcl::spelledCommand(items[2]), "ESC (s4101T");
}

}  // namespace
}  // namespace quimbrel::testing
