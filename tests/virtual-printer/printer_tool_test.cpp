// quimbrel-printer as a user runs it: around a command that prints one
// envelope job, with the saved bytes, the PDF and the pictures it writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/job_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/files.h"
#include "tests/support/xml_checker.h"
#include "tests/support/exec_arguments.h"

extern char** environ;

namespace quimbrel::testing {
namespace {

std::string toolPath() {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  return std::string(binaryDir != nullptr ? binaryDir : ".") + "/quimbrel-printer";
}

struct ToolRun {
  int status;
  std::string output;  // standard output
  std::string errors;  // standard error, when asked for
};

// The tool with `args`, standard input from /dev/null, standard output
// into `outputPath` and standard error into `errorPath` when one is given.
ToolRun runTool(const std::vector<std::string>& args, const std::string& outputPath,
                const std::string& errorPath = "") {
  std::vector<std::string> words = {toolPath()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = testing::execPointers(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errorPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return {-1, "", ""};
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputPath),
          errorPath.empty() ? "" : readFile(errorPath)};
}

class PrinterTool : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir.path() + "/" + name; }
  ToolRun run(const std::vector<std::string>& args) { return runTool(args, at("stdout")); }
  ToolRun runCapturingErrors(const std::vector<std::string>& args) { return runTool(args, at("stdout"), at("stderr")); }

  TempDir dir;
};

TEST_F(PrinterTool, ShowsSavesPrintsAndDrawsTheJobAndEndsWithTheCommandsStatus) {
  const std::string job = jobBytes({.lines = sampleAddress});
  std::ofstream(at("job"), std::ios::binary) << job;
  const mode_t savedMask = ::umask(022);
  const ToolRun result =
      run({"--save", at("saved"), "--pdf=" + at("envelopes.pdf"), "--svg", at("envelope"), "--png", at("envelope"),
           "--", "/bin/sh", "-c", "cat \"$1\" > \"$LPT1\"; echo 'the command ran'; exit 3", "sh", at("job")});
  ::umask(savedMask);

  EXPECT_EQ(result.status, 3);
  EXPECT_TRUE(result.output.starts_with("the command ran\nJob 1: 96 bytes, 1 envelope\n")) << result.output;
  EXPECT_NE(
      result.output.find("  ESC &a 10 L           left margin 10 columns = 36 pt in this font: x 50.4 pt\n"
                         "                        \"Ada Example\" prints as text at x 50.4 pt, baseline 105 pt\n"),
      std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("1 envelope printed in " + at("envelopes.pdf") + "\n"), std::string::npos);

  EXPECT_TRUE(readFile(at("saved")) == job);
  struct stat saved {};
  ASSERT_EQ(::stat(at("saved").c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 0777, 0644u);

  const std::vector<PdfPage> pages = pdfText(readFile(at("envelopes.pdf")));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_FALSE(pages[0].words.empty());
  EXPECT_EQ(pages[0].words[0].text, "Ada");
  EXPECT_NEAR(pages[0].words[0].xMin, 50.4, 0.5);
  EXPECT_NEAR(pages[0].words[0].baseline, 105, 0.5);

  std::size_t glyphs = 0;
  for (const XmlElement& element : parseXml(readFile(at("envelope-1.svg")))) glyphs += element.name == "use";
  EXPECT_EQ(glyphs, std::string("Ada Example1 Main StreetSpringfield").size());
  EXPECT_TRUE(readFile(at("envelope-1.png")).starts_with("\x89PNG\r\n"));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-2.svg")));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-2.png")));
}

TEST_F(PrinterTool, PrintsAndDrawsOneEnvelopePerJob) {
  std::ofstream(at("jobs"), std::ios::binary)
      << jobBytes({.lines = sampleAddress}) << jobBytes({.emptyLines = 0, .lines = {"Second"}});
  const ToolRun result = run({"--svg", at("envelope"), "--pdf", at("envelopes.pdf"), "/bin/sh", "-c",
                              "cat \"$1\" > \"$LPT1\"", "sh", at("jobs")});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("\nJob 2: "), std::string::npos) << result.output;
  const std::vector<PdfPage> pages = pdfText(readFile(at("envelopes.pdf")));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[1].words.size(), 1u);
  EXPECT_EQ(pages[1].words[0].text, "Second");
  EXPECT_NEAR(pages[1].words[0].baseline, 69, 0.5);
  EXPECT_TRUE(std::filesystem::exists(at("envelope-2.svg")));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-3.svg")));
}

TEST_F(PrinterTool, RefusesAnOutputPlaceThatCannotBeWrittenBeforeRunningTheCommand) {
  std::ofstream(at("target")) << "keep me";
  std::filesystem::create_symlink(at("target"), at("link"));
  std::filesystem::create_symlink(at("target"), at("linked-1.svg"));
  std::filesystem::create_symlink(at("target"), at("linked-1.png"));
  std::filesystem::create_directory(at("directory"));
  std::filesystem::create_directory(at("dir-1.svg"));
  const std::vector<std::vector<std::string>> refused = {
      // clang-format off
      {"--save", at("link")},          {"--save", at("directory")},       {"--save", "/dev/null"},
      {"--pdf", at("link")},           {"--pdf", at("directory")},        {"--pdf", at("missing/envelopes.pdf")},
      {"--svg", at("linked")},         {"--svg", at("dir")},              {"--svg", at("missing/envelope")},
      {"--svg", at("target/envelope")}, {"--png", at("linked")},          {"--png", at("missing/envelope")},
      // clang-format on
  };
  for (std::vector<std::string> args : refused) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    args.insert(args.end(), {"/bin/sh", "-c", "touch \"$1\"", "sh", at("ran")});
    const ToolRun result = runCapturingErrors(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("quimbrel-printer: "), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(at("ran")));
  }
  EXPECT_EQ(readFile(at("target")), "keep me");
}

