// The pass clock: which pass of the event loop is under way. Editor::Pass advances it; a
// recording writes each input with its pass, and a replay hands each input out in its pass.
#pragma once

#include <cstdint>

namespace figedit {

// The number of the pass under way: 0 during start-up, n during the n-th pass of the loop.
struct PassClock {
  std::uint32_t Pass = 0;
  void BeginPass() { ++Pass; }
};

}  // namespace figedit
