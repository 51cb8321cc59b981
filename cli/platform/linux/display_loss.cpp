#include "cli/platform/display_loss.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <iterator>
#include <thread>

#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Long enough for the watcher's own connection to meet a loss that another thread met first.
constexpr int kWaitForWatcherMs = 3000;

// The faults the GL library may meet on a reply that never came.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
// A fault this long after the server went shows the loss on the watcher's connection.
constexpr int kLossShowsMs = 200;

// Who writes the command's last line: the loss's handler, or the command with an error of its own
// that the loss may have caused. Whichever comes first is the only one.
enum LastLine : int {
  LAST_LINE_NONE,
  LAST_LINE_LOSS,
  LAST_LINE_COMMAND_WRITING,
  LAST_LINE_COMMAND_WRITTEN,
};
std::atomic<int> gLastLine{LAST_LINE_NONE};
std::atomic<int> gCommandStatus{1};
std::atomic<bool> gWatching{false};
std::atomic<int> gWatchedSocket{-1};
std::atomic<Display*> gWatchedDisplay{nullptr};
thread_local bool tIsWatcher = false;
struct sigaction gEarlierFault[std::size(kFaults)];

// Until the watcher has taken the report, at most kWaitForWatcherMs.
void WaitForTheWatcher() {
  for (int ms = 0; ms < kWaitForWatcherMs && gLastLine == LAST_LINE_NONE; ms += 10) {
    const timespec tenMs{0, 10'000'000};
    nanosleep(&tenMs, nullptr);
  }
}

// Time for the watcher, which has seen the loss or soon will, to end the process.
void WaitForTheEnd() {
  const timespec wait{kWaitForWatcherMs / 1000, 0};
  nanosleep(&wait, nullptr);
}

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

// The stop signal that came with the loss: the one recorded, else one sent but not yet taken that
// the process does not ignore. Final only once no thread can take a stop signal meanwhile.
int StopWithTheLoss() {
  if (const int signal = StopSignals::Received()) return signal;
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int signal : kStopSignals) {
    struct sigaction now {};
    if (sigismember(&pending, signal) == 1 && sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
      return signal;
  }
  return 0;
}

int DisplayLost(Display* display) {
  const sigset_t stops = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // Only the watcher takes stop signals, so only there is a signal either recorded or still
  // pending once this thread blocks them: the watcher decides. Its connection meets the same loss;
  // if it does not (this connection alone was cut), this thread reports it after a while. A thread
  // that met the loss on the watched connection itself (asking it before a final error) decides at
  // once: the watcher waits for that connection while this handler runs.
  if (gWatching && !tIsWatcher && display != gWatchedDisplay) WaitForTheWatcher();
  // Each render thread has a connection of its own and may meet the loss at the same moment.
  int none = LAST_LINE_NONE;
  if (gLastLine.compare_exchange_strong(none, LAST_LINE_LOSS)) {
    const int signal = StopWithTheLoss();
    std::fprintf(stderr, "numbrell: lost the X display %s; the frames already written are whole\n",
                 DisplayString(display));
    std::fflush(stderr);
    _exit(signal ? StopSignals::ExitStatus(signal) : 1);
  }
  // The command's own error came first and is its last line; its status is the command's.
  for (const timespec tenMs{0, 10'000'000}; gLastLine == LAST_LINE_COMMAND_WRITING;) nanosleep(&tenMs, nullptr);
  if (gLastLine == LAST_LINE_COMMAND_WRITTEN) _exit(gCommandStatus);
  for (;;) pause();
}

// A fault on another thread while the server goes is the loss too: the GL library does not check
// every reply, and a connection that ends under it is not always passed to the loss handler. The
// watcher reports it and ends the process; any other fault, or one that outlasts the wait, takes
// its earlier handling once this returns (the faulting instruction runs again). poll, nanosleep,
// sigaction and raise are async-signal-safe.
extern "C" void FaultWhileWatching(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  pollfd watched{gWatchedSocket.load(), POLLRDHUP, 0};
  if (!tIsWatcher && (gLastLine == LAST_LINE_LOSS || (poll(&watched, 1, kLossShowsMs) == 1 &&
                                                      (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)))
    WaitForTheEnd();
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    if (kFaults[i] == signal) sigaction(signal, &gEarlierFault[i], nullptr);
  // One sent by kill or raise does not come again by itself.
  if (info->si_code <= 0) raise(signal);
  errno = savedErrno;
}

}  // namespace

void EndOnLostDisplay() { XSetIOErrorHandler(&DisplayLost); }

void WatchDisplay() {
  // The command asks the watched connection from its own thread while the watcher waits on it.
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // Every thread made from here on, the GL driver's among them, starts with the stop signals
  // blocked; the watcher alone takes them.
  const sigset_t stops = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // A write to a server that has gone would end the process by SIGPIPE before the loss handler
  // could say so; the command's own writes report a failed write themselves.
  std::signal(SIGPIPE, SIG_IGN);
  gWatchedSocket = ConnectionNumber(display);
  gWatchedDisplay = display;
  gWatching = true;
  struct sigaction onFault {};
  onFault.sa_sigaction = &FaultWhileWatching;
  onFault.sa_flags = SA_SIGINFO;
  sigemptyset(&onFault.sa_mask);
  for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &onFault, &gEarlierFault[i]);
  // No event is ever asked for: the wait ends only in the loss handler, when the server goes.
  std::thread([display, stops] {
    tIsWatcher = true;
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    for (XEvent event;;) XNextEvent(display, &event);
  }).detach();
}

int FinalErrorUnlessDisplayLost(const std::string& line, int status) {
  // The effect's connection may have been refused by a server that is going: its listening socket
  // closes before the connections it had. A server that has gone answers nothing, and the loss is
  // met here on the watched connection, whose handler ends the command.
  if (Display* watched = gWatchedDisplay) XSync(watched, False);
  std::cout.flush();
  std::fflush(stdout);
  int none = LAST_LINE_NONE;
  if (!gLastLine.compare_exchange_strong(none, LAST_LINE_COMMAND_WRITING)) {
    for (;;) pause();  // the loss's handler is writing its line, and ends the process
  }
  gCommandStatus = status;
  std::cerr << line << "\n" << std::flush;
  gLastLine = LAST_LINE_COMMAND_WRITTEN;
  return status;
}

}  // namespace numbrell_cli
