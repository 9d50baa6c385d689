// Whether a pointer position is close enough to a figure's outline, or to a screen box, to
// count as a click on it. All arithmetic is in floating point, with the operations IEEE 754
// rounds correctly (no library functions, whose results differ between machines), so a
// click picks the same figure everywhere; a distance of exactly the tolerance is a miss.
#pragma once

namespace figedit {

inline constexpr double HitTolerance = 6.0;

// Within the box spanned by (X, Y) and (X + W, Y + H), widened by the tolerance.
bool InBox(double X, double Y, double W, double H, double PX, double PY);
// Near the segment from (X, Y) to (X + W, Y + H).
bool NearLine(double X, double Y, double W, double H, double PX, double PY);
// Near the outline of the rectangle with corners (X, Y) and (X + W, Y + H).
bool NearRect(double X, double Y, double W, double H, double PX, double PY);
// Near the circle of radius R about (CX, CY).
bool NearCircle(double CX, double CY, double R, double PX, double PY);
// Near the ellipse with centre (X, Y) and radii XR, YR.
bool NearEllipse(double X, double Y, double XR, double YR, double PX, double PY);

}  // namespace figedit
