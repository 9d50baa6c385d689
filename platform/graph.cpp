// The surface: its state, the view port and clip rectangle, and which rasteriser path each
// call takes. Public operations translate by the view port and work out what is visible
// first; the paths in raster/ then only visit pixels inside the clip rectangle, so a figure
// far off the screen or enormous costs about as much as its visible part. Pixels are stored
// by PutPixelClipped and FillSpan, and by the fast paths' own stores (raster/store.h) for
// figures known to lie inside the clip rectangle or cut point by point to it.
#include "platform/graph.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/raster/arc.h"
#include "platform/raster/ellipse.h"
#include "platform/raster/exact_ellipse.h"
#include "platform/raster/integer.h"
#include "platform/raster/line.h"
#include "platform/raster/small_ellipse.h"
#include "platform/raster/store.h"

namespace figedit {
namespace {

using raster::CeilDiv;
using raster::FloorDiv;
using raster::i64;
using raster::u64;

static_assert(raster::kStride == kScreenWidth, "the fast paths step rows of the screen");

// Colour numbers above 15 draw with their low four bits.
constexpr std::uint8_t ColourIndex(std::uint16_t colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

raster::Window ToWindow(int x1, int y1, int x2, int y2) {
  return {x1, y1, x2, y2};
}

}  // namespace

Graph::Graph(Display& display) : display_(display) {
  ResetState();
  damage_.Add(kWholeScreen);
}

void Graph::ResetState() {
  pen_ = kWhite;
  fill_pattern_ = SolidFill;
  fill_color_ = kWhite;
  bk_color_ = 0;
  view_ = ViewPortType{};
  UpdateClip();
}

void Graph::UpdateClip() {
  clip_ = view_.Clip ? ClipRect{view_.X1, view_.Y1, view_.X2, view_.Y2} : ClipRect{};
  if (repairing_) {
    clip_.X1 = std::max(clip_.X1, repair_.X1);
    clip_.Y1 = std::max(clip_.Y1, repair_.Y1);
    clip_.X2 = std::min(clip_.X2, repair_.X2);
    clip_.Y2 = std::min(clip_.Y2, repair_.Y2);
  }
}

void Graph::Touched(i64 x1, i64 y1, i64 x2, i64 y2) {
  ++draw_calls_;
  // A repair writes only inside the damage, which BeginRepair already counted as changed.
  if (repairing_) return;
  const ScreenRect r{static_cast<int>(std::max<i64>(std::min(x1, x2), clip_.X1)),
                     static_cast<int>(std::max<i64>(std::min(y1, y2), clip_.Y1)),
                     static_cast<int>(std::min<i64>(std::max(x1, x2), clip_.X2)),
                     static_cast<int>(std::min<i64>(std::max(y1, y2), clip_.Y2))};
  if (r.Empty()) return;
  damage_.Add(r);
  if (!changed_rect_.Holds(r)) changed_rect_ = Union(changed_rect_, r);
}

void Graph::AddDamage(const ScreenRect& r) {
  damage_.Add(Intersection(r, kWholeScreen));
}

void Graph::BeginRepair(const ScreenRect& r) {
  repair_ = r;
  repairing_ = true;
  UpdateClip();
  changed_rect_ = Union(changed_rect_, Intersection(r, kWholeScreen));
}

void Graph::EndRepair() {
  repairing_ = false;
  UpdateClip();
}

void Graph::StoreMasked(const ScreenRect& r, const std::uint8_t* source, int stride) {
  if (r.Empty()) return;
  Touched(r.X1, r.Y1, r.X2, r.Y2);
  const int x1 = std::max(r.X1, clip_.X1), x2 = std::min(r.X2, clip_.X2);
  const int y1 = std::max(r.Y1, clip_.Y1), y2 = std::min(r.Y2, clip_.Y2);
  // Row by row in a loop without branches, which the compiler turns into vector selects;
  // the changed mark is worked out alongside.
  std::uint8_t differ = 0;
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y - r.Y1) * stride + (x1 - r.X1);
    std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth + x1;
    for (int x = 0; x <= x2 - x1; ++x) {
      const std::uint8_t v = row[x];
      const std::uint8_t old = out[x];
      const std::uint8_t now = v == kKeepPixel ? old : static_cast<std::uint8_t>(v & 0x0F);
      differ |= static_cast<std::uint8_t>(old ^ now);
      out[x] = now;
    }
  }
  changed_ = changed_ || differ != 0;
}

