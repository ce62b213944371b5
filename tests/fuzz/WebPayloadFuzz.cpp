// WebPayloadFuzz.cpp - libFuzzer target for the decoded payloads of the web service's encrypted scripts:
// the change of e-mail, the quitter and player reports, the details text, the avatar upload, the
// ratings and games tables and the score submission. The input is the payload as the game writes it
// before sealing; the target seals it in the script's own envelope (Blowfish under the script's key,
// zlib and the game's base64; the details text behind "b="; the avatar upload without base64), so that
// no mutation is lost to the envelope's checks and every input reaches the script's handler.
//
// The first byte picks the script; in the rest "@TK@" stands for the session token of the one account,
// "Bob" (no fuzzer could guess its 48 letters), so the handlers past the token check are reached too.
// Each input is a day later on the service's clock, so the per-account limits never end the search; the
// store starts afresh every few thousand inputs to stay small. Any payload gets an answer with status
// 200; none carries the account's stored password digest; what the service read never exceeds the
// script's payload bound.
#include "FuzzCheck.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <memory>
#include <string>

namespace
{
const WebScriptId kScripts[] = {WS_CHANGE_EMAIL, WS_UPDATE_STATS, WS_UPDATE_DETAILS, WS_UPLOAD_AVATAR, WS_GET_RATINGS,
                                WS_GET_GAMES,    WS_GET_RATINGS_IG, WS_SCORES,       WS_REPORT_PLAYER};
constexpr int kInputsPerStore = 4096;

struct Fixture
{
  Fixture()
  {
    WebServiceOptions options;
    options.passwordPasses = 1;
    options.passwordMemoryBytes = 8192;
    options.sessionSeconds = int64_t(1) << 50;  // outlives the clock's days
    options.clock = [this] { return now; };
    options.upkeepThread = false;  // the clock is the fuzzer's, read on its thread only
    core = std::make_unique<WebServiceCore>(OpenWebStore(":memory:", ""), options);
    core->AddAccount("Bob", "secret", "bob@example.com", "GB", 1);
    core->AddAccount("Ann", "other", "ann@example.com", "FR", 1);
    auto bob = core->Store().FindByName("Bob");
    key = bob->passwordHash;  // the stored Argon2id text, never to be answered
    token = core->IssueToken(bob->id);
  }
  int64_t now = 1800000000;
  std::unique_ptr<WebServiceCore> core;
  std::string key, token;
};

std::string WithToken(std::string text, const std::string& token)
{
  for (size_t at = text.find("@TK@"); at != std::string::npos; at = text.find("@TK@", at + token.size()))
    text.replace(at, 4, token);
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::unique_ptr<Fixture> f;
  static int inputs = 0;
  if (!f || ++inputs % kInputsPerStore == 0)
    f = std::make_unique<Fixture>();
  if (size < 1)
    return 0;
  f->now += 24 * 3600;
  WebScriptId script = kScripts[data[0] % (sizeof kScripts / sizeof kScripts[0])];
  std::string payload = WithToken(std::string(reinterpret_cast<const char*>(data + 1), size - 1), f->token);
  const std::string key = WebScriptKey(script);
  WebRequest request{"POST", WebScriptPath(script), "", "", "192.0.2.1"};
  if (script == WS_UPLOAD_AVATAR)
  {
    if (!webcodec::BlowfishEncrypt(key, &payload))
      return 0;
    auto packed = webcodec::Deflate(payload);
    if (!packed)
      return 0;
    request.body = *packed;
  }
  else
  {
    auto sealed = webcodec::EncodePayload(key, payload);
    if (!sealed)
      return 0;  // under one cipher block: no game sends it, and no envelope holds it
    request.body = (script == WS_UPDATE_DETAILS ? "b=" : "") + *sealed;
  }
  std::string decoded;
  WebReply reply = f->core->Handle(request, &decoded);
  FuzzCheck(reply.status == 200);
  FuzzCheck(reply.body.find(f->key) == std::string::npos);
  FuzzCheck(decoded.size() <= WebScriptPayloadBytes(script));
  return 0;
}
