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
#include "tests/support/job_bytes.h"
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

// The job's bytes, each labelled with the step it belongs to (the tests'
// own table of the job, not the program's).
void printFailures(Observed& observed) {
  const Settings settings{"COURIER", 2.0f, -4.0f};
  const AddressBlock address{"one", "two", "", std::string(80, 'x'), "five"};
  const std::vector<testing::JobSegment> job =
      testing::jobSegments({.proportional = false,
                            .emptyLines = 2,
                            .marginText = testing::marginMinusFour,
                            .lines = {"one", "two", "", std::string(80, 'x') + "\r\n", "five"}});
  std::size_t byte = 0;
  std::string expected;
  for (const auto& [bytes, step] : job) {
    const std::string label = "send step " + std::to_string(static_cast<int>(step));
    for (std::size_t i = 0; i < bytes.size(); ++i, ++byte) {
      fixtures::FakePort port;
      port.failAtByte = byte;
      PrinterChannel printer(port);
      observed.add(label, addressOfFailure([&] { printEnvelope(settings, address, printer); }));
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
