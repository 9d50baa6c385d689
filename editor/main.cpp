// The figedit program: the editor on the SDL window, the terminal and the standard random
// generator. It takes no arguments and reads no files.
#include <cstdlib>
#include <memory>

#include "editor/editor.h"
#include "platform/console/terminal_console.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/std_random.h"

namespace {

// Ctrl+Break ends the program at once, without the editor's shutdown, as the DOS console
// library did.
constexpr int kExitBreak = 255;

}  // namespace

int main() {
  using namespace figedit;

  SdlPlatform sdl;
  // The framebuffer is 300 KB: on the heap, so a small stack limit cannot end the program.
  const auto graph = std::make_unique<Graph>(sdl);
  TerminalConsole console;
  StdRandom random;
  sdl.SetBreakHandler([&sdl] {
    sdl.Close();
    std::exit(kExitBreak);
  });

  Editor editor({*graph, sdl, sdl, console, random});
  const int rc = editor.Init();
  if (rc != kExitOk) return rc;
  editor.Run();
  editor.Done();
  return kExitOk;
}
