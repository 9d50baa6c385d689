// The editor with memory run out: the gestures that write the status line (Tab, Space, the
// colour square, picking, the right button) still do all they should and touch no heap.
// The executable has the failing allocator, so every allocation can be made to fail.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/editor_harness.h"
#include "tests/support/failing_allocator.h"

namespace figedit {
namespace {

using test::EditorHarness;
using test::NoMemory;

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kSpace = 32;
constexpr int kParkX = 600;
constexpr int kParkY = 100;

TEST(EditorWithoutMemoryTest, StatusLineGesturesWorkWhenEveryAllocationFails) {
  struct Case {
    const char* name;
    // With memory: whatever the gesture needs (keys typed, the pointer moved there).
    std::function<void(EditorHarness&)> prepare;
    // The state the one pass without memory applies.
    std::uint16_t buttons;
    int x, y;
    // Afterwards: which figure is current (0 the rectangle, 1 the circle), its mode, its
    // colour, whether it is selected, and the status line.
    int current;
    std::uint8_t mode;
    std::uint16_t colour;
    bool selected;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"Tab", [](EditorHarness& h) { h.keyboard.Type({kTab}); }, 0, kParkX, kParkY, 1, kMoveMode, 2,
       true, "ModifType - Move"},
      {"Space", [](EditorHarness& h) { h.keyboard.Type({kSpace}); }, 0, kParkX, kParkY, 0,
       kSizeMode, 2, false, "ModifType - Size"},
      {"colour square", [](EditorHarness& h) { h.MoveTo(20, 20); }, kLeftButton, 20, 20, 0,
       kColorMode, 3, false, "ModifType - Color"},
      {"pick", [](EditorHarness& h) { h.MoveTo(335, 240); }, kLeftButton, 335, 240, 1, kMoveMode, 2,
       true, "ModifType - Move"},
      {"right button",
       [](EditorHarness& h) {
         h.Key(kTab);
         h.Key(kSpace);  // Size, so the right press shows a change back to Color
       },
       kRightButton, kParkX, kParkY, 1, kColorMode, 2, true, "ModifType - Color"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(h.Start(), kExitOk);
    h.AddFigure('c', 320, 240, 15);
    h.AddFigure('r', 280, 200, 10);
    h.mouse.calls.reserve(h.mouse.calls.size() + 64);  // the driver's own record
    c.prepare(h);
    const std::vector<Figure*> figures = h.Figures();

    bool passed = false;
    bool threw = false;
    h.SetMouse(c.buttons, c.x, c.y);
    {
      NoMemory no_memory;  // nothing here may allocate, the test's own reports included
      try {
        passed = h.Pass();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }

    EXPECT_FALSE(threw) << "the pass needed memory";
    if (threw) continue;
    EXPECT_TRUE(passed);
    ASSERT_EQ(h.Figures(), figures);
    const Figure* current = h.Current();
    ASSERT_EQ(current, figures[static_cast<std::size_t>(c.current)]);
    EXPECT_EQ(current->ModifType, c.mode);
    EXPECT_EQ(current->Color, c.colour);
    EXPECT_EQ(current->Selected, c.selected);
    EXPECT_TRUE(h.StatusLineShows(c.status));
  }
}

}  // namespace
}  // namespace figedit
