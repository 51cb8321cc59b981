// numbrell: runs the effect in the stand-in host.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/controls_text.h"
#include "cli/display_loss.h"
#include "cli/render_command.h"
#include "cli/gl_info.h"
#include "hostsim/host.h"
#include "hostsim/process_allocator.h"
#include "hostsim/scene/scene.h"

namespace {

int RunAbout() {
  hostsim::Host host;
  std::string message;
  if (PF_Err err = host.About(&message)) {
    std::cerr << "numbrell: the effect's About command failed with error " << err << "\n";
    return 1;
  }
  std::cout << message << "\n";
  return 0;
}

// The panel as the host shows it for the scene, after the effect's controls update.
int RunControls(const std::string& scenePath) {
  hostsim::Host host;
  hostsim::Scene scene;
  try {
    scene = hostsim::LoadScene(host, scenePath.empty() ? numbrell_cli::DefaultScenePath() : scenePath);
  } catch (const hostsim::SceneError& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  for (const std::string& w : scene.warnings) std::cerr << "numbrell: warning: " << w << "\n";
  if (PF_Err err = host.UpdateParamsUI(*scene.instance)) {
    std::cerr << "numbrell: the effect's controls update failed with error " << err << "\n";
    return 1;
  }
  std::cout << numbrell_cli::ControlsText(*scene.instance);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  hostsim::SetUpProcessAllocator();
  // Past a file-size limit a write then fails with its reason, reported as for a full disk, instead
  // of the signal ending the process halfway through a file.
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  numbrell_cli::EndOnLostDisplay();
  CLI::App app{"numbrell: the rolling-counter effect, run in a stand-in host"};
  app.allow_windows_style_options(false);  // "/path" is a path, on Windows too
  app.require_subcommand(1);
  CLI::App* about = app.add_subcommand("about", "Print the effect's About text");
  CLI::App* controls = app.add_subcommand("controls", "Print the effect-controls panel for a scene");
  std::string controlsScene;
  controls->add_option("scene", controlsScene, "Scene file (default: examples/default.json)");
  numbrell_cli::RenderOptions renderOptions;
  CLI::App* render = app.add_subcommand("render", "Render a scene's frames to PNG files and contact.png");
  render->add_option("scene", renderOptions.scene, "Scene file (default: examples/default.json)");
  render->add_option("-o,--out", renderOptions.outDir, "Output folder")->capture_default_str();
  std::string renderFrames;
  render->add_option("--frames", renderFrames, "Frames A-B within the composition (default: the scene's)");
  render->add_option("--bpc", renderOptions.bpc, "Bits per channel")->check(CLI::IsMember({8, 32}))->capture_default_str();
  render
      ->add_option("--threads", renderOptions.threads,
                   "Host render threads; more than " + std::to_string(numbrell_cli::kMostUsefulRenderThreads) +
                       " are cut to " + std::to_string(numbrell_cli::kMostUsefulRenderThreads) +
                       " with a warning (the effect renders one frame at a time)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  std::string texturePath;
  int glyphs = 0;
  CLI::App* texture = app.add_subcommand("texture", "Write the character texture grid as a PNG image");
  texture->add_option("file", texturePath, "PNG file to write")->required();
  texture->add_option("--glyphs", glyphs, "Glyph count 1 .. 62 (default: the text grid)")->check(CLI::Range(1, 62));
  CLI::App* glInfo = app.add_subcommand("gl-info", "Print the GL information the effect recorded at set-up");
  if (argc > 1 && argv[1][0] != '-') {
    const auto known = app.get_subcommands([&](const CLI::App* c) { return c->check_name(argv[1]); });
    if (known.empty()) {
      std::cerr << "numbrell: unknown command '" << argv[1] << "' (try --help)\n";
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 2;
  }
  // An empty path is a mistake (an unset variable), not a request for the default scene.
  for (const auto& [command, scene] : {std::pair{controls, &controlsScene}, std::pair{render, &renderOptions.scene}})
    if (*command && command->count("scene") && scene->empty()) {
      std::cerr << "numbrell: " << command->get_name() << ": the scene path is empty\n";
      return 2;
    }
  if (*texture && texturePath.empty()) {
    std::cerr << "numbrell: texture: the file path is empty\n";
    return 2;
  }
  try {
    if (*about) return RunAbout();
    if (*controls) return RunControls(controlsScene);
    if (*render) {
      if (render->count("--frames")) renderOptions.frames = renderFrames;
      numbrell_cli::WatchDisplay();
      return numbrell_cli::RunRender(renderOptions);
    }
    if (*texture) return numbrell_cli::RunTexture(texturePath, glyphs);
    if (*glInfo) return numbrell_cli::RunGLInfo(argv);
  } catch (const std::exception& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
