// WebServiceTest.cpp - the web service's answers: the game's codecs and script table, the lobby
// ticket, bounds on what a request may be, the scores; what one sender may cost and the name rule, on
// a store of each engine.
#include "AccountWeb.h"
#include "EngCompression.h"
#include "EngMemory.h"
#include "TestPostgres.h"
#include "LobbyTicket.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebService.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <vector>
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
    options.scoreListsPerAccount = 2;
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
  // The key that seals the game's lobby connection: the one the lobby recomputes from the ticket.
  EXPECT_EQ(fields.value("lobby_key", ""), LobbyTicketConnectionKeyText(LobbyTicketConnectionKey(ticket, LobbyKey())));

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
  EXPECT_EQ(extra.value("lobby_key", ""), LobbyTicketConnectionKeyText(LobbyTicketConnectionKey(renewedTicket, LobbyKey())));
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

// The operator's --set-password holds to the password rule the game's sign-in screen holds to.
TEST_F(Service, OperatorPasswordsFollowTheGamesRule)
{
  for (const char* refused : {"ab", "abc", "with blank", "caf\xc3\xa9!", ""})
  {
    EXPECT_NE(WebPasswordProblem(refused), "") << refused;
    EXPECT_FALSE(core->SetPassword("Bob", refused)) << refused;
  }
  EXPECT_EQ(SignIn("Bob", "secret").compare(0, 4, "Y 1 "), 0);
  EXPECT_EQ(WebPasswordProblem("abcd"), "");
  EXPECT_TRUE(core->SetPassword("Bob", "abcd"));
  EXPECT_EQ(SignIn("Bob", "abcd").compare(0, 4, "Y 1 "), 0);
}

