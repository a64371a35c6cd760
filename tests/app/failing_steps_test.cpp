// Every failing step of the program shows an address of its own in the
// report. The steps are found here by provoking the failures, each
// labelled with the step it should belong to, and the addresses are read
// from the report text, so the test does not consult the step table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

#include "app/dialogue.h"
#include "app/form.h"
#include "errors/report.h"
#include "settings/field_reader.h"
#include "tests/support/fake_port.h"
#include "tests/support/memory_source.h"
#include "tests/support/files.h"
#include "tests/support/scripted_keyboard.h"

namespace quimbrel {
namespace {

// "... at address SSSS:OOOO\r\n" -> "SSSS:OOOO"
std::string reportedAddress(const FatalError& error) {
  const std::string report = reportText(error);
  return report.substr(report.size() - 11, 9);
}

template <typename Action>
std::string addressOfFailure(Action action) {
  try {
    action();
  } catch (const FatalError& error) {
    return reportedAddress(error);
  }
  ADD_FAILURE() << "no failure";
  return {};
}

struct Observed {
  std::map<std::string, std::set<std::string>> addressesByStep;
  void add(const std::string& step, const std::string& address) { addressesByStep[step].insert(address); }
};

void settingsFailures(Observed& observed) {
  const auto fieldFailure = [](std::string content) {
    return addressOfFailure([&] {
      MemorySource source(std::move(content));
      FieldReader reader(source);
      readSettingsFields(reader);
    });
  };
  observed.add("read the text field", fieldFailure(""));
  observed.add("read the first number", fieldFailure("PROPORTIONAL\r\n"));
  observed.add("read the second number", fieldFailure("PROPORTIONAL,3"));

  const std::filesystem::path before = std::filesystem::current_path();
  const quimbrel::testing::TempDir empty{"quimbrel-steps"};
  std::filesystem::current_path(empty.path());
  observed.add("open env.dat", addressOfFailure([] { loadSettings(); }));
  std::filesystem::current_path(before);
}

void consoleFailures(Observed& observed) {
  TextConsole console;
  console.setPlacementColumns(40);
  observed.add("place the stamp box", addressOfFailure([&] { drawForm(console); }));
  // A console that keeps no cells skips the form, but not a placement that fails.
  TextConsole unseen;
  unseen.stopKeepingCells();
  unseen.setPlacementColumns(40);
  observed.add("place the stamp box", addressOfFailure([&] { drawForm(unseen); }));

  for (int line = 1; line <= 5; ++line) {
    TextConsole screen;
    testing::ScriptedKeyboard keyboard(false);
    for (int typed = 1; typed < line; ++typed) keyboard.type("x\r");
    const Settings settings{"", 0, 0};
    fixtures::FakePort port;
    PrinterChannel printer(port);
    HeadlessDisplay display;
    Dialogue dialogue{screen, keyboard, display, settings, printer};
    observed.add("enter line " + std::to_string(line), addressOfFailure([&] { runDialogue(dialogue); }));
  }
}

// The job's bytes, each labelled with the step it belongs to: one step
// per command with its line end, except that the landscape, margin and
// eject commands fail byte by byte up to their last letter.
std::vector<std::pair<std::string, std::string>> labelledJob() {
  return {
      {"spacing", "\x1B(s0P\r\n"},
      {"typeface", "\x1B(s3T\r\n"},
      {"landscape ESC", "\x1B"}, {"landscape &", "&"}, {"landscape l", "l"}, {"landscape 1", "1"},
      {"landscape O", "O\r\n"},
      {"empty lines", "\r\n\r\n"},
      {"margin ESC", "\x1B"}, {"margin &", "&"}, {"margin a", "a"}, {"margin number", "-4 "},
      {"margin L", "L\r\n"},
      {"address 1", "one\r\n"}, {"address 2", "two\r\n"}, {"address 3", "\r\n"},
      {"address 4", std::string(80, 'x') + "\r\n\r\n"}, {"address 5", "five\r\n"},
      {"eject ESC", "\x1B"}, {"eject &", "&"}, {"eject l", "l"}, {"eject 0", "0"}, {"eject H", "H\r\n"},
      {"reset ESC", "\x1B"}, {"reset E", "E\r\n"},
  };
}

void printFailures(Observed& observed) {
  const Settings settings{"COURIER", 2.0f, -4.0f};
  const AddressBlock address{"one", "two", "", std::string(80, 'x'), "five"};
  std::size_t byte = 0;
  std::string expected;
  for (const auto& [step, bytes] : labelledJob()) {
    for (std::size_t i = 0; i < bytes.size(); ++i, ++byte) {
      fixtures::FakePort port;
      port.failAtByte = byte;
      PrinterChannel printer(port);
      observed.add(step, addressOfFailure([&] { printEnvelope(settings, address, printer); }));
    }
    expected += bytes;
  }
  fixtures::FakePort whole;
  PrinterChannel printer(whole);
  printEnvelope(settings, address, printer);
  ASSERT_EQ(whole.received, expected) << "the labelled job is not the job";
}

TEST(FailingSteps, EachStepHasOneAddressAndNoTwoStepsShareOne) {
  Observed observed;
  settingsFailures(observed);
  consoleFailures(observed);
  printFailures(observed);

  std::map<std::string, std::string> stepByAddress;
  for (const auto& [step, addresses] : observed.addressesByStep) {
    ASSERT_EQ(addresses.size(), 1u) << step << " fails at more than one address";
    const std::string& address = *addresses.begin();
    const auto [it, fresh] = stepByAddress.emplace(address, step);
    EXPECT_TRUE(fresh) << step << " and " << it->second << " share " << address;
  }
  // The closing of env.dat is the one step that cannot be made to fail here.
  EXPECT_EQ(observed.addressesByStep.size(), 35u);
}

}  // namespace
}  // namespace quimbrel
