// A drawing is its recording: opened where it was left, kept as it is drawn (through a
// crash too), locked against a second writer, with undo and redo. Every picture and state is
// compared with a fresh editor run on the history the drawing should hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/drawing_editor.h"
#include "document/drawing_file.h"
#include "document/svg.h"
#include "editor/editor.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/std_random.h"
#include "replay/history.h"
#include "replay/recording_file.h"
#include "replay/recording_source.h"
#include "replay/replayer.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

// One pass of input: a key or none (an extended key as 0 and its scan code), and the mouse
// state the driver reports in it.
struct Step {
  std::uint8_t Key = 0xFF;  // none
  std::uint8_t Scan = 0;
  std::uint16_t Buttons = 0;
  int X = 320;
  int Y = 240;
};

constexpr std::uint8_t kNoKey = 0xFF;

Step Key(std::uint8_t key, int x = 320, int y = 240) {
  return Step{key, 0, 0, x, y};
}
Step Extended(std::uint8_t scan, int x = 320, int y = 240) {
  return Step{0, scan, 0, x, y};
}
Step Mouse(std::uint16_t buttons, int x, int y) {
  return Step{kNoKey, 0, buttons, x, y};
}

// Everything the editor's picture and its next steps depend on.
struct EditorState {
  Graph::Framebuffer Pixels{};
  std::uint16_t Background = 0;
  std::uint16_t Color = 0;
  std::uint16_t Buttons = 0;
  std::int16_t LastX = 0;
  std::int16_t LastY = 0;
  std::vector<DrawState> Figures;
  int Current = -1;
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

EditorState StateOf(const Editor& editor, const Graph& graph) {
  EditorState s;
  s.Pixels = graph.Pixels();
  s.Background = graph.GetBkColor();
  s.Color = editor.Color();
  s.Buttons = editor.ButtonFlags();
  s.LastX = editor.LastX();
  s.LastY = editor.LastY();
  int i = 0;
  for (const ListNode* n = editor.List()->Head(); n != nullptr; n = n->Next.get(), ++i) {
    s.Figures.push_back(n->Fig->State());
    if (n == editor.List()->GetPos()) s.Current = i;
  }
  return s;
}

void Feed(const Step& step, ScriptedKeyboard& keys, FakeMouseDriver& mouse) {
  if (step.Key == 0) {
    keys.TypeExtended(step.Scan);
  } else if (step.Key != kNoKey) {
    keys.Type({step.Key});
  }
  mouse.buttons = step.Buttons;
  mouse.x = step.X;
  mouse.y = step.Y;
}

// A fresh editor run, live, on the steps: what a drawing of this history must show.
EditorState Expected(std::uint32_t seed, const std::vector<Step>& steps) {
  HeadlessDisplay display;
  ScriptedKeyboard keys;
  FakeMouseDriver mouse;
  RecordingConsole console;
  StdRandom random(seed);
  auto graph = std::make_unique<Graph>(display);
  Editor editor({*graph, keys, mouse, console, random});
  EXPECT_EQ(editor.Init(), kExitOk);
  for (const Step& step : steps) {
    Feed(step, keys, mouse);
    editor.Pass();
  }
  EditorState s = StateOf(editor, *graph);
  editor.Done();
  return s;
}

// Where each action of the steps begins: a key the editor acts on, or a press.
std::vector<std::size_t> ActionSteps(const std::vector<Step>& steps) {
  std::vector<std::size_t> starts;
  std::uint16_t buttons = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    RecordedInput key{1, InputKind::Key, 1, {steps[i].Key, 0, 0}};
    if (steps[i].Key == 0) key = RecordedInput{1, InputKind::Key, 2, {0, steps[i].Scan, 0}};
    const bool press = (steps[i].Buttons & ~buttons & 3) != 0;
    if ((steps[i].Key != kNoKey && StartsAction(key, 0)) || press) starts.push_back(i);
    buttons = steps[i].Buttons;
  }
  return starts;
}

std::vector<Step> Cut(const std::vector<Step>& steps, std::size_t n) {
  return {steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One session on a drawing: the file opened, the editor started on headless adapters.
class Session {
 public:
  explicit Session(const std::string& path, std::uint32_t new_seed = 1234,
                   FakeMouseDriver::Kind mouse_kind = FakeMouseDriver::Kind::Installed) {
    mouse.kind = mouse_kind;
    history = std::make_unique<History>();
    opened = file.Open(path, new_seed, *history);
    if (opened != DrawingFile::Opened::Ready) return;
    if (!file.ReadOnly()) history->Attach(&file);
    drawing = std::make_unique<DrawingEditor>(LivePorts{display, keys, mouse, console}, *history);
    started = drawing->Start();
    if (started == kExitOk) file.Begin();
  }
  ~Session() { Close(); }

  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      Feed(step, keys, mouse);
      drawing->Turn();
    }
  }
  EditorState State() { return StateOf(drawing->GetEditor(), drawing->GetGraph()); }
  void Close() {
    if (!drawing || closed) return;
    closed = true;
    drawing->Finish();
    file.Close(drawing->Passes());
  }

  HeadlessDisplay display;
  ScriptedKeyboard keys;
  FakeMouseDriver mouse;
  RecordingConsole console;
  DrawingFile file;
  DrawingFile::Opened opened = DrawingFile::Opened::CannotOpen;
  std::unique_ptr<History> history;
  std::unique_ptr<DrawingEditor> drawing;
  int started = -1;
  bool closed = false;
};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("figedit-drawing-" + std::to_string(test->random_seed()) + "-" +
         test->current_test_info()->name() + "-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    folder_ = folder.string();
    path_ = (folder / "picture.fig").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::string path_;
};