// A name is found in any case: at sign-in, in the requests signed with its session, and by the
// operator's commands.
TEST_F(Service, NamesAreFoundWithoutCase)
{
  std::string answer = SignIn("bOB", "secret");
  ASSERT_EQ(answer.compare(0, 4, "Y 1 "), 0) << answer;
  EXPECT_EQ(AnswerJson(answer)["un"], "Bob");  // the account's own spelling
  const std::string token = answer.substr(4, 48);
  EXPECT_EQ(Form("ac=5&un=" + GameBase64("BOB") + "&tk=" + token).compare(0, 2, "Y "), 0);
  ASSERT_TRUE(core->AddAccount("TopSpin", "secret", "", "GB", 0));
  EXPECT_TRUE(core->Activate("topspin"));
  EXPECT_EQ(core->Store().FindByName("TopSpin")->status, 1);
  EXPECT_TRUE(core->SetPassword("TOPSPIN", "another"));
  EXPECT_EQ(SignIn("topSpin", "another").compare(0, 4, "Y 1 "), 0);
  EXPECT_FALSE(core->Activate("T0pSpin"));  // a lookalike is another name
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
  auto submit = [&](int v1, const std::string& tk, const std::string& name = "Bob", int set = 1003) {
    nlohmann::ordered_json o = {{"ac", "Sub"}, {"ver", 1}, {"prog", 41}, {"gver", 300}, {"set", set}, {"uid", 12},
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
  // An account's scores fill a bounded number of lists (two here); its lists still take better scores.
  EXPECT_EQ(submit(700, token, "Bob", 1004), " A OK");
  EXPECT_EQ(submit(700, token, "Bob", 1005), " X LIMT");
  EXPECT_EQ(submit(950, token), " A OK");
}

// ---- What one sender may cost -------------------------------------------------------------------
// The service over a store of each engine (the counts are the store's), with the test's own clock.
class SenderLimits : public TestStoreCase
{
protected:
  void SetUp() override
  {
    TestStoreCase::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    Start();
    core->AddAccount("Bob", "secret", "bob@example.com", "DE", 1);
  }
  // The service (again, for a restart) over the same store.
  void Start()
  {
    WebServiceOptions options;
    options.passwordPasses = 1;  // the tests sign in often; the stored form is the same
    options.passwordMemoryBytes = 8192;
    options.clock = [this] { return now; };
    options.upkeepThread = false;  // the clock is the test's: the cases run the upkeep themselves (Tend)
    core.reset();
    core = std::make_unique<WebServiceCore>(Open(), options);
  }
  WebReply Ask(const std::string& form, const std::string& from)
  {
    return core->Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, from});
  }
  std::string Form(const std::string& form, const std::string& from) { return Ask(form, from).body; }
  static std::string SignInForm(const std::string& nameOrEmail, const std::string& password)
  {
    bool email = nameOrEmail.find('@') != std::string::npos;
    return std::string(email ? "ac=2&em=" : "ac=2&un=") + GameBase64(nameOrEmail) + "&ph=" + Proof(password);
  }
  std::string SignIn(const std::string& nameOrEmail, const std::string& password, const std::string& from)
  {
    return Form(SignInForm(nameOrEmail, password), from);
  }
  std::string Register(const std::string& name, const std::string& from)
  {
    return Form("ac=1&un=" + GameBase64(name) + "&ph=" + Proof("secret") + "&cc=GB", from);
  }
  std::string Encrypted(WebScriptId script, const nlohmann::ordered_json& o)
  {
    std::string body = *webcodec::EncodePayload(WebScriptKey(script), o.dump() + std::string(1, '\0'));
    return core->Handle(WebRequest{"POST", WebScriptPath(script), "", body, "198.51.100.7"}).body;
  }
  // The game's avatar upload: "UN:" name "_^_" ext "_^_" token "_#_" bytes, enciphered and compressed.
  std::string Avatar(const std::string& name, const std::string& token, const std::string& bytes)
  {
    std::string payload = "UN:" + name + "_^_png_^_" + token + "_#_" + bytes;
    EXPECT_TRUE(webcodec::BlowfishEncrypt(WebScriptKey(WS_UPLOAD_AVATAR), &payload));
    return core->Handle(WebRequest{"POST", WebScriptPath(WS_UPLOAD_AVATAR), "", *webcodec::Deflate(payload), "1.1.1.1"}).body;
  }

  // The player reports' bodies as kept, in the order they came.
  std::vector<std::string> ReportBodies()
  {
    const char* query = "SELECT body FROM reports WHERE kind = 'player' ORDER BY id";
    std::vector<std::string> bodies;
    if (Postgres())
    {
      PGconn* db = PQconnectdb(address.c_str());
      PGresult* r = PQexec(db, query);
      for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); i++)
        bodies.emplace_back(PQgetvalue(r, i, 0));
      PQclear(r);
      PQfinish(db);
      return bodies;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open((folder + "/web.sqlite").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        bodies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bodies;
  }

  const WebServiceOptions limits;  // the service's own bounds
  int64_t now = 1800000000;
  std::unique_ptr<WebServiceCore> core;
};

TEST_P(SenderLimits, RegistrationFloodFromOneAddress)
{
  auto name = [](const char* stem, int i) { return stem + std::string(1, char('A' + i)); };
  for (int i = 0; i < limits.registrationsPerAddress; i++)
    EXPECT_EQ(Register(name("Flood", i), "203.0.113.5").compare(0, 2, "Y "), 0) << i;
  // Refused before any digest is made; the game's name check (asked before registering) says why.
  EXPECT_EQ(Register("Flood Z", "203.0.113.5"), "X LIMT");
  EXPECT_EQ(Form("ac=10&un=" + GameBase64("Flood Z"), "203.0.113.5").compare(0, 2, "N "), 0);
  EXPECT_FALSE(core->Store().FindByName("Flood Z"));
  EXPECT_EQ(Register("Other", "203.0.113.6").compare(0, 2, "Y "), 0);
  EXPECT_EQ(Register("Mapped", "::ffff:203.0.113.5"), "X LIMT");  // the same address in IPv6 form
  // An IPv6 sender is its /64: any address in it is the same sender, the next /64 another.
  for (int i = 0; i < limits.registrationsPerAddress; i++)
    EXPECT_EQ(Register(name("Six", i), "2001:db8:1:2::" + std::to_string(i + 1)).compare(0, 2, "Y "), 0) << i;
  EXPECT_EQ(Register("Six Z", "2001:db8:1:2:ffff:1:2:3"), "X LIMT");
  EXPECT_EQ(Register("Six Z", "2001:db8:1:3::1").compare(0, 2, "Y "), 0);
  now += limits.registrationWindowSeconds;
  EXPECT_EQ(Register("Flood Z", "203.0.113.5").compare(0, 2, "Y "), 0);
}

