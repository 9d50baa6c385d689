// The recording format, the recorder and the replay adapters: what a recording may hold and
// where a bad one is refused, and that the replay hands every call exactly the answer the
// recorded call got, however the answers changed within and across passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/headless/headless.h"
#include "platform/quoted.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {
namespace {

constexpr const char* kHeader = "figedit recording 1\nseed 7\n";

TEST(RecordingFormatTest, ReadsEveryKindOfLine) {
  // Mixes what a line may contain: decimal and hexadecimal values, a tab or several blanks between
  // words, a carriage return before the line break, and comments before and after the end line.
  const std::string text = std::string(kHeader) +
                           "# a comment, and a blank line\n"
                           "\n"
                           "0 vector 0xC800 0x10\n"
                           "0 mode 0x12\n"
                           "0 reset 0xFFFF 3\n"
                           "0 mouse 0 320 240\r\n"
                           "2\tkey  108\n"
                           "2 key 0 72\n"
                           "5 mouse 1 0x10 65535\n"
                           "end 9\n"
                           "# after the end only comments\n";
  Recording r;
  RecordingError error;
  ASSERT_TRUE(ParseRecording(text, r, error)) << error.Line << ": " << error.Message;
  EXPECT_EQ(r.Seed, 7u);
  EXPECT_EQ(r.EndPass, 9u);
  // The number after the kind says how many of the three values the line held, and the slots
  // beyond it are 0. That count tells "key 108" from "key 0 72", and 0x10 in the last mouse line
  // must come out as 16.
  const std::vector<RecordedInput> want = {
      {0, InputKind::Vector, 2, {0xC800, 0x10, 0}}, {0, InputKind::Mode, 1, {0x12, 0, 0}},
      {0, InputKind::Reset, 2, {0xFFFF, 3, 0}},     {0, InputKind::Mouse, 3, {0, 320, 240}},
      {2, InputKind::Key, 1, {108, 0, 0}},          {2, InputKind::Key, 2, {0, 72, 0}},
      {5, InputKind::Mouse, 3, {1, 16, 65535}},
  };
  EXPECT_EQ(r.Inputs, want);
  // Written out and read again it is the same recording.
  Recording again;
  // The written text need not match the input, since comments and number styles are not kept in
  // the fields compared; only the seed, the end pass and the inputs must survive.
  ASSERT_TRUE(ParseRecording(FormatRecording(r), again, error)) << error.Message;
  EXPECT_EQ(again.Seed, r.Seed);
  EXPECT_EQ(again.EndPass, r.EndPass);
  EXPECT_EQ(again.Inputs, r.Inputs);
}

struct BadRecording {
  const char* Name;
  std::string Text;
  std::uint64_t Line;
  const char* Reason;  // a part of the message
};

TEST(RecordingFormatTest, BadRecordingsAreRefusedAtTheirLine) {
  const std::string h = kHeader;
  const BadRecording cases[] = {
      {"empty", "", 1, "empty file"},
      {"not a recording", "P6 640 480\n", 1, "not a figedit recording"},
      {"other magic", "figedit recordings 1\nseed 1\nend 0\n", 1, "not a figedit recording"},
      {"newer version", "figedit recording 3\nseed 1\nend 0\n", 1, "version 3"},
      {"version zero", "figedit recording 0\nseed 1\nend 0\n", 1, "'0'"},
      {"no seed", "figedit recording 1\n0 key 108\nend 1\n", 2, "seed line"},
      {"seed too big", "figedit recording 1\nseed 4294967296\nend 0\n", 2, "4294967296"},
      {"seed not a number", "figedit recording 1\nseed x\nend 0\n", 2, "'x'"},
      {"header only", "figedit recording 1\n", 2, "cut short before its seed line"},
      {"seed line cut", "figedit recording 1\nseed 12", 2, "cut short before its seed line"},
      {"first line cut", "figedit recor", 1, "cut short in its first line"},
      {"over-long line", h + std::string(5000, 'x') + "\nend 1\n", 3, "longer than 4096"},
      {"over-long first line", std::string(5000, '\0'), 1, "not a figedit recording"},
      {"a broken line after the end", h + "end 1\n2 key", 4, "nothing may follow"},
      {"key 00 is no lone key", h + "1 key 00\nend 1\n", 3, "0 and a scan code"},
      {"key 0x0 needs its scan code", h + "1 key 0x0\nend 1\n", 3, "0 and a scan code"},
      {"key code not a number", h + "1 key x\nend 1\n", 3, "'x'"},
      {"a comment is a whole word", h + "1 key 108#l\nend 1\n", 3, "'108#l'"},
      {"unknown kind", h + "1 joystick 3\nend 1\n", 3, "unknown input 'joystick'"},
      {"no kind", h + "1\nend 1\n", 3, "expected 'PASS KIND"},
      {"word for a pass", h + "one key 108\nend 1\n", 3, "the pass 'one'"},
      {"negative pass", h + "-1 key 108\nend 1\n", 3, "'-1'"},
      {"passes go back", h + "4 key 108\n3 key 114\nend 5\n", 4, "pass 3 is before pass 4"},
      {"end before a pass", h + "4 key 108\nend 3\n", 4, "pass 3 is before pass 4"},
      {"key code too big", h + "1 key 256\nend 1\n", 3, "'256'"},
      {"two plain keys", h + "1 key 108 114\nend 1\n", 3, "one key code"},
      {"extended without scan", h + "1 key 0\nend 1\n", 3, "0 and a scan code"},
      {"extended with two", h + "1 key 0 72 73\nend 1\n", 3, "0 and a scan code"},
      {"mouse short", h + "1 mouse 1 2\nend 1\n", 3, "3 values, not 2"},
      {"mouse long", h + "1 mouse 1 2 3 4\nend 1\n", 3, "3 values, not 4"},
      {"register too big", h + "1 mouse 1 65536 0\nend 1\n", 3, "'65536'"},
      {"bad hex", h + "1 reset 0xFFFG 3\nend 1\n", 3, "'0xFFFG'"},
      {"bare 0x", h + "1 mode 0x\nend 1\n", 3, "'0x'"},
      {"mode too big", h + "1 mode 0x100\nend 1\n", 3, "'0x100'"},
      {"signed value", h + "1 mouse +1 2 3\nend 1\n", 3, "'+1'"},
      {"end without passes", h + "end\n", 3, "'end PASSES'"},
      {"end twice", h + "end 1\nend 1\n", 4, "nothing may follow"},
      {"input after end", h + "end 1\n2 key 108\n", 4, "nothing may follow"},
  };
  for (const BadRecording& c : cases) {
    SCOPED_TRACE(c.Name);
    Recording r;
    // A value no case contains. If the parser filled the result while reading and failed later,
    // the seed would no longer be 1234, so this shows that a caller's recording survives a refused
    // file.
    r.Seed = 1234;
    RecordingError error;
    EXPECT_FALSE(ParseRecording(c.Text, r, error));
    EXPECT_EQ(error.Line, c.Line) << error.Message;
    EXPECT_NE(error.Message.find(c.Reason), std::string::npos) << error.Message;
    EXPECT_EQ(r.Seed, 1234u) << "a refused recording changed the result";
    EXPECT_TRUE(r.Inputs.empty());
  }
}

// The looser forms the parser must take. The prefix of an extended key counts by its value, so 0,
// 00 and 0x0 are alike as long as a scan code follows, and a # starts a comment only where a new
// word could start.
TEST(RecordingFormatTest, ReadsWhatAHandWriterWouldExpect) {
  const struct {
    const char* Name;
    std::string Text;
    std::vector<RecordedInput> Inputs;
    std::uint32_t EndPass;
  } cases[] = {
      {"a UTF-8 byte-order mark",
       "\xEF\xBB\xBF" + std::string(kHeader) + "1 key 108\nend 1\n",
       {{1, InputKind::Key, 1, {108, 0, 0}}},
       1},
      {"comments after the words",
       "figedit recording 1 # mine\nseed 7 # any\n1 key 108 # l\n2 mouse 1 2 3\t#\nend 4 # done\n",
       {{1, InputKind::Key, 1, {108, 0, 0}}, {2, InputKind::Mouse, 3, {1, 2, 3}}},
       4},
      {"the extended prefix by its value",
       std::string(kHeader) + "1 key 0x0 72\n2 key 00 0x50\n3 key 0x6C\nend 3\n",
       {{1, InputKind::Key, 2, {0, 72, 0}},
        {2, InputKind::Key, 2, {0, 80, 0}},
        {3, InputKind::Key, 1, {108, 0, 0}}},
       3},
      {"no line break after the end line",
       std::string(kHeader) + "1 key 114\nend 6",
       {{1, InputKind::Key, 1, {114, 0, 0}}},
       6},
      {"the end line, then a comment without a line break",
       std::string(kHeader) + "end 2\n# the last word",
       {},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Recording r;
    RecordingError error;
    ASSERT_TRUE(ParseRecording(c.Text, r, error)) << error.Line << ": " << error.Message;
    EXPECT_EQ(r.Seed, 7u);
    // An end line lacking its line break still finishes the recording, as does an unfinished
    // comment after it; neither may be reported as a cut.
    EXPECT_FALSE(r.Cut);
    EXPECT_EQ(r.EndPass, c.EndPass);
    EXPECT_EQ(r.Inputs, c.Inputs);
  }
}

TEST(RecordingFormatTest, TheHeaderNamesTheProgramThatWroteIt) {
  const std::string written = FormatHeader(7) + "end 0\n";
  // FormatHeader puts the program's version in a comment, which CheckRecording picks up again for
  // the summary.
  TextSource source(written);
  RecordingSummary summary;
  RecordingError error;
  ASSERT_TRUE(CheckRecording(source, summary, error)) << error.Message;
  EXPECT_EQ(summary.RecordedBy, ProgramVersion());
  EXPECT_FALSE(ProgramVersion().empty());
  // Readers before the comment was written skip it as any comment; files without it name
  // no program.
  const std::string older = "figedit recording 1\n# recorded by figedit 0.9-beta\nseed 7\nend 0\n";
  TextSource older_source(older);
  ASSERT_TRUE(CheckRecording(older_source, summary, error)) << error.Message;
  EXPECT_EQ(summary.RecordedBy, "0.9-beta");
  const std::string unnamed = std::string(kHeader) + "end 0\n";
  TextSource plain(unnamed);
  // The summary still holds "0.9-beta" from the check before, so the empty name expected next also
  // shows that a check clears what an earlier one left.
  ASSERT_TRUE(CheckRecording(plain, summary, error)) << error.Message;
  EXPECT_EQ(summary.RecordedBy, "");
}

// A recording cut at every byte, as a crash, a kill or a power loss may leave it: each piece
// is refused with a line named (only while its header is unfinished) or replays the whole
// lines it holds, with the cut noted at its last whole line.
TEST(CutRecordingTest, ARecordingCutAtEveryByteReplaysItsWholeLinesOrIsRefusedAtALine) {
  const std::string full = FormatHeader(11) +
                           "0 mouse 0 320 240\n"
                           "1 key 108\n"
                           "2 key 0 77\n"
                           "3 mouse 1 320 240\n"
                           "4 mouse 1 360 250\n"
                           "# a comment\n"
                           "5 mouse 0 360 250\n"
                           "6 key 9\n"
                           "end 8\n";
  // The boundary between the two outcomes. The header counts as finished only with its last line
  // break: "seed 1" could be the start of "seed 11", and accepting it would replay with another
  // seed.
  const std::size_t header = FormatHeader(11).size();
  // Runs up to and including the full size, so the last round checks the uncut recording as well.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    const std::string piece = full.substr(0, cut);
    TextSource source(piece);
    RecordingSummary summary;
    RecordingError error;
    const bool accepted = CheckRecording(source, summary, error);
    if (cut < header) {
      ASSERT_FALSE(accepted);
      EXPECT_GE(error.Line, 1u);
      EXPECT_LE(error.Line, 3u) << error.Message;
      EXPECT_FALSE(error.Message.empty());
      continue;
    }
    ASSERT_TRUE(accepted) << error.Line << ": " << error.Message;
    // Offset just past the last line break, where the unfinished line starts. The header is
    // complete here, so there is a break to find; if the cut fell right after one, this equals the
    // cut and nothing is left over.
    const std::size_t whole = piece.rfind('\n') + 1;
    // Each whole line ends in one break, so the number of breaks is also the number of the last
    // whole line.
    const auto lines = static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
    // The last line's break is its last byte: only once that is there is the end line whole,
    // though a hand-written end without a break is taken too.
    const bool ended = cut >= full.size() - 1;
    EXPECT_EQ(summary.Cut, !ended);
    if (!ended) {
      EXPECT_EQ(summary.LastWholeLine, lines);
      // A line counts as dropped only if some of it is there and it is not a comment: losing half
      // a comment loses no input. A cut after "1 key 1" drops a line, one after "# a co" does not.
      const bool dropped = whole < cut && piece[whole] != '#';
      EXPECT_EQ(summary.CutLineDropped, dropped) << Quoted(piece.substr(whole));
    }
    // It replays as the lines before the cut do, with nothing of the cut line.
    Recording kept;
    // The reference is the same text without its unfinished line. Once the end line is complete
    // the whole piece is used, because "end 8" without its break is valid and must not be trimmed
    // off.
    ASSERT_TRUE(ParseRecording(piece.substr(0, ended ? cut : whole), kept, error)) << error.Message;
    Recording read;
    ASSERT_TRUE(ParseRecording(piece, read, error)) << error.Message;
    EXPECT_EQ(read.Inputs, kept.Inputs);
    // Replays the same source that was just checked, using the summary of that check. A cut
    // recording must end as normally as a finished one, without a fault.
    const ReplayResult result = ReplayHeadless(source, summary, nullptr);
    EXPECT_EQ(result.ExitCode, kExitOk);
    EXPECT_FALSE(result.Faulted) << result.Fault.Message;
  }
}

TEST(CutRecordingTest, ATailOfZeroBytesIsACutLineUpToItsLimit) {
  // A power loss may leave the file's last blocks as zero bytes: a last line far longer than
  // any, dropped as cut; longer still, or followed by another line, it is refused.
  const std::string head = std::string(kHeader) + "1 key 108\n";
  // The 5000 zero bytes exceed the limit of 4096 for a line, yet pass as a tail because nothing
  // follows them. The same bytes with a line break after them are a finished line, and so too
  // long. The third case is larger than the tail limit and one more line together.
  const struct {
    std::string Text;
    bool Accepted;
  } cases[] = {
      {head + std::string(5000, '\0'), true},
      {head + std::string(kMaxCutTail / 2, '\0'), true},
      {head + std::string(kMaxCutTail + kMaxRecordingLine + 1, '\0'), false},
      {head + std::string(5000, '\0') + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.size());
    TextSource source(c.Text);
    RecordingSummary summary;
    RecordingError error;
    ASSERT_EQ(CheckRecording(source, summary, error), c.Accepted) << error.Message;
    if (c.Accepted) {
      EXPECT_TRUE(summary.Cut);
      EXPECT_EQ(summary.LastWholeLine, 3u);
      EXPECT_TRUE(summary.CutLineDropped);
      EXPECT_EQ(summary.Inputs, 1u);
    } else {
      EXPECT_EQ(error.Line, 4u);
      EXPECT_NE(error.Message.find("longer than 4096 bytes"), std::string::npos) << error.Message;
    }
  }
}

// Bytes that are all line breaks, as many as asked for, then one bad line; nothing is held.
class BlankLines final : public RecordingSource {
 public:
  BlankLines(std::string head, std::uint64_t blanks, std::string tail)
      : head_(std::move(head)), blanks_(blanks), tail_(std::move(tail)) {}
  // Keeps a reference to its source, which therefore has to outlive it, and a read position of its
  // own, so that cursors opened on one source do not disturb each other.
  class BlankCursor final : public Cursor {
   public:
    explicit BlankCursor(const BlankLines& lines) : lines_(lines) {}
    // Treats head, line breaks and tail as one run of bytes and works out from the position which
    // part comes next. A call fills the buffer unless the data ends first, and may cross from one
    // part into another.
    bool Read(char* out, std::size_t size, std::size_t& got) override {
      got = 0;
      const std::uint64_t head = lines_.head_.size();
      const std::uint64_t blanks_end = head + lines_.blanks_;
      const std::uint64_t total = blanks_end + lines_.tail_.size();
      while (got < size && at_ < total) {
        if (at_ < head) {
          out[got++] = lines_.head_[at_++];
        } else if (at_ < blanks_end) {
          // Takes whichever is smaller, the room left in the buffer or the line breaks left, and
          // writes them in one go. Going byte by byte through two billion of them would make the
          // test much slower.
          const std::uint64_t n = std::min<std::uint64_t>(size - got, blanks_end - at_);
          std::memset(out + got, '\n', n);
          got += n;
          at_ += n;
        } else {
          // The position before the increment, less the end of the line breaks, is the index into
          // the tail.
          out[got++] = lines_.tail_[at_++ - blanks_end];
        }
      }
      // Also true once everything was read: the end shows in got staying 0, not in the result.
      return true;
    }

