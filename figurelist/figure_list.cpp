#include "figurelist/figure_list.h"

#include <new>
#include <utility>

namespace figedit {

FigureList::FigureList(Graph& g, RandomSource& random) : graph_(g), random_(random) {
  random_.Randomize();
}

FigureList::~FigureList() {
  // Destroying a list draws nothing: its surface may be gone already. Done hides the figures.
  index_.Clear();
  DropNodes();
}

void FigureList::DropNodes() {
  // One node at a time from the front, so a long list never unwinds recursively.
  while (head_ != nullptr) head_ = std::move(head_->Next);
  tail_ = nullptr;
  current_ = nullptr;
  count_ = 0;
}

void FigureList::Done() {
  // One node at a time from the front, so a long list never unwinds recursively.
  // The index is let go of at once rather than entry by entry.
  index_.Clear();
  First();
  while (current_ != nullptr) DeleteCurrent();
  index_.Clear();
}

ListNode* FigureList::LinkInFront(std::unique_ptr<ListNode> node) {
  ListNode* const raw = node.get();
  if (head_ != nullptr)
    head_->Prev = raw;
  else
    tail_ = raw;
  node->Next = std::move(head_);
  node->Prev = nullptr;
  head_ = std::move(node);
  ++count_;
  return raw;
}

void FigureList::CopyFrom(const FigureList& other) {
  index_.Clear();
  DropNodes();
  // Oldest first, each linked in front as Add links it, so the index orders them alike.
  for (const ListNode* from = other.tail_; from != nullptr; from = from->Prev) {
    auto node = std::make_unique<ListNode>();
    node->Fig = from->Fig->Clone();
    node->Serial = from->Serial;
    ListNode* const raw = LinkInFront(std::move(node));
    index_.Insert(*raw, raw->Fig->Box());
    if (from == other.current_) current_ = raw;
  }
  next_serial_ = other.next_serial_;
  // Every entry is new to whoever asks what changed.
  noted_.Count = 0;
  noted_.Overflow = true;
  ++changes_;
}

void FigureList::Reindex(Position position) {
  if (position == nullptr) return;
  ++changes_;
  Note(position, false);
  index_.Update(*position, position->Fig->Box());
}

bool FigureList::Add(std::uint8_t kind, std::uint16_t colour) {
  // Everything that can fail is made before the node is linked, so a failure leaves the
  // list exactly as it was.
  std::unique_ptr<ListNode> node(new (std::nothrow) ListNode);
  if (node == nullptr) return false;

  // Three draws, in this order: x, y, size.
  const int x = graph_.GetMaxX() / 2 + random_.Random(100) - 50;
  const int y = graph_.GetMaxY() / 2 + random_.Random(100) - 50;
  const int size = random_.Random(10) + 10;
  node->Fig = MakeFigure(kind, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         static_cast<std::int16_t>(size), colour);
  if (node->Fig == nullptr) return false;

  // Link in front and make current.
  ListNode* const raw = LinkInFront(std::move(node));
  current_ = raw;
  raw->Serial = next_serial_;
  // Past the last serial every entry is noted as changed from then on.
  if (next_serial_ != UINT32_MAX) ++next_serial_;
  Note(raw, false);
  // Not drawn yet: the next redraw shows it there.
  const ScreenRect box = raw->Fig->Box();
  ++changes_;
  index_.Insert(*raw, box);
  graph_.AddDamage(box);
  return true;
}

void FigureList::DeleteCurrent() {
  ListNode* const node = current_;
  if (node == nullptr) return;
  ListNode* const older = node->Next.get();
  ListNode* const newer = node->Prev;

  // Take ownership of the node away from whoever held it and hand its successor on.
  std::unique_ptr<ListNode>& holder = newer != nullptr ? newer->Next : head_;
  std::unique_ptr<ListNode> removed = std::move(holder);
  holder = std::move(removed->Next);
  if (older != nullptr)
    older->Prev = newer;
  else
    tail_ = newer;
  --count_;

  current_ = older != nullptr ? older : newer;
  Note(removed.get(), true);
  Note(current_, false);
  ++changes_;
  index_.Remove(*removed);
  if (removed->Fig != nullptr) removed->Fig->Hide(graph_);
}

bool FigureList::Next() {
  if (current_ == nullptr) return false;
  current_ = current_->Next.get();
  Note(current_, false);
  return true;
}

bool FigureList::GetCurrent(Figure*& figure, std::uint8_t& kind) const {
  if (current_ == nullptr) return false;
  figure = current_->Fig.get();
  kind = figure->Kind();
  return true;
}

}  // namespace figedit
