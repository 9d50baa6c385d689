// The pure pieces of the window adapter: key translation, SDL's button numbers, the
// pointing-device listing, the window's sizes and the picture's place in it, and the rim
// around the pointer in the window's frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/sdl/pointer_outline.h"
#include "platform/sdl/pointing_device.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_scale.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---- keys

TEST(KeyTranslationTest, KeysThatDoNotTypeTextGiveBiosCodes) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scan;
    Uint16 mod;
    std::vector<std::uint8_t> codes;
  };
  const std::vector<Case> cases = {
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, {27}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, {9}},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, {13}},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, {13}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, {8}},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, {0, 71}},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, {0, 72}},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, {0, 73}},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, {0, 75}},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, {0, 77}},
      {"End", SDLK_END, SDL_SCANCODE_END, 0, {0, 79}},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, {0, 80}},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, {0, 81}},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, {0, 82}},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, {0, 83}},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, {0, 59}},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, {0, 68}},
      {"F11 has no code", SDLK_F11, SDL_SCANCODE_F11, 0, {}},
      {"keypad 7, Num Lock off", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, {0, 71}},
      {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, {0, 72}},
      {"keypad 3, Num Lock off", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, {0, 81}},
      {"keypad . , Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, {0, 83}},
      {"keypad 8, Num Lock on types text", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, {}},
      {"letter comes as text", SDLK_l, SDL_SCANCODE_L, 0, {}},
      {"Space comes as text", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, {}},
      {"Ctrl+L", SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL, {12}},
      {"Ctrl+Alt+L", SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL | KMOD_LALT, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiosCodesForKey(c.key, c.scan, c.mod), c.codes) << c.name;
  }
}

TEST(KeyTranslationTest, BreakIsPauseWithCtrlOnly) {
  EXPECT_TRUE(IsBreakKey(SDL_SCANCODE_PAUSE, KMOD_LCTRL));
  EXPECT_TRUE(IsBreakKey(SDL_SCANCODE_PAUSE, KMOD_RCTRL));
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_PAUSE, 0));
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_C, KMOD_LCTRL));
}

// SDL 2.26 on Windows reports Ctrl+Pause as Ctrl+Scroll Lock, and wine as Ctrl+Num Lock; on
// other systems those keys are their own.
TEST(KeyTranslationTest, BreakAsWindowsReportsIt) {
  for (const SDL_Scancode scan : {SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_NUMLOCKCLEAR}) {
    EXPECT_EQ(IsBreakKey(scan, KMOD_LCTRL), test::OnWindows()) << SDL_GetScancodeName(scan);
    EXPECT_FALSE(IsBreakKey(scan, 0)) << SDL_GetScancodeName(scan);
  }
}

// ---- buttons

TEST(SdlButtonTest, HostButtonsMapToDriverBitsWithoutSwappingRightAndMiddle) {
  EXPECT_EQ(Int33ButtonBit(1), kLeftButton);
  EXPECT_EQ(Int33ButtonBit(2), kMiddleButton);
  EXPECT_EQ(Int33ButtonBit(3), kRightButton);
  EXPECT_EQ(kRightButton, 2);
  EXPECT_EQ(kMiddleButton, 4);
  EXPECT_EQ(Int33ButtonBit(4), 0);
}

// ---- the pointing device listing

TEST(PointingDeviceTest, ADeviceWithALeftButtonCounts) {
  const std::string mouse =
      "I: Bus=0011 Vendor=0002 Product=0013 Version=0006\n"
      "N: Name=\"VirtualPS/2 VMware VMMouse\"\n"
      "H: Handlers=mouse0 event2\n"
      "B: PROP=0\n"
      "B: EV=b\n"
      "B: KEY=70000 0 0 0 0\n"
      "B: ABS=3\n\n";
  const std::string keyboard =
      "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
      "N: Name=\"AT Translated Set 2 keyboard\"\n"
      "H: Handlers=sysrq kbd event0 leds\n"
      "B: EV=120013\n"
      "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n"
      "B: MSC=10\n\n";
  // A touch screen has BTN_TOUCH (330) but no left button.
  const std::string touch =
      "N: Name=\"touch\"\n"
      "B: KEY=400 0 0 0 0 0\n\n";
  EXPECT_TRUE(DeviceListHasLeftButton(mouse));
  EXPECT_TRUE(DeviceListHasLeftButton(keyboard + mouse));
  EXPECT_FALSE(DeviceListHasLeftButton(keyboard));
  EXPECT_FALSE(DeviceListHasLeftButton(touch));
  EXPECT_FALSE(DeviceListHasLeftButton(""));
  EXPECT_FALSE(DeviceListHasLeftButton("B: KEY=zz\n"));
}

