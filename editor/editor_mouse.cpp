// The mouse half of each pass: press edges pick figures, work the colour square and cycle
// the selected figure's mode; movement drags the current figure and the pointer square.
#include "editor/editor.h"
#include "geometry/hit_test.h"

namespace figedit {

namespace {

// The colour square as a box for the hit test: its corner and extents.
bool OnColourSquare(std::int16_t mx, std::int16_t my) {
  return InBox(kColourSquare.X1, kColourSquare.Y1, kColourSquare.X2 - kColourSquare.X1,
               kColourSquare.Y2 - kColourSquare.Y1, mx, my);
}

bool Pressed(std::uint16_t buttons, std::uint16_t acted_on, std::uint16_t bit) {
  return (buttons & bit) != 0 && (acted_on & bit) == 0;
}

bool Released(std::uint16_t buttons, std::uint16_t acted_on, std::uint16_t bit) {
  return (buttons & bit) == 0 && (acted_on & bit) != 0;
}

}  // namespace

void Editor::HandleMouse() {
  std::uint16_t buttons = 0;
  std::int16_t mx = 0;
  std::int16_t my = 0;
  mouse_.MouseGetState(buttons, mx, my);

  if (Pressed(buttons, button_flags_, kLeftButton)) {
    button_flags_ |= kLeftButton;
    if (OnColourSquare(mx, my)) {
      Figure* figure = nullptr;
      std::uint8_t kind = 0;
      if (list_->GetCurrent(figure, kind)) {
        // The square steps the current figure's colour and leaves it in Color mode.
        figure->SetModifType(graph_, kColorMode);
        ModifyCurrent(1, 0);
      } else if (graph_.GetMaxColor() > color_) {
        SetColorIndicator(static_cast<std::uint16_t>(color_ + 1));
      } else {
        // The drawing colour cycles through 1 to 15, skipping 0.
        SetColorIndicator(1);
      }
    } else {
      PickAt(mx, my);
    }
  }
  if (Released(buttons, button_flags_, kLeftButton)) {
    button_flags_ &= static_cast<std::uint16_t>(~kLeftButton);
  }

  if (Pressed(buttons, button_flags_, kRightButton)) {
    button_flags_ |= kRightButton;
    Figure* figure = nullptr;
    std::uint8_t kind = 0;
    if (list_->GetCurrent(figure, kind) && figure->Selected) figure->NextModifType(graph_);
  }
  if (Released(buttons, button_flags_, kRightButton)) {
    button_flags_ &= static_cast<std::uint16_t>(~kRightButton);
  }

  const auto dx = static_cast<std::int16_t>(mx - last_x_);
  const auto dy = static_cast<std::int16_t>(my - last_y_);
  last_x_ = mx;
  last_y_ = my;
  // Without movement nothing more is drawn.
  if (dx == 0 && dy == 0) return;

  if ((buttons & kLeftButton) != 0) ModifyCurrent(dx, dy);
  // The colour square is repainted while the pointer moves over it.
  if (OnColourSquare(mx, my)) SetColorIndicator(color_);
  cursor_->Modify(graph_, dx, dy);
  RedrawAll();
}

void Editor::PickAt(std::int16_t mx, std::int16_t my) {
  const FigureList::Position old_pos = list_->GetPos();
  bool found = false;
  // Only figures whose box lies near the pointer can be hit, so the index's candidates,
  // newest first, give what the walk gives. A scaled x (an aspect other than 1) can land
  // anywhere, so it walks.
  if (!full_redraw_ && aspect_factor_ == 1.0 && list_->Near(mx, my, near_)) {
    FigureList::Position hit = nullptr;
    for (const FigureList::Position p : near_) {
      if (p->Fig->Hits(mx, my, aspect_factor_)) {
        hit = p;
        break;
      }
    }
    // Where the walk stops: on the hit, or past the oldest entry.
    list_->SetPos(hit);
    found = hit != nullptr;
  } else {
    list_->First();
    Figure* figure = nullptr;
    std::uint8_t kind = 0;
    // Newest first, so where outlines overlap the newest figure wins.
    while (list_->GetCurrent(figure, kind)) {
      if (figure->Hits(mx, my, aspect_factor_)) {
        found = true;
        break;
      }
      list_->Next();
    }
  }
  const FigureList::Position new_pos = list_->GetPos();

  if (old_pos != new_pos) {
    list_->SetPos(old_pos);
    SelectCurrent(false);
    list_->SetPos(new_pos);
    if (found) SelectCurrent(true);
  }
}

}  // namespace figedit
