#include "cli/render_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>

#include "cli/command_output.h"
#include "cli/contact_sheet.h"
#include "cli/host_error_text.h"
#include "cli/platform/display_loss.h"
#include "cli/platform/folder_refusal.h"
#include "cli/platform/gl_display.h"
#include "cli/platform/process_io.h"
#include "cli/stop_signals.h"
#include "hostsim/host.h"
#include "hostsim/platform/file_calls.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scene/frame_range.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/shown_text.h"
#include "hostsim/utf8_path.h"

namespace numbrell_cli {
namespace {

void DrawProgress(int done, int total) {
  constexpr int kWidth = 40;
  const int filled = total ? done * kWidth / total : kWidth;
  std::fprintf(stderr, "\r[%s%s] %d/%d frames", std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, total);
  if (done == total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

std::string FrameFile(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04d.png", frame);
  return name;
}

// What stands where a folder was asked for, in the words the host names it with when it reads files.
std::string WhatStandsThere(const std::string& path) {
  hostsim::file_calls::FileKind kind;
  const bool named = !hostsim::file_calls::KindOf(path, &kind) && !kind.regular && kind.words.rfind("a ", 0) == 0;
  return named ? kind.words : "a file";
}

// Why the folder cannot take the frames; empty when it can (it is made when missing).
std::string CannotWriteTo(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path folder = hostsim::PathFromUtf8(dir);
  std::error_code ec;
  // The system's own words for these ("File exists") would not say what is wrong.
  if (fs::is_symlink(fs::symlink_status(folder, ec)) && !fs::exists(folder, ec))
    return "it is a link to " + hostsim::QuotedPath(hostsim::Utf8Of(fs::read_symlink(folder, ec))) +
           ", which does not exist";
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return "it is " + WhatStandsThere(dir) + ", not a folder";
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  return FolderRefusal(dir);
}

}  // namespace

int RunRender(const RenderOptions& options) {
  const StopSignals stopSignals;
  const std::string scenePath = options.scene.empty() ? DefaultScenePath() : options.scene;
  // The file and the arguments first: refusing them needs neither the effect nor its GL.
  hostsim::SceneFile file;
  try {
    file = hostsim::ReadSceneFile(scenePath);
  } catch (const hostsim::SceneError& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  int first = file.firstFrame, last = file.lastFrame;
  if (options.frames) {
    std::string why;
    const std::optional<hostsim::FrameRange> range = hostsim::ParseFrameRange(*options.frames, file.compositionLastFrame, &why);
    if (!range) {
      std::cerr << "numbrell: --frames: " << why << "\n";
      return 2;
    }
    first = range->first, last = range->last;
  }
  int threads = options.threads;
  if (threads > kMostUsefulRenderThreads) {
    std::cerr << "numbrell: warning: --threads " << threads << ": using " << kMostUsefulRenderThreads
              << " (the effect renders one frame at a time; more threads only cost memory)\n";
    threads = kMostUsefulRenderThreads;
  }

  hostsim::Host host;
  hostsim::Scene scene;
  try {
    scene = hostsim::BuildScene(host, file);
  } catch (const hostsim::SceneError& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  for (const std::string& w : scene.warnings) std::cerr << "numbrell: warning: " << w << "\n";

  // Frames the effect cannot draw would come out blank: refuse them before any work.
  const long limit = hostsim::MaxTextureSize(*scene.instance);
  // Unless the display went meanwhile, which is then the one error.
  if (limit <= 0)
    return FinalErrorUnlessDisplayLost("numbrell: the effect found no OpenGL at set-up (" + GLPlace() +
                                           "), so every frame would be blank; " + GLRemedy("render ..."),
                                       1);
  if (scene.comp->width > limit || scene.comp->height > limit) {
    std::cerr << "numbrell: " << hostsim::QuotedPath(scenePath) << ": composition: " << scene.comp->width << " x "
              << scene.comp->height << " is larger than the effect can draw with this OpenGL (Max Texture Size " << limit << ")\n";
    return 1;
  }
  if (const std::string why = CannotWriteTo(options.outDir); !why.empty()) {
    std::cerr << "numbrell: " << hostsim::QuotedPath(options.outDir) << ": cannot write frames there: " << why << "\n";
    return 1;
  }

  const int count = last - first + 1;
  const bool terminal = StandardErrorIsATerminal();
  ContactSheet sheet(count, scene.comp->width, scene.comp->height);
  std::mutex mutex;
  std::string failure;  // the first; no frame is written after it
  int written = 0;
  if (terminal) DrawProgress(0, count);
  // Frames go to the host a few at a time, so that nothing held grows with the range; a stop signal
  // lets the frames already sent finish and be written, and sends no more.
  const int batch = 4 * threads;
  for (int start = first; start <= last && failure.empty() && !StopSignals::Received(); start += batch) {
    std::vector<hostsim::FrameRequest> requests(static_cast<size_t>(std::min(batch, last - start + 1)));
    for (size_t i = 0; i < requests.size(); ++i) {
      requests[i].frame = start + static_cast<int>(i);
      requests[i].bpc = options.bpc;
    }
    try {
      host.RenderFrames(*scene.instance, requests, threads, [&](size_t i, hostsim::FrameResult& result) {
        const int frame = start + static_cast<int>(i);
        const std::string at = "frame " + std::to_string(frame) + ": ";
        std::string problem;
        if (result.preRenderErr || result.renderErr) {
          problem = at + "the effect returned " + HostErrorText(result.preRenderErr ? result.preRenderErr : result.renderErr);
          if (!result.returnMsg.empty()) problem += ": " + hostsim::ShownText(result.returnMsg, hostsim::kShownWhole);
        } else if (!result.returnMsg.empty()) {
          // The effect's own message: it drew nothing.
          problem = at + hostsim::ShownText(result.returnMsg, hostsim::kShownWhole);
        } else if (!result.output) {
          problem = at + "the effect produced no output";
        }
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!failure.empty()) return;
          if (!problem.empty()) failure = problem;
        }
        if (problem.empty()) {
          try {
            hostsim::WritePng(*result.output, hostsim::Utf8Of(hostsim::PathFromUtf8(options.outDir) / FrameFile(frame)));
            sheet.Place(frame - first, *result.output);
          } catch (const std::exception& e) {
            problem = e.what();
          }
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (!problem.empty()) {
          if (failure.empty()) failure = problem;
          return;
        }
        ++written;
        if (terminal) DrawProgress(written, count);
      });
    } catch (const std::exception& e) {
      // The host could not run the batch at all (its render threads could not be started).
      std::lock_guard<std::mutex> lock(mutex);
      if (failure.empty()) failure = e.what();
    }
  }
  const std::string contact = hostsim::Utf8Of(hostsim::PathFromUtf8(options.outDir) / "contact.png");
  bool contactWritten = false;
  // A stop that comes once the sheet is begun lets it finish, as a frame begun is finished; the
  // count line then says the sheet is there.
  if (failure.empty() && !StopSignals::Received()) {
    try {
      hostsim::WritePng(*sheet.sheet(), contact);
      contactWritten = true;
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (const int stop = StopSignals::Received(); !failure.empty() || stop) {
    std::cerr << (terminal && written < count ? "\n" : "") << "numbrell: "
              << (failure.empty() ? std::string("stopped by ") + StopSignals::Name(stop) : failure) << "\n";
    std::cerr << "numbrell: " << written << " of " << count << " frames written to "
              << hostsim::QuotedPath(options.outDir) << (contactWritten ? ", and contact.png" : ", no contact sheet") << "\n";
    return failure.empty() ? StopSignals::ExitStatus(stop) : 1;
  }
  std::cout << "numbrell: " << written << " frames written to " << hostsim::QuotedPath(options.outDir) << "\n";
  return OutputWritten() ? 0 : 1;
}

std::string DefaultScenePath() {
  const std::string built = std::string(NUMBRELL_EXAMPLES_DIR) + "/default.json";
  return std::filesystem::exists(hostsim::PathFromUtf8(built)) ? built : "examples/default.json";
}

int RunTexture(const std::string& path, int glyphs) {
  const StopSignals stopSignals;
  // The grid the effect's own Create button builds, drawn as the host renders it.
  hostsim::Host host;
  const std::string mode = glyphs ? R"("Mode": "Glyphs", "Glyphs Total": )" + std::to_string(glyphs) : R"("Mode": "Text")";
  const hostsim::Scene scene =
      hostsim::LoadSceneText(host, R"({"texture": "create", "parameters": {)" + mode + "}}", "texture", "");
  const hostsim::Stream* param =
      hostsim::FindControlStream(*scene.instance, glyphs ? "Source Texture Glyph" : "Source Texture");
  const hostsim::Layer* textureLayer = param ? scene.comp->FindLayer(static_cast<A_long>(param->value.one())) : nullptr;
  if (!textureLayer || !textureLayer->source) {
    std::cerr << "numbrell: Create built no texture layer\n";
    return 1;
  }
  const hostsim::Item& texture = *textureLayer->source;
  const hostsim::World image = hostsim::RenderItem(texture, PF_PixelFormat_ARGB32);
  if (const int stop = StopSignals::Received()) {
    std::cerr << "numbrell: stopped by " << StopSignals::Name(stop) << "; nothing written\n";
    return StopSignals::ExitStatus(stop);
  }
  hostsim::WritePng(*image, path);
  if (const int stop = StopSignals::Received()) {
    std::cerr << "numbrell: stopped by " << StopSignals::Name(stop) << " once the texture was written to "
              << hostsim::QuotedPath(path) << "\n";
    return StopSignals::ExitStatus(stop);
  }
  std::cout << "numbrell: " << texture.width << " x " << texture.height << " texture written to "
            << hostsim::QuotedPath(path) << "\n";
  return OutputWritten() ? 0 : 1;
}

}  // namespace numbrell_cli
