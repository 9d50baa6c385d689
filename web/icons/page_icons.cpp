// figedit_page_icons DIR: writes the page's icons into DIR, drawn by the program's own icon
// drawing on the editor's surface, as paletted PNG files (node's zlib compresses them):
// icon-192.png and icon-512.png for the manifest, apple-touch-icon.png (180) for iOS. The
// surface draws up to 480 pixels, so the 512 one is the 256 one at twice the size.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "packaging/icon/icon.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"

// clang-format off
EM_JS(int, figedit_write_icon, (const char* path, const std::uint8_t* pixels, int size, int scale,
                                const std::uint8_t* palette), {
  const fs = require("fs");
  const zlib = require("zlib");
  const n = size * scale;
  const rows = Buffer.alloc(n * (n + 1));
  for (let y = 0; y < n; y++) {
    // The pixels pointer is a byte offset into HEAPU8, and 640 is the width of a source row,
    // whatever the icon's size. Dividing by scale repeats rows: at scale 2, output rows 4 and 5
    // both read source row 2, at offset 1280.
    const from = pixels + Math.floor(y / scale) * 640;
    // The + 1 skips the filter byte that starts each PNG row. Buffer.alloc left it 0, which means
    // no filtering, so the colour numbers go in as they are.
    for (let x = 0; x < n; x++) rows[y * (n + 1) + 1 + x] = HEAPU8[from + Math.floor(x / scale)];
  }
  const table = new Int32Array(256).map((_, k) => {
    let c = k;
    for (let i = 0; i < 8; i++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc = (bytes) => {
    let c = -1;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    Buffer.from(data).copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(n, 0);
  header.writeUInt32BE(n, 4);
  header.set([8, 3, 0, 0, 0], 8);
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                             chunk("PLTE", HEAPU8.subarray(palette, palette + 48)),
                             chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
                             chunk("IEND", Buffer.alloc(0))]);
  try {
    fs.writeFileSync(UTF8ToString(path), png);
    return 1;
  } catch (e) {
    // A failed write, such as into a folder that does not exist, becomes a 0 that main can report
    // with the path.
    return 0;
  }
});
// clang-format on

int main(int argc, char** argv) {
  using namespace figedit;
  if (argc != 2) {
    std::fprintf(stderr, "usage: figedit_page_icons DIR\n");
    return 64;
  }
  const std::string dir = argv[1];
  HeadlessDisplay display;
  Graph g(display);
  struct Icon {
    const char* name;
    int size;
    int scale;
  };
  // The file's side is size times scale, so 256 at 2 gives 512.
  for (const Icon icon : {Icon{"icon-192.png", 192, 1}, Icon{"icon-512.png", 256, 2},
                          Icon{"apple-touch-icon.png", 180, 1}}) {
    // Drawn before the palette and the pixels are read, since both are taken from the surface as
    // this icon leaves it.
    DrawIcon(g, icon.size);
    std::array<std::uint8_t, 48> palette{};
    const Palette colours = g.ShownPalette();
    for (std::size_t i = 0; i < colours.size(); ++i) {
      palette[3 * i] = colours[i].R;
      palette[3 * i + 1] = colours[i].G;
      palette[3 * i + 2] = colours[i].B;
    }
    const Graph::Framebuffer& screen = g.Pixels();
    // Full-width rows keep the 640 stride the script steps by. 256 rows cover the largest size in
    // the list; a larger one needs more rows here.
    std::array<std::uint8_t, static_cast<std::size_t>(kScreenWidth) * 256> pixels{};
    // The low four bits keep each number within the 16 colours of the 48-byte palette.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = screen[i] & 0x0F;
    const std::string path = dir + "/" + icon.name;
    if (figedit_write_icon(path.c_str(), pixels.data(), icon.size, icon.scale, palette.data()) ==
        0) {
      std::fprintf(stderr, "figedit_page_icons: cannot write %s\n", path.c_str());
      // Stops at the first failure; icons already written stay in the folder.
      return 1;
    }
  }
  return 0;
}