// Names are held to the game's own rule, and one name in any case is one account's, at registration
// and rename alike, with the answers the game reads.
TEST_P(SenderLimits, LookalikeAndControlByteNames)
{
  const char* refused[] = {"   ",       "B\x01ob",           "Bob\xc2\xa0", "Bob ",      " Bob",
                           "a\nZorvikWebService: x", "\x1b[31mRed", "Ann\tLee",  "Ann_Lee",   "Bo",
                           "Twenty Characters Ab",   "Admin Ann"};
  for (const char* name : refused)
  {
    EXPECT_EQ(Register(name, "192.0.2.1"), "X bad_uname") << name;
    EXPECT_EQ(Form("ac=10&un=" + GameBase64(name), "192.0.2.1").compare(0, 2, "N "), 0) << name;
    EXPECT_EQ(SignIn(name, "secret", "192.0.2.1"), "X UNUN") << name;
  }
  // Text that is not UTF-8 (no game sends it) is a malformed request.
  EXPECT_EQ(Register("Bob\xa0", "192.0.2.1"), "X BADD");
  EXPECT_EQ(SignIn("Bob\xa0", "secret", "192.0.2.1"), "X BADD");
  for (const char* lookalike : {"bob", "BOB", "bOb"})
  {
    EXPECT_EQ(Register(lookalike, "192.0.2.1"), "X uname") << lookalike;
    EXPECT_EQ(Form("ac=0&un=" + GameBase64(lookalike), "192.0.2.1"), "N") << lookalike;
  }
  std::string made = Register("Ann Lee", "192.0.2.1");
  ASSERT_EQ(made.compare(0, 2, "Y "), 0) << made;
  std::string rename = "ac=8&un=" + GameBase64("Ann Lee") + "&tk=" + made.substr(2) + "&nun=";
  EXPECT_EQ(Form(rename + GameBase64("BOB"), "192.0.2.1"), "X NUNE");
  EXPECT_EQ(Form(rename + GameBase64("Bob\x1b"), "192.0.2.1"), "X bad_uname");
  EXPECT_EQ(Form(rename + GameBase64("Annie"), "192.0.2.1"), "Y");
  EXPECT_TRUE(core->Store().FindByName("Annie"));
}

TEST_P(SenderLimits, LockoutOfAnotherAddresssPlayer)
{
  const std::string home = "198.51.100.7", guesser = "203.0.113.9";
  ASSERT_EQ(SignIn("Bob", "secret", home).compare(0, 4, "Y 1 "), 0);
  testing::internal::CaptureStderr();
  // By name and by e-mail address alike: one count, the account's.
  for (int i = 0; i < limits.failuresPerAccountAddress; i++)
    EXPECT_EQ(SignIn(i % 2 ? "Bob" : "bob@example.com", "wrong", guesser), "X PWBD") << i;
  EXPECT_EQ(SignIn("Bob", "secret", guesser), "X LIMT");  // this address is done with this account
  // Guessers at more addresses, each below its own limit: the player at home is neither refused nor slowed.
  for (int a = 1; a <= 4; a++)
    for (int i = 0; i + 1 < limits.failuresPerAccountAddress; i++)
      EXPECT_EQ(SignIn("Bob", "wrong", "203.0.114." + std::to_string(a)), "X PWBD");
  WebReply owner = Ask(SignInForm("Bob", "secret"), home);
  EXPECT_EQ(owner.body.compare(0, 4, "Y 1 "), 0) << owner.body;
  EXPECT_EQ(owner.delayMilliseconds, 0);
  // From an address the account never signed in from, every answer waits, the right one too, within its bound.
  WebReply away = Ask(SignInForm("bob@example.com", "secret"), "192.0.2.44");
  EXPECT_EQ(away.body.compare(0, 4, "Y 1 "), 0) << away.body;
  EXPECT_GT(away.delayMilliseconds, 0);
  EXPECT_LE(away.delayMilliseconds, limits.maxSignInDelayMilliseconds);
  // One address trying many names is held by its own count.
  for (int i = 0; i < limits.failuresPerAddress; i++)
    EXPECT_EQ(SignIn("Nobody" + std::to_string(i), "x", "203.0.115.1"), "X UNUN");
  EXPECT_EQ(SignIn("Bob", "secret", "203.0.115.1"), "X LIMT");
  // Nothing of it was logged line by line; a minute later one line sums it up.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  now += 61;
  testing::internal::CaptureStderr();
  core->Handle(WebRequest{"GET", WebScriptPath(WS_CHECK_VERSION), "", "", home});
  std::string summary = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1) << summary;
  EXPECT_NE(summary.find("in the last 61 seconds"), std::string::npos) << summary;
  EXPECT_NE(summary.find("46 sign-ins with a wrong password"), std::string::npos) << summary;
  // The window over, the guesser's address may try again.
  now += limits.failureWindowSeconds;
  EXPECT_EQ(SignIn("Bob", "secret", guesser).compare(0, 4, "Y 1 "), 0);
}

