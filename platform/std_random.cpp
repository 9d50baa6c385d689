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
  // The engine's numbers are the same everywhere, but the standard distributions are not
  // (libstdc++ and libc++ differ): reduce by rejection here, so a seed places figures the
  // same on every machine and a recorded run replays exactly.
  const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % n + 1u) % n;
  std::uint32_t value = 0;
  do {
    value = static_cast<std::uint32_t>(engine_());
  } while (value > limit);
  return static_cast<std::uint16_t>(value % n);
}

}  // namespace figedit
