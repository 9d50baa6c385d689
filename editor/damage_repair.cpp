#include "editor/damage_repair.h"

#include <new>

#include "platform/null_display.h"

namespace figedit {

namespace {

// Draws the figures found for r whose outline may reach it, newest first, on g, which is
// repairing r or a rectangle holding it.
void ShowReaching(Graph& g, const std::vector<FigureList::Position>& reaching,
                  const ScreenRect& r) {
  for (const FigureList::Position p : reaching) {
    if (p->Fig->MayReach(r)) p->Fig->Show(g);
  }
}

}  // namespace

// Two blank surfaces a layer draws single figures on to see which pixels they write: a
// pixel a figure writes holds the same number on both, one it leaves still differs. Between
// builds both are blank again.
struct DamageRepair::Scratch {
  NullDisplay display;
  Graph black{display};
  Graph white{display};

  Scratch() {
    black.SetFillStyle(SolidFill, 0);
    white.SetFillStyle(SolidFill, 15);
    white.Bar(kWholeScreen.X1, kWholeScreen.Y1, kWholeScreen.X2, kWholeScreen.Y2);
  }
};

// A cached picture of what redrawing the figures does over one fixed region: per pixel, the
// colour of the oldest figure drawn there, or kKeepPixel where none is. That depends only on
// the figures reaching the region, in order, their states and the background colour, so
// while those stay the same a repair inside the region stores the layer instead of drawing
// thousands of figures cut to it.
class DamageRepair::Layer {
 public:
  explicit Layer(const ScreenRect& region) : region_(region), width_(region.X2 - region.X1 + 1) {}

  const ScreenRect& Region() const { return region_; }

  // The figures reaching the region, looked up again only once the list has changed. False
  // when the list's index cannot answer.
  bool Find(FigureList& list) {
    if (known_ && found_at_ == list.Changes()) return true;
    known_ = false;
    if (!list.Reaching(region_, reaching_)) return false;
    known_ = true;
    found_at_ = list.Changes();
    return true;
  }
  void Forget() { known_ = false; }

  // Before the parts of a redraw, once Find has answered: the layer is used when the figures
  // and their states are those it was built from; it is built when they are the same as at
  // the previous redraw (so a figure dragged through the region, new every pass, costs no
  // builds); otherwise the parts are drawn. Without scratch surfaces it is never built.
  void Prepare(const Graph& g, Scratch* scratch) {
    use_ = false;
    const std::uint16_t bk = g.GetBkColor();
    try {
      now_.clear();
      now_.reserve(reaching_.size());
    } catch (const std::bad_alloc&) {
      // Without memory to compare, nothing is known about the next redraw either.
      seen_valid_ = false;
      return;
    }
    for (const FigureList::Position p : reaching_) now_.push_back(p->Fig->State());
    if (valid_ && bk == built_bk_ && now_ == built_) {
      use_ = true;
    } else if (scratch != nullptr && seen_valid_ && bk == seen_bk_ && now_ == seen_) {
      Build(g, *scratch);
      use_ = valid_;
    }
    seen_.swap(now_);
    seen_bk_ = bk;
    seen_valid_ = true;
  }

  // Repairs part (inside the region) on g, which is repairing a rectangle holding it. True
  // when it stored the layer.
  bool Repair(Graph& g, const ScreenRect& part) const {
    if (!use_) {
      ShowReaching(g, reaching_, part);
      return false;
    }
    const std::size_t at =
        static_cast<std::size_t>(part.Y1 - region_.Y1) * static_cast<std::size_t>(width_) +
        static_cast<std::size_t>(part.X1 - region_.X1);
    g.StoreMasked(part, pixels_.data() + at, width_);
    return true;
  }

