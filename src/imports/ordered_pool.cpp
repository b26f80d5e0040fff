/*
 * Counts the CPUs this process may use, or else the machine's, taking an unknown 0 as 1.
 */
#include "imports/ordered_pool.h"

#include <sched.h>

unsigned MachineJobs() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return unsigned(CPU_COUNT(&allowed));
  return std::max(std::thread::hardware_concurrency(), 1u);
}
