/*
 * Turns typed UTF-8 into single-byte codes, one character at a time: the lead byte gives the
 * length, the payload bits join into a code point, and that is kept, mapped or dropped.
 */
#include "platform/cp866.h"

namespace figedit {

std::uint8_t Cp866Letter(char32_t c) {
  if (c >= U'\u0410' && c <= U'\u042F') return static_cast<std::uint8_t>(0x80 + (c - U'\u0410'));
  // Lowercase is split in two because the code page has box-drawing characters at 0xB0 to 0xDF:
  // U+043F becomes 0xAF, but U+0440 becomes 0xE0.
  if (c >= U'\u0430' && c <= U'\u043F') return static_cast<std::uint8_t>(0xA0 + (c - U'\u0430'));
  if (c >= U'\u0440' && c <= U'\u044F') return static_cast<std::uint8_t>(0xE0 + (c - U'\u0440'));
  switch (c) {
    case U'\u0401':  // Ё
      return 0xF0;
    case U'\u0451':  // ё
      return 0xF1;
    case U'\u0404':  // Є
      return 0xF2;
    case U'\u0454':  // є
      return 0xF3;
    case U'\u0407':  // Ї
      return 0xF4;
    case U'\u0457':  // ї
      return 0xF5;
    case U'\u040E':  // Ў
      return 0xF6;
    case U'\u045E':  // ў
      return 0xF7;
    default:
      return 0;
  }
}

int Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return lead >= 0x80 ? 0 : 1;
}

std::vector<std::uint8_t> BiosCodesForText(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = Utf8Length(lead);
    if (length == 0) {
      ++i;  // a stray continuation byte
      continue;
    }
    // The lead byte's payload: all of it for ASCII, below its length marker otherwise.
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    // A sequence cut short by the end of the text ends the loop; the codes gathered before it are
    // still returned.
    if (i + static_cast<std::size_t>(length) > utf8.size()) break;
    for (int k = 1; k < length; ++k) {
      // For bytes D0 96 the lead leaves 0x10, and 0x10 << 6 | 0x16 gives U+0416, which Cp866Letter
      // maps to 0x86.
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    if (c >= 0x20 && c < 0x7F) {
      codes.push_back(static_cast<std::uint8_t>(c));
    } else if (const std::uint8_t letter = Cp866Letter(c); letter != 0) {
      codes.push_back(letter);
    }
  }
  return codes;
}

}  // namespace figedit
