#include "editor/damage_repair.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>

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

// Per pixel of the screen, what drawing every figure but the current one leaves there: the
// colour of the oldest of them that writes the pixel and that figure's serial, or kKeepPixel
// and 0 where none does. A repair stores the pixels of the figures newer than the current
// one, draws the current one cut to the damage, then stores those of the older ones: what
// drawing them all newest to oldest leaves, at the cost of the damaged pixels however many
// figures cross them. The editor changes only the current figure, so between two redraws
// only the entries the list notes (those that were current, reindexed, added or deleted)
// can differ from what the composite was made from; each of those that did is taken out and
// put in again, and the figure that has become current is taken out.
class DamageRepair::Composite {
 public:
  void Forget() {
    valid_ = false;
    live_ = nullptr;
  }
  bool Valid() const { return valid_; }
  bool HasLive() const { return live_ != nullptr; }

  // Brings the composite up to the list and g's background, with the list's current figure
  // left out. False, with the composite to be made again, when it cannot be (no memory, or
  // the index cannot answer) or would have to be made again from every figure and may not.
  bool Update(FigureList& list, const Graph& g, Scratch& scratch, bool may_rebuild) {
    try {
      if (DoUpdate(list, g, scratch, may_rebuild)) return true;
    } catch (const std::bad_alloc&) {
    }
    Forget();
    return false;
  }

  // Repairs r (on the screen), on g, which is repairing r.
  void Repair(Graph& g, const ScreenRect& r) {
    if (live_ == nullptr) {
      g.StoreMasked(r, colour_.data() + Offset(r.X1, r.Y1), kScreenWidth);
      return;
    }
    const std::uint32_t l = live_serial_;
    const int w = r.X2 - r.X1 + 1;
    for (int y = r.Y1; y <= r.Y2; ++y) {
      const std::size_t at = Offset(r.X1, y);
      const std::uint8_t* colour = colour_.data() + at;
      const std::uint32_t* owner = owner_.data() + at;
      const std::size_t row = static_cast<std::size_t>(y - r.Y1) * static_cast<std::size_t>(w);
      SplitRow(colour, owner, static_cast<std::size_t>(w), l, under_.data() + row,
               over_.data() + row);
    }
    g.StoreMasked(r, under_.data(), w);
    if (live_->Fig->MayReach(r)) live_->Fig->Show(g);
    g.StoreMasked(r, over_.data(), w);
  }

 private:
  static constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  struct Baked {
    DrawState State;
    ScreenRect Box;  // on the screen
  };

  // One row of a repair: the pixels of figures newer than serial l, and those of older ones.
  // Without branches, so that the compiler can turn it into vector selects.
  static void SplitRow(const std::uint8_t* __restrict colour, const std::uint32_t* __restrict owner,
                       std::size_t n, std::uint32_t l, std::uint8_t* __restrict under,
                       std::uint8_t* __restrict over) {
    for (std::size_t x = 0; x < n; ++x) {
      const std::uint32_t o = owner[x];
      const std::uint8_t c = colour[x];
      // Serials are at least 1, so o - 1 < l - 1 (unsigned) is 0 < o < l.
      under[x] = o > l ? c : kKeepPixel;
      over[x] = o - 1 < l - 1 ? c : kKeepPixel;
    }
  }