// ---- the window's size

TEST(StartScaleTest, TheWindowFitsTheScreenAndStartsAtTwoThirdsOfItWithoutScale) {
  struct Case {
    const char* name;
    int asked;  // 0: no --scale
    int usable_width, usable_height;
    StartScale want;
  };
  const Case cases[] = {
      // No --scale: the largest window at most two thirds of the width and of the height.
      {"1080p with a panel", 0, 1920, 1050, {1, false}},
      {"1440p", 0, 2560, 1400, {1, false}},
      {"exactly two thirds at scale 2", 0, 1920, 1440, {2, false}},
      {"one pixel short of that", 0, 1920, 1439, {1, false}},
      {"4K, the height decides", 0, 3840, 2160, {3, false}},
      {"4K with a panel", 0, 3840, 2110, {2, false}},
      {"5K", 0, 5120, 2880, {4, false}},
      {"8K", 0, 7680, 4320, {6, false}},
      {"a portrait screen, the width decides", 0, 2160, 3840, {2, false}},
      {"smaller than the picture", 0, 600, 400, {1, false}},
      // --scale is kept where its window fits the usable area, else the largest that does.
      {"--scale 8 on 1080p", 8, 1920, 1050, {2, true}},
      {"--scale 2 on 1080p", 2, 1920, 1050, {2, false}},
      {"--scale 2 exactly fits", 2, 1280, 960, {2, false}},
      {"--scale 2 a pixel too wide", 2, 1279, 960, {1, true}},
      {"--scale 3 on 4K", 3, 3840, 2110, {3, false}},
      {"--scale 1 on a small screen", 1, 600, 400, {1, false}},
      {"--scale 4 on a small screen", 4, 600, 400, {1, true}},
      // A screen whose size is not known changes nothing.
      {"unknown, --scale 5", 5, 0, 0, {5, false}},
      {"unknown, no --scale", 0, 0, 0, {1, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseStartScale(c.asked, c.usable_width, c.usable_height), c.want) << c.name;
  }
}

TEST(PictureViewTest, ThePictureIsAtTheLargestWholeScaleCentred) {
  struct Case {
    int width, height;
    PictureView want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 1}},       {1600, 1200, {160, 120, 2}},  {1920, 1080, {320, 60, 2}},
      {1280, 960, {0, 0, 2}},      {1279, 960, {319, 240, 1}},   {700, 481, {30, 0, 1}},
      {3840, 2160, {640, 120, 4}}, {2160, 3840, {120, 1200, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewInWindow(c.width, c.height), c.want) << c.width << " x " << c.height;
  }
}

// ---- the pointer's rim

