// WebServiceTest.cpp - the web service's answers: the game's codecs and script table, the lobby
// ticket, the sign-in limits, bounds on what a request may be, the scores.
#include "AccountWeb.h"
#include "EngCompression.h"
#include "EngMemory.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebService.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

namespace
{
std::string GameBase64(const std::string& text)
{
  char* encoded = EngZlibGetBase64StringForString(text.c_str());
  std::string out = encoded ? encoded : "";
  EngFree(encoded, 0, "test");
  return out;
}

std::string Proof(const std::string& password)
{
  char* proof = Account_GetPasswordHashFromPassword(password.c_str());
  std::string out = proof ? proof : "";
  EngFree(proof, 0, "test");
  return out;
}

struct Service : ::testing::Test
{
  Service()
  {
    options.passwordIterations = 50;
    options.ticketKey = std::string(32, '\x5a');
    core = std::make_unique<WebServiceCore>(OpenWebStore(":memory:", ""), options);
    core->AddAccount("Bob", "secret", "bob@example.com", "DE", 1);
  }
  std::string Form(const std::string& form, const std::string& from = "127.0.0.1")
  {
    return core->Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, from}).body;
  }
  std::string SignIn(const std::string& name, const std::string& password, const std::string& from = "127.0.0.1")
  {
    return Form("ac=2&un=" + GameBase64(name) + "&ph=" + Proof(password), from);
  }
  // The JSON at the end of a sign-in answer "Y <status> <token> {...}".
  static nlohmann::ordered_json AnswerJson(const std::string& answer)
  {
    size_t brace = answer.find('{');
    return brace == std::string::npos ? nlohmann::ordered_json()
                                      : nlohmann::ordered_json::parse(answer.substr(brace), nullptr, false);
  }

  WebServiceOptions options;
  std::unique_ptr<WebServiceCore> core;
};

TEST(WebServiceCodec, ScriptTableAndEncodingsMatchTheGame)
{
  for (int s = 0; s < WEB_SCRIPT_COUNT; s++)
  {
    const WebScriptInfo& game = WebServiceScript(WebScript(s));
    EXPECT_STREQ(WebScriptPath(WebScriptId(s)), game.path);
    EXPECT_STREQ(WebScriptKey(WebScriptId(s)), game.builtInKey ? game.builtInKey : "");
  }
  // Payloads both ways, of every length around the cipher's block.
  for (size_t length : {8u, 9u, 15u, 16u, 17u, 300u})
  {
    std::string text(length, 'a');
    for (size_t i = 0; i < length; i++)
      text[i] = char('A' + i % 50);
    char* game = EngZlibEncryptCompressAndEncodeToBase64Data("VTZ_B_PLUMB_47", text.data(), unsigned(length), 0, 0, nullptr);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(webcodec::DecodePayload("VTZ_B_PLUMB_47", game, 1 << 20), text) << length;
    EngFree(game, 0, "test");
    auto ours = webcodec::EncodePayload("VTZ_B_PLUMB_47", text);
    ASSERT_TRUE(ours);
    unsigned got = 0;
    char* back = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt("VTZ_B_PLUMB_47", ours->c_str(), &got);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back, got), text) << length;
    EngFree(back, 0, "test");
  }
  EXPECT_EQ(webcodec::Base64Decode(GameBase64("Bob Two?>")), "Bob Two?>");
  EXPECT_EQ(webcodec::ProofDigest(Proof("secret")), webcodec::Sha256("secret"));
  EXPECT_FALSE(webcodec::ProofDigest(Proof("secret").substr(1)));
  EXPECT_FALSE(webcodec::Base64Decode("ab=c"));
  EXPECT_FALSE(webcodec::DecodePayload("VTZ_B_PLUMB_47", "AAAA", 100));
}

TEST_F(Service, SignInCarriesTheLobbyTicket)
{
  int64_t before = WebServiceNow();
  std::string answer = SignIn("Bob", "secret");
  ASSERT_EQ(answer.compare(0, 4, "Y 1 "), 0) << answer;
  nlohmann::ordered_json fields = AnswerJson(answer);
  ASSERT_TRUE(fields.is_object()) << answer;
  EXPECT_EQ(fields["un"], "Bob");
  EXPECT_EQ(fields.begin().key(), "un");  // the existing fields first, as they were
  ASSERT_TRUE(fields.contains("lobby_ticket"));
  std::string ticket = fields["lobby_ticket"];
  EXPECT_LE(ticket.size(), 400u);
  size_t a = ticket.find('.'), b = ticket.rfind('.');
  ASSERT_EQ(ticket.substr(0, a), "v1");
  ASSERT_NE(a, b);
  std::string payload = ticket.substr(a + 1, b - a - 1), mac = ticket.substr(b + 1);
  EXPECT_EQ(mac, webcodec::Base64UrlEncode(webcodec::HmacSha256(options.ticketKey, ticket.substr(0, b))));
  // base64url without padding: back to the standard alphabet to read it.
  std::string standard = payload;
  for (char& c : standard)
    c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (standard.size() % 4)
    standard += '=';
  auto json = webcodec::Base64Decode(standard);
  ASSERT_TRUE(json);
  nlohmann::json claims = nlohmann::json::parse(*json, nullptr, false);
  EXPECT_EQ(claims["id"], core->Store().FindByName("Bob")->id);
  EXPECT_EQ(claims["name"], "Bob");
  EXPECT_EQ(claims["country"], "DE");
  EXPECT_EQ(claims["verified"], 1);
  int64_t exp = claims["exp"];
  EXPECT_GE(exp, before + 12 * 3600);
  EXPECT_LE(exp, WebServiceNow() + 12 * 3600);

  // A renewal answers with a ticket too; a service without a key with none.
  std::string token = answer.substr(4, 48);
  std::string renewal = Form("ac=14&un=" + GameBase64("Bob") + "&tk=" + token);
  ASSERT_EQ(renewal.size(), 50u) << renewal;
  std::string renewed = Form("ac=13&un=" + GameBase64("Bob") + "&rt=" + renewal.substr(2));
  EXPECT_NE(AnswerJson(renewed).value("lobby_ticket", ""), "") << renewed;
  WebServiceCore plain(OpenWebStore(":memory:", ""), WebServiceOptions{});
  plain.AddAccount("Ann", "pw", "", "GB", 0);
  std::string form = "ac=2&un=" + GameBase64("Ann") + "&ph=" + Proof("pw");
  std::string old = plain.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "1.2.3.4"}).body;
  EXPECT_FALSE(AnswerJson(old).contains("lobby_ticket")) << old;
  EXPECT_EQ(old.compare(0, 4, "Y 0 "), 0);
}

