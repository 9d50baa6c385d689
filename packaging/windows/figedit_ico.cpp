// figedit_ico OUT.ico IN.png...: packs the icon's PNG files into the Windows icon that the
// program's resources carry.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packaging/icon/ico.h"

// Reads every picture into memory, packs them with IcoFromPngs and only then opens the output, so
// refused input leaves an existing icon untouched.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: figedit_ico OUT.ico IN.png...\n");
    return 64;
  }
  std::vector<std::string> pngs;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    pngs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators don't set the stream's state, so this catches a failed open; an empty
    // file passes and IcoFromPngs rejects it.
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "figedit_ico: cannot read %s\n", argv[i]);
      return 66;
    }
  }
  const std::string ico = figedit::IcoFromPngs(pngs);
  if (ico.empty()) {
    std::fprintf(stderr, "figedit_ico: the pictures are not PNG files of at most 256 x 256\n");
    return 65;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << ico;
  // Flushing brings out write errors still hidden by buffering; a failed open also ends here.
  if (!out.flush()) {
    std::fprintf(stderr, "figedit_ico: cannot write %s\n", argv[1]);
    return 73;
  }
  return 0;
}
