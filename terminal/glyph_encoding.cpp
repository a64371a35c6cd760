#include "terminal/glyph_encoding.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/cp437.h"

namespace quimbrel {
namespace {

constexpr std::uint8_t fullBlock = 219;

// What stands for a glyph outside printable ASCII when the terminal can
// show neither its Unicode character nor a line-drawing equivalent.
constexpr std::string_view controlStandIns = " oO****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char houseStandIn = '^';
constexpr std::string_view upperStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "::#|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(controlStandIns.size() == 32 && upperStandIns.size() == 128);

char standInFor(std::uint8_t code) {
  if (code < 32) return controlStandIns[code];
  if (code == 127) return houseStandIn;
  if (code > 127) return upperStandIns[code - 128];
  return static_cast<char>(code);
}

// The glyphs the classic line-drawing set has, by its letters; double lines
// come out single, the shades as its one checkerboard.
struct LineDrawingName {
  std::uint8_t code;
  char name;
};
constexpr LineDrawingName lineDrawingNames[] = {
    {176, 'a'}, {177, 'a'}, {178, 'a'}, {179, 'x'}, {186, 'x'}, {196, 'q'}, {205, 'q'}, {191, 'k'}, {184, 'k'},
    {183, 'k'}, {187, 'k'}, {192, 'm'}, {212, 'm'}, {211, 'm'}, {200, 'm'}, {217, 'j'}, {190, 'j'}, {189, 'j'},
    {188, 'j'}, {218, 'l'}, {213, 'l'}, {214, 'l'}, {201, 'l'}, {195, 't'}, {198, 't'}, {199, 't'}, {204, 't'},
    {180, 'u'}, {181, 'u'}, {182, 'u'}, {185, 'u'}, {193, 'v'}, {207, 'v'}, {208, 'v'}, {202, 'v'}, {194, 'w'},
    {209, 'w'}, {210, 'w'}, {203, 'w'}, {197, 'n'}, {216, 'n'}, {215, 'n'}, {206, 'n'}, {248, 'f'}, {241, 'g'},
    {243, 'y'}, {242, 'z'}, {227, '{'}, {156, '}'}, {4, '`'},   {7, '~'},   {249, '~'}, {250, '~'}, {24, '-'},
    {30, '-'},  {25, '.'},  {31, '.'},  {26, '+'},  {16, '+'},  {27, ','},  {17, ','},
};

// The byte the terminal's line-drawing set shows for `code`, if it has one.
std::optional<char> lineDrawingByte(std::uint8_t code, const TerminalCapabilities& terminal) {
  if (terminal.enterLineDrawing.empty()) return std::nullopt;
  const auto* entry = std::find_if(std::begin(lineDrawingNames), std::end(lineDrawingNames),
                                   [code](const LineDrawingName& n) { return n.code == code; });
  if (entry == std::end(lineDrawingNames)) return std::nullopt;
  const std::string& pairs = terminal.lineDrawingPairs;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == entry->name) return pairs[i + 1];
  }
  return std::nullopt;
}

// The code page's characters all lie below U+10000.
GlyphEncoding utf8Of(char32_t character) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (character < 0x80) return {{unit(character)}, 1};
  if (character < 0x800) return {{unit(0xC0 | (character >> 6)), unit(0x80 | (character & 0x3F))}, 2};
  return {{unit(0xE0 | (character >> 12)), unit(0x80 | ((character >> 6) & 0x3F)), unit(0x80 | (character & 0x3F))}, 3};
}

GlyphEncoding oneByte(char byte, bool lineDrawing = false, bool swapsColours = false) {
  return {{byte}, 1, lineDrawing, swapsColours};
}

}  // namespace

GlyphEncoding encodeGlyph(std::uint8_t code, const TerminalCapabilities& terminal) {
  if (terminal.utf8) return utf8Of(unicodeOf(code));
  if (code >= 32 && code < 127) return oneByte(static_cast<char>(code));
  // A blank in swapped colours is a full block on any terminal.
  if (code == fullBlock) return oneByte(' ', false, true);
  if (const std::optional<char> byte = lineDrawingByte(code, terminal)) return oneByte(*byte, true);
  return oneByte(standInFor(code));
}

}  // namespace quimbrel
