// The virtual INT 33h driver every host shares: reset, the queue of button changes that
// keeps a click between two polls, clamping to the range, and the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/virtual_mouse.h"

namespace figedit {
namespace {

// Each test works a VirtualMouse from two sides: the host reports through SetVideoMode, Moved and
// ButtonChanged, and the program asks through Int33, with the registers filled in by Call. Call
// hands the registers back as the driver left them, so a test can read an answer or see that
// nothing was touched. State turns function 3 into a Poll, and such a read can use up a queued
// change, so the number and order of State calls are part of what a test checks.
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

// BX goes in as 0xFFFF, so a driver that forgot to answer would show up as a wrong button mask
// instead of passing for "no buttons". CX and DX are read as signed 16-bit values: 0xFFF6 would
// come out as -10, not 65526.
Poll State(VirtualMouse& mouse) {
  const MouseRegs r = Call(mouse, 0x03, 0xFFFF);
  return {r.BX, static_cast<std::int16_t>(r.CX), static_cast<std::int16_t>(r.DX)};
}

// A driver as the editor leaves it after start-up: graphics mode, reset, full-screen range.
VirtualMouse GraphicsMouse() {
  VirtualMouse mouse;
  // The mode has to be set before the reset, which centres the pointer for the current mode:
  // 320,240 here, but 320,100 when no mode was set.
  mouse.SetVideoMode(0x12);
  Call(mouse, 0x00);
  // The minimum goes in CX and the maximum in DX, so this allows x from 0 to 639 and the next call
  // y from 0 to 479.
  Call(mouse, 0x07, 0, 0, 639);
  Call(mouse, 0x08, 0, 0, 479);
  return mouse;
}

TEST(VirtualMouseTest, ResetAnswersInstalledWithThreeButtonsAndCentresThePointer) {
  VirtualMouse mouse;
  mouse.SetVideoMode(0x12);
  // Gives the reset something to throw away: afterwards neither this position nor its unread
  // movement may remain.
  mouse.Moved(17, 33);
  const MouseRegs r = Call(mouse, 0x00);
  EXPECT_EQ(r.AX, 0xFFFF);
  EXPECT_EQ(r.BX, 3);
  EXPECT_FALSE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  // The first movement reports where the host's pointer really is.
  mouse.Moved(17, 33);
  // The point is the same 17,33 as before the reset, yet it counts as new input, because the reset
  // had put the pointer at 320,240.
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 17, 33}));
}

TEST(VirtualMouseTest, ClickBetweenTwoPollsIsSeenDownThenUp) {
  VirtualMouse mouse = GraphicsMouse();
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  mouse.ButtonChanged(kLeftButton, true, 320, 240);
  mouse.ButtonChanged(kLeftButton, false, 320, 240);
  mouse.ButtonChanged(kRightButton, true, 320, 240);
  mouse.ButtonChanged(kRightButton, false, 320, 240);
  // Four button changes take four polls, one change each and in order, so neither click is lost or
  // merged with the other.
  EXPECT_EQ(State(mouse), (Poll{kLeftButton, 320, 240}));
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  EXPECT_EQ(State(mouse), (Poll{kRightButton, 320, 240}));
  // Three of the four changes are read at this point; the right button's release is still waiting.
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
  EXPECT_FALSE(mouse.HasUnreadInput());
  // With the queue empty, a poll repeats the last state.
  EXPECT_EQ(State(mouse), (Poll{0, 320, 240}));
}

TEST(VirtualMouseTest, MovementBeforeAPressIsAPollOfItsOwnAndDragMovementFollowsThePress) {
  VirtualMouse mouse = GraphicsMouse();
  State(mouse);
  // Move onto a figure and press, then drag and release, all between two polls.
  mouse.Moved(300, 200);
  mouse.ButtonChanged(kLeftButton, true, 300, 200);
  mouse.Moved(310, 205);
  mouse.Moved(330, 215);
  mouse.ButtonChanged(kLeftButton, false, 330, 215);
  // Five host events make four polls: the two drag moves merge, so 310,205 is never reported, only
  // the end of the drag at 330,215.
  EXPECT_EQ(State(mouse), (Poll{0, 300, 200})) << "the way to the figure, buttons up";
  EXPECT_EQ(State(mouse), (Poll{kLeftButton, 300, 200})) << "the press where it happened";
  EXPECT_EQ(State(mouse), (Poll{kLeftButton, 330, 215})) << "the drag, button still held";
  EXPECT_EQ(State(mouse), (Poll{0, 330, 215})) << "the release";
  EXPECT_FALSE(mouse.HasUnreadInput());
}

