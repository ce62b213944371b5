// EngProcessors.h - the processors this process may run on, which size its thread pools (the game's
// workers and renderer, the servers' workers).
#pragma once

// The CPUs this process may run on (its affinity mask: taskset, a container's cpuset), at least 1; the
// machine's count where the mask cannot be read. Threads beyond them only wait for each other.
int EngMiscAllowedCpus();