   private:
    const BlankLines& lines_;
    std::uint64_t at_ = 0;
  };
  std::unique_ptr<Cursor> Open() override { return std::make_unique<BlankCursor>(*this); }

 private:
  std::string head_;
  std::uint64_t blanks_;
  std::string tail_;
};

TEST(RecordingFormatTest, LinesAreCountedPastTwoToTheThirtyFirst) {
  // 2147483653, six more than a signed 32-bit counter can hold, so a line number kept in one would
  // overflow before the bad line is reached.
  const std::uint64_t blanks = (std::uint64_t{1} << 31) + 5;
  BlankLines source(kHeader, blanks, "1 joystick 3\n");
  RecordingSummary summary;
  RecordingError error;
  ASSERT_FALSE(CheckRecording(source, summary, error));
  // Two header lines and the blank ones come first, which makes the bad line number 2147483656.
  EXPECT_EQ(error.Line, blanks + 3) << error.Message;
}

// One call the editor makes in a pass, and what it got.
struct Call {
  // Must not decrease from one call to the next, because the clocks that follow it can only be
  // stepped forward.
  std::uint32_t Pass;
  InputKind Kind;
  // Slots the kind does not use must be 0, since the replayed answer is compared as a whole array.
  // A key uses only the first slot, and an extended key takes two calls, one for the 0 and one for
  // its scan code.
  std::array<std::uint16_t, 3> Answer;
};

// Records the calls, replays the text, and checks that each call gets the same answer.
std::string RecordAndCheckReplay(const std::vector<Call>& calls, std::uint32_t passes) {
  std::ostringstream out;
  PassClock clock;
  {
    Recorder recorder(out, clock, 99);
    for (const Call& c : calls) {
      while (clock.Pass < c.Pass) clock.BeginPass();
      if (c.Kind == InputKind::Key) {
        recorder.Key(static_cast<std::uint8_t>(c.Answer[0]));
      } else {
        // How many of the three slots are meaningful: three for the mouse, one for the mode, two
        // for reset and vector.
        const std::uint8_t count = c.Kind == InputKind::Mouse  ? 3
                                   : c.Kind == InputKind::Mode ? 1
                                                               : 2;
        recorder.Answer(c.Kind, c.Answer, count);
      }
    }
    while (clock.Pass < passes) clock.BeginPass();
    // Finishes at the pass the clock has reached, so passes must be no smaller than the pass of
    // the last call; otherwise the end pass checked below would differ.
    recorder.Finish(clock.Pass);
  }
  Recording recording;
  RecordingError error;
  EXPECT_TRUE(ParseRecording(out.str(), recording, error)) << error.Message << "\n" << out.str();
  EXPECT_EQ(recording.Seed, 99u);
  EXPECT_EQ(recording.EndPass, passes);

  const std::string text = out.str();
  TextSource source(text);
  PassClock replay_clock;
  // Reads the recorded text with a clock of its own that starts over at pass 0. The loop below
  // makes the same calls in the same passes as the recording did.
  ReplayInput input(source, replay_clock);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    while (replay_clock.Pass < c.Pass) {
      // Before each step to the next pass all keys recorded so far must have been read. One that
      // still waits was replayed too early or was never asked for.
      EXPECT_FALSE(input.KeyWaiting()) << "a key waits in pass " << replay_clock.Pass;
      replay_clock.BeginPass();
    }
    if (c.Kind == InputKind::Key) {
      EXPECT_TRUE(input.KeyWaiting()) << "call " << i;
      EXPECT_EQ(input.ReadKey(), c.Answer[0]) << "call " << i;
    } else {
      EXPECT_EQ(input.Answer(c.Kind), c.Answer) << "call " << i << " in pass " << c.Pass << "\n"
                                                << out.str();
    }
  }
  EXPECT_FALSE(input.KeyWaiting());
  // Nothing may be left over: an input written but never handed out would mean the recorder wrote
  // more than the replay needs.
  EXPECT_TRUE(input.AllRead());
  return out.str();
}

