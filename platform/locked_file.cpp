// What every system's locked file shares: the words for its own codes.
#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"

namespace figedit::os {

std::string LockedErrorText(int code) {
  switch (code) {
    case kIsLink:
      return "it is a symbolic link (open the file it points to by its own name)";
    case kOthersInShared:
      return "it belongs to another user, in a folder anyone may write to";
    case kNoLocks:
      return "this file system cannot lock files, so another program could write it at the "
             "same time";
    default:
      return ErrorText(code);
  }
}

}  // namespace figedit::os
