// quimbrel-printer as a user runs it: around a command that prints one
// envelope job, with the saved bytes and the pictures it writes.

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
#include "tests/support/temp_dir.h"
#include "tests/support/xml_checker.h"
#include "tests/support/exec_arguments.h"

extern char** environ;

namespace quimbrel::testing {
namespace {

std::string toolPath() {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  return std::string(binaryDir != nullptr ? binaryDir : ".") + "/quimbrel-printer";
}

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

struct ToolRun {
  int status;
  std::string output;  // standard output
};

// The tool with `args`, standard input from /dev/null, standard output
// into `outputPath`.
ToolRun runTool(const std::vector<std::string>& args, const std::string& outputPath) {
  std::vector<std::string> words = {toolPath()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = testing::execPointers(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return {-1, ""};
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentsOf(outputPath)};
}

class PrinterTool : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir.path() + "/" + name; }
  ToolRun run(const std::vector<std::string>& args) { return runTool(args, at("stdout")); }

  TempDir dir;
};

TEST_F(PrinterTool, ShowsSavesAndDrawsTheJobAndEndsWithTheCommandsStatus) {
  const std::string job = jobBytes({.lines = sampleAddress});
  std::ofstream(at("job"), std::ios::binary) << job;
  const mode_t savedMask = ::umask(022);
  const ToolRun result = run({"--save", at("saved"), "--svg", at("envelope"), "--", "/bin/sh", "-c",
                              "cat \"$1\" > \"$LPT1\"; echo 'the command ran'; exit 3", "sh", at("job")});
  ::umask(savedMask);

  EXPECT_EQ(result.status, 3);
  EXPECT_TRUE(result.output.starts_with("the command ran\nJob 1: 96 bytes\n")) << result.output;
  EXPECT_NE(result.output.find("  ESC &a 10 L           left margin: number text \" 10 \", value 10 columns\n"
                               "                        address line 1: \"Ada Example\"\n"),
            std::string::npos)
      << result.output;

  EXPECT_TRUE(contentsOf(at("saved")) == job);
  struct stat saved {};
  ASSERT_EQ(::stat(at("saved").c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 0777, 0644u);

  std::vector<std::string> texts;
  for (const XmlElement& element : parseXml(contentsOf(at("envelope-1.svg")))) {
    if (element.name == "text") texts.push_back(element.text);
  }
  EXPECT_EQ(texts, std::vector<std::string>(sampleAddress.begin(), sampleAddress.end()));
  EXPECT_FALSE(std::filesystem::exists(at("envelope-2.svg")));
}

TEST_F(PrinterTool, DrawsOneEnvelopePerJob) {
  std::ofstream(at("jobs"), std::ios::binary) << jobBytes({.lines = sampleAddress})
                                              << jobBytes({.proportional = false, .lines = {"Second"}});
  const ToolRun result = run({"--svg", at("envelope"), "/bin/sh", "-c", "cat \"$1\" > \"$LPT1\"", "sh", at("jobs")});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("\nJob 2: "), std::string::npos) << result.output;
  EXPECT_NE(contentsOf(at("envelope-2.svg")).find(">Second</text>"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(at("envelope-3.svg")));
}

TEST_F(PrinterTool, RefusesASaveFileThatIsNoRegularFileBeforeRunningTheCommand) {
  std::ofstream(at("target")) << "keep me";
  std::filesystem::create_symlink(at("target"), at("link"));
  std::filesystem::create_directory(at("directory"));
  for (const std::string& saveTo : {at("link"), at("directory"), std::string("/dev/null")}) {
    SCOPED_TRACE(saveTo);
    const ToolRun result = run({"--save", saveTo, "/bin/sh", "-c", "touch \"$1\"", "sh", at("ran")});
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(std::filesystem::exists(at("ran")));
  }
  EXPECT_EQ(contentsOf(at("target")), "keep me");
}

TEST_F(PrinterTool, RefusesAWrongCommandLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--save"}, {"--svg", at("envelope")}, {"--colour", "/bin/true"}}) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args.front());
    EXPECT_EQ(run(args).status, 2);
  }
}

}  // namespace
}  // namespace quimbrel::testing
