// WebServiceFuzz.cpp - libFuzzer target for the web service's request parsing: the form of the
// account script, the encrypted payloads of the other scripts, the avatar upload, the score list's
// query and the avatar paths, answered from a store in memory that holds one account with a session.
// The first byte picks the script and the method; the rest is the body (POST) or the query (GET).
// Any bytes get an answer; none ever carries the account's stored password digest or its session.
#include "FuzzCheck.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <string>

namespace
{
struct Fixture
{
  Fixture()
  {
    WebServiceOptions options;
    options.passwordPasses = 1;
    options.passwordMemoryBytes = 8192;
    options.ticketKey = std::string(32, 'k');
    options.failuresPerAccountAddress = 1 << 30;
    options.failuresPerAddress = 1 << 30;
    options.accountGuessesPerDay = 1 << 30;
    options.upkeepThread = false;
    core = std::make_unique<WebServiceCore>(OpenWebStore(":memory:", ""), options);
    core->AddAccount("Bob", "secret", "bob@example.com", "GB", 1);
    auto bob = core->Store().FindByName("Bob");
    key = bob->passwordHash;
    token = core->IssueToken(bob->id);
  }
  std::unique_ptr<WebServiceCore> core;
  std::string key, token;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Fixture f;
  if (size < 1)
    return 0;
  WebRequest request;
  int pick = data[0] % (WS_COUNT + 1);
  request.method = data[0] & 0x80 ? "GET" : "POST";
  request.path = pick == WS_COUNT ? "/network/avatars/" : WebScriptPath(WebScriptId(pick));
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (pick == WS_AVATARS)
    request.path += "/" + rest;
  else if (request.method == "GET")
    request.query = rest;
  else
    request.body = rest;
  request.remoteAddress = "192.0.2.1";
  WebReply reply = f.core->Handle(request);
  FuzzCheck(reply.status == 200 || reply.status == 404 || reply.status == 413);
  FuzzCheck(reply.body.find(f.key) == std::string::npos && reply.body.find(f.token) == std::string::npos);
  return 0;
}
