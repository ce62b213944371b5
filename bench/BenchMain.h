// BenchMain.h - a benchmark that loses work fails: its row shows the error and the program exits
// non-zero, so a figure measured while clients were refused or requests failed is never taken for one.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Marks the run failed (Google Benchmark's error, the reason on stderr) and makes the program's exit
// status 1 at its end.
void BenchLostWork(benchmark::State& state, const std::string& why);
