// `numbrell render` under hostile input: frame ranges, frames the effect cannot draw, a missing
// GL, folders and files that cannot be written, and thread counts.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "hostsim/world.h"
#include "tests/host_fixture.h"
#include "tests/platform/linux/numbrell_command.h"
#include "tests/scoped_env.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class RenderCommandRun : public ScratchFolderTest {
 protected:
  // Writes the JSON into the scratch folder under the given name and returns the path WriteFile
  // gives back; the tests below pass that path to the command.
  std::string Scene(const std::string& name, const std::string& json) const { return WriteFile(name, json); }

  // A tiny composition of four frames (0-3), without a texture: every frame shows the effect's warning.
  std::string TinyScene() const {
    // Four frames: 4 frames a second for 1 second, numbered 0-3, which is the bound the range
    // errors below quote.
    return Scene("tiny.json", R"({"composition": {"width": 48, "height": 16, "frameRate": 4, "duration": 1}})");
  }
};

// Counts '\n' characters; each message the command prints ends in one, so this is the number of
// lines it printed.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The largest frame side the effect draws with this GL, as the command reads it.
int MaxTextureSize() { return static_cast<int>(ProbeMaxTextureSize()); }

TEST_F(RenderCommandRun, ARangeOutsideTheCompositionIsOneErrorBeforeAnyFrame) {
  // Each value goes through the shell, so '' passes an empty argument and ' 1 - 1 ' one argument
  // with spaces. The rest are signs, hex, a reversed range, ranges past frame 3, and numbers at
  // and past the largest 32-bit signed int and far beyond it.
  struct Case {
    const char* frames;
    const char* says;
  } cases[] = {
      {"''", "nothing given: expected a frame range"},
      {"' 1 - 1 '", "\" 1 - 1 \": expected a frame range"},
      {"+0-+1", "\"+0-+1\": expected a frame range"},
      {"1-", "\"1-\": expected a frame range"},
      {"-1", "\"-1\": expected a frame range"},
      {"0x1-2", "\"0x1-2\": expected a frame range"},
      {"3-2", "\"3-2\" holds no frames"},
      {"0-4", "\"0-4\" goes past the composition's end: the composition has frames 0-3"},
      {"4-4", "goes past the composition's end"},
      {"0-999999999", "goes past the composition's end"},
      {"2147483647-2147483647", "goes past the composition's end"},
      {"2147483648-2147483648", "goes past the composition's end"},
      {"99999999999999999999999-99999999999999999999999", "goes past the composition's end"},
  };
  const std::string scene = TinyScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const fs::path out = dir / "out";
    const CommandResult run =
        RunNumbrell("render " + scene + " --frames " + c.frames + " -o " + out.string(), "2>&1 >/dev/null");
    EXPECT_NE(run.status, 0);
    // rfind at position 0 is a prefix test: the output must start with the --frames message, with
    // nothing printed before it.
    EXPECT_EQ(run.output.rfind("numbrell: --frames: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(Lines(run.output), 1) << run.output;
    // The output folder must not even be created when the range is refused.
    EXPECT_FALSE(fs::exists(out)) << "nothing written";
  }
  // The range is checked before the effect is set up: a scene whose controls only the effect can
  // judge, rendered without a display, still gets the range's error alone.
  const std::string badControl = Scene("control.json", R"({"composition": {"width": 48, "height": 16, "frameRate": 4,
      "duration": 1}, "parameters": {"No Such Control": 1}})");
  const ScopedEnv noDisplay("DISPLAY", nullptr);
  const CommandResult run = RunNumbrell("render " + badControl + " --frames 0-4 -o " + (dir / "out").string(), "2>&1 >/dev/null");
  EXPECT_NE(run.status, 0);
  // Compared whole, so neither a GL set-up message nor the unknown control's error may come along
  // with the range's error.
  EXPECT_EQ(run.output, "numbrell: --frames: \"0-4\" goes past the composition's end: the composition has frames 0-3\n");
}

TEST_F(RenderCommandRun, TheCompositionsFirstAndLastFramesRender) {
  const fs::path out = dir / "out";
  const CommandResult run = RunNumbrell("render " + TinyScene() + " --frames 0-3 -o " + out.string());
  ASSERT_EQ(run.status, 0) << run.output;
  // Frame 3 is the composition's last frame, and the contact sheet is written once the whole range
  // is done.
  for (const char* name : {"frame_0000.png", "frame_0003.png", "contact.png"}) EXPECT_TRUE(fs::exists(out / name)) << name;
}

