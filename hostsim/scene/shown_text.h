// Text from a scene or the command line, made safe to echo in a one-line message.
#pragma once

#include <cstddef>
#include <string>

namespace hostsim {

constexpr std::size_t kShownCharacters = 60;
// Enough for a whole path (at most 4096 bytes here) with a message around it.
constexpr std::size_t kShownPathMessage = 4200;

// The text with control characters escaped (\n, \t, \u001b, ...), bytes that are not UTF-8 shown
// as \xNN, and anything past `most` characters cut and marked "...".
std::string ShownText(const std::string& text, std::size_t most = kShownCharacters);
// The same between double quotes.
std::string QuotedText(const std::string& text, std::size_t most = kShownCharacters);

}  // namespace hostsim
