// The graphics surface: a 640 x 480 framebuffer of colour numbers with the 16-colour
// palette, and the drawing operations the editor calls on it. All clipping and view-port
// translation happens here; the rasteriser's paths (platform/raster/) light the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/damage.h"
#include "platform/palette.h"
#include "platform/ports.h"
#include "platform/screen_rect.h"

namespace figedit {

// Results of InitGraph, as GraphResult reports them.
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNotDetected = -2;

// The fill pattern the editor uses.
inline constexpr std::uint16_t SolidFill = 1;

// The value of a masked store's source that leaves its pixel as it is (see StoreMasked).
inline constexpr std::uint8_t kKeepPixel = 0xFF;

struct ViewPortType {
  int X1 = 0;
  int Y1 = 0;
  int X2 = kScreenWidth - 1;
  int Y2 = kScreenHeight - 1;
  bool Clip = true;
};

// Everything a surface holds but the display it shows on, apart so that a kept state copies
// it in one assignment and a member added here is kept by default.
struct GraphState {
  using Framebuffer = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;
  // The rectangle drawing is cut to, in screen coordinates: the port when clip is on, else
  // the whole screen.
  struct ClipRect {
    int X1 = 0;
    int Y1 = 0;
    int X2 = kScreenWidth - 1;
    int Y2 = kScreenHeight - 1;
  };

  Framebuffer pixels_{};
  std::uint16_t bk_color_ = 0;
  std::uint16_t pen_ = kWhite;
  std::uint16_t fill_pattern_ = SolidFill;
  std::uint16_t fill_color_ = kWhite;
  ViewPortType view_;
  ClipRect clip_;
  std::int16_t result_ = grOk;
  bool open_ = false;
  bool changed_ = true;
  ScreenRect changed_rect_ = kWholeScreen;
  DamageRegion damage_;
  std::uint64_t draw_calls_ = 0;
  ScreenRect repair_;
  bool repairing_ = false;
};

class Graph : private GraphState {
 public:
  using Framebuffer = GraphState::Framebuffer;

  // The surface starts in the state InitGraph leaves it in, so it can be drawn on at once.
  explicit Graph(Display& display);

  // Starting and stopping graphics. InitGraph resets the drawing state, clears the screen
  // and opens the display; driver 0 asks for detection. The path is not used.
  void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
  // The result of the last InitGraph, reset to grOk once read.
  std::int16_t GraphResult();
  void CloseGraph();
  // Hands the surface to the display once per pass of the event loop.
  void ShowFrame() { display_.Show(*this); }
  // Between passes of a loop that may sleep: returns once the display has input for the
  // next pass, or a held-back frame is due.
  void WaitForInput() const { display_.WaitForInput(*this); }

  int GetMaxX() const { return kScreenWidth - 1; }
  int GetMaxY() const { return kScreenHeight - 1; }
  std::uint16_t GetMaxColor() const { return kWhite; }

  // The background is palette entry 0: setting it changes how colour number 0 shows, not
  // the pixels. Colours of 16 and more are ignored.
  std::uint16_t GetBkColor() const { return bk_color_; }
  void SetBkColor(std::uint16_t colour);
  void GetAspectRatio(std::uint16_t& xasp, std::uint16_t& yasp) const;

  // Colour numbers above 15 draw with their low four bits.
  void SetColor(std::uint16_t colour) { pen_ = colour; }
  std::uint16_t GetColor() const { return pen_; }
  void SetFillStyle(std::uint16_t pattern, std::uint16_t colour);

  // Coordinates are relative to the view port. Corners are inclusive and may come in any
  // order; anything in the int range draws, in time proportional to what is visible.
  void Bar(int x1, int y1, int x2, int y2);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  // Negative radii draw as their magnitude.
  void Circle(int x, int y, int radius);
  // An arc in degrees counter-clockwise from 3 o'clock; each angle is read as a signed
  // 16-bit number taken modulo 360.
  void Ellipse(int x, int y, std::uint16_t start, std::uint16_t end, int xradius, int yradius);

  // Screen coordinates of the port; drawing is relative to (x1, y1) and, with clip on,
  // cut to the port.
  void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
  ViewPortType GetViewSettings() const { return view_; }
  // Fills the port with the background (colour number 0).
  void ClearViewPort();
  // 8 x 8 text in the pen colour, top-left corner at (x, y).
  void OutTextXY(int x, int y, std::string_view text);

  // What the display and the tests read.
  std::uint8_t GetPixel(int x, int y) const;  // screen coordinates; 0 outside the screen
  const Framebuffer& Pixels() const { return pixels_; }
  // The palette as shown now: entry 0 carries the background colour's value.
  Palette ShownPalette() const;
  // The "changed since last shown" mark; TakeChanged reads and clears it.
  bool Changed() const { return changed_; }
  bool TakeChanged();
  // A rectangle holding every pixel that may have changed since TakeChanged last cleared the
  // mark (and the whole screen once the background colour changed): what a display has to
  // convert and upload.
  ScreenRect ChangedRect() const { return changed_rect_; }

  // Takes every part of other's state but its display: the pixels, the palette's background,
  // the pen, fill and port, the damage. The whole screen counts as changed, for the display.
  // For keeping an editor's state and going back to it.
  void CopyStateFrom(const Graph& other);

  // Drawing calls that could write pixels, counted since the surface was made, repairs
  // included. Drawing what is already there changes no pixel, so this is how a test sees
  // that nothing was drawn.
  std::uint64_t DrawCalls() const { return draw_calls_; }

  // Where drawing has written since ClearDamage: a few rectangles holding every pixel written,
  // worked out per call from its clipped bounds. A start of graphics and a change of the
  // background colour make it the whole screen. The editor's redraw repairs this region.
  const DamageRegion& Damage() const { return damage_; }
  void ClearDamage() { damage_.Clear(); }
  // Counts r (screen coordinates, cut to the screen) as damaged though nothing was drawn
  // there yet: a figure that the next redraw shows for the first time.
  void AddDamage(const ScreenRect& r);
  // While repairing, drawing is also cut to r (screen coordinates, inside the current clip
  // rectangle) and adds nothing to the damage.
  void BeginRepair(const ScreenRect& r);
  void EndRepair();
  // Stores source over r (screen coordinates), cut like any drawing: row by row, stride
  // values a row. kKeepPixel leaves its pixel as it is; any other value stores its low four
  // bits, setting the changed mark where the number changes. One drawing call.
  void StoreMasked(const ScreenRect& r, const std::uint8_t* source, int stride);

 private:
  void ResetState();
  void UpdateClip();
  // Records a call's bounds, absolute and in any order, as damage and as changed.
  void Touched(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
  // The primitives in absolute screen coordinates, wide enough for any int plus the port.
  void DrawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                std::uint8_t colour);
  void DrawEllipse(std::int64_t cx, std::int64_t cy, int start, int end, bool single_point,
                   std::int64_t xradius, std::int64_t yradius, std::uint8_t colour);
  void PutPixelClipped(int x, int y, std::uint8_t colour);    // absolute screen coordinates
  void FillSpan(int y, int x1, int x2, std::uint8_t colour);  // absolute, already clipped

  Display& display_;
};

}  // namespace figedit
