#pragma once
// The bytes a printer received, cut into the jobs they make: each job ends
// with the printer reset and the line end right after it.

#include <string>
#include <string_view>
#include <vector>

#include "pcl/pcl_reader.h"

namespace quimbrel::pcl {

struct Job {
  std::string bytes;           // everything the job sent, line ends included
  std::vector<PclItem> items;  // the same bytes, read
  bool finished = false;       // ended by a printer reset
};

std::vector<Job> parseJobs(std::string_view stream);

}  // namespace quimbrel::pcl
