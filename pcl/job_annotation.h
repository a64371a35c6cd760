#pragma once
// The jobs a printer received, annotated for a reader: one line for each
// command or run of text, with what the printer does with it and where the
// text lands on the envelope; and after each envelope fed, where its
// address block sits.

#include <functional>
#include <string>
#include <vector>

#include "pcl/job_parser.h"
#include "pcl/page_layout.h"

namespace quimbrel::pcl {

std::string annotateJobs(const std::vector<Job>& jobs, const Medium& medium = com10,
                         SymbolSet symbolSet = SymbolSet::Pc8);

// The same listing handed to `show` a job at a time, so that a long stream
// is never held whole; the envelopes the jobs feed, in order.
std::vector<EnvelopePage> showJobs(const std::vector<Job>& jobs, const Medium& medium, SymbolSet symbolSet,
                                   const std::function<void(const std::string&)>& show);

// One job, numbered from 1 in the run.
std::string annotateJob(const Job& job, const JobLayout& layout, int number);

}  // namespace quimbrel::pcl
