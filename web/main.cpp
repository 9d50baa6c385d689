// figedit in a browser page: the editor of a drawing on the canvas, with the page's keyboard
// and pointer. The drawing is its recording, as `figedit DRAWING` keeps it: every input the
// editor reads goes to the page (web/drawing.js), which keeps it in the browser's storage;
// undo and redo rebuild the editor from it. The page owns the loop: an event that brings
// input asks for an animation frame, which runs passes while input waits, up to a time
// budget, and puts their picture on the canvas once; nothing runs while nothing happens.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/drawing_editor.h"
#include "editor/editor.h"
#include "platform/graph.h"
#include "platform/palette.h"
#include "platform/quoted.h"
#include "platform/web/web_platform.h"
#include "replay/history.h"
#include "replay/recording.h"
#include "web/allocation.h"

// The page's side, in page.js and drawing.js. (clang-format would break their JavaScript.)
// clang-format off
EM_JS(void, figedit_page_line, (const char* utf8), { figeditPage.line(UTF8ToString(utf8)); });
EM_JS(void, figedit_page_ended, (int code), { figeditPage.ended(code); });
EM_JS(void, figedit_page_out_of_memory, (), { figeditPage.outOfMemory(); });
EM_JS(void, figedit_page_ready, (), { figeditDrawing.ready(); });
EM_JS(void, figedit_drawing_begin, (const char* header, const char* inputs),
      { figeditDrawing.begin(UTF8ToString(header), UTF8ToString(inputs)); });
EM_JS(void, figedit_drawing_append, (const char* line, int settled),
      { figeditDrawing.append(UTF8ToString(line), settled != 0); });
EM_JS(void, figedit_drawing_refused, (const char* why),
      { figeditDrawing.refused(UTF8ToString(why)); });
EM_JS(int, figedit_drawing_opened_size, (), { return figeditDrawing.openedBytes().length; });
EM_JS(void, figedit_drawing_recording, (const char* text),
      { figeditDrawing.recordingIs(UTF8ToString(text)); });
EM_JS(void, figedit_drawing_opened_copy, (char* out),
      { HEAPU8.set(figeditDrawing.openedBytes(), out); });
EM_JS(void, figedit_drawing_picture, (const std::uint8_t* pixels, const std::uint8_t* palette),
      { figeditDrawing.pictureIs(HEAPU8.slice(pixels, pixels + 640 * 480),
                                 HEAPU8.slice(palette, palette + 48)); });
// clang-format on

namespace {

using namespace figedit;

// The start-up messages go to the page, which shows them in place of the canvas. No key
// can be waited for: the page never blocks.
class PageConsole final : public Console {
 public:
  void WriteLine(std::string_view text) override { figedit_page_line(std::string(text).c_str()); }
  void WaitKey() override {}
};

// The drawing's history kept on the page, line by line in the recording's own format, as
// `figedit DRAWING` keeps it in its file: it only grows, undo and redo included.
class PageStore final : public HistoryStore {
 public:
  void Append(const RecordedInput& input, bool settled) override {
    figedit_drawing_append(FormatInput(input).c_str(), settled ? 1 : 0);
  }
  void AppendStep(bool undo, std::uint32_t pass) override {
    figedit_drawing_append((undo ? FormatUndo(pass) : FormatRedo(pass)).c_str(), 1);
  }
};

// One run of the editor on one drawing, from its start to its end.
struct Session {
  Session(WebPlatform& platform, History read)
      : history(std::move(read)),
        drawing({platform, platform, platform, console, &platform}, history) {}
  PageConsole console;
  PageStore store;
  History history;
  DrawingEditor drawing;
};

class WebApp {
 public:
  WebApp() {
    platform_.SetInputHandler([this] { RequestFrame(); });
    platform_.SetBreakHandler([this] {
      // Ends at once: the rest of this pass draws on a closed display, then the session is
      // dropped without the editor's shutdown. The drawing holds every input read before.
      broken_ = true;
      platform_.Forget();
      platform_.Close();
    });
  }

  // A drawing with the history read (none for a new one), replayed to where it was left.
  void Start(History history) {
    Stop();
    platform_.Forget();
    broken_ = false;
    figedit_drawing_begin(FormatHeader(history.Seed(), kRecordingVersion).c_str(),
                          FormatHistory(history).c_str());
    session_ = std::make_unique<Session>(platform_, std::move(history));
    session_->history.Attach(&session_->store);
    const int code = session_->drawing.Start();
    if (code != kExitOk) {
      End(code);
      return;
    }
    RequestFrame();  // the first frame
  }

  void StartNew(std::uint32_t seed) { Start(History(seed)); }

  // Opens the recording the page holds (a file, a link, the browser's storage): false, said
  // on the page, when it is not one figedit reads; the drawing shown then stays.
  bool Open() {
    const int size = figedit_drawing_opened_size();
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0) figedit_drawing_opened_copy(text.data());
    TextSource source(text);
    History history;
    HistoryRead read;
    RecordingError error;
    if (!ReadHistory(source, history, read, error)) {
      figedit_drawing_refused(
          ("line " + std::to_string(error.Line) + ": " + Escaped(error.Message)).c_str());
      return false;
    }
    Start(std::move(history));
    return true;
  }

  // The drawing as a recording `figedit DRAWING` and `figedit --replay` read: its whole
  // history, undone actions and the inputs since included, and its end.
  const std::string& RecordingText() {
    recording_text_.clear();
    if (!session_) return recording_text_;
    const History& history = session_->history;
    recording_text_ = FormatHeader(history.Seed(), kRecordingVersion) + FormatHistory(history) +
                      FormatEnd(session_->drawing.Passes());
    return recording_text_;
  }

