// A recording read from a file for a replay: checked whole when it is opened, then read again
// by the replay's readers as the replay goes, so that a recording of any length replays in
// memory that does not grow with it. A pipe or a terminal, which cannot be read twice, is
// read into memory first, up to kMaxPipedRecording.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "replay/recording.h"

namespace figedit {

inline constexpr std::size_t kMaxPipedRecording = std::size_t{64} << 20;

struct LoadedRecording {
  std::unique_ptr<RecordingSource> Source;
  RecordingSummary Summary;
};

enum class LoadResult {
  Loaded,      // ready to replay; a cut recording and a version that differs have been noted
  CannotRead,  // the file cannot be opened or read
  Refused,     // not a recording this version replays; the fault and its line were said
};

// Opens the recording at path and checks it. Says on `messages`, one line each, prefixed
// "figedit: ", why it is refused or cannot be read, that it was cut short (and where), and
// when it was recorded by another version of figedit.
LoadResult LoadRecording(const std::string& path, LoadedRecording& loaded, std::ostream& messages);

// The warning line for a recording (or a drawing) that names another figedit than this one
// in its header, about the file shown as shown_path; empty when it names this one or none.
std::string OtherVersionWarning(const std::string& shown_path, const std::string& recorded_by);

}  // namespace figedit
