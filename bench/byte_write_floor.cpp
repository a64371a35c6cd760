// The floor of the throughput benchmark: the printer bytes of a run, read
// from a file, written to a device one byte per write(), and nothing else.
//   byte_write_floor BYTES-FILE DEVICE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: byte_write_floor BYTES-FILE DEVICE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const int device = open(argv[2], O_WRONLY);
  if (device < 0) return 1;
  for (const char byte : bytes) {
    if (write(device, &byte, 1) != 1) return 1;
  }
  return close(device) == 0 ? 0 : 1;
}
