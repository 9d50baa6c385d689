// Writes the surface as a PNG through the palette it shows: for looking at a scene, for tests
// that fail, and for the program's icons.
#pragma once

#include <string>

namespace figedit {

class Graph;

// The file's bytes for the w by h pixels from (x, y), which must lie on the screen. False when
// they do not, or memory ran out.
bool EncodePng(const Graph& surface, int x, int y, int w, int h, std::string& png);

// The whole screen. True when the file was written; otherwise why not, in error. The file is
// replaced whole or not at all (platform/safe_file.h): a failure leaves what was there.
bool WritePng(const Graph& surface, const std::string& path, std::string& error);
bool WritePng(const Graph& surface, const std::string& path);

// A thumbnail: the whole screen scaled down to fit a size by size box (never up: at most
// 640 x 480), each pixel the mean of those under it, in RGB. ThumbnailSize gives its size.
void ThumbnailSize(int size, int& width, int& height);
bool EncodeThumbnailPng(const Graph& surface, int size, std::string& png);
bool WriteThumbnailPng(const Graph& surface, int size, const std::string& path, std::string& error);

// The w by h pixels from (x, y), which must lie on the screen. True when the file was written.
bool WritePng(const Graph& surface, const std::string& path, int x, int y, int w, int h);

}  // namespace figedit
