// A replay's story as an animated GIF, read back through giflib and put together frame by
// frame as a viewer does: after each frame the picture equals, pixel for pixel, the one a
// replay of the recording cut before the next action shows (what undo would show there), in
// the colours it shows; each frame is exactly the rectangle that changed; the pace follows
// the passes; with a step, every step's picture is there, stretches without change merged.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/gif_story.h"
#include "platform/graph.h"
#include "platform/key_codes.h"
#include "replay/history.h"
#include "replay/recording.h"
#include "replay/replayer.h"

#ifndef FIGEDIT_RECORDINGS_DIR
#define FIGEDIT_RECORDINGS_DIR "tests/recordings"
#endif

namespace figedit {
namespace {

using Picture = std::vector<Rgb>;  // kScreenWidth * kScreenHeight, row by row

Picture PictureOf(const Graph& graph) {
  const Palette palette = graph.ShownPalette();
  Picture picture(graph.Pixels().size());
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = palette[graph.Pixels()[i] & 0x0F];
  return picture;
}

// The picture a replay of the recording ends on.
Picture ReplayedPicture(const Recording& recording) {
  Picture picture;
  const ReplayResult result =
      ReplayHeadless(recording, [&](const Graph& graph) { picture = PictureOf(graph); });
  EXPECT_EQ(result.ExitCode, kExitOk);
  EXPECT_FALSE(result.Faulted) << result.Fault.Message;
  return picture;
}

struct Frame {
  ScreenRect Rect;
  int Delay = 0;
  int Disposal = 0;
  Picture Shown;  // the whole picture once the frame is drawn over the ones before
};

struct Decoded {
  bool Read = false;
  bool Loops = false;
  std::vector<Frame> Frames;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int size) {
  auto* in = static_cast<std::pair<const std::string*, std::size_t>*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(size), in->first->size() - in->second);
  std::memcpy(out, in->first->data() + in->second, n);
  in->second += n;
  return static_cast<int>(n);
}

Decoded Decode(const std::string& bytes) {
  Decoded decoded;
  std::pair<const std::string*, std::size_t> in{&bytes, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&in, &ReadBytes, &code);
  if (gif == nullptr) return decoded;
  if (DGifSlurp(gif) == GIF_OK && gif->SWidth == kScreenWidth && gif->SHeight == kScreenHeight) {
    decoded.Read = true;
    Picture shown(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
            next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
          decoded.Loops = true;
        }
      }
      GraphicsControlBlock control{};
      EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
      const GifImageDesc& desc = image.ImageDesc;
      const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      EXPECT_NE(map, nullptr);
      EXPECT_FALSE(desc.Interlace);
      Frame frame;
      frame.Rect = {desc.Left, desc.Top, desc.Left + desc.Width - 1, desc.Top + desc.Height - 1};
      frame.Delay = control.DelayTime;
      frame.Disposal = control.DisposalMode;
      EXPECT_TRUE(kWholeScreen.Holds(frame.Rect)) << "frame " << i;
      EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
      for (int y = 0; y < desc.Height && map != nullptr; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
          const int index = image.RasterBits[y * desc.Width + x];
          EXPECT_LT(index, map->ColorCount);
          const GifColorType c = map->Colors[index];
          shown[static_cast<std::size_t>(desc.Top + y) * kScreenWidth +
                static_cast<std::size_t>(desc.Left + x)] = {c.Red, c.Green, c.Blue};
        }
      }
      frame.Shown = shown;
      decoded.Frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &code);
  return decoded;
}

GifReplay MakeGif(const Recording& recording, std::uint32_t step) {
  const std::string text = FormatRecording(recording);
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  EXPECT_TRUE(CheckRecording(source, summary, error)) << error.Message;
  GifReplay gif = ReplayGif(source, summary, {step});
  EXPECT_EQ(gif.Result.ExitCode, kExitOk);
  EXPECT_TRUE(gif.Encoded) << gif.Error;
  return gif;
}

// The bounds of the pixels that differ; empty when none do.
ScreenRect Changed(const Picture& before, const Picture& after) {
  ScreenRect r;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (!(before[i] == after[i])) r = Union(r, ScreenRect{x, y, x, y});
    }
  }
  return r;
}

// Where each action of the recording starts, among its inputs, up to a quit.
std::vector<std::size_t> ActionStarts(const Recording& recording) {
  std::vector<std::size_t> starts;
  std::uint16_t buttons = 0;
  for (std::size_t i = 0; i < recording.Inputs.size(); ++i) {
    const RecordedInput& input = recording.Inputs[i];
    if (input.Kind == InputKind::Key && input.Values[0] == kKeyEsc) break;
    if (StartsAction(input, buttons)) starts.push_back(i);
    if (input.Kind == InputKind::Mouse) buttons = input.Values[0];
  }
  return starts;
}