// A drag of the circle added first, a rectangle moved by keys, a new background and a
// colour change on the colour square: erasing traces, several figures, both buttons.
std::vector<Step> Scene() {
  return {Key('c'),
          Key('r'),
          Mouse(0, 300, 250),
          Key(kKeyTab, 300, 250),
          Extended(kScanRight, 300, 250),
          Mouse(1, 20, 20),
          Mouse(0, 20, 20),
          Key('l', 20, 20),
          Mouse(2, 40, 200),
          Mouse(0, 40, 200),
          Key('b', 40, 200),
          Key('e', 40, 200),
          Mouse(0, 330, 230),
          Mouse(1, 330, 230),
          Mouse(1, 350, 260),
          Mouse(0, 350, 260),
          Key(kKeySpace, 350, 260),
          Key('x', 350, 260)};
}

TEST_F(DrawingTest, ANewDrawingIsKeptAsItIsDrawnAndOpensWhereItWasLeft) {
  const std::vector<Step> first = Scene();
  {
    Session s(path_, 77);
    ASSERT_EQ(s.opened, DrawingFile::Opened::Ready);
    EXPECT_TRUE(s.file.Created());
    ASSERT_EQ(s.started, kExitOk);
    s.Run(first);
    EXPECT_EQ(s.State(), Expected(77, first));
    // Esc ends the session, not the drawing.
    s.Run({Key(kKeyEsc, 350, 260)});
  }
  const std::vector<Step> second = {Key('l', 100, 100), Mouse(1, 100, 100), Mouse(0, 100, 100),
                                    Extended(kScanDown, 100, 100)};
  {
    Session s(path_, 1);  // the seed is the drawing's own
    ASSERT_EQ(s.started, kExitOk);
    EXPECT_FALSE(s.file.Created());
    EXPECT_EQ(s.display.opens, 1);
    EXPECT_EQ(s.State(), Expected(77, first));
    s.Run(second);
  }
  std::vector<Step> both = first;
  both.insert(both.end(), second.begin(), second.end());
  Session s(path_);
  EXPECT_EQ(s.State(), Expected(77, both));
  s.Close();

  // The file is a recording that --replay reads, with the same last picture.
  LoadedRecording recording;
  std::ostringstream notes;
  ASSERT_EQ(LoadRecording(path_, recording, notes), LoadResult::Loaded) << notes.str();
  EXPECT_EQ(notes.str(), "") << "a drawing closed properly is a whole recording";
  Graph::Framebuffer replayed{};
  ReplayHeadless(*recording.Source, recording.Summary,
                 [&](const Graph& g) { replayed = g.Pixels(); });
  EXPECT_EQ(replayed, Expected(77, both).Pixels);
}

TEST_F(DrawingTest, AKilledSessionKeepsEverythingItRead) {
  const std::vector<Step> steps = Scene();
  for (const std::size_t done : {std::size_t{0}, std::size_t{5}, steps.size()}) {
    SCOPED_TRACE("killed after " + std::to_string(done) + " steps");
    std::remove(path_.c_str());
    const std::optional<bool> killed = test::RunThenKill([&] {
      Session s(path_, 99);
      s.Run(Cut(steps, done));
    });
    if (!killed) GTEST_SKIP() << "no fork on this system";
    ASSERT_TRUE(*killed);
    Session s(path_);
    ASSERT_EQ(s.started, kExitOk);
    EXPECT_EQ(s.State(), Expected(99, Cut(steps, done)));
  }
}

TEST_F(DrawingTest, ALineCutInHalfByACrashIsDroppedAndTheDrawingGoesOn) {
  {
    Session s(path_, 5);
    s.Run({Key('c'), Key('r')});
  }
  std::string text = ReadBytes(path_);
  text = text.substr(0, text.rfind("end "));
  {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text << "7 key 10";  // half of "7 key 108"
  }
  {
    Session s(path_);
    EXPECT_EQ(s.State(), Expected(5, {Key('c'), Key('r')}));
    s.Run({Key('e')});
  }
  Session s(path_);
  EXPECT_EQ(s.State(), Expected(5, {Key('c'), Key('r'), Key('e')}));
}

TEST_F(DrawingTest, AFileThatIsNoDrawingIsRefusedAndLeftAsItIs) {
  const std::string cases[] = {"not a drawing\n", "figedit recording 1\nseed 1\n3 key\n",
                               "figedit recording 9\nseed 1\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << text;
    }
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::Refused);
    EXPECT_GT(file.FaultLine(), 0u) << file.Error();
    EXPECT_EQ(ReadBytes(path_), text);
  }
}

TEST_F(DrawingTest, ADrawingNamesTheFigeditThatMadeIt) {
  const struct {
    std::string Text;
    std::string RecordedBy;
    bool Warned;
  } cases[] = {
      {"figedit recording 1\n# recorded by figedit 0.9\nseed 1\n2 key 108\nend 3\n", "0.9", true},
      {FormatHeader(1) + "2 key 108\nend 3\n", std::string(ProgramVersion()), false},
      {"figedit recording 1\nseed 1\n2 key 108\nend 3\n", "", false},  // by hand
      {"", "", false},                                                 // a new drawing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << c.Text;
    }
    {
      DrawingFile file;
      History history;
      ASSERT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::Ready);
      EXPECT_EQ(file.RecordedBy(), c.RecordedBy);
      const std::string warning = OtherVersionWarning("d.fig", file.RecordedBy());
      EXPECT_EQ(warning.empty(), !c.Warned) << warning;
      if (c.Warned) {
        EXPECT_EQ(warning,
                  "figedit: warning: d.fig was recorded by figedit '0.9' and is replayed "
                  "by figedit " +
                      std::string(ProgramVersion()) + "; what it shows may differ\n");
      }
      ASSERT_TRUE(file.Begin());
      ASSERT_TRUE(file.Close(9));
    }
    // Once this figedit has gone on with it, it is this figedit's: no warning again.
    DrawingFile file;
    History history;
    ASSERT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::Ready);
    EXPECT_EQ(file.RecordedBy(), std::string(ProgramVersion()));
    EXPECT_EQ(ReadBytes(path_).substr(0, c.Text.size()), c.Text) << "what was there is kept";
  }
}

