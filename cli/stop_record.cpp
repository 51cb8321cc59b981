#include "cli/stop_record.h"

#include <atomic>

namespace numbrell_cli::stop_record {
namespace {

// Written by a signal handler or the system's event thread, read by the main thread: only a
// lock-free atomic is safe to share with a signal handler.
std::atomic<int> gFirst{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void Forget() { gFirst = 0; }

bool RecordFirst(int signal) {
  int none = 0;
  return gFirst.compare_exchange_strong(none, signal);
}

int First() { return gFirst.load(); }

}  // namespace numbrell_cli::stop_record
