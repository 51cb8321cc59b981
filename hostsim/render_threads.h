// Host render threads: long-lived threads that the host sends renders to, one job at a time,
// and that end when the host lets them go (as the real host's render threads do).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostsim {

class RenderThreads {
 public:
  explicit RenderThreads(int count);
  ~RenderThreads();  // ends every thread still running
  RenderThreads(const RenderThreads&) = delete;
  RenderThreads& operator=(const RenderThreads&) = delete;

  int count() const { return static_cast<int>(workers_.size()); }
  // Runs job on thread `index` and waits for it. Exceptions in the job end the process, as a
  // crash on a real render thread would; jobs here return codes.
  void Run(int index, const std::function<void()>& job);
  // Ends thread `index` and waits until it has gone, thread-exit work included.
  void End(int index);

 private:
  struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool busy = false;
    bool stop = false;
    std::thread thread;
  };
  static void Loop(Worker& w);
  void EndAll();

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace hostsim
