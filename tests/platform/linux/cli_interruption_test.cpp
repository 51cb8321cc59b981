// `numbrell render` and `numbrell texture` ended early: by a signal, or by a file that cannot grow
// (a full disk, here a file-size limit), or both. Whatever the ending, every file under a final name
// is a whole image and no temporary file is left by an ending the command sees.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/linux/numbrell_command.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class Interruption : public ScratchFolderTest {
 protected:
  std::string Scene(const std::string& json) const { return WriteFile("scene.json", json); }
};

// The names in the folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// frame_NNNN.png, with as many digits as the frame number needs past four.
bool IsFrameName(const std::string& name) {
  return name.size() >= 14 && name.rfind("frame_", 0) == 0 && name.ends_with(".png") &&
         std::all_of(name.begin() + 6, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// True when the file decodes whole to an image of the size.
bool IsWholeImage(const fs::path& file, int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  const bool whole = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                     cairo_image_surface_get_width(image) == width && cairo_image_surface_get_height(image) == height;
  cairo_surface_destroy(image);
  return whole;
}

// The number before " of " in "numbrell: N of M frames written".
// A shell script that starts `START numbrell render scene.json -o out --threads 2` in DIR in the
// background, runs SEND (shell commands naming the command's $pid) once frame 3 is written, then
// waits for it and prints "status N" and the command's standard error.
std::string StartThenSignal(const fs::path& dir, const std::string& start, const std::string& send) {
  return "cd " + dir.string() + " && { " + start + NUMBRELL_CLI_PATH +
         " render scene.json -o out --threads 2 >/dev/null 2>err.txt & pid=$!; "
         "while kill -0 $pid 2>/dev/null && [ ! -e out/frame_0003.png ]; do sleep 0.02; done; " +
         send + " wait $pid; echo \"status $?\"; cat err.txt; }";
}

// Whether the process has taken a stop signal: its handler, once it has recorded the first, hands
// all three back to their own action, so none is caught any more.
bool StopSignalTaken(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      return (caught & ((1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1)))) == 0;
    }
  return false;
}

// A command run to its end: its exit status (-1 when it had to be ended) and standard error.
struct HeldRun {
  int status = -1;
  std::string errors;
};

