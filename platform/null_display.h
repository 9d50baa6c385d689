// A display nobody sees: a frame shown to it counts as shown and stays in the surface, where
// whoever holds the surface reads it. It counts the frames that found the surface changed.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "platform/ports.h"

namespace figedit {

class NullDisplay final : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Show(Graph& surface) override {
    if (surface.TakeChanged()) ++frames;
  }
  void WaitForInput(const Graph&) override {}

  std::uint64_t frames = 0;
};

}  // namespace figedit
