// A cached picture of what redrawing the figures does over one fixed region of the screen
// (the status line, the colour square): per pixel, the colour of the oldest figure drawn
// there, or untouched where none is. That depends only on the figures reaching the region,
// in order, their states and the background colour, so while those stay the same a repair
// inside the region stores the layer instead of drawing thousands of figures cut to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "figurelist/figure_list.h"
#include "platform/damage.h"
#include "platform/graph.h"

namespace figedit {

// Two blank surfaces a layer draws single figures on to see which pixels they write: a
// pixel a figure writes holds the same number on both, one it leaves still differs. Between
// builds both are blank again.
struct LayerScratch {
  class NoDisplay final : public Display {
   public:
    bool Open() override { return true; }
    void Close() override {}
    void Show(Graph&) override {}
    void WaitForInput(const Graph&) override {}
  };

  NoDisplay display;
  Graph black{display};
  Graph white{display};

  LayerScratch();
};

class RegionLayer {
 public:
  explicit RegionLayer(const ScreenRect& region);
  ~RegionLayer();
  RegionLayer(const RegionLayer&) = delete;
  RegionLayer& operator=(const RegionLayer&) = delete;

  const ScreenRect& Region() const { return region_; }

  // Before the parts of a redraw: the figures reaching the region now, newest first. The
  // layer is used when they and their states are those it was built from; it is built when
  // they are the same as at the previous redraw (so a figure dragged through the region, new
  // every pass, costs no builds); otherwise the parts are drawn.
  // Without scratch surfaces (no memory for them) it is never built.
  void Prepare(const Graph& g, const std::vector<FigureList::Position>& reaching,
               LayerScratch* scratch);
  // Repairs part (inside the region) on g, which is repairing a rectangle holding it.
  void Repair(Graph& g, const std::vector<FigureList::Position>& reaching,
              const ScreenRect& part) const;

  // For tests: whether the last Prepare chose the stored layer.
  bool Using() const { return use_; }

  static std::unique_ptr<LayerScratch> MakeScratch();

 private:
  void Build(const Graph& g, const std::vector<FigureList::Position>& reaching,
             LayerScratch& scratch);

  ScreenRect region_;
  int width_;
  std::vector<std::uint8_t> pixels_;  // row by row over the region
  std::vector<DrawState> built_;      // the figures the pixels were drawn from
  std::vector<DrawState> seen_;       // the figures at the previous redraw
  std::vector<DrawState> now_;
  std::uint16_t built_bk_ = 0;
  std::uint16_t seen_bk_ = 0;
  bool valid_ = false;
  bool seen_valid_ = false;
  bool use_ = false;
};

}  // namespace figedit
