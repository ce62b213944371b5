// BenchMain.cpp - the bench program's main: Google Benchmark's, with an exit status that says whether a
// benchmark lost work (Google Benchmark's own main exits 0 after an error).
#include "BenchMain.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> g_lostWork{0};
}  // namespace

void BenchLostWork(benchmark::State& state, const std::string& why)
{
  ++g_lostWork;
  std::fprintf(stderr, "Lost work: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_lostWork > 0)
    std::fprintf(stderr, "%d benchmark(s) lost work: their figures do not count.\n", g_lostWork.load());
  return g_lostWork > 0 ? 1 : 0;
}
