/*
 * Remembers how a set of figures paints one region and replays it from memory. Prepare runs before
 * the parts of a redraw and compares the figures' states and the background colour with two
 * remembered sets: the one the pixels were built from and the one of the previous redraw. Its
 * choice stays in use_, which Repair reads, so Prepare must come first. With unchanged figures and
 * enough memory, the first redraw draws them, the second builds the layer and already uses it, and
 * later ones only store it.
 */
#include "editor/region_layer.h"

#include <new>

namespace figedit {

LayerScratch::LayerScratch() {
  black.SetFillStyle(SolidFill, 0);
  white.SetFillStyle(SolidFill, 15);
  // Blank pixels must differ between the two surfaces, or Build would take them for drawn ones.
  white.Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

std::unique_ptr<LayerScratch> RegionLayer::MakeScratch() {
  return std::unique_ptr<LayerScratch>(new (std::nothrow) LayerScratch);
}

RegionLayer::RegionLayer(const ScreenRect& region)
    : region_(region), width_(region.X2 - region.X1 + 1) {}

RegionLayer::~RegionLayer() = default;

void RegionLayer::Prepare(const Graph& g, const std::vector<FigureList::Position>& reaching,
                          LayerScratch* scratch) {
  use_ = false;
  const std::uint16_t bk = g.GetBkColor();
  try {
    now_.clear();
    now_.reserve(reaching.size());
  } catch (const std::bad_alloc&) {
    // Without memory to compare, nothing is known about the next redraw either.
    seen_valid_ = false;
    return;
  }
  // The reserve above leaves this loop nothing to allocate, so it can stand outside the try.
  for (const FigureList::Position p : reaching) {
    now_.push_back(p->Fig->State());
  }
  if (valid_ && bk == built_bk_ && now_ == built_) {
    use_ = true;
  } else if (scratch != nullptr && seen_valid_ && bk == seen_bk_ && now_ == seen_) {
    Build(g, reaching, *scratch);
    use_ = valid_;
  }
  // Build has copied now_ into built_ by this point, so its contents can be swapped away.
  seen_.swap(now_);
  seen_bk_ = bk;
  seen_valid_ = true;
}

void RegionLayer::Build(const Graph& g, const std::vector<FigureList::Position>& reaching,
                        LayerScratch& scratch) {
  // Invalid until the end: a failed allocation may leave new pixels beside the old built_.
  valid_ = false;
  try {
    pixels_.assign(
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(region_.Y2 - region_.Y1 + 1),
        kLayerUntouched);
    built_ = now_;
  } catch (const std::bad_alloc&) {
    return;
  }
  // The selected look depends on the background colour.
  const std::uint16_t bk = g.GetBkColor();
  scratch.black.SetBkColor(bk);
  scratch.white.SetBkColor(bk);
  scratch.black.BeginRepair(region_);
  scratch.white.BeginRepair(region_);
  const Graph::Framebuffer& black = scratch.black.Pixels();
  const Graph::Framebuffer& white = scratch.white.Pixels();
  // Newest first, as the redraw draws them: each pixel ends with the oldest figure's colour,
  // marked mixed once two figures drawn there differ.
  for (const FigureList::Position p : reaching) {
    const ScreenRect box = Intersection(p->Fig->Box(), region_);
    if (box.Empty() || !p->Fig->MayReach(region_)) continue;
    p->Fig->Show(scratch.black);
    p->Fig->Show(scratch.white);
    for (int y = box.Y1; y <= box.Y2; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
      std::uint8_t* row =
          pixels_.data() +
          static_cast<std::size_t>(y - region_.Y1) * static_cast<std::size_t>(width_) - region_.X1;
      for (int x = box.X1; x <= box.X2; ++x) {
        const std::uint8_t k = black[at + static_cast<std::size_t>(x)];
        if (k != white[at + static_cast<std::size_t>(x)]) continue;
        const std::uint8_t v = row[x];
        if (v == kLayerUntouched) {
          row[x] = k;
        } else {
          // With 2 stored, an older figure's 4 gives 4 plus the mixed mark; a further 4 matches
          // the low bits, yet the mark is carried over from v.
          row[x] = static_cast<std::uint8_t>(k | (v & kLayerMixed) |
                                             ((v & 0x0F) != k ? kLayerMixed : 0));
        }
      }
    }
    // Blank the box again before the next figure, or this one's pixels would still agree on both
    // surfaces and count as the next one's.
    scratch.black.Bar(box.X1, box.Y1, box.X2, box.Y2);
    scratch.white.Bar(box.X1, box.Y1, box.X2, box.Y2);
  }
  scratch.black.EndRepair();
  scratch.white.EndRepair();
  built_bk_ = bk;
  valid_ = true;
}

void RegionLayer::Repair(Graph& g, const std::vector<FigureList::Position>& reaching,
                         const ScreenRect& part) const {
  if (use_) {
    // For a region 30 wide, a part starting 2 columns and 1 row inside it begins at 1 * 30 + 2 =
    // 32.
    const std::size_t at =
        static_cast<std::size_t>(part.Y1 - region_.Y1) * static_cast<std::size_t>(width_) +
        static_cast<std::size_t>(part.X1 - region_.X1);
    g.StoreLayer(part, pixels_.data() + at, width_);
    return;
  }
  for (const FigureList::Position p : reaching) {
    if (p->Fig->MayReach(part)) p->Fig->Show(g);
  }
}

}  // namespace figedit
