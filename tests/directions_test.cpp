// The directions arcs are drawn with: every one of the 360 is the double nearest the exact
// cosine and sine at the angle's argument, worked out here with 256-bit fixed-point series
// instead of the machine's library, so the table, and with it every arc's pixels, is the same
// on every machine. The library's own values are compared too: where they differ (by an ulp,
// on some libraries), the exact value is the one the table holds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/raster/directions.h"

namespace figedit {
namespace {

using raster::Direction;

// An unsigned fixed-point number: kLimbs 32-bit limbs, least significant first, the last one
// the whole part; the rest are 256 bits of fraction. Operations truncate.
constexpr int kFraction = 8;
constexpr int kLimbs = kFraction + 1;
using Fixed = std::array<std::uint32_t, kLimbs>;

Fixed Add(const Fixed& a, const Fixed& b) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < kLimbs; ++i) {
    carry += std::uint64_t{a[i]} + b[i];
    r[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  return r;
}

Fixed Sub(const Fixed& a, const Fixed& b) {  // a >= b
  Fixed r{};
  std::int64_t borrow = 0;
  for (int i = 0; i < kLimbs; ++i) {
    std::int64_t d = std::int64_t{a[i]} - b[i] - borrow;
    borrow = d < 0 ? 1 : 0;
    r[i] = static_cast<std::uint32_t>(d + (borrow << 32));
  }
  return r;
}

Fixed Mul(const Fixed& a, const Fixed& b) {
  std::array<std::uint64_t, 2 * kLimbs + 1> wide{};
  for (int i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < kLimbs; ++j) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + wide[i + j] + carry;
      wide[i + j] = t & 0xFFFFFFFFu;
      carry = t >> 32;
    }
    wide[i + kLimbs] += carry;
  }
  Fixed r{};
  for (int i = 0; i < kLimbs; ++i) r[i] = static_cast<std::uint32_t>(wide[i + kFraction]);
  return r;
}

Fixed Div(const Fixed& a, std::uint32_t d) {
  Fixed r{};
  std::uint64_t rest = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    const std::uint64_t cur = (rest << 32) | a[i];
    r[i] = static_cast<std::uint32_t>(cur / d);
    rest = cur % d;
  }
  return r;
}

bool IsZero(const Fixed& a) {
  for (const std::uint32_t limb : a)
    if (limb != 0) return false;
  return true;
}

// A double in [0, 2) whose bits all fit in the fraction: exactly.
Fixed FromDouble(double x) {
  int exponent = 0;
  const double mantissa = std::frexp(x, &exponent);  // x = mantissa * 2^exponent
  const auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  const int shift = 32 * kFraction + exponent - 53;  // bit position of m's lowest bit
  EXPECT_GE(shift, 0);
  Fixed r{};
  for (int bit = 0; bit < 53; ++bit)
    if ((m >> bit) & 1u) r[(shift + bit) / 32] |= std::uint32_t{1} << ((shift + bit) % 32);
  return r;
}

// The double nearest to a, for 0 < a < 2, given that a is within `error` units of the last
// fixed-point bit of the true value: the true value must not be that close to a midpoint
// between two doubles, or the rounding could not be decided (it never is here).
double Nearest(const Fixed& a, int error) {
  int top = kLimbs * 32 - 1;
  const auto bit = [&](int i) { return (a[i / 32] >> (i % 32)) & 1u; };
  while (top >= 0 && bit(top) == 0) --top;
  const int low = top - 52;  // the lowest bit the double keeps
  std::uint64_t m = 0;
  for (int i = top; i >= low; --i) m = (m << 1) | bit(i);
  // The bits below `low`, compared with half a unit of the double's last place; only their
  // top 62 matter next to an error of a few units.
  std::uint64_t rest = 0;
  for (int i = low - 1; i >= low - 62; --i) rest = (rest << 1) | (i >= 0 ? bit(i) : 0u);
  const std::uint64_t half = std::uint64_t{1} << 61;
  // With low >= 62, an error below 2^10 fixed-point units is below 2^10 units of rest.
  const std::uint64_t margin = std::uint64_t{1} << 20;
  EXPECT_GE(low, 62);
  EXPECT_LT(error, 1 << 10);
  EXPECT_TRUE(rest > half + margin || rest + margin < half) << "too close to a midpoint";
  if (rest > half) ++m;
  return std::ldexp(static_cast<double>(m), low - 32 * kFraction);
}

struct Exact {
  double Cos;
  double Sin;
};

