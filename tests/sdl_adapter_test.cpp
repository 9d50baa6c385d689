// The pure pieces of the window adapter: the frame conversion, key and text translation, the
// virtual INT 33h driver's queue of button changes, and the pointing-device listing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/pointing_device.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/virtual_mouse.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---- frame conversion

TEST(ConvertFrameTest, EveryPixelTakesItsPaletteEntryWithChannelsInPlace) {
  Palette palette{};
  // Distinct values per channel and entry, so a swapped channel or entry shows.
  for (int i = 0; i < 16; ++i) {
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(0x10 + i),
                                            static_cast<std::uint8_t>(0x40 + i),
                                            static_cast<std::uint8_t>(0x80 + i)};
  }
  auto pixels = std::make_unique<Graph::Framebuffer>();
  for (std::size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<std::uint8_t>(i % 16);
  (*pixels)[5] = 0xF3;  // only the low four bits select the colour

  // A pitch wider than a row, as textures may have; the padding stays untouched.
  constexpr int kPitchPixels = kScreenWidth + 8;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kPitchPixels) * kScreenHeight,
                                 0xDEADBEEF);
  ConvertFrame(*pixels, palette, out.data(), kPitchPixels * 4);

  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kPitchPixels; ++x) {
      const std::uint32_t got = out[static_cast<std::size_t>(y * kPitchPixels + x)];
      if (x >= kScreenWidth) {
        ASSERT_EQ(got, 0xDEADBEEFu) << "padding at " << x << "," << y;
        continue;
      }
      const int colour = (*pixels)[static_cast<std::size_t>(y * kScreenWidth + x)] & 15;
      const std::uint32_t want =
          0xFF000000u | (0x10u + colour) << 16 | (0x40u + colour) << 8 | (0x80u + colour);
      ASSERT_EQ(got, want) << "pixel " << x << "," << y;
    }
  }
}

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

TEST(TextTranslationTest, PrintablesAsThemselvesCyrillicAsCodePage866) {
  EXPECT_THAT(BiosCodesForText("lL r"), ElementsAre(108, 76, 32, 114));
  // "Нажмите", the first word of the press-any-key line.
  EXPECT_THAT(BiosCodesForText("Нажмите"), ElementsAre(0x8D, 0xA0, 0xA6, 0xAC, 0xA8, 0xE2, 0xA5));
  EXPECT_THAT(BiosCodesForText("АЯапряЁё"),
              ElementsAre(0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xF0, 0xF1));
  // No single-byte code: left out rather than typed as something else.
  EXPECT_THAT(BiosCodesForText("é€😀"), IsEmpty());
  EXPECT_THAT(BiosCodesForText("a\xD0"), ElementsAre('a'));  // cut short
}

// ---- the virtual mouse driver

MouseRegs Call(VirtualMouse& mouse, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
               std::uint16_t dx = 0) {
  MouseRegs regs{ax, bx, cx, dx};
  mouse.Int33(regs);
  return regs;
}

struct Poll {
  std::uint16_t buttons;
  int x;
  int y;
  friend bool operator==(const Poll&, const Poll&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Poll& p) {
    return os << "{buttons " << p.buttons << " at " << p.x << "," << p.y << "}";
  }
};

Poll State(VirtualMouse& mouse) {
  const MouseRegs r = Call(mouse, 0x03, 0xFFFF);
  return {r.BX, static_cast<std::int16_t>(r.CX), static_cast<std::int16_t>(r.DX)};
}

// A driver as the editor leaves it after start-up: graphics mode, reset, full-screen range.
VirtualMouse GraphicsMouse() {
  VirtualMouse mouse;
  mouse.SetVideoMode(0x12);
  Call(mouse, 0x00);
  Call(mouse, 0x07, 0, 0, 639);
  Call(mouse, 0x08, 0, 0, 479);
  return mouse;
}

TEST(VirtualMouseTest, ResetAnswersInstalledWithThreeButtonsAndCentresThePointer) {
  VirtualMouse mouse;
  mouse.SetVideoMode(0x12);
  mouse.Moved(17, 33);
  const MouseRegs r = Call(mouse, 0x00);
  EXPECT_EQ(r.AX, 0xFFFF);
  EXPECT_EQ(r.BX, 3);
  EXPECT_FALSE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  // The first movement reports where the host's pointer really is.
  mouse.Moved(17, 33);
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 17, 33}));
}