TEST_F(DrawingTest, ASecondProgramOpensALockedDrawingReadOnly) {
  Session writer(path_, 3);
  writer.Run({Key('c'), Key('l')});
  const std::string before = ReadBytes(path_);
  {
    Session reader(path_);
    ASSERT_EQ(reader.opened, DrawingFile::Opened::Ready);
    EXPECT_TRUE(reader.file.HeldElsewhere());
    EXPECT_TRUE(reader.file.ReadOnly());
    EXPECT_EQ(reader.State(), Expected(3, {Key('c'), Key('l')}));
    // It draws and undoes in memory; the file stays the writer's.
    reader.Run({Key('r'), Key('e')});
    EXPECT_TRUE(reader.drawing->Undo());
    EXPECT_EQ(reader.State(), Expected(3, {Key('c'), Key('l'), Key('r')}));
  }
  EXPECT_EQ(ReadBytes(path_), before);
  writer.Run({Key('r')});
  writer.Close();
  Session again(path_);
  EXPECT_FALSE(again.file.HeldElsewhere());
  EXPECT_EQ(again.State(), Expected(3, {Key('c'), Key('l'), Key('r')}));
}

TEST_F(DrawingTest, UndoAndRedoAtTheEdges) {
  // Actions: c, r, the drag (press at 330 230 through its release), Space.
  const std::vector<Step> steps = {
      Key('c'),           Key('r'),           Mouse(0, 330, 230),      Mouse(1, 330, 230),
      Mouse(1, 350, 260), Mouse(0, 350, 260), Key(kKeySpace, 350, 260)};
  Session s(path_, 11);
  // Nothing to undo or redo in a new drawing.
  EXPECT_FALSE(s.drawing->Undo());
  EXPECT_FALSE(s.drawing->Redo());
  s.Run(steps);
  const EditorState all = s.State();
  EXPECT_FALSE(s.drawing->Redo());

  EXPECT_TRUE(s.drawing->Undo());  // Space
  EXPECT_EQ(s.State(), Expected(11, Cut(steps, 6)));
  EXPECT_TRUE(s.drawing->Undo());  // the drag, with the move before it kept
  EXPECT_EQ(s.State(), Expected(11, Cut(steps, 3)));
  EXPECT_TRUE(s.drawing->Undo());
  EXPECT_TRUE(s.drawing->Undo());
  EXPECT_EQ(s.State(), Expected(11, {}));
  EXPECT_FALSE(s.drawing->Undo()) << "everything was undone";

  EXPECT_TRUE(s.drawing->Redo());
  EXPECT_TRUE(s.drawing->Redo());
  EXPECT_TRUE(s.drawing->Redo());
  EXPECT_TRUE(s.drawing->Redo());
  EXPECT_EQ(s.State(), all);
  EXPECT_FALSE(s.drawing->Redo());

  // Undo twice, move the pointer (no action: redo still works), then a new action drops
  // the redo steps, and the file holds the new line of history.
  EXPECT_TRUE(s.drawing->Undo());
  EXPECT_TRUE(s.drawing->Undo());
  s.Run({Mouse(0, 200, 200)});
  EXPECT_TRUE(s.drawing->Redo());
  EXPECT_EQ(s.State(), Expected(11, Cut(steps, 6)));
  EXPECT_TRUE(s.drawing->Undo());
  s.Run({Mouse(0, 200, 200), Key('e', 200, 200)});
  EXPECT_FALSE(s.drawing->Redo());
  std::vector<Step> now = Cut(steps, 3);
  now.push_back(Mouse(0, 200, 200));
  now.push_back(Key('e', 200, 200));
  EXPECT_EQ(s.State(), Expected(11, now));
  s.Close();
  Session reopened(path_);
  EXPECT_EQ(reopened.State(), Expected(11, now));
  EXPECT_TRUE(reopened.drawing->Undo());
  EXPECT_EQ(reopened.State(), Expected(11, Cut(now, 4)));
}

TEST_F(DrawingTest, AnUndoneActionLeftAtTheEndIsCutFromTheFile) {
  {
    Session s(path_, 8);
    s.Run({Key('c'), Key('r')});
    EXPECT_TRUE(s.drawing->Undo());
  }
  Session s(path_);
  EXPECT_EQ(s.State(), Expected(8, {Key('c')}));
}

TEST_F(DrawingTest, UndoWaitsForAPressToBeReleased) {
  Session s(path_, 4);
  s.Run({Key('c'), Mouse(1, 300, 240)});
  EXPECT_FALSE(s.drawing->Undo());
  s.Run({Mouse(0, 300, 240)});
  EXPECT_TRUE(s.drawing->Undo());
  EXPECT_EQ(s.State(), Expected(4, {Key('c')}));
}

// Random sessions: undo k then redo k gives back the same picture and state; undo k gives
// the picture of the history cut k actions back.
std::vector<Step> RandomSteps(std::mt19937& rng, int count) {
  const std::uint8_t keys[] = {'l', 'r', 'c', 'e', 'b', kKeyTab, kKeySpace, 'x', 'L'};
  const std::uint8_t scans[] = {kScanUp, kScanDown, kScanLeft, kScanRight, kScanDel, kScanHome};
  std::vector<Step> steps;
  Step at = Mouse(0, 320, 240);
  for (int i = 0; i < count; ++i) {
    switch (rng() % 4) {
      case 0:
        steps.push_back(Key(keys[rng() % std::size(keys)], at.X, at.Y));
        break;
      case 1:
        steps.push_back(Extended(scans[rng() % std::size(scans)], at.X, at.Y));
        break;
      default:
        at.X = 250 + static_cast<int>(rng() % 140);
        at.Y = 170 + static_cast<int>(rng() % 140);
        if (rng() % 3 == 0) at.Buttons = static_cast<std::uint16_t>(rng() % 4);
        steps.push_back(at);
    }
  }
  steps.push_back(Mouse(0, at.X, at.Y));
  return steps;
}