// The pass each frame's picture was taken in: each action's first, then the run's end.
int ExpectedDelay(std::uint32_t passes) {
  return static_cast<int>(std::clamp<std::uint64_t>(std::uint64_t{passes} * kGifPassDelay,
                                                    kGifActionDelay, kGifIdleDelay));
}

void ExpectActionStory(const Recording& recording) {
  const GifReplay gif = MakeGif(recording, 0);
  const Decoded decoded = Decode(gif.Bytes);
  ASSERT_TRUE(decoded.Read);
  EXPECT_TRUE(decoded.Loops) << "the animation does not loop";
  const std::vector<std::size_t> starts = ActionStarts(recording);
  ASSERT_EQ(decoded.Frames.size(), starts.size() + 1) << "a frame for each action and the start";
  EXPECT_EQ(gif.Frames, decoded.Frames.size());
  Picture before;
  std::uint32_t last_pass = 0;
  for (std::size_t f = 0; f < decoded.Frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const Frame& frame = decoded.Frames[f];
    Recording cut = recording;
    if (f < starts.size()) {
      cut.Inputs.resize(starts[f]);
      cut.Cut = true;
      cut.EndPass = 0;
    }
    const Picture expected = ReplayedPicture(cut);
    ASSERT_TRUE(frame.Shown == expected) << "the frame shows another picture";
    EXPECT_EQ(frame.Disposal, DISPOSE_DO_NOT);
    if (f == 0) {
      EXPECT_EQ(frame.Rect, kWholeScreen);
    } else {
      const ScreenRect changed = Changed(before, expected);
      const ScreenRect one_pixel{0, 0, 0, 0};
      EXPECT_EQ(frame.Rect, changed.Empty() ? one_pixel : changed)
          << "the frame is not the rectangle that changed";
    }
    if (f < starts.size()) {
      const std::uint32_t pass = recording.Inputs[starts[f]].Pass;
      // Keys wait in order: an action's key may be read after its own pass.
      if (recording.Inputs[starts[f]].Kind == InputKind::Mouse) {
        EXPECT_EQ(frame.Delay, ExpectedDelay(pass - last_pass));
      }
      last_pass = std::max(last_pass, pass);
    } else {
      EXPECT_EQ(frame.Delay, kGifLastDelay);
    }
    before = expected;
  }
}

Recording Parsed(const std::string& text) {
  Recording recording;
  RecordingError error;
  EXPECT_TRUE(ParseRecording(text, recording, error)) << error.Line << ": " << error.Message;
  return recording;
}

// A drawing made in a session with undo and redo, as what it shows.
Recording ShownDrawing(const std::string& text) {
  TextSource source(text);
  History history;
  HistoryRead read;
  RecordingError error;
  EXPECT_TRUE(ReadHistory(source, history, read, error)) << error.Line << ": " << error.Message;
  return ShownRecording(history, read);
}

// A drawing as a person makes one: figures added, dragged, nudged with the keys, the
// background and colours stepped, picked, keys that do nothing, undone and redone.
std::string SeededDrawing(std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string text = FormatHeader(seed, 2);
  std::uint32_t pass = 0;
  int x = 320;
  int y = 240;
  const auto mouse = [&](int buttons) {
    text += std::to_string(pass) + " mouse " + std::to_string(buttons) + " " + std::to_string(x) +
            " " + std::to_string(y) + "\n";
  };
  mouse(0);
  for (int step = 0; step < 40; ++step) {
    pass += 1 + static_cast<std::uint32_t>(below(4) == 0 ? below(400) : below(3));
    switch (below(9)) {
      case 0:
      case 1:
        text += std::to_string(pass) + " key " + std::to_string("lrce"[below(4)]) + "\n";
        break;
      case 2:
        text += std::to_string(pass) + " key " + std::to_string(" \tbL"[below(4)]) + "\n";
        break;
      case 3:
        text += std::to_string(pass) + " key 0 " + std::to_string(72 + 2 * below(5)) + "\n";
        break;
      case 4: {  // a drag, on a figure or on empty ground
        const int buttons = below(4) == 0 ? 2 : 1;
        mouse(buttons);
        for (int m = below(8); m >= 0; --m) {
          x = std::clamp(x + below(41) - 20, 0, 639);
          y = std::clamp(y + below(41) - 20, 0, 479);
          ++pass;
          mouse(buttons);
        }
        ++pass;
        mouse(0);
        break;
      }
      case 5:  // the colour square
        x = 12 + below(15);
        y = 12 + below(15);
        mouse(1);
        ++pass;
        mouse(0);
        break;
      case 6:
        text += std::to_string(pass) + (below(3) == 0 ? " redo\n" : " undo\n");
        break;
      default:
        x = std::clamp(x + below(121) - 60, 0, 639);
        y = std::clamp(y + below(121) - 60, 0, 479);
        mouse(0);
    }
  }
  return text + "end " + std::to_string(pass + 3) + "\n";
}

