// Fuzzes the whole editor on headless adapters: the input's bytes become start-up
// conditions, keys and mouse states, one pass of the event loop at a time, given to two
// editors, the program's and one that redraws every figure. After every pass it checks what
// must always hold, and aborts (a finding) when something does not:
//   - both editors show the same pixels (repairing only what was drawn over is exact);
//   - the list's links agree both ways, from the head and from the tail;
//   - the current entry is one of the list's entries, or none;
//   - the number of figures is the adds minus the deletes the keys asked for;
//   - every figure has a kind 1 to 4 and a mode within its kinds' range;
//   - the framebuffer holds only colour numbers 0 to 15;
// and after shutdown that the editor holds no list and no pointer square. LeakSanitizer
// checks that shutdown freed everything.
//
// Input layout: bytes 0 and 1 seed the random placement of new figures; byte 2 chooses the
// start-up (byte % 8: 0 mouse driver absent, 1 probe unanswered, 2 reset failing, 3 no
// display, else a working driver whose reset reports byte / 8 buttons); then commands:
//   0x00-0x3F  one key of kTable (byte % its size), then a pass
//   0x40-0x5F  one raw key code from the next byte (0 takes a raw scan code too), queued
//              without a pass, so keys and mouse states can meet in one pass
//   0x60-0x7F  the pointer moved by the next two bytes (signed), buttons from the low three
//              bits, then a pass
//   0x80-0xBF  the pointer put on the screen at the next two bytes' place (x times 640 / 256,
//              y times 480 / 256), buttons from the low two bits, then a pass
//   0xC0-0xFF  buttons, x and y as any 16-bit values from the next six bytes, far outside
//              the screen too, then a pass
// At the end the keys still queued are read, a pass each, and the editor shuts down.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "editor/editor.h"
#include "fuzz/fuzz_bytes.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "tests/support/frame_difference.h"

namespace figedit {
namespace {

// Reports a broken invariant and ends the run as a finding.
[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "editor fuzzer: %s\n", what.c_str());
  std::abort();
}

// An INT 33h driver that reports any state at all: the real one clamps the position to its
// range, but the editor must not depend on that.
class AnyStateMouse final : public MouseDriverPort {
 public:
  bool absent = false;
  bool probe_unanswered = false;
  bool reset_fails = false;
  std::uint16_t reset_buttons = 2;
  std::uint16_t buttons = 0;
  std::uint16_t x = 320;
  std::uint16_t y = 240;

  FarPointer GetIntVec33() override { return absent ? FarPointer{} : kMouseDriverVector; }
  void Int33(MouseRegs& regs) override {
    switch (regs.AX) {
      case 0x0000:  // reset
        regs.AX = reset_fails ? 0x0000 : 0xFFFF;
        regs.BX = reset_buttons;
        break;
      case 0x0003:  // position and buttons
        if (probe_unanswered) break;
        regs.BX = buttons;
        regs.CX = x;
        regs.DX = y;
        break;
      default:  // range and page: nothing to keep
        break;
    }
  }
  std::uint8_t GetVideoMode() override { return kVideoMode640x480; }
};

// A fixed linear congruential generator: runs repeat exactly for the same input.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(std::uint16_t seed) : state_(seed) {}
  void Randomize() override {}
  std::uint16_t Random(std::uint16_t n) override {
    state_ = state_ * 1103515245u + 12345u;
    return n == 0 ? 0 : static_cast<std::uint16_t>((state_ >> 16) % n);
  }

 private:
  std::uint32_t state_;
};

// The keys the editor acts on, and a few it ignores. 0 is followed by the scan code.
struct Key {
  std::uint8_t code;
  std::uint8_t scan;
};
constexpr Key kTable[] = {
    {'l', 0},      {'r', 0},       {'c', 0},       {'e', 0},       {kKeyTab, 0},   {kKeySpace, 0},
    {'b', 0},      {0, kScanHome}, {0, kScanUp},   {0, kScanPgUp}, {0, kScanLeft}, {0, kScanRight},
    {0, kScanEnd}, {0, kScanDown}, {0, kScanPgDn}, {0, kScanDel},  {0, kScanIns},  {0, kScanF1},
    {'L', 0},      {kKeyEnter, 0}, {kKeyEsc, 0},
};
constexpr std::size_t kTableSize = sizeof kTable / sizeof kTable[0];