TEST_P(SenderLimits, ReportAndAvatarFloodsFromOneAccount)
{
  std::string token = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  nlohmann::ordered_json quit = {{"version", 1.0}, {"quitter", "Ann"}, {"program", "Zorvik"}, {"room_short", "Main"},
                                 {"game_type", 1},   {"reporter", "Bob"}, {"tk", token}};
  nlohmann::ordered_json player = {{"ui", 3},  {"un", "Ann"}, {"pn", "Bob"}, {"rn", "Main"}, {"gt", 1},
                                   {"np", 2},  {"rp", "Ann"}, {"br", 2},     {"v", 1.0},     {"ch", "eJwrSS0u"},
                                   {"tk", token}};
  // A report is within its script's bound (the bat picture's room): a bigger one is never kept.
  nlohmann::ordered_json big = player;
  big["ch"] = std::string(WebScriptPayloadBytes(WS_REPORT_PLAYER) + 1, 'x');
  EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, big), "X BADD");
  big = quit;
  big["program"] = std::string(3000, 'x');
  EXPECT_EQ(Encrypted(WS_UPDATE_STATS, big), "X BADD");
  for (int i = 0; i < limits.reportsPerAccount; i++)
    EXPECT_EQ(i % 2 ? Encrypted(WS_UPDATE_STATS, quit) : Encrypted(WS_REPORT_PLAYER, player), i % 2 ? "Y ok" : "Y")
        << i;
  EXPECT_EQ(Encrypted(WS_UPDATE_STATS, quit), "X LIMT");
  EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, player).compare(0, 2, "M "), 0);  // the game shows the text
  for (int i = 0; i < limits.avatarsPerAccount; i++)
    EXPECT_EQ(Avatar("Bob", token, "picture " + std::to_string(i)).compare(0, 2, "Y "), 0) << i;
  EXPECT_EQ(Avatar("Bob", token, "one too many"), "X LIMT");
  EXPECT_EQ(core->Store().Avatar("Bob", "png"), "picture " + std::to_string(limits.avatarsPerAccount - 1));
  // Products: a few an account (any number of asks for one it has).
  std::string product = "ac=7&em=" + GameBase64("bob@example.com") + "&tk=" + token + "&pr=";
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(Form(product + GameBase64("Product " + std::to_string(i)), "198.51.100.7"), "Y") << i;
  EXPECT_EQ(Form(product + GameBase64("Product 16"), "198.51.100.7"), "X LIMT");
  EXPECT_EQ(Form(product + GameBase64("Product 3"), "198.51.100.7"), "Y");
  now += limits.accountDaySeconds;
  EXPECT_EQ(Encrypted(WS_UPDATE_STATS, quit), "Y ok");
  EXPECT_EQ(Avatar("Bob", token, "a day later").compare(0, 2, "Y "), 0);
}