TEST_F(RenderCommandRun, FramesLargerThanTheEffectCanDrawAreRefusedBeforeAnyWork) {
  const int limit = MaxTextureSize();
  ASSERT_GT(limit, 0);
  struct Case {
    int width, height;
  } cases[] = {{limit + 16, 64}, {64, limit + 1}, {30000, 30000}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    SCOPED_TRACE(size);
    const std::string scene = Scene("big.json", R"({"composition": {"width": )" + std::to_string(c.width) +
                                                    R"(, "height": )" + std::to_string(c.height) +
                                                    R"(, "frameRate": 1, "duration": 1}})");
    const fs::path out = dir / "out";
    const CommandResult run = RunNumbrell("render " + scene + " -o " + out.string(), "2>&1 >/dev/null");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("big.json\": composition: " + size), std::string::npos) << run.output;
    // The error must quote the GL's own limit, the same number ProbeMaxTextureSize gives here.
    EXPECT_NE(run.output.find("Max Texture Size " + std::to_string(limit)), std::string::npos) << run.output;
    EXPECT_EQ(Lines(run.output), 1) << run.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(RenderCommandRun, WithoutGLItSaysSoInsteadOfWritingBlankFrames) {
  const fs::path out = dir / "out";
  // With no display, the effect's set-up finds no GL, and the command must stop with one line
  // rather than write blank frames.
  const ScopedEnv noDisplay("DISPLAY", nullptr);
  const CommandResult run = RunNumbrell("render " + TinyScene() + " -o " + out.string(), "2>&1 >/dev/null");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("the effect found no OpenGL"), std::string::npos) << run.output;
  EXPECT_EQ(Lines(run.output), 1) << run.output;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCommandRun, AFrameTheEffectCouldNotDrawIsAFailure) {
  // A texture as tall as the GL allows passes the scene's check, but the Text mode's atlas stacks
  // a tenth of it once per character, far past the limit: the effect leaves the frame cleared and
  // says so in its message, as it must in a host.
  const int limit = MaxTextureSize();
  ASSERT_GT(limit, 0);
  // Ten pixels wide and exactly as tall as the limit, so the scene's size check lets it through.
  hostsim::World tall(10, limit, PF_PixelFormat_ARGB32);
  hostsim::WritePng(*tall, (dir / "tall.png").string());
  const std::string scene = Scene("tall.json", R"({"composition": {"width": 48, "height": 16, "frameRate": 4,
      "duration": 1}, "texture": "tall.png", "parameters": {"Mode": "Text"}, "textKeys": [{"frame": 0, "text": "A"}]})");
  const fs::path out = dir / "out";
  const CommandResult run = RunNumbrell("render " + scene + " --frames 0-0 -o " + out.string(), "2>&1 >/dev/null");
  EXPECT_NE(run.status, 0);
  // A tenth of the 10-pixel width is 1, hence "1x". The height is left open, and only the limit
  // quoted after it is matched.
  EXPECT_NE(run.output.find("frame 0: Numbrell error creating texture of size 1x"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(". Limit is " + std::to_string(limit)), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("0 of 1 frames written"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(out / "frame_0000.png")) << "no blank frame";
  EXPECT_FALSE(fs::exists(out / "contact.png"));
}

TEST_F(RenderCommandRun, AFrameWhoseTargetsCannotBeMadeIsAFailure) {
  // Within the size limit, yet the GL refuses a target: the four-sample column target of a large
  // frame, and the character atlas of a Text texture one pixel wide (a tenth of it is no pixel).
  hostsim::World one(1, 1, PF_PixelFormat_ARGB32), grid(100, 100, PF_PixelFormat_ARGB32);
  hostsim::WritePng(*one, (dir / "one.png").string());
  hostsim::WritePng(*grid, (dir / "grid.png").string());
  struct Case {
    const char* what;
    std::string json;
  } cases[] = {
      {"11586 x 11586", R"({"composition": {"width": 11586, "height": 11586, "frameRate": 1, "duration": 1},
          "texture": "grid.png"})"},
      {"a 1 x 1 Text texture", R"({"composition": {"width": 48, "height": 16, "frameRate": 4, "duration": 1},
          "texture": "one.png", "parameters": {"Mode": "Text"}, "textKeys": [{"frame": 0, "text": "A"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string scene = Scene("scene.json", c.json);
    const fs::path out = dir / "out";
    // Both streams are captured, because the GL's framebuffer line is matched together with the
    // command's own two lines.
    const CommandResult run = RunNumbrell("render " + scene + " --frames 0-0 -o " + out.string(), "2>&1");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Framebuffer Error - GL_FRAMEBUFFER_"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("numbrell: frame 0: the effect returned error 4 (out of memory)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("0 of 1 frames written"), std::string::npos) << run.output;
    // Exactly three lines, so nothing beyond the GL's line, the error and the count is printed for
    // the frame.
    EXPECT_EQ(Lines(run.output), 3) << "the GL's line, the error and the count: " << run.output;
    EXPECT_FALSE(fs::exists(out / "frame_0000.png")) << "no blank frame";
  }
}

TEST_F(RenderCommandRun, WhatCannotBeWrittenIsOneErrorNamingTheFile) {
  struct Case {
    const char* blocked;   // made a folder, so that no file of that name can be written
    const char* out;       // the -o folder, under the test's folder
    const char* names;     // the file the error names
    const char* written;   // the count line
  } cases[] = {
      {"out/frame_0001.png", "out", "frame_0001.png\": cannot write: Is a directory", "1 of 3 frames written"},
      {"out/contact.png", "out", "contact.png\": cannot write: Is a directory", "3 of 3 frames written"},
      {"", "tiny.json/out", "tiny.json/out\": cannot write frames there", nullptr},
  };
  const std::string scene = TinyScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    fs::remove_all(dir / "out");
    if (*c.blocked) fs::create_directories(dir / c.blocked);
    // With one thread, frames are written in order. A blocked frame_0001 means frame 0 is written
    // and the count reads "1 of 3". A blocked contact.png comes only after all three frames, so
    // the count reads "3 of 3".
    const CommandResult run = RunNumbrell(
        "render " + scene + " --frames 0-2 --threads 1 -o " + (dir / c.out).string(), "2>&1 >/dev/null");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.names), std::string::npos) << run.output;
    // "terminate" would appear if an exception escaped the command, for instance libstdc++'s
    // "terminate called after throwing"; the failure must instead be reported as an error.
    EXPECT_EQ(run.output.find("terminate"), std::string::npos) << run.output;
    if (c.written) {
      EXPECT_NE(run.output.find(c.written), std::string::npos) << run.output;
      EXPECT_EQ(Lines(run.output), 2) << "the error and the count: " << run.output;
    } else {
      EXPECT_EQ(Lines(run.output), 1) << run.output;
    }
    if (fs::exists(dir / c.out)) {
      // A leftover name starting with '.' is taken to be a temporary file; none may remain after a
      // failed write.
      for (const auto& entry : fs::directory_iterator(dir / c.out))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no temporary file: " << entry.path();
    }
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "frame_0002.png")) << "nothing written after the failure";
}

