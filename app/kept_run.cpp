/*
 * Keeps plain sessions as drawings in the user's state folder, and finds or lists them later. A
 * new session gets an unused name there and goes through RunDrawing like any other drawing;
 * afterwards an empty one is removed and the old ones are pruned. Continuing only fills in the
 * path and title, leaving the run to the caller.
 */
#include "app/kept_run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/drawing_run.h"
#include "app/window_run.h"
#include "document/kept_sessions.h"
#include "platform/exit_codes.h"
#include "platform/locked_file_os.h"
#include "platform/quoted.h"
#include "platform/safe_file_os.h"
#include "platform/screenshot.h"
#include "platform/state_folder_os.h"

namespace figedit {

namespace {

// The state folder, made for this user alone where it is missing. False, with the reason.
bool PrivateStateFolder(std::string& folder, std::string& error) {
  // Zero means success at each step, and the folder is made only if its path was found. The path
  // is kept when making it fails, so the caller can name it in its message.
  int code = os::StateFolder(folder);
  if (code == 0) code = os::MakePrivateFolder(folder);
  if (code != 0) error = os::StateErrorText(code);
  return code == 0;
}

// A folder that cannot be read is left alone without a message, so pruning never works from a
// partial list.
void Prune(const std::string& folder) {
  std::vector<KeptFile> files;
  if (ReadKeptSessions(folder, files) != 0) return;
  PruneKeptSessions(folder, KeptSessions(std::move(files)));
}

std::string KeptTitle(const std::string& path) {
  return "kept in " + Escaped(os::ShownFolder(path));
}

}  // namespace

bool KeepingOn(const CommandLine& options) {
  return KeepingAsked(options.NoKeep, std::getenv("FIGEDIT_KEEP"));
}

int RunKeptSession(const CommandLine& options) {
  std::string folder;
  std::string error;
  if (!PrivateStateFolder(folder, error)) {
    std::cerr << "figedit: this session is not kept: the folder for kept sessions "
              << (folder.empty() ? std::string() : Quoted(folder, kEscapedMaxChars) + " ")
              << "cannot be made (" << error << ")\n";
    return RunInWindow(options, nullptr);
  }
  // The names already in the folder go to NewName, so that the new session does not land on an
  // existing file.
  std::vector<os::FolderEntry> entries;
  os::ListFiles(folder, entries);
  std::vector<std::string> taken;
  for (const os::FolderEntry& entry : entries) taken.push_back(entry.Name);
  CommandLine drawing = options;
  drawing.DrawingPath =
      os::InFolder(folder, KeptSessions::NewName(LocalTime(std::time(nullptr)), taken));
  drawing.DrawingTitle = KeptTitle(drawing.DrawingPath);
  const int rc = RunDrawing(drawing);
  // A session with nothing drawn in it is not one to keep. (Its file is made once the window
  // has opened, before anything is drawn.)
  bool held = false;
  // The lock query must succeed as well as report no holder: held starts as false, so alone it
  // would also look free after a failed query.
  if (!FileHasAction(drawing.DrawingPath) &&
      os::LockHeldElsewhere(drawing.DrawingPath, held) == 0 && !held) {
    os::RemoveFile(drawing.DrawingPath);
  }
  // Pruning follows the removal, so an empty session does not take the place of one worth keeping.
  Prune(folder);
  return rc;
}

bool FindNewestKept(CommandLine& options, std::ostream& errors) {
  std::string folder;
  const int code = os::StateFolder(folder);
  std::vector<KeptFile> files;
  // Without a state folder the list stays empty and ends in the same message, only without the
  // folder's name.
  if (code == 0) ReadKeptSessions(folder, files);
  const KeptSessions sessions(std::move(files));
  if (sessions.Newest() == nullptr) {
    errors << "figedit: there is no kept session to continue";
    if (code == 0) errors << " in " << Quoted(folder, kEscapedMaxChars);
    errors << "\n";
    return false;
  }
  options.DrawingPath = os::InFolder(folder, sessions.Newest()->Name);
  options.DrawingTitle = KeptTitle(options.DrawingPath);
  return true;
}

int ListKeptSessions(std::ostream& out, std::ostream& errors) {
  std::string folder;
  if (const int code = os::StateFolder(folder); code != 0) {
    errors << "figedit: no folder for kept sessions: " << os::StateErrorText(code) << "\n";
    return kExitNoInput;
  }
  std::vector<KeptFile> files;
  ReadKeptSessions(folder, files);
  const KeptSessions sessions(std::move(files));
  for (const KeptFile& file : sessions.Kept()) {
    const std::tm local = LocalTime(static_cast<std::time_t>(file.ModifiedSeconds));
    char when[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. The remainders
    // bound the digits of each field, which keeps the text within the buffer.
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", (local.tm_year + 1900) % 10000,
                  (local.tm_mon + 1) % 100, local.tm_mday % 100, local.tm_hour % 100,
                  local.tm_min % 100);
    char size[32];
    std::snprintf(size, sizeof size, "%12llu", static_cast<unsigned long long>(file.Size));
    out << when << " " << size << " bytes  " << Escaped(os::InFolder(folder, file.Name))
        << (file.Held ? "  (open in a figedit now)" : "") << "\n";
  }
  // An empty list is not a failure: the note goes to the error stream, out stays empty and the
  // exit code is still kExitOk.
  if (sessions.Kept().empty())
    errors << "figedit: no kept sessions in " << Quoted(folder, kEscapedMaxChars) << "\n";
  return kExitOk;
}

}  // namespace figedit