// Runs `numbrell ARGS` in DIR with its files limited to `fileSize` (as `ulimit -f` takes it) and
// sends it `signal` at a point it reaches for sure after its stop handling is set up and before it
// writes a file: its first use of fonts (the effect's warning text in a render, the host's text
// layers for a texture). Its font configuration is a FIFO, whose open it waits on until this opens
// it too; once the command has taken the signal, the configuration goes through (the system's
// own, included) and the command runs on. Every wait has a deadline.
HeldRun RunHeldAtFonts(const std::filesystem::path& dir, const std::string& args, const char* fileSize, int signal) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  const auto waitFor = [&](const auto& done) {  // each step taken once: one opens a descriptor
    for (;;) {
      if (done()) return true;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  const std::filesystem::path fonts = dir / "fonts.conf", errors = dir / "errors.txt";
  HeldRun run;
  if (::mkfifo(fonts.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
    return run;
  }
  const std::string line = "cd '" + dir.string() + "' && ulimit -f " + fileSize + " && exec env FONTCONFIG_FILE='" +
                           fonts.string() + "' " + NUMBRELL_CLI_PATH + " " + args + " >/dev/null 2>'" + errors.string() + "'";
  const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
  // The stop signals start with their own actions, whatever ran the tests (nohup, a background job).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn: " << std::strerror(spawned);
    return run;
  }
  int wait = 0;
  bool ended = false;
  const auto hasEnded = [&] { return ended || (ended = ::waitpid(pid, &wait, WNOHANG) == pid); };
  // Opens, without waiting, once the command has begun its own open to read.
  int writer = -1;
  if (!waitFor([&] { return hasEnded() || (writer = ::open(fonts.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }) ||
      writer < 0) {
    ADD_FAILURE() << "the command never read its font configuration";
  } else {
    ::kill(pid, signal);
    EXPECT_TRUE(waitFor([&] { return StopSignalTaken(pid); })) << "the command did not take the signal";
    const char* own = std::getenv("FONTCONFIG_FILE");
    const std::string config =
        std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n") +
        "<fontconfig><include>" + (own ? own : "/etc/fonts/fonts.conf") + "</include></fontconfig>\n";
    ::fcntl(writer, F_SETFL, 0);
    EXPECT_EQ(::write(writer, config.data(), config.size()), static_cast<ssize_t>(config.size()));
    ::close(writer);
  }
  if (!waitFor(hasEnded)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wait, 0);
    ADD_FAILURE() << "the command did not end";
  } else if (WIFEXITED(wait)) {
    run.status = WEXITSTATUS(wait);
  }
  std::stringstream text;
  text << std::ifstream(errors).rdbuf();
  run.errors = text.str();
  std::filesystem::remove(fonts);
  std::filesystem::remove(errors);
  return run;
}

int FramesWritten(const std::string& output) {
  const size_t at = output.find(" of ");
  const size_t start = output.rfind(' ', at == std::string::npos ? 0 : at - 1);
  return at == std::string::npos || start == std::string::npos ? -1 : std::atoi(output.c_str() + start + 1);
}

TEST_F(Interruption, ASignalEndsARenderWithWholeFramesACountAndTheSignalsStatus) {
  struct Case {
    const char* signal;
    int status;         // as the shell reports it
    bool commandSees;   // SIGKILL cannot be caught: only the frames are checked
  } cases[] = {{"INT", 130, true}, {"TERM", 143, true}, {"HUP", 129, true}, {"KILL", 137, false}};
  // Small frames without end: 432,000 of them, so the signal always comes mid-render.
  const std::string scene =
      Scene(R"({"composition": {"width": 48, "height": 16, "frameRate": 120, "duration": 3600}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    // A shell's background job starts with SIGINT ignored, which the command honours; env gives it
    // the default handling an interactive user's command has. The signal goes once frame 3 is there.
    const std::string script =
        StartThenSignal(dir, "env --default-signal=INT,TERM,HUP ", std::string("kill -") + c.signal + " $pid;");
    const CommandResult run = RunCommandLine(script + " 2>&1");
    EXPECT_NE(run.output.find("status " + std::to_string(c.status) + "\n"), std::string::npos) << run.output;

    int frames = 0;
    for (const std::string& name : Names(out)) {
      if (!IsFrameName(name)) {
        EXPECT_FALSE(c.commandSees) << "only frames are left: " << name;
        continue;
      }
      EXPECT_TRUE(IsWholeImage(out / name, 48, 16)) << name;
      ++frames;
    }
    EXPECT_GE(frames, 4);
    if (!c.commandSees) continue;
    EXPECT_NE(run.output.find(std::string("numbrell: stopped by SIG") + c.signal + "\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" of 432000 frames written to \"out\", no contact sheet\n"), std::string::npos) << run.output;
    EXPECT_EQ(FramesWritten(run.output), frames) << "the count says what is on disk: " << run.output;
    EXPECT_FALSE(fs::exists(out / "contact.png"));
  }
}

TEST_F(Interruption, ASecondStopSignalEndsARenderAtOnceAndOneIgnoredAtTheStartIsNoStop) {
  // The handling an interactive user's command starts with.
  constexpr const char* kDefaults = "env --default-signal=INT,TERM,HUP ";
  struct Case {
    const char* name;
    const char* start;    // how the command is started in the background
    const char* send;     // sent while the command is stopped, so that both are pending together
    std::vector<int> statuses;  // either may end it: which thread takes which is the kernel's choice
    bool stopsCleanly;
  } cases[] = {
      {"SIGINT and SIGTERM", kDefaults, "kill -INT $pid; kill -TERM $pid;", {130, 143}, false},
      {"SIGHUP and SIGINT", kDefaults, "kill -HUP $pid; kill -INT $pid;", {129, 130}, false},
      // A shell starts a background job with SIGINT ignored: only the SIGTERM counts.
      {"SIGINT ignored, then SIGTERM", "", "kill -INT $pid; kill -TERM $pid;", {143}, true},
  };
  const std::string scene =
      Scene(R"({"composition": {"width": 48, "height": 16, "frameRate": 120, "duration": 3600}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    const std::string script = StartThenSignal(dir, c.start, std::string("kill -STOP $pid; ") + c.send + " kill -CONT $pid;");
    const CommandResult run = RunCommandLine(script + " 2>&1");
    const size_t at = run.output.find("status ");
    const int status = at == std::string::npos ? -1 : std::atoi(run.output.c_str() + at + 7);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), status), c.statuses.end()) << run.output;
    EXPECT_EQ(run.output.find("numbrell: stopped by SIGTERM\n") != std::string::npos, c.stopsCleanly) << run.output;
    EXPECT_EQ(run.output.find("frames written") != std::string::npos, c.stopsCleanly) << run.output;
    for (const std::string& name : Names(out))
      EXPECT_TRUE(!IsFrameName(name) || IsWholeImage(out / name, 48, 16)) << name;
  }
}