TEST_F(RenderCommandRun, AnOutputFolderThatCannotBeUsedIsNamedWithWhatIsWrong) {
  // The link points at a path that does not exist, so following it would create "nowhere"; the
  // check at the end makes sure that never happens.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "socket").string();
  // Keeps the path, with its terminating NUL, within sun_path before strcpy copies it.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // bind creates the socket's file at that path, which is the file the command then meets as its
  // output folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(sock);                                    // the socket's file stays
  fs::create_symlink("/dev/null", dir / "device");  // followed: a character device stands there
  const std::string scene = TinyScene();
  struct Case {
    std::string out;
    std::string says;  // after "numbrell: \"OUT\": cannot write frames there: "
  } cases[] = {
      {"dangling", "it is a link to \"" + (dir / "nowhere").string() + "\", which does not exist"},
      {"tiny.json", "it is a file, not a folder"},
      {"fifo", "it is a FIFO, not a folder"},
      {"socket", "it is a socket, not a folder"},
      {"device", "it is a character device, not a folder"},
      {"tiny.json/out", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const std::string out = (dir / c.out).string();
    const CommandResult run = RunNumbrell("render " + scene + " --frames 0-0 -o " + out, "2>&1 >/dev/null");
    // Compared whole: one line, naming the path as given, followed by what stands there.
    EXPECT_EQ(run.output, "numbrell: \"" + out + "\": cannot write frames there: " + c.says + "\n");
    EXPECT_NE(run.status, 0);
  }
  EXPECT_FALSE(fs::exists(dir / "nowhere")) << "nothing is made through the link";
}

TEST_F(RenderCommandRun, AFolderThatCannotBeWrittenIsRefusedBeforeAnyFrame) {
  const fs::path folder = dir / "kept";
  fs::create_directories(folder);
  const std::string render = std::string(NUMBRELL_CLI_PATH) + " render " + TinyScene() + " --frames 0-0 -o " + folder.string();
  std::string command, reason;
  if (::geteuid() != 0) {
    // Read and search are left but write is taken away, so the folder can be listed while no file
    // can be created in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    command = render;
    reason = "Permission denied";
  } else {
    // Permission bits do not stop root: the folder is made read-only by a mount, in a mount
    // namespace of the command's own, so that nothing outside it sees the mount.
    if (RunCommandLine("unshare --mount true 2>&1").status != 0) GTEST_SKIP() << "no mount namespace can be made here";
    // The folder is bind-mounted onto itself and then remounted read-only. exec makes the
    // command's own status the status of the shell.
    command = "unshare --mount sh -c 'mount --bind " + folder.string() + " " + folder.string() + " && mount -o remount,bind,ro " +
              folder.string() + " " + folder.string() + " && exec " + render + "'";
    reason = "Read-only file system";
  }
  const CommandResult run = RunCommandLine(command + " 2>&1 >/dev/null");
  // Write permission is given back before the checks, so the folder can be emptied again whatever
  // the outcome.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.output, "numbrell: \"" + folder.string() + "\": cannot write frames there: " + reason + "\n");
  // The refusal must come before any frame or temporary file is made in the folder.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(RenderCommandRun, TheTextureIsWrittenUnderTheLongestNameTheFolderTakes) {
  const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  // Four characters less than the longest name, to make room for ".png". With a NAME_MAX of 255,
  // that gives 251 t's plus ".png": a name exactly as long as the folder allows.
  const std::string name = std::string(static_cast<size_t>(most > 0 ? most : 255) - 4, 't') + ".png";
  const CommandResult run = RunNumbrell("texture " + (dir / name).string(), "2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // The folder must hold only this one entry, so no temporary file under another name is left
  // beside the texture.
  EXPECT_EQ(names, std::vector<std::string>{name}) << "the texture alone, under its own name";
}

TEST_F(RenderCommandRun, ThreadCountsBeyondWhatHelpsAreCutWithAWarning) {
  const fs::path out = dir / "out";
  const CommandResult run = RunNumbrell("render " + TinyScene() + " --frames 0-1 --threads 64 -o " + out.string(), "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 0) << run.output;
  // Asked for 64 threads, the command warns and uses 4, and the frames are still written.
  EXPECT_NE(run.output.find("warning: --threads 64: using 4"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(out / "frame_0001.png"));

  // Four is the most that is used as asked; one more is cut.
  for (const auto& [threads, warns] : {std::pair<int, bool>{4, false}, std::pair<int, bool>{5, true}}) {
    const std::string count = std::to_string(threads);
    const CommandResult edge =
        RunNumbrell("render " + TinyScene() + " --frames 0-0 --threads " + count + " -o " + (dir / ("t" + count)).string(),
                    "2>&1 >/dev/null");
    EXPECT_EQ(edge.status, 0) << edge.output;
    EXPECT_EQ(edge.output.find("warning: --threads " + count + ": using 4") != std::string::npos, warns) << edge.output;
    if (!warns) {
      EXPECT_EQ(edge.output.find("warning"), std::string::npos) << edge.output;
    }
  }

  // A thread count of 0 must be refused, even with no scene given.
  const CommandResult zero = RunNumbrell("render --threads 0", "2>&1 >/dev/null");
  EXPECT_NE(zero.status, 0);
  const CommandResult help = RunNumbrell("render --help");
  // The help text must state the same cap the warnings show.
  EXPECT_NE(help.output.find("more than 4 are cut to 4"), std::string::npos) << help.output;
}

}  // namespace