TEST_P(SenderLimits, ARestartKeepsTheCounts)
{
  for (int i = 0; i < limits.registrationsPerAddress; i++)
    ASSERT_EQ(Register("Flood" + std::string(1, char('A' + i)), "203.0.113.5").compare(0, 2, "Y "), 0) << i;
  for (int i = 0; i < limits.failuresPerAccountAddress; i++)
    ASSERT_EQ(SignIn("Bob", "wrong", "203.0.113.9"), "X PWBD");
  std::string token = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  Start();
  EXPECT_EQ(Register("Flood Z", "203.0.113.5"), "X LIMT");
  EXPECT_EQ(SignIn("Bob", "secret", "203.0.113.9"), "X LIMT");
  WebReply owner = Ask(SignInForm("Bob", "secret"), "198.51.100.7");
  EXPECT_EQ(owner.body.compare(0, 4, "Y 1 "), 0);
  EXPECT_EQ(owner.delayMilliseconds, 0);  // the known address is kept too
  // The upkeep forgets what no limit asks about any more, and expired tokens.
  now += limits.knownAddressSeconds + 1;
  core->Tend();
  EXPECT_FALSE(core->Store().TokenAccount(token, TokenKind::Session, 0));
  for (SenderEvent kind : {SenderEvent::Registration, SenderEvent::SignInFailure, SenderEvent::SignedIn})
    for (const char* subject : {"a:203.0.113.5", "a:203.0.113.9"})
      EXPECT_EQ(core->Store().CountEvents(kind, subject, 0), 0) << int(kind) << subject;
}