// Whether every pixel is a colour number 0 to 15: eight pixels a step, since this runs after
// every pass.
bool OnlySixteenColours(const Graph::Framebuffer& pixels) {
  static_assert(sizeof(Graph::Framebuffer) % sizeof(std::uint64_t) == 0);
  std::uint64_t high = 0;
  for (std::size_t i = 0; i < pixels.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels.data() + i, sizeof eight);
    high |= eight;
  }
  return (high & 0xF0F0F0F0F0F0F0F0u) == 0;
}

bool IsAddKey(std::uint8_t code) {
  return code == 'l' || code == 'r' || code == 'c' || code == 'e';
}

// One editor with the headless platform it runs on; the mouse driver is shared.
struct Rig {
  Rig(AnyStateMouse& mouse, std::uint16_t seed, bool full_redraw)
      : random(seed), editor(EditorPlatform{graph, keyboard, mouse, console, random}) {
    editor.SetFullRedraw(full_redraw);
  }
  HeadlessDisplay display;
  Graph graph{display};
  ScriptedKeyboard keyboard;
  RecordingConsole console;
  FixedRandom random;
  Editor editor;
};

// Two editors given the same input: the program's, which redraws by repairing what was drawn
// over, and one that redraws every figure. What they show must never differ.
class Session {
 public:
  explicit Session(FuzzBytes& in) : in_(in), seed_(in.Next16()) {}

  void Run() {
    const std::uint8_t start = in_.Next();
    switch (start % 8) {
      case 0:
        mouse_.absent = true;
        break;
      case 1:
        mouse_.probe_unanswered = true;
        break;
      case 2:
        mouse_.reset_fails = true;
        break;
      case 3:
        main_.display.refuse_open = true;
        full_.display.refuse_open = true;
        break;
      default:
        mouse_.reset_buttons = static_cast<std::uint16_t>(start >> 3);  // 0 probes every call
        break;
    }
    const int code = main_.editor.Init();
    if (full_.editor.Init() != code) Broken("the two editors started differently");
    if (code != kExitOk) {
      if (main_.editor.Pass()) Broken("a pass ran on an editor that did not start");
      return;
    }
    CheckAll();

    bool running = true;
    while (running && !in_.Empty()) running = Command(in_.Next());
    // The keys still queued are read, one a pass.
    while (running && !queued_.empty()) running = PassAndCheck();

    for (Rig* rig : {&main_, &full_}) {
      rig->editor.Done();
      if (rig->editor.List() != nullptr || rig->editor.Cursor() != nullptr)
        Broken("shutdown left the list or the pointer square");
      if (rig->editor.Pass()) Broken("a pass ran after shutdown");
    }
  }

 private:
  // One command; false once the editor has quit.
  bool Command(std::uint8_t c) {
    if (c < 0x40) {
      const Key& key = kTable[c % kTableSize];
      Queue(key.code);
      if (key.code == kKeyExtended) Queue(key.scan);
      return PassAndCheck();
    }
    if (c < 0x60) {
      const std::uint8_t code = in_.Next();
      Queue(code);
      if (code == kKeyExtended) Queue(in_.Next());
      return true;
    }
    if (c < 0x80) {
      const auto dx = static_cast<std::int8_t>(in_.Next());
      const auto dy = static_cast<std::int8_t>(in_.Next());
      mouse_.x = static_cast<std::uint16_t>(mouse_.x + dx);
      mouse_.y = static_cast<std::uint16_t>(mouse_.y + dy);
      mouse_.buttons = c & 7u;
      return PassAndCheck();
    }
    if (c < 0xC0) {
      mouse_.x = static_cast<std::uint16_t>(in_.Next() * kScreenWidth / 256);
      mouse_.y = static_cast<std::uint16_t>(in_.Next() * kScreenHeight / 256);
      mouse_.buttons = c & 3u;
      return PassAndCheck();
    }
    mouse_.buttons = in_.Next16();
    mouse_.x = in_.Next16();
    mouse_.y = in_.Next16();
    return PassAndCheck();
  }