TEST_F(Service, SignInAttemptsAreLimited)
{
  core->AddAccount("Ann", "other", "", "GB", 1);
  for (int i = 0; i < options.failuresPerAccount; i++)
    EXPECT_EQ(SignIn("Bob", "wrong", "10.0.0." + std::to_string(i)), "X PWBD");
  // The account is closed to everyone for now, the right password included; other accounts are not.
  EXPECT_EQ(SignIn("Bob", "secret", "10.0.1.1"), "X LIMT");
  EXPECT_EQ(SignIn("Ann", "other", "10.0.0.1").compare(0, 2, "Y "), 0);
  // One address trying many accounts.
  for (int i = 0; i < options.failuresPerAddress; i++)
    SignIn("Nobody" + std::to_string(i), "x", "10.9.9.9");
  EXPECT_EQ(SignIn("Ann", "other", "10.9.9.9"), "X LIMT");
  EXPECT_EQ(SignIn("Ann", "other", "10.9.9.8").compare(0, 2, "Y "), 0);
}

TEST_F(Service, RequestsAreBounded)
{
  WebRequest huge{"POST", WebScriptPath(WS_UPLOAD_AVATAR), "", std::string(options.maxBodyBytes + 1, 'x'), "1.1.1.1"};
  EXPECT_EQ(core->Handle(huge).status, 413);
  EXPECT_EQ(Form("ac=0&un=" + GameBase64(std::string(600, 'n'))), "X BADD");
  EXPECT_EQ(Form("ac=0&un=%%%"), "X BADD");
  EXPECT_EQ(Form("ac=0&un=" + GameBase64("Bob") + "&un=" + GameBase64("Ann")), "X BADD");
  // A payload that inflates beyond the bound is refused, not inflated.
  std::string bomb = *webcodec::EncodePayload(WebScriptKey(WS_CHANGE_EMAIL), std::string(8 * 1024 * 1024, '{'));
  EXPECT_EQ(core->Handle(WebRequest{"POST", WebScriptPath(WS_CHANGE_EMAIL), "", bomb, "1.1.1.1"}).body, "X BADD");
  EXPECT_EQ(core->Handle(WebRequest{"GET", "/etc/passwd", "", "", "1.1.1.1"}).status, 404);
  EXPECT_EQ(core->Handle(WebRequest{"GET", "/network/avatars/..%2F..%2Fweb.sqlite", "", "", "1.1.1.1"}).status, 404);
}

TEST_F(Service, ScoresAreSignedAndListed)
{
  std::string answer = SignIn("Bob", "secret");
  std::string token = answer.substr(4, 48);
  auto submit = [&](int v1, const std::string& tk, const std::string& name = "Bob") {
    nlohmann::ordered_json o = {{"ac", "Sub"}, {"ver", 1}, {"prog", 41}, {"gver", 300}, {"set", 1003}, {"uid", 12},
                                {"name", name}, {"cc", "GB"}, {"fb", ""}, {"v1", v1}, {"v2", 4}, {"v3", 0},
                                {"v4", 0}, {"f1", 0}, {"f2", 0}, {"f3", 0}, {"f4", 0}, {"date", 1518000},
                                {"plat", "W"}, {"tk", tk}};
    std::string body = *webcodec::EncodePayload(WebScriptKey(WS_SCORES), o.dump() + std::string(1, '\0'));
    return core->Handle(WebRequest{"POST", WebScriptPath(WS_SCORES), "", body + std::string(1, '\0'), "1.1.1.1"}).body;
  };
  EXPECT_EQ(submit(900, "wrong"), " X NOTK");
  EXPECT_EQ(submit(900, token, "Ann"), " X NOTK");  // another name's session cannot file a score
  // As the game's judge of the answer reads them: " A" taken, " D" a better score kept (three
  // characters at least).
  EXPECT_EQ(submit(900, token), " A OK");
  EXPECT_EQ(submit(800, token), " D OK");
  std::string list =
      core->Handle(WebRequest{"GET", WebScriptPath(WS_SCORES), "zz=1&gv=300&pr=41&st=1003&ra=3&sp=1&ep=99", "", "x"}).body;
  ASSERT_EQ(list.compare(0, 3, "Y \n"), 0) << list;
  EXPECT_NE(list.find("\n900 4 0 0 12 Bob DE - 20"), std::string::npos) << list;
  EXPECT_EQ(core->Handle(WebRequest{"GET", WebScriptPath(WS_SCORES), "zz=1&pr=41&st=9", "", "x"}).body, "Y \n");
}
}  // namespace