TEST(VirtualMouseTest, PositionsOutsideTheRangeAreClamped) {
  VirtualMouse mouse = GraphicsMouse();
  mouse.Moved(-40, 900);
  EXPECT_EQ(State(mouse), (Poll{0, 0, 479}));
  mouse.ButtonChanged(kLeftButton, true, 700, -3);
  // The press comes at another place than the last poll, so the way there is reported first with
  // the buttons up. Both polls carry the clamped point: 700,-3 becomes 639,0.
  EXPECT_EQ(State(mouse), (Poll{0, 639, 0}));
  EXPECT_EQ(State(mouse), (Poll{kLeftButton, 639, 0}));
  mouse.Moved(2000, 2000);  // a drag that left the window keeps reporting
  EXPECT_EQ(State(mouse), (Poll{kLeftButton, 639, 479}));
}

TEST(VirtualMouseTest, RangeTakesTheSmallerAndLargerArgumentAndClampsThePosition) {
  VirtualMouse mouse = GraphicsMouse();
  mouse.Moved(600, 400);
  EXPECT_EQ(State(mouse), (Poll{0, 600, 400}));
  Call(mouse, 0x07, 0, 500, 100);  // given the wrong way round
  Call(mouse, 0x08, 0, 300, 50);
  // Narrowing the range is itself unread input here: the pointer at 600,400 no longer fits x 100
  // to 500 and y 50 to 300, and is pulled to 500,300.
  EXPECT_TRUE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 500, 300}));
  mouse.Moved(10, 10);
  EXPECT_EQ(State(mouse), (Poll{0, 100, 50}));
}

TEST(VirtualMouseTest, PageIsKeptAndUnknownFunctionsLeaveRegistersAlone) {
  VirtualMouse mouse = GraphicsMouse();
  Call(mouse, 0x1D, 0x0002);
  EXPECT_EQ(mouse.Page(), 2);
  // The arguments all differ, so registers that were swapped or cleared would be noticed.
  const MouseRegs r = Call(mouse, 0x24, 1, 2, 3);
  EXPECT_EQ(r.AX, 0x24);
  EXPECT_EQ(r.BX, 1);
  EXPECT_EQ(r.CX, 2);
  EXPECT_EQ(r.DX, 3);
}

TEST(VirtualMouseTest, SetPositionIsReportedWithoutAMovementUntilTheHostPointerMoves) {
  VirtualMouse mouse = GraphicsMouse();
  Call(mouse, 0x04, 0, 100, 50);
  EXPECT_FALSE(mouse.HasUnreadInput());
  EXPECT_EQ(State(mouse), (Poll{0, 100, 50}));
  // Clamped to the range, as every position is.
  Call(mouse, 0x04, 0, 0xFFF6, 900);
  // 0xFFF6 must be taken as -10 and clamp to 0; read as unsigned it would be 65526 and end at 639.
  EXPECT_EQ(State(mouse), (Poll{0, 0, 479}));
  mouse.Moved(17, 33);
  EXPECT_EQ(State(mouse), (Poll{0, 17, 33}));
}

TEST(VirtualMouseTest, TextModeResetCentresInItsSmallerRange) {
  VirtualMouse mouse;
  Call(mouse, 0x00);
  // No video mode was set here, so y runs only to 199: the centre is at 100, and 450 below is cut
  // to 199.
  EXPECT_EQ(State(mouse), (Poll{0, 320, 100}));
  mouse.Moved(320, 450);
  EXPECT_EQ(State(mouse), (Poll{0, 320, 199}));
}

}  // namespace
}  // namespace figedit
