// Words and names from outside (the command line, a recording) as the program's messages
// and the window's title show them. Nothing from outside reaches the terminal as it is: a
// control byte (an escape sequence could retitle the window or clear the screen) and any
// byte that is not part of valid UTF-8 show as \xHH, the C1 controls as \u0080 to \u009f,
// tab, line feed and carriage return as \t, \n and \r, and the characters that show nothing
// but turn or hide the text around them (a right-to-left override, a zero-width space, a
// line separator) as \u202e and the like (\U000e0041 past U+FFFF); and a long one is cut,
// with "..." and its length in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace figedit {

// Characters of a quoted word that are shown before it is cut.
inline constexpr std::size_t kQuotedMaxChars = 40;
// Characters of an escaped file name that are shown before it is cut: longer than any path
// a system accepts.
inline constexpr std::size_t kEscapedMaxChars = 4096;

// text made safe to show, cut after max_chars characters of the result.
std::string Escaped(std::string_view text, std::size_t max_chars = kEscapedMaxChars);

// A word in single quotes, so an empty or blank one is still seen; escaped and cut as above.
std::string Quoted(std::string_view text, std::size_t max_chars = kQuotedMaxChars);

}  // namespace figedit
