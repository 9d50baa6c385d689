// The figedit program: the editor on the SDL window, the terminal and the standard random
// generator, with the command line around it: help, version, the window's scale, recording
// a run, and replaying one in the window or without any display into a PNG.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/drawing_editor.h"
#include "document/drawing_file.h"
#include "document/history.h"
#include "document/svg.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/startup_notes.h"
#include "platform/console/terminal_console.h"
#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/key_queue.h"
#include "platform/png.h"
#include "platform/quoted.h"
#include "platform/safe_file.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/std_random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/recording_file.h"
#include "replay/recording_source.h"
#include "replay/replayer.h"

namespace {

using namespace figedit;

int UsageError(const std::string& message) {
  std::cerr << "figedit: " << message << "\nTry 'figedit --help' for more information.\n";
  return kExitUsage;
}

// A recording that changed on the disk while it was replayed: the replay stopped there.
int RecordingChanged(const RecordingError& fault) {
  std::cerr << "figedit: the recording changed while it was replayed; line " << fault.Line
            << " now reads wrong: " << fault.Message << "\n";
  return kExitBadRecording;
}

// --png OUT.png and --svg OUT.svg of a replay or a drawing: no window, as fast as it goes.
int ReplayToFiles(const LoadedRecording& recording, const std::string& png_path,
                  const std::string& svg_path) {
  bool written = true;
  std::string write_error;
  std::string failed_path;
  ReplayOptions options;
  options.AtEnd = [&](const Editor& editor, const Graph& surface) {
    if (!png_path.empty() && !WritePng(surface, png_path, write_error)) {
      written = false;
      failed_path = png_path;
      return;
    }
    if (!svg_path.empty() &&
        !WriteFileReplacing(svg_path, DrawingSvg(*editor.List(), surface), write_error)) {
      written = false;
      failed_path = svg_path;
    }
  };
  const ReplayResult result =
      ReplayHeadless(*recording.Source, recording.Summary, nullptr, options);
  if (result.Faulted) return RecordingChanged(result.Fault);
  if (result.ExitCode != kExitOk) {
    std::cerr << "figedit: the recorded run did not start (exit code " << result.ExitCode
              << "); no picture written\n";
    return result.ExitCode;
  }
  if (!written) {
    std::cerr << "figedit: cannot write " << Escaped(failed_path) << ": " << write_error << "\n";
    return kExitCannotWrite;
  }
  return kExitOk;
}

std::uint32_t SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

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

// What the program says when the X display went away under the window.
void SayDisplayLost() {
  const char* display = std::getenv("DISPLAY");
  std::cerr << "figedit: the X display"
            << (display != nullptr && *display != '\0' ? " " + Quoted(display) : std::string())
            << " went away while figedit ran (the server ended or the connection broke); the "
               "editor shut down as after Esc\n";
}

// The editor in the window: as the user drives it, recording what it reads, or fed from a
// recording.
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
  StartupNotes console(terminal, std::cerr, !MessagesInRussian(),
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
    while (editor.Pass()) graph->WaitForInput();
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

// The name a drawing shows in the title: its file's name without the folders.
std::string DrawingName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return Escaped(slash == std::string::npos ? path : path.substr(slash + 1));
}

// figedit DRAWING: the drawing opened where it was left (or started), everything drawn kept
// in its file as it comes, with undo and redo.
int RunDrawing(const CommandLine& options) {
  const std::string shown_path = Quoted(options.DrawingPath);
  DrawingFile file;
  switch (file.Open(options.DrawingPath, SeedFromClock())) {
    case DrawingFile::Opened::Ready:
      break;
    case DrawingFile::Opened::CannotOpen:
      std::cerr << "figedit: cannot open the drawing " << shown_path << ": " << file.Error()
                << "\n";
      return kExitNoInput;
    case DrawingFile::Opened::Refused:
      std::cerr << "figedit: " << Escaped(options.DrawingPath) << ":" << file.FaultLine() << ": "
                << file.Error()
                << "; it is not a drawing figedit can open, and was left as it is\n";
      return kExitBadRecording;
  }
  History history(file.Seed(), file.TakeInputs(), file.ReadOnly() ? nullptr : &file);

  SdlPlatform sdl;
  sdl.SetScale(options.Scale);
  TerminalConsole terminal;
  StartupNotes console(terminal, std::cerr, !MessagesInRussian(),
                       [&sdl] { return sdl.OpenError(); });
  std::string status = DrawingName(options.DrawingPath);
  if (file.HeldElsewhere()) {
    status += " (read-only: another figedit has it open)";
  } else if (file.ReadOnly()) {
    status += " (read-only: the file cannot be written)";
  }
  sdl.SetStatus(status);
  file.SetFailureHandler([&] {
    history.Detach();
    std::cerr << "figedit: cannot write the drawing " << shown_path << ": " << file.Error()
              << "; it holds what was drawn before, the editor goes on without keeping more\n";
    sdl.SetStatus(DrawingName(options.DrawingPath) + " (not saved: " + file.Error() + ")");
  });

  DrawingEditor drawing({sdl, sdl, sdl, console}, history);
  std::vector<SdlPlatform::HistoryKey> asked;
  sdl.SetHistoryHandler([&](SdlPlatform::HistoryKey key) { asked.push_back(key); });
  sdl.SetBreakHandler([&] {
    drawing.Finish();
    const bool whole = file.Close(drawing.Passes());
    sdl.Close();
    std::exit(whole ? kExitBreak : kExitCannotWrite);
  });
  const int rc = drawing.Start();
  if (rc != kExitOk) {
    file.Close(drawing.Passes());
    return rc;
  }
  while (drawing.Pass()) {
    for (const SdlPlatform::HistoryKey key : asked) {
      if (key == SdlPlatform::HistoryKey::Undo) {
        drawing.Undo();
      } else {
        drawing.Redo();
      }
    }
    asked.clear();
    drawing.GetGraph().WaitForInput();
  }
  drawing.Finish();
  const bool whole = file.Close(drawing.Passes());
  if (sdl.DisplayLost()) SayDisplayLost();
  if (!whole) {
    std::cerr << "figedit: the drawing " << shown_path << " could not be written completely ("
              << file.Error() << "); it holds what was drawn up to the failure\n";
    return kExitCannotWrite;
  }
  if (sdl.DisplayLost()) return kExitDisplayLost;
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  FailWritesPastTheSizeLimit();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(args, options, error)) return UsageError(error);
  if (options.Help) {
    std::cout << UsageText();
    return kExitOk;
  }
  if (options.Version) {
    std::cout << VersionText();
    return kExitOk;
  }

