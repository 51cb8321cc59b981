// Paths are UTF-8 text throughout the host and the command. The standard library reads a narrow
// string as the system's code page on Windows, where a name like "téx.png" or "日本" would be
// mangled or lost; so every path is made from text, and turned back into text, here alone.
#pragma once

#include <filesystem>
#include <string>

namespace hostsim {

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace hostsim
