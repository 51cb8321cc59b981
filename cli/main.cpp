// numbrell: runs the effect in the stand-in host.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/command_output.h"
#include "cli/controls_text.h"
#include "cli/gl_info.h"
#include "cli/host_error_text.h"
#include "cli/platform/display_loss.h"
#include "cli/platform/process_io.h"
#include "cli/platform/utf8_command_line.h"
#include "cli/render_command.h"
#include "hostsim/host.h"
#include "hostsim/platform/process_allocator.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/shown_text.h"

namespace {

int RunAbout() {
  hostsim::Host host;
  std::string message;
  if (PF_Err err = host.About(&message)) {
    std::cerr << "numbrell: the effect's About command failed with " << numbrell_cli::HostErrorText(err) << "\n";
    return 1;
  }
  std::cout << message << "\n";
  return numbrell_cli::OutputWritten() ? 0 : 1;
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
    std::cerr << "numbrell: the effect's controls update failed with " << numbrell_cli::HostErrorText(err) << "\n";
    return 1;
  }
  std::cout << numbrell_cli::ControlsText(*scene.instance);
  return numbrell_cli::OutputWritten() ? 0 : 1;
}

// The whole text as a number in plain digits (no sign, space or fraction); none otherwise.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const std::from_chars_result r = std::from_chars(text.data(), end, value);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  hostsim::SetUpProcessAllocator();
  // UTF-8 from here on, whatever the system's code page: paths are made from it (hostsim/utf8_path.h).
  numbrell_cli::Utf8CommandLine commandLine(argc, argv);
  argc = commandLine.argc();
  argv = commandLine.argv();
  numbrell_cli::ShowUtf8OnConsole();
  numbrell_cli::FailWritesPastTheFileSizeLimit();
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
  // Numbers are taken as text and judged here: the option library's own checks let an empty value
  // through and word their refusals in floating-point ranges.
  std::string bpc = std::to_string(renderOptions.bpc), threads = std::to_string(renderOptions.threads);
  render->add_option("--bpc", bpc, "Bits per channel: 8 or 32")->capture_default_str();
  render
      ->add_option("--threads", threads,
                   "Host render threads; more than " + std::to_string(numbrell_cli::kMostUsefulRenderThreads) +
                       " are cut to " + std::to_string(numbrell_cli::kMostUsefulRenderThreads) +
                       " with a warning (the effect renders one frame at a time)")
      ->capture_default_str();
  std::string texturePath, glyphs;
  CLI::App* texture = app.add_subcommand("texture", "Write the character texture grid as a PNG image");
  texture->add_option("file", texturePath, "PNG file to write")->required();
  texture->add_option("--glyphs", glyphs, "Glyph count 1 .. 62 (default: the text grid)");
  CLI::App* glInfo = app.add_subcommand("gl-info", "Print the GL information the effect recorded at set-up");
  if (argc > 1 && argv[1][0] != '-') {
    const auto known = app.get_subcommands([&](const CLI::App* c) { return c->check_name(argv[1]); });
    if (known.empty()) {
      std::cerr << "numbrell: unknown command " << hostsim::QuotedText(argv[1]) << " (try --help)\n";
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    const int status = app.exit(e);
    return numbrell_cli::OutputWritten() ? status : 1;
  } catch (const CLI::ParseError& e) {
    // The option library's words hold the arguments as given.
    std::cerr << "numbrell: " << hostsim::ShownText(e.what(), hostsim::kShownWhole) << "\n";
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
  if (*render && renderOptions.outDir.empty()) {
    std::cerr << "numbrell: render: the output folder path (-o) is empty\n";
    return 2;
  }
  const auto refuse = [](const char* option, const char* expected, const std::string& given) {
    std::cerr << "numbrell: " << option << ": expected " << expected << ", not " << hostsim::QuotedText(given) << "\n";
    return 2;
  };
  if (*render) {
    const std::optional<int> b = WholeNumber(bpc), t = WholeNumber(threads);
    if (!b || (*b != 8 && *b != 32)) return refuse("--bpc", "8 or 32", bpc);
    if (!t || *t < 1) return refuse("--threads", "a whole number from 1", threads);
    renderOptions.bpc = *b;
    renderOptions.threads = *t;
  }
  int glyphCount = 0;
  if (*texture && texture->count("--glyphs")) {
    const std::optional<int> g = WholeNumber(glyphs);
    if (!g || *g < 1 || *g > 62) return refuse("--glyphs", "a whole number from 1 to 62", glyphs);
    glyphCount = *g;
  }
  // Every command opens the display when it makes the host; a loss before or during that is
  // watched for as during a render.
  numbrell_cli::WatchDisplay();
  try {
    if (*about) return RunAbout();
    if (*controls) return RunControls(controlsScene);
    if (*render) {
      if (render->count("--frames")) renderOptions.frames = renderFrames;
      return numbrell_cli::RunRender(renderOptions);
    }
    if (*texture) return numbrell_cli::RunTexture(texturePath, glyphCount);
    if (*glInfo) return numbrell_cli::RunGLInfo(argv);
  } catch (const std::exception& e) {
    std::cerr << "numbrell: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
