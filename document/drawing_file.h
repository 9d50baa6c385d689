// A drawing's file: a recording (docs/recording-format.md) that grows as the user draws. It
// is held under an advisory lock while a program edits it, so two programs never write one
// drawing; where another holds it, it is opened for reading only. Each input is written
// straight to the system as it comes (a key, and a button going down or up, are also synced
// to the disk), so a crash, a kill or a power loss keeps the drawing up to there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/history.h"

namespace figedit {

// A drawing larger than this is not opened (a million inputs take about 20 MB).
inline constexpr std::size_t kMaxDrawingBytes = std::size_t{512} << 20;

class DrawingFile final : public HistoryStore {
 public:
  DrawingFile() = default;
  ~DrawingFile() override;
  DrawingFile(const DrawingFile&) = delete;
  DrawingFile& operator=(const DrawingFile&) = delete;

  enum class Opened {
    Ready,       // Seed() and Inputs() hold the drawing; a new one when Created()
    CannotOpen,  // Error() says why; nothing was changed
    Refused,     // not a recording this version reads: Error() at FaultLine(); untouched
  };
  // Opens the drawing at path, creating it when there is none (with new_seed), and reads its
  // history. What follows its last input (its end line, a line cut in half by a crash) is
  // cut off, and so is an Esc with what follows it, which a replay never reaches.
  Opened Open(const std::string& path, std::uint32_t new_seed);

  bool Created() const { return created_; }
  bool ReadOnly() const { return read_only_; }
  bool HeldElsewhere() const { return held_elsewhere_; }
  std::uint32_t Seed() const { return seed_; }
  // The figedit its header names (empty for none, and for a drawing made now).
  const std::string& RecordedBy() const { return recorded_by_; }
  // The inputs read, handed over once.
  std::vector<RecordedInput> TakeInputs() { return std::move(inputs_); }

  void Append(const RecordedInput& input, bool settled) override;
  void CutTo(std::size_t inputs) override;
  // Writes the end line, syncs and closes; false when some of the drawing could not be written.
  bool Close(std::uint32_t passes);

  // Called once, at the first write that fails; nothing is written after it.
  void SetFailureHandler(std::function<void()> handler) { on_failure_ = std::move(handler); }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  std::uint64_t FaultLine() const { return fault_line_; }

 private:
  bool Writable() const { return handle_ >= 0 && !read_only_ && !failed_; }
  void Fail(int code);
  void Write(const std::string& text, bool sync);

  std::intptr_t handle_ = -1;
  bool created_ = false;
  bool read_only_ = false;
  bool held_elsewhere_ = false;
  bool failed_ = false;
  std::uint32_t seed_ = 0;
  std::string recorded_by_;
  std::vector<RecordedInput> inputs_;
  std::uint64_t header_end_ = 0;     // where the first input's line begins
  std::vector<std::uint64_t> ends_;  // where each input's line ends
  std::uint64_t size_ = 0;
  std::string error_;
  std::uint64_t fault_line_ = 0;
  std::function<void()> on_failure_;
};

}  // namespace figedit
