#include "document/gif_story.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "platform/gif.h"
#include "platform/graph.h"
#include "platform/int33.h"
#include "platform/key_codes.h"
#include "platform/null_ports.h"
#include "platform/null_ports.h"
#include "platform/std_random.h"
#include "replay/history.h"

namespace figedit {

namespace {

// Frames compressed on a thread of their own while the replay goes on (giflib's compression
// takes about as long as the replay), in the order they come. The frames waiting hold at
// most kWaitingBytes: the replay waits beyond that. Where no thread can be started the frames
// are compressed as they come.
class FrameWriter {
 public:
  FrameWriter() = default;
  ~FrameWriter() { Close(); }
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // The file's start, with the first frame's palette.
  bool Begin(const Palette& palette) {
    if (!encoder_.Begin(palette)) return false;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread: each frame is compressed where it is handed over.
    }
    return true;
  }

  // The rectangle r of the screen (kScreenWidth a row) as the next frame; false once a frame
  // could not be written.
  bool Add(const std::uint8_t* screen, const ScreenRect& r, const Palette& palette,
           std::uint16_t delay) {
    Frame frame;
    frame.Rect = r;
    frame.Colours = palette;
    frame.Delay = delay;
    const auto width = static_cast<std::size_t>(r.X2 - r.X1 + 1);
    frame.Pixels.resize(width * static_cast<std::size_t>(r.Y2 - r.Y1 + 1));
    for (int y = r.Y1; y <= r.Y2; ++y) {
      std::memcpy(
          frame.Pixels.data() + static_cast<std::size_t>(y - r.Y1) * width,
          screen + static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(r.X1),
          width);
    }
    if (!thread_.joinable()) return Write(frame);
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return waiting_bytes_ <= kWaitingBytes || failed_; });
    if (failed_) return false;
    waiting_bytes_ += frame.Pixels.size();
    waiting_.push_back(std::move(frame));
    lock.unlock();
    more_.notify_one();
    return true;
  }

  // Once every frame is written: the file's end and its bytes.
  bool Finish(std::string& bytes) {
    Close();
    return !failed_ && encoder_.Finish(bytes);
  }
  const std::string& Error() const { return encoder_.Error(); }
  std::uint64_t Frames() const { return encoder_.Frames(); }

 private:
  static constexpr std::size_t kWaitingBytes = std::size_t{32} << 20;

  struct Frame {
    ScreenRect Rect;
    std::vector<std::uint8_t> Pixels;
    Palette Colours{};
    std::uint16_t Delay = 0;
  };

  bool Encode(const Frame& frame) {
    return encoder_.AddFrame(frame.Pixels.data(), frame.Rect.X2 - frame.Rect.X1 + 1, frame.Rect,
                             frame.Colours, frame.Delay);
  }
  bool Write(const Frame& frame) {
    if (!failed_ && !Encode(frame)) failed_ = true;
    return !failed_;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      more_.wait(lock, [&] { return !waiting_.empty() || closing_; });
      if (waiting_.empty()) return;
      Frame frame = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      const bool written = Encode(frame);
      lock.lock();
      waiting_bytes_ -= frame.Pixels.size();
      if (!written) {
        failed_ = true;
        waiting_.clear();
        waiting_bytes_ = 0;
      }
      room_.notify_one();
    }
  }

  void Close() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    more_.notify_one();
    thread_.join();
  }

  GifEncoder encoder_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable more_;  // a frame is waiting, or the writer closes
  std::condition_variable room_;  // a frame was written
  std::deque<Frame> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool closing_ = false;
  bool failed_ = false;
};

// The frames: each taken picture is compared with what the GIF shows so far, and the
// rectangle of the pixels whose colour differs becomes the next frame. A frame is written
// once the next one is taken, since a stretch of unchanged pictures only lengthens it.
class Story {
 public:
  Story(const Graph& graph, const PassClock& clock, std::uint32_t step)
      : graph_(graph), clock_(clock), step_(step), shown_(kScreenWidth * kScreenHeight) {}

  // What the display saw change since the last picture taken.
  void Changed(const ScreenRect& r) { dirty_ = Union(dirty_, r); }

