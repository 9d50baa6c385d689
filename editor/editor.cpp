#include "editor/editor.h"

#include "platform/key_codes.h"

namespace figedit {

namespace {

// The letter keys the editor acts on.
constexpr std::uint8_t kKeyB = 'b';
constexpr std::uint8_t kKeyC = 'c';
constexpr std::uint8_t kKeyE = 'e';
constexpr std::uint8_t kKeyL = 'l';
constexpr std::uint8_t kKeyR = 'r';

// How far a cursor key moves or stretches the current figure.
constexpr std::int16_t kKeyStep = 5;

constexpr std::uint16_t kStartBackground = 8;
constexpr std::uint16_t kStartColour = 2;
constexpr std::uint16_t kWhite = 15;

// The pointer square: its corners lie this far from the pointer.
constexpr std::int16_t kCursorHalf = 4;
constexpr std::int16_t kCursorSize = 8;

constexpr ScreenRect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
constexpr ScreenRect kColourSquare{10, 10, 30, 30};

}  // namespace

Editor::Editor(const EditorPlatform& platform)
    : graph_(platform.graph),
      keyboard_(platform.keyboard),
      console_(platform.console),
      random_(platform.random),
      mouse_(platform.mouse),
      layers_{RegionLayer(kStatusLine), RegionLayer(kColourSquare)} {}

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
  for (bool& known : layer_reach_known_) known = false;

  cursor_ = std::make_unique<RectFigure>(static_cast<std::int16_t>(last_x_ - kCursorHalf),
                                         static_cast<std::int16_t>(last_y_ - kCursorHalf),
                                         kCursorSize, kWhite);
  cursor_->Show(graph_);

  SetColorIndicator(kStartColour);
  return kExitOk;
}

void Editor::Run() {
  // The pass never waits; the sleep until the next input is a step of its own, which a host
  // that owns the loop (a browser page) leaves out. None follows the pass that quit.
  while (Pass()) graph_.WaitForInput();
}

bool Editor::Pass() {
  // Nothing to poll before a good start or after shutdown.
  if (!list_) return false;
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

  switch (key) {
    case kKeyEsc:
      quit = true;
      break;
    case kKeyTab:
      SelectCurrent(false);
      if (!list_->Next()) list_->First();
      SelectCurrent(true);
      break;
    case kKeyExtended:
      switch (scan) {
        case kScanHome:
          ModifyCurrent(-kKeyStep, -kKeyStep);
          break;
        case kScanUp:
          ModifyCurrent(0, -kKeyStep);
          break;
        case kScanPgUp:
          ModifyCurrent(kKeyStep, -kKeyStep);
          break;
        case kScanLeft:
          ModifyCurrent(-kKeyStep, 0);
          break;
        case kScanRight:
          ModifyCurrent(kKeyStep, 0);
          break;
        case kScanEnd:
          ModifyCurrent(-kKeyStep, kKeyStep);
          break;
        case kScanDown:
          ModifyCurrent(0, kKeyStep);
          break;
        case kScanPgDn:
          ModifyCurrent(kKeyStep, kKeyStep);
          break;
        case kScanDel:
          list_->DeleteCurrent();
          break;
        default:
          break;
      }
      break;
    case kKeyL:
      list_->Add(kLineKind, color_);
      break;
    case kKeyR:
      list_->Add(kRectKind, color_);
      break;
    case kKeyC:
      list_->Add(kCircleKind, color_);
      break;
    case kKeyE:
      list_->Add(kEllipseKind, color_);
      break;
    case kKeySpace: {
      Figure* figure = nullptr;
      std::uint8_t kind = 0;
      if (list_->GetCurrent(figure, kind)) figure->NextModifType(graph_);
      break;
    }
    case kKeyB: {
      const std::uint16_t bk = graph_.GetBkColor();
      if (graph_.GetMaxColor() > bk) {
        graph_.SetBkColor(static_cast<std::uint16_t>(bk + 1));
      } else {
        graph_.SetBkColor(0);
      }
      break;
    }
    default:
      break;
  }

  // Every key repairs what erasing may have cut through, whether it did anything or not.
  RedrawAll();
}

