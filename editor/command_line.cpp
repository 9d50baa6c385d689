/*
 * Turns the arguments into a CommandLine, or into one error message, and builds the help and
 * version texts. ParseCommandLine first walks the arguments in order, looking each up in kOptions
 * and storing its value in a local copy, then checks which options may stand together once all are
 * known. A zero number or an empty path means not given in those checks, which is why the value
 * parsers refuse both. UsageText joins hand-written text with rows made from the editor's key
 * table.
 */
#include "editor/command_line.h"

#include <charconv>

#include "editor/key_commands.h"
#include "platform/quoted.h"

#ifndef FIGEDIT_VERSION
// A build that defines no version still compiles and reports this word.
#define FIGEDIT_VERSION "unknown"
#endif

namespace figedit {

namespace {

enum class Option {
  Help,
  Version,
  Scale,
  Record,
  Replay,
  Png,
  Svg,
  Gif,
  GifStep,
  Continue,
  ListKept,
  NoKeep,
  Thumbnail
};

// TakesValue decides whether the parser takes the following argument as the value, so a wrong flag
// here would shift the reading of the rest of the line.
struct OptionInfo {
  std::string_view Name;
  Option Id;
  bool TakesValue;
};

// Names are compared whole, so abbreviations are unknown options. The two spellings of help share
// one Id; a new Id also needs its case in the switch of ParseCommandLine.
constexpr OptionInfo kOptions[] = {
    {"--help", Option::Help, false},
    {"-h", Option::Help, false},
    {"--version", Option::Version, false},
    {"--scale", Option::Scale, true},
    {"--record", Option::Record, true},
    {"--replay", Option::Replay, true},
    {"--png", Option::Png, true},
    {"--svg", Option::Svg, true},
    {"--gif", Option::Gif, true},
    {"--gif-step", Option::GifStep, true},
    {"--continue", Option::Continue, false},
    {"--list-kept", Option::ListKept, false},
    {"--no-keep", Option::NoKeep, false},
    {"--thumbnail", Option::Thumbnail, true},
};

// A whole number from low to high, all of value.
bool ParseWhole(std::string_view value, int low, int high, int& number) {
  const char* end = value.data() + value.size();
  // from_chars skips no blanks and stops at the first character that does not fit, so 8x leaves
  // ptr short of end and is refused. A number too large for int shows in ec. One merely out of
  // range is still stored, so a caller must not use it after false.
  const auto [ptr, ec] = std::from_chars(value.data(), end, number);
  return !value.empty() && ec == std::errc() && ptr == end && number >= low && number <= high;
}

// The one argument that is not an option: the drawing to open.
bool SetDrawing(std::string_view value, std::string& path, std::string& error) {
  // An empty path stands for no drawing yet, so a second name is caught here and an empty one must
  // be refused below.
  if (!path.empty()) {
    error = "unexpected argument " + Quoted(value) + " (figedit opens one drawing)";
    return false;
  }
  if (value.empty()) {
    error = "the drawing needs a file name, not an empty one";
    return false;
  }
  path = value;
  return true;
}

// Shared by the options that name a file. An empty value would look like an option not given to
// the checks at the end of ParseCommandLine, so it is an error.
bool SetPath(std::string_view name, std::string_view value, std::string& path, std::string& error) {
  if (!path.empty()) {
    error = std::string(name) + " is given twice";
    return false;
  }
  if (value.empty()) {
    error = std::string(name) + " needs a file name, not an empty one";
    return false;
  }
  path = value;
  return true;
}

}  // namespace

// Returns at the first problem with error set and line untouched, because the work is done on
// parsed, which is copied to line only on success. Help and version end the reading at once, so
// --help --bogus shows the help while --bogus --help is an error.
bool ParseCommandLine(const std::vector<std::string_view>& args, CommandLine& line,
                      std::string& error) {
  CommandLine parsed;
  bool scale_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // "--" ends the options; only the drawing's name may follow it.
    if (arg == "--") {
      // A name after -- is taken as it is, so a drawing may begin with a dash. SetDrawing still
      // refuses it when one was named before the --.
      if (i + 1 < args.size() && !SetDrawing(args[i + 1], parsed.DrawingPath, error)) return false;
      if (i + 2 < args.size()) {
        error = "unexpected argument " + Quoted(args[i + 2]) + " (figedit opens one drawing)";
        return false;
      }
      break;
    }
    // --name=value is the same as --name value.
    std::string_view inline_value;
    bool has_inline_value = false;
    // Only long options are split, at the first equals sign: --gif-step=5 gives --gif-step and 5,
    // and a file name in the value may hold further equals signs. -h=1 stays whole and is unknown,
    // and a drawing named a=b.figedit is not cut.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      const std::size_t equals = arg.find('=');
      if (equals != std::string_view::npos) {
        inline_value = arg.substr(equals + 1);
        arg = arg.substr(0, equals);
        has_inline_value = true;
      }
    }
    const OptionInfo* option = nullptr;
    for (const OptionInfo& o : kOptions) {
      if (o.Name == arg) option = &o;
    }
    if (option == nullptr) {
      // A lone dash ends up here too. An empty argument goes on to SetDrawing, which reports it.
      if (!arg.empty() && arg[0] == '-') {
        error = "unknown option " + Quoted(args[i]);
        return false;
      }
      if (!SetDrawing(args[i], parsed.DrawingPath, error)) return false;
      continue;
    }
    if (!option->TakesValue && has_inline_value) {
      error = std::string(arg) + " takes no value";
      return false;
    }
    std::string_view value = inline_value;
    // The next argument is the value whatever it looks like: --png --svg takes --svg as the file
    // name. With --png= the value counts as given though empty, so nothing is consumed and SetPath
    // reports it.
    if (option->TakesValue && !has_inline_value) {
      if (i + 1 >= args.size()) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      value = args[++i];
    }

