// The window adapter as a whole on SDL's offscreen driver: events go in through SDL's queue
// and come out as BIOS key codes, INT 33h answers and the video mode; no display needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/graph.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_scale.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;

using test::ScopedEnv;

void PushKey(SDL_Scancode scan, SDL_Keycode key, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}

void PushButton(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

std::vector<int> ReadAll(SdlPlatform& sdl) {
  std::vector<int> codes;
  while (sdl.KeyPressed()) codes.push_back(sdl.ReadKey());
  return codes;
}

MouseRegs Call(SdlPlatform& sdl, std::uint16_t ax, std::uint16_t bx = 0) {
  MouseRegs regs{ax, bx, 0, 0};
  sdl.Int33(regs);
  return regs;
}

class SdlPlatformTest : public ::testing::Test {
 protected:
  ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
  SdlPlatform sdl_;
  Graph graph_{sdl_};

  void SetUp() override {
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    graph_.InitGraph(driver, mode, " ");
    ASSERT_EQ(graph_.GraphResult(), grOk) << SDL_GetError();
    graph_.ShowFrame();  // the first frame
  }
};

TEST_F(SdlPlatformTest, KeysComeOutInOrderAsBiosCodes) {
  PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  PushText("lL");
  PushText("Ж");
  PushKey(SDL_SCANCODE_KP_8, SDLK_KP_8);            // Num Lock off: Up
  PushKey(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM);  // Num Lock on: the digit comes as text
  PushKey(SDL_SCANCODE_TAB, SDLK_TAB);
  PushKey(SDL_SCANCODE_DELETE, SDLK_DELETE);
  graph_.WaitForInput();
  EXPECT_THAT(ReadAll(sdl_), ElementsAre(0, 77, 'l', 'L', 0x86, 0, 72, 9, 0, 83));
}

TEST_F(SdlPlatformTest, QuitTypesEscAndBreakWaitsForTheNextKeyboardPoll) {
  int breaks = 0;
  sdl_.SetBreakHandler([&breaks] { ++breaks; });
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // what closing the window, SIGINT and SIGTERM deliver
  SDL_PushEvent(&quit);
  PushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
  graph_.WaitForInput();
  graph_.ShowFrame();
  EXPECT_EQ(breaks, 0) << "the break acts at a keyboard poll, not while gathering or showing";
  EXPECT_TRUE(sdl_.KeyPressed());
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(sdl_.ReadKey(), 27);
  EXPECT_FALSE(sdl_.KeyPressed());
  EXPECT_EQ(breaks, 1);
}

TEST_F(SdlPlatformTest, DriverReportsEachButtonChangeOnItsOwnPoll) {
  const MouseRegs reset = Call(sdl_, 0x00);
  EXPECT_EQ(reset.AX, 0xFFFF);
  EXPECT_EQ(reset.BX, 3);
  Call(sdl_, 0x03);
  PushButton(SDL_BUTTON_RIGHT, true, 100, 50);
  PushButton(SDL_BUTTON_RIGHT, false, 100, 50);
  PushButton(SDL_BUTTON_MIDDLE, true, 100, 50);
  graph_.WaitForInput();
  struct Poll {
    std::uint16_t buttons, x, y;
  };
  const Poll want[] = {{0, 100, 50}, {2, 100, 50}, {0, 100, 50}, {4, 100, 50}};
  for (const Poll& p : want) {
    const MouseRegs got = Call(sdl_, 0x03, 0xFFFF);
    EXPECT_EQ(got.BX, p.buttons);
    EXPECT_EQ(got.CX, p.x);
    EXPECT_EQ(got.DX, p.y);
  }
}

// The window's only window, and what it shows at (x, y) as 0xAARRGGBB.
SDL_Window* OnlyWindow() {
  for (Uint32 id = 1; id < 1000; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

std::uint32_t Shown(int x, int y) {
  SDL_Renderer* renderer = SDL_GetRenderer(OnlyWindow());
  std::uint32_t pixel = 0;
  const SDL_Rect at{x, y, 1, 1};
  SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  return pixel;
}

TEST_F(SdlPlatformTest, TheShownFrameRimsThePointerOnWhiteAndTheFramebufferKeepsItsPixels) {
  PointerSquare square{{96, 96, 104, 104}, 15};
  sdl_.SetPointerSquare([&square] { return std::optional<PointerSquare>(square); });
  graph_.SetBkColor(15);
  graph_.SetColor(15);
  graph_.Rectangle(96, 96, 104, 104);
  // Each frame after the refresh period, when the window shows it at once.
  const auto show = [this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    graph_.ShowFrame();
  };
  show();
  ASSERT_NE(OnlyWindow(), nullptr);
  EXPECT_EQ(Shown(95, 95), 0xFF000000u) << "the rim's corner";
  EXPECT_EQ(Shown(105, 100), 0xFF000000u) << "the rim's right side";
  EXPECT_EQ(Shown(96, 100), 0xFFFFFFFFu) << "the square itself";
  EXPECT_EQ(Shown(100, 100), 0xFFFFFFFFu) << "inside the square";
  EXPECT_EQ(Shown(94, 94), 0xFFFFFFFFu) << "beyond the rim";
  EXPECT_EQ(graph_.Pixels()[95 * kScreenWidth + 95], 0) << "the framebuffer has no rim";

  // The square moves: its rim follows, and the picture comes back where it was.
  graph_.SetColor(0);
  graph_.Rectangle(96, 96, 104, 104);
  graph_.SetColor(15);
  graph_.Rectangle(296, 196, 304, 204);
  square.Box = {296, 196, 304, 204};
  show();
  EXPECT_EQ(Shown(95, 95), 0xFFFFFFFFu) << "the old rim is gone";
  EXPECT_EQ(Shown(295, 195), 0xFF000000u) << "the rim at the new place";

  // On the usual dark grey there is no rim.
  graph_.SetBkColor(8);
  show();
  EXPECT_EQ(Shown(295, 195), 0xFF555555u);
}

// F11 puts the pointer back with the window's own arithmetic; SDL maps the events that follow
// with its own. They must agree at every size, or the pointer lands on another pixel.
TEST_F(SdlPlatformTest, SdlMapsWindowPixelsToThePictureAsTheViewSays) {
  SDL_Window* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  const int sizes[][2] = {{640, 480},  {1600, 1200}, {1920, 1080},
                          {1279, 960}, {701, 483},   {2160, 3840}};
  for (const auto& size : sizes) {
    SDL_SetWindowSize(window, size[0], size[1]);
    sdl_.PollEvents();  // the renderer follows the window's new size
    const PictureView view = ViewInWindow(size[0], size[1]);
    for (const SDL_Point p : {SDL_Point{0, 0}, SDL_Point{500, 350}, SDL_Point{639, 479}}) {
      float x = 0, y = 0;
      SDL_RenderWindowToLogical(renderer, view.X + view.Scale * p.x, view.Y + view.Scale * p.y, &x,
                                &y);
      EXPECT_EQ(static_cast<int>(x), p.x) << size[0] << " x " << size[1];
      EXPECT_EQ(static_cast<int>(y), p.y) << size[0] << " x " << size[1];
    }
  }
}

TEST_F(SdlPlatformTest, VideoModeFollowsGraphicsOnAndOff) {
  EXPECT_EQ(sdl_.GetVideoMode(), 0x12);
  graph_.CloseGraph();
  EXPECT_EQ(sdl_.GetVideoMode(), 0x03);
}

TEST_F(SdlPlatformTest, PollsNeverWaitAndTheWaitBetweenPassesSleepsUntilTheNextEvent) {
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PushText("r");
  });
  // The key is pushed later: a poll that waited would find it.
  EXPECT_FALSE(sdl_.KeyPressed());
  EXPECT_EQ(Call(sdl_, 0x03).BX, 0);
  // The loop as the editor runs it, without the editor. The window's own events (shown,
  // exposed) may end a wait or two; a wait that did not sleep would spend every round
  // long before the key comes.
  int rounds = 0;
  bool pressed = false;
  while (!pressed && rounds < 20) {
    graph_.ShowFrame();
    graph_.WaitForInput();
    ++rounds;
    pressed = sdl_.KeyPressed();
  }
  later.join();
  EXPECT_TRUE(pressed);
  EXPECT_LE(rounds, 5);
  EXPECT_EQ(sdl_.ReadKey(), 'r');
}

TEST(SdlPlatformDriverTest, ADisplayServerSessionHasAPointer) {
  ScopedEnv display("DISPLAY", ":1234");
  SdlPlatform sdl;
  EXPECT_FALSE(sdl.GetIntVec33().IsNull());
  EXPECT_EQ(sdl.GetVideoMode(), 0x03) << "asked before graphics start";
}

TEST(SdlPlatformOpenTest, NoDisplayServerMeansNoStart) {
  if (test::OnWindows()) {
    // Windows always has its display; under wine it is the X server wine itself was started
    // on, which no variable of this process changes.
    GTEST_SKIP() << "no display server to be without on Windows";
  }
  if (std::filesystem::exists("/dev/dri")) {
    GTEST_SKIP() << "this machine could start graphics on the console";
  }
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  SdlPlatform sdl;
  EXPECT_FALSE(sdl.Open()) << "SDL must not fall back to an invisible window";
  EXPECT_EQ(sdl.GetVideoMode(), 0x03);
}

}  // namespace
}  // namespace figedit