  static std::size_t Offset(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  bool DoUpdate(FigureList& list, const Graph& g, Scratch& scratch, bool may_rebuild) {
    // Serials have run out: they no longer tell figures apart.
    if (list.NextSerial() == UINT32_MAX) return false;
    const ListChanges changes = list.TakeChanges();
    ListNode* const current = list.GetPos();
    const std::uint16_t bk = g.GetBkColor();
    scratch.black.SetBkColor(bk);
    scratch.white.SetBkColor(bk);
    if (!valid_ || changes.Overflow || bk != bk_) {
      if (!may_rebuild) return false;
      // The planes are made the first time they are needed.
      colour_.resize(kPixels);
      owner_.resize(kPixels);
      under_.resize(kPixels);
      over_.resize(kPixels);
      Rebuild(list, scratch, current);
      bk_ = bk;
    } else {
      const auto deleted = [&](std::uint32_t serial) {
        for (int i = 0; i < changes.Count; ++i) {
          if (changes.Entries[i].Deleted && changes.Entries[i].Serial == serial) return true;
        }
        return false;
      };
      // What to put in again (in its state now) and what to take out.
      ListNode* put[ListChanges::kMax + 1];
      int puts = 0;
      std::uint32_t take[ListChanges::kMax + 2];
      int takes = 0;
      const auto consider = [&](ListNode* node, std::uint32_t serial) {
        if (deleted(serial) || node == current) return;
        for (int i = 0; i < puts; ++i) {
          if (put[i] == node) return;
        }
        const auto it = baked_.find(serial);
        if (it == baked_.end()) {
          put[puts++] = node;  // new, or current until now
        } else if (!(it->second.State == node->Fig->State())) {
          take[takes++] = serial;
          put[puts++] = node;
        }
      };
      for (int i = 0; i < changes.Count; ++i) {
        if (!changes.Entries[i].Deleted)
          consider(changes.Entries[i].Node, changes.Entries[i].Serial);
      }
      if (live_ != nullptr) consider(live_, live_serial_);
      for (int i = 0; i < changes.Count; ++i) {
        if (changes.Entries[i].Deleted && baked_.count(changes.Entries[i].Serial) != 0)
          take[takes++] = changes.Entries[i].Serial;
      }
      if (current != nullptr && baked_.count(current->Serial) != 0) take[takes++] = current->Serial;
      const auto left_out = [&](const ListNode* node) {
        if (node == current) return true;
        for (int i = 0; i < puts; ++i) {
          if (put[i] == node) return true;
        }
        return false;
      };
      if (!TakeOut(list, take, takes, left_out, scratch)) return false;
      for (int i = 0; i < puts; ++i) PutIn(*put[i], scratch);
    }
    valid_ = true;
    live_ = current;
    live_serial_ = current != nullptr ? current->Serial : 0;
    return true;
  }

  void Rebuild(FigureList& list, Scratch& scratch, const ListNode* current) {
    valid_ = false;
    live_ = nullptr;
    std::fill(colour_.begin(), colour_.end(), kKeepPixel);
    std::fill(owner_.begin(), owner_.end(), 0);
    baked_.clear();
    for (ListNode* p = list.Head(); p != nullptr; p = p->Next.get()) {
      if (p != current) PutIn(*p, scratch);
    }
  }

  // Adds the figure in its state now: it takes the pixels it writes where no older figure
  // does.
  void PutIn(const ListNode& node, Scratch& scratch) {
    const ScreenRect box = Intersection(node.Fig->Box(), kWholeScreen);
    baked_[node.Serial] = Baked{node.Fig->State(), box};
    if (box.Empty()) return;
    node.Fig->Show(scratch.black);
    node.Fig->Show(scratch.white);
    const Graph::Framebuffer& black = scratch.black.Pixels();
    const Graph::Framebuffer& white = scratch.white.Pixels();
    const std::uint32_t serial = node.Serial;
    for (int y = box.Y1; y <= box.Y2; ++y) {
      for (std::size_t at = Offset(box.X1, y), end = Offset(box.X2, y); at <= end; ++at) {
        const std::uint8_t k = black[at];
        if (k != white[at]) continue;
        const std::uint32_t o = owner_[at];
        if (o == 0 || o > serial) {
          owner_[at] = serial;
          colour_[at] = k;
        }
      }
    }
    scratch.black.Bar(box.X1, box.Y1, box.X2, box.Y2);
    scratch.white.Bar(box.X1, box.Y1, box.X2, box.Y2);
  }

  // Takes the figures out; where one of them was the oldest to write a pixel, the oldest of
  // the figures left in that writes it takes the pixel. Those are all newer than the one
  // taken out, and the index finds them.
  template <class LeftOut>
  bool TakeOut(FigureList& list, const std::uint32_t* take, int takes, const LeftOut& left_out,
               Scratch& scratch) {
    hole_.clear();
    ScreenRect hb;  // the box of the hole
    std::uint32_t oldest = UINT32_MAX;
    for (int t = 0; t < takes; ++t) {
      const auto it = baked_.find(take[t]);
      if (it == baked_.end()) continue;
      const ScreenRect box = it->second.Box;
      baked_.erase(it);
      const std::uint32_t serial = take[t];
      for (int y = box.Y1; y <= box.Y2; ++y) {
        for (int x = box.X1; x <= box.X2; ++x) {
          const std::size_t at = Offset(x, y);
          if (owner_[at] != serial) continue;
          owner_[at] = 0;
          colour_[at] = kKeepPixel;
          hole_.push_back(static_cast<std::uint32_t>(at));
          hb = Union(hb, ScreenRect{x, y, x, y});
        }
      }
      oldest = std::min(oldest, serial);
    }
    if (hole_.empty()) return true;
    if (!list.Reaching(hb, candidates_)) return false;
    scratch.black.BeginRepair(hb);
    scratch.white.BeginRepair(hb);
    const Graph::Framebuffer& black = scratch.black.Pixels();
    const Graph::Framebuffer& white = scratch.white.Pixels();
    // Oldest first, so the first to write a pixel of the hole keeps it.
    for (std::size_t c = candidates_.size(); c-- > 0 && !hole_.empty();) {
      const ListNode* p = candidates_[c];
      if (p->Serial <= oldest || left_out(p) || !p->Fig->MayReach(hb)) continue;
      const ScreenRect box = Intersection(p->Fig->Box(), hb);
      if (box.Empty()) continue;
      p->Fig->Show(scratch.black);
      p->Fig->Show(scratch.white);
      for (std::size_t h = 0; h < hole_.size();) {
        const std::uint32_t at = hole_[h];
        if (black[at] == white[at]) {
          owner_[at] = p->Serial;
          colour_[at] = black[at];
          hole_[h] = hole_.back();
          hole_.pop_back();
        } else {
          ++h;
        }
      }
      scratch.black.Bar(box.X1, box.Y1, box.X2, box.Y2);
      scratch.white.Bar(box.X1, box.Y1, box.X2, box.Y2);
    }
    scratch.black.EndRepair();
    scratch.white.EndRepair();
    return true;
  }

  std::vector<std::uint8_t> colour_;
  std::vector<std::uint32_t> owner_;
  std::unordered_map<std::uint32_t, Baked> baked_;  // the figures in it, by serial
  ListNode* live_ = nullptr;                        // the current figure, left out
  std::uint32_t live_serial_ = 0;
  bool valid_ = false;
  std::uint16_t bk_ = 0;
  std::vector<std::uint32_t> hole_;  // pixels whose oldest figure was taken out
  std::vector<FigureList::Position> candidates_;
  std::vector<std::uint8_t> under_, over_;  // a repair's pixels under and over the current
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
  if (composite_ != nullptr) composite_->Forget();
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
  // Walked without moving the current position, which the list would note as a change.
  for (ListNode* p = list.Head(); p != nullptr; p = p->Next.get()) p->Fig->Show(graph_);
}

namespace {

// Rough costs, for choosing between the composite and drawing the figures: drawing one
// figure cut to the damage, tenths of a nanosecond per pixel stored from the composite (with
// and without a current figure between), making the composite (clearing it, and each figure).
constexpr std::uint64_t kDrawNs = 60;
constexpr std::uint64_t kStoreNs = 12;
constexpr std::uint64_t kLiveStoreNs = 30;
constexpr std::uint64_t kRebuildNs = 200000;
constexpr std::uint64_t kPutInNs = 3000;

}  // namespace

bool DamageRepair::FromComposite(FigureList& list, const DamageRegion& damage) {
  if (no_composite_) return false;
  if (composite_ == nullptr) composite_.reset(new (std::nothrow) Composite);
  if (composite_ == nullptr) {
    no_composite_ = true;
    return false;
  }
  // Making the composite from every figure costs about as much as this many redraws of the
  // figures reaching the damage cost together; until they have, a lost composite (a new
  // list, a copied editor, another background) is not made again, so a few passes after it
  // are not made slower by it.
  const std::uint64_t figures = list.Indexed();
  const std::uint64_t walk_ns = kDrawNs * figures;
  if (!composite_->Valid()) debt_ns_ += walk_ns;
  const bool may_rebuild = debt_ns_ >= kRebuildNs + kPutInNs * figures;
  if (!composite_->Valid() && !may_rebuild) return false;
  if (scratch_ == nullptr) scratch_.reset(new (std::nothrow) Scratch);
  if (scratch_ == nullptr || !composite_->Update(list, graph_, *scratch_, may_rebuild))
    return false;
  debt_ns_ = 0;
  // Where the damage is large and the figures few, drawing them costs less than the
  // composite's stores; the composite stays up to date all the same.
  std::uint64_t area = 0;
  for (const ScreenRect& r : damage) area += static_cast<std::uint64_t>(r.Area());
  if (area * (composite_->HasLive() ? kLiveStoreNs : kStoreNs) > walk_ns * 10) return false;
  last_repaired_ = damage;
  for (const ScreenRect& r : damage) {
    graph_.BeginRepair(r);
    composite_->Repair(graph_, r);
    graph_.EndRepair();
    ++layer_stores_;
  }
  // The pen as the full walk leaves it: the oldest figure's.
  if (list.Tail() != nullptr) list.Tail()->Fig->SetDrawColor(graph_, list.Tail()->Fig->Color);
  return true;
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
  if (FromComposite(list, damage)) return true;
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
