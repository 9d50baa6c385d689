// The editor's redraw, bounded to what drawing damaged since the last one: the figures whose
// outline may reach into the surface's damage are drawn again, each cut to it, newest to
// oldest, so every pixel ends as drawing all the figures would leave it. Over the status
// line and the colour square, which every Tab and Space write and where thousands of
// figures may cross, a repair stores a cached layer of what those figures draw there.
// Before either, a repair stores from a composite of what the figures draw, kept up to date
// as figures change, and draws only a figure being changed between the figures under and
// over it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "figurelist/figure_list.h"
#include "figures/figure.h"
#include "platform/damage.h"
#include "platform/graph.h"

namespace figedit {

class DamageRepair {
 public:
  static constexpr int kLayerCount = 2;

  // Repairs draw on g; the layers cover the given regions.
  DamageRepair(Graph& g, const std::array<ScreenRect, kLayerCount>& layered);
  ~DamageRepair();
  DamageRepair(const DamageRepair&) = delete;
  DamageRepair& operator=(const DamageRepair&) = delete;

  // Draws the list's figures again, newest to oldest, wherever the surface's damage says a
  // pixel may differ from what showing every figure leaves; with full, and where the damage
  // cannot be bounded, every figure whole. Then clears the damage. The list's current
  // position stays; the pen ends as the oldest figure set it.
  void Redraw(FigureList& list, bool full);
  // For a new list: nothing found among the old one's entries holds any more.
  void Forget();

  // What the last redraw repaired; the whole screen when it drew everything.
  const DamageRegion& LastRepaired() const { return last_repaired_; }
  // How many repaired pieces were stored from a cached layer.
  std::uint64_t LayerStores() const { return layer_stores_; }

 private:
  class Layer;
  class Composite;
  struct Scratch;

  // The redraw bounded to the damage. False, having drawn nothing, where it cannot be.
  bool Bounded(FigureList& list);
  // The same from the composite; false, having drawn nothing, when it cannot serve.
  bool FromComposite(FigureList& list, const DamageRegion& damage);
  // Every figure whole; owed counts its cost towards making the composite again.
  void DrawAll(FigureList& list, bool owed);
  // Counts what a redraw without the composite cost, while it is missing.
  void Owe(std::uint64_t ns);

  Graph& graph_;
  DamageRegion last_repaired_;
  // Reused from redraw to redraw: the figures found for each damage rectangle.
  std::vector<FigureList::Position> reach_[DamageRegion::kMaxRects];
  std::array<std::unique_ptr<Layer>, kLayerCount> layers_;
  // Made when a layer is first met; without memory for it no layer is built.
  std::unique_ptr<Scratch> scratch_;
  std::unique_ptr<Composite> composite_;
  bool no_composite_ = false;  // memory for it ran out
  std::uint64_t debt_ns_ = 0;  // what redraws without it have cost, roughly, since it was lost
  std::uint64_t layer_stores_ = 0;
};

}  // namespace figedit
