// The mouse module against the scripted INT 33h driver: the probing rule, the answers of a
// reset, the pointer range per video mode, and the state polls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mouse/mouse_driver.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = FakeMouseDriver::Kind;

// Runs MouseDriver against a fake that logs the driver calls with their registers and counts reads
// of the interrupt vector and the video mode. Before a reset, presence is judged from the vector
// and a probe with function 03h. A reset that reports a button count with a nonzero low byte
// settles the answer for later calls. The tests set the fake's fields, often clear its log after
// the setup, and then compare the function numbers in order.
TEST(MousePresentTest, NullVectorMeansNoMouseWithoutCallingTheDriver) {
  FakeMouseDriver fake;
  fake.kind = Kind::Absent;
  MouseDriver mouse(fake);

  EXPECT_FALSE(mouse.MousePresent());
  EXPECT_FALSE(mouse.MouseFound());
  EXPECT_EQ(fake.vector_reads, 1);
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST(MousePresentTest, ProbePresetsBxAndJudgesByWhetherItChanged) {
  struct Case {
    std::string name;
    Kind kind;
    bool present;
  };
  const std::vector<Case> cases = {
      {"working driver", Kind::Installed, true},
      {"handler that leaves BX alone", Kind::ProbeUntouched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMouseDriver fake;
    fake.kind = c.kind;
    fake.buttons = 0;  // a real answer of "no buttons held" still changes BX from FFFFh
    MouseDriver mouse(fake);

    EXPECT_EQ(mouse.MousePresent(), c.present);
    // The log keeps the registers as they went in, so BX shows the preset FFFFh even when the
    // driver has answered with something else.
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].AX, 0x03);
    EXPECT_EQ(fake.calls[0].BX, 0xFFFF);
  }
}

// Nothing is remembered before a reset: three questions cost three vector reads and three probes.
TEST(MousePresentTest, ProbesOnEveryCallBeforeTheFirstReset) {
  FakeMouseDriver fake;
  MouseDriver mouse(fake);

  for (int i = 0; i < 3; ++i) EXPECT_TRUE(mouse.MousePresent());
  EXPECT_EQ(fake.vector_reads, 3);
  EXPECT_THAT(fake.Functions(), ElementsAre(0x03, 0x03, 0x03));
}

