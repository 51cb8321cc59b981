// The X display going away under a command: Ctrl-C to a render under a private X server (which
// the same Ctrl-C ends), an X server killed mid-render or while any command sets up its host, and
// a stop signal sent together with the loss all end the command within seconds, with one error
// naming the display and the status of the signal if one came, and leave only whole frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/file_io.h"
#include "hostsim/png_file.h"
#include "tests/scratch_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process started in a process group of its own, with DISPLAY set to `display` (or
// unset when empty) and its output going to `log`; killed with its group when still running at
// the end.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& display, const std::string& log,
        const std::function<void(posix_spawn_file_actions_t&)>& moreActions = nullptr, pid_t group = 0) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (moreActions) moreActions(actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The stop signals start with their own actions, whatever ran the tests (nohup, a background job).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, signal);
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, group);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !ended_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the child has ended, reaping it if so.
  bool Ended() {
    int status = 0;
    if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  // The wait status once the child has ended, or -1 after `limit`.
  int WaitAtMost(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Processes of the group that have not ended (a zombie waiting for its parent has).
int LiveProcessesInGroup(pid_t group) {
  int live = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid pgrp ...: the name may hold spaces, so read after its last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    long parent = 0, pgrp = 0;
    if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z') ++live;
  }
  return live;
}

std::string Read(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A private X server in a process group of its own, which logs each client's connection.
class PrivateServer {
 public:
  explicit PrivateServer(const std::filesystem::path& folder) : log_(folder / "xvfb.txt") {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The server writes the display number it chose to descriptor 3.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-audit", "4", "-screen", "0", "640x480x24", "-noreset",
                                 "-nolisten", "tcp"},
        "", log_.string(), [&](posix_spawn_file_actions_t& actions) { posix_spawn_file_actions_adddup2(&actions, fds[1], 3); });
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  // Empty when the server did not start.
  const std::string& display() const { return display_; }
  Child& process() { return *server_; }
  std::string Log() const { return Read(log_); }

  // Whether a process with that id made `count` connections to the server within `limit`.
  bool WaitForClientOf(pid_t pid, int count, std::chrono::seconds limit) const {
    const std::string mark = " pid=" + std::to_string(pid) + " )";
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      const std::string log = Log();
      int seen = 0;
      for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++seen;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  std::filesystem::path log_;
  std::unique_ptr<Child> server_;
  std::string display_;
};

// A display in front of a server, relayed by the test: the first connection (the command's own
// watch) is relayed whole; every later one is closed as it comes. With `goes`, the display goes at
// the second connection as a killed server goes, its listening socket first, then the connections
// it had: the first connection gets no answer from then on and is closed at its next request.
class RelayedDisplay {
 public:
  RelayedDisplay(const std::string& serverDisplay, bool goes) : goes_(goes) {
    if (pipe(stop_) != 0) return;
    // A free display number, in the abstract namespace where clients look first.
    for (int number = 500; number < 1000 && display_.empty(); ++number) {
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && !std::filesystem::exists(name) &&
          bind(fd, reinterpret_cast<sockaddr*>(&address), offsetof(sockaddr_un, sun_path) + 1 + name.size()) == 0 &&
          listen(fd, 8) == 0) {
        listener_ = fd;
        display_ = ":" + std::to_string(number);
      } else if (fd >= 0) {
        close(fd);
      }
    }
    server_ = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    if (!display_.empty()) relay_ = std::thread([this] { Relay(); });
  }
  ~RelayedDisplay() {
    if (stop_[1] >= 0) close(stop_[1]);
    if (relay_.joinable()) relay_.join();
    for (int fd : {listener_, stop_[0]})
      if (fd >= 0) close(fd);
  }
  RelayedDisplay(const RelayedDisplay&) = delete;
  RelayedDisplay& operator=(const RelayedDisplay&) = delete;

  // Empty when no display number was free.
  const std::string& display() const { return display_; }

 private:
  static int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }

  // Passes what one side has sent to the other; false when it has closed.
  static bool Pass(int from, int to) {
    char buffer[65536];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
    return true;
  }

  void Relay() {
    int client = -1, server = -1;
    bool gone = false;
    for (;;) {
      pollfd fds[] = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {client, POLLIN, 0}, {gone ? -1 : server, POLLIN, 0}};
      if (poll(fds, 4, -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        const int incoming = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0 && server < 0 && !gone) {
          client = incoming;
          server = ConnectTo(server_);
        } else {
          if (incoming >= 0) close(incoming);
          if (goes_ && !gone) {
            close(listener_);
            listener_ = -1;
            gone = true;
          }
        }
      }
      if (fds[2].revents && (gone || !Pass(client, server))) break;
      if (fds[3].revents && !Pass(server, client)) break;
    }
    for (int fd : {client, server})
      if (fd >= 0) close(fd);
  }

  bool goes_;
  int stop_[2] = {-1, -1};
  int listener_ = -1;
  std::string display_, server_;
  std::thread relay_;
};