// Random sessions, short and long (the long ones keep states to undo from, and go back past
// several): undo k then redo k gives back the same picture and state; undo k gives the
// picture of the history cut k actions back; an action then drops the redo steps and what
// was kept of them.
TEST_F(DrawingTest, UndoAndRedoOfRandomSessions) {
  for (std::uint32_t seed = 1; seed <= 14; ++seed) {
    SCOPED_TRACE("session " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<Step> steps = RandomSteps(rng, seed > 12 ? 1500 : 60);
    std::remove(path_.c_str());
    Session s(path_, seed);
    s.Run(steps);
    const EditorState all = s.State();
    const std::vector<std::size_t> starts = ActionSteps(steps);
    // The last long one goes back half its actions.
    const std::size_t k =
        seed == 14 ? starts.size() / 2 : 1 + rng() % std::min<std::size_t>(starts.size(), 40);
    for (std::size_t i = 0; i < k; ++i) ASSERT_TRUE(s.drawing->Undo());
    EXPECT_EQ(s.State(), Expected(seed, Cut(steps, starts[starts.size() - k])));
    for (std::size_t i = 0; i < k; ++i) ASSERT_TRUE(s.drawing->Redo());
    EXPECT_EQ(s.State(), all);
    // Back again, and a new action there; then undo across where it was cut.
    for (std::size_t i = 0; i < k; ++i) ASSERT_TRUE(s.drawing->Undo());
    const Step at = steps[starts[starts.size() - k]];
    s.Run({Key('c', at.X, at.Y)});
    std::vector<Step> now = Cut(steps, starts[starts.size() - k]);
    now.push_back(Key('c', at.X, at.Y));
    EXPECT_EQ(s.State(), Expected(seed, now));
    const std::size_t back = std::min<std::size_t>(k + 1, starts.size() - k + 1);
    for (std::size_t i = 0; i < back; ++i) ASSERT_TRUE(s.drawing->Undo());
    const std::vector<std::size_t> now_starts = ActionSteps(now);
    const std::vector<Step> shown = Cut(now, now_starts[now_starts.size() - back]);
    EXPECT_EQ(s.State(), Expected(seed, shown));
    s.Close();
    Session reopened(path_);
    EXPECT_EQ(reopened.State(), Expected(seed, shown)) << "the file holds the history shown";
  }
}

// A session long and busy enough that kept states are dropped for the memory bound, many
// times over, as an hour's drawing does: each dropped state's editor goes before its surface
// (the sanitizer build sees any use of a freed one), and the drawing opens again as it was.
TEST_F(DrawingTest, KeptStatesDroppedForTheBoundLeaveTheDrawingWhole) {
  std::mt19937 rng(2027);
  std::vector<Step> steps;
  for (int i = 0; i < 30; ++i) steps.push_back(Key("lrce"[i % 4]));
  const std::vector<Step> busy = RandomSteps(rng, 12000);
  steps.insert(steps.end(), busy.begin(), busy.end());
  std::size_t most = 0;
  {
    Session s(path_, 31);
    for (const Step& step : steps) {
      s.Run({step});
      most = std::max(most, s.drawing->Snapshots());
    }
    EXPECT_LE(s.drawing->SnapshotBytes(), std::size_t{48} << 20);
    EXPECT_EQ(s.State(), Expected(31, steps));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.drawing->Undo());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.drawing->Redo());
    EXPECT_EQ(s.State(), Expected(31, steps));
  }
  EXPECT_LT(most, steps.size() / 32) << "the bound never dropped a kept state";
  Session s(path_);
  EXPECT_EQ(s.State(), Expected(31, steps));
  EXPECT_LT(s.drawing->Snapshots(), most);
}

