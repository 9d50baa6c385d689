// Where the picture sits in the window, and how large the window starts: pure arithmetic on
// sizes, so every screen is tested without one.
#pragma once

namespace figedit {

// The picture at a whole-number scale, centred in a window, as SDL's logical size with
// integer scaling places it: the window pixel (X + Scale * x, Y + Scale * y) shows the
// picture's pixel (x, y).
struct PictureView {
  int X = 0;
  int Y = 0;
  int Scale = 1;
  friend bool operator==(const PictureView&, const PictureView&) = default;
};

// The view in a window of this size (the largest whole scale that fits, at least 1).
PictureView ViewInWindow(int window_width, int window_height);

struct StartScale {
  int Scale = 1;
  // The asked scale did not fit the screen and was made smaller.
  bool Clamped = false;
  friend bool operator==(const StartScale&, const StartScale&) = default;
};

// The scale the window opens at on a screen whose usable area (the desktop without its
// panels) is this large. asked is --scale's value, 0 when none was given: then the largest
// scale whose window is at most two thirds of the usable width and of its height. An asked
// scale is kept when its window fits the usable area, and otherwise made the largest that
// fits. Always at least 1; a usable area that is not known (0 or less) keeps asked, or 1.
StartScale ChooseStartScale(int asked, int usable_width, int usable_height);

}  // namespace figedit
