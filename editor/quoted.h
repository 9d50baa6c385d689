// A word as the program's messages show it: in single quotes, so an empty or blank one is
// still seen.
#pragma once

#include <string>
#include <string_view>

namespace figedit {

inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace figedit
