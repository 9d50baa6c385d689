/*
 * Turns a recording into picture files, or runs a drawing interactively from opening its file to
 * the exit code. The replay path writes its pictures from a callback that sees the editor and
 * surface at the end of the run. The interactive path reads the file into a history, builds the
 * editor from that history and then alternates passes, undo or redo, and waiting for input. The
 * file also serves as the history's store, so a failed write reaches this code through a handler
 * while the editor keeps running.
 */
#include "document/drawing_session.h"

#include <iostream>
#include <vector>

#include "document/drawing_editor.h"
#include "document/drawing_file.h"
#include "document/history.h"
#include "document/svg.h"
#include "editor/startup_notes.h"
#include "platform/console/terminal_console.h"
#include "platform/graph.h"
#include "platform/png.h"
#include "platform/quoted.h"
#include "platform/safe_file.h"
#include "platform/sdl/sdl_platform.h"
#include "replay/recording_source.h"
#include "replay/replayer.h"
#include "replay/session.h"

namespace figedit {

namespace {

// The name a drawing shows in the title: its file's name without the folders.
std::string DrawingName(const std::string& path) {
  // With no slash the whole path is the name; "a/b/cat.figedit" gives "cat.figedit".
  const std::size_t slash = path.find_last_of('/');
  return Escaped(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

int ReplayToFiles(const LoadedRecording& recording, const std::string& png_path,
                  const std::string& svg_path) {
  bool written = true;
  std::string write_error;
  std::string failed_path;
  ReplayOptions options;
  options.AtEnd = [&](const Editor& editor, const Graph& surface) {
    // An empty path means that picture was not asked for. A failed PNG returns at once, so the SVG
    // is not tried and write_error still belongs to failed_path.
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
  // The replay's own outcome is checked before the pictures: written starts true and stays so if
  // the callback never ran.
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
  // The drawing is replayed to where it was left: another version may show it otherwise.
  std::cerr << OtherVersionWarning(Escaped(options.DrawingPath), file.RecordedBy());
  // A read-only drawing gets no store, so its history can still change in memory but nothing goes
  // to the file.
  History history(file.Seed(), file.TakeInputs(), file.ReadOnly() ? nullptr : &file);

  SdlPlatform sdl;
  sdl.SetScale(options.Scale);
  TerminalConsole terminal;
  StartupNotes console(terminal, terminal.Notes(), !MessagesInRussian(),
                       [&sdl] { return sdl.OpenError(); });
  std::string status = DrawingName(options.DrawingPath);
  // A drawing held elsewhere is also read-only, so the narrower reason has to be tested first.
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
  // Keys are only queued here, because undo and redo replace the editor and must wait until its
  // pass has returned.
  sdl.SetHistoryHandler([&](SdlPlatform::HistoryKey key) { asked.push_back(key); });
  // std::exit does not destroy this function's locals, so the editor, file and display are shut
  // down by hand first.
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
    // The graph is fetched anew each turn, since an undo or redo may have put another in its
    // place.
    drawing.GetGraph().WaitForInput();
  }
  drawing.Finish();
  const bool whole = file.Close(drawing.Passes());
  if (sdl.DisplayLost()) SayDisplayLost();
  // An incomplete file outranks a lost display in the exit code, though both messages are printed
  // when both happen.
  if (!whole) {
    std::cerr << "figedit: the drawing " << shown_path << " could not be written completely ("
              << file.Error() << "); it holds what was drawn up to the failure\n";
    return kExitCannotWrite;
  }
  if (sdl.DisplayLost()) return kExitDisplayLost;
  return kExitOk;
}

}  // namespace figedit