void WriteBytes(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Undo and redo are kept as they happen: a kill right after an undo, or quitting after it,
// and the drawing opens showing the undone state, with everything undone still to redo.
TEST_F(DrawingTest, UndoneWorkIsKeptAsTheUserLeftIt) {
  const std::vector<Step> lrc = {Key('l'), Key('r'), Key('c')};
  {
    const std::optional<bool> killed = test::RunThenKill([&] {
      Session s(path_, 21);
      s.Run(lrc);
      s.drawing->Undo();
    });
    if (!killed) GTEST_SKIP() << "no fork on this system";
    ASSERT_TRUE(*killed);
  }
  {
    Session s(path_);
    EXPECT_EQ(s.State(), Expected(21, Cut(lrc, 2))) << "a kill right after the undo";
    // Quit after another undo; the next session brings both back.
    EXPECT_TRUE(s.drawing->Undo());
    s.Run({Mouse(0, 100, 100)});
  }
  {
    Session s(path_);
    std::vector<Step> shown = Cut(lrc, 1);
    shown.push_back(Mouse(0, 100, 100));
    EXPECT_EQ(s.State(), Expected(21, shown)) << "the pointer moved after the undo is kept";
    EXPECT_TRUE(s.drawing->Redo());
    EXPECT_TRUE(s.drawing->Redo());
    EXPECT_FALSE(s.drawing->Redo());
    EXPECT_EQ(s.State(), Expected(21, lrc));
  }
  // The file is a recording --replay reads, to the same picture.
  LoadedRecording recording;
  std::ostringstream notes;
  ASSERT_EQ(LoadRecording(path_, recording, notes), LoadResult::Loaded) << notes.str();
  Graph::Framebuffer replayed{};
  ReplayHeadless(*recording.Source, recording.Summary,
                 [&](const Graph& g) { replayed = g.Pixels(); });
  EXPECT_EQ(replayed, Expected(21, lrc).Pixels);
}

// Held Ctrl+Z undoes everything, Esc quits; nothing is lost: held Ctrl+Y brings it all back,
// over several sessions, and an action after undo keeps the old line in the file.
TEST_F(DrawingTest, EverythingUndoneComesBackAfterReopening) {
  std::mt19937 rng(5);
  const std::vector<Step> first = RandomSteps(rng, 120);
  const std::vector<Step> second = RandomSteps(rng, 80);
  {
    Session s(path_, 3);
    s.Run(first);
  }
  {
    Session s(path_);
    s.Run(second);
    while (s.drawing->Undo()) {
    }
    EXPECT_EQ(s.State(), Expected(3, {}));
    s.Run({Key(kKeyEsc)});
  }
  const std::string kept = ReadBytes(path_);
  std::vector<Step> all = first;
  all.insert(all.end(), second.begin(), second.end());
  {
    Session s(path_);
    EXPECT_EQ(s.State(), Expected(3, {}));
    while (s.drawing->Redo()) {
    }
    EXPECT_EQ(s.State(), Expected(3, all));
    // Back two actions and a new one there: the file still holds all that came before.
    EXPECT_TRUE(s.drawing->Undo());
    EXPECT_TRUE(s.drawing->Undo());
    s.Run({Key('e')});
  }
  EXPECT_EQ(ReadBytes(path_).substr(0, kept.size()), kept) << "a drawing is never cut";
}

// A file --replay refuses is refused as a drawing and left as it is; whatever follows the
// last input is kept, and the drawing goes on after it.
TEST_F(DrawingTest, OpeningRefusesOrKeepsAndNeverCuts) {
  const std::string rec = FormatHeader(4) + "1 key 108\n2 key 27\nend 3\n";
  const std::string refused[] = {
      rec + rec,                                                        // two recordings joined
      FormatHeader(4) + "1 key 108\nend 3\n2 key 114\n",                // an input after the end
      FormatHeader(4, 2) + "5 key 108\n3 key 114\n",                    // passes going back
      FormatHeader(4, 2) + "5 key 108\n6 key 114\n7 undo\n2 key 99\n",  // behind the undo
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    WriteBytes(path_, text);
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::Refused) << file.Error();
    EXPECT_EQ(ReadBytes(path_), text);
  }
  // Each drawing must show what the clean one shows, session after session.
  const std::string clean = FormatHeader(4) + "0 mouse 0 320 240\n1 key 108\n";
  const std::string reference = folder_ + "/clean.fig";
  const struct {
    std::string Name;
    std::string Text;
  } kept[] = {
      {"a recording's Esc", clean + "2 key 27\nend 3\n"},
      {"inputs after an Esc", clean + "2 key 27\n3 key 114\nend 4\n"},
      {"comments after the last input", clean + "# a note\n\n# more\n"},
      {"a last line without its line break", clean + "2 key 10"},
      {"an end line without its line break", clean + "end 2"},
      {"a version 2 end line without its line break",
       FormatHeader(4, 2) + clean.substr(clean.find("0 mouse")) + "end 2"},
      {"a tail of zero bytes", clean + std::string(100000, '\0')},
      {"a long tail without a line break", clean + std::string(9000, 'x')},
      {"an Esc without an end", clean + "2 key 27\n"},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.Name);
    WriteBytes(path_, c.Text);
    WriteBytes(reference, clean);
    for (const Step& more : {Key('c'), Key('e'), Key('r')}) {
      Session s(path_);
      Session ref(reference);
      ASSERT_EQ(s.opened, DrawingFile::Opened::Ready) << s.file.Error();
      ASSERT_EQ(s.started, kExitOk);
      EXPECT_EQ(s.State(), ref.State());
      s.Run({more});
      ref.Run({more});
      EXPECT_EQ(s.State(), ref.State());
    }
    EXPECT_EQ(ReadBytes(path_).substr(0, c.Text.size()), c.Text);
  }
}

// A kept version 1 drawing opens to the picture its replay shows, and goes on as version 2
// without a byte of it changed.
TEST_F(DrawingTest, AVersionOneDrawingOpensAsItsReplayShowsIt) {
  const std::vector<Step> steps = Scene();
  std::string v1;
  {
    Session s(path_, 17);
    s.Run(steps);
  }
  {
    // The same history as version 1 wrote it: one session, no undo.
    std::string text = ReadBytes(path_);
    v1 = "figedit recording 1" + text.substr(text.find('\n'));
    WriteBytes(path_, v1);
  }
  LoadedRecording recording;
  std::ostringstream notes;
  ASSERT_EQ(LoadRecording(path_, recording, notes), LoadResult::Loaded) << notes.str();
  Graph::Framebuffer replayed{};
  ReplayHeadless(*recording.Source, recording.Summary,
                 [&](const Graph& g) { replayed = g.Pixels(); });
  {
    Session s(path_);
    EXPECT_EQ(s.State().Pixels, replayed);
    EXPECT_EQ(s.State(), Expected(17, steps));
    s.Run({Key('l')});
    EXPECT_TRUE(s.drawing->Undo());
  }
  const std::string now = ReadBytes(path_);
  EXPECT_EQ(now.substr(0, v1.size()), v1);
  EXPECT_NE(now.find("\nfigedit recording 2\n"), std::string::npos);
  Session s(path_);
  EXPECT_EQ(s.State(), Expected(17, steps));
}

