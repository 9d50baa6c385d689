// Fuzzes what a stranger can hand the program: the recording loader, with the replay it
// leads to, and the command line. The input's bytes are a recording; its first words are
// also a command line. It aborts (a finding) when one of these does not hold:
//   - the command line is accepted with options that fit together (no option taken for a
//     drawing's name unless "--" ended the options), or refused with a reason;
//   - the recording is accepted, or refused with a reason and the number of a line the file
//     has (or the one after its last); the streaming reader and the whole-file reader agree;
//   - a reason is one short line that cannot drive a terminal, whatever words it echoes: no
//     control character, C0 or C1, and a length that does not grow with the input;
//   - an accepted recording replays without its reader meeting a fault;
//   - the replay re-recorded is a recording, not cut short, whose own replay shows the same
//     picture and re-records to the very same file;
//   - skipping the passes that cannot change anything shows what running every pass shows
//     (checked where the passes are few enough to run one by one).
// ASan, UBSan and the run's time limit catch crashes and hangs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_line.h"
#include "platform/graph.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {
namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "recording fuzzer: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The longest reason: every word it echoes is cut after 40 characters.
constexpr std::size_t kMaxReason = 300;

void CheckReason(const std::string& reason) {
  if (reason.empty()) Broken("a refusal gives no reason");
  if (reason.size() > kMaxReason) Broken("a refusal's reason grows with the input", reason);
  for (std::size_t i = 0; i < reason.size(); ++i) {
    const auto byte = static_cast<unsigned char>(reason[i]);
    const bool c1 = byte == 0xC2 && i + 1 < reason.size() &&
                    static_cast<unsigned char>(reason[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(reason[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) Broken("a refusal echoes a control character", reason);
  }
}

void FuzzCommandLine(std::string_view text) {
  std::vector<std::string_view> args;
  std::size_t i = 0;
  while (i < text.size() && args.size() < 12) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n') ++i;
    if (i > start) args.push_back(text.substr(start, i - start));
  }
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, line, error)) {
    CheckReason(error);
    return;
  }
  const bool replays = !line.ReplayPath.empty() || !line.DrawingPath.empty();
  if ((!line.PngPath.empty() || !line.SvgPath.empty()) && !replays) {
    Broken("--png or --svg without a replay or a drawing");
  }
  if (!line.RecordPath.empty() && !line.ReplayPath.empty()) Broken("--record with --replay");
  if (!line.DrawingPath.empty() && (!line.RecordPath.empty() || !line.ReplayPath.empty())) {
    Broken("a drawing with --record or --replay");
  }
  if (!line.DrawingPath.empty() && line.DrawingPath[0] == '-' &&
      std::find(args.begin(), args.end(), "--") == args.end()) {
    Broken("an option taken for a drawing's name", line.DrawingPath);
  }
  // 0: no --scale, the window chooses.
  if (line.Scale < 0 || line.Scale > kMaxScale) Broken("a scale out of range");
}

struct Replayed {
  ReplayResult Result;
  std::vector<std::uint8_t> Pixels;
  std::string Rerecorded;
};

Replayed Replay(RecordingSource& source, const RecordingSummary& summary, bool skip) {
  Replayed out;
  std::ostringstream rerecorded;
  ReplayOptions options;
  options.SkipIdlePasses = skip;
  options.Rerecord = &rerecorded;
  out.Result = ReplayHeadless(
      source, summary,
      [&](const Graph& g) { out.Pixels.assign(g.Pixels().begin(), g.Pixels().end()); }, options);
  out.Rerecorded = rerecorded.str();
  if (out.Result.Faulted) Broken("a checked recording met a fault in its replay");
  return out;
}

void FuzzReplays(RecordingSource& source, const RecordingSummary& summary);

void FuzzRecording(std::string_view text) {
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  const bool accepted = CheckRecording(source, summary, error);
  Recording whole;
  RecordingError whole_error;
  if (ParseRecording(text, whole, whole_error) != accepted) {
    Broken("the two readers disagree", std::string(text));
  }
  if (!accepted) {
    const auto lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    if (error.Line < 1 || error.Line > lines + 1) Broken("a refusal names no line of the file");
    CheckReason(error.Message);
    if (whole_error.Line != error.Line || whole_error.Message != error.Message) {
      Broken("the two readers refuse differently");
    }
    return;
  }
  if (whole.Seed != summary.Seed || whole.Cut != summary.Cut ||
      whole.Inputs.size() != summary.Inputs) {
    Broken("the two readers read differently");
  }
  if (summary.History) {
    // A drawing's history replays as the recording of what it shows.
    const std::string shown = FormatRecording(whole);
    TextSource shown_source(shown);
    RecordingSummary shown_summary;
    if (!CheckRecording(shown_source, shown_summary, error)) {
      Broken("the recording a history shows is refused", shown + "\n" + error.Message);
    }
    if (shown_summary.History || shown_summary.Inputs != summary.Inputs) {
      Broken("the recording a history shows reads differently");
    }
    FuzzReplays(shown_source, shown_summary);
    return;
  }
  FuzzReplays(source, summary);
}

void FuzzReplays(RecordingSource& source, const RecordingSummary& summary) {
  RecordingError error;

  const Replayed first = Replay(source, summary, true);
  // The replay re-recorded is a whole recording that replays to itself.
  TextSource again_source(first.Rerecorded);
  RecordingSummary again_summary;
  if (!CheckRecording(again_source, again_summary, error)) {
    Broken("the re-recorded replay is refused", first.Rerecorded + "\n" + error.Message);
  }
  if (again_summary.Cut || again_summary.Seed != summary.Seed) {
    Broken("the re-recorded replay lost its end or its seed");
  }
  const Replayed second = Replay(again_source, again_summary, true);
  if (second.Rerecorded != first.Rerecorded) {
    Broken("re-recording the re-recorded replay gives another file",
           first.Rerecorded + "\n---\n" + second.Rerecorded);
  }
  if (second.Pixels != first.Pixels || second.Result.ExitCode != first.Result.ExitCode ||
      second.Result.Quit != first.Result.Quit) {
    Broken("the re-recorded replay shows something else");
  }
  // Every pass, one by one, where they are few enough.
  if (first.Result.LastPass <= 20000) {
    const Replayed every = Replay(source, summary, false);
    if (every.Pixels != first.Pixels || every.Result.Frames != first.Result.Frames ||
        every.Result.LastPass != first.Result.LastPass || every.Rerecorded != first.Rerecorded) {
      Broken("the skipped passes changed something");
    }
  }
}

}  // namespace
}  // namespace figedit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  figedit::FuzzCommandLine(text);
  figedit::FuzzRecording(text);
  return 0;
}
