/* The floor of the timed benchmarks: the bytes of a file written to a
 * device, `chunk` bytes per write() (0: all in one), and nothing else. Plain
 * C and linked statically, so that nothing but the writes is left to time.
 *   write_floor BYTES-FILE DEVICE|- CHUNK */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int writeAll(int device, const char* bytes, size_t size, size_t chunk) {
  while (size > 0) {
    const size_t wanted = chunk == 0 || chunk > size ? size : chunk;
    const ssize_t written = write(device, bytes, wanted);
    if (written <= 0) return 0;
    bytes += written;
    size -= (size_t)written;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: write_floor BYTES-FILE DEVICE|- CHUNK\n", stderr);
    return 2;
  }
  const int file = open(argv[1], O_RDONLY);
  struct stat status;
  if (file < 0 || fstat(file, &status) != 0) return 1;
  char* bytes = malloc((size_t)status.st_size + 1);
  if (bytes == NULL || read(file, bytes, (size_t)status.st_size) != status.st_size) return 1;
  const int device = argv[2][0] == '-' ? STDOUT_FILENO : open(argv[2], O_WRONLY | O_NOCTTY);
  if (device < 0) return 1;
  if (!writeAll(device, bytes, (size_t)status.st_size, (size_t)atol(argv[3]))) return 1;
  return close(device) == 0 ? 0 : 1;
}
