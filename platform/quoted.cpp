#include "platform/quoted.h"

#include <cstdint>
#include <cstdio>

namespace figedit {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0 when it is not one
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t Utf8Length(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the bounds of the second byte, which rule out the bad forms
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return length;
}

// Characters that show nothing themselves but change how the text around them shows: the
// format characters (Unicode's Cf: the bidirectional overrides, embeddings, isolates and
// marks, which can show a name backwards, the zero-width ones, the byte order mark, the
// tags) and the line and paragraph separators, which break a line as a line feed does.
bool Invisible(char32_t code) {
  static constexpr char32_t kRanges[][2] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& range : kRanges) {
    if (code >= range[0] && code <= range[1]) return true;
  }
  return false;
}

// Appends text made safe to out, up to max_chars characters; true when it had to be cut.
bool EscapeInto(std::string_view text, std::size_t max_chars, std::string& out) {
  std::size_t chars = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code = 0;
    const std::size_t length = Utf8Length(text.substr(at), code);
    char escape[12] = {};
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<std::uint8_t>(text[at]));
    } else if (code == '\t' || code == '\n' || code == '\r') {
      std::snprintf(escape, sizeof escape, "\\%c", code == '\t' ? 't' : code == '\n' ? 'n' : 'r');
    } else if (code < 0x20 || code == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
    } else if ((code >= 0x80 && code <= 0x9F) || Invisible(code)) {
      std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08x" : "\\u%04x",
                    static_cast<unsigned>(code));
    }
    const std::string_view escape_text = escape;
    // An escape counts as the characters it shows; a character is never cut in half.
    const std::size_t piece_chars = escape_text.empty() ? 1 : escape_text.size();
    if (chars + piece_chars > max_chars) return true;
    if (escape_text.empty()) {
      out += text.substr(at, length);
    } else {
      out += escape_text;
    }
    chars += piece_chars;
    at += length == 0 ? 1 : length;
  }
  return false;
}

std::string CutNote(std::string_view text) {
  return "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Escaped(std::string_view text, std::size_t max_chars) {
  std::string out;
  if (EscapeInto(text, max_chars, out)) out += CutNote(text);
  return out;
}

std::string Quoted(std::string_view text, std::size_t max_chars) {
  std::string out = "'";
  const bool cut = EscapeInto(text, max_chars, out);
  out += '\'';
  // The note goes after the closing quote, so the quote shows only what the word holds.
  if (cut) out += CutNote(text);
  return out;
}

}  // namespace figedit
