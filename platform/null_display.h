// A display nobody sees: a frame shown to it counts as shown and stays in the surface, where
// whoever holds the surface reads it.
#pragma once

#include "platform/graph.h"
#include "platform/ports.h"

namespace figedit {

class NullDisplay final : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Show(Graph& surface) override { surface.TakeChanged(); }
  void WaitForInput(const Graph&) override {}
};

}  // namespace figedit
