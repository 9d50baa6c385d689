/*
 * Decides which drawings in the state folder stay and which go, and carries that out on disk.
 * ReadKeptSessions lists the folder and fills a KeptFile for each session, with FileHasAction
 * running its text through an ActionScanner; the KeptSessions constructor sorts and splits that
 * list; PruneKeptSessions then deletes the removed part. The list can be out of date by the time
 * of pruning, so locks are asked about again there.
 */
#include "document/kept_sessions.h"

#include <algorithm>
#include <cstdio>

#include "document/drawing_file.h"
#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"
#include "platform/state_folder_os.h"

namespace figedit {

namespace {

// How much of a file is read at a time when looking for its first action.
constexpr std::size_t kScanPiece = std::size_t{1} << 20;
// A line longer than this is no recording's: the rest of it is not held.
constexpr std::size_t kMaxLine = 4096;

// Equal times fall back to the name, so the order does not depend on how the folder was listed.
bool NewerFirst(const KeptFile& a, const KeptFile& b) {
  if (a.Modified != b.Modified) return a.Modified > b.Modified;
  return a.Name > b.Name;
}

// A whole number as recordings write it: decimal, or hexadecimal after 0x.
bool ParseNumber(std::string_view word, unsigned long& value) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  // Eight digits at most, so that even 0xffffffff fits an unsigned long of 32 bits; leading zeros
  // count too.
  if (word.empty() || word.size() > 8) return false;
  value = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= base) return false;
    value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
  }
  return true;
}

}  // namespace

// Only a session with an action takes one of the kKept places; a held one outside them stays in
// addition. With twelve sessions that hold actions, the oldest of them held, eleven stay and one
// goes.
KeptSessions::KeptSessions(std::vector<KeptFile> files) {
  std::vector<KeptFile> sessions;
  for (KeptFile& file : files) {
    if (IsSession(file.Name)) sessions.push_back(std::move(file));
  }
  std::sort(sessions.begin(), sessions.end(), NewerFirst);
  std::size_t with_action = 0;
  for (KeptFile& file : sessions) {
    bool stays = file.Held;
    if (file.HasAction && with_action < kKept) {
      ++with_action;
      stays = true;
    }
    (stays ? kept_ : removed_).push_back(std::move(file));
  }
}

// kept_ is newest first, but a held session with nothing drawn may stand at its front, hence the
// test.
const KeptFile* KeptSessions::Newest() const {
  for (const KeptFile& file : kept_) {
    if (file.HasAction) return &file;
  }
  return nullptr;
}

bool KeptSessions::IsSession(std::string_view name) {
  return name.size() > kDrawingExtension.size() && name.front() != '.' &&
         name.substr(name.size() - kDrawingExtension.size()) == kDrawingExtension;
}

std::string KeptSessions::NewName(const std::tm& local, const std::vector<std::string>& taken) {
  char stamp[32];
  // tm counts years from 1900 and months from 0, so 127 and 0 give 2027-01. The remainders bound
  // each field's width so that the stamp fits its buffer.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d",
                (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100, local.tm_mday % 100,
                local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100);
  for (int n = 1;; ++n) {
    const std::string name = std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") +
                             std::string(kDrawingExtension);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

bool KeepingAsked(bool no_keep, const char* keep_variable) {
  if (no_keep) return false;
  if (keep_variable == nullptr) return true;
  std::string value;
  // Eight characters are enough: a longer value cut there is still longer than false, so it cannot
  // turn into one of the words.
  for (const char* c = keep_variable; *c != '\0' && value.size() < 8; ++c) {
    value += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
  }
  return value != "0" && value != "no" && value != "off" && value != "false";
}

bool ActionScanner::Feed(std::string_view piece) {
  while (!found_ && !piece.empty()) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    // What exceeds kMaxLine is dropped, yet the line break is still searched for, so the next line
    // starts afresh.
    if (partial_.size() < kMaxLine) {
      partial_.append(part.substr(0, kMaxLine - partial_.size()));
    }
    if (end == std::string_view::npos) break;
    found_ = LineIsAction(partial_);
    partial_.clear();
    piece.remove_prefix(end + 1);
  }
  return found_;
}

bool ActionScanner::LineIsAction(std::string_view line) const {
  // The words before a comment: PASS key C [S], or PASS mouse BX CX DX.
  std::string_view words[3];
  std::size_t count = 0;
  std::size_t at = 0;
  while (count < 3) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos || line[at] == '#') break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words[count++] = line.substr(at, end - at);
    at = end;
  }
  unsigned long number = 0;
  if (count < 3 || !ParseNumber(words[0], number)) return false;
  if (words[1] == "key") return true;
  // The third word is the button state: in 12 mouse 1 300 200 it is 1, and 1 & 7 is not 0, so a
  // button is down; with 0 the line is no action.
  return words[1] == "mouse" && ParseNumber(words[2], number) && (number & 7) != 0;
}

bool FileHasAction(const std::string& path) {
  ActionScanner scanner;
  std::string piece;
  // The offset advances by what was really read, so short reads leave no gap; an empty piece ends
  // the loop.
  for (std::uint64_t offset = 0; offset < kMaxDrawingBytes; offset += piece.size()) {
    if (os::ReadPart(path, offset, kScanPiece, piece) != 0 || piece.empty()) break;
    if (scanner.Feed(piece)) return true;
  }
  // The last line may end without a line break.
  return scanner.Feed("\n");
}

int ReadKeptSessions(const std::string& folder, std::vector<KeptFile>& files) {
  files.clear();
  std::vector<os::FolderEntry> entries;
  if (const int code = os::ListFiles(folder, entries); code != 0) return code;
  for (const os::FolderEntry& entry : entries) {
    if (!KeptSessions::IsSession(entry.Name)) continue;
    KeptFile file;
    file.Name = entry.Name;
    file.Size = entry.Size;
    file.Modified = entry.Modified;
    file.ModifiedSeconds = entry.ModifiedSeconds;
    const std::string path = os::InFolder(folder, entry.Name);
    file.HasAction = FileHasAction(path);
    bool held = false;
    // A failed lock query counts as not held here; PruneKeptSessions asks again and then keeps the
    // file on failure.
    file.Held = os::LockHeldElsewhere(path, held) == 0 && held;
    files.push_back(std::move(file));
  }
  return 0;
}

std::size_t PruneKeptSessions(const std::string& folder, const KeptSessions& sessions) {
  std::size_t removed = 0;
  for (const KeptFile& file : sessions.Removed()) {
    const std::string path = os::InFolder(folder, file.Name);
    // Opened by a figedit since it was looked at: it stays.
    bool held = false;
    if (os::LockHeldElsewhere(path, held) != 0 || held) continue;
    os::RemoveFile(path);
    ++removed;
  }
  return removed;
}

}  // namespace figedit
