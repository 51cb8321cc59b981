// A fixed set of host threads that run queued jobs; the threads live until the pool is destroyed,
// as the host's render and iteration threads do.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace hostsim {

class ThreadPool {
 public:
  // `kind` names the threads in the error thrown when one cannot be started ("render thread"):
  // std::system_error, "cannot start render thread 2 of 3: Resource temporarily unavailable",
  // once the threads already started have ended.
  ThreadPool(int threads, const char* kind);
  ~ThreadPool();  // finishes the queued jobs, then ends the threads
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int size() const { return static_cast<int>(threads_.size()); }
  // Runs job(thread_index) on one of the threads.
  void Submit(std::function<void(int)> job);
  // Runs fn(thread_index, i) for i = 0 .. count - 1 on the threads and waits for all of them.
  void RunAll(int count, const std::function<void(int, int)>& fn);

 private:
  void Work(int index);
  void Stop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(int)>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace hostsim