  int Passes() const { return passes_; }

  // The picture shown, as the program's PNG holds it: the colour number of each pixel and
  // the palette as shown. False while no picture is shown.
  bool Picture() {
    const Graph* shown = platform_.Shown();
    if (shown == nullptr) return false;
    const Graph::Framebuffer& screen = shown->Pixels();
    std::vector<std::uint8_t> pixels(screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i) pixels[i] = screen[i] & 0x0F;
    std::array<std::uint8_t, 48> palette{};
    const Palette colours = shown->ShownPalette();
    for (std::size_t i = 0; i < colours.size(); ++i) {
      palette[3 * i] = colours[i].R;
      palette[3 * i + 1] = colours[i].G;
      palette[3 * i + 2] = colours[i].B;
    }
    figedit_drawing_picture(pixels.data(), palette.data());
    return true;
  }

  // Adds figures as the keys l r c e do, without a pass each and without a line in the
  // drawing; the next pass shows them. Stops at the first the list refuses. The number added.
  int AddFigures(int kind, int count) {
    if (!session_ || session_->drawing.GetEditor().List() == nullptr) return 0;
    Editor& editor = session_->drawing.GetEditor();
    int added = 0;
    while (added < count && editor.List()->Add(static_cast<std::uint8_t>(kind), editor.Color())) {
      ++added;
    }
    SayIfOutOfMemory();
    RequestFrame();
    return added;
  }

 private:
  void RequestFrame() {
    if (frame_requested_ || !session_) return;
    frame_requested_ = true;
    emscripten_request_animation_frame(&WebApp::Frame, this);
  }

  static EM_BOOL Frame(double, void* self) {
    static_cast<WebApp*>(self)->RunFrame();
    return EM_FALSE;
  }

  // Passes while input waits (one key a pass, as the BIOS queue gives them), for at most
  // kFrameBudgetMs, so a burst of keys is worked off in a few frames and the page stays
  // responsive; what is left waits for the next frame. Undo and redo come between passes,
  // in their turn among the keys and clicks.
  void RunFrame() {
    frame_requested_ = false;
    if (!session_) return;
    const double start = emscripten_get_now();
    do {
      bool running = false;
      try {
        const std::uint32_t passes = session_->drawing.Passes();
        running = session_->drawing.Turn();
        if (session_->drawing.Passes() != passes) ++passes_;
      } catch (const std::bad_alloc&) {
        // Where the editor cannot go on without memory it ends, as the window does.
        platform_.Flush();
        End(kExitOutOfMemory);
        return;
      }
      if (broken_) {
        End(kExitBreak);
        return;
      }
      if (!running) {
        platform_.Flush();
        Stop();
        End(kExitOk);
        return;
      }
    } while (platform_.InputWaiting() && emscripten_get_now() - start < kFrameBudgetMs);
    platform_.Flush();
    SayIfOutOfMemory();
    if (platform_.InputWaiting()) RequestFrame();
  }

  static constexpr double kFrameBudgetMs = 8.0;

  // The editor has met a full memory (a figure was not added, or the redraw's index gave
  // up): the page says so, beside the picture.
  static void SayIfOutOfMemory() {
    if (TakeAllocationFailure()) figedit_page_out_of_memory();
  }

  // The session's proper end: the drawing keeps what it shows, the editor shuts down.
  void Stop() {
    if (session_) session_->drawing.Finish();
    session_.reset();
  }

  void End(int code) {
    session_.reset();
    platform_.Close();
    figedit_page_ended(code);
  }

  WebPlatform platform_;
  std::unique_ptr<Session> session_;
  std::string recording_text_;
  bool frame_requested_ = false;
  bool broken_ = false;
  int passes_ = 0;
};

std::unique_ptr<WebApp> g_app;

}  // namespace

extern "C" {

// A new drawing with the seed the page chose (?seed=N, or a random one).
EMSCRIPTEN_KEEPALIVE void figedit_new(double seed) {
  if (g_app) g_app->StartNew(static_cast<std::uint32_t>(seed));
}

// Opens the recording figeditDrawing.openedBytes() holds; 0 when it was refused.
EMSCRIPTEN_KEEPALIVE int figedit_open() {
  return g_app && g_app->Open() ? 1 : 0;
}

// Hands the page the drawing as a recording `figedit --replay` and `figedit DRAWING` read.
EMSCRIPTEN_KEEPALIVE void figedit_recording() {
  if (g_app) figedit_drawing_recording(g_app->RecordingText().c_str());
}

// Hands the page the picture shown (figeditDrawing.pictureIs); 0 while none is shown.
EMSCRIPTEN_KEEPALIVE int figedit_picture() {
  return g_app && g_app->Picture() ? 1 : 0;
}

// Passes run so far, for the page's tests: an idle page runs none.
EMSCRIPTEN_KEEPALIVE int figedit_passes() {
  return g_app ? g_app->Passes() : 0;
}

// For the page's tests: count figures of a kind (1 to 4) added at once, as typing the key
// count times would, but without a redraw each; the number the list took.
EMSCRIPTEN_KEEPALIVE int figedit_add_figures(int kind, int count) {
  const bool known = kind > 0 && kind < 256 && FindFigureKind(static_cast<std::uint8_t>(kind));
  return g_app && known ? g_app->AddFigures(kind, count) : 0;
}
}

int main() {
  // Lives as long as the page: main returns and the page's events go on. The page says
  // which drawing to start, once it has looked at its link and its storage.
  g_app = std::make_unique<WebApp>();
  figedit_page_ready();
  return 0;
}
