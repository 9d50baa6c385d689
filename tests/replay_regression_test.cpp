// Whole runs replayed: a scripted run recorded through the decorators replays to the same
// screen and palette, and the recordings kept in tests/recordings still replay to their
// pictures. Set FIGEDIT_REGENERATE=1 to write the pictures anew after a deliberate change.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "platform/std_random.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replayer.h"
#include "tests/support/frame_difference.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

// The screen as shown: each pixel through the palette, three bytes.
std::vector<std::uint8_t> ShownRgb(const Graph& g) {
  // Colours are compared and not pixel numbers, so a wrong palette entry counts as a difference
  // just as a wrong pixel does.
  const Palette palette = g.ShownPalette();
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  for (const std::uint8_t c : g.Pixels()) {
    // Only the low four bits choose a colour, which keeps the index within 0 to 15.
    const Rgb p = palette[c & 15u];
    rgb.insert(rgb.end(), {p.R, p.G, p.B});
  }
  return rgb;
}

// A run driven pass by pass from the test, recorded as it goes.
class RecordedRun {
 public:
  RecordedRun() {
    // The editor gets the recording decorators, not the scripted devices below them, so what it
    // reads also goes into the recording. It shares the clock with the recorder, so inputs are
    // written under the pass the editor is in.
    editor_ = std::make_unique<Editor>(
        EditorPlatform{*graph_, keyboard_, mouse_, console_, random_, &clock_});
  }
  void Start() {
    driver_.video_mode = 0x12;
    // A fatal assertion can only be used in a function that returns void, which is why a failed
    // start is not returned to the caller.
    ASSERT_EQ(editor_->Init(), kExitOk);
  }
  // One pass, with the mouse as given and the keys typed before it.
  bool Pass(std::uint16_t buttons, int x, int y) {
    driver_.buttons = buttons;
    driver_.x = x;
    driver_.y = y;
    return editor_->Pass();
  }
  ScriptedKeyboard& Keys() { return keys_; }
  // Ends the run as the program does: the recording's end, then the shutdown.
  std::string Finish(std::vector<std::uint8_t>& last_shown) {
    // The order matters: the recording is closed at the current pass, then the picture is taken,
    // and only then does the editor shut down, so that nothing the shutdown does to the screen
    // gets into the picture.
    recorder_.Finish(clock_.Pass);
    last_shown = ShownRgb(*graph_);
    editor_->Done();
    return out_.str();
  }

 private:
  // Used for the recording's header and for the editor's random numbers alike. Were they to
  // differ, a replay seeded from the header would draw other figures than this run.
  static constexpr std::uint32_t kSeed = 20240229;
  // The order of these members is part of the design: each refers to ones declared above it. The
  // editor comes last, so it is destroyed first, while everything it uses is still there.
  std::ostringstream out_;
  PassClock clock_;
  Recorder recorder_{out_, clock_, kSeed};
  ScriptedKeyboard keys_;
  FakeMouseDriver driver_;
  RecordingKeyboard keyboard_{keys_, recorder_};
  RecordingMouse mouse_{driver_, recorder_};
  HeadlessDisplay display_;
  std::unique_ptr<Graph> graph_ = std::make_unique<Graph>(display_);
  RecordingConsole console_;
  StdRandom random_{kSeed};
  std::unique_ptr<Editor> editor_;
};

TEST(ReplayRoundTripTest, AScriptedRunReplaysToTheSameScreen) {
  RecordedRun run;
  run.Start();
  run.Keys().TypeText("lrce");
  // One pass for each of the four letters, since a pass reads at most one key.
  for (int i = 0; i < 4; ++i) run.Pass(0, 600, 60);
  // Tab selects; drag the selected figure along a path; the right button steps its mode.
  run.Keys().Type({9});
  run.Pass(0, 600, 60);
  run.Pass(0, 100, 300);  // a click on empty space: nothing current
  run.Pass(1, 100, 300);
  run.Pass(0, 100, 300);
  for (int i = 0; i < 30; ++i) run.Pass(0, 300 + i, 230 + i / 2);  // wandering
  run.Pass(1, 20, 20);                                             // the colour square
  run.Pass(0, 20, 20);
  run.Keys().TypeExtended(72);
  run.Keys().TypeText("bcb");
  // The right button is down in the first and third pass and up in the others, so it is pressed
  // twice. The four passes also use up the four keys typed above, the extended one counting as
  // one.
  for (int i = 0; i < 4; ++i) run.Pass(i % 2 == 0 ? 2 : 0, 320, 240);
  run.Keys().TypeExtended(83);
  run.Pass(0, 320, 240);
  run.Keys().Type({27});
  EXPECT_FALSE(run.Pass(0, 320, 240));
  std::vector<std::uint8_t> shown;
  const std::string text = run.Finish(shown);

  Recording recording;
  RecordingError error;
  ASSERT_TRUE(ParseRecording(text, recording, error)) << error.Line << ": " << error.Message;
  // The second round shows that a replay leaves the recording unchanged and carries nothing over
  // into the next one.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::uint8_t> replayed;
    const ReplayResult result =
        ReplayHeadless(recording, [&](const Graph& g) { replayed = ShownRgb(g); });
    EXPECT_EQ(result.ExitCode, kExitOk);
    EXPECT_TRUE(result.Quit);
    // Each pass of this run has a key or a change of the mouse, so none is skipped as idle and the
    // count equals the end pass.
    EXPECT_EQ(result.Passes, recording.EndPass);
    EXPECT_EQ(test::RgbDifference(shown, replayed), "") << text;
  }
}