TEST(RecorderTest, ReplayGivesEveryCallItsRecordedAnswer) {
  using K = InputKind;
  // The first two differ only in the first value, the third in all but that, so a comparison that
  // skips a slot would miss a change.
  const std::array<std::uint16_t, 3> a{0, 320, 240}, b{1, 320, 240}, c{1, 400, 200};
  const struct {
    const char* Name;
    std::vector<Call> Calls;
  } cases[] = {
      {"one poll a pass, idle passes between",
       {{0, K::Mouse, a}, {1, K::Mouse, a}, {2, K::Mouse, b}, {3, K::Mouse, b}, {7, K::Mouse, c}}},
      {"an answer that repeats inside a pass before it changes",
       {{1, K::Mouse, a}, {1, K::Mouse, a}, {1, K::Mouse, b}, {2, K::Mouse, b}}},
      {"an answer that changes and changes back within a pass",
       {{1, K::Mouse, a}, {1, K::Mouse, b}, {1, K::Mouse, a}, {2, K::Mouse, a}}},
      {"the default answers written only when they differ",
       {{0, K::Vector, {0xC800, 0x10, 0}},
        {0, K::Reset, {0xFFFF, 3, 0}},
        {0, K::Mode, {0x12}},
        {0, K::Vector, {0, 0, 0}},
        {4, K::Reset, {0, 0, 0}},
        {4, K::Mode, {3}}}},
      {"keys, extended keys and the mouse in one pass",
       {{1, K::Key, {108}},
        {1, K::Mouse, b},
        {2, K::Key, {0}},
        {2, K::Key, {72}},
        {2, K::Mouse, a},
        {5, K::Key, {27}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Ends after the last pass used in the table, which is 7, so idle passes at the end are
    // covered too.
    RecordAndCheckReplay(c.Calls, 9);
  }
}

TEST(RecorderTest, UnchangingAnswersAreNotWrittenAgain) {
  using K = InputKind;
  // A hundred calls that leave a single input line. The mouse answer is written once and then
  // repeats; the mode 0x12 is what the replay answers by default, so it is not written at all.
  std::vector<Call> calls;
  for (std::uint32_t pass = 0; pass < 50; ++pass) {
    calls.push_back({pass, K::Mouse, {0, 100, 100}});
    calls.push_back({pass, K::Mode, {0x12}});
  }
  const std::string text = RecordAndCheckReplay(calls, 50);
  EXPECT_EQ(text, FormatHeader(99) + "0 mouse 0 100 100\nend 50\n");
}

TEST(RecorderTest, RandomAnswersAndKeysReplayAsRecorded) {
  // Answers that repeat, change and change back within and across passes, mixed with keys.
  std::mt19937 random(14);
  const InputKind answers[] = {InputKind::Mouse, InputKind::Reset, InputKind::Vector,
                               InputKind::Mode};
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Call> calls;
    std::uint32_t pass = 0;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Of eight equally likely steps, two move on by one to three passes, one is a key and five
      // are answers, so several answers often fall into one pass.
      const unsigned op = random() % 8;
      if (op < 2) {
        pass += 1 + random() % 3;
      } else if (op == 2) {
        // From 1 to 255. A 0 would start an extended key and need a scan code as the next key.
        calls.push_back({pass, InputKind::Key, {static_cast<std::uint16_t>(1 + random() % 255)}});
      } else {
        const InputKind kind = answers[random() % 4];
        std::array<std::uint16_t, 3> value = DefaultAnswer(kind);
        // Starts from the default and changes one of the first two values in about half the cases,
        // to 0 or 1 only. So few different values make repeats and changes back frequent.
        if (random() % 2 != 0) value[random() % 2] = static_cast<std::uint16_t>(random() % 2);
        // The mode has one value, so a second one would not be recorded and the replay could not
        // give it back.
        if (kind == InputKind::Mode) value[1] = 0;
        calls.push_back({pass, kind, value});
      }
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    RecordAndCheckReplay(calls, pass + 1);
    // Stops at the first trial that fails, including failures inside the helper, so that the
    // output shows one set of calls and not hundreds.
    if (HasFailure()) break;
  }
}

TEST(RecorderTest, EachInputIsInTheStreamBeforeItsCallReturns) {
  // A run that crashes on an input still leaves that input in the file, and every one
  // before it: nothing waits for the pass to end, nor for the end line.
  FakeMouseDriver driver;
  ScriptedKeyboard keys;
  std::ostringstream out;
  PassClock clock;
  Recorder recorder(out, clock, 5);
  RecordingMouse mouse(driver, recorder);
  RecordingKeyboard keyboard(keys, recorder);
  // Grows along with the calls below and is compared with the whole stream after each step, which
  // catches a line written late as well as one too many.
  std::string want = FormatHeader(5);
  EXPECT_EQ(out.str(), want);
  const auto poll = [&](std::uint16_t buttons) {
    driver.buttons = buttons;
    driver.x = 300;
    driver.y = 100;
    MouseRegs state{kMouseFnGetState, 0, 0, 0};
    mouse.Int33(state);
  };

  clock.BeginPass();
  poll(0);
  want += "1 mouse 0 300 100\n";
  EXPECT_EQ(out.str(), want) << "a changed answer";
  keys.TypeText("l");
  keyboard.ReadKey();
  want += "1 key 108\n";
  EXPECT_EQ(out.str(), want) << "a key";

  clock.BeginPass();
  poll(0);
  EXPECT_EQ(out.str(), want) << "an answer that repeats the last one";
  keys.TypeExtended(77);
  // The two halves of an extended key arrive in two reads. The 0 alone is no valid line, so
  // nothing is written until the scan code is there.
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_EQ(out.str(), want) << "an extended key's 0 alone";
  EXPECT_EQ(keyboard.ReadKey(), 77);
  want += "2 key 0 77\n";
  EXPECT_EQ(out.str(), want) << "an extended key";

  clock.BeginPass();
  poll(0);
  // The poll before this one repeated the last answer and wrote nothing. Now that the answer
  // changes within the pass, that repeat has to be written first, or the replay would give the new
  // answer to the pass's first call.
  poll(1);
  want += "3 mouse 0 300 100\n3 mouse 1 300 100\n";
  EXPECT_EQ(out.str(), want) << "a change after a repeat in one pass writes the repeat first";
  poll(1);
  want += "3 mouse 1 300 100\n";
  EXPECT_EQ(out.str(), want) << "every answer of its kind after a change in the pass";
}

// Takes the first `room` bytes, then refuses everything: a disk that fills.
class FillingBuffer final : public std::streambuf {
 public:
  explicit FillingBuffer(std::size_t room) : room_(room) {}
  std::string Text;

 protected:
  // No buffer is set up, so characters arrive here one at a time. Returning eof makes the stream
  // go bad, which is how the recorder learns of the failure. A call with eof itself carries no
  // character and succeeds.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (Text.size() >= room_) return traits_type::eof();
    Text += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t room_;
};

TEST(RecorderTest, AFailedWriteStopsTheRecordingAndIsReportedOnce) {
  const std::string header = FormatHeader(5);
  // The three sizes fail in the header, at the start of the first input, and inside a line: after
  // the header, "1 key 108" and its break take 10 of the 12 bytes, so the mouse line breaks off
  // after two.
  for (const std::size_t room : {std::size_t{0}, header.size(), header.size() + 12}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    FillingBuffer buffer(room);
    std::ostream out(&buffer);
    PassClock clock;
    Recorder recorder(out, clock, 5);
    int reports = 0;
    recorder.SetFailureHandler([&] { ++reports; });
    // With no room at all the header has failed in the constructor, before there was a handler, so
    // setting one must report it at once.
    EXPECT_EQ(reports, room == 0 ? 1 : 0) << "a header that failed is reported when asked";
    for (int pass = 1; pass <= 5; ++pass) {
      clock.BeginPass();
      recorder.Key(108);
      recorder.Answer(InputKind::Mouse, {0, static_cast<std::uint16_t>(pass), 0}, 3);
    }
    recorder.Finish(clock.Pass);
    EXPECT_TRUE(recorder.Failed());
    // Ten inputs and the finish are attempted in all, but later calls after the failure must not
    // report it again.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(buffer.Text.find("end"), std::string::npos) << "an end line after a failure";
  }
}

TEST(ReplayTest, KeysWrittenEarlyWaitUntilAPassReadsThem) {
  // A hand-written recording may put several keys in one pass: the editor reads one a pass,
  // as it does from a keyboard buffer.
  const std::string text = std::string(kHeader) + "3 key 108\n3 key 0 83\n3 key 114\nend 9\n";
  TextSource source(text);
  PassClock clock;
  ReplayInput input(source, clock);
  std::vector<std::vector<std::uint8_t>> read;
  for (int pass = 1; pass <= 6; ++pass) {
    clock.BeginPass();
    std::vector<std::uint8_t> codes;
    if (input.KeyWaiting()) {
      codes.push_back(input.ReadKey());
      // A 0 announces an extended key, whose scan code is read in the same pass; both bytes
      // together count as that pass's one key.
      if (codes.back() == 0) codes.push_back(input.ReadKey());
    }
    read.push_back(codes);
  }
  // One entry a pass, from pass 1 to 6. All three keys are recorded for pass 3, so none waits
  // before it, and the second and third are still there in passes 4 and 5.
  const std::vector<std::vector<std::uint8_t>> want = {{}, {}, {108}, {0, 83}, {114}, {}};
  EXPECT_EQ(read, want);
  EXPECT_EQ(input.ReadKey(), 0) << "a read with nothing waiting gives 0";
}

TEST(ReplayTest, DecoratorsPassEveryCallThroughAndReplayAnswersTheSame) {
  // The recorder sits over a scripted driver; the replay port answers the registers the
  // editor reads (AX and BX of a reset; BX, CX and DX of a state query) as the driver did.
  FakeMouseDriver driver;
  ScriptedKeyboard keys;
  std::ostringstream out;
  PassClock clock;
  Recorder recorder(out, clock, 5);
  RecordingMouse mouse(driver, recorder);
  RecordingKeyboard keyboard(keys, recorder);

  EXPECT_FALSE(mouse.GetIntVec33().IsNull());
  MouseRegs reset{0, 0, 0, 0};
  mouse.Int33(reset);
  MouseRegs range{7, 0, 10, 600};
  mouse.Int33(range);
  // Both calls must have reached the driver, in this order: the recorder may listen but not
  // swallow a function.
  EXPECT_EQ(driver.Functions(), (std::vector<std::uint16_t>{0, 7}));
  clock.BeginPass();
  driver.buttons = 2;
  driver.x = 17;
  driver.y = 33;
  // BX starts as 0xFFFF, so the 2 expected later can only come from an answer and not from a
  // register left as it was. The replayed query below does the same.
  MouseRegs state{3, 0xFFFF, 0, 0};
  mouse.Int33(state);
  keys.TypeExtended(72);
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_EQ(keyboard.ReadKey(), 72);
  recorder.Finish(clock.Pass);

  const std::string text = out.str();
  Recording r;
  RecordingError error;
  ASSERT_TRUE(ParseRecording(text, r, error)) << error.Message;
  TextSource source(text);
  // The replay starts at pass 0, where the reset was recorded. The clock has to be stepped before
  // the state query and the key, which belong to pass 1.
  PassClock replay_clock;
  ReplayInput input(source, replay_clock);
  ReplayMouse replay_mouse(input);
  ReplayKeyboard replay_keys(input);
  EXPECT_FALSE(replay_mouse.GetIntVec33().IsNull());
  MouseRegs replay_reset{0, 0, 0, 0};
  replay_mouse.Int33(replay_reset);
  // Compared with the registers the recorded reset returned, so the test does not depend on what
  // the scripted driver answers.
  EXPECT_EQ(replay_reset.AX, reset.AX);
  EXPECT_EQ(replay_reset.BX, reset.BX);
  replay_clock.BeginPass();
  MouseRegs replay_state{3, 0xFFFF, 0, 0};
  replay_mouse.Int33(replay_state);
  EXPECT_EQ(replay_state.BX, 2);
  EXPECT_EQ(replay_state.CX, 17);
  EXPECT_EQ(replay_state.DX, 33);
  ASSERT_TRUE(replay_keys.KeyPressed());
  EXPECT_EQ(replay_keys.ReadKey(), 0);
  EXPECT_EQ(replay_keys.ReadKey(), 72);
  // Both halves of the extended key have been read, and no key may be waiting after them.
  EXPECT_FALSE(replay_keys.KeyPressed());
}

}  // namespace
}  // namespace figedit
