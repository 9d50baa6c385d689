#include "editor/damage_repair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "platform/null_ports.h"

namespace figedit {

namespace {

// Draws the figures found for r whose outline may reach it, newest first, on g, which is
// repairing r or a rectangle holding it. How many were found.
std::size_t ShowReaching(Graph& g, const std::vector<FigureList::Position>& reaching,
                         const ScreenRect& r) {
  for (const FigureList::Position p : reaching) {
    if (p->Fig->MayReach(r)) p->Fig->Show(g);
  }
  return reaching.size();
}

}  // namespace

// Two blank surfaces a layer draws single figures on to see which pixels they write: a
// pixel a figure writes holds the same number on both, one it leaves still differs. Between
// builds both are blank again.
// The composite marks the pixels a figure writes on a third, drawing it in colour kMark
// over a background of kMark (so that a selected figure is not turned white) on blank
// pixels: the pixels it writes are those left non-zero. Its colour there is worked out as
// Show chooses it.
struct DamageRepair::Scratch {
  static constexpr std::uint16_t kMark = 1;
  NullDisplay display;
  Graph black{display};
  Graph white{display};
  Graph marks{display};

  Scratch() {
    black.SetFillStyle(SolidFill, 0);
    white.SetFillStyle(SolidFill, 15);
    white.Bar(kWholeScreen.X1, kWholeScreen.Y1, kWholeScreen.X2, kWholeScreen.Y2);
    marks.SetFillStyle(SolidFill, 0);
    marks.SetBkColor(kMark);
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

// Per pixel of the screen, what drawing every figure but the live one leaves there: the
// colour of the oldest of them that writes the pixel and that figure's serial, or kKeepPixel
// and 0 where none does. The live figure is the current one once its outline has changed
// since it was put in (a drag, a cursor key), or a new one; every other figure is in. A
// repair stores the composite's pixels, draws the live figure cut to the damage, then stores
// again those of the figures older than it: what drawing them all newest to oldest leaves,
// at the cost of the damaged pixels however many figures cross them. The editor
// changes only the current figure, so between two redraws only the entries the list notes
// (those that were current, reindexed, added or deleted) can differ from what the
// composite was made from. One whose outline changed is taken out and put in again; one
// whose look only changed (selected, its mode or colour, the background) keeps its pixels,
// which are recoloured where it is the oldest. Serials outlive a copy of the list, so after
// a kept state is gone back to, the figures are compared with what was put in, serial by
// serial, instead of making it all again.
class DamageRepair::Composite {
 public:
  // The list may have changed in any way (a new list, a kept state gone back to): the next
  // update compares every figure with what was put in.
  void Forget() {
    stale_ = true;
    live_ = nullptr;
    last_current_ = nullptr;
  }
  // Whether it holds what a set of figures draws, to be brought up to the list.
  bool Built() const { return built_; }
  bool HasLive() const { return live_ != nullptr; }

  // Brings the composite up to the list and g's background, with the live figure left
  // out. False, with the composite to be made again, when it cannot be (no memory, or the
  // index cannot answer) or would have to be made again from every figure and may not.
  bool Update(FigureList& list, const Graph& g, Scratch& scratch, bool may_rebuild) {
    try {
      if (DoUpdate(list, g, scratch, may_rebuild)) return true;
    } catch (const std::bad_alloc&) {
    }
    Lose();
    return false;
  }

  // Repairs r (on the screen), on g, which is repairing r: every pixel the figures in it
  // write, then the live figure, then again, over the live figure's box, the pixels of the
  // figures older than it. Outside that box the live figure draws nothing.
  void Repair(Graph& g, const ScreenRect& r) {
    g.StoreMasked(r, colour_.data() + Offset(r.X1, r.Y1), kScreenWidth);
    if (live_ == nullptr) return;
    const ScreenRect s = Intersection(r, live_->Fig->Box());
    if (s.Empty() || !live_->Fig->MayReach(s)) return;
    live_->Fig->Show(g);
    const std::uint32_t l = live_serial_;
    const int w = s.X2 - s.X1 + 1;
    for (int y = s.Y1; y <= s.Y2; ++y) {
      const std::size_t at = Offset(s.X1, y);
      OlderRow(colour_.data() + at, who_.data() + at, static_cast<std::size_t>(w), l,
               over_.data() + static_cast<std::size_t>(y - s.Y1) * static_cast<std::size_t>(w));
    }
    g.StoreMasked(s, over_.data(), w);
  }

 private:
  static constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  // Past this many figures taken out at once, making it again from every figure costs less
  // than filling their holes.
  static constexpr std::size_t kMostTakes = 16;
  // How many entries of the list a hole is filled from before the index is asked.
  static constexpr std::size_t kWalk = 32768;
  // A second oldest figure not known (serials stay below it).
  static constexpr std::uint32_t kUnknown = UINT32_MAX;
  struct Who {
    std::uint32_t Owner = 0;
    std::uint32_t Second = 0;
  };
  struct Baked {
    DrawState State;
    ScreenRect Box;          // on the screen
    std::uint32_t Seen = 0;  // the comparison with the list that last found it
  };
  // What one update does: figures put in (in their state now), taken out, recoloured.
  struct Plan {
    std::vector<ListNode*> put;
    std::vector<std::uint32_t> take;
    std::vector<const ListNode*> start;  // entries of the list no newer than some taken out
    std::vector<ListNode*> recolour;
    ListNode* live = nullptr;
    void Clear() {
      put.clear();
      take.clear();
      start.clear();
      recolour.clear();
      live = nullptr;
    }
  };

  // One row of a repair: the pixels of figures older than serial l. Without branches, so
  // that the compiler can turn it into vector selects.
  static void OlderRow(const std::uint8_t* __restrict colour, const Who* __restrict who,
                       std::size_t n, std::uint32_t l, std::uint8_t* __restrict over) {
    for (std::size_t x = 0; x < n; ++x) {
      // Serials are at least 1, so o - 1 < l - 1 (unsigned) is 0 < o < l.
      over[x] = who[x].Owner - 1 < l - 1 ? colour[x] : kKeepPixel;
    }
  }

  static std::size_t Offset(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  // Whether two states light the same pixels: they differ at most in how they look.
  static bool SameOutline(const DrawState& a, const DrawState& b) {
    return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H && a.Kind == b.Kind &&
           a.Start == b.Start && a.End == b.End;
  }
  // The colour number a figure in state s draws with over background bk, as Show chooses it.
  static std::uint8_t LookOf(const DrawState& s, std::uint16_t bk) {
    const bool white = s.Selected && s.Color != bk && s.Mode != kColorMode;
    return static_cast<std::uint8_t>((white ? 15 : s.Color) & 0x0F);
  }

  void Lose() {
    built_ = false;
    live_ = nullptr;
    last_current_ = nullptr;
  }

  bool DoUpdate(FigureList& list, const Graph& g, Scratch& scratch, bool may_rebuild) {
    // Serials have run out: they no longer tell figures apart.
    if (list.NextSerial() == UINT32_MAX) return false;
    const ListChanges changes = list.TakeChanges();
    ListNode* const current = list.GetPos();
    const std::uint16_t bk = g.GetBkColor();
    if (!built_ || (list.Head() == nullptr && !baked_.empty())) {
      if (!built_ && !may_rebuild) return false;
      Rebuild(list, scratch, bk);
      Remember(current);
      return true;
    }
    // The background changes only how selected figures look.
    if (bk != bk_) {
      for (const std::uint32_t serial : selected_) {
        const Baked& b = baked_.at(serial);
        const std::uint8_t now = LookOf(b.State, bk);
        if (now != LookOf(b.State, bk_)) Recolour(serial, b.Box, now);
      }
      bk_ = bk;
    }
    plan_.Clear();
    if (stale_ || changes.Overflow) {
      if (!CompareAll(list, current) || plan_.take.size() > kMostTakes) {
        Rebuild(list, scratch, bk);
        Remember(current);
        return true;
      }
      stale_ = false;
    } else {
      PlanNoted(changes, current);
    }
    std::sort(plan_.put.begin(), plan_.put.end());
    const auto left_out = [&](const ListNode* node) {
      return node == plan_.live || std::binary_search(plan_.put.begin(), plan_.put.end(), node);
    };
    plan_.start.push_back(current);
    if (!TakeOut(list, plan_.take, plan_.start, left_out, scratch)) return false;
    for (ListNode* node : plan_.recolour) {
      Baked& b = baked_.at(node->Serial);
      b.State = node->Fig->State();
      NoteSelected(node->Serial, b.State.Selected);
      Recolour(node->Serial, b.Box, LookOf(b.State, bk_));
    }
    for (ListNode* node : plan_.put) PutIn(*node, scratch);
    live_ = plan_.live;
    live_serial_ = live_ != nullptr ? live_->Serial : 0;
    Remember(current);
    return true;
  }

  void Remember(ListNode* current) {
    last_current_ = current;
    last_serial_ = current != nullptr ? current->Serial : 0;
  }

  // What to do with a figure of the list that may have changed since it was put in.
  void Consider(ListNode* node, const ListNode* current) {
    const auto it = baked_.find(node->Serial);
    if (it == baked_.end()) {
      // New, or live until now.
      if (node == current)
        plan_.live = node;
      else
        plan_.put.push_back(node);
      return;
    }
    const DrawState now = node->Fig->State();
    if (it->second.State == now) return;
    if (SameOutline(it->second.State, now)) {
      plan_.recolour.push_back(node);
      return;
    }
    plan_.take.push_back(node->Serial);
    plan_.start.push_back(node);
    if (node == current)
      plan_.live = node;
    else
      plan_.put.push_back(node);
  }

  // The plan from the entries the list noted.
  void PlanNoted(const ListChanges& changes, ListNode* current) {
    const auto deleted = [&](std::uint32_t serial) {
      for (int i = 0; i < changes.Count; ++i) {
        if (changes.Entries[i].Deleted && changes.Entries[i].Serial == serial) return true;
      }
      return false;
    };
    ListNode* seen[ListChanges::kMax + 2];
    int count = 0;
    const auto consider = [&](ListNode* node, std::uint32_t serial) {
      if (deleted(serial)) return;
      for (int i = 0; i < count; ++i) {
        if (seen[i] == node) return;
      }
      seen[count++] = node;
      Consider(node, current);
    };
    for (int i = 0; i < changes.Count; ++i) {
      if (!changes.Entries[i].Deleted) consider(changes.Entries[i].Node, changes.Entries[i].Serial);
    }
    // The editor changes the current figure without telling the list, so the one current at
    // the last update is looked at too.
    if (last_current_ != nullptr) consider(last_current_, last_serial_);
    if (current != nullptr) consider(current, current->Serial);
    for (int i = 0; i < changes.Count; ++i) {
      if (changes.Entries[i].Deleted && baked_.count(changes.Entries[i].Serial) != 0)
        plan_.take.push_back(changes.Entries[i].Serial);
    }
  }

  // The plan from every figure of the list, and every one put in that it no longer holds.
  // False when more figures differ than filling their holes is worth.
  bool CompareAll(FigureList& list, const ListNode* current) {
    ++comparison_;
    for (ListNode* p = list.Head(); p != nullptr; p = p->Next.get()) {
      const auto it = baked_.find(p->Serial);
      if (it != baked_.end()) it->second.Seen = comparison_;
      Consider(p, current);
      if (plan_.take.size() > kMostTakes) return false;
    }
    for (const auto& [serial, b] : baked_) {
      if (b.Seen != comparison_) plan_.take.push_back(serial);
      if (plan_.take.size() > kMostTakes) return false;
    }
    return true;
  }

  void Rebuild(FigureList& list, Scratch& scratch, std::uint16_t bk) {
    built_ = false;
    live_ = nullptr;
    // The planes are made the first time they are needed.
    colour_.resize(kPixels);
    who_.resize(kPixels);
    second_colour_.resize(kPixels);
    over_.resize(kPixels);
    std::fill(colour_.begin(), colour_.end(), kKeepPixel);
    std::fill(who_.begin(), who_.end(), Who{});
    baked_.clear();
    selected_.clear();
    baked_.reserve(list.Count());
    bk_ = bk;
    // Newest first, so that each is older than every one in.
    for (ListNode* p = list.Head(); p != nullptr; p = p->Next.get()) PutIn(*p, scratch, true);
    stale_ = false;
    built_ = true;
  }

  void NoteSelected(std::uint32_t serial, bool selected) {
    if (selected)
      selected_.insert(serial);
    else
      selected_.erase(serial);
  }

  // The pixels in box that the figure holds take the colour.
  void Recolour(std::uint32_t serial, const ScreenRect& box, std::uint8_t colour) {
    if (box.Empty()) return;
    for (int y = box.Y1; y <= box.Y2; ++y) {
      const std::size_t at = Offset(box.X1, y);
      const Who* who = who_.data() + at;
      std::uint8_t* out = colour_.data() + at;

      std::uint8_t* second_out = second_colour_.data() + at;
      const int n = box.X2 - box.X1 + 1;
      for (int x = 0; x < n; ++x) {
        out[x] = who[x].Owner == serial ? colour : out[x];
        second_out[x] = who[x].Second == serial ? colour : second_out[x];
      }
    }
  }

  // Adds the figure in its state now: it takes the pixels it writes where no older figure
  // does. older_than_all: no figure in is older.
  void PutIn(const ListNode& node, Scratch& scratch, bool older_than_all = false) {
    const ScreenRect box = Intersection(node.Fig->Box(), kWholeScreen);
    const DrawState state = node.Fig->State();
    baked_[node.Serial] = Baked{state, box, comparison_};
    NoteSelected(node.Serial, state.Selected);
    if (box.Empty()) return;
    node.Fig->Draw(scratch.marks, Scratch::kMark);
    const Graph::Framebuffer& marks = scratch.marks.Pixels();
    const std::uint8_t k = LookOf(state, bk_);
    const std::uint32_t serial = node.Serial;
    const std::size_t n = static_cast<std::size_t>(box.X2 - box.X1 + 1);
    const auto put = [&](std::size_t at) {
      const std::uint32_t o = who_[at].Owner;
      if (older_than_all || o == 0 || serial < o) {
        // The oldest there; the one that was (or none) is second.
        who_[at].Second = o;
        second_colour_[at] = colour_[at];
        who_[at].Owner = serial;
        colour_[at] = k;
        return;
      }
      const std::uint32_t s2 = who_[at].Second;
      if (s2 != kUnknown && (s2 == 0 || serial < s2)) {
        who_[at].Second = serial;
        second_colour_[at] = k;
      }
    };
    for (int y = box.Y1; y <= box.Y2; ++y) {
      const std::size_t row = Offset(box.X1, y);
      std::size_t x = 0;
      // Most of the box is not written: eight marks at a time are passed over when none is set.
      for (; x + 8 <= n; x += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, marks.data() + row + x, sizeof word);
        if (word == 0) continue;
        for (std::size_t i = x; i < x + 8; ++i) {
          if (marks[row + i] != 0) put(row + i);
        }
      }
      for (; x < n; ++x) {
        if (marks[row + x] != 0) put(row + x);
      }
    }
    scratch.marks.Bar(box.X1, box.Y1, box.X2, box.Y2);
  }

  // Draws the figure on the marks surface cut to what is left of the hole; the pixels of the
  // hole it writes are its own. The marks surface is left repairing the hole's box.
  void FillFrom(const ListNode& p, Scratch& scratch) {
    const ScreenRect box = Intersection(p.Fig->Box(), hole_box_);
    if (box.Empty() || !p.Fig->MayReach(hole_box_)) return;
    if (!repairing_) {
      scratch.marks.BeginRepair(hole_box_);
      repairing_ = true;
    }
    p.Fig->Draw(scratch.marks, Scratch::kMark);
    const Graph::Framebuffer& marks = scratch.marks.Pixels();
    const std::uint8_t k = LookOf(p.Fig->State(), bk_);
    const std::size_t before = hole_.size();
    for (std::size_t h = 0; h < hole_.size();) {
      const std::uint32_t at = hole_[h];
      if (marks[at] != 0) {
        who_[at].Owner = p.Serial;
        colour_[at] = k;
        who_[at].Second = kUnknown;
        hole_[h] = hole_.back();
        hole_.pop_back();
      } else {
        ++h;
      }
    }
    scratch.marks.Bar(box.X1, box.Y1, box.X2, box.Y2);
    if (hole_.size() == before || hole_.empty()) return;
    // What is left is smaller: later figures are cut to it.
    ScreenRect left;
    for (const std::uint32_t at : hole_) {
      const int x = static_cast<int>(at % kScreenWidth), y = static_cast<int>(at / kScreenWidth);
      left = Union(left, ScreenRect{x, y, x, y});
    }
    hole_box_ = left;
    scratch.marks.EndRepair();
    scratch.marks.BeginRepair(hole_box_);
  }

  // Takes the figures out; where one of them was the oldest to write a pixel, the oldest of
  // the figures left in that writes it takes the pixel. Those are all newer than the one
  // taken out, and the index finds them.
  template <class LeftOut>
  bool TakeOut(FigureList& list, const std::vector<std::uint32_t>& take,
               const std::vector<const ListNode*>& start_from, const LeftOut& left_out,
               Scratch& scratch) {
    hole_.clear();
    hole_box_ = ScreenRect{};
    std::uint32_t oldest = UINT32_MAX;
    for (const std::uint32_t serial : take) {
      const auto it = baked_.find(serial);
      if (it == baked_.end()) continue;
      const ScreenRect box = it->second.Box;
      baked_.erase(it);
      selected_.erase(serial);
      for (int y = box.Y1; y <= box.Y2; ++y) {
        for (int x = box.X1; x <= box.X2; ++x) {
          const std::size_t at = Offset(x, y);
          if (who_[at].Second == serial) {
            who_[at].Second = kUnknown;
            continue;
          }
          if (who_[at].Owner != serial) continue;
          // The second oldest takes the pixel where it is known; then the next is not.
          const std::uint32_t s2 = who_[at].Second;
          if (s2 != kUnknown) {
            who_[at].Owner = s2;
            colour_[at] = s2 != 0 ? second_colour_[at] : kKeepPixel;
            who_[at].Second = s2 != 0 ? kUnknown : 0;
            continue;
          }
          who_[at].Owner = 0;
          colour_[at] = kKeepPixel;
          hole_.push_back(static_cast<std::uint32_t>(at));
          hole_box_ = Union(hole_box_, ScreenRect{x, y, x, y});
        }
      }
      oldest = std::min(oldest, serial);
    }
    if (hole_.empty()) return true;
    // The figures newer than the oldest taken out, oldest first, are the list's entries in
    // front of it: walked from an entry no newer than it, as far as kWalk entries, each
    // drawn only if it may reach what is left of the hole. Where the hole is still not
    // filled then, the index finds the rest.
    const ListNode* start = nullptr;
    for (const ListNode* node : start_from) {
      if (node != nullptr && node->Serial <= oldest &&
          (start == nullptr || node->Serial > start->Serial))
        start = node;
    }
    std::uint32_t last = oldest;
    bool ended = false;  // every newer figure has been looked at
    if (start != nullptr) {
      std::size_t walked = 0;
      const ListNode* p = start->Prev;
      for (; p != nullptr && !hole_.empty() && walked < kWalk; p = p->Prev, ++walked) {
        last = p->Serial;
        if (p->Serial <= oldest) continue;
        // Most entries do not meet the hole: the index's copy of the box tells without
        // asking the figure.
        const ScreenRect* box = list.IndexedBox(p);
        if (box != nullptr && !box->Meets(hole_box_)) continue;
        if (!left_out(p)) FillFrom(*p, scratch);
      }
      ended = p == nullptr;
    }
    const auto end_repair = [&] {
      if (!repairing_) return;
      scratch.marks.EndRepair();
      repairing_ = false;
    };
    if (!hole_.empty() && !ended) {
      end_repair();
      if (!list.Reaching(hole_box_, candidates_)) return false;
      for (std::size_t c = candidates_.size(); c-- > 0 && !hole_.empty();) {
        const ListNode* p = candidates_[c];
        if (p->Serial > last && !left_out(p)) FillFrom(*p, scratch);
      }
    }
    end_repair();
    // No figure left writes these.
    for (const std::uint32_t at : hole_) who_[at].Second = 0;
    return true;
  }

  std::vector<std::uint8_t> colour_;
  // Per pixel the serial of the oldest figure that writes it (0 where none does), and the
  // second oldest's: 0 where no other does, or kUnknown: then the figures writing it besides
  // the oldest are all newer than it, but which is oldest among them is not known. Taking
  // out the oldest figure of a pixel whose second is known needs no search for the figure
  // that takes the pixel. Side by side, as every step that reads one reads the other.
  std::vector<Who> who_;
  std::vector<std::uint8_t> second_colour_;         // the second oldest figure's colour
  std::unordered_map<std::uint32_t, Baked> baked_;  // the figures in it, by serial
  std::unordered_set<std::uint32_t> selected_;      // those of them that are selected
  ListNode* live_ = nullptr;                        // the figure left out
  std::uint32_t live_serial_ = 0;
  ListNode* last_current_ = nullptr;  // the list's current entry at the last update
  std::uint32_t last_serial_ = 0;
  bool built_ = false;  // the planes hold what the figures in baked_ draw over bk_
  bool stale_ = false;  // the list may differ from baked_ in any way
  std::uint16_t bk_ = 0;
  std::uint32_t comparison_ = 0;
  Plan plan_;
  std::vector<std::uint32_t> hole_;  // pixels whose oldest figure was taken out
  ScreenRect hole_box_;              // holding what is left of them
  bool repairing_ = false;           // the scratch surfaces are cut to hole_box_
  std::vector<FigureList::Position> candidates_;
  std::vector<std::uint8_t> over_;  // a repair's pixels over the live figure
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
  if (full || !Bounded(list)) DrawAll(list, !full);
  graph_.ClearDamage();
}

namespace {

// Costs measured on the build machine (Release, one core), for choosing between the
// composite and drawing the figures: drawing one figure found for a damaged rectangle (cut
// to it, most not reaching it; 210 to 250 ns at 20 000 and 100 000 figures where Add puts
// them) and one whole (about 65 ns), tenths of a nanosecond per pixel stored from the
// composite (with and without a live figure between), and making the composite (clearing
// it, and each figure: 0.75 to 0.85 us at 20 000 to 100 000).
constexpr std::uint64_t kCutDrawNs = 230;
constexpr std::uint64_t kWholeDrawNs = 65;
constexpr std::uint64_t kStoreNs = 1;
constexpr std::uint64_t kLiveStoreNs = 2;
constexpr std::uint64_t kRebuildNs = 200000;
constexpr std::uint64_t kPutInNs = 800;

}  // namespace

void DamageRepair::DrawAll(FigureList& list, bool owed) {
  last_repaired_.Clear();
  last_repaired_.Add(kWholeScreen);
  // Walked without moving the current position, which the list would note as a change.
  for (ListNode* p = list.Head(); p != nullptr; p = p->Next.get()) p->Fig->Show(graph_);
  if (owed) Owe(kWholeDrawNs * list.Count());
}

void DamageRepair::Owe(std::uint64_t ns) {
  if (composite_ == nullptr || !composite_->Built()) debt_ns_ += ns;
}

bool DamageRepair::FromComposite(FigureList& list, const DamageRegion& damage) {
  if (no_composite_) return false;
  if (composite_ == nullptr) composite_.reset(new (std::nothrow) Composite);
  if (composite_ == nullptr) {
    no_composite_ = true;
    return false;
  }
  // Once made, the composite is kept up to the list. Making it from every figure costs
  // about as much as the redraws without it have cost since it was missing: until then it
  // is not made, so a few passes after it went missing are not made slower by it, and no
  // run of passes costs more than twice what it would have with it at hand.
  const std::uint64_t figures = list.Indexed();
  const bool may_rebuild = debt_ns_ >= kRebuildNs + kPutInNs * figures;
  if (!composite_->Built() && !may_rebuild) return false;
  if (scratch_ == nullptr) scratch_.reset(new (std::nothrow) Scratch);
  if (scratch_ == nullptr || !composite_->Update(list, graph_, *scratch_, may_rebuild))
    return false;
  debt_ns_ = 0;
  // Where the damage is large and the figures few, drawing them costs less than the
  // composite's stores; the composite stays up to date all the same.
  std::uint64_t area = 0;
  for (const ScreenRect& r : damage) area += static_cast<std::uint64_t>(r.Area());
  if (area * (composite_->HasLive() ? kLiveStoreNs : kStoreNs) > kWholeDrawNs * figures * 10)
    return false;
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
  // A redraw with a port other than the screen (none is ever set here) draws everything.
  const ViewPortType port = graph_.GetViewSettings();
  if (!port.Clip || port.X1 != kWholeScreen.X1 || port.Y1 != kWholeScreen.Y1 ||
      port.X2 != kWholeScreen.X2 || port.Y2 != kWholeScreen.Y2) {
    return false;
  }
  if (FromComposite(list, damage)) return true;
  // Without the composite, the first redraw, a change of the background and any other
  // whole-screen damage draw everything.
  if (damage.Covers(kWholeScreen)) return false;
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
  std::size_t drawn = 0;
  for (const ScreenRect& r : damage) {
    graph_.BeginRepair(r);
    if (layer_of[i] == nullptr) {
      drawn += ShowReaching(graph_, reach_[i], r);
    } else if (layer_of[i]->Repair(graph_, r)) {
      ++layer_stores_;
    }
    graph_.EndRepair();
    ++i;
  }
  Owe(kCutDrawNs * drawn);
  // The pen as the full walk leaves it: the oldest figure's.
  if (list.Tail() != nullptr) list.Tail()->Fig->SetDrawColor(graph_, list.Tail()->Fig->Color);
  return true;
}

}  // namespace figedit
