// A drawing's file: a recording (docs/recording-format.md) that grows as the user draws, and
// only grows: every input, undo and redo is appended, nothing is ever cut or rewritten. It is
// held under an advisory lock while a program edits it, so two programs never write one
// drawing; where another holds it, it is opened for reading only. Each line is written
// straight to the system as it comes (a key, a button going down or up, an undo or redo is
// also synced to the disk), so a crash, a kill or a power loss keeps the drawing up to there.
// Before each write the file is checked to be the one opened, as it was left: where another
// program replaced, renamed or changed it, the session goes on in a new file beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/locked_file_os.h"
#include "replay/history.h"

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
    Ready,       // the history is read; a new drawing when Created()
    CannotOpen,  // Error() says why; nothing was changed
    Refused,     // not a recording this version reads: Error() at FaultLine(); untouched
  };
  // Opens the drawing at path and reads its history into `history` (a new one). A file
  // that is not there is a new drawing with new_seed, made only by Begin. Nothing is
  // written until Begin.
  Opened Open(const std::string& path, std::uint32_t new_seed, History& history);
  // The session has started: a new drawing's file is made, and what was appended so far
  // is written. False (with the failure handler called) when it cannot be.
  bool Begin();

  bool Created() const { return created_; }
  bool ReadOnly() const { return read_only_; }
  bool HeldElsewhere() const { return held_elsewhere_; }
  // The file system cannot lock it (opened for reading only).
  bool NoLocks() const { return no_locks_; }
  std::uint32_t Seed() const { return seed_; }
  // The figedit that last went on with the drawing (empty for none, and for a drawing made
  // now).
  const std::string& RecordedBy() const { return recorded_by_; }
  // Where the drawing is written now: its own path, or the file beside it a change by
  // another program sent the session to.
  const std::string& Path() const { return path_; }
  bool Diverted() const { return diverted_; }

  void Append(const RecordedInput& input, bool settled) override;
  void AppendStep(bool undo, std::uint32_t pass) override;
  // Stops writing, with a reason the failure handler gets (the drawing's passes ran out).
  void Stop(const std::string& reason);
  // Writes the end line, syncs and closes; false when some of the drawing could not be
  // written. Before Begin it closes without writing anything.
  bool Close(std::uint32_t passes);

  // Called once, at the first write that fails; nothing is written after it.
  void SetFailureHandler(std::function<void()> handler) { on_failure_ = std::move(handler); }
  // Called when another program changed the file and the session went on in Path().
  void SetDivertHandler(std::function<void()> handler) { on_divert_ = std::move(handler); }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  std::uint64_t FaultLine() const { return fault_line_; }

 private:
  bool Writable() const { return begun_ && handle_ >= 0 && !read_only_ && !failed_; }
  void Fail(int code);
  void Fail(const std::string& reason);
  void Write(const std::string& text, bool sync);
  // Whether the file is still the one written, as it was left.
  bool Unchanged();
  // Goes on in a new file beside the drawing, holding what this session knew of it.
  bool Divert();

  std::intptr_t handle_ = -1;
  std::string path_;
  bool created_ = false;
  bool begun_ = false;
  bool read_only_ = false;
  bool held_elsewhere_ = false;
  bool no_locks_ = false;
  bool failed_ = false;
  bool diverted_ = false;
  std::uint32_t seed_ = 0;
  std::string recorded_by_;
  std::string pending_;               // what waits for Begin
  std::uint64_t size_ = 0;            // the file's size as this session left it
  const History* history_ = nullptr;  // the history kept here, to start a file beside
  std::string error_;
  std::uint64_t fault_line_ = 0;
  std::function<void()> on_failure_;
  std::function<void()> on_divert_;
};

}  // namespace figedit
