// DesignBench.cpp - painting a table texture at the highest quality (1024 x 2048: base colours, the
// gradient of the top, lines with soft edges and the centre line), the designers' repaint after every
// change; the target is well under 100 ms. Also the 256 x 256 bat texture. Pictures are made in memory
// only. Run from the build folder (the shipped designs are read from Data/Design).
#include "BatSet.h"
#include "DesignFiles.h"
#include "DesignServices.h"
#include "EngTextureGL.h"
#include "EngTga.h"
#include "TablePainting.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{
void BM_PaintTableTextureHighestQuality(benchmark::State& state)
{
  EngTextureGL::TestSetMemoryOnly(true);
  auto options = std::make_unique<PlayerOptions>();
  memset(options.get(), 0, sizeof(PlayerOptions));
  Design().options[0] = options.get();
  strcpy(Design().playerName, "Bench");
  _TableSet& set = options->TablesOptions.Sets[0];
  if (!TablesReadSetFile(&set, "Data/Design/Tables/Default_Table_01.ttt"))
    state.SkipWithError("Data/Design not found: run from the build folder");
  TablesSetupDesignTextures();
  EngTga tga;
  for (auto _ : state)
    benchmark::DoNotOptimize(TablePaintTableTexture(&set, 2, false, &tga));
  TablesFreeDesignTextures();
  Design().options[0] = nullptr;
  EngTextureGL::TestSetMemoryOnly(false);
}
BENCHMARK(BM_PaintTableTextureHighestQuality)->Unit(benchmark::kMillisecond);

void BM_PaintBatTexture(benchmark::State& state)
{
  EngTextureGL::TestSetMemoryOnly(true);
  auto options = std::make_unique<PlayerOptions>();
  memset(options.get(), 0, sizeof(PlayerOptions));
  Design().options[0] = options.get();
  strcpy(Design().playerName, "Bench");
  _BatSet& set = options->BatsOptions.Sets[0];
  if (!BatsReadSetFile(&set, "Data/Design/Bats/Default_Bat_01.ttb"))
    state.SkipWithError("Data/Design not found: run from the build folder");
  TablesSetupDesignTextures();
  EngTga tga;
  for (auto _ : state)
    benchmark::DoNotOptimize(BatPaintBatTexture(&set, &tga));
  TablesFreeDesignTextures();
  Design().options[0] = nullptr;
  EngTextureGL::TestSetMemoryOnly(false);
}
BENCHMARK(BM_PaintBatTexture)->Unit(benchmark::kMillisecond);
}  // namespace
