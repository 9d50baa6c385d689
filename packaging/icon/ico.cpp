#include "packaging/icon/ico.h"

#include <cstdint>
#include <string_view>

namespace figedit {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A big-endian 32-bit number of the PNG header at offset.
std::uint32_t Get32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

}  // namespace

std::string IcoFromPngs(const std::vector<std::string>& pngs) {
  std::string out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<std::uint32_t>(pngs.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * pngs.size());
  for (const std::string& png : pngs) {
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (png.size() < 24 || png.compare(0, kPngSignature.size(), kPngSignature) != 0 ||
        png.compare(12, 4, "IHDR") != 0) {
      return {};
    }
    const std::uint32_t width = Get32(png, 16);
    const std::uint32_t height = Get32(png, 20);
    if (width < 1 || width > 256 || height < 1 || height > 256) return {};
    out += static_cast<char>(width & 0xFF);  // 256 is written as 0
    out += static_cast<char>(height & 0xFF);
    out += '\0';    // no palette
    out += '\0';    // reserved
    Put16(out, 1);  // colour planes
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(png.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const std::string& png : pngs) out += png;
  return out;
}

}  // namespace figedit