void Graph::InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*path*/) {
  ResetState();
  pixels_.fill(0);
  changed_ = true;
  changed_rect_ = kWholeScreen;
  damage_.Add(kWholeScreen);
  // A second start while graphics are on keeps the display that is already open.
  if (!open_) open_ = display_.Open();
  if (!open_) {
    result_ = grNotDetected;
    return;
  }
  result_ = grOk;
  driver = 9;  // VGA
  mode = 2;    // VGAHi, 640 x 480 x 16
}

std::int16_t Graph::GraphResult() {
  const std::int16_t result = result_;
  result_ = grOk;
  return result;
}

void Graph::CloseGraph() {
  if (!open_) return;
  display_.Close();
  open_ = false;
}

void Graph::SetBkColor(std::uint16_t colour) {
  if (colour >= 16 || colour == bk_color_) return;
  bk_color_ = colour;
  // Palette entry 0 changes the whole picture, and how selected figures look.
  changed_ = true;
  changed_rect_ = kWholeScreen;
  damage_.Add(kWholeScreen);
}

void Graph::GetAspectRatio(std::uint16_t& xasp, std::uint16_t& yasp) const {
  xasp = 10000;
  yasp = 10000;
}

// Pattern 0 (empty) fills with the background, colour number 0; every other pattern fills
// solid in the fill colour.
void Graph::SetFillStyle(std::uint16_t pattern, std::uint16_t colour) {
  fill_pattern_ = pattern;
  fill_color_ = colour;
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  const i64 left = std::max<i64>(i64{view_.X1} + std::min(x1, x2), clip_.X1);
  const i64 right = std::min<i64>(i64{view_.X1} + std::max(x1, x2), clip_.X2);
  const i64 top = std::max<i64>(i64{view_.Y1} + std::min(y1, y2), clip_.Y1);
  const i64 bottom = std::min<i64>(i64{view_.Y1} + std::max(y1, y2), clip_.Y2);
  if (left > right || top > bottom) return;
  Touched(left, top, right, bottom);
  const std::uint8_t colour = fill_pattern_ == 0 ? 0 : ColourIndex(fill_color_);
  for (i64 y = top; y <= bottom; ++y) {
    FillSpan(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right), colour);
  }
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  Touched(i64{view_.X1} + x1, i64{view_.Y1} + y1, i64{view_.X1} + x2, i64{view_.Y1} + y2);
  DrawLine(i64{view_.X1} + x1, i64{view_.Y1} + y1, i64{view_.X1} + x2, i64{view_.Y1} + y2,
           ColourIndex(pen_));
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  const i64 l = i64{view_.X1} + x1, t = i64{view_.Y1} + y1;
  const i64 r = i64{view_.X1} + x2, b = i64{view_.Y1} + y2;
  Touched(l, t, r, b);
  const std::uint8_t colour = ColourIndex(pen_);
  DrawLine(l, t, r, t, colour);
  DrawLine(r, t, r, b, colour);
  DrawLine(r, b, l, b, colour);
  DrawLine(l, b, l, t, colour);
}

void Graph::Circle(int x, int y, int radius) {
  const i64 cr = radius < 0 ? -i64{radius} : i64{radius};
  Touched(i64{view_.X1} + x - cr, i64{view_.Y1} + y - cr, i64{view_.X1} + x + cr,
          i64{view_.Y1} + y + cr);
  DrawEllipse(i64{view_.X1} + x, i64{view_.Y1} + y, 0, 0, false, radius, radius, ColourIndex(pen_));
}

