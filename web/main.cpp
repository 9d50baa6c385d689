// figedit in a browser page: the editor on the canvas, the page's keyboard and pointer, and
// the standard random generator. The page owns the loop: an event that brings input asks
// for an animation frame, which runs passes while input waits, up to a time budget, and
// puts their picture on the canvas once; nothing runs while nothing happens.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <new>
#include <string>

#include "editor/editor.h"
#include "platform/graph.h"
#include "platform/key_queue.h"
#include "platform/std_random.h"
#include "platform/web/web_platform.h"
#include "web/allocation.h"

// The page's side, in page.js.
EM_JS(void, figedit_page_line, (const char* utf8), { figeditPage.line(UTF8ToString(utf8)); });
EM_JS(void, figedit_page_ended, (int code), { figeditPage.ended(code); });
EM_JS(void, figedit_page_out_of_memory, (), { figeditPage.outOfMemory(); });

namespace {

using namespace figedit;

// The start-up messages go to the page, which shows them in place of the canvas. No key
// can be waited for: the page never blocks.
class PageConsole final : public Console {
 public:
  void WriteLine(std::string_view text) override { figedit_page_line(std::string(text).c_str()); }
  void WaitKey() override {}
};

// One run of the editor, from Init to its end.
struct Session {
  explicit Session(WebPlatform& platform)
      : graph(platform), editor({graph, platform, platform, console, random}) {}
  Graph graph;
  PageConsole console;
  StdRandom random;
  Editor editor;
};

class WebApp {
 public:
  WebApp() {
    platform_.SetInputHandler([this] { RequestFrame(); });
    platform_.SetBreakHandler([this] {
      // Ends at once: the rest of this pass draws on a closed display, then the session is
      // dropped without the editor's shutdown.
      broken_ = true;
      platform_.Forget();
      platform_.Close();
    });
  }

  void Start() {
    if (session_) return;
    platform_.Forget();
    broken_ = false;
    session_ = std::make_unique<Session>(platform_);
    const int code = session_->editor.Init();
    if (code != kExitOk) {
      End(code);
      return;
    }
    RequestFrame();  // the first frame
  }

  int Passes() const { return passes_; }

  // Adds figures as the keys l r c e do, without a pass each; the next pass shows them.
  // Stops at the first the list refuses. The number added.
  int AddFigures(int kind, int count) {
    if (!session_ || session_->editor.List() == nullptr) return 0;
    int added = 0;
    while (added < count && session_->editor.List()->Add(static_cast<std::uint8_t>(kind),
                                                         session_->editor.Color())) {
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
  // responsive; what is left waits for the next frame.
  void RunFrame() {
    frame_requested_ = false;
    if (!session_) return;
    const double start = emscripten_get_now();
    do {
      ++passes_;
      bool running = false;
      try {
        running = session_->editor.Pass();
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
        session_->editor.Done();
        End(kExitOk);
        return;
      }
    } while (platform_.InputWaiting() && emscripten_get_now() - start < kFrameBudgetMs);
    platform_.Flush();
    SayIfOutOfMemory();
    if (platform_.InputWaiting()) RequestFrame();
  }

  // The editor has met a full memory (a figure was not added, or the redraw's index gave
  // up): the page says so, beside the picture.
  static void SayIfOutOfMemory() {
    if (TakeAllocationFailure()) figedit_page_out_of_memory();
  }

  static constexpr double kFrameBudgetMs = 8.0;

  void End(int code) {
    session_.reset();
    platform_.Close();
    figedit_page_ended(code);
  }

  WebPlatform platform_;
  std::unique_ptr<Session> session_;
  bool frame_requested_ = false;
  bool broken_ = false;
  int passes_ = 0;
};

std::unique_ptr<WebApp> g_app;

}  // namespace

extern "C" {

// The page's "start again" after the editor ended.
EMSCRIPTEN_KEEPALIVE void figedit_restart() {
  if (g_app) g_app->Start();
}

// Passes run so far, for the page's tests: an idle page runs none.
EMSCRIPTEN_KEEPALIVE int figedit_passes() {
  return g_app ? g_app->Passes() : 0;
}

// For the page's tests: count figures of a kind (1 to 4) added at once, as typing the key
// count times would, but without a redraw each; the number the list took.
EMSCRIPTEN_KEEPALIVE int figedit_add_figures(int kind, int count) {
  return g_app && kind >= 1 && kind <= 4 ? g_app->AddFigures(kind, count) : 0;
}
}

int main() {
  // Lives as long as the page: main returns and the page's events go on.
  g_app = std::make_unique<WebApp>();
  g_app->Start();
  return 0;
}
