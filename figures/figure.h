// The editor's drawable objects: lines, rectangles, circles and elliptical arcs. Each draws
// and erases itself on the surface, shows white when selected, and applies an offset
// according to its modification mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graph.h"

namespace figedit {

// Kind codes: what Kind answers and the list's Add takes.
inline constexpr std::uint8_t kLineKind = 1;
inline constexpr std::uint8_t kRectKind = 2;
inline constexpr std::uint8_t kCircleKind = 3;
inline constexpr std::uint8_t kEllipseKind = 4;

// The status line: the port at the bottom left that shows the mode set last.
inline constexpr ScreenRect kStatusLine{10, 450, 210, 470};

// Modification modes.
inline constexpr std::uint8_t kColorMode = 1;
inline constexpr std::uint8_t kMoveMode = 2;
inline constexpr std::uint8_t kSizeMode = 3;
inline constexpr std::uint8_t kAuxMode = 4;

// "Color", "Move", "Size" or "Aux"; empty for any other code.
std::string ModifTypeName(std::uint8_t mode);

// What a figure's drawing depends on besides the surface's background colour: two figures
// of equal states draw the same pixels. Angles are 0 for the kinds without them.
struct DrawState {
  std::int16_t X, Y, W, H;
  std::uint16_t Color, Start, End;
  std::uint8_t Kind, Mode;
  bool Selected;
  friend bool operator==(const DrawState&, const DrawState&) = default;
};

class Figure {
 public:
  // Init: unselected, in Move mode, not drawn.
  Figure(std::int16_t x, std::int16_t y, std::int16_t size, std::uint16_t colour);
  virtual ~Figure() = default;
  Figure& operator=(const Figure&) = delete;

  // Draws the shape in the pen SetDrawColor chooses for the colour.
  virtual void Draw(Graph& g, std::uint16_t colour) = 0;
  // Applies an offset according to ModifType: Hide, change, Show.
  virtual void Modify(Graph& g, std::int16_t dx, std::int16_t dy);

  // What each kind answers for itself, so that no caller decides by the kind.
  // The kind code, 1 to 4.
  virtual std::uint8_t Kind() const = 0;
  // The pixels it can draw on, in screen coordinates (not cut to the screen): the box of a
  // line's or rectangle's corners, of a circle's or arc's centre plus and minus its radii
  // taken as magnitudes. The hit tests only find a pointer inside this box widened by their
  // tolerance.
  virtual ScreenRect Box() const = 0;
  // False only where its outline certainly lights no pixel of r (screen coordinates): r
  // lies inside a rectangle's outline, or the exact line or ellipse passes more than a pixel
  // and a half from it. The surface lights the pixels of lines and curves within that
  // distance of the exact shape; arcs are taken as their whole ellipse.
  virtual bool MayReach(const ScreenRect& r) const = 0;
  // Whether a press at (mx, my) is near its outline, as the hit test of its kind decides.
  // A circle's test takes the pointer's x scaled by the mode's aspect factor.
  virtual bool Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const = 0;
  // What its drawing depends on now.
  virtual DrawState State() const;
  // A copy of the figure in its present state, not drawn anywhere.
  virtual std::unique_ptr<Figure> Clone() const = 0;
  // Its SVG element, drawn in `pen` (an SVG colour), at its exact coordinates; where the
  // picture lights pixels an SVG shape of no size would not show, those pixels as squares.
  virtual std::string Svg(const std::string& pen) const = 0;

  void SetDrawColor(Graph& g, std::uint16_t colour);
  void Show(Graph& g) { Draw(g, Color); }
  // Draws over the figure in the background colour.
  void Hide(Graph& g) { Draw(g, g.GetBkColor()); }
  // Sets the mode and writes it on the status line.
  void SetModifType(Graph& g, std::uint8_t mode);
  void NextModifType(Graph& g);
  void SetSelected(Graph& g, bool selected);

 protected:
  // For Clone only: figures are not copied by accident.
  Figure(const Figure&) = default;

 public:
  // Fields, wrapping at 16 bits as the figure is changed.
  std::int16_t X;
  std::int16_t Y;
  std::int16_t W;
  std::int16_t H;
  std::uint16_t Color;
  bool Selected = false;
  std::uint8_t ModifType = kMoveMode;
  std::uint8_t MaxModifType = kSizeMode;
};

class LineFigure final : public Figure {
 public:
  using Figure::Figure;
  std::string Svg(const std::string& pen) const override;
  std::unique_ptr<Figure> Clone() const override {
    return std::unique_ptr<Figure>(new LineFigure(*this));
  }
  void Draw(Graph& g, std::uint16_t colour) override;
  std::uint8_t Kind() const override { return kLineKind; }
  ScreenRect Box() const override;
  bool MayReach(const ScreenRect& r) const override;
  bool Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const override;
};

class RectFigure final : public Figure {
 public:
  using Figure::Figure;
  std::string Svg(const std::string& pen) const override;
  std::unique_ptr<Figure> Clone() const override {
    return std::unique_ptr<Figure>(new RectFigure(*this));
  }
  void Draw(Graph& g, std::uint16_t colour) override;
  std::uint8_t Kind() const override { return kRectKind; }
  ScreenRect Box() const override;
  bool MayReach(const ScreenRect& r) const override;
  bool Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const override;
};

class CircleFigure final : public Figure {
 public:
  using Figure::Figure;
  std::string Svg(const std::string& pen) const override;
  std::unique_ptr<Figure> Clone() const override {
    return std::unique_ptr<Figure>(new CircleFigure(*this));
  }
  void Draw(Graph& g, std::uint16_t colour) override;
  std::uint8_t Kind() const override { return kCircleKind; }
  ScreenRect Box() const override;
  bool MayReach(const ScreenRect& r) const override;
  bool Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const override;
};

class EllipseFigure final : public Figure {
 public:
  // The upper half of an ellipse whose x radius is 20 more than its y radius.
  EllipseFigure(std::int16_t x, std::int16_t y, std::int16_t size, std::uint16_t colour);
  void Draw(Graph& g, std::uint16_t colour) override;
  // In Aux mode turns the start angle by dx and the end angle by dy.
  void Modify(Graph& g, std::int16_t dx, std::int16_t dy) override;
  std::uint8_t Kind() const override { return kEllipseKind; }
  ScreenRect Box() const override;
  bool MayReach(const ScreenRect& r) const override;
  bool Hits(std::int16_t mx, std::int16_t my, double aspect_factor) const override;
  DrawState State() const override;
  std::unique_ptr<Figure> Clone() const override {
    return std::unique_ptr<Figure>(new EllipseFigure(*this));
  }
  std::string Svg(const std::string& pen) const override;

  std::uint16_t StartAngle = 0;
  std::uint16_t EndAngle = 180;
};

// The kinds of figure, each with what everyone else needs to know of it: its code, its name
// and how to make one. A new kind is a new row here and its class.
struct FigureKind {
  std::uint8_t Code;
  const char* Name;
  std::uint8_t MaxModifType;  // its highest mode
  // A new figure, or null when memory runs out.
  std::unique_ptr<Figure> (*Make)(std::int16_t x, std::int16_t y, std::int16_t size,
                                  std::uint16_t colour);
};
extern const FigureKind kFigureKinds[4];
// The row of a kind code; null for a code of no kind.
const FigureKind* FindFigureKind(std::uint8_t code);

// A new figure of the kind code (1 to 4); null for any other code or when memory runs out.
std::unique_ptr<Figure> MakeFigure(std::uint8_t kind, std::int16_t x, std::int16_t y,
                                   std::int16_t size, std::uint16_t colour);

}  // namespace figedit
