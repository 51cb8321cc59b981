/*
 * Each worker owns a mutex, a condition variable, a job slot and busy and stop flags. Loop waits
 * until busy or stop is set, runs the job with the lock released, then clears busy and notifies.
 * Run stores one job and blocks until busy is cleared. End sets stop and joins the thread.
 */
#include "hostsim/render_threads.h"

#include <stdexcept>

namespace hostsim {

RenderThreads::RenderThreads(int count) {
  try {
    for (int i = 0; i < count; ++i) {
      workers_.push_back(std::make_unique<Worker>());
      Worker& w = *workers_.back();
      // The reference stays valid because each Worker lives on the heap behind its unique_ptr.
      w.thread = std::thread([&w] { Loop(w); });
    }
  } catch (...) {
    // Threads already running would end the process if left unjoined.
    EndAll();
    throw;
  }
}

RenderThreads::~RenderThreads() { EndAll(); }

void RenderThreads::EndAll() {
  for (int i = 0; i < count(); ++i) End(i);
}

void RenderThreads::Loop(Worker& w) {
  std::unique_lock<std::mutex> lock(w.mutex);
  for (;;) {
    w.wake.wait(lock, [&] { return w.busy || w.stop; });
    if (w.busy) {
      lock.unlock();
      w.job();
      lock.lock();
      w.busy = false;
      w.wake.notify_all();
      continue;
    }
    return;
  }
}

void RenderThreads::Run(int index, const std::function<void()>& job) {
  if (index < 0 || index >= count()) throw std::out_of_range("no such render thread");
  Worker& w = *workers_[static_cast<size_t>(index)];
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.stop) throw std::logic_error("the render thread has ended");
  w.job = job;
  w.busy = true;
  w.wake.notify_all();
  w.wake.wait(lock, [&] { return !w.busy; });
}

void RenderThreads::End(int index) {
  Worker& w = *workers_.at(static_cast<size_t>(index));
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    // An already-joined thread returns here, so End may be called again and EndAll can follow
    // earlier End calls.
    if (!w.thread.joinable()) return;
    w.stop = true;
    w.wake.notify_all();
  }
  w.thread.join();
}

}  // namespace hostsim
