// The BIOS key codes the keyboard port delivers: a plain key as its character code, an
// extended key as 0 followed by its PC scan code.
#pragma once

#include <cstdint>

namespace figedit {

inline constexpr std::uint8_t kKeyExtended = 0;
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEsc = 27;
inline constexpr std::uint8_t kKeySpace = 32;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kScanF1 = 59;  // F2 to F10 follow
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanIns = 82;
inline constexpr std::uint8_t kScanDel = 83;

}  // namespace figedit
