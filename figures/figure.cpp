#include "figures/figure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "geometry/hit_test.h"

namespace figedit {

namespace {

// Sums are computed in int and cut to 16 bits, which C++20 defines as wrapping.
std::int16_t Wrap16(int v) {
  return static_cast<std::int16_t>(v);
}
std::uint16_t WrapU16(int v) {
  return static_cast<std::uint16_t>(v);
}

// The mode's name, from static storage.
constexpr std::string_view ModeName(std::uint8_t mode) {
  switch (mode) {
    case kColorMode:
      return "Color";
    case kMoveMode:
      return "Move";
    case kSizeMode:
      return "Size";
    case kAuxMode:
      return "Aux";
    default:
      return "";
  }
}

constexpr std::size_t kLongestModeName = 5;
static_assert(ModeName(kColorMode).size() <= kLongestModeName &&
              ModeName(kMoveMode).size() <= kLongestModeName &&
              ModeName(kSizeMode).size() <= kLongestModeName &&
              ModeName(kAuxMode).size() <= kLongestModeName);

// The box of a line's or rectangle's corners. The sums are the ones Draw passes on, in int:
// no wrap-around here.
ScreenRect CornerBox(const Figure& f) {
  const int x = f.X, y = f.Y, w = f.W, h = f.H;
  return {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

// The box of a curve about (x, y) with radii taken as magnitudes.
ScreenRect CentreBox(int x, int y, int xradius, int yradius) {
  const int a = std::abs(xradius), b = std::abs(yradius);
  return {x - a, y - b, x + a, y + b};
}

// Whether the ellipse about (x, y) with radii a and b (magnitudes) may light a pixel of q, a
// part of its box.
bool EllipseMayReach(int x, int y, double a, double b, const ScreenRect& q) {
  // A flattened ellipse is a segment along its box, which the box already bounds.
  if (a == 0 || b == 0) return true;
  // (x/a)^2 + (y/b)^2 over q widened by two pixels, offsets from the centre: the curve,
  // where it is 1, passes through the widened q only if its least value there is at most 1
  // and its greatest at least 1.
  const double x1 = q.X1 - 2.0 - x, x2 = q.X2 + 2.0 - x;
  const double y1 = q.Y1 - 2.0 - y, y2 = q.Y2 + 2.0 - y;
  const double nx = x1 > 0 ? x1 : (x2 < 0 ? x2 : 0.0);
  const double ny = y1 > 0 ? y1 : (y2 < 0 ? y2 : 0.0);
  const double fx = std::max(std::abs(x1), std::abs(x2));
  const double fy = std::max(std::abs(y1), std::abs(y2));
  const double least = (nx / a) * (nx / a) + (ny / b) * (ny / b);
  const double most = (fx / a) * (fx / a) + (fy / b) * (fy / b);
  return least <= 1.0 && most >= 1.0;
}

}  // namespace

std::string ModifTypeName(std::uint8_t mode) {
  return std::string(ModeName(mode));
}

Figure::Figure(std::int16_t x, std::int16_t y, std::int16_t size, std::uint16_t colour)
    : X(x), Y(y), W(size), H(size), Color(colour) {}

DrawState Figure::State() const {
  return DrawState{X, Y, W, H, Color, 0, 0, Kind(), ModifType, Selected};
}

void Figure::SetDrawColor(Graph& g, std::uint16_t colour) {
  // A selected figure shows white, except in Color mode where the user needs to see the
  // colour being changed; erasing (the background colour) is never turned white.
  const bool white = Selected && colour != g.GetBkColor() && ModifType != kColorMode;
  g.SetColor(white ? kWhite : colour);
}

void Figure::Modify(Graph& g, std::int16_t dx, std::int16_t dy) {
  Hide(g);
  switch (ModifType) {
    case kColorMode:
      if (dx > 0) Color = WrapU16(Color + 1);
      if (dx < 0) Color = WrapU16(Color - 1);
      break;
    case kMoveMode:
      X = Wrap16(X + dx);
      Y = Wrap16(Y + dy);
      break;
    case kSizeMode:
      W = Wrap16(W + dx);
      H = Wrap16(H + dy);
      break;
    default:
      break;
  }
  Show(g);
}

void Figure::SetModifType(Graph& g, std::uint8_t mode) {
  ModifType = mode;
  // Built in a buffer of its own: writing the status line must work when memory has run out.
  constexpr std::string_view kPrefix = "ModifType - ";
  const std::string_view name = ModeName(mode);
  char text[kPrefix.size() + kLongestModeName];
  std::memcpy(text, kPrefix.data(), kPrefix.size());
  std::memcpy(text + kPrefix.size(), name.data(), name.size());
  g.SetColor(kWhite);
  g.SetViewPort(kStatusLine.X1, kStatusLine.Y1, kStatusLine.X2, kStatusLine.Y2, true);
  g.ClearViewPort();
  g.OutTextXY(0, 0, std::string_view(text, kPrefix.size() + name.size()));
  g.SetViewPort(0, 0, g.GetMaxX(), g.GetMaxY(), true);
}

void Figure::NextModifType(Graph& g) {
  SetModifType(g, ModifType < MaxModifType ? static_cast<std::uint8_t>(ModifType + 1) : kColorMode);
  Hide(g);
  Show(g);
}

void Figure::SetSelected(Graph& g, bool selected) {
  Selected = selected;
  if (selected) SetModifType(g, kMoveMode);
  Hide(g);
  Show(g);
}

void LineFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Line(X, Y, X + W, Y + H);
}

ScreenRect LineFigure::Box() const {
  return CornerBox(*this);
}

bool LineFigure::MayReach(const ScreenRect& r) const {
  const ScreenRect q = Intersection(Box(), r);
  if (q.Empty()) return false;
  // Every pixel lies within half a pixel of the exact line along its minor axis: the line
  // must pass through q widened by one pixel, so not all its corners lie on one side.
  const std::int64_t dx = W, dy = H;
  const auto side = [&](std::int64_t px, std::int64_t py) {
    const std::int64_t v = dx * (py - Y) - dy * (px - X);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  const int s1 = side(q.X1 - 1, q.Y1 - 1), s2 = side(q.X2 + 1, q.Y1 - 1);
  const int s3 = side(q.X1 - 1, q.Y2 + 1), s4 = side(q.X2 + 1, q.Y2 + 1);
  return !((s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0) || (s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0));
}

bool LineFigure::Hits(std::int16_t mx, std::int16_t my, double) const {
  return NearLine(X, Y, W, H, mx, my);
}

void RectFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Rectangle(X, Y, X + W, Y + H);
}

ScreenRect RectFigure::Box() const {
  return CornerBox(*this);
}

bool RectFigure::MayReach(const ScreenRect& r) const {
  const ScreenRect box = Box();
  const ScreenRect q = Intersection(box, r);
  if (q.Empty()) return false;
  // The outline runs along the box's edges: it misses r only when r lies strictly inside.
  return !(q.X1 > box.X1 && q.X2 < box.X2 && q.Y1 > box.Y1 && q.Y2 < box.Y2);
}

bool RectFigure::Hits(std::int16_t mx, std::int16_t my, double) const {
  return NearRect(X, Y, W, H, mx, my);
}

void CircleFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Circle(X, Y, W);
}

ScreenRect CircleFigure::Box() const {
  return CentreBox(X, Y, W, W);
}

bool CircleFigure::MayReach(const ScreenRect& r) const {
  const ScreenRect q = Intersection(Box(), r);
  if (q.Empty()) return false;
  const double a = std::abs(static_cast<double>(W));
  return EllipseMayReach(X, Y, a, a, q);
}

bool CircleFigure::Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const {
  return NearCircle(X, Y, W, mx * aspect_factor, my);
}

EllipseFigure::EllipseFigure(std::int16_t x, std::int16_t y, std::int16_t size,
                             std::uint16_t colour)
    : Figure(x, y, size, colour) {
  StartAngle = 0;
  EndAngle = 180;
  W = Wrap16(size + 20);
  MaxModifType = kAuxMode;
}

void EllipseFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Ellipse(X, Y, StartAngle, EndAngle, W, H);
}