// Sixteen registrations at once from one address, through two service processes of one store: each
// takes its place in the bound before its password is hashed, so exactly the bound is made; a name
// found taken gives its place back.
TEST_P(SenderLimits, RegistrationsAtOnceMakeExactlyTheBound)
{
  WebServiceOptions options;
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 1 << 20;  // a hash long enough for the others to arrive meanwhile
  options.clock = [this] { return now; };
  options.upkeepThread = false;
  WebServiceCore other(Open(), options);
  ASSERT_EQ(Register("Taken", "192.0.2.9").compare(0, 2, "Y "), 0);
  EXPECT_EQ(Register("Taken", "203.0.113.5"), "X uname");  // given back
  std::atomic<int> ready{0}, made{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; i++)
    threads.emplace_back([&, i] {
      // Letters whose names no two fold to one (I, L and O are lookalikes of l, 1 and 0).
      std::string form = "ac=1&un=" + GameBase64("At Once " + std::string(1, "ABCDEFGHJKMNPQRS"[i])) + "&ph=" + Proof("secret");
      ready++;
      while (ready.load() < 16)
        std::this_thread::yield();
      WebRequest request{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "203.0.113.5"};
      std::string answer = (i % 2 ? other : *core).Handle(request).body;
      (answer.compare(0, 2, "Y ") == 0 ? made : refused)++;
      EXPECT_TRUE(answer.compare(0, 2, "Y ") == 0 || answer == "X LIMT") << answer;
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(made.load(), limits.registrationsPerAddress);
  EXPECT_EQ(refused.load(), 16 - limits.registrationsPerAddress);
  EXPECT_EQ(core->Store().CountEvents(SenderEvent::Registration, "a:203.0.113.5", 0), limits.registrationsPerAddress);
}

// Wrong passwords at one account from many addresses, each below its own bound, share one day's
// guesses: past them a new address is refused for the account, at once as one by one, while the
// owner's known address signs in; the next day the new address may try again.
TEST_P(SenderLimits, GuessesAtOneAccountFromEverywhereShareADay)
{
  const std::string home = "198.51.100.7";
  ASSERT_EQ(SignIn("Bob", "secret", home).compare(0, 4, "Y 1 "), 0);
  auto guesser = [](int i) { return "10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1"; };
  const int early = limits.accountGuessesPerDay - 4;
  for (int i = 0; i < early; i++)
    ASSERT_EQ(SignIn("Bob", "wrong", guesser(i)), "X PWBD") << i;
  // Sixteen more at once: the last four of the day are taken, the others refused before any hashing.
  std::atomic<int> ready{0}, guessed{0}, refused{0};
  std::vector<std::thread> threads;
  const std::string form = SignInForm("Bob", "wrong");
  for (int i = 0; i < 16; i++)
    threads.emplace_back([&, i] {
      WebRequest request{"POST", WebScriptPath(WS_ACCOUNTS), "", form, guesser(1000 + i)};
      ready++;
      while (ready.load() < 16)
        std::this_thread::yield();
      std::string answer = core->Handle(request).body;
      (answer == "X PWBD" ? guessed : refused)++;
      EXPECT_TRUE(answer == "X PWBD" || answer == "X LIMT") << answer;
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(guessed.load(), 4);
  EXPECT_EQ(refused.load(), 12);
  EXPECT_EQ(SignIn("Bob", "secret", "192.0.2.200"), "X LIMT");  // the right password too, from a new address
  EXPECT_EQ(SignIn("Bob", "secret", home).compare(0, 4, "Y 1 "), 0);
  EXPECT_EQ(SignIn("Bob", "wrong", home), "X PWBD");  // the owner's own typo is not refused either
  // Other accounts are not held by it.
  core->AddAccount("Ann", "secret", "", "GB", 1);
  EXPECT_EQ(SignIn("Ann", "secret", "192.0.2.200").compare(0, 4, "Y 1 "), 0);
  now += limits.accountDaySeconds;
  EXPECT_EQ(SignIn("Bob", "secret", "192.0.2.200").compare(0, 4, "Y 1 "), 0);
}

// One account asking for renewal tokens (ac=14) a thousand times, or signing in again and again, holds
// its bound of live tokens: the newest work, the oldest are ended.
TEST_P(SenderLimits, AnAccountsLiveTokensStayAtTheirBound)
{
  std::string first = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  const int64_t bob = core->Store().FindByName("Bob")->id;
  std::string renewal;
  for (int i = 0; i < 1000; i++)
  {
    now++;  // tokens of one kind expire in the order they were issued
    std::string answer = Form("ac=14&un=" + GameBase64("Bob") + "&tk=" + first, "198.51.100.7");
    ASSERT_EQ(answer.compare(0, 2, "Y "), 0) << i << answer;
    if (i == 0)
      renewal = answer.substr(2);
  }
  EXPECT_EQ(core->Store().CountTokens(bob, TokenKind::Renewal), limits.renewalsPerAccount);
  EXPECT_EQ(Form("ac=13&un=" + GameBase64("Bob") + "&rt=" + renewal, "198.51.100.7"), "X NOTK");  // replaced
  std::string last;
  for (int i = 0; i < limits.sessionsPerAccount + 4; i++, now++)
    last = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  EXPECT_EQ(core->Store().CountTokens(bob, TokenKind::Session), limits.sessionsPerAccount);
  EXPECT_FALSE(core->Store().TokenAccount(first, TokenKind::Session, now));
  EXPECT_EQ(core->Store().TokenAccount(last, TokenKind::Session, now), bob);
}

// Requests at once for one account's tokens, through two service processes of one store, round after
// round: renewal tokens (ac=14) and sessions (sign-ins). Each adder takes the account's turn before it
// counts, so the account never holds more than its bound of either, however the requests interleave.
TEST_P(SenderLimits, TokensAskedAtOnceFromTwoProcessesStayAtTheirBound)
{
  WebServiceOptions options;
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 8192;
  options.clock = [this] { return now; };
  options.upkeepThread = false;
  WebServiceCore other(Open(), options);
  const std::string session = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  const int64_t bob = core->Store().FindByName("Bob")->id;
  struct
  {
    const char* what;
    std::string form;
    TokenKind kind;
    int bound;
  } kinds[] = {
      {"renewals", "ac=14&un=" + GameBase64("Bob") + "&tk=" + session, TokenKind::Renewal, limits.renewalsPerAccount},
      {"sessions", SignInForm("Bob", "secret"), TokenKind::Session, limits.sessionsPerAccount},
  };
  constexpr int kAtOnce = 24;
  for (const auto& k : kinds)
    for (int round = 0; round < 6; round++)
    {
      SCOPED_TRACE(std::string(k.what) + ", round " + std::to_string(round));
      now++;
      std::atomic<int> ready{0};
      std::vector<std::thread> threads;
      for (int i = 0; i < kAtOnce; i++)
        threads.emplace_back([&, i] {
          WebRequest request{"POST", WebScriptPath(WS_ACCOUNTS), "", k.form, "198.51.100." + std::to_string(10 + i)};
          ready++;
          while (ready.load() < kAtOnce)
            std::this_thread::yield();
          std::string answer = (i % 2 ? other : *core).Handle(request).body;
          EXPECT_EQ(answer.compare(0, 2, "Y "), 0) << answer;
        });
      for (std::thread& t : threads)
        t.join();
      EXPECT_EQ(core->Store().CountTokens(bob, k.kind), k.bound);
    }
}

// Every reason the game reports a player for arrives and is stored, in the game's own form: the chat
// for the spoken ones, the opponent's whole bat picture for "an offensive bat image" (a stock bat and
// one that does not compress); the day's pictures and reports bound what one account sends.
TEST_P(SenderLimits, EveryReportReasonArrives)
{
  std::string token = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  auto report = [&](int reason) {
    nlohmann::ordered_json o = {{"ui", 3},   {"un", "Ann"}, {"pn", "Bob"},        {"rn", "Main Hall"},
                                {"gt", 1},   {"np", 2},     {"rp", "Ann"},        {"br", reason},
                                {"v", 1.0},  {"gv", 1.1},   {"gn", "Zorvik"},     {"lv", 1.0},
                                {"lp", "Zorvik"}};
    return o;
  };
  // The game's bat texture: a 256 x 256 x 4 TGA.
  auto batPicture = [](bool noise) {
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 0;
    tga[13] = 1;  // 256 wide
    tga[14] = 0;
    tga[15] = 1;  // 256 high
    tga[16] = 32;
    uint32_t seed = 7;
    for (int i = 0; i < 256 * 256 * 4; i++)
    {
      seed = seed * 1103515245u + 12345u;
      tga += noise ? char(seed >> 24) : char((i / 4) % 256 < 128 ? 0x20 : 0xd0);
    }
    char* encoded = EngZlibCompressAndEncodeToBase64Data(tga.data(), unsigned(tga.size()), 0);
    std::string out = encoded ? encoded : "";
    EngFree(encoded, 0, "test");
    return out;
  };
  const std::string chat = GameBase64("Ann~#1you are bad~#2Bob~#1gg~#2");
  int sent = 0;
  for (int reason : {5, 3, 2, 4, 6, 7, 8})
  {
    nlohmann::ordered_json o = report(reason);
    if (reason == 2 || reason == 3 || reason == 6)
      o["ch"] = chat;
    if (reason == 4)
    {
      o["ifd"] = batPicture(false);
      o["ife"] = "tga";
    }
    o["tk"] = token;
    EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, o), "Y") << reason;
    sent++;
  }
  nlohmann::ordered_json pictured = report(4);
  pictured["ifd"] = batPicture(true);
  pictured["ife"] = "tga";
  pictured["tk"] = token;
  EXPECT_GT(pictured.dump().size(), 340000u);  // the picture that does not compress
  for (int i = 1; i < limits.pictureReportsPerAccount; i++, sent++)
    EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, pictured), "Y") << i;
  EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, pictured).compare(0, 2, "M "), 0);  // the day's pictures are used up
  nlohmann::ordered_json plain = report(7);
  plain["tk"] = token;
  for (; sent < limits.reportsPerAccount; sent++)
    EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, plain), "Y") << sent;
  EXPECT_EQ(Encrypted(WS_REPORT_PLAYER, plain).compare(0, 2, "M "), 0);
  // Every one that was answered Y is kept with its picture or chat, without the token.
  std::vector<std::string> bodies = ReportBodies();
  ASSERT_EQ(int(bodies.size()), limits.reportsPerAccount);
  for (size_t i = 0; i < bodies.size(); i++)
  {
    auto o = nlohmann::json::parse(bodies[i]);
    EXPECT_FALSE(o.contains("tk")) << i;
    if (o["br"] == 4)
    {
      EXPECT_EQ(o["ife"], "tga") << i;
    }
  }
  EXPECT_EQ(nlohmann::json::parse(bodies[3])["ifd"], batPicture(false));
  EXPECT_EQ(nlohmann::json::parse(bodies[7])["ifd"], pictured["ifd"]);
}

