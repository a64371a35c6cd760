// The whole road: an address list through quimbrel-addresses, the program
// and the virtual printer, against the same addresses typed by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/exec_arguments.h"
#include "tests/support/job_bytes.h"
#include "tests/support/files.h"

extern char** environ;

namespace quimbrel::testing {
namespace {

std::string built(const std::string& name) {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  return std::string(binaryDir != nullptr ? binaryDir : ".") + "/" + name;
}

// A shell script run in `directory`, in a session of its own (no
// controlling terminal, as under CI), with no standard input; its output
// goes to the file "output" there. The exit status, or -1.
int runScript(const std::string& directory, const std::string& script) {
  // clang-format off
  std::vector<std::string> words = {"/bin/sh", "-c", "cd \"$1\" && " + script, "sh", directory,
                                    built("quimbrel-addresses"), built("quimbrel-printer"), built("quimbrel")};
  // clang-format on
  std::vector<char*> argv = execPointers(words);
  const std::string output = directory + "/output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The five addresses of the example list as the printer receives them:
// code page 437, a CR LF after the 80th column.
const std::vector<std::array<std::string, 5>> exampleAddresses = {
    {"Ada Example", "1 Main Street", "Springfield, IL 62701", "", ""},
    {"Bob Sample", "Sample Tools Inc.", "200 Market Street", "Springfield, IL 62702", ""},
    {"J\x81rgen M\x81ller", "M\x81ller & S\x94hne GmbH",
     "K\x94nigstra\xE1"
     "e 12",
     "70173 Stuttgart", "Germany"},
    {"Zo\x89 Strandberg",
     "14 Rue de l'\x90glise, Appartement 3 (entr\x82"
     "e par la cour, sonnez deux fois chez la gardienne)",
     "Montr\x82"
     "al QC  H2X 1Y4",
     "Canada", ""},
    {"Cy Third", "3 Oak Lane", "Ogdenville", "", ""},
};

// What a person types for them: each line and Enter, Y to print, Y for
// another envelope and N after the last.
const std::string typedKeys =
    "Ada Example\r1 Main Street\rSpringfield, IL 62701\r\r\rYY"
    "Bob Sample\rSample Tools Inc.\r200 Market Street\rSpringfield, IL 62702\r\rYY"
    "J\x81rgen M\x81ller\rM\x81ller & S\x94hne GmbH\rK\x94nigstra\xE1"
    "e 12\r70173 Stuttgart\rGermany\rYY"
    "Zo\x89 Strandberg\r14 Rue de l'\x90glise, Appartement 3 (entr\x82"
    "e par la cour, sonnez deux fois chez la gardienne)\rMontr\x82"
    "al QC  H2X 1Y4\rCanada\r\rYY"
    "Cy Third\r3 Oak Lane\rOgdenville\r\r\rYN";

TEST(AddressListPipeline, PrintsTheJobsOfTypingTheSameAddresses) {
  const TempDir dir;
  std::ofstream(dir.path() + "/env.dat", std::ios::binary) << "PROPORTIONAL\r\n3\r\n10\r\n";
  std::ofstream(dir.path() + "/typed.keys", std::ios::binary) << typedKeys;
  const std::string list = QUIMBREL_EXAMPLE_LIST;

  ASSERT_EQ(runScript(dir.path(), "\"$2\" '" + list + "' | \"$3\" --save listed.pcl -- \"$4\""), 0)
      << readFile(dir.path() + "/output");
  ASSERT_EQ(runScript(dir.path(), "\"$3\" --save typed.pcl -- \"$4\" < typed.keys"), 0)
      << readFile(dir.path() + "/output");

  const std::string listed = readFile(dir.path() + "/listed.pcl");
  const std::string typed = readFile(dir.path() + "/typed.pcl");
  EXPECT_TRUE(listed == typed) << "the list's jobs differ from the typed ones";
  std::string fiveJobs;
  for (const auto& address : exampleAddresses) {
    fiveJobs += jobBytes({.lines = brokenAtColumn80(address)});
  }
  EXPECT_TRUE(typed == fiveJobs) << "the typed jobs are not the five envelopes";
}

// The command line: the options reach the run, standard input is "-",
// and a wrong command line or a missing file writes nothing.
TEST(AddressListCommand, TakesItsOptionsAndRefusesWrongOnes) {
  struct Case {
    std::string arguments;
    int status;
    std::string output;  // exactly, standard output and error together
  };
  const TempDir dir;
  std::ofstream(dir.path() + "/list.csv", std::ios::binary)
      << "Name,Street,City\nAda Example,1 Main Street,Springfield\nBob,\"9 Elm\tRoad\",X\n";
  const std::vector<Case> cases = {
      {"--skip-bad - < list.csv", 0,
       "quimbrel-addresses: standard input: record 2 (line 3): address line 2 holds a control character (U+0009), "
       "which the program would read as a key\n"
       "quimbrel-addresses: standard input: 1 bad record left out\n"
       "Ada Example\r1 Main Street\rSpringfield\r\r\rYN"},
      // Only the city is used, so the tab in the street does not matter.
      {"--dry-run --line '{City}' list.csv", 0,
       "Envelope 1 (record 1):\n  1  Springfield\n  2\n  3\n  4\n  5\n"
       "Envelope 2 (record 2):\n  1  X\n  2\n  3\n  4\n  5\n"},
      {"list.csv --line='{City}' --dry-run", 0,
       "Envelope 1 (record 1):\n  1  Springfield\n  2\n  3\n  4\n  5\n"
       "Envelope 2 (record 2):\n  1  X\n  2\n  3\n  4\n  5\n"},
      {"--version", 0, "quimbrel-addresses (quimbrel) " QUIMBREL_VERSION "\n"},
      {"--skip-bad --help list.csv | head -n 1", 0,
       "usage: quimbrel-addresses [options] FILE    (FILE - is standard input)\n"},
      {"list.csv", 1,
       "quimbrel-addresses: list.csv: record 2 (line 3): address line 2 holds a control character (U+0009), "
       "which the program would read as a key\n"
       "quimbrel-addresses: list.csv: 1 bad record, nothing written (--skip-bad leaves them out)\n"},
      {"missing.csv", 1, "quimbrel-addresses: missing.csv: No such file or directory\n"},
      {"--vcard --skip-bad list.csv", 1, "quimbrel-addresses: list.csv: no vCard in the file (no BEGIN:VCARD line)\n"},
      {"--type office list.csv 2>&1 | head -n 1", 0, "quimbrel-addresses: --type takes home or work, not office\n"},
      {"--type office list.csv 2>/dev/null", 2, ""},
      {"--line 1 --line 2 --line 3 --line 4 --line 5 --line 6 list.csv 2>/dev/null", 2, ""},
      {"--colour list.csv 2>/dev/null", 2, ""},
      {"--dry-run=yes list.csv 2>&1 | head -n 1", 0, "quimbrel-addresses: --dry-run takes no value\n"},
      {"--version=2 2>/dev/null", 2, ""},
      {"--encoding=no-such-code list.csv 2>&1 | head -n 1", 0,
       "quimbrel-addresses: --encoding: iconv reads no encoding named no-such-code\n"},
      {"--encoding no-such-code list.csv 2>/dev/null", 2, ""},
      {"list.csv list.csv 2>/dev/null", 2, ""},
      {"2>/dev/null", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(runScript(dir.path(), "\"$2\" " + c.arguments), c.status);
    EXPECT_EQ(readFile(dir.path() + "/output"), c.output);
  }
}

// Endless, huge and hostile files end at once or in flat memory, with a
// message: the tool runs with little address space (a sanitizer build maps
// terabytes of shadow memory and cannot run limited).
TEST(AddressListCommand, EndsHugeFilesInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 65536 && ";
#endif
  const TempDir dir;
  {
    std::ofstream big(dir.path() + "/big.csv", std::ios::binary);
    big << "Name,Street,City,State,ZIP,Notes\n";
    const std::string notes(50000, 'n');
    for (int i = 0; i < 2000; ++i)
      big << "Ada Example " << i << "," << i << " Main Street,Springfield,IL,62701," << notes << "\n";
    std::ofstream field(dir.path() + "/field.csv", std::ios::binary);
    field << "Name,Street,City\nAda Example," << std::string(50 << 20, 's')
          << ",Springfield\nBob Sample,1 Main Street,X\n";
  }
  struct Case {
    std::string command;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"\"$2\" /dev/zero", 1, "quimbrel-addresses: /dev/zero: line 1 holds a zero byte, which no text does\n"},
      {"\"$2\" - < /dev/zero", 1, "quimbrel-addresses: standard input: line 1 holds a zero byte, which no text does\n"},
      // 2,000 envelopes, each 52 bytes and its number twice.
      {"\"$2\" big.csv > keys; echo $?; wc -c < keys; tail -c 2 keys", 0, "0\n117780\nYN"},
      // The keystrokes past 64 KiB wait in an unnamed file of TMPDIR; where
      // there is none, nothing is written.
      {"TMPDIR=/nonexistent \"$2\" big.csv > keys; echo $?; wc -c < keys", 0,
       "quimbrel-addresses: big.csv: cannot keep the keystrokes until every record is checked: No such file or "
       "directory\n1\n0\n"},
      // The first 20 rows from a pipe, the last cut inside its notes: 52
      // bytes each and their numbers twice.
      {"head -c 1000000 big.csv | \"$2\" - | wc -c", 0, "1100\n"},
      {"\"$2\" field.csv", 1,
       "quimbrel-addresses: field.csv: record 1 (line 2): the field of column \"Street\" is longer than 10240 bytes, "
       "more than an envelope holds\n"
       "quimbrel-addresses: field.csv: 1 bad record, nothing written (--skip-bad leaves them out)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(runScript(dir.path(), limit + c.command), c.status);
    EXPECT_EQ(readFile(dir.path() + "/output"), c.output);
  }
}

}  // namespace
}  // namespace quimbrel::testing
