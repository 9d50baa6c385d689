#include "app/window_run.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "editor/editor.h"
#include "editor/startup_notes.h"
#include "platform/console/terminal_console.h"
#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/quoted.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/std_random.h"
#include "replay/recorder.h"
#include "replay/recording_file.h"
#include "replay/replayer.h"

namespace figedit {

namespace {

// How fast a replay in the window goes: one pass a display refresh, so a drag that took
// many passes is seen moving.
constexpr auto kReplayPassPeriod = std::chrono::milliseconds(16);

// True when the person at the window asked to stop (Esc or closing the window). Their other
// keys and the mouse are read and dropped: the replay's inputs are the recording's.
bool StopAsked(SdlPlatform& sdl) {
  bool stop = false;
  while (sdl.KeyPressed()) stop = sdl.ReadKey() == kKeyEsc || stop;
  MouseRegs state{kMouseFnGetState, 0, 0, 0};
  sdl.Int33(state);
  return stop;
}

// The recording's passes, paced for a person to follow; then its last picture stays, the
// title saying that the replay has ended, until the person closes the window or presses Esc.
// The recorded run's own Esc ends the replay there, not the program.
void ReplayInWindow(Editor& editor, Graph& graph, SdlPlatform& sdl, PassClock& clock,
                    const RecordingSummary& summary, ReplayInput& input) {
  auto next = std::chrono::steady_clock::now();
  // Passes that cannot change anything are skipped; after the last one the window waits for
  // its own events alone.
  ReplaySteps steps(input, clock, summary);
  while (steps.Next()) {
    if (!editor.Pass()) break;
    next += kReplayPassPeriod;
    std::this_thread::sleep_until(next);
    sdl.PollEvents();
    if (StopAsked(sdl)) return;
  }
  sdl.SetStatus("the replay has ended (Esc or closing the window quits)");
  do {
    graph.ShowFrame();
    graph.WaitForInput();
  } while (!StopAsked(sdl));
}

}  // namespace

int RecordingChanged(const RecordingError& fault) {
  std::cerr << "figedit: the recording changed while it was replayed; line " << fault.Line
            << " now reads wrong: " << fault.Message << "\n";
  return kExitBadRecording;
}

std::uint32_t SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void SayDisplayLost() {
  const char* display = std::getenv("DISPLAY");
  std::cerr << "figedit: the X display"
            << (display != nullptr && *display != '\0' ? " " + Quoted(display) : std::string())
            << " went away while figedit ran (the server ended or the connection broke); the "
               "editor shut down as after Esc\n";
}

int RunInWindow(const CommandLine& options, const LoadedRecording* replay) {
  // A recording goes to a temporary file beside its target, which takes the target's name
  // only once the run has started: a run that cannot start leaves an old recording there.
  std::unique_ptr<RecordingFile> record_file;
  const std::string record_name = Quoted(options.RecordPath);
  if (!options.RecordPath.empty()) {
    record_file = std::make_unique<RecordingFile>();
    if (!record_file->Open(options.RecordPath)) {
      std::cerr << "figedit: cannot write the recording " << record_name << ": "
                << record_file->Error() << "\n";
      return kExitCannotWrite;
    }
  }
  const bool recording = record_file != nullptr;

  SdlPlatform sdl;
  sdl.SetScale(options.Scale);
  // The framebuffer is 300 KB: on the heap, so a small stack limit cannot end the program.
  const auto graph = std::make_unique<Graph>(sdl);
  // The editor's start-up messages on the terminal, with the program's notes in English.
  TerminalConsole terminal;
  StartupNotes console(terminal, terminal.Notes(), !MessagesInRussian(),
                       [&sdl] { return sdl.OpenError(); });
  // A recorded run is seeded with a number the recording keeps; a replay with that number.
  std::optional<std::uint32_t> seed;
  if (recording) seed = SeedFromClock();
  if (replay != nullptr) seed = replay->Summary.Seed;
  StdRandom random(seed);

  PassClock clock;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<ReplayInput> replay_input;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<MouseDriverPort> mouse;
  Keyboard* keys = &sdl;
  MouseDriverPort* driver = &sdl;
  // Why the recording stopped early; the editor goes on without it.
  std::string record_failure;
  const auto record_failed = [&] {
    if (!record_failure.empty()) return;
    record_failure = record_file->Error();
    std::cerr << "figedit: cannot write the recording " << record_name << ": " << record_failure
              << "; it stops here, the editor goes on\n";
    sdl.SetStatus("recording stopped: " + record_failure);
  };
  if (recording) {
    recorder = std::make_unique<Recorder>(record_file->Stream(), clock, *seed);
    if (recorder->Failed()) {
      // Not even the header: nothing is lost by not starting.
      std::cerr << "figedit: cannot write the recording " << record_name << ": "
                << record_file->Error() << "\n";
      return kExitCannotWrite;
    }
    recorder->SetFailureHandler(record_failed);
    keyboard = std::make_unique<RecordingKeyboard>(sdl, *recorder);
    mouse = std::make_unique<RecordingMouse>(sdl, *recorder);
  } else if (replay != nullptr) {
    replay_input = std::make_unique<ReplayInput>(*replay->Source, clock, &replay->Summary);
    keyboard = std::make_unique<ReplayKeyboard>(*replay_input);
    mouse = std::make_unique<ReplayMouse>(*replay_input);
  }
  if (keyboard) keys = keyboard.get();
  if (mouse) driver = mouse.get();
  // The recording's end and its file's last write, however the run ends. False when some
  // of it could not be written.
  const auto finish_recording = [&](std::uint32_t passes) {
    if (!recorder) return true;
    recorder->Finish(passes);
    if (!record_file->Close() && record_failure.empty()) record_failed();
    return record_failure.empty();
  };
  bool published = false;  // the recording has taken its name
  // The last word on a recording that failed: what the file now holds.
  const auto say_incomplete = [&] {
    std::cerr << "figedit: the recording " << record_name << " could not be written completely ("
              << record_failure << "); "
              << (published ? "it holds the run up to the failure\n"
                            : "nothing was put in its place\n");
  };
  sdl.SetBreakHandler([&] {
    // The recording still ends properly, with the last whole pass: the break came at the
    // start of this one, before it read anything.
    const bool whole = finish_recording(clock.Pass - 1);
    sdl.Close();
    if (!whole) say_incomplete();
    std::exit(kExitBreak);
  });

  Editor editor({*graph, *keys, *driver, console, random, &clock});
  // The window rims the editor's pointer square where the picture around it is as light.
  sdl.SetPointerSquare([&editor]() -> std::optional<PointerSquare> {
    const RectFigure* square = editor.Cursor();
    if (square == nullptr) return std::nullopt;
    return PointerSquare{square->Box(), square->Color};
  });
  const int rc = editor.Init();
  if (rc != kExitOk) {
    // The run never started: the temporary file goes, and an old recording stays as it was.
    if (record_file) record_file->Close();
    return rc;
  }
  // A recording that failed before the run started would only put a stub in place of an
  // older file: it is dropped, and the older file stays.
  if (record_file) {
    if (recorder->Failed()) {
      record_file->Close();
    } else if (record_file->Publish()) {
      published = true;
    } else {
      record_failed();
    }
  }
  if (replay != nullptr) {
    ReplayInWindow(editor, *graph, sdl, clock, replay->Summary, *replay_input);
  } else {
    while (editor.Pass()) {
      if (editor.TakeFigureRefused()) sdl.Say(kFigureRefused);
      graph->WaitForInput();
    }
  }
  const bool whole = finish_recording(clock.Pass);
  editor.Done();
  if (sdl.DisplayLost()) SayDisplayLost();
  if (replay_input && replay_input->Faulted()) return RecordingChanged(replay_input->Fault());
  // A recording cut short would be replayed only up to where it stops: say so again at the
  // end, whatever else ended the run.
  if (!whole) {
    say_incomplete();
    return kExitCannotWrite;
  }
  if (sdl.DisplayLost()) return kExitDisplayLost;
  return kExitOk;
}

}  // namespace figedit