  void Queue(std::uint8_t code) {
    main_.keyboard.Type({code});
    full_.keyboard.Type({code});
    queued_.push_back(code);
  }

  // What the pass will read: one key, and the scan code after a 0 (0 when none is queued).
  // Returns the change in the number of figures it asks for.
  int ExpectedChange() {
    if (queued_.empty()) return 0;
    const std::uint8_t code = queued_.front();
    queued_.pop_front();
    if (IsAddKey(code)) return 1;
    if (code != kKeyExtended) return 0;
    std::uint8_t scan = 0;
    if (!queued_.empty()) {
      scan = queued_.front();
      queued_.pop_front();
    }
    return scan == kScanDel && main_.editor.List()->GetPos() != nullptr ? -1 : 0;
  }

  bool PassAndCheck() {
    figures_ += ExpectedChange();
    const bool running = main_.editor.Pass();
    if (full_.editor.Pass() != running) Broken("one editor quit and the other did not");
    CheckAll();
    return running;
  }

  void CheckAll() const {
    if (main_.graph.Pixels() != full_.graph.Pixels()) {
      Broken("repairing the damage showed other pixels than redrawing every figure:\n" +
             test::FrameDifference(full_.graph.Pixels(), main_.graph.Pixels()));
    }
    if (main_.graph.GetBkColor() != full_.graph.GetBkColor())
      Broken("the two editors have other backgrounds");
    const Editor& editor = main_.editor;
    const FigureList& list = *editor.List();
    const ListNode* head = list.Head();
    const ListNode* tail = list.Tail();
    if ((head == nullptr) != (tail == nullptr)) Broken("head and tail disagree on emptiness");
    if (head != nullptr && head->Prev != nullptr) Broken("the head has a newer entry");

    long forward = 0;
    bool current_found = list.GetPos() == nullptr;
    const ListNode* last = nullptr;
    for (const ListNode* node = head; node != nullptr; node = node->Next.get()) {
      if (++forward > figures_ + 1) Broken("the list is longer than the figures added");
      if (node->Prev != last) Broken("an entry's newer link does not point back");
      if (node == list.GetPos()) current_found = true;
      CheckFigure(*node);
      last = node;
    }
    if (last != tail) Broken("the walk from the head does not end at the tail");
    long backward = 0;
    for (const ListNode* node = tail; node != nullptr; node = node->Prev) {
      if (++backward > forward) Broken("the walk from the tail is longer");
    }
    if (backward != forward) Broken("the walks from the head and from the tail differ");
    if (!current_found) Broken("the current entry is not in the list");
    if (forward != figures_) Broken("figures are not the adds minus the deletes");

    if ((editor.ButtonFlags() & ~3u) != 0) Broken("button flags other than left and right");
    const RectFigure& cursor = *editor.Cursor();
    if (cursor.ModifType != kMoveMode || cursor.Selected) Broken("the pointer square changed mode");

    if (!OnlySixteenColours(main_.graph.Pixels()))
      Broken("a colour number above 15 in the framebuffer");
  }

  static void CheckFigure(const ListNode& node) {
    if (node.Fig == nullptr) Broken("an entry without a figure");
    const Figure& f = *node.Fig;
    const FigureKind* kind = FindFigureKind(f.Kind());
    if (kind == nullptr) Broken("an entry of no kind");
    const std::uint8_t max = kind->MaxModifType;
    if (f.MaxModifType != max) Broken("a figure's highest mode does not fit its kind");
    if (f.ModifType < kColorMode || f.ModifType > max) Broken("a figure in a mode it lacks");
  }

  FuzzBytes& in_;
  const std::uint16_t seed_;  // before the rigs, which are made from it
  AnyStateMouse mouse_;
  Rig main_{mouse_, seed_, false};
  Rig full_{mouse_, seed_, true};
  std::deque<std::uint8_t> queued_;  // the keys typed and not yet read, as the editor reads them
  long figures_ = 0;
};

}  // namespace
}  // namespace figedit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  figedit::FuzzBytes in(data, size);
  // The session holds the 300 KB surface: on the heap, as in the program.
  const auto session = std::make_unique<figedit::Session>(in);
  session->Run();
  return 0;
}
