/*
 * Keeps a fixed set of workers fed from one queue guarded by mutex_. Submit appends and wakes one
 * worker, each worker waits on wake_ and runs its job outside the lock, and Stop sets stopping_,
 * wakes all and joins them. A worker leaves only when stopping and the queue is empty, so jobs
 * queued before destruction still run. RunAll turns count indices into at most size() jobs and
 * blocks until each has finished.
 */
#include "hostsim/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

namespace hostsim {

ThreadPool::ThreadPool(int threads, const char* kind) {
  // Zero or a negative count still starts one thread.
  const int count = std::max(1, threads);
  threads_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    try {
      threads_.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error& e) {
      // The threads already running would end the process if left unjoined.
      Stop();
      throw std::system_error(e.code(), "cannot start " + std::string(kind) + " " + std::to_string(i + 1) + " of " +
                                            std::to_string(count));
    } catch (...) {
      Stop();
      throw;
    }
  }
}

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ThreadPool::Submit(std::function<void(int)> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ThreadPool::RunAll(int count, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  std::atomic<int> next{0};
  std::mutex doneMutex;
  std::condition_variable doneCv;
  int running = std::min(count, size());
  for (int w = running; w > 0; --w)
    Submit([&](int thread) {
      // Indices come from a shared counter, so with count 5 and 2 jobs each index runs exactly
      // once, on whichever thread takes it.
      for (int i = next++; i < count; i = next++) fn(thread, i);
      std::lock_guard<std::mutex> lock(doneMutex);
      if (--running == 0) doneCv.notify_all();
    });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneCv.wait(lock, [&] { return running == 0; });
}

void ThreadPool::Work(int index) {
  for (;;) {
    std::function<void(int)> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(index);
  }
}

}  // namespace hostsim