// A frame as the window shows it: the framebuffer's colour numbers through the palette, then
// the rim.
struct RimFrame {
  std::unique_ptr<Graph::Framebuffer> pixels = std::make_unique<Graph::Framebuffer>();
  Palette palette = VgaPalette();
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);

  void Fill(std::uint8_t colour) { pixels->fill(colour); }
  void Set(int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    (*pixels)[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  }
  // Converts the whole frame, then draws the rim within rect.
  void Show(const PointerSquare& square, ScreenRect rect = kWholeScreen) {
    ConvertFrame(*pixels, palette, PixelFormat::Argb8888, shown.data(), kScreenWidth * 4);
    DrawPointerRim(*pixels, palette, square, rect, shown.data() + rect.Y1 * kScreenWidth + rect.X1,
                   kScreenWidth * 4);
  }
  // The pixels that differ from the plain conversion.
  std::set<std::pair<int, int>> Rimmed() const {
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint8_t colour = (*pixels)[static_cast<std::size_t>(y * kScreenWidth + x)];
        if (shown[static_cast<std::size_t>(y * kScreenWidth + x)] !=
            ToArgb8888(palette[colour & 0x0Fu])) {
          changed.insert({x, y});
        }
      }
    }
    return changed;
  }
  std::uint32_t At(int x, int y) const {
    return shown[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
};

// The editor's square at (x, y), 9 x 9, drawn in white.
PointerSquare SquareAt(RimFrame& frame, int x, int y) {
  const PointerSquare square{{x - 4, y - 4, x + 4, y + 4}, 15};
  for (int i = -4; i <= 4; ++i) {
    frame.Set(x + i, y - 4, 15);
    frame.Set(x + i, y + 4, 15);
    frame.Set(x - 4, y + i, 15);
    frame.Set(x + 4, y + i, 15);
  }
  return square;
}

// The ring one pixel outside the square at (x, y), cut to the screen.
std::set<std::pair<int, int>> RingAt(int x, int y) {
  std::set<std::pair<int, int>> ring;
  for (int i = -5; i <= 5; ++i) {
    for (const auto& p : {std::pair{x + i, y - 5}, std::pair{x + i, y + 5}, std::pair{x - 5, y + i},
                          std::pair{x + 5, y + i}}) {
      if (p.first >= 0 && p.first < kScreenWidth && p.second >= 0 && p.second < kScreenHeight) {
        ring.insert(p);
      }
    }
  }
  return ring;
}

TEST(PointerRimTest, OnlyColoursTooCloseToTheWhiteSquareGetABlackRim) {
  // Contrast with white below 3:1: cyan (2.9), light grey (2.3), light green, light cyan,
  // light magenta (2.6), yellow, white. Green (3.1) and light red (3.1) just pass.
  const std::set<int> want = {3, 7, 10, 11, 13, 14, 15};
  std::set<int> rimmed;
  for (int background = 0; background < 16; ++background) {
    RimFrame frame;
    frame.Fill(0);
    frame.palette[0] = VgaPalette()[static_cast<std::size_t>(background)];
    const PointerSquare square = SquareAt(frame, 300, 200);
    frame.Show(square);
    const auto changed = frame.Rimmed();
    EXPECT_TRUE(changed.empty() || changed == RingAt(300, 200)) << "background " << background;
    if (!changed.empty()) {
      rimmed.insert(background);
      EXPECT_EQ(frame.At(295, 195), 0xFF000000u) << "the rim is black";
    }
  }
  EXPECT_EQ(rimmed, want);
}

TEST(PointerRimTest, OverAWhiteLineOnDarkGroundOnlyTheLinesPixelsInTheRingTurnBlack) {
  RimFrame frame;
  frame.Fill(8);  // dark grey
  for (int y = 0; y < kScreenHeight; ++y) frame.Set(302, y, 15);
  const PointerSquare square = SquareAt(frame, 300, 200);
  frame.Show(square);
  EXPECT_EQ(frame.Rimmed(), (std::set<std::pair<int, int>>{{302, 195}, {302, 205}}));
}

TEST(PointerRimTest, TheRimStaysOnTheScreenAndInsideTheRectangleGiven) {
  RimFrame frame;
  frame.Fill(15);
  // In the top-left corner only the ring's right column and bottom row are on the screen.
  frame.Show(SquareAt(frame, 2, 3));
  EXPECT_EQ(frame.Rimmed(), RingAt(2, 3));
  EXPECT_EQ(OutlineRect({{-2, -1, 6, 7}, 15}), (ScreenRect{0, 0, 7, 8}));
  EXPECT_TRUE(OutlineRect({{-20, -20, -12, -12}, 15}).Empty());

  // Only the part of the ring inside the rectangle converted is drawn.
  RimFrame lower;
  lower.Fill(15);
  const PointerSquare square = SquareAt(lower, 300, 200);
  lower.Show(square, {250, 200, 350, 260});
  std::set<std::pair<int, int>> want;
  for (const auto& p : RingAt(300, 200)) {
    if (p.second >= 200) want.insert(p);
  }
  EXPECT_EQ(lower.Rimmed(), want);
}

}  // namespace
}  // namespace figedit