  const bool exporting = !options.PngPath.empty() || !options.SvgPath.empty();
  if (!options.DrawingPath.empty() && !exporting) return RunDrawing(options);
  if (!options.ReplayPath.empty() || !options.DrawingPath.empty()) {
    const std::string& source =
        options.ReplayPath.empty() ? options.DrawingPath : options.ReplayPath;
    // A picture would replace the very recording it comes from.
    for (const std::string* out : {&options.PngPath, &options.SvgPath}) {
      if (!out->empty() && SameFile(source, *out)) {
        return UsageError(Escaped(*out) +
                          " is the recording the picture comes from; it would "
                          "replace it");
      }
    }
    if (!options.PngPath.empty() && options.PngPath == options.SvgPath) {
      return UsageError("--png and --svg name the same file " + Escaped(options.PngPath));
    }
    try {
      LoadedRecording recording;
      switch (LoadRecording(source, recording, std::cerr)) {
        case LoadResult::Loaded:
          break;
        case LoadResult::CannotRead:
          return kExitNoInput;
        case LoadResult::Refused:
          return kExitBadRecording;
      }
      if (!options.PngPath.empty() || !options.SvgPath.empty()) {
        return ReplayToFiles(recording, options.PngPath, options.SvgPath);
      }
      return RunInWindow(options, &recording);
    } catch (const std::bad_alloc&) {
      // The editor itself meets a full memory without ending (a figure is then not added);
      // a recording from a pipe, held whole, may not fit.
      std::cerr << "figedit: out of memory\n";
      return kExitOutOfMemory;
    }
  }
  return RunInWindow(options, nullptr);
}
