/* A command's peak resident memory. A child's peak counts the pages of the
 * process it was forked from, and the benchmark's own are more than the
 * tool's: this small static program forks the command from itself instead,
 * and writes its peak (KiB) to file descriptor 3.
 *   peak_memory COMMAND [ARGUMENT...]  (exits as the command does) */

#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t child = fork();
  if (child == 0) {
    close(3);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 126;
  dprintf(3, "%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
