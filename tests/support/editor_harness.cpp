/*
 * Drives an editor one event-loop pass at a time and reads back its figures and pixels. Gestures
 * change the mouse or keyboard fake that the editor was built on and then run a pass, because a
 * changed state does nothing until the editor polls it. Start has to come first, and Stop pairs
 * with a Start that succeeded. The list queries walk the editor's nodes afresh on each call, while
 * the two screen checks compare regions of the framebuffer.
 */
#include "tests/support/editor_harness.h"

#include <stdexcept>

#include "tests/support/surface_helpers.h"

namespace figedit::test {

namespace {

// The status line's port and the colour square, in screen coordinates.
constexpr int kStatusX1 = 10, kStatusY1 = 450, kStatusX2 = 210, kStatusY2 = 470;
constexpr int kSquareX1 = 10, kSquareY1 = 10, kSquareX2 = 30, kSquareY2 = 30;

}  // namespace

// The driver's own answer is dropped: the mode comes from the display's open flag, read at each
// call, so it changes as soon as graphics start.
std::uint8_t VideoModeFollowsDisplay::GetVideoMode() {
  driver_.GetVideoMode();  // counted by the driver
  return display_.open ? kVideoMode640x480 : kVideoModeText;
}

EditorHarness::EditorHarness() = default;

EditorHarness::~EditorHarness() {
  // Runs Done while the editor and its adapters still exist, even when a test returns early; after
  // an explicit Stop it does nothing.
  Stop();
}

int EditorHarness::Start() {
  const int code = editor.Init();
  // A failed Init leaves this false, so Stop never calls Done on an editor that did not start.
  started_ = code == kExitOk;
  return code;
}

void EditorHarness::Stop() {
  if (!started_) return;
  editor.Done();
  started_ = false;
}

bool EditorHarness::Pass() {
  if (!queued_.empty()) {
    // A queued state overwrites whatever SetMouse left. Once the queue is empty, the last state
    // stays in force for later passes.
    SetMouse(queued_.front().buttons, queued_.front().x, queued_.front().y);
    queued_.pop_front();
  }
  return editor.Pass();
}

bool EditorHarness::Passes(int n) {
  for (int i = 0; i < n; ++i) {
    if (!Pass()) return false;
  }
  return true;
}

void EditorHarness::QueueMouse(std::uint16_t buttons, int x, int y) {
  queued_.push_back({buttons, x, y});
}

void EditorHarness::SetMouse(std::uint16_t buttons, int x, int y) {
  mouse.buttons = buttons;
  mouse.x = x;
  mouse.y = y;
}

bool EditorHarness::Key(std::uint8_t code) {
  keyboard.Type({code});
  return Pass();
}

bool EditorHarness::Extended(std::uint8_t scan_code) {
  keyboard.TypeExtended(scan_code);
  return Pass();
}

void EditorHarness::MoveTo(int x, int y) {
  SetMouse(mouse.buttons, x, y);
  Pass();
}

void EditorHarness::Press(int x, int y, std::uint16_t buttons) {
  // The new buttons are added to those already down: with 1 held, pressing 2 reports 3, and
  // releasing 2 then leaves 1.
  SetMouse(static_cast<std::uint16_t>(mouse.buttons | buttons), x, y);
  Pass();
}

void EditorHarness::Release(int x, int y, std::uint16_t buttons) {
  SetMouse(static_cast<std::uint16_t>(mouse.buttons & ~buttons), x, y);
  Pass();
}

void EditorHarness::Click(int x, int y, std::uint16_t buttons) {
  // The pointer arrives in a pass of its own, so the press is not also a movement.
  if (mouse.x != x || mouse.y != y) MoveTo(x, y);
  Press(x, y, buttons);
  Release(x, y, buttons);
}

Figure& EditorHarness::AddFigure(char key, int x, int y, int size) {
  // The list places a figure at (319 + r1 - 50, 239 + r2 - 50) with size r3 + 10.
  EXPECT_TRUE(x >= 269 && x <= 368 && y >= 189 && y <= 288 && size >= 10 && size <= 19)
      << "AddFigure cannot place a figure at (" << x << ", " << y << ") size " << size;
  // Inverts the placement formula: x 300, y 200, size 15 push 31, 11 and 5, and 319 + 31 - 50 is
  // 300 again. The draws must be queued in this order and before Key, whose pass uses them up.
  random.Push({static_cast<std::uint16_t>(x - 269), static_cast<std::uint16_t>(y - 189),
               static_cast<std::uint16_t>(size - 10)});
  Key(static_cast<std::uint8_t>(key));
  return Fig(0);
}

std::vector<Figure*> EditorHarness::Figures() const {
  std::vector<Figure*> figures;
  if (editor.List() == nullptr) return figures;
  for (const ListNode* node = editor.List()->Head(); node != nullptr; node = node->Next.get())
    figures.push_back(node->Fig.get());
  return figures;
}

Figure& EditorHarness::Fig(std::size_t index_from_newest) const {
  const std::vector<Figure*> figures = Figures();
  if (index_from_newest >= figures.size()) {
    throw std::out_of_range("no figure at place " + std::to_string(index_from_newest) + " of " +
                            std::to_string(figures.size()));
  }
  // The vector is a temporary, but the figure belongs to its list node, so the reference lasts as
  // long as that node keeps it.
  return *figures[index_from_newest];
}

int EditorHarness::CurrentIndex() const {
  if (editor.List() == nullptr) return -1;
  const FigureList::Position current = editor.List()->GetPos();
  int index = 0;
  for (const ListNode* node = editor.List()->Head(); node != nullptr;
       node = node->Next.get(), ++index) {
    if (node == current) return index;
  }
  return -1;
}

Figure* EditorHarness::Current() const {
  const int index = CurrentIndex();
  // The index fits Figures because both walk the same chain from Head.
  return index < 0 ? nullptr : Figures()[static_cast<std::size_t>(index)];
}

::testing::AssertionResult EditorHarness::StatusLineShows(std::string_view text) const {
  // The same text written the same way on a fresh surface.
  HeadlessDisplay scratch_display;
  Graph reference(scratch_display);
  reference.SetColor(15);
  reference.SetViewPort(kStatusX1, kStatusY1, kStatusX2, kStatusY2, true);
  reference.ClearViewPort();
  reference.OutTextXY(0, 0, text);
  // The text was placed relative to the status port; the pictures below use screen coordinates, so
  // the whole-screen port comes back first.
  reference.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);

  const std::string want = Picture(reference, kStatusX1, kStatusY1, kStatusX2, kStatusY2);
  const std::string got = Picture(graph, kStatusX1, kStatusY1, kStatusX2, kStatusY2);
  if (want == got) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "status line does not show \"" << text << "\"; it holds:\n"
         << got << "expected:\n"
         << want;
}

::testing::AssertionResult EditorHarness::ColourSquareIs(std::uint8_t colour) const {
  // Both corners count, hence the + 1: 30 - 10 + 1 is 21 a side, 441 pixels in all.
  const int total = (kSquareX2 - kSquareX1 + 1) * (kSquareY2 - kSquareY1 + 1);
  const int count = CountPixels(graph, colour, kSquareX1, kSquareY1, kSquareX2, kSquareY2);
  if (count == total) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour square has " << count << " of " << total << " pixels in colour " << int{colour}
         << ":\n"
         << Picture(graph, kSquareX1, kSquareY1, kSquareX2, kSquareY2);
}

}  // namespace figedit::test