class DisplayLoss : public ScratchFolderTest {
 protected:
  std::filesystem::path out() const { return dir / "frames"; }
  std::filesystem::path log() const { return dir / "log.txt"; }
  std::vector<std::string> Render() const {
    return {NUMBRELL_CLI_PATH, "render", NUMBRELL_SOURCE_DIR "/examples/default.json", "--threads", "2",
            "-o", out().string()};
  }
  // Every frame on disk decodes whole.
  void ExpectOnlyWholeFrames() const {
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("frame_", 0) != 0) continue;
      ++frames;
      try {
        cairo_surface_destroy(hostsim::ReadPng(entry.path().string()));
      } catch (const hostsim::FileError& e) {
        ADD_FAILURE() << name << ": " << e.what();
      }
    }
    EXPECT_GE(frames, 1);
  }
};

TEST_F(DisplayLoss, CtrlCUnderAPrivateDisplayEndsTheRenderWith130) {
  // No display of its own: scripts/with-display starts a private X server in the same process
  // group, which the Ctrl-C ends too.
  std::vector<std::string> argv = {"bash", NUMBRELL_SOURCE_DIR "/scripts/with-display"};
  for (const std::string& a : Render()) argv.push_back(a);
  Child child(argv, "", log().string());
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(WaitForFile(out() / "frame_0000.png", std::chrono::seconds(120))) << Read(log());
  kill(-child.pid(), SIGINT);
  const int status = child.WaitAtMost(std::chrono::seconds(30));
  const std::string text = Read(log());
  ASSERT_NE(status, -1) << "the render did not end after Ctrl-C\n" << text;
  // The shell that runs the private server ends as Ctrl-C ends a shell: a shell above reports 130.
  EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 130) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT))
      << status << "\n" << text;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (LiveProcessesInGroup(child.pid()) > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(LiveProcessesInGroup(child.pid()), 0) << "a process of the run outlived it";
  ExpectOnlyWholeFrames();
}

TEST_F(DisplayLoss, AnXServerKilledMidRenderEndsItWithAnErrorNamingTheDisplay) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The server writes the display number it chose to descriptor 3.
  Child server({"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"}, "",
               (dir / "xvfb.txt").string(), [&](posix_spawn_file_actions_t& actions) {
                 posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
               });
  close(pipeFds[1]);
  std::string number;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  ASSERT_FALSE(number.empty()) << Read(dir / "xvfb.txt");
  const std::string display = ":" + number;

  Child child(Render(), display, log().string());
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(WaitForFile(out() / "frame_0000.png", std::chrono::seconds(120))) << Read(log());
  kill(server.pid(), SIGKILL);
  ASSERT_NE(server.WaitAtMost(std::chrono::seconds(10)), -1);
  const int status = child.WaitAtMost(std::chrono::seconds(30));
  const std::string text = Read(log());
  ASSERT_NE(status, -1) << "the render did not end when its display went\n" << text;
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 1) << text;
  const std::string error = "numbrell: lost the X display " + display;
  EXPECT_NE(text.find(error), std::string::npos) << text;
  EXPECT_EQ(text.find(error), text.rfind(error)) << "one error only\n" << text;
  ExpectOnlyWholeFrames();
}

TEST_F(DisplayLoss, ADisplayLostWhileACommandSetsUpEndsItWithTheErrorNeverACrash) {
  // The host's set-up opens the display and makes its GL contexts; the GL library does not check
  // every reply, so a server that goes meanwhile must be met by the command's own watch first.
  const std::string scene = NUMBRELL_SOURCE_DIR "/examples/default.json";
  const std::vector<std::vector<std::string>> commands = {
      {"about"},
      {"controls", scene},
      {"gl-info"},
      {"texture", (dir / "texture.png").string()},
      {"render", scene, "--frames", "0-0", "-o", out().string()},
  };
  // After the host's first connection (the command's own watch has connected before it): at once,
  // and later during the effect's global set-up.
  const int delaysMs[] = {0, 20, 60, 150};
  for (const auto& args : commands) {
    int lossesMet = 0;
    for (int delay : delaysMs) {
      SCOPED_TRACE(args[0] + ", " + std::to_string(delay) + " ms");
      PrivateServer server(dir);
      ASSERT_FALSE(server.display().empty()) << server.Log();
      std::vector<std::string> argv = {NUMBRELL_CLI_PATH};
      argv.insert(argv.end(), args.begin(), args.end());
      Child child(argv, server.display(), log().string());
      ASSERT_GT(child.pid(), 0);
      ASSERT_TRUE(server.WaitForClientOf(child.pid(), 2, std::chrono::seconds(30))) << Read(log()) << server.Log();
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      kill(server.process().pid(), SIGKILL);
      ASSERT_NE(server.process().WaitAtMost(std::chrono::seconds(10)), -1);
      const int status = child.WaitAtMost(std::chrono::seconds(30));
      const std::string text = Read(log());
      ASSERT_NE(status, -1) << "the command did not end when its display went\n" << text;
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << text;
      // A quick command may be done before the later kills: then it has simply succeeded.
      if (WEXITSTATUS(status) == 0 && text.find("lost the X display") == std::string::npos) continue;
      ++lossesMet;
      EXPECT_EQ(WEXITSTATUS(status), 1) << text;
      const std::string error = "numbrell: lost the X display " + server.display() + ";";
      EXPECT_NE(text.find(error), std::string::npos) << text;
      EXPECT_EQ(text.find(error), text.rfind(error)) << "one error only\n" << text;
    }
    EXPECT_GT(lossesMet, 0) << args[0] << " finished before every loss: none was tried";
  }
}

