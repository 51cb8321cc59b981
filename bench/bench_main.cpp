// The benchmarks run in a process set up as the stand-in host's programs are, so that a frame's
// figures are those `numbrell render` sees.
#include <benchmark/benchmark.h>

#include "hostsim/process_allocator.h"

int main(int argc, char** argv) {
  hostsim::SetUpProcessAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
