#include "platform/std_random.h"

#include <chrono>

namespace figedit {

StdRandom::StdRandom(std::optional<std::uint32_t> fixed_seed)
    : fixed_seed_(fixed_seed), engine_(fixed_seed.value_or(0)) {}

void StdRandom::Randomize() {
  if (fixed_seed_) {
    engine_.seed(*fixed_seed_);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  engine_.seed(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

std::uint16_t StdRandom::Random(std::uint16_t n) {
  if (n == 0) return 0;
  std::uniform_int_distribution<std::uint32_t> dist(0, n - 1u);
  return static_cast<std::uint16_t>(dist(engine_));
}

}  // namespace figedit
