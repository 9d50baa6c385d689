// The figedit program: the command line (help, version, the window's scale, recording a run,
// replaying one, a drawing, the kept sessions, exporting pictures), handed to the run it asks
// for.
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/drawing_run.h"
#include "app/kept_run.h"
#include "app/window_run.h"
#include "editor/command_line.h"
#include "platform/console/terminal_console.h"
#include "platform/exit_codes.h"
#include "platform/quoted.h"
#include "platform/safe_file.h"
#include "replay/recording_source.h"

namespace {

using namespace figedit;

int UsageError(const std::string& message) {
  std::cerr << "figedit: " << message << "\nTry 'figedit --help' for more information.\n";
  return kExitUsage;
}

// The run the command line asks for.
int Run(const CommandLine& options) {
  const bool exporting =
      !options.PngPath.empty() || !options.SvgPath.empty() || !options.GifPath.empty();
  if (!options.DrawingPath.empty() && !exporting) return RunDrawing(options);
  if (!options.ReplayPath.empty() || !options.DrawingPath.empty()) {
    const std::string& source =
        options.ReplayPath.empty() ? options.DrawingPath : options.ReplayPath;
    // A picture would replace the very recording it comes from.
    for (const std::string* out : {&options.PngPath, &options.SvgPath, &options.GifPath}) {
      if (!out->empty() && SameFile(source, *out)) {
        return UsageError(Escaped(*out) +
                          " is the recording the picture comes from; it would "
                          "replace it");
      }
    }
    // Links are written through: the second picture would replace the first.
    if (!options.PngPath.empty() && !options.SvgPath.empty() &&
        SameFile(options.PngPath, options.SvgPath)) {
      return UsageError("--png and --svg name the same file " + Escaped(options.PngPath));
    }
    for (const auto& [name, other] :
         {std::pair{"--png", &options.PngPath}, std::pair{"--svg", &options.SvgPath}}) {
      if (!options.GifPath.empty() && !other->empty() && SameFile(options.GifPath, *other)) {
        return UsageError(std::string(name) + " and --gif name the same file " +
                          Escaped(options.GifPath));
      }
    }
    LoadedRecording recording;
    switch (LoadRecording(source, recording, std::cerr)) {
      case LoadResult::Loaded:
        break;
      case LoadResult::CannotRead:
        return kExitNoInput;
      case LoadResult::Refused:
        return kExitBadRecording;
    }
    if (exporting) {
      return ReplayToFiles(recording, options.PngPath, options.SvgPath, options.Thumbnail,
                           options.GifPath, options.GifStep);
    }
    return RunInWindow(options, &recording);
  }
  // A plain run is kept as a drawing of its own; a --record run is the recording it writes.
  if (options.RecordPath.empty() && KeepingOn(options)) return RunKeptSession(options);
  return RunInWindow(options, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is written: --help, --version and every message reach the console the
  // program was started from.
  ConnectStandardStreams();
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

  if (options.ListKept) return ListKeptSessions(std::cout, std::cerr);
  if (options.Continue && !FindNewestKept(options, std::cerr)) return kExitNoInput;

  try {
    return Run(options);
  } catch (const std::bad_alloc&) {
    // The editor itself meets a full memory without ending (a figure is then not added); a
    // recording from a pipe, held whole, or a drawing's history may not fit. Files being
    // written are closed as the stack unwinds, and a temporary one takes no name.
    std::cerr << "figedit: out of memory\n";
    return kExitOutOfMemory;
  }
}