// The effect finds no GL when its connection is refused. If the display is going, its listening
// socket closed before the command's own connection, the loss is the one error, not "no OpenGL".
TEST_F(DisplayLoss, ADisplayGoingAsTheEffectLooksForGLIsTheOneErrorNotNoGL) {
  PrivateServer server(dir);
  ASSERT_FALSE(server.display().empty()) << server.Log();
  const std::string scene = NUMBRELL_SOURCE_DIR "/examples/default.json";
  struct Case {
    const char* command;
    bool goes;
    const char* says;
  } cases[] = {
      {"gl-info", true, "numbrell: lost the X display :"},
      {"render", true, "numbrell: lost the X display :"},
      // A display that stays but takes no more connections is no GL.
      {"gl-info", false, "numbrell: the effect found no OpenGL at set-up"},
      {"render", false, "numbrell: the effect found no OpenGL at set-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.goes ? ", the display goes" : ", the display stays"));
    RelayedDisplay relay(server.display(), c.goes);
    ASSERT_FALSE(relay.display().empty());
    std::vector<std::string> argv = {NUMBRELL_CLI_PATH, c.command};
    if (std::string(c.command) == "render") argv.insert(argv.end(), {scene, "--frames", "0-0", "-o", out().string()});
    Child child(argv, relay.display(), log().string());
    ASSERT_GT(child.pid(), 0);
    const int status = child.WaitAtMost(std::chrono::seconds(60));
    const std::string text = Read(log());
    ASSERT_NE(status, -1) << "the command did not end\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_EQ(text.find("numbrell: "), text.find(c.says)) << text;
    EXPECT_EQ(text.find("numbrell: "), text.rfind("numbrell: ")) << "one error only\n" << text;
    EXPECT_FALSE(std::filesystem::exists(out()));
  }
}

TEST_F(DisplayLoss, AStopSignalSentWithTheLossGivesTheSignalsStatus) {
  // One signal to a group that holds the command and its X server, as Ctrl-C reaches both: the
  // loss and the signal arrive together, in either order, and the signal's status wins.
  struct Case {
    const char* command;
    int signal;
    bool midRender;  // sent once a frame is written; else during the host's set-up
  } cases[] = {
      {"render", SIGINT, true},  {"render", SIGTERM, true}, {"render", SIGHUP, true}, {"render", SIGINT, false},
      {"controls", SIGINT, false}, {"render", SIGINT, true}, {"render", SIGTERM, true}, {"render", SIGINT, true},
      {"controls", SIGTERM, false}, {"render", SIGHUP, true}, {"render", SIGINT, true}, {"render", SIGTERM, false},
  };
  // Small frames without end, so that the signal always comes mid-render or before.
  const std::string scene =
      WriteFile("scene.json", R"({"composition": {"width": 48, "height": 16, "frameRate": 120, "duration": 3600}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + strsignal(c.signal) + (c.midRender ? " mid-render" : " at set-up"));
    std::filesystem::remove_all(out());
    PrivateServer server(dir);
    ASSERT_FALSE(server.display().empty()) << server.Log();
    const pid_t group = server.process().pid();
    std::vector<std::string> argv = {NUMBRELL_CLI_PATH, c.command, scene};
    if (std::string(c.command) == "render") argv.insert(argv.end(), {"--threads", "2", "-o", out().string()});
    Child child(argv, server.display(), log().string(), nullptr, group);
    ASSERT_GT(child.pid(), 0);
    if (c.midRender) {
      ASSERT_TRUE(WaitForFile(out() / "frame_0000.png", std::chrono::seconds(120))) << Read(log());
    } else {
      ASSERT_TRUE(server.WaitForClientOf(child.pid(), 2, std::chrono::seconds(60))) << Read(log());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(child.Ended()) << Read(log());
    kill(-group, c.signal);
    const int status = child.WaitAtMost(std::chrono::seconds(30));
    const std::string text = Read(log());
    ASSERT_NE(status, -1) << "the command did not end\n" << text;
    // A command that does not stop at a safe point takes the signal's own action.
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) ||
                (WIFSIGNALED(status) && WTERMSIG(status) == c.signal && std::string(c.command) != "render"))
        << (WIFEXITED(status) ? "exit status " : "signal ") << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status))
        << "\n" << text;
  }
}

}  // namespace
