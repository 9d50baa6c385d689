#include "figures/figure.h"

#include <cstring>
#include <new>
#include <string_view>

namespace figedit {

namespace {

constexpr std::uint16_t kWhite = 15;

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

}  // namespace

std::string ModifTypeName(std::uint8_t mode) {
  return std::string(ModeName(mode));
}

Figure::Figure(std::int16_t x, std::int16_t y, std::int16_t size, std::uint16_t colour)
    : X(x), Y(y), W(size), H(size), Color(colour) {}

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

void RectFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Rectangle(X, Y, X + W, Y + H);
}

void CircleFigure::Draw(Graph& g, std::uint16_t colour) {
  SetDrawColor(g, colour);
  g.Circle(X, Y, W);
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

void EllipseFigure::Modify(Graph& g, std::int16_t dx, std::int16_t dy) {
  Hide(g);
  if (ModifType == kAuxMode) {
    StartAngle = WrapU16(StartAngle + dx);
    EndAngle = WrapU16(EndAngle + dy);
  }
  // The base erases again (now the turned arc), changes nothing in Aux mode, and shows.
  Figure::Modify(g, dx, dy);
}

std::unique_ptr<Figure> MakeFigure(std::uint8_t kind, std::int16_t x, std::int16_t y,
                                   std::int16_t size, std::uint16_t colour) {
  // new(std::nothrow): running out of memory gives null, which the list reports as a
  // failed Add rather than ending the program.
  switch (kind) {
    case kLineKind:
      return std::unique_ptr<Figure>(new (std::nothrow) LineFigure(x, y, size, colour));
    case kRectKind:
      return std::unique_ptr<Figure>(new (std::nothrow) RectFigure(x, y, size, colour));
    case kCircleKind:
      return std::unique_ptr<Figure>(new (std::nothrow) CircleFigure(x, y, size, colour));
    case kEllipseKind:
      return std::unique_ptr<Figure>(new (std::nothrow) EllipseFigure(x, y, size, colour));
    default:
      return nullptr;
  }
}

}  // namespace figedit