// Taylor series of cos and sin at x (0 <= x < 1): each term from the previous one by x^2 and
// two small divisions; positive and negative terms summed apart.
Exact CosSin(double x) {
  const Fixed fx = FromDouble(x);
  const Fixed x2 = Mul(fx, fx);
  Fixed one{};
  one[kFraction] = 1;
  Fixed cos_pos = one, cos_neg{}, sin_pos = fx, sin_neg{};
  Fixed cos_term = one, sin_term = fx;
  int operations = 0;
  for (std::uint32_t n = 1; !IsZero(cos_term) || !IsZero(sin_term); ++n) {
    cos_term = Div(Div(Mul(cos_term, x2), 2 * n - 1), 2 * n);
    sin_term = Div(Div(Mul(sin_term, x2), 2 * n), 2 * n + 1);
    Fixed& cos_sum = n % 2 == 1 ? cos_neg : cos_pos;
    Fixed& sin_sum = n % 2 == 1 ? sin_neg : sin_pos;
    cos_sum = Add(cos_sum, cos_term);
    sin_sum = Add(sin_sum, sin_term);
    operations += 4;
  }
  // Each truncation loses under one unit; the series' tails are below a unit too.
  return {Nearest(Sub(cos_pos, cos_neg), operations + 2),
          Nearest(Sub(sin_pos, sin_neg), operations + 2)};
}

// The directions as arcs took them before the table: from the machine's library.
Direction LibraryDirection(int degrees) {
  constexpr double kPi = 3.14159265358979323846;
  const int rest = degrees % 90;
  double c = 1.0, s = 0.0;
  if (rest > 0 && rest < 45) {
    c = std::cos(rest * kPi / 180.0);
    s = std::sin(rest * kPi / 180.0);
  } else if (rest == 45) {
    c = s = std::sqrt(0.5);
  } else if (rest > 45) {
    c = std::sin((90 - rest) * kPi / 180.0);
    s = std::cos((90 - rest) * kPi / 180.0);
  }
  for (int quarter = degrees / 90; quarter > 0; --quarter) {
    const double turned = -s;
    s = c;
    c = turned;
  }
  return {c, s};
}

// A double's bits in hex, then its value, so distinct doubles never print alike.
std::string Hex(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%016llx (%.17g)", static_cast<unsigned long long>(bits), v);
  return text;
}

// The series itself, on values computed elsewhere with 300-bit arithmetic.
TEST(DirectionsTest, TheExactSeriesGivesKnownValues) {
  EXPECT_EQ(Hex(CosSin(0x1p-60).Cos), Hex(1.0));
  EXPECT_EQ(Hex(CosSin(0x1p-60).Sin), Hex(0x1p-60));
  EXPECT_EQ(Hex(CosSin(1.0 - 0x1p-53).Cos), Hex(0x1.14a280fb5068cp-1));
  EXPECT_EQ(Hex(CosSin(1.0 - 0x1p-53).Sin), Hex(0x1.aed548f090cedp-1));
}

TEST(DirectionsTest, EveryDirectionIsTheExactValueAtItsArgument) {
  constexpr double kPi = 3.14159265358979323846;
  EXPECT_EQ(Hex(raster::kHalfRootTwo), Hex(std::sqrt(0.5)));  // IEEE roots are correctly rounded
  for (int k = 1; k <= 44; ++k) {
    const Exact e = CosSin(k * kPi / 180.0);
    EXPECT_EQ(Hex(raster::kFirstOctant[k].X), Hex(e.Cos)) << "cos " << k;
    EXPECT_EQ(Hex(raster::kFirstOctant[k].Y), Hex(e.Sin)) << "sin " << k;
  }
  // The other 315 follow exactly: the axes, the mirror about 45 degrees, quarter turns.
  const auto same = [](Direction a, Direction b) { return a.X == b.X && a.Y == b.Y; };
  for (int k = 0; k <= 44; ++k) {
    const Direction d = raster::UnitVector(k);
    ASSERT_TRUE(same(d, raster::kFirstOctant[k])) << k;
    ASSERT_TRUE(same(raster::UnitVector(90 - k), Direction{d.Y, d.X})) << 90 - k;
  }
  ASSERT_TRUE(same(raster::UnitVector(45), Direction{raster::kHalfRootTwo, raster::kHalfRootTwo}));
  for (int degrees = 90; degrees < 360; ++degrees) {
    const Direction before = raster::UnitVector(degrees - 90);
    ASSERT_TRUE(same(raster::UnitVector(degrees), Direction{-before.Y, before.X})) << degrees;
  }
  // Where the machine's sin and cos differ (by an ulp, on some libraries), the exact value is
  // the one drawn with; a correctly rounded library (glibc's) agrees at every degree.
  int library_differs = 0;
  for (int degrees = 0; degrees < 360; ++degrees)
    if (!same(LibraryDirection(degrees), raster::UnitVector(degrees))) ++library_differs;
  RecordProperty("library_differs", library_differs);
  if (library_differs != 0)
    std::printf("this machine's sin and cos miss the exact direction at %d of 360 degrees\n",
                library_differs);
}

}  // namespace
}  // namespace figedit
