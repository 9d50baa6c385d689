#include "editor/editor.h"

#include "editor/key_commands.h"
#include "platform/key_codes.h"

namespace figedit {

namespace {

constexpr std::uint16_t kStartBackground = 8;
constexpr std::uint16_t kStartColour = 2;

// The pointer square: its corners lie this far from the pointer.
constexpr std::int16_t kCursorHalf = 4;
constexpr std::int16_t kCursorSize = 8;

}  // namespace

Editor::Editor(const EditorPlatform& platform)
    : graph_(platform.graph),
      keyboard_(platform.keyboard),
      console_(platform.console),
      random_(platform.random),
      mouse_(platform.mouse),
      clock_(platform.clock != nullptr ? *platform.clock : own_clock_),
      repair_(graph_, {kStatusLine, kColourSquare}) {}

Editor::~Editor() = default;

int Editor::Init() {
  if (!mouse_.MousePresent()) {
    ShowMessageAndWait(kNoMouseMessage);
    return kExitNoMouse;
  }

  std::int16_t driver = 0;  // detect
  std::int16_t mode = 0;
  graph_.InitGraph(driver, mode, " ");
  if (graph_.GraphResult() != grOk) {
    ShowMessageAndWait(kNoGraphicsMessage);
    return kExitNoGraphics;
  }
  graphics_on_ = true;
  quit_ = false;

  graph_.SetBkColor(kStartBackground);

  std::uint16_t xasp = 0;
  std::uint16_t yasp = 0;
  graph_.GetAspectRatio(xasp, yasp);
  aspect_factor_ = static_cast<double>(xasp) / static_cast<double>(yasp);

  mouse_.MouseReset();
  // Buttons already held now count as acted on, so they do not press on the first pass.
  mouse_.MouseGetState(button_flags_, last_x_, last_y_);

  list_ = std::make_unique<FigureList>(graph_, random_);
  repair_.Forget();

  cursor_ = std::make_unique<RectFigure>(static_cast<std::int16_t>(last_x_ - kCursorHalf),
                                         static_cast<std::int16_t>(last_y_ - kCursorHalf),
                                         kCursorSize, kWhite);
  cursor_->Show(graph_);

  SetColorIndicator(kStartColour);
  return kExitOk;
}

void Editor::CopyStateFrom(const Editor& other) {
  if (other.list_ == nullptr || other.cursor_ == nullptr) return;
  if (list_ == nullptr) list_ = std::make_unique<FigureList>(graph_, random_);
  list_->CopyFrom(*other.list_);
  cursor_.reset(static_cast<RectFigure*>(other.cursor_->Clone().release()));
  mouse_.CopyStateFrom(other.mouse_);
  static_cast<EditorValues&>(*this) = other;
  // What the redraw keeps between passes is worked out again from the figures.
  repair_.Forget();
}

void Editor::Run() {
  // The pass never waits; the sleep until the next input is a step of its own, which a host
  // that owns the loop (a browser page) leaves out. None follows the pass that quit.
  while (Pass()) graph_.WaitForInput();
}

bool Editor::Pass() {
  // Nothing to poll before a good start or after shutdown.
  if (!list_) return false;
  clock_.BeginPass();
  HandleKeyboard(quit_);
  HandleMouse();
  graph_.ShowFrame();
  return !quit_;
}

void Editor::Done() {
  if (list_) {
    list_->Done();
    list_.reset();
  }
  // The pointer square goes without being drawn over.
  cursor_.reset();
  if (graphics_on_) {
    graph_.CloseGraph();
    graphics_on_ = false;
  }
}

void Editor::HandleKeyboard(bool& quit) {
  if (!keyboard_.KeyPressed()) return;
  const std::uint8_t key = keyboard_.ReadKey();
  // An extended key's scan code follows at once; it belongs to this poll.
  const std::uint8_t scan = key == kKeyExtended ? keyboard_.ReadKey() : 0;

  const KeyBinding* binding = FindKeyBinding(key, scan);
  if (binding != nullptr) {
    switch (binding->Command) {
      case KeyCommand::Quit:
        quit = true;
        break;
      case KeyCommand::NextFigure:
        SelectCurrent(false);
        if (!list_->Next()) list_->First();
        SelectCurrent(true);
        break;
      case KeyCommand::ModifyCurrent:
        ModifyCurrent(binding->Dx, binding->Dy);
        break;
      case KeyCommand::DeleteCurrent:
        list_->DeleteCurrent();
        break;
      case KeyCommand::AddFigure:
        if (!list_->Add(binding->Kind, color_)) figure_refused_ = true;
        break;
      case KeyCommand::NextMode: {
        Figure* figure = nullptr;
        std::uint8_t kind = 0;
        if (list_->GetCurrent(figure, kind)) figure->NextModifType(graph_);
        break;
      }
      case KeyCommand::NextBackground: {
        const std::uint16_t bk = graph_.GetBkColor();
        if (graph_.GetMaxColor() > bk) {
          graph_.SetBkColor(static_cast<std::uint16_t>(bk + 1));
        } else {
          graph_.SetBkColor(0);
        }
        break;
      }
    }
  }

  // Every key repairs what erasing may have cut through, whether it did anything or not.
  RedrawAll();
}

void Editor::RedrawAll() {
  repair_.Redraw(*list_, full_redraw_);
}

void Editor::ModifyCurrent(std::int16_t dx, std::int16_t dy) {
  Figure* figure = nullptr;
  std::uint8_t kind = 0;
  if (!list_->GetCurrent(figure, kind)) return;
  figure->Modify(graph_, dx, dy);
  list_->Reindex(list_->GetPos());
  if (figure->ModifType == kColorMode) SetColorIndicator(figure->Color);
}

void Editor::SelectCurrent(bool selected) {
  Figure* figure = nullptr;
  std::uint8_t kind = 0;
  if (!list_->GetCurrent(figure, kind)) return;
  figure->SetSelected(graph_, selected);
  SetColorIndicator(figure->Color);
}

void Editor::SetColorIndicator(std::uint16_t colour) {
  graph_.SetFillStyle(SolidFill, colour);
  graph_.SetColor(kWhite);
  graph_.Bar(kColourSquare.X1, kColourSquare.Y1, kColourSquare.X2, kColourSquare.Y2);
  color_ = colour;
}

void Editor::ShowMessageAndWait(std::string_view text) {
  console_.WriteLine(text);
  console_.WriteLine(kPressAnyKey);
  console_.WaitKey();
}

}  // namespace figedit