TEST(ReplayRoundTripTest, ARecordingThatEndsWithoutEscShowsItsLastPass) {
  Recording recording;
  RecordingError error;
  ASSERT_TRUE(ParseRecording("figedit recording 1\nseed 1\n0 mouse 0 320 240\n3 key 114\nend 5\n",
                             recording, error));
  int calls = 0;
  std::uint64_t lit = 0;
  const ReplayResult result = ReplayHeadless(recording, [&](const Graph& g) {
    ++calls;
    lit = static_cast<std::uint64_t>(test::CountPixels(g, 2, 35, 35, 600, 440));
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result.Quit);
  EXPECT_EQ(result.Passes, 3u) << "passes 1 and 3, and the one idle pass after the last input";
  // The last pass is the one from the end line, although fewer passes were run.
  EXPECT_EQ(result.LastPass, 5u);
  EXPECT_GT(lit, 0u) << "the rectangle added in pass 3 is not on the last picture";
}

TEST(ReplayRoundTripTest, PassesAfterTheLastInputChangeNothingAndAreNotRun) {
  // A drag released in its last line: the release still acts, then nothing more can.
  const std::string inputs =
      "figedit recording 1\nseed 3\n0 mouse 0 320 240\n1 key 114\n2 key 9\n3 key 9\n"
      "4 mouse 0 300 240\n5 mouse 1 300 240\n6 mouse 1 340 260\n7 mouse 0 340 260\n";
  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<ReplayResult> results;
  // The inputs end in pass 7. One idle pass after them is run if the recording has it, so "end 7"
  // takes 7 passes and each of the others 8. The last count still fits in 32 bits, and the test
  // could not finish in useful time if those passes were run.
  for (const char* end : {"end 7\n", "end 8\n", "end 50\n", "end 4000000000\n"}) {
    Recording recording;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(inputs + end, recording, error)) << error.Message;
    // The empty picture is added first because the callback writes into the last element while the
    // replay runs.
    pictures.emplace_back();
    results.push_back(
        ReplayHeadless(recording, [&](const Graph& g) { pictures.back() = ShownRgb(g); }));
  }
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    EXPECT_EQ(test::RgbDifference(pictures[0], pictures[i]), "") << "case " << i;
  }
  EXPECT_EQ(results[0].Passes, 7u);
  EXPECT_EQ(results[1].Passes, 8u);
  EXPECT_EQ(results[3].Passes, 8u) << "idle passes were run";
}

TEST(ReplayRoundTripTest, ARunThatCannotStartShowsNothing) {
  Recording recording;
  RecordingError error;
  ASSERT_TRUE(
      ParseRecording("figedit recording 1\nseed 1\n0 vector 0 0\nend 0\n", recording, error));
  bool shown = false;
  // The recorded interrupt vector is null, so the editor finds no mouse and stops with that exit
  // code before there is a screen to show.
  const ReplayResult result = ReplayHeadless(recording, [&](const Graph&) { shown = true; });
  EXPECT_EQ(result.ExitCode, kExitNoMouse);
  EXPECT_FALSE(shown);
}

bool ReadPngRgb(const std::string& path, std::vector<std::uint8_t>& rgb) {
  // libpng's simplified interface wants the structure cleared and the version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Has libpng convert whatever the file holds to three bytes a pixel, the same layout as
  // ShownRgb. It must be set before the size is computed below, which depends on it.
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    // The opened image holds memory that only a finished read would release, so leaving early has
    // to free it.
    png_image_free(&image);
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means rows without gaps between them.
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(ReplayRegressionTest, KeptRecordingsReplayToTheirPictures) {
  const std::filesystem::path folder = FIGEDIT_RECORDINGS_DIR;
  // Only whether the variable is set counts, not its value, so setting it to 0 also rewrites the
  // pictures.
  const bool regenerate = std::getenv("FIGEDIT_REGENERATE") != nullptr;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rec") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Recording recording;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(text.str(), recording, error))
        << entry.path() << ":" << error.Line << ": " << error.Message;
    const std::string expected_png = (folder / (name + ".png")).string();
    std::vector<std::uint8_t> got;
    std::string artifact;
    // The picture is written or kept as an artifact inside the callback, while the replay's screen
    // still exists.
    ReplayHeadless(recording, [&](const Graph& g) {
      got = ShownRgb(g);
      if (regenerate) {
        EXPECT_TRUE(WritePng(g, expected_png));
      } else {
        artifact = test::SaveArtifact(g, "replay-" + name);
      }
    });
    ++replayed;
    // A picture just written from this replay would match itself, so comparing is left out.
    if (regenerate) continue;
    std::vector<std::uint8_t> want;
    ASSERT_TRUE(ReadPngRgb(expected_png, want)) << "cannot read " << expected_png;
    EXPECT_EQ(test::RgbDifference(want, got), "") << "the replay's picture is in " << artifact;
  }
  // Keeps the test from passing without having replayed anything, for instance when the folder
  // holds no recordings.
  EXPECT_GE(replayed, 4);
}

}  // namespace
}  // namespace figedit