// A new drawing whose start-up fails leaves no file, and opens as new once it can start.
TEST_F(DrawingTest, ANewDrawingIsMadeOnlyOnceItsSessionStarts) {
  {
    Session s(path_, 6, FakeMouseDriver::Kind::Absent);
    EXPECT_EQ(s.started, kExitNoMouse);
  }
  EXPECT_FALSE(std::filesystem::exists(path_));
  Session s(path_, 6);
  ASSERT_EQ(s.started, kExitOk);
  EXPECT_TRUE(std::filesystem::exists(path_));
}

// One writer per drawing: another program that replaces, renames, rewrites or appends to
// the file while a session writes it sends the session to a file beside it, which holds
// the drawing as the session had it; nothing of either is lost.
TEST_F(DrawingTest, ADrawingChangedByAnotherProgramIsKeptBesideIt) {
  const std::string beside = folder_ + "/picture-kept.fig";
  // Each change is made as another program would; false where the system does not let it
  // (Windows keeps an open file from being renamed or replaced).
  const struct {
    std::string Name;
    std::function<bool(const std::string&)> Change;
  } cases[] = {
      {"appended to",
       [](const std::string& p) {
         return static_cast<bool>(std::ofstream(p, std::ios::app) << "# more\n");
       }},
      {"rewritten",
       [](const std::string& p) {
         WriteBytes(p, "something else\n");
         return true;
       }},
      {"replaced",
       [](const std::string& p) {
         WriteBytes(p + ".new", "other\n");
         std::error_code failed;
         std::filesystem::rename(p + ".new", p, failed);
         return !failed;
       }},
      {"renamed away",
       [](const std::string& p) {
         std::error_code failed;
         std::filesystem::rename(p, p + ".moved", failed);
         return !failed;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(path_);
    std::filesystem::remove(beside);
    std::filesystem::remove(path_ + ".moved");
    bool told = false;
    {
      Session s(path_, 8);
      s.file.SetDivertHandler([&] { told = true; });
      s.Run({Key('l'), Key('r')});
      if (!c.Change(path_)) continue;
      s.Run({Key('c')});
      EXPECT_TRUE(told);
      EXPECT_TRUE(s.file.Diverted());
      EXPECT_EQ(std::filesystem::path(s.file.Path()), std::filesystem::path(beside));
    }
    Session s(beside);
    EXPECT_EQ(s.State(), Expected(8, {Key('l'), Key('r'), Key('c')}));
  }
}

// Other writers and strangers: a recording being written and a drawing's lock keep each
// other out; another user's file in a shared folder, a link, a device or a folder named as
// the drawing are refused before anything is written.
TEST_F(DrawingTest, ADrawingIsOpenedOnlyWhereItIsSafe) {
  {
    RecordingFile recording;
    ASSERT_TRUE(recording.Open(path_)) << recording.Error();
    ASSERT_TRUE(recording.Publish()) << recording.Error();
    recording.Stream() << FormatHeader(1) << std::flush;
    Session s(path_);
    EXPECT_TRUE(s.file.HeldElsewhere()) << "a drawing on a file --record is writing";
    RecordingFile second;
    EXPECT_FALSE(second.Open(path_) && second.Publish()) << "--record over a recording";
    recording.Close();
  }
  {
    Session s(path_, 2);
    RecordingFile recording;
    EXPECT_FALSE(recording.Open(path_));
    EXPECT_NE(recording.Error().find("another figedit has open"), std::string::npos)
        << recording.Error();
    // Exporting it meanwhile says what it is, not that it was cut short.
    LoadedRecording loaded;
    std::ostringstream notes;
    ASSERT_EQ(LoadRecording(path_, loaded, notes), LoadResult::Loaded);
    EXPECT_NE(notes.str().find("another figedit has open"), std::string::npos) << notes.str();
  }
  const std::string link = folder_ + "/link.fig";
  std::error_code linked;
  std::filesystem::create_symlink(path_, link, linked);
  const std::string fifo = folder_ + "/fifo.fig";
  const bool has_fifo = test::MakeFifo(fifo);
  struct Refusal {
    std::string Path;
    std::string Says;
  };
  std::vector<Refusal> refused = {{folder_, test::OnWindows() ? "" : "Is a directory"}};
  if (!linked) refused.push_back({link, "symbolic link"});
  if (has_fifo) refused.push_back({fifo, "not a regular file"});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Path);
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(c.Path, 1, history), DrawingFile::Opened::CannotOpen);
    EXPECT_NE(file.Error().find(c.Says), std::string::npos) << file.Error();
  }
  // As the kernel's protected_regular does: another user's file in a world-writable, sticky
  // folder is theirs to plant.
  const std::string shared = folder_ + "/shared";
  const std::string planted = shared + "/picture.fig";
  if (test::MakeSharedFolder(shared)) {
    WriteBytes(planted, FormatHeader(1) + "1 key 108\n");
    if (test::GiveToStranger(planted)) {
      DrawingFile file;
      History history;
      EXPECT_EQ(file.Open(planted, 1, history), DrawingFile::Opened::CannotOpen);
      EXPECT_NE(file.Error().find("another user"), std::string::npos) << file.Error();
    }
    std::filesystem::remove(planted);
    WriteBytes(planted, FormatHeader(1) + "1 key 108\n");
    DrawingFile own;
    History own_history;
    EXPECT_EQ(own.Open(planted, 1, own_history), DrawingFile::Opened::Ready) << own.Error();
  }
}

