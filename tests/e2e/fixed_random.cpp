// Loaded into the program under test (LD_PRELOAD), so that the names of its
// temporary files, random otherwise, are known in advance to a tracer that
// is to fail the calls on them: every random byte is 0.

#include <sys/random.h>

#include <cstring>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  std::memset(buffer, 0, length);
  return ssize_t(length);
}