void Graph::Ellipse(int x, int y, std::uint16_t start, std::uint16_t end, int xradius,
                    int yradius) {
  const i64 rx = xradius < 0 ? -i64{xradius} : i64{xradius};
  const i64 ry = yradius < 0 ? -i64{yradius} : i64{yradius};
  Touched(i64{view_.X1} + x - rx, i64{view_.Y1} + y - ry, i64{view_.X1} + x + rx,
          i64{view_.Y1} + y + ry);
  const raster::ArcAngles angles = raster::ReadAngles(start, end);
  DrawEllipse(i64{view_.X1} + x, i64{view_.Y1} + y, angles.From, angles.To, angles.SinglePoint,
              xradius, yradius, ColourIndex(pen_));
}

// Which path a line takes, first match wins. Every path lights the pixels of
// raster::LinePixels, the reference; the surface fuzzer and the pinned scenes
// (graph_pinned_test) cover every path besides the tests named.
// clang-format off
//   path                       when                            checked against the reference by
//   StoreVisibleLine (line.h)  both ends inside the clip       ClippingTest.FiguresWhollyInside...
//   RasteriseLine, StepLine    an end outside the clip         ClippingTest.AnyFigureWithAnyClip,
//                                                              LineTest.ClippedLinesLight...
//     after CutToBox           an end beyond 2^28 in x or y    LineTest.ExtremeCoordinatesStillDraw
// clang-format on
void Graph::DrawLine(i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour) {
  const auto inside = [&](i64 x, i64 y) {
    return x >= clip_.X1 && x <= clip_.X2 && y >= clip_.Y1 && y <= clip_.Y2;
  };
  if (inside(x1, y1) && inside(x2, y2)) {
    if (raster::StoreVisibleLine(pixels_.data(), x1, y1, x2, y2, colour, !changed_))
      changed_ = true;
    return;
  }
  raster::RasteriseLine(
      x1, y1, x2, y2, ToWindow(clip_.X1, clip_.Y1, clip_.X2, clip_.Y2),
      [&](i64 x, i64 y) { PutPixelClipped(static_cast<int>(x), static_cast<int>(y), colour); });
}

// Which path an ellipse or arc takes, first match wins. Every path lights the pixels of
// raster::EllipsePixels, the reference (RasteriseEllipse on a window holding all of it);
// the surface fuzzer and the pinned scenes (graph_pinned_test) cover every path besides the
// tests named.
// clang-format off
//   path                       when                                  checked by
//   StoreVisibleWholeEllipse   whole, radii 1..2^15, box inside      ClippingTest.FiguresWholly-
//     (small_ellipse.h)        the clip                              InsideLightTheListedPixels
//   StoreVisibleArc            an arc, otherwise the same            the same
//   StoreCutSmallEllipse       radii 1..2^10, box meets the clip     ClippingTest.AnyFigureWith-
//     (small_ellipse.h)        but is not inside it                  AnyClip..., EllipseTipsOn-
//                                                                    TheClipEdges
//   nothing                    the same, box misses the clip         the same
//   RasteriseEllipse           one point (equal angles), a zero      the reference itself;
//     (ellipse.h)              radius, or larger radii               CircleTest.MatchesTheMid-
//                                                                    pointCircle, EllipseTest.*,
//                                                                    ClippingTest.WideFlat...
// clang-format on
void Graph::DrawEllipse(i64 cx, i64 cy, int start, int end, bool single_point, i64 xradius,
                        i64 yradius, std::uint8_t colour) {
  const u64 a = raster::RadiusMagnitude(xradius), b = raster::RadiusMagnitude(yradius);
  const i64 sa = static_cast<i64>(a), sb = static_cast<i64>(b);
  if (!single_point && a >= 1 && b >= 1 && a <= raster::kSmallVisible &&
      b <= raster::kSmallVisible && cx - sa >= clip_.X1 && cx + sa <= clip_.X2 &&
      cy - sb >= clip_.Y1 && cy + sb <= clip_.Y2) {
    std::uint8_t* const centre = pixels_.data() + cy * raster::kStride + cx;
    if (start == end ? raster::StoreVisibleWholeEllipse(centre, sa, sb, colour, !changed_)
                     : raster::StoreVisibleArc(centre, start, end, a, b, colour, !changed_))
      changed_ = true;
    return;
  }
  const raster::Window clip = ToWindow(clip_.X1, clip_.Y1, clip_.X2, clip_.Y2);
  if (!single_point && a >= 1 && b >= 1 && a <= raster::kSmallCut && b <= raster::kSmallCut) {
    // Every point lies within the ellipse's box.
    if (cx + sa < clip.X1 || cx - sa > clip.X2 || cy + sb < clip.Y1 || cy - sb > clip.Y2) return;
    if (raster::StoreCutSmallEllipse(pixels_.data(), cx, cy, start, end, a, b, clip, colour,
                                     !changed_))
      changed_ = true;
    return;
  }
  raster::RasteriseEllipse<false>(
      cx, cy, start, end, single_point, xradius, yradius, clip,
      [&](i64 x, i64 y) { PutPixelClipped(static_cast<int>(x), static_cast<int>(y), colour); });
}

