#include "geometry/hit_test.h"

#include <algorithm>
#include <cmath>

namespace figedit {

namespace {

// Strictly between the two bounds, whichever order they come in.
bool Between(double lo, double v, double hi) {
  return lo < v && v < hi;
}

}  // namespace

bool InBox(double X, double Y, double W, double H, double PX, double PY) {
  const bool horizontal = W > 0 ? Between(X - HitTolerance, PX, X + W + HitTolerance)
                                : Between(X + W - HitTolerance, PX, X + HitTolerance);
  if (!horizontal) return false;
  return H > 0 ? Between(Y - HitTolerance, PY, Y + H + HitTolerance)
               : Between(Y + H - HitTolerance, PY, Y + HitTolerance);
}

bool NearLine(double X, double Y, double W, double H, double PX, double PY) {
  if (!InBox(X, Y, W, H, PX, PY)) return false;
  // The segment's y at the pointer's x and its x at the pointer's y. An axis-parallel
  // segment has no such estimate along the other axis; -1 stands in for it and is compared
  // like any other value, which is the editor's long-standing behaviour.
  const double yl = W == 0 ? -1.0 : Y + (H / W) * (PX - X);
  const double xl = H == 0 ? -1.0 : X + (W / H) * (PY - Y);
  return std::fabs(yl - PY) < HitTolerance || std::fabs(xl - PX) < HitTolerance;
}

bool NearRect(double X, double Y, double W, double H, double PX, double PY) {
  return NearLine(X, Y, W, 0, PX, PY)              // top
         || NearLine(X + W, Y, 0, H, PX, PY)       // right
         || NearLine(X + W, Y + H, -W, 0, PX, PY)  // bottom
         || NearLine(X, Y + H, 0, -H, PX, PY);     // left
}

// The distance is a correctly rounded root of the exact squared distance (IEEE square roots
// are correctly rounded on every machine, std::hypot is not): for the whole numbers the
// editor passes, the test is then the exact one, and alike everywhere.
bool NearCircle(double CX, double CY, double R, double PX, double PY) {
  const double dx = CX - PX, dy = CY - PY;
  return std::fabs(std::sqrt(dx * dx + dy * dy) - R) < HitTolerance;
}

bool NearEllipse(double X, double Y, double XR, double YR, double PX, double PY) {
  // Size mode can bring a radius to zero; the ellipse has then collapsed onto its other
  // axis (or onto its centre), and the test is the distance to that segment. The segment
  // is parallel to an axis, so its point nearest to the pointer is the pointer moved into
  // its box; the squared distance is exact for whole numbers, and so is the test.
  if (XR == 0 || YR == 0) {
    const double xr = std::fabs(XR);
    const double yr = std::fabs(YR);
    const double ex = PX - std::clamp(PX, X - xr, X + xr);
    const double ey = PY - std::clamp(PY, Y - yr, Y + yr);
    return ex * ex + ey * ey < HitTolerance * HitTolerance;
  }
  const double a = (PX - X) / XR;
  const double b = (PY - Y) / YR;
  if (!(std::fabs(a) < 1 && std::fabs(b) < 1)) return false;
  const double c = std::sqrt(1 - a * a) * YR;  // the outline's vertical offset at PX
  const double d = std::sqrt(1 - b * b) * XR;  // its horizontal offset at PY
  return std::fabs(Y + c - PY) < HitTolerance || std::fabs(Y - c - PY) < HitTolerance ||
         std::fabs(X + d - PX) < HitTolerance || std::fabs(X - d - PX) < HitTolerance;
}

}  // namespace figedit