ScreenRect EllipseFigure::Box() const {
  return CentreBox(X, Y, W, H);
}

bool EllipseFigure::MayReach(const ScreenRect& r) const {
  const ScreenRect q = Intersection(Box(), r);
  if (q.Empty()) return false;
  return EllipseMayReach(X, Y, std::abs(static_cast<double>(W)), std::abs(static_cast<double>(H)),
                         q);
}

bool EllipseFigure::Hits(std::int16_t mx, std::int16_t my, double) const {
  return NearEllipse(X, Y, W, H, mx, my);
}

DrawState EllipseFigure::State() const {
  DrawState s = Figure::State();
  s.Start = StartAngle;
  s.End = EndAngle;
  return s;
}

void EllipseFigure::Modify(Graph& g, std::int16_t dx, std::int16_t dy) {
  Hide(g);
  if (ModifType == kAuxMode) {
    StartAngle = WrapU16(StartAngle + dx);
    EndAngle = WrapU16(EndAngle + dy);
  }
  // The base erases again (now the turned arc), changes nothing in Aux mode, and shows.
  Figure::Modify(g, dx, dy);
}

namespace {

// new(std::nothrow): running out of memory gives null, which the list reports as a failed Add
// rather than ending the program.
template <typename Kind>
std::unique_ptr<Figure> Make(std::int16_t x, std::int16_t y, std::int16_t size,
                             std::uint16_t colour) {
  return std::unique_ptr<Figure>(new (std::nothrow) Kind(x, y, size, colour));
}

}  // namespace

const FigureKind kFigureKinds[4] = {
    {kLineKind, "line", kSizeMode, &Make<LineFigure>},
    {kRectKind, "rectangle", kSizeMode, &Make<RectFigure>},
    {kCircleKind, "circle", kSizeMode, &Make<CircleFigure>},
    {kEllipseKind, "elliptical arc", kAuxMode, &Make<EllipseFigure>},
};

const FigureKind* FindFigureKind(std::uint8_t code) {
  for (const FigureKind& kind : kFigureKinds) {
    if (kind.Code == code) return &kind;
  }
  return nullptr;
}

std::unique_ptr<Figure> MakeFigure(std::uint8_t kind, std::int16_t x, std::int16_t y,
                                   std::int16_t size, std::uint16_t colour) {
  const FigureKind* found = FindFigureKind(kind);
  return found != nullptr ? found->Make(x, y, size, colour) : nullptr;
}

}  // namespace figedit