void Graph::SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  // A port that is empty or leaves the screen is refused and the current one kept.
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) return;
  view_ = ViewPortType{x1, y1, x2, y2, clip};
  UpdateClip();
}

void Graph::ClearViewPort() {
  Touched(view_.X1, view_.Y1, view_.X2, view_.Y2);
  for (int y = view_.Y1; y <= view_.Y2; ++y) FillSpan(y, view_.X1, view_.X2, 0);
}

void Graph::OutTextXY(int x, int y, std::string_view text) {
  const i64 left = i64{view_.X1} + x, top = i64{view_.Y1} + y;
  const i64 row0 = std::max<i64>(top, clip_.Y1), row1 = std::min<i64>(top + 7, clip_.Y2);
  if (row0 > row1 || text.empty()) return;
  Touched(left, row0, left + 8 * static_cast<i64>(text.size()) - 1, row1);
  // Only the characters whose cells reach into the clip rectangle are looked at.
  const i64 first = std::max<i64>(0, CeilDiv(clip_.X1 - left - 7, 8));
  const i64 last = std::min<i64>(static_cast<i64>(text.size()) - 1, FloorDiv(clip_.X2 - left, 8));
  const std::uint8_t colour = ColourIndex(pen_);
  for (i64 i = first; i <= last; ++i) {
    const auto& glyph = Glyph8x8(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    const i64 cell = left + 8 * i;
    for (i64 row = row0; row <= row1; ++row) {
      const std::uint8_t bits = glyph[static_cast<std::size_t>(row - top)];
      for (int column = 0; column < 8; ++column) {
        // Cells reach at most 7 pixels past the clip rectangle, so the column fits an int;
        // PutPixelClipped cuts it.
        if ((bits & (0x80 >> column)) != 0) {
          PutPixelClipped(static_cast<int>(cell + column), static_cast<int>(row), colour);
        }
      }
    }
  }
}

std::uint8_t Graph::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

Palette Graph::ShownPalette() const {
  Palette shown = VgaPalette();
  shown[0] = VgaPalette()[bk_color_];
  return shown;
}

bool Graph::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  changed_rect_ = ScreenRect{};
  return changed;
}

// The mark is set only when a stored number really changes, so redrawing an unchanged
// scene leaves nothing to present.
void Graph::PutPixelClipped(int x, int y, std::uint8_t colour) {
  if (x < clip_.X1 || x > clip_.X2 || y < clip_.Y1 || y > clip_.Y2) return;
  std::uint8_t& pixel =
      pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
  changed_ = changed_ || pixel != colour;
  pixel = colour;
}

void Graph::FillSpan(int y, int x1, int x2, std::uint8_t colour) {
  std::uint8_t* const begin = pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth + x1;
  std::uint8_t* const end = begin + (x2 - x1 + 1);
  if (!changed_)
    changed_ = std::find_if(begin, end, [&](std::uint8_t p) { return p != colour; }) != end;
  std::memset(begin, colour, static_cast<std::size_t>(end - begin));
}

void Graph::CopyStateFrom(const Graph& other) {
  // Every member but display_; all of it shows as changed to whoever shows it next.
  static_cast<GraphState&>(*this) = other;
  changed_ = true;
  changed_rect_ = kWholeScreen;
}

}  // namespace figedit
