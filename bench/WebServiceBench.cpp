// WebServiceBench.cpp - the web service's sign-ins and score submissions per second on one core: the
// service's own work (form and payload decoding, the password digest, the store's statements on an
// SQLite file with its write-ahead log), without the HTTP transport.
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
struct BenchService
{
  BenchService()
  {
    char dir[] = "/tmp/zorvik-webbench-XXXXXX";
    folder = mkdtemp(dir);
    WebServiceOptions options;  // the password cost a real service uses (Argon2id, 2 passes over 19 MiB)
    options.ticketKey = std::string(32, 'k');
    options.failuresPerAccountAddress = options.failuresPerAddress = 1 << 30;
    core = std::make_unique<WebServiceCore>(OpenWebStore("sqlite", folder), options);
    core->AddAccount("Bob", "secret", "bob@example.com", "GB", 1);
    signIn = "ac=2&un=" + webcodec::Base64Encode("Bob") + "&ph=" +
             webcodec::Base64Encode("ab" + webcodec::Sha256("secret") + "cd");
    token = core->IssueToken(core->Store().FindByName("Bob")->id);
  }
  ~BenchService()
  {
    core.reset();
    std::error_code ignored;  // a folder left behind costs a bench run nothing
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder, signIn, token;
  std::unique_ptr<WebServiceCore> core;
};

void BM_WebServiceSignIn(benchmark::State& state)
{
  BenchService s;
  for (auto _ : state)
  {
    WebReply reply = s.core->Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", s.signIn, "127.0.0.1"});
    if (reply.body.compare(0, 2, "Y ") != 0)
      state.SkipWithError("sign-in refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebServiceSignIn)->Unit(benchmark::kMillisecond);

void BM_WebServiceScoreSubmission(benchmark::State& state)
{
  BenchService s;
  int v1 = 1;
  for (auto _ : state)
  {
    state.PauseTiming();
    nlohmann::ordered_json o = {{"ac", "Sub"}, {"prog", 41}, {"gver", 300}, {"set", 1003}, {"uid", 1},
                                {"name", "Bob"}, {"v1", v1++}, {"v2", 0}, {"v3", 0}, {"v4", 0}, {"f1", 0},
                                {"f2", 0}, {"f3", 0}, {"f4", 0}, {"plat", "W"}, {"tk", s.token}};
    std::string body = *webcodec::EncodePayload(WebScriptKey(WS_SCORES), o.dump() + std::string(1, '\0'));
    state.ResumeTiming();
    WebReply reply = s.core->Handle(WebRequest{"POST", WebScriptPath(WS_SCORES), "", body, "127.0.0.1"});
    if (reply.body != " A OK")
      state.SkipWithError("score refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebServiceScoreSubmission)->Unit(benchmark::kMicrosecond);
}  // namespace