 private:
  void Build(const Graph& g, Scratch& scratch) {
    valid_ = false;
    try {
      pixels_.assign(
          static_cast<std::size_t>(width_) * static_cast<std::size_t>(region_.Y2 - region_.Y1 + 1),
          kKeepPixel);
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
    // Newest first, as the redraw draws them: each pixel ends with the oldest figure's colour.
    for (const FigureList::Position p : reaching_) {
      const ScreenRect box = Intersection(p->Fig->Box(), region_);
      if (box.Empty() || !p->Fig->MayReach(region_)) continue;
      p->Fig->Show(scratch.black);
      p->Fig->Show(scratch.white);
      for (int y = box.Y1; y <= box.Y2; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
        std::uint8_t* row =
            pixels_.data() +
            static_cast<std::size_t>(y - region_.Y1) * static_cast<std::size_t>(width_) -
            region_.X1;
        for (int x = box.X1; x <= box.X2; ++x) {
          const std::uint8_t k = black[at + static_cast<std::size_t>(x)];
          if (k == white[at + static_cast<std::size_t>(x)]) row[x] = k;
        }
      }
      scratch.black.Bar(box.X1, box.Y1, box.X2, box.Y2);
      scratch.white.Bar(box.X1, box.Y1, box.X2, box.Y2);
    }
    scratch.black.EndRepair();
    scratch.white.EndRepair();
    built_bk_ = bk;
    valid_ = true;
  }

  ScreenRect region_;
  int width_;
  std::vector<FigureList::Position> reaching_;  // newest first, as Find left it
  bool known_ = false;                          // whether reaching_ is what the list gave
  std::uint64_t found_at_ = 0;                  // at this count of the list's changes
  std::vector<std::uint8_t> pixels_;            // row by row over the region
  std::vector<DrawState> built_;                // the figures the pixels were drawn from
  std::vector<DrawState> seen_;                 // the figures at the previous redraw
  std::vector<DrawState> now_;
  std::uint16_t built_bk_ = 0;
  std::uint16_t seen_bk_ = 0;
  bool valid_ = false;
  bool seen_valid_ = false;
  bool use_ = false;
};

DamageRepair::DamageRepair(Graph& g, const std::array<ScreenRect, kLayerCount>& layered)
    : graph_(g) {
  for (int l = 0; l < kLayerCount; ++l) {
    layers_[static_cast<std::size_t>(l)] =
        std::make_unique<Layer>(layered[static_cast<std::size_t>(l)]);
  }
}

DamageRepair::~DamageRepair() = default;

void DamageRepair::Forget() {
  for (const auto& layer : layers_) layer->Forget();
}

void DamageRepair::Redraw(FigureList& list, bool full) {
  // Drawing the figures again changes only pixels written since the last redraw (figures
  // erased or drawn, the squares, the status line) or where a figure appears for the first
  // time; the rest already shows what a full redraw would draw there.
  if (full || !Bounded(list)) DrawAll(list);
  graph_.ClearDamage();
}

void DamageRepair::DrawAll(FigureList& list) {
  last_repaired_.Clear();
  last_repaired_.Add(kWholeScreen);
  const FigureList::Position saved = list.GetPos();
  list.First();
  Figure* figure = nullptr;
  std::uint8_t kind = 0;
  while (list.GetCurrent(figure, kind)) {
    figure->Show(graph_);
    list.Next();
  }
  list.SetPos(saved);
}

bool DamageRepair::Bounded(FigureList& list) {
  const DamageRegion damage = graph_.Damage();
  // The first redraw, a change of the background and any other whole-screen damage draw
  // everything; so does a redraw with a port other than the screen (none is ever set here).
  const ViewPortType port = graph_.GetViewSettings();
  if (damage.Covers(kWholeScreen) || !port.Clip || port.X1 != kWholeScreen.X1 ||
      port.Y1 != kWholeScreen.Y1 || port.X2 != kWholeScreen.X2 || port.Y2 != kWholeScreen.Y2) {
    return false;
  }
  // Everything that can fail comes before the first pixel is repaired. A rectangle inside
  // a layer's region is repaired from the layer; one that only crosses it is drawn, since
  // cutting it into pieces would draw the figures crossing several pieces once for each.
  Layer* layer_of[DamageRegion::kMaxRects];
  bool met[kLayerCount] = {};
  int i = 0;
  for (const ScreenRect& r : damage) {
    layer_of[i] = nullptr;
    for (int l = 0; l < kLayerCount; ++l) {
      if (!layers_[static_cast<std::size_t>(l)]->Region().Holds(r)) continue;
      layer_of[i] = layers_[static_cast<std::size_t>(l)].get();
      met[l] = true;
    }
    if (layer_of[i] == nullptr && !list.Reaching(r, reach_[i])) return false;
    ++i;
  }
  bool any_met = false;
  for (int l = 0; l < kLayerCount; ++l) {
    if (!met[l]) continue;
    if (!layers_[static_cast<std::size_t>(l)]->Find(list)) return false;
    any_met = true;
  }
  if (scratch_ == nullptr && any_met) scratch_.reset(new (std::nothrow) Scratch);
  for (int l = 0; l < kLayerCount; ++l) {
    if (met[l]) layers_[static_cast<std::size_t>(l)]->Prepare(graph_, scratch_.get());
  }
  last_repaired_ = damage;
  // Rectangle by rectangle: each pixel ends with the oldest figure that covers it, whichever
  // rectangles it lies in.
  i = 0;
  for (const ScreenRect& r : damage) {
    graph_.BeginRepair(r);
    if (layer_of[i] == nullptr) {
      ShowReaching(graph_, reach_[i], r);
    } else if (layer_of[i]->Repair(graph_, r)) {
      ++layer_stores_;
    }
    graph_.EndRepair();
    ++i;
  }
  // The pen as the full walk leaves it: the oldest figure's.
  if (list.Tail() != nullptr) list.Tail()->Fig->SetDrawColor(graph_, list.Tail()->Fig->Color);
  return true;
}

}  // namespace figedit
