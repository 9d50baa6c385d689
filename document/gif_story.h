// A replay's story as an animated GIF: the picture the replay shows after each action (a key
// the editor acts on, or a press of a mouse button through its release), or every so many
// passes, each frame the rectangle that changed since the one before.
//
// The pace comes from the recording's passes, as it has no times: the picture after an
// action stays kGifPassDelay for each pass from that action's first input to the next
// action's (the first picture: from pass 0 to the first action), at least kGifActionDelay
// and at most kGifIdleDelay (a long idle gap is shortened to that); the last picture stays
// kGifLastDelay, then the animation starts again. With a step of N passes every frame stays
// N passes, and a stretch that shows no change is one frame, held at most kGifIdleDelay (or
// one step).
#pragma once

#include <cstdint>
#include <string>

#include "editor/command_line.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {

// In centiseconds, GIF's unit.
inline constexpr std::uint16_t kGifPassDelay = 2;
inline constexpr std::uint16_t kGifActionDelay = 20;
inline constexpr std::uint16_t kGifIdleDelay = 200;
inline constexpr std::uint16_t kGifLastDelay = 500;
struct GifOptions {
  // 0: a frame for each action; otherwise a frame every this many passes (at most
  // kMaxGifStepPasses, so that a step's frame fits GIF's 16-bit delay).
  std::uint32_t StepPasses = 0;
};

struct GifReplay {
  ReplayResult Result;
  bool Encoded = false;  // the file's bytes are in Bytes; otherwise Error says why not
  std::string Bytes;
  std::string Error;
  std::uint64_t Frames = 0;
};

// Replays a checked recording with no display, as ReplayHeadless does (options.AtEnd sees
// the last picture), and makes the GIF of it. The first frame is the picture before the
// first action (or at pass 0 with a step), the last the picture the run ends on.
GifReplay ReplayGif(RecordingSource& source, const RecordingSummary& summary, const GifOptions& gif,
                    const ReplayOptions& options = {});

}  // namespace figedit
