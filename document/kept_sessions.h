// The sessions figedit keeps for the user: a plain `figedit` draws in a new drawing in the
// state folder, and the last ten that hold an action stay there, to be continued or listed.
// KeptSessions is the policy alone (which files are sessions, which stay, the newest), over a
// list of files, so it is tested without a disk; the functions after it read and prune the
// folder itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace figedit {

// The drawings' own extension, which the desktop knows them by.
inline constexpr std::string_view kDrawingExtension = ".figedit";

// One file of the state folder, as the policy sees it.
struct KeptFile {
  std::string Name;
  std::uint64_t Size = 0;
  std::int64_t Modified = 0;  // nanoseconds since 1970: the newest was drawn in last
  std::int64_t ModifiedSeconds = 0;
  bool HasAction = false;  // a key or a mouse button pressed: something was drawn
  bool Held = false;       // another figedit has it open now
};

class KeptSessions {
 public:
  static constexpr std::size_t kKept = 10;

  // Sorts the files that are sessions, newest first, into those that stay and those to go:
  // the kKept newest that hold an action stay, as does any that another figedit has open;
  // the older ones and the ones with nothing drawn in them go. Other files are left alone.
  explicit KeptSessions(std::vector<KeptFile> files);

  // Newest first.
  const std::vector<KeptFile>& Kept() const { return kept_; }
  const std::vector<KeptFile>& Removed() const { return removed_; }
  // The newest session with an action in it; nullptr when there is none.
  const KeptFile* Newest() const;

  // Whether a file's name is a session's: a visible name with the drawings' extension.
  static bool IsSession(std::string_view name);
  // The name of a session started at `local`, unused among `taken`:
  // "2027-01-04_09-47-13.figedit", then "2027-01-04_09-47-13-2.figedit" and so on.
  static std::string NewName(const std::tm& local, const std::vector<std::string>& taken);

 private:
  std::vector<KeptFile> kept_;
  std::vector<KeptFile> removed_;
};

// Whether a run without a drawing keeps its session: not when --no-keep is given, nor when
// FIGEDIT_KEEP (its value, null when unset) is 0, no, off or false, in any case.
bool KeepingAsked(bool no_keep, const char* keep_variable);

// Reads a recording's text piece by piece and tells whether it holds an action: a key, or a
// mouse line with a button down. A line may be split between pieces.
class ActionScanner {
 public:
  // True once an action has been seen (in this piece or before).
  bool Feed(std::string_view piece);
  bool Found() const { return found_; }

 private:
  bool LineIsAction(std::string_view line) const;
  std::string partial_;  // the start of a line the last piece cut
  bool found_ = false;
};

// The state folder's sessions: each file looked at (whether it holds an action, whether
// another figedit holds it). 0 or the system's error code.
int ReadKeptSessions(const std::string& folder, std::vector<KeptFile>& files);
// Whether the file at path holds an action; false too when it cannot be read.
bool FileHasAction(const std::string& path);
// Removes what the policy lets go. The number of files removed.
std::size_t PruneKeptSessions(const std::string& folder, const KeptSessions& sessions);

}  // namespace figedit
