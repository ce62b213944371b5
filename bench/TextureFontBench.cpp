// TextureFontBench.cpp - start-up and composition costs that need no display: creating the game's main
// font (two channels, drop shadow, blur, characters 32..254) and a blended copy of a 256 x 128 texture
// part, as the blocks game composes its textures. Textures are made in memory only. Run from the build
// folder (the font is read from Data/Main).
#include "EngFont.h"
#include "EngTexture.h"
#include "EngTextureGL.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_CreateMainFont(benchmark::State& state)
{
  EngTextureGL::TestSetMemoryOnly(true);
  EngFontSetLogMissingChars(0);
  _EngFontGlyphEffects effects = {};
  effects.margin = 2;
  effects.shadowOffsetX = 7;
  effects.shadowOffsetY = 6;
  effects.shadowAlpha = 0.766f;
  effects.blurPassesColour = 3;
  effects.blurPassesAlpha = 2;
  for (auto _ : state)
  {
    EngFont font;
    font.SetGlyphEffects(&effects);
    if (!font.CreateFromFontFile("Data/Main/VeraBd.ttf", 1, 144, 32, 32, 254, nullptr, 0, 0.16f, 0.205f, 1.702f,
                                 6.747f, 0, 0, 0, 0, 1))
    {
      state.SkipWithError("Data/Main/VeraBd.ttf not found: run from the build folder");
      break;
    }
    benchmark::DoNotOptimize(font.GetCharWidth('A'));
  }
  EngTextureGL::TestSetMemoryOnly(false);
}
BENCHMARK(BM_CreateMainFont)->Unit(benchmark::kMillisecond);

void BM_BlendedCopy256x128(benchmark::State& state)
{
  EngTextureGL::TestSetMemoryOnly(true);
  EngTexture from, to;
  from.CreateEmpty(256, 128, 1);
  to.CreateEmpty(256, 128, 1);
  // Half-transparent source pixels take the blending path rather than the plain copy.
  from.GetBackEnd()->TransformPixels(ENG_PIXELS_SET, 0, 0, -1, -1, 0.8f, 0.4f, 0.2f, 0.5f);
  for (auto _ : state)
  {
    to.CopyPartFromAnotherTexture(&from, 0, 0, -1, -1, 0, 0, -1, -1, 1, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 128);
  EngTextureGL::TestSetMemoryOnly(false);
}
BENCHMARK(BM_BlendedCopy256x128)->Unit(benchmark::kMicrosecond);
}  // namespace
