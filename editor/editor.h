// The editor: start-up, the event loop of keyboard and mouse polls, shutdown, and the
// operations both polls share (redrawing, changing the current figure, the colour square).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/damage_repair.h"
#include "editor/pass_clock.h"
#include "figurelist/figure_list.h"
#include "figures/figure.h"
#include "mouse/mouse_driver.h"
#include "platform/exit_codes.h"
#include "platform/graph.h"
#include "platform/ports.h"

namespace figedit {

// The colour square at the top left: it shows the drawing colour and a press on it sets it.
inline constexpr ScreenRect kColourSquare{10, 10, 30, 30};

inline constexpr std::string_view kNoMouseMessage = "На компьютере не обнаружена мышь";
inline constexpr std::string_view kNoGraphicsMessage = "Не смог войти в графический режим";
inline constexpr std::string_view kPressAnyKey = "Нажмите любую клавишу";

// What the editor runs on.
struct EditorPlatform {
  Graph& graph;
  Keyboard& keyboard;
  MouseDriverPort& mouse;
  Console& console;
  RandomSource& random;
  // The clock that a recording or a replay reads, advanced by Pass(); without one the
  // editor counts its passes on a clock of its own.
  PassClock* clock = nullptr;
};

// The editor's plain values, apart so that a kept state copies them in one assignment and a
// value added here is kept by default (the figures, the pointer square and the mouse module
// are copied by their own kind).
struct EditorValues {
  std::uint16_t color_ = 0;
  // Shared by the two polls.
  std::uint16_t button_flags_ = 0;
  std::int16_t last_x_ = 0;
  std::int16_t last_y_ = 0;
  double aspect_factor_ = 1.0;
  bool quit_ = false;
  bool graphics_on_ = false;  // between a good start and Done
  bool figure_refused_ = false;
  bool full_redraw_ = false;
};

class Editor : private EditorValues {
 public:
  explicit Editor(const EditorPlatform& platform);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Start-up. kExitOk when the editor is running; otherwise the failure has been reported
  // on the console and the result is the program's exit code for it.
  int Init();
  // The event loop: passes until the user quits, with the display's wait for input between
  // two passes.
  void Run();
  // One pass: the pass clock moves on, then the keyboard poll, the mouse poll, and the frame
  // is shown; it never waits, so a host that owns the loop can call it on its own. False
  // once the user has asked to quit, and at once, the clock left as it was, when the editor
  // is not running (before a good start or after Done).
  bool Pass();
  // Shutdown: hides and destroys the figures, releases the pointer square, closes graphics.
  // Safe to call again.
  void Done();

  // Takes the state of another running editor (its figures, the pointer square, the colour,
  // the buttons and position of the last poll, the mouse module's state), drawing nothing;
  // its surface and random source are copied apart. For going back to a kept state.
  void CopyStateFrom(const Editor& other);

  // Shows every figure, newest to oldest, where drawing since the last redraw may have cut
  // through them: the repair of the damage, or the whole list. Every key and every movement
  // of the pointer ends with it.
  void RedrawAll();

  // State, for tests.
  FigureList* List() const { return list_.get(); }
  const RectFigure* Cursor() const { return cursor_.get(); }
  std::uint16_t Color() const { return color_; }
  // Whether a figure a key asked for was refused for want of memory since the last call
  // (the editor goes on without it; the host says so).
  bool TakeFigureRefused() {
    const bool refused = figure_refused_;
    figure_refused_ = false;
    return refused;
  }
  std::uint16_t ButtonFlags() const { return button_flags_; }
  std::int16_t LastX() const { return last_x_; }
  std::int16_t LastY() const { return last_y_; }
  double AspectFactor() const { return aspect_factor_; }

  // For tests: every redraw walks and draws the whole list and every press tests the whole
  // list, as the editor did before it repaired only the damage. What it shows is the same.
  void SetFullRedraw(bool full) { full_redraw_ = full; }
  // For benchmarks: what the last redraw repaired; the whole screen when it drew everything.
  const DamageRegion& LastRepaired() const { return repair_.LastRepaired(); }
  // For tests: how many repaired pieces were stored from a cached layer.
  std::uint64_t LayerStores() const { return repair_.LayerStores(); }

 private:
  // The two polls of a pass.
  void HandleKeyboard(bool& quit);
  void HandleMouse();
  // The picking half of a left press outside the colour square.
  void PickAt(std::int16_t mx, std::int16_t my);
  void ModifyCurrent(std::int16_t dx, std::int16_t dy);
  void SelectCurrent(bool selected);
  void SetColorIndicator(std::uint16_t colour);
  void ShowMessageAndWait(std::string_view text);

  Graph& graph_;
  Keyboard& keyboard_;
  Console& console_;
  RandomSource& random_;
  MouseDriver mouse_;
  PassClock own_clock_;
  PassClock& clock_;

  std::unique_ptr<FigureList> list_;
  std::unique_ptr<RectFigure> cursor_;
  DamageRepair repair_;

  // Reused from press to press: the figures found near the pointer.
  std::vector<FigureList::Position> near_;
};

}  // namespace figedit
