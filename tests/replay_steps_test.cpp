// Which passes a replay runs: the passes it skips, as unable to change anything, change
// nothing. On random recordings (late inputs, several keys in one pass, answer lines the
// editor never reads) the skipping replay ends with the same pixels, the same number of
// frames shown, the same editor state and the same re-recorded file as the replay that runs
// every pass; and a recording whose passes run into the billions replays in a few passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/graph.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {
namespace {

// The editor's state as a replay leaves it: the colour, the mouse as it was acted on, and
// every figure with its fields, newest first, the current one marked.
std::string EditorState(const Editor& editor) {
  std::ostringstream out;
  out << "colour " << editor.Color() << " buttons " << editor.ButtonFlags() << " at "
      << editor.LastX() << "," << editor.LastY() << "\n";
  FigureList* list = editor.List();
  if (list == nullptr) return out.str();
  const FigureList::Position current = list->GetPos();
  list->First();
  Figure* figure = nullptr;
  std::uint8_t kind = 0;
  while (list->GetCurrent(figure, kind)) {
    out << (list->GetPos() == current ? "* " : "  ") << int{kind} << " " << figure->X << " "
        << figure->Y << " " << figure->W << " " << figure->H << " c" << figure->Color
        << (figure->Selected ? " selected" : "") << " mode " << int{figure->ModifType} << "\n";
    list->Next();
  }
  list->SetPos(current);
  return out.str();
}

struct Outcome {
  ReplayResult Result;
  std::vector<std::uint8_t> Pixels;
  std::string Palette;
  std::string State;
  std::string Rerecorded;
};

Outcome Replay(const std::string& text, bool skip) {
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  Outcome outcome;
  EXPECT_TRUE(CheckRecording(source, summary, error)) << error.Line << ": " << error.Message;
  std::ostringstream rerecorded;
  ReplayOptions options;
  options.SkipIdlePasses = skip;
  options.Rerecord = &rerecorded;
  options.AtEnd = [&](const Editor& editor, const Graph& graph) {
    outcome.Pixels.assign(graph.Pixels().begin(), graph.Pixels().end());
    for (const Rgb& c : graph.ShownPalette()) {
      outcome.Palette +=
          std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + " ";
    }
    outcome.State = EditorState(editor);
  };
  outcome.Result = ReplayHeadless(source, summary, nullptr, options);
  outcome.Rerecorded = rerecorded.str();
  return outcome;
}

// A random recording: start-up answers, then keys and mouse states with gaps of every size,
// sometimes several keys in a pass, and reset, vector and mode lines after start-up, which
// the editor never reads. `late` moves the last few lines that far on.
std::string RandomRecording(std::mt19937& random, std::uint32_t late) {
  const auto below = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  std::string text = FormatHeader(random());
  if (below(4) == 0) text += "0 reset 0xFFFF " + std::to_string(below(2) * 3) + "\n";
  if (below(4) == 0) text += "0 mode 0x" + std::string(below(2) == 0 ? "12" : "10") + "\n";
  std::uint32_t pass = 0;
  int x = 320;
  int y = 240;
  std::uint16_t buttons = 0;
  const int lines = 20 + static_cast<int>(below(60));
  static constexpr std::uint8_t kKeys[] = {'l', 'r', 'c', 'e', 9, 9, ' ', 'b', 'x'};
  static constexpr std::uint8_t kScans[] = {72, 75, 77, 80, 71, 73, 79, 81, 83};
  for (int i = 0; i < lines; ++i) {
    switch (below(10)) {
      case 0:
        pass += 2 + below(500);
        break;
      case 1:
      case 2:
        break;  // the same pass as the line before
      default:
        pass += 1 + below(3);
    }
    if (late != 0 && i == lines - 4) pass += late;
    const std::string at = std::to_string(pass);
    switch (below(12)) {
      case 0:
      case 1:
      case 2:
        text += at + " key " + std::to_string(kKeys[below(sizeof kKeys)]) + "\n";
        break;
      case 3:
        text += at + " key 0 " + std::to_string(kScans[below(sizeof kScans)]) + "\n";
        break;
      case 4:
        text += at + (below(2) == 0 ? " reset 0xFFFF 2\n" : " mode 0x3\n");
        break;
      case 5:
        text += at + " vector 0xC800 0x10\n";
        break;
      default:
        if (below(3) == 0) buttons = static_cast<std::uint16_t>(below(4));
        if (below(5) == 0) {
          x = 10 + static_cast<int>(below(21));  // the colour square
          y = 10 + static_cast<int>(below(21));
        } else {
          x = std::clamp(x + static_cast<int>(below(81)) - 40, 0, 639);
          y = std::clamp(y + static_cast<int>(below(81)) - 40, 0, 479);
        }
        text += at + " mouse " + std::to_string(buttons) + " " + std::to_string(x) + " " +
                std::to_string(y) + "\n";
    }
  }
  if (below(3) != 0) text += std::to_string(pass + below(5)) + " key 27\n";
  // A cut recording now and then: it ends once nothing more can change.
  if (below(8) != 0) text += "end " + std::to_string(pass + 5 + below(200)) + "\n";
  return text;
}

void ExpectSameOutcome(const Outcome& skipped, const Outcome& every, const std::string& text) {
  EXPECT_EQ(skipped.Result.ExitCode, every.Result.ExitCode) << text;
  EXPECT_EQ(skipped.Result.Quit, every.Result.Quit) << text;
  EXPECT_EQ(skipped.Result.LastPass, every.Result.LastPass) << text;
  EXPECT_EQ(skipped.Result.Frames, every.Result.Frames) << text;
  EXPECT_TRUE(skipped.Pixels == every.Pixels) << "the pictures differ\n" << text;
  EXPECT_EQ(skipped.Palette, every.Palette) << text;
  EXPECT_EQ(skipped.State, every.State) << text;
  EXPECT_EQ(skipped.Rerecorded, every.Rerecorded) << text;
}

TEST(ReplayStepsTest, SkippedPassesChangeNothingOnRandomRecordings) {
  std::uint64_t run = 0;
  std::uint64_t skipped_passes = 0;
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    const std::string text = RandomRecording(random, 0);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Outcome skipped = Replay(text, true);
    const Outcome every = Replay(text, false);
    ExpectSameOutcome(skipped, every, text);
    run += every.Result.Passes;
    skipped_passes += every.Result.Passes - skipped.Result.Passes;
  }
  EXPECT_GT(skipped_passes, run / 4) << "the recordings leave little to skip";
}

