// figedit_icon DIR SIZE...: writes the program's icon at each size as DIR/figedit-SIZE.png.
// The build runs it, so the icons are always what the current surface draws.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "packaging/icon/icon.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png.h"

int main(int argc, char** argv) {
  using namespace figedit;
  if (argc < 3) {
    std::fprintf(stderr, "usage: figedit_icon DIR SIZE...\n");
    return 64;
  }
  const std::string dir = argv[1];
  HeadlessDisplay display;
  Graph g(display);
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 1 || size > kScreenHeight) {
      std::fprintf(stderr, "figedit_icon: %s is no size from 1 to %d\n", argv[i], kScreenHeight);
      return 64;
    }
    DrawIcon(g, static_cast<int>(size));
    const std::string path = dir + "/figedit-" + argv[i] + ".png";
    if (!WritePng(g, path, 0, 0, static_cast<int>(size), static_cast<int>(size))) {
      std::fprintf(stderr, "figedit_icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
