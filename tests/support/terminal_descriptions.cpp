#include "tests/support/terminal_descriptions.h"

#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/exec_arguments.h"

namespace quimbrel::testing {

void compileDescription(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<std::string>& capabilities) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path source = folder / (name + ".src");
  {
    std::ofstream out(source);
    out << name << "|a description of the tests,\n";
    for (const std::string& capability : capabilities) out << "\t" << capability << ",\n";
    out << "\tuse=xterm-256color,\n";
  }
  std::vector<std::string> arguments = {"tic", "-x", "-o", folder.string(), source.string()};
  const pid_t child = fork();
  if (child == 0) {
    // tic warns of the long strings the hostile ones are made of.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp("tic", execPointers(arguments).data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !std::filesystem::exists(descriptionPath(folder, name))) {
    throw std::runtime_error("tic did not compile the description " + name);
  }
  std::filesystem::remove(source);
}

std::filesystem::path descriptionPath(const std::filesystem::path& folder, const std::string& name) {
  return folder / name.substr(0, 1) / name;
}

}  // namespace quimbrel::testing