TEST_F(PrinterTool, RefusesAWrongCommandLine) {
  // clang-format off
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--save"}, {"--pdf"}, {"--png"}, {"--svg", at("envelope")},
        {"--colour", "/bin/true"}, {"--version=1", "/bin/true"}, {"-s", "x", "/bin/true"},
        {"--media", "letter", "/bin/true"}, {"--media=COM10", "/bin/true"}, {"--symbol-set", "roman9", "/bin/true"},
        {"--max-envelopes", "-1", "/bin/true"}, {"--max-envelopes=", "/bin/true"}, {"--max-envelopes", "1e3", "/bin/true"},
        {"--max-envelopes", "99999999999999999999999", "/bin/true"}}) {
    // clang-format on
    SCOPED_TRACE(args.empty() ? "no arguments" : args.front());
    EXPECT_EQ(run(args).status, 2);
  }
}

// A stream of many tiny envelopes: the pictures stop at the bound and say
// how many were left; the listing, the saved bytes and the PDF stay whole.
TEST_F(PrinterTool, DrawsNoMorePicturesThanTheBoundAndSaysHowManyWereLeft) {
  std::string stream;
  for (int i = 0; i < 25; ++i) stream += "x\f";
  std::ofstream(at("jobs"), std::ios::binary) << stream;
  const ToolRun result =
      run({"--max-envelopes=10", "--svg", at("envelope"), "--png", at("envelope"), "--save", at("saved"), "--pdf",
           at("envelopes.pdf"), "/bin/sh", "-c", "cat \"$1\" > \"$LPT1\"", "sh", at("jobs")});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("Job 1: 50 bytes, 25 envelopes, unfinished (no printer reset)\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  envelope 25 (COM-10): 1 line, \"x\"\n"), std::string::npos);
  EXPECT_NE(result.output.find("15 envelopes left undrawn as svg (--max-envelopes 10)\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("15 envelopes left undrawn as png (--max-envelopes 10)\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(at("envelope-10.svg")));
  EXPECT_TRUE(std::filesystem::exists(at("envelope-10.png")));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-11.svg")));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-11.png")));
  EXPECT_EQ(readFile(at("saved")), stream);
  EXPECT_EQ(pdfText(readFile(at("envelopes.pdf"))).size(), 25u);
}

// The medium and the symbol set the printer is given change the page and
// the characters; the listing says which set printed a byte above 127.
TEST_F(PrinterTool, PrintsOnTheMediumAndInTheSymbolSetItIsGiven) {
  const std::string job = jobBytes(
      {.proportional = false, .emptyLines = 0, .marginText = marginZero, .lines = {bytes({'C', 'a', 'f', 0x82})}});
  std::ofstream(at("job"), std::ios::binary) << job;
  const ToolRun result = run({"--media", "dl", "--symbol-set=roman8", "--pdf", at("envelopes.pdf"), "/bin/sh", "-c",
                              "cat \"$1\" > \"$LPT1\"", "sh", at("job")});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("\"Caf\\x82\" prints as text at x 14.16 pt, baseline 69 pt; symbol set Roman-8, which "
                               "prints nothing for 82\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  envelope 1 (DL): 1 line, \"Caf\\x82\"\n"), std::string::npos) << result.output;
  const std::vector<PdfPage> pages = pdfText(readFile(at("envelopes.pdf")));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width, 623.62, 0.01);
  EXPECT_NEAR(pages[0].height, 311.81, 0.01);
  ASSERT_EQ(pages[0].words.size(), 1u);
  EXPECT_EQ(pages[0].words[0].text, "Caf");
  EXPECT_NEAR(pages[0].words[0].xMin, 14.16, 0.05);

  const ToolRun pc8 = run({"--pdf", at("pc8.pdf"), "/bin/sh", "-c", "cat \"$1\" > \"$LPT1\"", "sh", at("job")});
  EXPECT_NE(pc8.output.find("\"Caf\u00E9\" prints as text at x 14.4 pt, baseline 69 pt; symbol set PC-8\n"),
            std::string::npos)
      << pc8.output;
  const std::vector<PdfPage> pc8Pages = pdfText(readFile(at("pc8.pdf")));
  ASSERT_EQ(pc8Pages.size(), 1u);
  ASSERT_EQ(pc8Pages[0].words.size(), 1u);
  EXPECT_EQ(pc8Pages[0].words[0].text, "Caf\u00E9");
}

// --help and --version stand for the whole run among the tool's options;
// after them they are the command's.
TEST_F(PrinterTool, AnswersHelpAndVersionAmongItsOwnOptions) {
  const ToolRun version = run({"--save=" + at("saved"), "--version", "/bin/sh", "-c", "touch \"$1\"", "sh", at("ran")});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "quimbrel-printer (quimbrel) " QUIMBREL_VERSION "\n");
  EXPECT_FALSE(std::filesystem::exists(at("ran")));
  EXPECT_FALSE(std::filesystem::exists(at("saved")));

  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("usage: quimbrel-printer ")) << help.output;

  const ToolRun command = run({"/bin/sh", "-c", "printf '%s\\n' \"$1\"", "sh", "--version"});
  EXPECT_EQ(command.status, 0);
  EXPECT_TRUE(command.output.starts_with("--version\n")) << command.output;
}

}  // namespace
}  // namespace quimbrel::testing
