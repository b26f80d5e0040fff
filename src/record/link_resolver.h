#pragma once
// Where a name of a directory leads: symbolic links followed one name at a
// time from the open directory, each link checked before it is followed, so
// that a save replaces the file a link leads to, never one that a link
// planted by another user chooses, and no path grows with the directories'
// depth.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/file_ops.h"
#include "record/batch_save.h"

struct ResolvedName {
  // Directory, Link or NotAFile where the way cannot be followed (the
  // SaveStep meanings); None otherwise.
  SaveStep Failed = SaveStep::None;
  int Errno = 0;  // of the call that failed; 0 for a refusal
  // Where the name stands: the directory a link led to, or closed for the
  // directory the walk began in.
  FileHandle Directory;
  std::string Name;
  std::optional<struct stat> Earlier;  // what stands under the name, no link; nullopt for nothing
  // A link led to nothing (no file, or a name that is no directory on the
  // way): a new file takes the place of the link itself, which Name names.
  bool ReplacesLink = false;
};

// name in the open directory dir, followed through its links. A link is
// followed only where the kernel's rule for shared directories would follow
// it (in a sticky, world-writable directory, only this user's or the
// directory owner's), and never in or through /proc or /sys.
ResolvedName ResolveLinks(int dir, const std::string& name);