// The operator reads what players reported: unread reports newest first, what a player typed escaped,
// a picture by its size; read once, they are neither listed again nor counted at the next start.
TEST_P(SenderLimits, ReportsAreReadNewestFirstAndOnce)
{
  std::string token = SignIn("Bob", "secret", "198.51.100.7").substr(4, 48);
  EXPECT_EQ(core->UnreadReportsNote("read them"), "");
  std::string picture(18 + 64 * 64 * 4, '\x20');
  picture[2] = 2;
  const std::string sent = webcodec::Base64Encode(*webcodec::Deflate(picture));
  nlohmann::ordered_json first = {{"pn", "Bob"}, {"rp", "Ann\x1b[2J"}, {"br", 4}, {"rn", "Main Hall"},
                                  {"ifd", sent}, {"ife", "tga"}, {"tk", token}};
  ASSERT_EQ(Encrypted(WS_REPORT_PLAYER, first), "Y");
  now += 60;
  nlohmann::ordered_json second = {{"pn", "Bob"}, {"rp", "Eve"}, {"br", 7}, {"rn", "line\nforged: x"}, {"tk", token}};
  ASSERT_EQ(Encrypted(WS_REPORT_PLAYER, second), "Y");
  EXPECT_EQ(core->UnreadReportsNote("read them"), "2 reports from players wait: read them");

  const std::string text = core->ReadReports();
  const size_t eve = text.find("by <Bob> about <Eve>: behaves inappropriately (7)");
  const size_t ann = text.find("by <Bob> about <Ann\\x1b[2J>: has an offensive bat image (4)");
  ASSERT_NE(eve, std::string::npos) << text;
  ASSERT_NE(ann, std::string::npos) << text;
  EXPECT_LT(eve, ann) << text;  // newest first
  EXPECT_NE(text.find("line\\\\nforged: x"), std::string::npos) << text;
  EXPECT_NE(text.find("bat picture (tga): " + std::to_string(sent.size()) + " characters"), std::string::npos)
      << text;
  EXPECT_EQ(text.find(sent), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;  // 2 lines each, one more for the picture
  EXPECT_EQ(text.find("tk"), std::string::npos) << text;

  EXPECT_EQ(core->ReadReports(), "");
  EXPECT_EQ(core->UnreadReportsNote("read them"), "");
  // The picture as the game sent it, read or not; a report without one, or none, says so.
  auto idOf = [&text](size_t heading) {  // "report N, ..." begins the heading's line
    const size_t line = text.rfind('\n', heading);
    return strtoll(text.c_str() + (line == std::string::npos ? 0 : line + 1) + 7, nullptr, 10);
  };
  std::string ext, why;
  EXPECT_EQ(core->ReportPicture(idOf(ann), &ext, &why), picture) << why;
  EXPECT_EQ(ext, "tga");
  EXPECT_FALSE(core->ReportPicture(idOf(eve), &ext, &why));
  EXPECT_EQ(why, "report " + std::to_string(idOf(eve)) + " carries no picture");
  EXPECT_FALSE(core->ReportPicture(idOf(eve) + 100, &ext, &why));
  ASSERT_EQ(Encrypted(WS_REPORT_PLAYER, second), "Y");
  Start();  // a restart keeps what was read
  EXPECT_EQ(core->UnreadReportsNote("read them"), "1 report from a player waits: read them");
  const std::string again = core->ReadReports();
  EXPECT_NE(again.find("about <Eve>"), std::string::npos) << again;
  EXPECT_EQ(again.find("about <Ann"), std::string::npos) << again;
}

TEST_STORE_ENGINES(SenderLimits);
}  // namespace
