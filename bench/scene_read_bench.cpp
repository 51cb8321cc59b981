// Reading scene files near the size cap, from the file to the scene built in the host (or the
// error that refuses it): one long string, many strings in an unknown field, and a valid Text
// scene whose text key fills the file. Each reports the file's size in MiB ("file_mib").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/host.h"
#include "hostsim/platform/file_calls.h"
#include "hostsim/scene/scene.h"

namespace {

namespace fs = std::filesystem;

// A scene of `size` bytes: `head`, then filler characters, then `tail`.
std::string Filled(const std::string& head, const std::string& tail, std::size_t size) {
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Strings of 1000 characters, each an array element, until the file is `size` bytes.
std::string ManyStrings(const std::string& head, const std::string& tail, std::size_t size) {
  std::string text = head;
  const std::string one = '"' + std::string(1000, 'x') + "\",";
  while (text.size() + one.size() + tail.size() + 2 <= size) text += one;
  text += "\"\"";
  return text + tail;
}

constexpr std::size_t kCap = hostsim::kMaxSceneFileBytes;

std::string SceneText(int which) {
  switch (which) {
    case 0:  // one string that is the whole file
      return Filled("\"", "\"", kCap);
    case 1:  // 50 MB of strings in a field the scene has not
      return ManyStrings(R"({"bogus": [)", "]}", 50'000'000);
    default:  // a valid Text scene whose one text key fills the file
      return Filled(R"({"parameters": {"Mode": "Text"}, "textKeys": [{"frame": 0, "text": ")", "\"}]}", kCap);
  }
}

void BM_ReadSceneNearTheCap(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const fs::path file =
      fs::temp_directory_path() / ("numbrell_bench_scene_" + std::to_string(hostsim::file_calls::ProcessId()) + ".json");
  const std::string text = SceneText(which);
  std::ofstream(file, std::ios::binary) << text;
  for (auto _ : state) {
    hostsim::Host host;
    try {
      const hostsim::Scene scene = hostsim::LoadScene(host, file.string());
      benchmark::DoNotOptimize(scene.layer);
      if (which < 2) state.SkipWithError("the scene was not refused");
    } catch (const hostsim::SceneError&) {
      if (which == 2) state.SkipWithError("the valid scene was refused");
    }
  }
  fs::remove(file);
  state.counters["file_mib"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetLabel(which == 0 ? "one long string" : which == 1 ? "strings in an unknown field" : "a valid Text scene");
}

}  // namespace

BENCHMARK(BM_ReadSceneNearTheCap)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