TEST(VirtualMouseTest, HostButtonsMapToDriverBitsWithoutSwappingRightAndMiddle) {
  EXPECT_EQ(Int33ButtonBit(1), kInt33Left);
  EXPECT_EQ(Int33ButtonBit(2), kInt33Middle);
  EXPECT_EQ(Int33ButtonBit(3), kInt33Right);
  EXPECT_EQ(kInt33Right, 2);
  EXPECT_EQ(kInt33Middle, 4);
  EXPECT_EQ(Int33ButtonBit(4), 0);
}

TEST(VirtualMouseTest, ClickBetweenTwoPollsIsSeenDownThenUp) {
  VirtualMouse mouse = GraphicsMouse();
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  mouse.ButtonChanged(kInt33Left, true, 320, 240);
  mouse.ButtonChanged(kInt33Left, false, 320, 240);
  mouse.ButtonChanged(kInt33Right, true, 320, 240);
  mouse.ButtonChanged(kInt33Right, false, 320, 240);
  EXPECT_EQ(State(mouse), (Poll{kInt33Left, 320, 240}));
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  EXPECT_EQ(State(mouse), (Poll{kInt33Right, 320, 240}));
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  EXPECT_FALSE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
}

TEST(VirtualMouseTest, MovementBeforeAPressIsAPollOfItsOwnAndDragMovementFollowsThePress) {
  VirtualMouse mouse = GraphicsMouse();
  State(mouse);
  // Move onto a figure and press, then drag and release, all between two polls.
  mouse.Moved(300, 200);
  mouse.ButtonChanged(kInt33Left, true, 300, 200);
  mouse.Moved(310, 205);
  mouse.Moved(330, 215);
  mouse.ButtonChanged(kInt33Left, false, 330, 215);
  EXPECT_EQ(State(mouse), (Poll{0, 300, 200})) << "the way to the figure, buttons up";
  EXPECT_EQ(State(mouse), (Poll{kInt33Left, 300, 200})) << "the press where it happened";
  EXPECT_EQ(State(mouse), (Poll{kInt33Left, 330, 215})) << "the drag, button still held";
  EXPECT_EQ(State(mouse), (Poll{0, 330, 215})) << "the release";
  EXPECT_FALSE(mouse.HasUnreadInput());
}

TEST(VirtualMouseTest, PositionsOutsideTheRangeAreClamped) {
  VirtualMouse mouse = GraphicsMouse();
  mouse.Moved(-40, 900);
  EXPECT_EQ(State(mouse), (Poll{0, 0, 479}));
  mouse.ButtonChanged(kInt33Left, true, 700, -3);
  EXPECT_EQ(State(mouse), (Poll{0, 639, 0}));
  EXPECT_EQ(State(mouse), (Poll{kInt33Left, 639, 0}));
  mouse.Moved(2000, 2000);  // a drag that left the window keeps reporting
  EXPECT_EQ(State(mouse), (Poll{kInt33Left, 639, 479}));
}

TEST(VirtualMouseTest, RangeTakesTheSmallerAndLargerArgumentAndClampsThePosition) {
  VirtualMouse mouse = GraphicsMouse();
  mouse.Moved(600, 400);
  EXPECT_EQ(State(mouse), (Poll{0, 600, 400}));
  Call(mouse, 0x07, 0, 500, 100);  // given the wrong way round
  Call(mouse, 0x08, 0, 300, 50);
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 500, 300}));
  mouse.Moved(10, 10);
  EXPECT_EQ(State(mouse), (Poll{0, 100, 50}));
}

TEST(VirtualMouseTest, PageIsKeptAndUnknownFunctionsLeaveRegistersAlone) {
  VirtualMouse mouse = GraphicsMouse();
  Call(mouse, 0x1D, 0x0002);
  EXPECT_EQ(mouse.Page(), 2);
  const MouseRegs r = Call(mouse, 0x24, 1, 2, 3);
  EXPECT_EQ(r.AX, 0x24);
  EXPECT_EQ(r.BX, 1);
  EXPECT_EQ(r.CX, 2);
  EXPECT_EQ(r.DX, 3);
}

TEST(VirtualMouseTest, TextModeResetCentresInItsSmallerRange) {
  VirtualMouse mouse;
  Call(mouse, 0x00);
  EXPECT_EQ(State(mouse), (Poll{0, 320, 100}));
  mouse.Moved(320, 450);
  EXPECT_EQ(State(mouse), (Poll{0, 320, 199}));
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

}  // namespace
}  // namespace figedit
