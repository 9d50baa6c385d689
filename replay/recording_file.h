// The file a run is recorded into, as the stream the recorder writes to. Every flush goes to
// the system in one write, so each line the recorder writes is in the file before the editor
// acts on it (a crash or SIGKILL loses nothing read so far).
//
// The recording is written to a temporary file beside its name, which it takes only once the
// run has started (Publish): a run that cannot start leaves the file that was there as it
// was. A device or FIFO named as the recording is written in place.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/safe_file.h"

namespace figedit {

class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Creates the temporary file for path. False, with Error(), when it cannot.
  bool Open(const std::string& path);
  // What the recorder writes to. It fails, and stays failed, at the first write that does.
  std::ostream& Stream() { return stream_; }
  // The run has started: the file takes its name, replacing what was there, and goes on
  // growing. False, with Error(), when it cannot; the temporary file is then gone.
  bool Publish();
  // Syncs and closes a published file; false when some of it could not be written. Before
  // Publish it removes the temporary file instead.
  bool Close();
  // Why the first write, Open, Publish or Close failed, in the system's words.
  const std::string& Error() const { return error_; }

 private:
  // Holds what is written until the flush, then hands it to the file in one piece.
  class LineBuffer final : public std::streambuf {
   public:
    explicit LineBuffer(RecordingFile& owner) : owner_(owner) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    RecordingFile& owner_;
    std::string pending_;
  };

  bool Failed();

  ReplacingFile file_;
  bool published_ = false;
  std::string error_;
  LineBuffer buffer_{*this};
  std::ostream stream_{&buffer_};
};

}  // namespace figedit
