// Files written so that nothing is lost and nothing planted is followed. New content goes to a
// fresh temporary file in the target's folder, created exclusively under an unpredictable name
// (never through a link, never reusing a file that is there); once all of it is written and
// synced, the temporary file is renamed to the target and the folder synced. On any failure
// the temporary file is removed and the target is as it was. A target that is a link is
// written where the link leads, the same way in that file's folder; a replaced file keeps its
// permissions. Reasons are the system's own words (strerror).
//
// The system calls live behind safe_file_os.h, one implementation per OS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace figedit {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  // Removes the temporary file unless it was committed; closes the file after Publish.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file that will become path, or the file a link at path leads to
  // (never in a folder anyone may write in, /tmp, when someone else put the link there).
  // False, with the reason, when it cannot. When path is a device, a pipe or a descriptor
  // (/dev/stdout, /dev/fd/N, a FIFO) it is written directly instead: there is no file there
  // to lose.
  bool Open(const std::string& path);
  // The same, but always a new temporary file beside path, for CommitNew.
  bool OpenTemp(const std::string& path);
  // Appends bytes, straight to the system (nothing is held back in a buffer of ours).
  bool Write(std::string_view bytes);

  // Syncs the data, closes the file and renames it to the target, replacing what is there
  // (never a link that took the file's place since Open: that is refused).
  bool Commit();
  // The same, but never replaces anything: false with Exists() when the target name is taken.
  // The file then stays open under its temporary name, to be committed under another name.
  bool CommitNew(const std::string& path);
  // Syncs and renames it to the target like Commit, but keeps it open: later writes go to the
  // file under its real name, for a file that grows as a run goes. Close ends it.
  bool Publish();
  // After Publish: syncs and closes. False when the file could not be written completely.
  bool Close();
  // Before Commit or Publish: closes and removes the temporary file; the target stays as it was.
  void Abandon();

  bool IsOpen() const { return open_; }
  // The open file's handle, and whether it is a device or pipe written directly.
  std::intptr_t Handle() const { return handle_; }
  bool Direct() const { return direct_; }
  // The target and the temporary file's name.
  const std::string& Path() const { return path_; }
  const std::string& TempPath() const { return temp_path_; }
  // Why the last call failed, in the system's words ("No space left on device").
  const std::string& Error() const { return error_; }
  // Whether the last failure was a name that is taken (CommitNew).
  bool Exists() const { return exists_; }

 private:
  void Reset(const std::string& path);
  // The temporary file for the file at where; keep: it takes that file's permissions.
  bool CreateTemp(const std::string& where, bool keep);
  bool Fail(int code);
  // Syncs and closes the temporary file (once); on failure removes it.
  bool Finish();

  std::intptr_t handle_ = -1;
  bool open_ = false;
  bool published_ = false;
  bool exists_ = false;
  bool synced_ = false;  // nothing written since the last sync
  bool direct_ = false;  // writing straight into a device, a pipe or a descriptor
  std::string path_;
  std::string where_;  // the name the temporary file takes: path_, or where its links lead
  std::string temp_path_;
  std::string error_;
};

// Replaces the file at path with bytes, whole or not at all. False with the reason.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// Reads a small configuration file: only a regular file (a link to one is fine), never a
// FIFO or a device, which could block or never end, and at most max_bytes. False with the
// reason when it is none of these or cannot be read.
bool ReadSmallRegularFile(const std::string& path, std::size_t max_bytes, std::string& text,
                          std::string& error);

// Whether two paths name the same file: the same path, or the same file through links, also
// one that is not there yet (a link that leads to the other name).
bool SameFile(const std::string& a, const std::string& b);

// Makes a file size limit (ulimit -f) fail a write with "File too large", as a full disk fails
// it, instead of ending the program by a signal in the middle of a file: the failure is then
// said and handled like any other (the old file kept, nothing half written left behind).
// Called once, at start-up.
void FailWritesPastTheSizeLimit();

}  // namespace figedit