  // An action's input is about to reach the editor: the picture before it.
  void Action() {
    if (step_ != 0) return;
    const std::uint64_t passes = clock_.Pass - std::min(clock_.Pass, last_pass_);
    last_pass_ = clock_.Pass;
    Take(static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(passes * kGifPassDelay, kGifActionDelay, kGifIdleDelay)));
  }

  // The next pass to run is `next`: with a step, the pictures of the steps before it.
  void Before(std::uint32_t next) {
    if (step_ == 0) return;
    while (next_step_ < next) {
      // Every step up to the next pass run shows the same picture: one take, the rest only
      // lengthen it.
      const std::uint64_t steps = (next - 1 - next_step_) / step_ + 1;
      Take(step_ * kGifPassDelay);
      Lengthen((steps - 1) * step_ * kGifPassDelay);
      next_step_ += steps * step_;
    }
  }

  // The run's last picture, held before the animation starts again.
  bool Finish(std::string& bytes, std::string& error) {
    Take(step_ == 0 ? kGifActionDelay : step_ * kGifPassDelay);
    pending_delay_ = kGifLastDelay;
    Flush();
    if (!failed_ && !encoder_.Finish(bytes)) failed_ = true;
    if (failed_) error = encoder_.Error();
    return !failed_;
  }
  std::uint64_t Frames() const { return encoder_.Frames(); }

 private:
  void Take(std::uint32_t delay) {
    if (failed_) return;
    const Graph::Framebuffer& now = graph_.Pixels();
    const Palette palette = graph_.ShownPalette();
    ScreenRect look = Union(dirty_, graph_.ChangedRect());
    if (!started_ || palette != palette_) look = kWholeScreen;
    dirty_ = ScreenRect{};
    const ScreenRect changed = started_ ? Difference(now, palette, look) : kWholeScreen;
    if (started_ && changed.Empty() && step_ != 0) {
      // Nothing changed: the frame shown goes on.
      Lengthen(delay);
      return;
    }
    Flush();
    // From now on the GIF shows the picture: every pixel looked at takes its new number
    // (those outside the frame show the same colour by either).
    for (int y = look.Y1; y <= look.Y2; ++y) {
      const std::size_t at =
          static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(look.X1);
      std::memcpy(shown_.data() + at, now.data() + at,
                  static_cast<std::size_t>(look.X2 - look.X1 + 1));
    }
    palette_ = palette;
    started_ = true;
    // A frame for each action, even one that changed nothing: one pixel as it is.
    pending_ = changed.Empty() ? ScreenRect{0, 0, 0, 0} : changed;
    pending_palette_ = palette;
    pending_delay_ = delay;
    has_pending_ = true;
  }

  void Lengthen(std::uint64_t delay) {
    const std::uint64_t most = std::max<std::uint64_t>(kGifIdleDelay, step_ * kGifPassDelay);
    pending_delay_ = static_cast<std::uint32_t>(std::min(pending_delay_ + delay, most));
  }

  void Flush() {
    if (!has_pending_ || failed_) return;
    has_pending_ = false;
    const std::uint16_t delay =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(pending_delay_, 0xFFFF));
    if (!begun_) {
      begun_ = true;
      if (!encoder_.Begin(pending_palette_)) {
        failed_ = true;
        return;
      }
    }
    if (!encoder_.Add(shown_.data(), pending_, pending_palette_, delay)) failed_ = true;
  }

  // The bounds, within look, of the pixels whose colour on the screen now differs from the
  // colour the GIF shows there.
  ScreenRect Difference(const Graph::Framebuffer& now, const Palette& palette,
                        const ScreenRect& look) const {
    ScreenRect found;
    const bool same_palette = palette == palette_;
    // same[a][b]: colour number a as shown so far looks like b does now.
    std::array<std::array<bool, 16>, 16> same{};
    for (std::size_t a = 0; a < 16; ++a) {
      for (std::size_t b = 0; b < 16; ++b) same[a][b] = palette_[a] == palette[b];
    }
    const auto differs = [&](std::size_t at) { return !same[shown_[at] & 0x0F][now[at] & 0x0F]; };
    for (int y = look.Y1; y <= look.Y2; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
      const auto x1 = static_cast<std::size_t>(look.X1);
      const auto x2 = static_cast<std::size_t>(look.X2);
      if (same_palette &&
          std::memcmp(shown_.data() + row + x1, now.data() + row + x1, x2 - x1 + 1) == 0) {
        continue;
      }
      std::size_t left = x1;
      while (left <= x2 && !differs(row + left)) ++left;
      if (left > x2) continue;
      std::size_t right = x2;
      while (!differs(row + right)) --right;
      found = Union(found, ScreenRect{static_cast<int>(left), y, static_cast<int>(right), y});
    }
    return found;
  }

  const Graph& graph_;
  const PassClock& clock_;
  const std::uint32_t step_;
  FrameWriter encoder_;
  std::vector<std::uint8_t> shown_;  // what the GIF shows once the pending frame is written
  Palette palette_{};                // and in which colours
  bool started_ = false;
  bool begun_ = false;
  bool failed_ = false;
  ScreenRect dirty_;
  std::uint32_t last_pass_ = 0;
  std::uint64_t next_step_ = 0;
  bool has_pending_ = false;
  ScreenRect pending_;
  Palette pending_palette_{};
  std::uint32_t pending_delay_ = 0;
};

