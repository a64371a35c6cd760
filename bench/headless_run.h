#pragma once
// A program run without a terminal, timed.

#include <filesystem>
#include <string>
#include <vector>

#include "bench/measures.h"

namespace quimbrel::bench {

// One run in a session of its own (no controlling terminal), in the set-up
// directory, from the fork to its end, in seconds: standard input from
// `input`, standard output and error to `output`, which must stay empty.
// `environment` (NAME=value) comes on top of PATH and LANG.
double timedHeadlessRun(const std::vector<std::string>& command, const Setup& setup,
                        std::vector<std::string> environment, const std::filesystem::path& input,
                        const std::filesystem::path& output);

// Keeps the calling process (a child about to exec) to one processor, the
// last one allowed, so that the runs of a pair differ only by their work.
void keepToOneProcessor();

}  // namespace quimbrel::bench
