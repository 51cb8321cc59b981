// The checks that keep the host's file reads and writes safe from what stands at a path, each made
// to matter: a file that says no size, something else at the destination, a name already taken
// where the temporary file goes, a regular file swapped for a FIFO between the check and the open;
// and a folder whose path leaves little room, where the temporary name must fit as the final does.
// A refusal keeps nothing open: a host runs for hours, and a descriptor lost at each would run out.
// Linux only: FIFOs, sockets and the system's path limit.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/linux/file_open_hook.h"
#include "hostsim/file_io.h"
#include "hostsim/world.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The process's descriptors open on the folder or on anything in it, as "N -> what".
std::vector<std::string> DescriptorsOn(const fs::path& folder) {
  std::vector<std::string> open;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && (target == folder.string() || target.rfind(folder.string() + '/', 0) == 0))
      open.push_back(entry.path().filename().string() + " -> " + target);
  }
  return open;
}

class FileChecks : public ScratchFolderTest {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileChecks, AFileWhoseSizeTheSystemDoesNotSayIsStillHeldToTheLimitWhileRead) {
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/maps", &st), 0);
  ASSERT_EQ(st.st_size, 0) << "the system says no size for it";
  try {
    const std::string text = hostsim::ReadRegularFile("/proc/self/maps", 64);
    ADD_FAILURE() << "read " << text.size() << " bytes";
  } catch (const hostsim::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"/proc/self/maps\": "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(" bytes is more than the 6.104e-05 MiB a file of this kind may hold"),
              std::string::npos)
        << e.what();
  }
}

// What stands at the destination stays as it was, and the write says what it is.
TEST_F(FileChecks, SomethingThatIsNotARegularFileAtTheDestinationIsLeftAndNamed) {
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "socket.png").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  fs::create_symlink("/dev/null", dir / "device.png");  // followed: a character device stands there
  struct Case {
    const char* name;
    const char* kind;
    fs::file_type type;  // of what stands there, after the write as before
  } cases[] = {{"fifo.png", "a FIFO", fs::file_type::fifo},
               {"socket.png", "a socket", fs::file_type::socket},
               {"device.png", "a character device", fs::file_type::symlink}};
  const std::vector<std::string> before = Names();
  const hostsim::World image(8, 8, PF_PixelFormat_ARGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    try {
      hostsim::WritePng(*image, path);
      ADD_FAILURE() << "no error";
    } catch (const hostsim::FileError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + path + "\": cannot write: it is " + c.kind);
    }
    EXPECT_EQ(fs::symlink_status(dir / c.name).type(), c.type);
    EXPECT_EQ(Names(), before) << "no temporary file left, nothing replaced";
    EXPECT_EQ(DescriptorsOn(dir), std::vector<std::string>{}) << "the folder is closed";
  }
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

// A file left by a run that was killed, or a link planted where the temporary file is about to be
// made, is passed over: never truncated, written into or followed.
TEST_F(FileChecks, WhateverHasTheTemporaryNameIsPassedOverNeverWrittenThrough) {
  const std::string victim = (dir / "victim").string();
  struct Case {
    const char* what;
    bool link;  // else a stale file of the same name
  } cases[] = {{"a planted link", true}, {"a stale temporary file", false}};
  const hostsim::World image(8, 8, PF_PixelFormat_ARGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "not to be touched";
    std::string planted;
    {
      const ScopedOpenHook hook(OpenKind::CREATE, [&](const char* name) {
        planted = name;
        if (c.link)
          fs::create_symlink(victim, dir / name);
        else
          std::ofstream(dir / name) << "a stale temporary file";
      });
      hostsim::WritePng(*image, (dir / "frame_0000.png").string());
      ASSERT_TRUE(hook.reached());
    }
    ASSERT_EQ(planted.rfind(".frame_0000.png.", 0), 0u) << planted;
    EXPECT_EQ(Bytes(victim), "not to be touched");
    EXPECT_EQ(fs::symlink_status(dir / "frame_0000.png").type(), fs::file_type::regular);
    EXPECT_EQ(Bytes(dir / "frame_0000.png").substr(1, 3), "PNG");
    ASSERT_EQ(fs::symlink_status(dir / planted).type(), c.link ? fs::file_type::symlink : fs::file_type::regular)
        << "what had the name is still there";
    if (!c.link) {
      EXPECT_EQ(Bytes(dir / planted), "a stale temporary file");
    }
    fs::remove(dir / planted);
    fs::remove(dir / "frame_0000.png");
  }
}

// The kind is checked before the open and again on what was opened: a FIFO that took the regular
// file's place for the open, and gave it back after, is refused.
TEST_F(FileChecks, AFileSwappedForAFifoBetweenTheCheckAndTheOpenIsRefused) {
  const fs::path file = dir / "scene.json";
  std::ofstream(file) << "{}";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a read would see nothing
  std::ofstream(dir / "regular") << "{}";
  const ScopedOpenHook hook(OpenKind::READ, [&](const char*) { fs::rename(dir / "fifo", file); },
                            [&] { fs::rename(dir / "regular", file); });
  try {
    const std::string text = hostsim::ReadRegularFile(file.string(), 1024);
    ADD_FAILURE() << "read \"" << text << "\" from the FIFO";
  } catch (const hostsim::FileError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + file.string() + "\": not a regular file but a FIFO");
  }
  EXPECT_TRUE(hook.reached());
  EXPECT_EQ(DescriptorsOn(dir), std::vector<std::string>{}) << "what was opened is closed";
}

// Made and renamed within the folder, the temporary file's longer name costs nothing of the
// path's limit: a file whose path just fits is written.
TEST_F(FileChecks, AFileWhosePathJustFitsIsWrittenThoughItsTemporaryNameIsLonger) {
  const std::string name = "frame_0000.png";
  const size_t folderLength = PATH_MAX - 2 - name.size();  // the path and its NUL fill PATH_MAX
  fs::path folder = dir;
  while (folder.string().size() < folderLength) {
    const size_t room = folderLength - folder.string().size() - 1;  // after the separator
    folder /= std::string(room > 200 ? std::min<size_t>(200, room - 2) : room, 'd');  // names under 255
  }
  ASSERT_EQ(folder.string().size(), folderLength);
  fs::create_directories(folder);
  const std::string path = (folder / name).string();
  ASSERT_EQ(path.size() + 1, size_t{PATH_MAX});
  const hostsim::World image(8, 8, PF_PixelFormat_ARGB32);
  EXPECT_NO_THROW(hostsim::WritePng(*image, path));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{name});
}

}  // namespace
