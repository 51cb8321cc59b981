// Text from a scene or the command line, made safe to echo in a one-line message: every name a
// message holds goes through here, so that none can split the line or reach a terminal as a command.
#pragma once

#include <cstddef>
#include <string>

namespace hostsim {

// Scene text (a value, key or name from a scene file) is cut after this many characters: the
// start of it is enough to find it, and a scene may hold megabytes of it.
constexpr std::size_t kShownCharacters = 60;
constexpr std::size_t kShownWhole = std::string::npos;

// The text with control characters escaped (\n, \t, \u001b, ...), bytes that are not UTF-8 shown
// as \xNN, and anything past `most` characters cut and marked "...".
std::string ShownText(const std::string& text, std::size_t most = kShownCharacters);
// The same between double quotes.
std::string QuotedText(const std::string& text, std::size_t most = kShownCharacters);
// A path the user gave (or one made from it), quoted and escaped but shown whole: a cut path could
// name another file, and the command line already bounds its length.
std::string QuotedPath(const std::string& path);

}  // namespace hostsim