TEST(MouseResetTest, WorkingDriverSelectsPageZeroAndFitsTheRangeToTheMode) {
  FakeMouseDriver fake;
  fake.buttons_reported_by_reset = 2;
  fake.video_mode = 0x12;
  MouseDriver mouse(fake);

  mouse.MouseReset();

  EXPECT_TRUE(mouse.MouseFound());
  EXPECT_EQ(mouse.ButtonCode(), 2);
  // With a button count the presence answer comes from the reset: no probe call between.
  EXPECT_THAT(fake.Functions(), ElementsAre(0x00, 0x1D, 0x07, 0x08));
  EXPECT_EQ(fake.calls[1].BX, 0x0000);  // BL = page 0, BH = 0
  EXPECT_EQ(fake.calls[2].CX, 0);
  EXPECT_EQ(fake.calls[2].DX, 639);
  EXPECT_EQ(fake.calls[3].CX, 0);
  EXPECT_EQ(fake.calls[3].DX, 479);
  // The reset calls the driver without looking at the vector first.
  EXPECT_EQ(fake.vector_reads, 0);

  // Later questions are answered without the driver.
  fake.calls.clear();
  EXPECT_TRUE(mouse.MousePresent());
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST(MouseResetTest, ButtonCountWhoseLowByteIsZeroKeepsProbing) {
  FakeMouseDriver fake;
  // 0x0100 is 256, which is 0 once cut to a byte. ButtonCode then reads 0, and that counts as no
  // settled answer, so presence goes on being asked of the driver.
  fake.buttons_reported_by_reset = 0x0100;  // low byte 0
  MouseDriver mouse(fake);

  mouse.MouseReset();
  EXPECT_EQ(mouse.ButtonCode(), 0);
  // The range is still fitted: MouseSetWindowForMode and MouseSetWindow each probe first.
  EXPECT_THAT(fake.Functions(), ElementsAre(0x00, 0x1D, 0x03, 0x03, 0x07, 0x08));

  fake.calls.clear();
  // The reset has read the vector itself for its two probes, so the check below counts from here
  // and not from zero.
  const int reads_before = fake.vector_reads;
  EXPECT_TRUE(mouse.MousePresent());
  EXPECT_TRUE(mouse.MousePresent());
  EXPECT_EQ(fake.vector_reads, reads_before + 2);
  EXPECT_THAT(fake.Functions(), ElementsAre(0x03, 0x03));
}

TEST(MouseResetTest, FailedResetWithButtonsLeavesNoMouseForTheRestOfTheRun) {
  FakeMouseDriver fake;
  // The reset reports failure but still gives two buttons. The nonzero count settles the presence
  // answer, and here it settles it as no mouse.
  fake.kind = Kind::ResetFails;
  fake.buttons_reported_by_reset = 2;
  fake.buttons = kLeftButton;
  fake.x = 100;
  fake.y = 50;
  MouseDriver mouse(fake);

  mouse.MouseReset();
  EXPECT_FALSE(mouse.MouseFound());
  EXPECT_EQ(mouse.ButtonCode(), 2);
  // The page is set unconditionally; the range is not.
  EXPECT_THAT(fake.Functions(), ElementsAre(0x00, 0x1D));
  EXPECT_EQ(fake.video_mode_reads, 0);

  fake.calls.clear();
  // The 99s make sure that the zeros below were written by MouseGetState and were not there
  // before.
  std::uint16_t buttons = 99;
  std::int16_t x = 99, y = 99;
  for (int i = 0; i < 3; ++i) {
    mouse.MouseGetState(buttons, x, y);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(mouse.MousePresent());
  }
  // Both range calls must stop at the settled answer, without a probe, a vector read or a driver
  // call.
  mouse.MouseSetWindow(0, 0, 100, 100);
  mouse.MouseSetWindowForMode();
  EXPECT_THAT(fake.calls, IsEmpty());
  EXPECT_EQ(fake.vector_reads, 0);
  EXPECT_EQ(fake.MaxX(), 639);  // the fake's power-on range, never set
  EXPECT_EQ(fake.MaxY(), 199);
}

TEST(MouseSetWindowForModeTest, PicksTheLowerRightCornerFromTheVideoMode) {
  struct Case {
    std::uint8_t mode;
    std::int16_t x2;
    std::int16_t y2;
  };
  // Modes without a corner of their own fall back to 639 by 199; 0xFF stands for such a value.
  const std::vector<Case> cases = {
      {0x01, 319, 199}, {0x04, 319, 199}, {0x05, 319, 199}, {0x0D, 319, 199}, {0x0F, 639, 349},
      {0x10, 639, 349}, {0x11, 639, 479}, {0x12, 639, 479}, {0x00, 639, 199}, {0x03, 639, 199},
      {0x06, 639, 199}, {0x0E, 639, 199}, {0x13, 639, 199}, {0xFF, 639, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("video mode " + std::to_string(c.mode));
    FakeMouseDriver fake;
    fake.video_mode = c.mode;
    MouseDriver mouse(fake);
    mouse.MouseReset();
    // The reset has fitted the range once already. With its calls cleared, the log holds just the
    // second fitting, and no 03h because the reset settled presence.
    fake.calls.clear();

    mouse.MouseSetWindowForMode();

    ASSERT_THAT(fake.Functions(), ElementsAre(0x07, 0x08));
    EXPECT_EQ(fake.calls[0].CX, 0);
    // The registers are unsigned 16-bit values, so the signed corner is converted before
    // comparing.
    EXPECT_EQ(fake.calls[0].DX, static_cast<std::uint16_t>(c.x2));
    EXPECT_EQ(fake.calls[1].CX, 0);
    EXPECT_EQ(fake.calls[1].DX, static_cast<std::uint16_t>(c.y2));
  }
}

TEST(MouseSetWindowForModeTest, DoesNothingWithoutAMouse) {
  FakeMouseDriver fake;
  fake.kind = Kind::Absent;
  MouseDriver mouse(fake);

  mouse.MouseSetWindowForMode();
  mouse.MouseSetWindow(0, 0, 639, 479);

  EXPECT_THAT(fake.calls, IsEmpty());
  // Presence is asked before the video mode, so without a mouse the mode is not read at all.
  EXPECT_EQ(fake.video_mode_reads, 0);
}

TEST(MouseGetStateTest, ReportsButtonsAndSignedPosition) {
  FakeMouseDriver fake;
  MouseDriver mouse(fake);
  mouse.MouseReset();
  // A range reaching left of and above the screen lets the driver report negative values.
  mouse.MouseSetWindow(-100, -50, 639, 479);
  fake.buttons = kLeftButton | kRightButton | kMiddleButton;
  // A negative position travels in a 16-bit register, -7 as FFF9h, and must come back signed
  // instead of as 65529.
  fake.x = -7;
  fake.y = -3;
  fake.calls.clear();

  std::uint16_t buttons = 0;
  std::int16_t x = 0, y = 0;
  mouse.MouseGetState(buttons, x, y);

  EXPECT_THAT(fake.Functions(), ElementsAre(0x03));
  // The three button bits together make 7.
  EXPECT_EQ(buttons, 0x0007);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -3);
}

TEST(MouseGetStateTest, RangeFromTheResetClampsThePosition) {
  FakeMouseDriver fake;
  MouseDriver mouse(fake);
  mouse.MouseReset();
  // Both values lie outside the range the reset set for the fake's default mode: 5000 comes back
  // as 639 and -20 as 0.
  fake.x = 5000;
  fake.y = -20;

  std::uint16_t buttons = 1;
  std::int16_t x = 0, y = 0;
  mouse.MouseGetState(buttons, x, y);

  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
}

TEST(MouseGetStateTest, NoMouseGivesNoButtonsAtTheOrigin) {
  for (const Kind kind : {Kind::Absent, Kind::ProbeUntouched}) {
    SCOPED_TRACE(kind == Kind::Absent ? "absent" : "probe untouched");
    FakeMouseDriver fake;
    fake.kind = kind;
    fake.buttons = kLeftButton;
    MouseDriver mouse(fake);

    std::uint16_t buttons = 9;
    std::int16_t x = 9, y = 9;
    mouse.MouseGetState(buttons, x, y);

    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Only the probe, never a state call.
    for (const std::uint16_t f : fake.Functions()) EXPECT_EQ(f, 0x03);
    // A null vector ends the question with no call; a handler that leaves BX alone is called once,
    // for the probe.
    EXPECT_LE(fake.calls.size(), 1u);
  }
}

TEST(MouseSetPageTest, PassesThePageInBlWithBhZero) {
  FakeMouseDriver fake;
  MouseDriver mouse(fake);

  // 0xAB has its top bit set, so a page widened with its sign would show up as FFABh in BX.
  mouse.MouseSetPage(0xAB);

  ASSERT_THAT(fake.Functions(), ElementsAre(0x1D));
  EXPECT_EQ(fake.calls[0].BX, 0x00AB);
  EXPECT_EQ(fake.Page(), 0xAB);
  EXPECT_EQ(fake.vector_reads, 0);  // no presence test
}

}  // namespace
}  // namespace figedit
