// The benchmarks run in a process set up as the stand-in host's programs are, so that a frame's
// figures are those `numbrell render` sees. A benchmark that stops with an error fails the run:
// a run that measured less than it was asked to is no measurement.
#include <benchmark/benchmark.h>

#include <vector>

#include "hostsim/platform/process_allocator.h"

namespace {

class FailureCountingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) ++failures_;
    ConsoleReporter::ReportRuns(runs);
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  hostsim::SetUpProcessAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FailureCountingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failures() ? 1 : 0;
}
