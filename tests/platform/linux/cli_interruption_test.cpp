// `numbrell render` and `numbrell texture` ended early: by a signal, or by a file that cannot grow
// (a full disk, here a file-size limit). Whatever the ending, every file under a final name is a
// whole image and no temporary file is left by an ending the command sees.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace
