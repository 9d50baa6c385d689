// The directions of whole degrees that arcs are drawn with, as constants, so an arc lights
// the same pixels on every machine whatever its sine and cosine return (libraries differ by
// an ulp here and there, and the pixels of an arc's ends and its filter depend on them).
#pragma once

#include <array>
#include <cstddef>

namespace figedit::raster {

struct Direction {
  double X;
  double Y;
};

// cos and sin of k degrees for k = 0 to 44: each the double nearest the exact value at the
// argument k * pi / 180 worked out in doubles (pi the double nearest it), which is what a
// correctly rounded library returns for it and what arcs were always drawn with. The tests
// check every entry against values computed exactly.
inline constexpr Direction kFirstOctant[45] = {
    {1.0, 0.0},                                    // 0
    {0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd1ep-6},  // 1
    {0x1.ffb0278bf0567p-1, 0x1.1de58c9f7dc27p-5},  // 2
    {0x1.ff4c5ed12e61dp-1, 0x1.acbc748efc90dp-5},  // 3
    {0x1.fec0b7170fff6p-1, 0x1.1db8f6d6a5128p-4},  // 4
    {0x1.fe0d3b41815a2p-1, 0x1.64fd6b8c28102p-4},  // 5
    {0x1.fd31f94f867c6p-1, 0x1.ac2609b3c576bp-4},  // 6
    {0x1.fc2f025a23e8bp-1, 0x1.f32d44c4f62d3p-4},  // 7
    {0x1.fb046a930947ap-1, 0x1.1d06c968d9e19p-3},  // 8
    {0x1.f9b24942fe45cp-1, 0x1.4060b67a85375p-3},  // 9
    {0x1.f838b8c811c17p-1, 0x1.63a1a7e0b7389p-3},  // 10
    {0x1.f697d6938b6c2p-1, 0x1.86c6ddd76624fp-3},  // 11
    {0x1.f4cfc327a0080p-1, 0x1.a9cd9ac4258f5p-3},  // 12
    {0x1.f2e0a214e870fp-1, 0x1.ccb3236cdc675p-3},  // 13
    {0x1.f0ca99f79ba25p-1, 0x1.ef74bf2e4b91dp-3},  // 14
    {0x1.ee8dd4748bf15p-1, 0x1.0907dc1930690p-2},  // 15
    {0x1.ec2a7e35e7b80p-1, 0x1.1a40add328e29p-2},  // 16
    {0x1.e9a0c6e7bdb1fp-1, 0x1.2b637cf83d5c8p-2},  // 17
    {0x1.e6f0e134454ffp-1, 0x1.3c6ef372fe94fp-2},  // 18
    {0x1.e41b02bfeb4cbp-1, 0x1.4d61bd000cddbp-2},  // 19
    {0x1.e11f642522d1cp-1, 0x1.5e3a8748a0bf5p-2},  // 20
    {0x1.ddfe40effb805p-1, 0x1.6ef801fced33cp-2},  // 21
    {0x1.dab7d7997cb58p-1, 0x1.7f98deee59681p-2},  // 22
    {0x1.d74c6982c666fp-1, 0x1.901bd2298ffaap-2},  // 23
    {0x1.d3bc3aeff7f95p-1, 0x1.a07f921061ad0p-2},  // 24
    {0x1.d0079302dd767p-1, 0x1.b0c2d77379853p-2},  // 25
    {0x1.cc2ebbb5638cap-1, 0x1.c0e45dabe05c8p-2},  // 26
    {0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44de00p-2},  // 27
    {0x1.c411b4f6d2708p-1, 0x1.e0bd274245079p-2},  // 28
    {0x1.bfce277d339c6p-1, 0x1.f071eedefa0edp-2},  // 29
    {0x1.bb67ae8584cabp-1, 0x1.fffffffffffffp-2},  // 30
    {0x1.b6dea1e76eadep-1, 0x1.07b3120fddf13p-1},  // 31
    {0x1.b2335c2cda945p-1, 0x1.0f5193eacdd2ap-1},  // 32
    {0x1.ad663a8ae2fdcp-1, 0x1.16daed770771dp-1},  // 33
    {0x1.a8779cda8eea4p-1, 0x1.1e4e88411fd13p-1},  // 34
    {0x1.a367e59158747p-1, 0x1.25abcf87c4978p-1},  // 35
    {0x1.9e3779b97f4a8p-1, 0x1.2cf2304755a5ep-1},  // 36
    {0x1.98e6c0ea27a14p-1, 0x1.342119455beb6p-1},  // 37
    {0x1.9376253f463d2p-1, 0x1.3b37fb1bdc938p-1},  // 38
    {0x1.8de613515a328p-1, 0x1.4236484487abdp-1},  // 39
    {0x1.8836fa2cf5039p-1, 0x1.491b7523c161cp-1},  // 40
    {0x1.82694b4a11c38p-1, 0x1.4fe6f81384fd3p-1},  // 41
    {0x1.7c7d7a833bec2p-1, 0x1.5698496e20bd8p-1},  // 42
    {0x1.7673fe0c86983p-1, 0x1.5d2ee398c9c2bp-1},  // 43
    {0x1.704d4e6a54d39p-1, 0x1.63aa430e07310p-1},  // 44
};

// sqrt(1/2), correctly rounded: the direction of 45 degrees on both axes.
inline constexpr double kHalfRootTwo = 0x1.6a09e667f3bcdp-1;

// The unit vector of a whole number of degrees (0 to 359), exact on the axes and symmetric
// about every multiple of 45 degrees, so mirrored arcs light mirrored pixels: the first
// octant's values, mirrored about 45 degrees and turned by quarter turns (exact steps).
constexpr Direction DirectionOf(int degrees) {
  const int rest = degrees % 90;
  Direction d = rest <= 44   ? kFirstOctant[rest]
                : rest == 45 ? Direction{kHalfRootTwo, kHalfRootTwo}
                             : Direction{kFirstOctant[90 - rest].Y, kFirstOctant[90 - rest].X};
  for (int quarter = degrees / 90; quarter > 0; --quarter) d = {-d.Y, d.X};
  return d;
}

// Every direction an arc can take: angles are read modulo 360.
inline constexpr std::array<Direction, 360> kDirections = [] {
  std::array<Direction, 360> t{};
  for (int degrees = 0; degrees < 360; ++degrees)
    t[static_cast<std::size_t>(degrees)] = DirectionOf(degrees);
  return t;
}();

inline Direction UnitVector(int degrees) {
  return kDirections[static_cast<std::size_t>(degrees)];
}

}  // namespace figedit::raster
