// The program's random source: a standard library generator, seeded from the time of day
// by Randomize, or with a fixed seed for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "platform/ports.h"

namespace figedit {

class StdRandom final : public RandomSource {
 public:
  // With a seed, Randomize reseeds with it, so a run can be repeated.
  explicit StdRandom(std::optional<std::uint32_t> fixed_seed = std::nullopt);
  void Randomize() override;
  std::uint16_t Random(std::uint16_t n) override;

 private:
  std::optional<std::uint32_t> fixed_seed_;
  std::mt19937 engine_;
};

}  // namespace figedit
