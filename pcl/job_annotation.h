#pragma once
// The jobs a printer received, annotated for a reader: one line per
// command or printer line, with what it means to the printer.

#include <string>
#include <vector>

#include "pcl/job_parser.h"

namespace quimbrel::virtual_printer {

std::string annotateJobs(const std::vector<Job>& jobs);

// One job, numbered from 1 in the run.
std::string annotateJob(const Job& job, int number);

}  // namespace quimbrel::virtual_printer
