// TestTimeScale.h - how much the time limits of a test that waits on a real game stretch.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

// The factor by which an end-to-end test's limits grow (never below 1): ZORVIK_TEST_TIME_SCALE (test.sh
// sets it on a machine of few cores, where its own entries side by side leave each game a fraction of a
// core) times the machine's load per core when above 1, so a machine busy with other work gives a
// software-rendered game the time it needs while an idle one keeps the limits as they are. The load is
// /proc/loadavg's one-minute figure, read at each call (each game start): a run that outlasts a burst
// of load is not stretched for the rest of its life. loadavgText is for the tests of this function.
inline double TestTimeScale(const char* loadavgText = nullptr)
{
  const char* text = std::getenv("ZORVIK_TEST_TIME_SCALE");
  const double base = std::max(1.0, text ? std::atof(text) : 1.0);
  double load = 0;
  if (loadavgText)
    load = std::atof(loadavgText);
  else if (FILE* file = std::fopen("/proc/loadavg", "r"))
  {
    if (std::fscanf(file, "%lf", &load) != 1)
      load = 0;
    std::fclose(file);
  }
  const double cores = std::max(1u, std::thread::hardware_concurrency());
  return base * std::max(1.0, load / cores);
}