// A new drawing where none can be made says why; a drawing over the size bound is refused
// from its size, without being read.
TEST_F(DrawingTest, WhatCannotBeOpenedSaysWhy) {
  {
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(folder_ + "/no/such/folder/picture.figedit", 1, history),
              DrawingFile::Opened::CannotOpen);
    EXPECT_NE(file.Error().find("cannot be made there"), std::string::npos) << file.Error();
  }
  {
    std::ofstream(path_, std::ios::binary) << FormatHeader(1);
    std::filesystem::resize_file(path_, kMaxDrawingBytes + 1);
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::CannotOpen);
    EXPECT_NE(file.Error().find("larger than 512 MiB"), std::string::npos) << file.Error();
    EXPECT_EQ(std::filesystem::file_size(path_), kMaxDrawingBytes + 1) << "left as it was";
  }
}

// Pass numbers near their end are never written past it: the drawing still opens.
TEST_F(DrawingTest, ADrawingNearItsLastPassStaysReadable) {
  const std::string text = FormatHeader(9) + "0 mouse 0 320 240\n4294967000 key 108\n";
  WriteBytes(path_, text);
  {
    Session s(path_);
    ASSERT_EQ(s.started, kExitOk);
    bool told = false;
    s.drawing->SetPassesUsedUpHandler([&] { told = true; });
    for (int i = 0; i < 400; ++i) s.Run({Key('r'), Mouse(0, 300 + i % 50, 240)});
    EXPECT_TRUE(told);
  }
  {
    DrawingFile file;
    History history;
    EXPECT_EQ(file.Open(path_, 1, history), DrawingFile::Opened::Ready) << file.Error();
    EXPECT_EQ(history.Inputs().size(), 2u) << "nothing was kept past the last pass";
  }
  // Far from the end, a session is kept as usual.
  WriteBytes(path_, FormatHeader(9) + "0 mouse 0 320 240\n4294900000 key 108\n");
  {
    Session s(path_);
    ASSERT_EQ(s.started, kExitOk);
    bool told = false;
    s.drawing->SetPassesUsedUpHandler([&] { told = true; });
    s.Run({Key('r')});
    EXPECT_FALSE(told);
    EXPECT_FALSE(s.file.Failed()) << s.file.Error();
  }
  History kept;
  DrawingFile again;
  EXPECT_EQ(again.Open(path_, 1, kept), DrawingFile::Opened::Ready) << again.Error();
  EXPECT_EQ(kept.Inputs().size(), 3u);
}

TEST(DrawingSvgTest, FiguresInListOrderWithTheirColours) {
  HeadlessDisplay display;
  ScriptedKeyboard keys;
  FakeMouseDriver mouse;
  RecordingConsole console;
  ScriptedRandom random({0, 0, 0, 99, 99, 9, 10, 20, 5, 50, 50, 0});
  auto graph = std::make_unique<Graph>(display);
  Editor editor({*graph, keys, mouse, console, random});
  ASSERT_EQ(editor.Init(), kExitOk);
  keys.Type({'l', 'r', 'c', 'e'});
  for (int i = 0; i < 4; ++i) editor.Pass();
  const std::string svg = DrawingSvg(*editor.List(), *graph);
  // The background (colour 8, dark grey) first, then the newest figure first.
  const std::string expected_parts[] = {
      "<rect x=\"0\" y=\"0\" width=\"640\" height=\"480\" fill=\"#555555\"/>",
      // The upper half, counter-clockwise from 3 o'clock: SVG's sweep 0 on a y-down screen.
      "<path d=\"M 349.5 239.5 A 30 10 0 0 0 289.5 239.5\" fill=\"none\" stroke=\"#00aa00\"/>",
      "<circle cx=\"279.5\" cy=\"209.5\" r=\"15\"",
      "<rect x=\"368.5\" y=\"288.5\" width=\"19\" height=\"19\"",
      "<line x1=\"269.5\" y1=\"189.5\" x2=\"279.5\" y2=\"199.5\" stroke=\"#00aa00\"/>"};
  std::size_t at = 0;
  for (const std::string& part : expected_parts) {
    const std::size_t found = svg.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\nin\n" << svg;
    if (found != std::string::npos) at = found;
  }
  editor.Done();
}

// The pixels the fill rectangles of svg cover, after the background; a stroked element (a
// line, an outline, an arc) fails the test, since a figure with no size must be filled.
std::set<std::pair<int, int>> FilledPixels(const std::string& svg) {
  std::set<std::pair<int, int>> pixels;
  std::size_t at = svg.find("<rect", svg.find("<rect") + 1);
  const std::size_t end = svg.find("</svg>");
  while (at < end) {
    const std::size_t close = svg.find("/>", at);
    const std::string element = svg.substr(at, close - at);
    int x = 0, y = 0, w = 0, h = 0;
    char fill[8] = {};
    if (std::sscanf(element.c_str(),
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%7[#0-9a-f]\"", &x,
                    &y, &w, &h, fill) != 5) {
      ADD_FAILURE() << "not a filled rectangle of whole pixels: " << element;
      return {};
    }
    for (int py = y; py < y + h; ++py) {
      for (int px = x; px < x + w; ++px) pixels.insert({px, py});
    }
    at = svg.find('<', close);
  }
  return pixels;
}

TEST(DrawingSvgTest, AFigureOfNoSizeShowsThePixelsThePictureShows) {
  const struct {
    const char* Name;
    std::uint8_t Kind;
    std::int16_t X, Y, W, H;
    std::uint16_t Start = 0, End = 0;
  } cases[] = {
      {"a line of no length", kLineKind, 100, 80, 0, 0},
      {"a rectangle of no width", kRectKind, 100, 80, 0, 30},
      {"a rectangle of no height, drawn leftwards", kRectKind, 300, 80, -40, 0},
      {"a rectangle of no size", kRectKind, 100, 80, 0, 0},
      {"a circle of no radius", kCircleKind, 200, 200, 0, 0},
      {"a whole flat ellipse, standing", kEllipseKind, 200, 200, 0, 25, 0, 360},
      {"a whole flat ellipse, lying", kEllipseKind, 200, 200, 25, 0, 90, 450},
      {"a flat one of one point", kEllipseKind, 200, 200, 0, 25, 30, 30},
      {"the upper half of a standing one", kEllipseKind, 200, 200, 0, 25, 0, 180},
      {"an arc of a lying one across its middle", kEllipseKind, 200, 200, -30, 0, 60, 300},
      {"an arc of a lying one on one side", kEllipseKind, 200, 200, 30, 0, 100, 170},
      {"an ellipse of no size", kEllipseKind, 200, 200, 0, 0, 0, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HeadlessDisplay display;
    auto graph = std::make_unique<Graph>(display);
    graph->SetBkColor(1);
    ScriptedRandom random;
    FigureList list(*graph, random);
    ASSERT_TRUE(list.Add(c.Kind, 14));
    Figure* figure = nullptr;
    std::uint8_t kind = 0;
    ASSERT_TRUE(list.GetCurrent(figure, kind));
    figure->Hide(*graph);
    figure->X = c.X;
    figure->Y = c.Y;
    figure->W = c.W;
    figure->H = c.H;
    if (auto* arc = dynamic_cast<EllipseFigure*>(figure)) {
      arc->StartAngle = c.Start;
      arc->EndAngle = c.End;
    }
    // What the picture shows of it, drawn alone.
    auto alone = std::make_unique<Graph>(display);
    figure->Draw(*alone, figure->Color);
    std::set<std::pair<int, int>> shown;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (alone->GetPixel(x, y) != 0) shown.insert({x, y});
      }
    }
    ASSERT_FALSE(shown.empty());
    const std::string svg = DrawingSvg(list, *graph);
    EXPECT_EQ(FilledPixels(svg), shown) << svg;
    EXPECT_NE(svg.find("fill=\"#ffff55\""), std::string::npos) << "in its colour: " << svg;
    list.Done();
  }
}

}  // namespace
}  // namespace figedit