    switch (option->Id) {
      case Option::Help:
        // Starts from a fresh CommandLine, so options read before are forgotten and the checks
        // after the loop are skipped.
        line = CommandLine{};
        line.Help = true;
        return true;
      case Option::Version:
        line = CommandLine{};
        line.Version = true;
        return true;
      case Option::Scale: {
        if (scale_given) {
          error = "--scale is given twice";
          return false;
        }
        int scale = 0;
        if (!ParseWhole(value, 1, kMaxScale, scale)) {
          error = "--scale " + Quoted(value) + ": give a whole number from 1 to " +
                  std::to_string(kMaxScale);
          return false;
        }
        parsed.Scale = scale;
        scale_given = true;
        break;
      }
      case Option::Record:
        if (!SetPath("--record", value, parsed.RecordPath, error)) return false;
        break;
      case Option::Replay:
        if (!SetPath("--replay", value, parsed.ReplayPath, error)) return false;
        break;
      case Option::Png:
        if (!SetPath("--png", value, parsed.PngPath, error)) return false;
        break;
      case Option::Svg:
        if (!SetPath("--svg", value, parsed.SvgPath, error)) return false;
        break;
      case Option::Gif:
        if (!SetPath("--gif", value, parsed.GifPath, error)) return false;
        break;
      case Option::GifStep: {
        if (parsed.GifStep != 0) {
          error = "--gif-step is given twice";
          return false;
        }
        std::uint32_t step = 0;
        const char* end = value.data() + value.size();
        // For an unsigned number from_chars accepts no minus sign, so -5 fails instead of wrapping
        // round.
        const auto [ptr, ec] = std::from_chars(value.data(), end, step);
        if (value.empty() || ec != std::errc() || ptr != end || step < 1 ||
            step > kMaxGifStepPasses) {
          error = "--gif-step " + Quoted(value) + ": give a whole number of passes from 1 to " +
                  std::to_string(kMaxGifStepPasses);
          return false;
        }
        parsed.GifStep = step;
        break;
      }
      case Option::Continue:
        parsed.Continue = true;
        break;
      case Option::ListKept:
        parsed.ListKept = true;
        break;
      case Option::NoKeep:
        parsed.NoKeep = true;
        break;
      case Option::Thumbnail:
        if (parsed.Thumbnail != 0) {
          error = "--thumbnail is given twice";
          return false;
        }
        if (!ParseWhole(value, 1, kMaxThumbnail, parsed.Thumbnail)) {
          error = "--thumbnail " + Quoted(value) + ": give a size in pixels from 1 to " +
                  std::to_string(kMaxThumbnail);
          return false;
        }
        break;
    }
  }

  // The rules between options wait until the loop has ended, as the options may come in any order;
  // the first broken rule gives the message. A --gif-step passes this test but is refused below
  // for want of --gif.
  if (parsed.ListKept &&
      (parsed.Continue || parsed.Scale != 0 || !parsed.DrawingPath.empty() ||
       !parsed.RecordPath.empty() || !parsed.ReplayPath.empty() || !parsed.PngPath.empty() ||
       !parsed.SvgPath.empty() || !parsed.GifPath.empty() || parsed.Thumbnail != 0)) {
    error = "--list-kept lists the kept sessions and takes no other option but --no-keep";
    return false;
  }
  if (parsed.Continue && !parsed.DrawingPath.empty()) {
    error = "--continue opens the newest kept session: it cannot be used with a drawing";
    return false;
  }
  if (parsed.Continue && (!parsed.RecordPath.empty() || !parsed.ReplayPath.empty())) {
    // One of the two paths is set here, so an empty RecordPath means it was --replay; with both
    // set the message names --record.
    error = std::string(
                "--continue opens a drawing, which is recorded as it is drawn: it cannot "
                "be used with ") +
            (parsed.RecordPath.empty() ? "--replay" : "--record");
    return false;
  }
  if (parsed.Thumbnail != 0 && parsed.PngPath.empty()) {
    error = "--thumbnail needs --png OUT.png: it scales the picture written there";
    return false;
  }

  if (!parsed.RecordPath.empty() && !parsed.ReplayPath.empty()) {
    error = "--record and --replay cannot be used together";
    return false;
  }
  if (!parsed.DrawingPath.empty() && (!parsed.RecordPath.empty() || !parsed.ReplayPath.empty())) {
    error = std::string("a drawing is recorded as it is drawn: it cannot be used with ") +
            (parsed.RecordPath.empty() ? "--replay" : "--record");
    return false;
  }
  // The kept session's path is not known yet, so --continue has to count as a drawing for the
  // output options.
  const bool has_drawing = !parsed.DrawingPath.empty() || parsed.Continue;
  // With --record alone ReplayPath is empty and has_drawing is false, so a picture of a run being
  // recorded is refused; the same goes for the two tests after this one.
  if (!parsed.PngPath.empty() && parsed.ReplayPath.empty() && !has_drawing) {
    error = "--png needs --replay FILE or a drawing: it writes the last picture of a replay";
    return false;
  }
  if (!parsed.SvgPath.empty() && parsed.ReplayPath.empty() && !has_drawing) {
    error = "--svg needs --replay FILE or a drawing: it writes the figures of its last picture";
    return false;
  }
  if (!parsed.GifPath.empty() && parsed.ReplayPath.empty() && !has_drawing) {
    error = "--gif needs --replay FILE or a drawing: it writes the story of a replay";
    return false;
  }
  if (parsed.GifStep != 0 && parsed.GifPath.empty()) {
    error = "--gif-step needs --gif OUT.gif: it sets the animation's frames";
    return false;
  }
  if ((!parsed.PngPath.empty() || !parsed.SvgPath.empty() || !parsed.GifPath.empty()) &&
      scale_given) {
    // The first of png, svg and gif that is set is the one named, whatever their order on the
    // line.
    error = std::string("--scale sizes the window, and ") +
            (!parsed.PngPath.empty()   ? "--png"
             : !parsed.SvgPath.empty() ? "--svg"
                                       : "--gif") +
            " replays without one";
    return false;
  }
  line = parsed;
  return true;
}

