// The INT 33h mouse driver's vocabulary, shared by the mouse module, the virtual driver every
// host runs and the tests: the registers, the function numbers, the button bits, and the two
// video modes the program sees (text before graphics start, 640 x 480 x 16 after).
#pragma once

#include <cstdint>

namespace figedit {

// The registers an INT 33h call takes and returns.
struct MouseRegs {
  std::uint16_t AX = 0;
  std::uint16_t BX = 0;
  std::uint16_t CX = 0;
  std::uint16_t DX = 0;
};

// Function numbers, passed in AX.
inline constexpr std::uint16_t kMouseFnReset = 0x00;            // AX = FFFFh, BX = buttons
inline constexpr std::uint16_t kMouseFnGetState = 0x03;         // BX buttons, CX x, DX y
inline constexpr std::uint16_t kMouseFnSetPosition = 0x04;      // CX x, DX y
inline constexpr std::uint16_t kMouseFnHorizontalRange = 0x07;  // CX, DX: the two limits
inline constexpr std::uint16_t kMouseFnVerticalRange = 0x08;    // CX, DX: the two limits
inline constexpr std::uint16_t kMouseFnSetPage = 0x1D;          // BX: display page

// AX after a reset when a driver is installed.
inline constexpr std::uint16_t kMouseInstalled = 0xFFFF;

// Button bits of function 3's BX.
inline constexpr std::uint16_t kLeftButton = 1u << 0;
inline constexpr std::uint16_t kRightButton = 1u << 1;
inline constexpr std::uint16_t kMiddleButton = 1u << 2;

// BIOS video modes, as interrupt 10h function 0Fh reports them.
inline constexpr std::uint8_t kVideoModeText = 0x03;     // 80 x 25 colour text
inline constexpr std::uint8_t kVideoMode640x480 = 0x12;  // VGA 640 x 480, 16 colours

}  // namespace figedit