TEST_F(Interruption, AWriteThatCannotGrowLeavesNoFileAndSaysWhy) {
  // Frames of 320 x 180 with the effect's warning text take about 13 kB as PNG, the texture grid
  // more: a file-size limit of 1 kB stops each write partway, as a full disk does.
  const std::string scene = Scene(R"({"composition": {"width": 320, "height": 180, "frameRate": 4, "duration": 1}})");
  struct Case {
    const char* args;
    const char* says;      // names the file and the system's reason
    const char* count;     // the count line, for a render
  } cases[] = {
      {"render scene.json --frames 0-2 --threads 1 -o out", "numbrell: \"out/frame_0000.png\": cannot write: File too large\n",
       "numbrell: 0 of 3 frames written to \"out\", no contact sheet\n"},
      {"texture out/grid.png", "numbrell: \"out/grid.png\": cannot write: File too large\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const CommandResult run = RunCommandLine("cd " + dir.string() + " && (ulimit -f 1 && exec " + NUMBRELL_CLI_PATH +
                                             " " + c.args + " 2>&1 >/dev/null)");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (c.count) {
      EXPECT_NE(run.output.find(c.count), std::string::npos) << run.output;
      EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 2) << run.output;
    } else {
      EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(Names(out), std::vector<std::string>{}) << "no part of a file, under any name";
  }
}

// A stop signal that comes before the texture is written: nothing is written, under any name, and
// the command ends with the signal's status.
TEST_F(Interruption, ATextureStoppedBeforeItsWriteWritesNothing) {
  struct Case {
    int signal;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const HeldRun run = RunHeldAtFonts(dir, "texture out/grid.png", "unlimited", c.signal);
    EXPECT_EQ(run.status, 128 + c.signal) << run.errors;
    EXPECT_EQ(run.errors, std::string("numbrell: stopped by ") + c.name + "; nothing written\n");
    EXPECT_EQ(Names(out), std::vector<std::string>{}) << "no texture, under any name";
  }
}

// A write that fails while a stop signal has come too is still a failure: its error, the count, and
// status 1, not the signal's, which would tell a script that the run stopped cleanly.
TEST_F(Interruption, AWriteThatFailsAfterAStopSignalEndsTheRenderWithTheFailuresStatus) {
  const std::string scene = Scene(R"({"composition": {"width": 320, "height": 180, "frameRate": 4, "duration": 1}})");
  const fs::path out = dir / "out";
  fs::create_directories(out);
  // Frames of about 13 kB against a limit of 1 kB: the first frame's write fails, once the signal
  // has come while that frame is drawn.
  const HeldRun run = RunHeldAtFonts(dir, "render scene.json --frames 0-2 --threads 1 -o out", "1", SIGTERM);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors,
            "numbrell: \"out/frame_0000.png\": cannot write: File too large\n"
            "numbrell: 0 of 3 frames written to \"out\", no contact sheet\n");
  EXPECT_EQ(Names(out), std::vector<std::string>{}) << "no part of a file, under any name";
}

}  // namespace
