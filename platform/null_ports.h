// Ports that lead nowhere, and ports that lead where they are pointed: for an editor that
// runs without a person (a kept state, a replay) and for one switched between a replay and
// the live host. One set for every user, so no folder writes its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graph.h"
#include "platform/ports.h"

namespace figedit {

// A display nobody sees: a frame shown to it counts as shown and stays in the surface, where
// whoever holds the surface reads it. It counts the frames that found the surface changed.
class NullDisplay final : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Show(Graph& surface) override {
    if (surface.TakeChanged()) ++frames;
  }
  void WaitForInput(const Graph&) override {}

  std::uint64_t frames = 0;
};

// A keyboard nobody types on.
class NullKeyboard final : public Keyboard {
 public:
  bool KeyPressed() override { return false; }
  std::uint8_t ReadKey() override { return 0; }
};

// No mouse driver: a null vector, calls that answer nothing.
class NullMouse final : public MouseDriverPort {
 public:
  FarPointer GetIntVec33() override { return {}; }
  void Int33(MouseRegs&) override {}
  std::uint8_t GetVideoMode() override { return 0; }
};

// A console nobody reads; no key is waited for.
class NullConsole final : public Console {
 public:
  void WriteLine(std::string_view) override {}
  void WaitKey() override {}
};

// A keyboard and a mouse driver that pass every call to the ones they are pointed at, which
// may change between calls.
class ForwardingKeyboard final : public Keyboard {
 public:
  Keyboard* to = nullptr;
  bool KeyPressed() override { return to->KeyPressed(); }
  std::uint8_t ReadKey() override { return to->ReadKey(); }
};

class ForwardingMouse final : public MouseDriverPort {
 public:
  MouseDriverPort* to = nullptr;
  FarPointer GetIntVec33() override { return to->GetIntVec33(); }
  void Int33(MouseRegs& regs) override { to->Int33(regs); }
  std::uint8_t GetVideoMode() override { return to->GetVideoMode(); }
};

}  // namespace figedit
