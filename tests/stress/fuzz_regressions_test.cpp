// Inputs the fuzz targets found faults with, replayed through the same
// rules the targets check, so that the faults stay fixed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"
#include "fuzz/address_reading_property.h"
#include "fuzz/key_decoding_property.h"
#include "fuzz/line_editing_property.h"
#include "fuzz/vcard_reading_property.h"
#include "fuzz/settings_load_property.h"

namespace quimbrel {
namespace {

// The bytes of a literal, its zero bytes included.
template <std::size_t N>
std::vector<std::uint8_t> bytesOf(const char (&literal)[N]) {
  return {literal, literal + N - 1};
}

std::vector<Key> decodedInReadsOf(KeyDecoder& decoder, std::string_view bytes, std::size_t readSize) {
  std::vector<Key> keys;
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    const std::vector<Key> some = decoder.decode(bytes.substr(at, readSize));
    keys.insert(keys.end(), some.begin(), some.end());
  }
  const std::vector<Key> rest = decoder.finish();
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// The Linux console's F1 to F5 are Esc [ [ and a letter; cut after the
// second '[' they came out as the bare letter, typed into the text.
TEST(KeyDecodingRegression, LinuxFunctionKeysSurviveAnyCutOfTheirBytes) {
  for (std::size_t readSize = 1; readSize <= 4; ++readSize) {
    KeyDecoder decoder("linux");
    EXPECT_EQ(decodedInReadsOf(decoder, "\x1b[[A\x1b[[E", readSize),
              (std::vector<Key>{namedKey(KeyId::F1), namedKey(KeyId::F5)}))
        << "reads of " << readSize;
  }
}

TEST(KeyDecodingRegression, FoundInputs) {
  // Terminal type 1 (linux), reads of one byte, then the bytes.
  EXPECT_EQ(fuzzing::keyDecodingViolation(bytesOf("\x01\x00\x1b[[E")), "");
  EXPECT_EQ(fuzzing::keyDecodingViolation(bytesOf("\x01\x1f\x1b[\x8b\x8b\x8b[27;5[A\x1b[0~\x1b-[4~\x1b[[E")), "");
  // After Esc [ [ anything but a letter goes on as it would alone.
  EXPECT_EQ(fuzzing::keyDecodingViolation(bytesOf("\x01\x00\x1b[[\x1b[<1A\x1b[[")), "");
  // Alt with Shift-Tab, a combination the PC keyboard does not have.
  EXPECT_EQ(fuzzing::keyDecodingViolation(bytesOf("\x01\x1f\x1b\x1b[ZA8")), "");
}

// Inputs that crashed, read uninitialised memory in, or were typed as text
// by the key library used before: an 8-bit CSI with an intermediate, a
// mode report, an OSC ended by BEL, a 1,000-digit CSI, an unended DCS.
// Terminal type 0 (xterm-256color), each cut into reads of 1, 2 and 7.
TEST(KeyDecodingRegression, RepliesThatBrokeTheKeyLibrary) {
  const std::vector<std::string> inputs = {
      "\x9b$B",
      "\x1b[?2004;2$y",
      "\x1b]11;rgb:0000/0000/0000\x07",
      "\x1b[" + std::string(1000, '9') + "A",
      "\x1bP1$r2 q typed after",
  };
  for (const std::string& bytes : inputs) {
    for (const char readSize : {0, 1, 6}) {
      std::vector<std::uint8_t> input(2 + bytes.size());
      input[1] = static_cast<std::uint8_t>(readSize);
      std::copy(bytes.begin(), bytes.end(), input.begin() + 2);
      EXPECT_EQ(fuzzing::keyDecodingViolation(input), "") << bytes.substr(0, 20) << " in reads of " << readSize + 1;
    }
    KeyDecoder decoder("xterm-256color");
    EXPECT_EQ(decodedInReadsOf(decoder, bytes + "\x1b[A", 3), std::vector<Key>{namedKey(KeyId::Up)});
  }
}

// The seeds of the other two targets: the rules hold for the inputs the
// targets start from.
TEST(SettingsLoadRegression, UsualFilesKeepTheRules) {
  EXPECT_EQ(fuzzing::settingsLoadViolation(bytesOf("PROPORTIONAL\r\n3\r\n10\r\n")), "");
  EXPECT_EQ(fuzzing::settingsLoadViolation(bytesOf("x\r\n1E39\r\n5E\r\n")), "");
  EXPECT_EQ(fuzzing::settingsLoadViolation(bytesOf("PROPORTIONAL\n3\n10\n")), "");
  // A number field longer than any field may be: out of string space, as
  // for the text field.
  const std::string longNumber = "\"\"1\"" + std::string(40000, 'p');
  EXPECT_EQ(fuzzing::settingsLoadViolation(std::vector<std::uint8_t>(longNumber.begin(), longNumber.end())), "");
}

TEST(LineEditingRegression, TypedLineKeepsTheRules) {
  EXPECT_EQ(fuzzing::lineEditingViolation(bytesOf("\x0b\x17\x0a\0A\0d\0a\0\x0d")), "");
}

// A card's VERSION, shown in the message, held an escaped line end and
// broke the message into two lines; a lone CR inside a value made the
// vCard parser lose memory (the sanitizer build's leak check sees it); an
// address holding "Envelope " was counted as an envelope of --dry-run.
TEST(AddressReadingRegression, FoundInputs) {
  EXPECT_EQ(fuzzing::addressReadingViolation(bytesOf("\x08"
                                                     "BEGIN:VCARD\r\nVERSION:=\"200\\nIL\"\x01H\r\nEND:VCARD\r\n")),
            "");
  EXPECT_EQ(
      fuzzing::addressReadingViolation(bytesOf(
          "\x08"
          "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob\r\nADR:;;9 Elm;X;;;\r\nEMAIL:zoe@exampleg\ro.r\r\nEND:VCARD\r\n")),
      "");
  // clang-format off
  // clang-format on
  EXPECT_EQ(fuzzing::addressReadingViolation(bytesOf("\x00Name,Street\nEnvelope 2,1 Main\n")), "");
}

TEST(AddressReadingRegression, SeedsKeepTheRules) {
  EXPECT_EQ(fuzzing::addressReadingViolation(bytesOf("\x00Name,Street\r\n\"A \"\"q\"\"\",1 Main\r\n")), "");
  EXPECT_EQ(fuzzing::addressReadingViolation(
                bytesOf("\x02"
                        "BEGIN:VCARD\nVERSION:4.0\nFN:A\nADR;PREF=1:;;1 Main;X\n Y;;;\nEND:VCARD\nBEGIN:VCARD\n")),
            "");
}

// A zero byte after a card with a warning: the fault was found when its
// piece of the file was read, before the card's warning in large pieces and
// after it a byte at a time. A fold between the two bytes of an "ö": the
// rule folded inside a character, which RFC 6350 does not allow.
TEST(VcardReadingRegression, FoundInputs) {
  EXPECT_EQ(fuzzing::vcardReadingViolation(bytesOf("\x00\x00\x1f"
                                                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:K\xC3\xB6nig\r\n"
                                                   "ADR:;;1 Main;X;;;\r\nEND:VCARD\r\n")),
            "");
  EXPECT_EQ(fuzzing::vcardReadingViolation(bytesOf("\x00\x01\x2c"
                                                   "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zo\xC5\x9C\r\n"
                                                   "ADR:;;1 Main;X;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:\0\r\n")),
            "");
}

// The folds of a card: a continuation holding only its space, one after an
// empty line, one inside BEGIN:VCARD; and a fold put anywhere in a card.
TEST(VcardReadingRegression, SeedsKeepTheRules) {
  EXPECT_EQ(fuzzing::vcardReadingViolation(bytesOf(
                "\x11\x00\x40"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nADR:;;1 Main\r\n \r\n ;Springfield;IL;62701;\r\n"
                "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nADR:;;1 Main\r\n\r\n ;X;;;\r\nEND:VCARD\r\n")),
            "");
  EXPECT_EQ(fuzzing::vcardReadingViolation(bytesOf("\x00\x00\x05"
                                                   "BEGIN:VCARD\nVERSION:4.0\nADR:;;1 Main;X;;;\nEND:VCARD\n")),
            "");
  for (unsigned seed = 0; seed < 90; ++seed) {
    const std::string card =
        std::string(1, '\x01') + '\x00' + static_cast<char>(seed) +
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nADR;TYPE=home:;;1 Main St;Springfield;IL;62701;\r\nEND:VCARD\r\n";
    EXPECT_EQ(fuzzing::vcardReadingViolation(std::vector<std::uint8_t>(card.begin(), card.end())), "") << seed;
  }
}

}  // namespace
}  // namespace quimbrel
