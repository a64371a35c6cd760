#pragma once
// A process's memory figures as the kernel reports them in
// /proc/<pid>/status ("VmRSS", "VmHWM"), in KiB; -1 when not found.

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quimbrel::testing {

inline long processStatusKiB(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

}  // namespace quimbrel::testing
