#include "cli/render_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>

#include "cli/contact_sheet.h"
#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scene/scene.h"

namespace numbrell_cli {
namespace {

constexpr int kThumbnailWidth = 240;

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

}  // namespace

std::string DefaultScenePath() {
  const std::string built = std::string(NUMBRELL_EXAMPLES_DIR) + "/default.json";
  return std::filesystem::exists(built) ? built : "examples/default.json";
}

int RunRender(const RenderOptions& options) {
  hostsim::Host host;
  const std::string scenePath = options.scene.empty() ? DefaultScenePath() : options.scene;
  hostsim::Scene scene;
  try {
    scene = hostsim::LoadScene(host, scenePath);
  } catch (const hostsim::SceneError& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  for (const std::string& w : scene.warnings) std::cerr << "numbrell: warning: " << w << "\n";
  int first = scene.firstFrame, last = scene.lastFrame;
  if (!options.frames.empty()) {
    char dash = 0, rest = 0;
    std::istringstream in(options.frames);
    if (!(in >> first >> dash >> last) || dash != '-' || (in >> rest) || first < 0 || last < first) {
      std::cerr << "numbrell: --frames: expected a range such as 0-89\n";
      return 2;
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    std::cerr << "numbrell: " << options.outDir << ": " << ec.message() << "\n";
    return 1;
  }
  std::vector<hostsim::FrameRequest> requests;
  for (int f = first; f <= last; ++f) {
    hostsim::FrameRequest r;
    r.frame = f;
    r.bpc = options.bpc;
    requests.push_back(r);
  }
  const bool terminal = ::isatty(STDERR_FILENO);
  std::mutex mutex;
  std::vector<hostsim::World> thumbnails(requests.size());
  std::vector<std::string> failures;
  int done = 0;
  if (terminal) DrawProgress(0, static_cast<int>(requests.size()));
  host.RenderFrames(*scene.instance, requests, options.threads, [&](size_t i, hostsim::FrameResult& result) {
    const int frame = first + static_cast<int>(i);
    std::string failure;
    if (result.preRenderErr || result.renderErr) {
      failure = "frame " + std::to_string(frame) + ": the effect returned error " +
                std::to_string(result.preRenderErr ? result.preRenderErr : result.renderErr);
    } else if (!result.output) {
      failure = "frame " + std::to_string(frame) + ": the effect produced no output";
    } else {
      try {
        hostsim::WritePng(*result.output, (std::filesystem::path(options.outDir) / FrameFile(frame)).string());
        thumbnails[i] = Thumbnail(*result.output, kThumbnailWidth);
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure.empty()) failures.push_back(failure);
    if (!result.returnMsg.empty()) std::cerr << (terminal ? "\n" : "") << "numbrell: frame " << frame << ": " << result.returnMsg << "\n";
    ++done;
    if (terminal) DrawProgress(done, static_cast<int>(requests.size()));
  });
  for (const std::string& f : failures) std::cerr << "numbrell: " << f << "\n";
  try {
    hostsim::WritePng(*ContactSheet(thumbnails), (std::filesystem::path(options.outDir) / "contact.png").string());
  } catch (const std::exception& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  std::cout << "numbrell: " << requests.size() - failures.size() << " frames written to " << options.outDir << "\n";
  return failures.empty() ? 0 : 1;
}

int RunTexture(const std::string& path, int glyphs) {
  // The grid the effect's own Create button builds, drawn as the host renders it.
  hostsim::Host host;
  const std::string mode = glyphs ? R"("Mode": "Glyphs", "Glyphs Total": )" + std::to_string(glyphs) : R"("Mode": "Text")";
  const hostsim::Scene scene =
      hostsim::LoadSceneText(host, R"({"texture": "create", "parameters": {)" + mode + "}}", "texture", "");
  const int param = glyphs ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE;
  const auto id = static_cast<A_long>(scene.instance->streams[static_cast<size_t>(param)].value.one());
  const hostsim::Layer* textureLayer = scene.comp->FindLayer(id);
  if (!textureLayer || !textureLayer->source) {
    std::cerr << "numbrell: Create built no texture layer\n";
    return 1;
  }
  const hostsim::Item& texture = *textureLayer->source;
  hostsim::WritePng(*hostsim::RenderItem(texture, PF_PixelFormat_ARGB32), path);
  std::cout << "numbrell: " << texture.width << " x " << texture.height << " texture written to " << path << "\n";
  return 0;
}

}  // namespace numbrell_cli
