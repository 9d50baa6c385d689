/*
 * Runs a drawing in the window, or replays a recording without one and writes the pictures it ends
 * on. For the window run, the file's contents fill a History, a DrawingEditor works on that
 * history, and the attached file receives the changes. The file is opened first, begun only once
 * the editor has started, and closed after the editor finishes, with its pass count. Handlers for
 * a failed write, a diverted file, a break and used-up pass numbers share the run's local objects
 * by reference.
 */
#include "app/drawing_run.h"

#include <iostream>
#include <vector>

#include "app/window_run.h"
#include "document/drawing_editor.h"
#include "document/drawing_file.h"
#include "document/gif_story.h"
#include "document/svg.h"
#include "editor/startup_notes.h"
#include "platform/console/terminal_console.h"
#include "platform/graph.h"
#include "platform/png.h"
#include "platform/quoted.h"
#include "platform/safe_file.h"
#include "platform/sdl/sdl_platform.h"
#include "replay/history.h"
#include "replay/recording_source.h"
#include "replay/replayer.h"

namespace figedit {

namespace {

// The name a drawing shows in the title: its file's name without the folders.
std::string DrawingName(const std::string& path) {
  // The cut comes before the escaping: "pictures/plan" has its slash at 8, so the text from 9 on,
  // "plan", is escaped. A path without a slash is used whole.
  const std::size_t slash = path.find_last_of('/');
  return Escaped(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

int ReplayToFiles(const LoadedRecording& recording, const std::string& png_path,
                  const std::string& svg_path, int thumbnail, const std::string& gif_path,
                  std::uint32_t gif_step) {
  bool written = true;
  std::string write_error;
  std::string failed_path;
  ReplayOptions options;
  // Runs inside the replay, where the editor and its surface are at hand, and reports back through
  // the three captured locals. A failed PNG returns early, so the SVG is not attempted and the
  // error text still belongs to failed_path.
  options.AtEnd = [&](const Editor& editor, const Graph& surface) {
    if (!png_path.empty() &&
        !(thumbnail > 0 ? WriteThumbnailPng(surface, thumbnail, png_path, write_error)
                        : WritePng(surface, png_path, write_error))) {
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
  ReplayResult result;
  // Both branches pass the same options, so the PNG and SVG are written by AtEnd whether or not a
  // GIF is wanted.
  if (gif_path.empty()) {
    result = ReplayHeadless(*recording.Source, recording.Summary, nullptr, options);
  } else {
    // The story, written once the pictures of its end are.
    const GifReplay gif = ReplayGif(*recording.Source, recording.Summary, {gif_step}, options);
    result = gif.Result;
    // The GIF is written only after a whole replay whose other pictures succeeded. If encoding
    // failed, the && stops before the write, so the file at gif_path is not touched and the
    // encoder's own error is the one reported.
    if (written && result.ExitCode == kExitOk && !result.Faulted &&
        !(gif.Encoded && WriteFileReplacing(gif_path, gif.Bytes, write_error))) {
      if (!gif.Encoded) write_error = gif.Error;
      written = false;
      failed_path = gif_path;
    }
  }
  // A changed recording is reported ahead of the exit code and of write errors, since it is the
  // cause that matters whatever else went wrong.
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
  History history;
  switch (file.Open(options.DrawingPath, SeedFromClock(), history)) {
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
  // Taken after Open has filled the history, so the comparison at the end sees only what this
  // session adds.
  const std::size_t actions_before = history.ActionsAdded();
  if (!file.ReadOnly()) history.Attach(&file);

  SdlPlatform sdl;
  sdl.SetScale(options.Scale);
  TerminalConsole terminal;
  StartupNotes console(terminal, terminal.Notes(), !MessagesInRussian(),
                       [&sdl] { return sdl.OpenError(); });
  std::string read_only;
  // The particular causes are tested before the general one, so the title gives the most exact
  // reason. An empty string means that none applies, and the title and the closing message both
  // rely on that.
  if (file.HeldElsewhere()) {
    read_only = "another figedit has it open";
  } else if (file.NoLocks()) {
    read_only = "its file system cannot lock it";
  } else if (file.ReadOnly()) {
    read_only = "the file cannot be written";
  }
  const std::string name =
      options.DrawingTitle.empty() ? DrawingName(options.DrawingPath) : options.DrawingTitle;
  sdl.SetStatus(read_only.empty() ? name : name + " (read-only: " + read_only + ")");
  file.SetFailureHandler([&] {
    // Detached first, so that later changes no longer go to the file that failed while the editor
    // keeps running on the history in memory.
    history.Detach();
    std::cerr << "figedit: cannot write the drawing " << Quoted(file.Path()) << ": " << file.Error()
              << "; it holds what was drawn before, the editor goes on without keeping more\n";
    sdl.SetStatus(DrawingName(file.Path()) + " (not saved: " + file.Error() + ")");
  });
  // Here shown_path still names the drawing that was asked for, while file.Path() already names
  // the one the session goes on in.
  file.SetDivertHandler([&] {
    std::cerr << "figedit: the drawing " << shown_path
              << " was changed by another program; this session goes on in " << Quoted(file.Path())
              << ", which holds the drawing as this figedit had it\n";
    sdl.SetStatus(name + " (changed by another program: kept in " + DrawingName(file.Path()) + ")");
  });

  DrawingEditor drawing({sdl, sdl, sdl, console, &sdl}, history);
  // The window rims the editor's pointer square where the picture around it is as light, as
  // in a run without a drawing.
  sdl.SetPointerSquare([&drawing]() -> std::optional<PointerSquare> {
    // The window may ask before the editor is built or while it has no cursor figure; both give no
    // square to rim.
    const Editor* editor = drawing.BuiltEditor();
    const RectFigure* square = editor != nullptr ? editor->Cursor() : nullptr;
    if (square == nullptr) return std::nullopt;
    return PointerSquare{square->Box(), square->Color};
  });
  sdl.TakeHistoryKeys(true);
  // std::exit does not run the destructors of this function's locals, so the editor, the file and
  // the window are ended by hand, in the order of a normal exit. A drawing not written whole
  // changes the exit code.
  sdl.SetBreakHandler([&] {
    drawing.Finish();
    const bool whole = file.Close(drawing.Passes());
    sdl.Close();
    std::exit(whole ? kExitBreak : kExitCannotWrite);
  });
  const int rc = drawing.Start();
  if (rc != kExitOk) {
    // Nothing of a session that did not start is kept, and no new file is made.
    history.Detach();
    file.Close(drawing.Passes());
    // The drawing is blamed only if it held inputs and the failure was not one of graphics, which
    // says nothing about its contents.
    if (!history.Inputs().empty() && rc != kExitNoGraphics) {
      std::cerr << "figedit: the drawing " << shown_path
                << " holds a run that did not start (exit code " << rc
                << "); there is nothing to open\n";
    }
    return rc;
  }
  // Begin waits for a successful Start, because a session that fails to start must leave no new
  // file.
  if (!file.ReadOnly()) file.Begin();
  drawing.SetPassesUsedUpHandler([&] {
    if (!file.ReadOnly())
      file.Stop("it has used up its pass numbers; export it with --png or --svg");
  });
  while (drawing.Turn()) {
    if (drawing.GetEditor().TakeFigureRefused()) sdl.Say(kFigureRefused);
    drawing.GetGraph().WaitForInput();
  }
  // Finish comes before Passes is read, so the file is closed with the editor's final count.
  drawing.Finish();
  const bool whole = file.Close(drawing.Passes());
  if (sdl.DisplayLost()) SayDisplayLost();
  if (!read_only.empty() && history.ActionsAdded() != actions_before) {
    std::cerr << "figedit: nothing drawn in this session was kept: " << shown_path
              << " was open read-only (" << read_only << ")\n";
  }
  // An incomplete drawing outranks a lost display: both are reported, but the exit code is that of
  // the failed write.
  if (!whole) {
    std::cerr << "figedit: the drawing " << Quoted(file.Path())
              << " could not be written completely (" << file.Error()
              << "); it holds what was drawn up to the failure\n";
    return kExitCannotWrite;
  }
  if (sdl.DisplayLost()) return kExitDisplayLost;
  return kExitOk;
}

}  // namespace figedit
