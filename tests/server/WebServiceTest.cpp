// WebServiceTest.cpp - the web service's answers: the game's codecs and script table, the lobby
// ticket, the sign-in limits, bounds on what a request may be, the scores.
#include "AccountWeb.h"
#include "EngCompression.h"
#include "EngMemory.h"
#include "LobbyTicket.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebService.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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
  LobbyTicketKey LobbyKey() const
  {
    LobbyTicketKey key{};
    std::copy(options.ticketKey.begin(), options.ticketKey.end(), key.begin());
    return key;
  }
  Service()
  {
    options.passwordPasses = 1;  // the tests sign in often; the stored form is the same
    options.passwordMemoryBytes = 8192;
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

// The ticket is what the lobby server reads: checked here with the lobby's own code and key.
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
  EXPECT_EQ(fields["lobby_ticket_seconds"], options.ticketSeconds);
  std::string ticket = fields["lobby_ticket"];
  LobbyTicket claims;
  ASSERT_EQ(LobbyVerifyTicket(ticket, LobbyKey(), WebServiceNow(), &claims), LobbyTicketCheck::Ok);
  EXPECT_EQ(claims.id, core->Store().FindByName("Bob")->id);
  EXPECT_EQ(claims.name, "Bob");
  EXPECT_EQ(claims.country, "DE");
  EXPECT_TRUE(claims.verified);
  EXPECT_GE(claims.expiry, before + options.ticketSeconds);
  EXPECT_LE(claims.expiry, WebServiceNow() + options.ticketSeconds);
  EXPECT_LE(options.ticketSeconds, 15 * 60);  // minutes, not hours

  // A service without a key signs none.
  WebServiceOptions noKey = options;
  noKey.ticketKey.clear();
  WebServiceCore plain(OpenWebStore(":memory:", ""), noKey);
  plain.AddAccount("Ann", "pw", "", "GB", 0);
  std::string form = "ac=2&un=" + GameBase64("Ann") + "&ph=" + Proof("pw");
  std::string old = plain.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "1.2.3.4"}).body;
  EXPECT_FALSE(AnswerJson(old).contains("lobby_ticket")) << old;
  EXPECT_EQ(old.compare(0, 4, "Y 0 "), 0);
}

// A renewal token is good once: each renewal hands a new one with the new session and ticket. Ending
// the account's sign-ins (--set-password) ends its sessions and renewals, so no new ticket can be had,
// and the lobby refuses the last one within minutes.
TEST_F(Service, RenewalsRotateAndTicketsEndWithTheSignIns)
{
  std::string answer = SignIn("Bob", "secret");
  ASSERT_EQ(answer.compare(0, 4, "Y 1 "), 0) << answer;
  const std::string token = answer.substr(4, 48), ticket = AnswerJson(answer)["lobby_ticket"];
  std::string renewal = Form("ac=14&un=" + GameBase64("Bob") + "&tk=" + token);
  ASSERT_EQ(renewal.size(), 50u) << renewal;
  auto renew = [&](const std::string& rt) { return Form("ac=13&un=" + GameBase64("Bob") + "&rt=" + rt); };
  std::string renewed = renew(renewal.substr(2));
  ASSERT_EQ(renewed.compare(0, 2, "Y "), 0) << renewed;
  nlohmann::ordered_json extra = AnswerJson(renewed);
  const std::string next = extra.value("renewal_token", ""), renewedTicket = extra.value("lobby_ticket", "");
  EXPECT_EQ(next.size(), 48u) << renewed;
  EXPECT_NE(next, renewal.substr(2));
  EXPECT_EQ(LobbyVerifyTicket(renewedTicket, LobbyKey(), WebServiceNow(), nullptr), LobbyTicketCheck::Ok);
  EXPECT_EQ(renew(renewal.substr(2)), "X NOTK");  // used up
  ASSERT_EQ(renew(next).compare(0, 2, "Y "), 0);
  EXPECT_EQ(renew(next), "X NOTK");

  // The operator ends Bob's sign-ins: no session, no renewal, so no new ticket.
  answer = SignIn("Bob", "secret");
  const std::string token2 = answer.substr(4, 48);
  std::string renewal2 = Form("ac=14&un=" + GameBase64("Bob") + "&tk=" + token2).substr(2);
  ASSERT_TRUE(core->SetPassword("Bob", "another1"));
  EXPECT_EQ(renew(renewal2), "X NOTK");
  EXPECT_EQ(Form("ac=5&un=" + GameBase64("Bob") + "&tk=" + token2), "X NOTK");
  // The tickets it had are refused by the lobby once their minutes are over (with the lobby's allowance
  // for clocks that differ); a ticket of hours would still let the player in.
  const int64_t over = WebServiceNow() + options.ticketSeconds + LOBBY_TICKET_SKEW + 1;
  EXPECT_EQ(LobbyVerifyTicket(ticket, LobbyKey(), over, nullptr), LobbyTicketCheck::Expired);
  EXPECT_EQ(LobbyVerifyTicket(renewedTicket, LobbyKey(), over, nullptr), LobbyTicketCheck::Expired);
  EXPECT_LT(over, WebServiceNow() + 3600);
}

// New and changed passwords are Argon2id; an account of an older service (PBKDF2) still signs in, and
// is stored as Argon2id from then on.
TEST_F(Service, PasswordsAreArgon2idAndOldOnesAreRehashed)
{
  auto bob = core->Store().FindByName("Bob");
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->passwordHash.rfind("$argon2id$", 0), 0u) << bob->passwordHash;
  EXPECT_TRUE(bob->salt.empty());

  StoredAccount old;
  old.name = "Old";
  old.country = "GB";
  old.salt = webcodec::RandomBytes(16);
  old.iterations = 1000;
  old.passwordKey = webcodec::Pbkdf2(webcodec::Sha256("letmein"), old.salt, old.iterations);
  ASSERT_EQ(core->Store().CreateAccount(&old), CreateResult::Created);
  EXPECT_EQ(SignIn("Old", "wrong1"), "X PWBD");
  EXPECT_TRUE(core->Store().FindByName("Old")->passwordHash.empty());  // a wrong password changes nothing
  EXPECT_EQ(SignIn("Old", "letmein").compare(0, 4, "Y 0 "), 0);
  auto rehashed = core->Store().FindByName("Old");
  EXPECT_EQ(rehashed->passwordHash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(rehashed->salt.empty() && rehashed->passwordKey.empty() && rehashed->iterations == 0);
  EXPECT_EQ(SignIn("Old", "letmein").compare(0, 4, "Y 0 "), 0);
  EXPECT_EQ(SignIn("Old", "wrong1"), "X PWBD");

  // A dearer cost set later: the next good sign-in stores the password at it.
  WebServiceOptions dearer = options;
  dearer.passwordPasses = 2;
  WebServiceCore raised(OpenWebStore(":memory:", ""), dearer);
  StoredAccount cy = *rehashed;
  cy.name = "Cy";
  ASSERT_EQ(raised.Store().CreateAccount(&cy), CreateResult::Created);
  EXPECT_NE(cy.passwordHash.find(",t=1,"), std::string::npos) << cy.passwordHash;
  std::string form = "ac=2&un=" + GameBase64("Cy") + "&ph=" + Proof("letmein");
  EXPECT_EQ(raised.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "1.2.3.4"}).body.compare(0, 2, "Y "), 0);
  EXPECT_NE(raised.Store().FindByName("Cy")->passwordHash.find(",t=2,"), std::string::npos);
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
