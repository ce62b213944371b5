// Web payloads, Blowfish and LZ4 blocks: the costs the account requests and the texture exchange pay.
#include "EngCompression.h"
#include "EngEncryption.h"
#include "EngMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The payload benchmarks share this key, since decoding reads back a text the encoder made with
// it. Inputs are built before the timed loop and results freed inside it, so the figures include
// the freeing.
const char* kKey = "VTZ_DOMBLERS_64";

// A request body like the account code's: JSON text of about the given size.
std::string JsonLike(size_t size)
{
  std::string s = "{";
  // Whole members are added, so the text can run past the size: any size from 2 to 21 gives 21
  // characters, the brace and a first member of 20. The last comma then becomes the closing brace,
  // which needs a size of at least 2.
  for (int i = 0; s.size() < size; ++i)
    s += "\"member" + std::to_string(i) + "\":\"value " + std::to_string(i * 7919) + "\",";
  s.back() = '}';
  return s;
}

void BM_PayloadEncode(benchmark::State& state)
{
  std::string body = JsonLike(size_t(state.range(0)));
  for (auto _ : state)
  {
    // The length passed includes the terminating zero; the rate below counts the text without it.
    char* text = EngZlibEncryptCompressAndEncodeToBase64Data(kKey, body.c_str(), unsigned(body.size()) + 1, 0, 0, nullptr);
    benchmark::DoNotOptimize(text[0]);
    EngFree(text, 0, "bench");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_PayloadEncode)->Arg(512)->Arg(16384);

void BM_PayloadDecode(benchmark::State& state)
{
  std::string body = JsonLike(size_t(state.range(0)));
  char* text = EngZlibEncryptCompressAndEncodeToBase64Data(kKey, body.c_str(), unsigned(body.size()) + 1, 0, 0, nullptr);
  for (auto _ : state)
  {
    unsigned length = 0;
    char* data = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, text, &length);
    benchmark::DoNotOptimize(data[0]);
    EngFree(data, 0, "bench");
  }
  EngFree(text, 0, "bench");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_PayloadDecode)->Arg(512)->Arg(16384);

void BM_LZ4Texture(benchmark::State& state)
{
  // A 256 x 256 RGBA bat texture: smooth gradients with some noise.
  std::string texture(256 * 256 * 4, '\0');
  unsigned seed = 1;
  for (size_t i = 0; i < texture.size(); ++i)
  {
    seed = seed * 1103515245u + 12345u;
    // A row is 1024 bytes, so each byte is its row number plus 0 to 3 of noise: row 2 gives 2 to
    // 5. Sums above 255 wrap.
    texture[i] = char((i / 1024) + ((seed >> 28) & 3));
  }
  for (auto _ : state)
  {
    unsigned packed = 0, length = 0;
    char* block = QZCompressData(texture.data(), unsigned(texture.size()), &packed);
    char* back = QZDecompressData(block, packed, &length);
    benchmark::DoNotOptimize(back[0]);
    EngFree(block, 0, "bench");
    EngFree(back, 0, "bench");
  }
  // The texture counts once although each pass packs and unpacks it, so this is the round trip's
  // rate.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texture.size()));
}
BENCHMARK(BM_LZ4Texture);
}  // namespace
