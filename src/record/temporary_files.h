#pragma once
// The temporary files of saves: hidden names of a random part, drawn from the
// kernel, so that one left behind by a killed save is never listed or read
// and nobody can take a name in advance; the name that keeps an earlier
// content no save could write back; and the clean-up of what dead saves left.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether name is one a save gives its temporary files.
bool IsTemporaryName(std::string_view name);

// The name that keeps what the temporary file temporary holds, out of the
// clean-up's reach.
std::string KeptName(std::string_view temporary);

// The temporary names of a batch, their random parts drawn from the kernel
// for the names still to come at once: one call for thousands of files, not
// one for each, and no more drawn than a lone save needs.
class TemporaryNames {
 public:
  // wanted: how many names are still to come, the one asked for included.
  // nullopt when the kernel gives no random bytes.
  std::optional<std::string> Next(std::size_t wanted);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// Every killed save would otherwise leave its temporary file for good.
// Whether a writer is alive cannot be asked of its process id (it may be in
// another PID namespace, or on another host sharing the directory), but its
// locks show: removes only this user's regular files of a temporary name in
// the open directory dir, older than a minute, that nobody holds a lock on,
// and none at all while another save holds a lock on dir. One listing.
void RemoveLeftovers(int dir);