// Counts the frames as NullDisplay does and tells the story what changed.
class StoryDisplay final : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Show(Graph& surface) override {
    if (story != nullptr) story->Changed(surface.ChangedRect());
    if (surface.TakeChanged()) ++frames;
  }
  void WaitForInput(const Graph&) override {}

  Story* story = nullptr;
  std::uint64_t frames = 0;
};

// The replay's keyboard and mouse, telling the story when an action's input is handed to
// the editor, before the editor acts on it.
class StoryKeyboard final : public Keyboard {
 public:
  StoryKeyboard(Keyboard& keys, Story& story, const PassClock& clock)
      : keys_(keys), story_(story), clock_(clock) {}
  bool KeyPressed() override { return keys_.KeyPressed(); }
  std::uint8_t ReadKey() override {
    const std::uint8_t code = keys_.ReadKey();
    // An extended key's scan code follows at once, in the same poll.
    if (!extended_ && code == kKeyExtended) {
      extended_ = true;
      return code;
    }
    RecordedInput key{clock_.Pass, InputKind::Key, 1, {code, 0, 0}};
    if (extended_) key = {clock_.Pass, InputKind::Key, 2, {kKeyExtended, code, 0}};
    extended_ = false;
    if (StartsAction(key, 0)) story_.Action();
    return code;
  }

 private:
  Keyboard& keys_;
  Story& story_;
  const PassClock& clock_;
  bool extended_ = false;
};

class StoryMouse final : public MouseDriverPort {
 public:
  StoryMouse(MouseDriverPort& mouse, Story& story, const PassClock& clock)
      : mouse_(mouse), story_(story), clock_(clock) {}
  FarPointer GetIntVec33() override { return mouse_.GetIntVec33(); }
  void Int33(MouseRegs& regs) override {
    const bool state = regs.AX == kMouseFnGetState;
    mouse_.Int33(regs);
    if (!state) return;
    const RecordedInput answer{clock_.Pass, InputKind::Mouse, 3, {regs.BX, regs.CX, regs.DX}};
    if (StartsAction(answer, buttons_)) story_.Action();
    buttons_ = regs.BX;
  }
  std::uint8_t GetVideoMode() override { return mouse_.GetVideoMode(); }

 private:
  MouseDriverPort& mouse_;
  Story& story_;
  const PassClock& clock_;
  std::uint16_t buttons_ = 0;
};

}  // namespace

GifReplay ReplayGif(RecordingSource& source, const RecordingSummary& summary, const GifOptions& gif,
                    const ReplayOptions& options) {
  PassClock clock;
  ReplayInput input(source, clock, &summary);
  ReplayKeyboard replay_keyboard(input);
  ReplayMouse replay_mouse(input);
  NullConsole console;
  StdRandom random(summary.Seed);
  StoryDisplay display;
  // The framebuffer is large: off the stack.
  const auto surface = std::make_unique<Graph>(display);
  const auto story =
      std::make_unique<Story>(*surface, clock, std::min(gif.StepPasses, kMaxGifStepPasses));
  display.story = story.get();
  StoryKeyboard keyboard(replay_keyboard, *story, clock);
  StoryMouse mouse(replay_mouse, *story, clock);
  Graph& graph = *surface;
  Editor editor({graph, keyboard, mouse, console, random, &clock});

  GifReplay made;
  ReplayResult& result = made.Result;
  result.ExitCode = editor.Init();
  if (result.ExitCode == kExitOk) {
    ReplaySteps steps(input, clock, summary);
    steps.SetSkipping(options.SkipIdlePasses);
    while (steps.Next()) {
      story->Before(clock.Pass + 1);
      ++result.Passes;
      if (!editor.Pass()) {
        result.Quit = true;
        break;
      }
    }
    made.Encoded = story->Finish(made.Bytes, made.Error);
    made.Frames = story->Frames();
    if (options.AtEnd) options.AtEnd(editor, graph);
  }
  result.LastPass = clock.Pass;
  editor.Done();
  result.Frames = display.frames;
  result.Faulted = input.Faulted();
  if (result.Faulted) result.Fault = input.Fault();
  return made;
}

}  // namespace figedit