TEST(ReplayStepsTest, InputsBillionsOfPassesLateReplayAsIfTheyCameSoon) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 soon_random(seed);
    std::mt19937 late_random(seed);
    const std::string soon = RandomRecording(soon_random, 1000);
    const std::string late = RandomRecording(late_random, 3'000'000'000u);
    const Outcome every = Replay(soon, false);
    Outcome skipped = Replay(late, true);
    EXPECT_LT(skipped.Result.Passes, 2000u) << "the empty passes were run";
    // Only the pass numbers differ, by the shift.
    constexpr std::uint32_t kShift = 3'000'000'000u - 1000;
    if (skipped.Result.LastPass >= kShift) skipped.Result.LastPass -= kShift;
    skipped.Rerecorded = every.Rerecorded;
    ExpectSameOutcome(skipped, every, late);
  }
}

TEST(ReplayStepsTest, AnEndBillionsOfPassesOnAndAnswersNeverReadCostNothing) {
  // The reset and mode lines after start-up are never read, so every line is never "read":
  // the replay must still see that nothing can change.
  const std::string text = FormatHeader(5) +
                           "0 mouse 0 320 240\n"
                           "2 key 108\n"
                           "3 reset 0xFFFF 3\n"
                           "4 mode 0x12\n"
                           "end 4000000000\n";
  const Outcome skipped = Replay(text, true);
  EXPECT_EQ(skipped.Result.LastPass, 4'000'000'000u);
  EXPECT_FALSE(skipped.Result.Quit);
  EXPECT_EQ(skipped.Result.Passes, 4u) << "passes 1 to 4: the mode line becomes available in 4";
  // The window's replay reads the same steps: after them it waits for the window alone.
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  ASSERT_TRUE(CheckRecording(source, summary, error));
  PassClock clock;
  ReplayInput input(source, clock);
  ReplaySteps steps(input, clock, summary);
  std::vector<std::uint32_t> passes;
  ReplayMouse mouse(input);
  ReplayKeyboard keys(input);
  MouseRegs state{kMouseFnGetState, 0, 0, 0};
  mouse.Int33(state);  // start-up's poll
  while (steps.Next()) {
    clock.BeginPass();  // as the editor's pass begins
    passes.push_back(clock.Pass);
    if (keys.KeyPressed()) keys.ReadKey();
    MouseRegs poll{kMouseFnGetState, 0, 0, 0};
    mouse.Int33(poll);
  }
  EXPECT_EQ(passes, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(clock.Pass, 4'000'000'000u);
}

}  // namespace
}  // namespace figedit
