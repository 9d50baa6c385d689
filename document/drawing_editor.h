// The editor of a drawing. It is built by replaying the drawing's history up to a point with
// nothing shown, then it reads the live keyboard and mouse, each input going into the
// history. Undo and redo build it again from the history, so what they give is exactly
// what the editor had at that point, the traces of erasing included.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/graph.h"
#include "platform/int33.h"
#include "platform/null_ports.h"
#include "platform/ports.h"
#include "platform/std_random.h"
#include "replay/history.h"
#include "replay/recorder.h"

namespace figedit {

// The host's ports, which the editor reads once it is built.
struct LivePorts {
  Display& display;
  Keyboard& keyboard;
  MouseDriverPort& mouse;
  Console& console;                // the start-up failures of a new drawing
  HistoryKeys* history = nullptr;  // undo and redo asked at the keyboard; none: not asked
};

class DrawingEditor {
 public:
  DrawingEditor(const LivePorts& live, History& history);
  ~DrawingEditor();
  DrawingEditor(const DrawingEditor&) = delete;
  DrawingEditor& operator=(const DrawingEditor&) = delete;

  // Starts the editor: a new drawing as any run starts, on the live ports; one with a history
  // by replaying it, then opening the display. The editor's exit code for a failed start.
  int Start();
  // One turn of the drawing's loop, as every host runs it: an undo or redo whose turn has
  // come (once a held button is released), or else one pass of the editor. False once the
  // user quit.
  bool Turn();
  // One pass of the loop on the live ports; false once the user quit.
  bool Pass();
  // Steps back before the last action, or forward over the next undone one, and shows the
  // result; false when there is none.
  bool Undo();
  bool Redo();
  // The session's end: the editor shuts down (the history is kept as it is).
  void Finish();

  Editor& GetEditor() { return *editor_; }
  // The editor, or none before it is first built.
  const Editor* BuiltEditor() const { return editor_.get(); }
  Graph& GetGraph() { return *graph_; }
  std::uint32_t Passes() const { return clock_.Pass; }
  // Whether the drawing's pass numbers are near their end, where a recording's passes would
  // wrap around: nothing more may be kept of it (about 65 000 passes before the last).
  static constexpr std::uint32_t kLastKeptPass = 0xFFFF0000u;
  bool PassesUsedUp() const { return clock_.Pass >= kLastKeptPass; }
  // Called once when they are: the history is no longer kept from then on (the drawing
  // stays as it is, and opens again), and the host says so.
  void SetPassesUsedUpHandler(std::function<void()> handler) { on_used_up_ = std::move(handler); }
  // What the kept states take, about, and how many there are.
  std::size_t SnapshotBytes() const { return snapshot_bytes_; }
  std::size_t Snapshots() const { return snapshots_.size(); }
  // How many times the editor was built again from the history (undo, redo).
  std::size_t Rebuilds() const { return rebuilds_; }

 private:
  // The host's display, or, while the editor is rebuilt, nothing: the window stays open
  // and shows the last picture until the new one is ready.
  class QuietDisplay final : public Display {
   public:
    explicit QuietDisplay(Display& live) : live_(live) {}
    bool quiet = false;
    bool Open() override { return quiet || live_.Open(); }
    void Close() override {
      if (!quiet) live_.Close();
    }
    void Show(Graph& surface) override {
      if (!quiet) live_.Show(surface);
    }
    void WaitForInput(const Graph& surface) override {
      if (!quiet) live_.WaitForInput(surface);
    }

   private:
    Display& live_;
  };
  // The recorder's text is not kept: the history keeps the inputs.
  class Discard final : public std::streambuf {
   protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  };

  // An editor's whole state, kept to go back to: the surface, the random generator, the
  // figures and the editor's and mouse module's state, after `inputs` inputs of the history
  // and `pass` passes. Its editor never runs. It is never moved or copied (the kept states
  // are held by pointer), and its editor, which was made on its surface, always goes first.
  struct Snapshot {
    Snapshot() = default;
    ~Snapshot() { editor.reset(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::size_t Inputs = 0;
    std::uint32_t Pass = 0;
    std::size_t Bytes = 0;  // about what it holds
    std::unique_ptr<Graph> graph;
    std::unique_ptr<StdRandom> random;
    std::unique_ptr<Editor> editor;
  };
  // Keeps the editor's state now, after `inputs` inputs, dropping older ones beyond the
  // memory bound.
  void TakeSnapshot(std::size_t inputs);
  // How many inputs apart states are kept at the end of the history.
  std::size_t KeepEvery() const;
  // The latest kept state at or before `inputs` inputs; null when none.
  const Snapshot* SnapshotBefore(std::size_t inputs) const;
  void DropSnapshotsAfter(std::size_t inputs);
  // Undo or redo: moves the history by `move`, then rebuilds and shows the editor.
  bool Step(bool (History::*move)(std::uint32_t));
  // Rebuilds the editor at the history's shown state and shows it.
  void Show();
  // Whether the live mouse holds a button that makes a press, which is one action through
  // its release.
  bool PressHeld() const { return (live_buttons_ & (kLeftButton | kRightButton)) != 0; }

  // A new editor on a new surface, reading the switched ports.
  void MakeEditor(Console& console);
  // Replays the applied history with nothing shown; the editor's start-up result.
  int Rebuild();
  // From now on the editor reads the live ports, recording what it reads.
  void GoLive();
  void Record(const RecordedInput& input);
  // Puts the live driver's pointer where the editor's is.
  void KeepPointer();

  LivePorts live_;
  History& history_;
  QuietDisplay display_;
  // The ports the editor reads, switched between the replay and the live ones.
  ForwardingKeyboard keyboard_;
  ForwardingMouse mouse_;
  NullConsole silent_;
  Discard discard_;
  std::ostream discarded_{&discard_};
  PassClock clock_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Keyboard> recording_keyboard_;
  std::unique_ptr<MouseDriverPort> recording_mouse_;
  std::unique_ptr<StdRandom> random_;
  std::unique_ptr<Graph> graph_;
  std::unique_ptr<Editor> editor_;
  bool finished_ = false;
  NullKeyboard no_keyboard_;
  NullMouse no_mouse_;
  NullDisplay no_display_;
  std::vector<std::unique_ptr<Snapshot>> snapshots_;  // by Inputs, ascending
  std::size_t snapshot_bytes_ = 0;
  std::uint16_t live_buttons_ = 0;       // the buttons the live mouse reported last
  HistoryKey asked_ = HistoryKey::None;  // an undo or redo waiting for a button's release
  std::function<void()> on_used_up_;
  bool used_up_ = false;
  std::size_t rebuilds_ = 0;
};

}  // namespace figedit