namespace figedit {
namespace {

// An arc's SVG path takes the long way round exactly when it spans more than 180 degrees;
// a selected figure is white except in Color mode, where it keeps its colour.
TEST(DrawingSvgTest, ArcsEitherSideOfAHalfAndTheSelectedColour) {
  const struct {
    std::uint16_t Start, End;
    const char* Flags;  // SVG's large-arc and sweep flags
  } arcs[] = {{0, 179, " 0 0 0 "}, {0, 180, " 0 0 0 "}, {0, 181, " 0 1 0 "}, {90, 271, " 0 1 0 "}};
  for (const auto& a : arcs) {
    SCOPED_TRACE(std::to_string(a.Start) + " to " + std::to_string(a.End));
    EllipseFigure arc(300, 200, 10, 2);
    arc.StartAngle = a.Start;
    arc.EndAngle = a.End;
    const std::string svg = arc.Svg("#00aa00");
    EXPECT_NE(svg.find(a.Flags), std::string::npos) << svg;
  }
  HeadlessDisplay display;
  Graph graph(display);
  ScriptedRandom random({0, 0, 0});
  FigureList list(graph, random);
  ASSERT_TRUE(list.Add(kRectKind, 4));  // red
  Figure* rect = nullptr;
  std::uint8_t kind = 0;
  ASSERT_TRUE(list.GetCurrent(rect, kind));
  rect->Selected = true;
  rect->ModifType = kMoveMode;
  EXPECT_NE(DrawingSvg(list, graph).find("stroke=\"#ffffff\""), std::string::npos);
  rect->ModifType = kColorMode;
  EXPECT_NE(DrawingSvg(list, graph).find("stroke=\"#aa0000\""), std::string::npos);
  rect->Selected = false;
  rect->ModifType = kSizeMode;
  EXPECT_NE(DrawingSvg(list, graph).find("stroke=\"#aa0000\""), std::string::npos);
}

// An action right after an undo, with no pointer move between, drops what was undone: there
// is nothing to redo, in the session and when the drawing is read back.
TEST(HistoryTest, AnActionRightAfterAnUndoLeavesNothingToRedo) {
  History history(1);
  const auto key = [](std::uint32_t pass, std::uint16_t code) {
    return RecordedInput{pass, InputKind::Key, 1, {code, 0, 0}};
  };
  history.Add(RecordedInput{0, InputKind::Mouse, 3, {0, 320, 240}});
  history.Add(key(1, 'l'));
  history.Add(key(2, 'r'));
  ASSERT_TRUE(history.Undo(3));
  history.Add(key(3, 'c'));
  EXPECT_FALSE(history.Redo(4));
  EXPECT_EQ(history.Shown(), 3u);
  EXPECT_EQ(history.ShownInput(2).Values[0], 'c');
  const std::string text = FormatHeader(1, kRecordingVersion) +
                           "0 mouse 0 320 240\n1 key 108\n2 key 114\n3 undo\n3 key 99\n";
  TextSource source(text);
  History read;
  HistoryRead about;
  RecordingError error;
  ASSERT_TRUE(ReadHistory(source, read, about, error)) << error.Message;
  EXPECT_FALSE(read.Redo(4));
  EXPECT_EQ(read.Shown(), 3u);
}

// An input in the very pass the end line names is read: the replay runs that pass.
TEST(ReplayEndTest, AnInputInTheEndPassIsRead) {
  const std::string text = FormatHeader(5) + "0 mouse 0 320 240\n1 key 108\n7 key 98\nend 7\n";
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  ASSERT_TRUE(CheckRecording(source, summary, error)) << error.Message;
  std::uint16_t background = 0;
  ReplayOptions options;
  options.AtEnd = [&](const Editor&, const Graph& g) { background = g.GetBkColor(); };
  ReplayHeadless(source, summary, nullptr, options);
  EXPECT_EQ(background, 9) << "the b of the end pass was not read";
}

}  // namespace
}  // namespace figedit
