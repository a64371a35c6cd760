#include "pcl/job_parser.h"

namespace quimbrel::pcl {
namespace {

void addItem(Job& job, PclItem item) {
  job.bytes += item.bytes;
  job.items.push_back(std::move(item));
}

}  // namespace

std::vector<Job> parseJobs(std::string_view stream) {
  std::vector<PclItem> items = readPcl(stream);
  std::vector<Job> jobs;
  Job job;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool reset = items[i].kind == ItemKind::Reset;
    addItem(job, std::move(items[i]));
    if (!reset) continue;
    // The line end the sender writes after the reset still belongs to its job.
    if (i + 2 < items.size() && items[i + 1].kind == ItemKind::CarriageReturn &&
        items[i + 2].kind == ItemKind::LineFeed) {
      addItem(job, std::move(items[++i]));
      addItem(job, std::move(items[++i]));
    }
    job.finished = true;
    jobs.push_back(std::move(job));
    job = Job{};
  }
  if (!job.items.empty()) jobs.push_back(std::move(job));
  return jobs;
}

}  // namespace quimbrel::pcl