namespace {

// The editor's keys as the help lists them, from the table the editor acts on.
std::string EditorKeysHelp() {
  // The descriptions start 19 columns in: two blanks and kColumn. Keys of 6 characters get 11
  // blanks; keys of 17 or more get a line to themselves, with their text on the next. The
  // hand-written rows in UsageText use the same column and must move with it.
  constexpr std::size_t kColumn = 17;
  std::string text;
  const auto row = [&](const KeyBinding& b) {
    if (b.HelpKeys.empty()) return;
    text += "  " + std::string(b.HelpKeys);
    if (b.HelpKeys.size() < kColumn) {
      text += std::string(kColumn - b.HelpKeys.size(), ' ');
    } else {
      text += "\n" + std::string(kColumn + 2, ' ');
    }
    text += std::string(b.Help) + "\n";
  };
  for (const KeyBinding& b : kKeyBindings) row(b);
  row(kQuitBinding);
  return text;
}

}  // namespace

// The limits written out here (8, 4096 and 10000) are plain text, unlike the parser's messages,
// which print kMaxScale and the others; a changed limit must be changed here too. The first raw
// string ends with a line break after Keys: so that the generated rows start on a line of their
// own.
std::string UsageText() {
  return R"(Usage: figedit [--scale N] [--no-keep] [DRAWING]
       figedit [--scale N] --continue
       figedit [--scale N] [--record FILE]
       figedit [--scale N] --replay FILE
       figedit (DRAWING | --continue | --replay FILE)
               [--png OUT.png [--thumbnail SIZE]] [--svg OUT.svg]
               [--gif OUT.gif [--gif-step N]]
       figedit --list-kept
       figedit --help | --version

A figure editor: lines, rectangles, circles and elliptical arcs in 16 colours, in a
640 x 480 window.

A DRAWING (picture.figedit) is a file that keeps everything drawn in it as it is
drawn: it opens where it was left, and Ctrl+Z and Ctrl+Y undo and redo. A new one
is made when there is no such file. It is a recording, which --replay replays too.

Without a DRAWING (and without --record or --replay) the session is kept all the
same, as a drawing in $XDG_STATE_HOME/figedit (~/.local/state/figedit; on Windows
%LOCALAPPDATA%\figedit): the last ten sessions in which something was drawn stay
there. --no-keep, or FIGEDIT_KEEP=0 in the environment, keeps nothing.

Options:
  --scale N        start with the window N times 640 x 480 (1 to 8), or as large
                   as fits the screen; default: the largest at most two thirds
                   of the screen
  --continue       open the newest kept session as the drawing, to go on with it
  --list-kept      list the kept sessions, newest first: date, size and file
  --no-keep        keep nothing of a session without a DRAWING
  --record FILE    write the run to FILE: the random seed and every key and mouse
                   state the editor reads, to replay or to attach to a bug report
  --replay FILE    run the editor on the inputs recorded in FILE, in a window,
                   which stays on the last picture until Esc or a close
  --png OUT.png    with a drawing or --replay: no window; replay as fast as
                   possible and write the last picture the run showed to OUT.png
  --thumbnail SIZE with --png: the picture scaled down to fit SIZE x SIZE pixels
                   (1 to 4096; never larger than 640 x 480), for file managers
  --svg OUT.svg    the same, but write the figures as vectors in SVG (not the
                   traces that erasing left)
  --gif OUT.gif    the same, but write the run as a looping animated GIF: the
                   picture before the first action, then after each action (a
                   key, or a press through its release), each 2/100 s for each
                   pass the action took, from 0.2 to 2 s, the last 5 s
  --gif-step N     with --gif: a frame every N passes (1 to 10000), not one
                   for each action
  -h, --help       show this help and exit
  --version        show the version and exit

Keys:
)" + EditorKeysHelp() +
         R"(  F12              save a screenshot (PNG) in $XDG_PICTURES_DIR or the current folder
  F11, Alt+Enter   full screen on and off
  Ctrl+Z           in a drawing: undo the last action (a key, or a press through
                   its release)
  Ctrl+Y, Ctrl+Shift+Z
                   in a drawing: redo what was undone
  Ctrl+Break       end at once

Mouse:
  left click       select the figure whose outline is under the pointer (up to 5
                   pixels away); on the colour square (top left), step the colour
  left drag        change the current figure by the movement, as its mode says
  right click      next mode of the selected figure

Exit codes:
  0    quit with Esc or the window closed
  1    no mouse
  2    graphics (a window) could not start
  3    the display went away while figedit ran
  64   the command line cannot be used
  65   the recording (or drawing) is not one figedit can replay
  66   the recording (or drawing) cannot be read; no kept session to continue
  71   out of memory
  73   the recording, the drawing or the picture cannot be written (completely)
  255  Ctrl+Break
)";
}

std::string VersionText() {
  // A build may also define the version as an empty string, which would leave a bare name; that
  // case becomes unknown too.
  const std::string_view version = FIGEDIT_VERSION;
  return "figedit " + std::string(version.empty() ? "unknown" : version) + "\n";
}

}  // namespace figedit