TEST(GifStoryTest, EachFrameIsThePictureAfterItsActionInSeededDrawings) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string text = SeededDrawing(seed);
    const Recording shown = ShownDrawing(text);
    ASSERT_GT(ActionStarts(shown).size(), 10u) << text;
    ExpectActionStory(shown);
  }
}

TEST(GifStoryTest, EachFrameIsThePictureAfterItsActionInKeptRecordings) {
  for (const char* name : {"editing", "handwritten", "keyboard", "scaled"}) {
    SCOPED_TRACE(name);
    std::FILE* file =
        std::fopen((std::string(FIGEDIT_RECORDINGS_DIR) + "/" + name + ".rec").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
    std::fclose(file);
    ExpectActionStory(Parsed(text));
  }
}

TEST(GifStoryTest, AnEscEndsTheStoryAndKeysThatDoNothingMakeNoFrame) {
  // Two actions ('l', a click), an upper-case key and a release between them, then Esc;
  // what comes after Esc is never shown.
  const Recording recording = Parsed(FormatHeader(7) +
                                     "0 mouse 0 320 240\n"
                                     "5 key 108\n"
                                     "9 key 76\n"
                                     "300 mouse 1 100 100\n"
                                     "301 mouse 0 100 100\n"
                                     "302 key 27\n"
                                     "303 key 114\n"
                                     "end 400\n");
  ExpectActionStory(recording);
  const Decoded decoded = Decode(MakeGif(recording, 0).Bytes);
  ASSERT_EQ(decoded.Frames.size(), 3u);
  EXPECT_EQ(decoded.Frames[0].Delay, kGifActionDelay) << "5 passes: the shortest";
  EXPECT_EQ(decoded.Frames[1].Delay, kGifIdleDelay) << "295 passes: the longest";
}

TEST(GifStoryTest, AStepShowsEveryStepsPictureWithStretchesWithoutChangeMerged) {
  for (std::uint32_t seed = 1; seed <= 2; ++seed) {
    const Recording shown = ShownDrawing(SeededDrawing(seed));
    for (const std::uint32_t step : {2u, 9u, 150u}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
      const Decoded decoded = Decode(MakeGif(shown, step).Bytes);
      ASSERT_TRUE(decoded.Read);
      // What the frames must be: the picture after the passes up to each step, one frame
      // for each run of equal ones, shown a step for each (at most the idle delay, or one
      // step), the last held.
      struct Expected {
        Picture Shown;
        std::uint64_t Delay;
      };
      std::vector<Expected> expected;
      const std::uint32_t end = shown.EndPass;
      const std::uint64_t most = std::max<std::uint64_t>(kGifIdleDelay, step * kGifPassDelay);
      for (std::uint64_t at = 0; at <= end + std::uint64_t{step}; at += step) {
        Recording cut = shown;
        const std::uint32_t upto = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, end));
        cut.Inputs.erase(std::remove_if(cut.Inputs.begin(), cut.Inputs.end(),
                                        [&](const RecordedInput& i) { return i.Pass > upto; }),
                         cut.Inputs.end());
        cut.EndPass = upto;
        cut.Cut = false;
        Picture picture = ReplayedPicture(cut);
        if (!expected.empty() && expected.back().Shown == picture) {
          expected.back().Delay = std::min(expected.back().Delay + step * kGifPassDelay, most);
        } else {
          expected.push_back({std::move(picture), step * kGifPassDelay});
        }
        if (at >= end) break;
      }
      expected.back().Delay = kGifLastDelay;
      ASSERT_EQ(decoded.Frames.size(), expected.size());
      for (std::size_t f = 0; f < expected.size(); ++f) {
        EXPECT_TRUE(decoded.Frames[f].Shown == expected[f].Shown) << "frame " << f;
        EXPECT_EQ(decoded.Frames[f].Delay, static_cast<int>(expected[f].Delay)) << "frame " << f;
      }
    }
  }
}

TEST(GifStoryTest, ARunThatDoesNotStartMakesNoStory) {
  // No mouse driver: the editor does not start.
  const Recording recording = Parsed(FormatHeader(1) + "0 vector 0 0\n1 key 108\nend 2\n");
  const std::string text = FormatRecording(recording);
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  ASSERT_TRUE(CheckRecording(source, summary, error));
  const GifReplay gif = ReplayGif(source, summary, {});
  EXPECT_NE(gif.Result.ExitCode, kExitOk);
  EXPECT_FALSE(gif.Encoded);
  EXPECT_TRUE(gif.Bytes.empty());
}

}  // namespace
}  // namespace figedit