void Editor::RedrawAll() {
  // Drawing the figures again changes only pixels written since the last redraw (figures
  // erased or drawn, the squares, the status line) or where a figure appears for the first
  // time; the rest already shows what a full redraw would draw there.
  if (!full_redraw_ && RepairDamage()) {
    graph_.ClearDamage();
    return;
  }
  last_repaired_.Clear();
  last_repaired_.Add(kWholeScreen);
  const FigureList::Position saved = list_->GetPos();
  list_->First();
  Figure* figure = nullptr;
  std::uint8_t kind = 0;
  while (list_->GetCurrent(figure, kind)) {
    figure->Show(graph_);
    list_->Next();
  }
  list_->SetPos(saved);
  graph_.ClearDamage();
}

bool Editor::RepairDamage() {
  const DamageRegion damage = graph_.Damage();
  // The first redraw, a change of the background and any other whole-screen damage draw
  // everything; so does a redraw with a port other than the screen (none is ever set here).
  const ViewPortType port = graph_.GetViewSettings();
  if (damage.Covers(kWholeScreen) || !port.Clip || port.X1 != 0 || port.Y1 != 0 ||
      port.X2 != graph_.GetMaxX() || port.Y2 != graph_.GetMaxY()) {
    return false;
  }
  // Everything that can fail comes before the first pixel is repaired. A rectangle inside
  // a layer's region is repaired from the layer; one that only crosses it is drawn, since
  // cutting it into pieces would draw the figures crossing several pieces once for each.
  int layer_of[DamageRegion::kMaxRects];
  bool layer_met[kLayerCount] = {};
  int i = 0;
  for (const ScreenRect& r : damage) {
    layer_of[i] = -1;
    for (int l = 0; l < kLayerCount; ++l) {
      if (layers_[l].Region().Holds(r)) layer_of[i] = l;
    }
    if (layer_of[i] >= 0) {
      layer_met[layer_of[i]] = true;
    } else if (!list_->Reaching(r, reach_[i])) {
      return false;
    }
    ++i;
  }
  // The figures reaching a layer are looked up again only once the list has changed.
  for (int l = 0; l < kLayerCount; ++l) {
    if (!layer_met[l] || (layer_reach_known_[l] && layer_reach_at_[l] == list_->Changes()))
      continue;
    layer_reach_known_[l] = false;
    if (!list_->Reaching(layers_[l].Region(), layer_reach_[l])) return false;
    layer_reach_known_[l] = true;
    layer_reach_at_[l] = list_->Changes();
  }
  if (scratch_ == nullptr && (layer_met[0] || layer_met[1])) scratch_ = RegionLayer::MakeScratch();
  for (int l = 0; l < kLayerCount; ++l) {
    if (layer_met[l]) layers_[l].Prepare(graph_, layer_reach_[l], scratch_.get());
  }
  last_repaired_ = damage;
  // Rectangle by rectangle: each pixel ends with the oldest figure that covers it, whichever
  // rectangles it lies in.
  i = 0;
  for (const ScreenRect& r : damage) {
    graph_.BeginRepair(r);
    const int l = layer_of[i];
    if (l >= 0) {
      layers_[l].Repair(graph_, layer_reach_[l], r);
      if (layers_[l].Using()) ++layer_stores_;
    } else {
      for (const FigureList::Position p : reach_[i]) {
        if (p->Fig->MayReach(r)) p->Fig->Show(graph_);
      }
    }
    graph_.EndRepair();
    ++i;
  }
  // The pen as the full walk leaves it: the oldest figure's.
  if (list_->Tail() != nullptr) list_->Tail()->Fig->SetDrawColor(graph_, list_->Tail()->Fig->Color);
  return true;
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
