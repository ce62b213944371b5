// The account record, its files, ratings and games, and the account's requests against the loopback service.
#include "Account.h"

#include "CurlInterface.h"
#include "EngDataQuery.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "TestSupport.h"
#include "TestWebService.h"
#include "WebService.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks an account from its set-up, through its encrypted files and the damage they may suffer,
// to its requests against a loopback web service. The tests share one players' folder and the
// process-wide sessions, so SetUp ends the sessions and deletes Bob's files before each test.
// Encryption and the folder's name are set once for the suite, and the file tests depend on both.
// The service tests prepare accounts or fixed replies, call the account code, then look at the
// local state, the last problem text and the calls the service recorded.
struct AccountTest : testing::Test
{
  static void SetUpTestSuite()
  {
    CurlInterface_InitCurl();
    EngEncryptionInit("AccountTests");
    PrefFolderSetFolderName("AccountTests");
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
  }
  void SetUp() override
  {
    Account_EndSession(nullptr);
    // The account record, its ratings and its saved sign-in. One left by an earlier test would be
    // picked up by the next LoadFromUserFileIfExists("Bob").
    for (const char* ext : {"acc", "acr", "acs"})
      EngFileDeleteIfExists(Path(ext).c_str(), 0);
  }
  static std::string Path(const char* ext) { return Account_GetUsersFolder() + "/Bob." + ext; }
  static void SetUpBob(Account& a)
  {
    // An ASSERT in a helper returns only from the helper: the failure is recorded, but the calling
    // test runs on with an account that is not set up.
    ASSERT_TRUE(a.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "bob@example.com", "DE", 1));
  }
};

TEST_F(AccountTest, AccountFileRoundTripsAndIsSavedWhole)
{
  Account a(nullptr, "Zorvik");
  SetUpBob(a);
  ASSERT_TRUE(a.IsSetupAndVerified());
  ASSERT_TRUE(a.SaveToUserFile("Bob", "Bob"));
  // Encryption adds 16 bytes to its content (a 4 byte integer becomes 20 in the ratings file), so
  // 352 stands for a record of 336 bytes. Changing the size of _AccountRecord fails here.
  EXPECT_EQ(EngFileGetFileSize(Path("acc").c_str(), 0), 352u);
  std::string first = TestReadFile(Path("acc"));
  ASSERT_TRUE(a.SaveToUserFile("Bob", "Bob"));
  EXPECT_NE(TestReadFile(Path("acc")), first);  // a fresh initial counter block every time

  Account b(nullptr, "Zorvik");
  ASSERT_TRUE(b.LoadFromUserFileIfExists("Bob"));
  EXPECT_EQ(memcmp(&a.GetRecord(), &b.GetRecord(), sizeof(_AccountRecord)), 0);
  EXPECT_STREQ(b.GetUserNameA(), "Bob");
  EXPECT_STREQ(b.GetRecord().email, "bob@example.com");
  // SetUpBob passed "HASH", and the two records were just found equal, so the hash is kept neither
  // in the file nor in memory.
  EXPECT_EQ(b.GetRecord().passwordHash[0], 0);
  EXPECT_FALSE(b.LoadFromUserFileIfExists("Nobody"));
  // Names that could leave the players' folder are never used as file names.
  EXPECT_FALSE(a.SaveToUserFile("Bob", "../Bob"));
  // UpdateAvatar takes an extension without its dot. After one that cannot be used the account
  // reports no avatar, and a good one afterwards works as usual.
  a.UpdateAvatar("/..");
  EXPECT_EQ(a.GetAvatarFilename(), nullptr);
  a.UpdateAvatar("jpg");
  EXPECT_STREQ(a.GetAvatarFilename(), "Bob.jpg");
}

TEST_F(AccountTest, DamagedAccountFilesAreRefused)
{
  // Built by hand and encrypted straight to the file, because these states must reach the load
  // without passing through SaveToUserFile.
  _AccountRecord r{};
  r.version = ACCOUNT_RECORD_VERSION;
  strcpy(r.userName, "Bob");
  r.setUp = 1;
  strcpy(r.email, "bob@example.com");
  strcpy(r.countryCode, "DE");
  r.accountType = ACCOUNT_TYPE_FACEBOOK;
  strcpy(r.legacyExtraId, "F_12345");
  strcpy(r.passwordHash, "an old hash that must not be kept");
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(Path("acc").c_str(), &r, sizeof r));
  {
    // An old file: the extra id moves to its new place and no password material is kept.
    Account a(nullptr, "Zorvik");
    ASSERT_TRUE(a.LoadFromUserFileIfExists("Bob"));
    EXPECT_STREQ(a.GetRecord().extraId, "F_12345");
    EXPECT_EQ(a.GetRecord().legacyExtraId[0], 0);
    EXPECT_EQ(a.GetRecord().passwordHash[0], 0);
  }

  struct Damage
  {
    const char* what;
    void (*apply)(_AccountRecord&);
  } damages[] = {
      {"version", [](_AccountRecord& x) { x.version = 101; }},
      {"type", [](_AccountRecord& x) { x.accountType = 9; }},
      {"path in the avatar", [](_AccountRecord& x) { strcpy(x.avatarExt, "/..");}},
      {"name with a slash", [](_AccountRecord& x) { strcpy(x.userName, "a/b"); }},
  };
  for (const Damage& d : damages)
  {
    SCOPED_TRACE(d.what);
    _AccountRecord bad = r;
    // Leaves the move of the old id out of these cases. A Facebook record without any extra id
    // still loads, as the long text case below shows, so each refusal comes from the one damage
    // applied.
    bad.legacyExtraId[0] = 0;
    d.apply(bad);
    ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(Path("acc").c_str(), &bad, sizeof bad));
    Account a(nullptr, "Zorvik");
    // Cleared for each case, or the message of the case before would satisfy the check.
    TestClearLog();
    EXPECT_FALSE(a.LoadFromUserFileIfExists("Bob"));
    EXPECT_FALSE(a.IsSetup());
    EXPECT_TRUE(TestLogContains("Invalid account file"));
    // Left for the next save to replace, not deleted.
    EXPECT_TRUE(EngFileExists(Path("acc").c_str(), 0));
  }
  // Text fields that run past their end are cut at it.
  _AccountRecord long1 = r;
  long1.legacyExtraId[0] = 0;
  // Filled to the last byte, with no terminator. The load has to end the text itself, which leaves
  // 19 letters of a 20 byte name and 99 of a 100 byte e-mail. The name no longer matches the
  // file's "Bob" either, and the load accepts that.
  memset(long1.userName, 'A', sizeof long1.userName);
  memset(long1.email, 'e', sizeof long1.email);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(Path("acc").c_str(), &long1, sizeof long1));
  {
    Account a(nullptr, "Zorvik");
    ASSERT_TRUE(a.LoadFromUserFileIfExists("Bob"));
    EXPECT_EQ(strlen(a.GetUserNameA()), 19u);
    EXPECT_EQ(strlen(a.GetRecord().email), 99u);
  }
  // Cut short.
  std::string whole = TestReadFile(Path("acc"));
  // Keeps 300 of the 352 bytes, which is reported as a wrong size rather than as an invalid
  // record.
  TestWriteFile(Path("acc"), whole.substr(0, 300));
  Account a(nullptr, "Zorvik");
  EXPECT_FALSE(a.LoadFromUserFileIfExists("Bob"));
  EXPECT_TRUE(TestLogContains("Bad size in file"));
}

TEST_F(AccountTest, RatingsFileHoldsEachRatingAsItsOwnPiece)
{
  Account a(nullptr, "Zorvik");
  SetUpBob(a);
  // Picks the rating of this room and game type, adding one if there is none. The third call below
  // finds the first rating again: the count stays 2 and its 12 played games are still there.
  ASSERT_TRUE(a.SetCurrentRoomAndGameType("Main", 2));
  a.GetCurrentRating(1)->played = 12;
  ASSERT_TRUE(a.SetCurrentRoomAndGameType("main", 2));  // another letter case is another room
  ASSERT_TRUE(a.SetCurrentRoomAndGameType("Main", 2));
  EXPECT_EQ(a.GetNumRatings(), 2);
  EXPECT_EQ(a.GetCurrentRating(1)->played, 12u);
  // A rating stays pending until the service has answered for it; RequestsOnTheAccount sees it
  // fall to 0.
  EXPECT_EQ(a.GetCurrentRating(1)->pending, 1);
  ASSERT_TRUE(a.SaveToUserFile("Bob", "Bob"));
  // The version and the count take 20 bytes each, then every rating follows as a piece of its own:
  // 20 + 20 + 2 * 6668 = 13376.
  EXPECT_EQ(EngFileGetFileSize(Path("acr").c_str(), 0), 13376u);

  Account b(nullptr, "Zorvik");
  ASSERT_TRUE(b.LoadFromUserFileIfExists("Bob"));
  ASSERT_EQ(b.GetNumRatings(), 2);
  EXPECT_STREQ(b.GetRating(0)->roomName, "Main");
  EXPECT_EQ(b.GetRating(0)->played, 12u);
  EXPECT_STREQ(b.GetRating(1)->roomName, "main");

  // The count says 3 but two records follow: refused, no ratings; the account itself still loads.
  std::string file = TestReadFile(Path("acr"));
  EngInt32 three = 3;
  void* piece = EngEncryptionEncrypt(&three, sizeof three);
  // Bytes 20 to 39 are the encrypted count. The new piece has the same length, so the file keeps
  // its size and only the count disagrees with what follows.
  file.replace(20, 20, static_cast<char*>(piece), 20);
  // The encrypted piece belongs to the caller, and its bytes have been copied into the string by
  // now.
  EngFree(piece, 0, "test");
  TestWriteFile(Path("acr"), file);
  Account c(nullptr, "Zorvik");
  TestClearLog();
  EXPECT_TRUE(c.LoadFromUserFileIfExists("Bob"));
  EXPECT_EQ(c.GetNumRatings(), 0);
  EXPECT_TRUE(TestLogContains("Bad size of ratings file"));

  // A record with a negative game type, and a wrong version.
  b.GetRating(1)->gameType = -1;
  // The save writes the negative type as it stands; it is the load that refuses it. The log names
  // the rating by its index from 0, and the good rating before it is dropped too.
  ASSERT_TRUE(b.SaveToUserFile("Bob", "Bob"));
  EXPECT_TRUE(c.LoadFromUserFileIfExists("Bob"));
  EXPECT_EQ(c.GetNumRatings(), 0);
  EXPECT_TRUE(TestLogContains("Rating 1 read problem."));
  EngInt32 version = 999;
  piece = EngEncryptionEncrypt(&version, sizeof version);
  file = TestReadFile(Path("acr"));
  // The version is the file's first piece. The bad rating from the last save is still in there, so
  // it is the message, not the empty list, that shows the version was checked.
  file.replace(0, 20, static_cast<char*>(piece), 20);
  EngFree(piece, 0, "test");
  TestWriteFile(Path("acr"), file);
  EXPECT_TRUE(c.LoadFromUserFileIfExists("Bob"));
  EXPECT_EQ(c.GetNumRatings(), 0);
  EXPECT_TRUE(TestLogContains("Version mismatch [999 != 1000]."));
}

TEST_F(AccountTest, ExtraIds)
{
  // The letter and underscore in front decide the type. An empty id means the service's own
  // account, while an unknown prefix or none at all gives ACCOUNT_TYPE_NONE.
  struct
  {
    const char* id;
    _AccountType type;
  } cases[] = {{"", ACCOUNT_TYPE_OWN},         {"S_77", ACCOUNT_TYPE_STEAM}, {"F_1", ACCOUNT_TYPE_FACEBOOK},
               {"G_x", ACCOUNT_TYPE_GOOGLE},   {"A_9", ACCOUNT_TYPE_APPLE},  {"Q_1", ACCOUNT_TYPE_NONE},
               {"123456", ACCOUNT_TYPE_NONE}};
  for (const auto& c : cases)
    EXPECT_EQ(Account_GetAccountTypeFromExtraId(c.id, 0), c.type) << c.id;
  // The second argument settles what a null id means: 1 takes it as an own account, 0 as no type.
  // An empty id is an own account even with 0, as the first case above shows.
  EXPECT_EQ(Account_GetAccountTypeFromExtraId(nullptr, 1), ACCOUNT_TYPE_OWN);
  EXPECT_EQ(Account_GetAccountTypeFromExtraId(nullptr, 0), ACCOUNT_TYPE_NONE);
  char* id = Account_GetExtraIdWithPrefix(ACCOUNT_TYPE_GOOGLE, "4242");
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(id, "G_4242");
  // The prefixed id is a new string that the caller frees.
  EngFree(id, 0, "test");
  // Null is the answer both for a type that has no prefix and for an empty id.
  EXPECT_EQ(Account_GetExtraIdWithPrefix(ACCOUNT_TYPE_OWN, "4242"), nullptr);
  EXPECT_EQ(Account_GetExtraIdWithPrefix(ACCOUNT_TYPE_GOOGLE, ""), nullptr);
  EXPECT_TRUE(Account_IsExtraIdValid("F_1", ACCOUNT_TYPE_FACEBOOK));
  EXPECT_FALSE(Account_IsExtraIdValid("F_1", ACCOUNT_TYPE_GOOGLE));

  Account a(nullptr, "Zorvik");
  // The id's prefix has to agree with the type. An own account is refused without hash and e-mail,
  // whereas a provider's account needs neither, only its id.
  EXPECT_FALSE(a.SetupFromNetworkAccount(ACCOUNT_TYPE_GOOGLE, "Gil", nullptr, "F_1", nullptr, "GB", 1));
  EXPECT_FALSE(a.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Gil", nullptr, nullptr, nullptr, "GB", 1));
  EXPECT_TRUE(a.SetupFromNetworkAccount(ACCOUNT_TYPE_GOOGLE, "Gil", nullptr, "G_1", nullptr, "GB", 1));
}

// A games table of rows of eleven cells.
struct Rows
{
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<char*>> rowPtrs;
  std::vector<char**> table;
  _DataQueryResult result{};
  // Lays the char*** table of a query result over the strings in cells. The result points into
  // this object, so the object must outlive its use and cells must not change until the next Make.
  const _DataQueryResult* Make()
  {
    rowPtrs.clear();
    for (auto& row : cells)
    {
      rowPtrs.emplace_back();
      for (auto& cell : row)
        rowPtrs.back().push_back(cell.data());
    }
    // A second pass, because a row's address is final only once all its cells have been added.
    table.clear();
    for (auto& row : rowPtrs)
      table.push_back(row.data());
    // The column count is fixed at 11 whatever the rows hold, so every row must have eleven cells.
    result = {1, unsigned(cells.size()), 11, table.data()};
    return &result;
  }
};

TEST_F(AccountTest, GamesRowsFillTheRating)
{
  _AccountRating rating{};
  Rows rows;
  // Cells 0 to 3 are names, 4 to 7 the values in the same order, 8 the date and 10 the mark, where
  // "1" marks the first player here.
  rows.cells.push_back({"Bob", "Eve", "", "", "10", "5", "", "", "2026-12-01 10:20:30", "", "1"});
  rows.cells.push_back({"", "Eve", "", "", "", "5", "", "", "2026-12-02", "", "0"});  // no first player
  rows.cells.push_back({"Ann", "Bob", "Cy", "", "3", "7", "x", "", "2026-12-03", "", "oops"});
  Account_FillGamesFromRows(&rating, rows.Make(), "Bob");
  // Three rows make two games: the row without a first player is left out and takes no place in
  // the list.
  ASSERT_EQ(rating.numGames, 2);
  const _AccountGame& g = rating.games[0];
  EXPECT_EQ(g.numPlayers, 2);
  // Only the day is kept; the time after the space is cut off.
  EXPECT_STREQ(g.date, "2026-12-01");
  EXPECT_EQ(g.players[0].value, 10);
  EXPECT_EQ(g.players[0].marked, 1);
  EXPECT_EQ(g.players[0].isMe, 1);
  // Bob, the player asked about, has neither flag, while Eve, the only other player, has both. In
  // the second game Ann, before Bob, has the first flag and Cy, after him, the last.
  EXPECT_EQ(g.players[0].equalsFirst + g.players[0].equalsLast, 0);
  EXPECT_EQ(g.players[1].marked, 0);
  EXPECT_EQ(g.players[1].equalsFirst, 1);
  EXPECT_EQ(g.players[1].equalsLast, 1);
  const _AccountGame& h = rating.games[1];
  EXPECT_EQ(h.numPlayers, 3);
  EXPECT_EQ(h.players[2].value, 0);  // unreadable value
  EXPECT_EQ(h.players[0].equalsFirst, 1);
  EXPECT_EQ(h.players[2].equalsLast, 1);

  Rows many;
  for (int i = 0; i < 60; i++)
    many.cells.push_back({"P" + std::to_string(i), "", "", "", std::to_string(i), "", "", "", "d", "", "0"});
  // The rating still holds the two games from above. The fill starts over and stops at 50 of the
  // 60 rows, so the last one kept is P49; adding to the old games would have ended with P47.
  Account_FillGamesFromRows(&rating, many.Make(), "Bob");
  EXPECT_EQ(rating.numGames, 50);
  EXPECT_STREQ(rating.games[49].players[0].name, "P49");
}

TEST_F(AccountTest, RequestsOnTheAccount)
{
  TestWebService service;
  service.AddAccount("Bob", "pw", "bob@example.com", "DE");
  const std::string accounts = WebServiceScript(WEB_SCRIPT_ACCOUNTS).path;
  Account a(nullptr, "Zorvik");
  SetUpBob(a);

  // Registering the program needs a session; once done it is never asked again, also after a reload.
  EXPECT_EQ(a.AddGameToNetUsersDbIfNeeded(), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN);
  // The sign-in leaves a session in memory, and the same call that was refused above now goes
  // through.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "pw", nullptr, 0), 1);
  EXPECT_EQ(a.AddGameToNetUsersDbIfNeeded(), 1);
  auto form = TestWebService::DecodeForm(service.Calls().back().text);
  EXPECT_EQ(form["ac"], "7");
  EXPECT_EQ(form["pr"], "Zorvik");
  EXPECT_EQ(form["em"], "bob@example.com");
  EXPECT_EQ(service.Account("Bob").products.count("Zorvik"), 1u);
  // The save carries the fact that the program is registered to the file, from which the second
  // account learns it.
  ASSERT_TRUE(a.SaveToUserFile("Bob", "Bob"));
  Account b(nullptr, "Zorvik");
  ASSERT_TRUE(b.LoadFromUserFileIfExists("Bob"));
  // Emptied first, so that an empty list afterwards proves that the 1 came from the loaded record
  // and not from a request.
  service.ClearCalls();
  EXPECT_EQ(b.AddGameToNetUsersDbIfNeeded(), 1);
  EXPECT_TRUE(service.Calls().empty());

  // Activation e-mail.
  EXPECT_EQ(a.ReSendActivationEmail(nullptr, 0), 1);
  EXPECT_EQ(TestWebService::DecodeForm(service.Calls().back().text)["ac"], "3");
  // Each reply is a failure with its own text: a busy service, an unknown user, an answer that
  // fits no form, and a bare line end, which counts as no data.
  struct
  {
    const char* reply;
    const char* message;
  } cases[] = {{"X NODB", ACCOUNT_TEXT_SERVER_BUSY},
               {"X UNUN", "Internal Error (NU)."},
               {"Huh", "Internal Error (BD)."},
               {"\n", "No data was received from the server."}};
  for (const auto& c : cases)
  {
    TestHttpReply reply;
    reply.body = c.reply;
    service.SetReply(accounts, reply);
    EXPECT_EQ(a.ReSendActivationEmail(nullptr, 0), 0);
    EXPECT_STREQ(Account_GetLastProblem(), c.message);
  }
  // The fixed reply would otherwise go on answering every request to the accounts script.
  service.ClearReply(accounts);

  // Ratings, then games, of the current room.
  service.SetTable(WebServiceScript(WEB_SCRIPT_GET_RATINGS).path,
                   R"({"rc":1,"num_cols":5,"rows":[{"_0":"x","_1":"4","_2":"10","_3":"6","_4":"3"}]})");
  service.SetTable(WebServiceScript(WEB_SCRIPT_GET_GAMES).path,
                   R"({"rc":1,"num_cols":11,"rows":[{"_0":"Bob","_1":"Eve","_2":"","_3":"","_4":"3","_5":"1",)"
                   R"("_6":"","_7":"","_8":"2026-12-10 08:00","_9":"","_10":"0"}]})");
  // The update works on the current rating, so a room and game type have to be chosen first.
  ASSERT_TRUE(a.SetCurrentRoomAndGameType("Main", 2));
  ASSERT_TRUE(a.UpdateCurrentRatingFromServer());
  const _AccountRating* r = a.GetCurrentRating(1);
  EXPECT_EQ(r->pending, 0);
  EXPECT_EQ(r->level, 4);
  EXPECT_EQ(r->played, 10u);
  EXPECT_EQ(r->numGames, 1);
  EXPECT_STREQ(r->games[0].date, "2026-12-10");
  TestHttpReply down;
  down.status = 500;
  // When the service fails, the rating goes back to pending and the 10 played games to 0, so old
  // figures are not shown as current ones.
  service.SetReply(WebServiceScript(WEB_SCRIPT_GET_RATINGS).path, down);
  EXPECT_FALSE(a.UpdateCurrentRatingFromServer());
  EXPECT_EQ(a.GetCurrentRating(1)->pending, 1);
  EXPECT_EQ(a.GetCurrentRating(1)->played, 0u);
}

TEST_F(AccountTest, RefreshFromTheServiceFetchesTheAvatarIntoThePlayersFolder)
{
  TestWebService service;
  service.AddProviderAccount("Fay", "F_321", "fay@example.com");
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Fay", "x", nullptr, 0), 0);  // provider: no password
  Account a(nullptr, "Zorvik");
  // The id is given without its prefix; the type supplies the "F_", as the record's extra id shows
  // further down.
  EXPECT_FALSE(a.GetUserInfoFromServer(ACCOUNT_TYPE_FACEBOOK, "321", 1));  // nobody signed in
  EXPECT_FALSE(a.IsSetup());

  // The service maps this token to the extra id, which is how a provider's account signs in
  // without a password.
  service.AddProviderToken("FbTok", "F_321");
  char name[20] = "";
  ASSERT_EQ(Account_SignInWithProvider(nullptr, "F_321", "FbTok", nullptr, name, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_STREQ(name, "Fay");
  ASSERT_TRUE(a.SetupFromNetworkAccount(ACCOUNT_TYPE_FACEBOOK, name, nullptr, "F_321", "fay@example.com", "GB", 1));
  std::string dir = TestMakeTempDir("pic");
  TestWriteFile(dir + "/me.jpg", std::string(500, 'j'));
  // Puts a picture on the service for the refresh to fetch. It comes back as Fay.jpg, named after
  // the account and not after the me.jpg that was sent.
  ASSERT_TRUE(Account_UploadAvatarToServer("Fay", (dir + "/me.jpg").c_str()));
  ASSERT_TRUE(a.GetUserInfoFromServer(ACCOUNT_TYPE_FACEBOOK, "321", 1));
  EXPECT_TRUE(a.IsSetupAndVerified());
  EXPECT_STREQ(a.GetUserNameA(), "Fay");
  EXPECT_STREQ(a.GetRecord().extraId, "F_321");
  EXPECT_STREQ(a.GetRecord().avatarExt, "jpg");
  EXPECT_EQ(a.GetAvatarFullFilename(), Account_GetUsersFolder() + "/Fay.jpg");
  EXPECT_EQ(TestReadFile(a.GetAvatarFullFilename()), std::string(500, 'j'));

  // A missing picture on the service leaves the account not set up.
  service.AddRoute("/network/avatars/Fay.jpg", [](const TestHttpRequest&) {
    TestHttpReply missing;
    missing.status = 404;
    return missing;
  });
  // The account was set up and verified before this call, so a refresh that fails half way also
  // takes away the state it had.
  EXPECT_FALSE(a.GetUserInfoFromServer(ACCOUNT_TYPE_FACEBOOK, "321", 1));
  EXPECT_FALSE(a.IsSetup());
  EXPECT_TRUE(TestLogContains("Problem downloading avatar."));

  // Disconnecting forgets the account here: its file, its avatar and its session.
  service.AddRoute("/network/avatars/Fay.jpg", nullptr);
  // With the null handler the 404 route is gone, so the refresh succeeds and there is an avatar to
  // disconnect.
  ASSERT_TRUE(a.GetUserInfoFromServer(ACCOUNT_TYPE_FACEBOOK, "321", 1));
  ASSERT_TRUE(a.SaveToUserFile("Fay", "Fay"));
  // Asked before Disconnect, as the account is no longer set up afterwards.
  std::string avatar = a.GetAvatarFullFilename();
  a.Disconnect("Fay");
  EXPECT_FALSE(a.IsSetup());
  EXPECT_FALSE(EngFileExists(avatar.c_str(), 0));
  EXPECT_FALSE(EngFileExists((Account_GetUsersFolder() + "/Fay.acc").c_str(), 0));
  EXPECT_EQ(Account_GetSessionToken("Fay"), "");
}

// A restart then a change: the sign-in outlives the run through the saved renewal (".acs", readable by
// the player only), until the service revokes it; then the change says "not signed in", and the saved
// copy marks the sign-in as ended for later runs until the player signs in again.
TEST_F(AccountTest, ASessionSurvivesARestartUntilTheServiceRevokesIt)
{
  TestWebService service;
  service.AddAccount("Bob", "pw", "bob@example.com", "DE");
  {
    Account a(nullptr, "Zorvik");
    SetUpBob(a);
    ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "pw", nullptr, 0), 1);
    // Saving the account also writes the renewal token that the sign-in brought, into the ".acs"
    // file beside the record.
    ASSERT_TRUE(a.SaveToUserFile("Bob", "Bob"));
  }
  ASSERT_TRUE(EngFileExists(Path("acs").c_str(), 0));
  // The mask keeps the read, write and execute bits of owner, group and others; 0600 is read and
  // write for the owner alone.
  EXPECT_EQ(unsigned(std::filesystem::status(Path("acs")).permissions()) & 0777, 0600u);
  EXPECT_EQ(unsigned(std::filesystem::status(Path("acc")).permissions()) & 0777, 0600u);
  const std::string renewal = Account_GetRenewalToken("Bob");
  ASSERT_EQ(renewal.size(), ACCOUNT_TOKEN_LENGTH);
  EXPECT_EQ(TestReadFile(Path("acs")).find(renewal), std::string::npos);  // not in the clear either

  // The next run: nothing in memory, the profile loads its account, and a change goes through.
  Account_EndSession(nullptr);
  {
    Account b(nullptr, "Zorvik");
    ASSERT_TRUE(b.LoadFromUserFileIfExists("Bob"));
    // No session is in memory here, so the change first has to obtain one with the renewal token
    // that the load brought back.
    ASSERT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), 1);
    EXPECT_EQ(service.Account("Bob").countryCode, "FR");
  }

  // Revoked at the service (a password change): the change is refused as "not signed in", and the
  // saved sign-in is forgotten.
  service.RevokeRenewals("Bob");
  // A session still in memory could carry the change without a renewal. Dropping it forces the
  // account to offer the revoked token.
  Account_EndSession(nullptr);
  Account c(nullptr, "Zorvik");
  ASSERT_TRUE(c.LoadFromUserFileIfExists("Bob"));
  // Makes sure the text read below comes from this change and not from an earlier problem.
  Account_ClearLastProblem();
  EXPECT_EQ(Account_UpdateCountryCodeOnServer("Bob", "IT"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN);
  EXPECT_TRUE(Account_IsSignInEnded("Bob"));
  EXPECT_EQ(service.Account("Bob").countryCode, "FR");
  // The next run knows the sign-in has ended from the saved file, without asking the service.
  Account_EndSession(nullptr);
  {
    service.ClearCalls();
    Account d(nullptr, "Zorvik");
    ASSERT_TRUE(d.LoadFromUserFileIfExists("Bob"));
    EXPECT_TRUE(Account_IsSignInEnded("Bob"));
    EXPECT_TRUE(service.Calls().empty());
  }

  // Disconnecting revokes the renewal and removes its file.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "pw", nullptr, 0), 1);
  // A new sign-in lifts the ended mark that the saved file brought in.
  EXPECT_FALSE(Account_IsSignInEnded("Bob"));
  ASSERT_TRUE(c.SaveToUserFile("Bob", "Bob"));
  ASSERT_TRUE(EngFileExists(Path("acs").c_str(), 0));
  const std::string last = Account_GetRenewalToken("Bob");
  c.Disconnect("Bob");
  EXPECT_FALSE(EngFileExists(Path("acs").c_str(), 0));
  // The token is put back by hand, so the empty session below has to come from the service's
  // refusal and not from the token being lost here.
  ASSERT_TRUE(Account_SetRenewal("Bob", nullptr, last.c_str(), nullptr));
  EXPECT_EQ(Account_GetSessionToken("Bob"), "");  // the service no longer takes it
}

// The account's avatar is named after the player it belongs to, not after the account: an account
// named like another local player never touches that player's photo.
TEST_F(AccountTest, TheAvatarIsNamedAfterThePlayersFiles)
{
  Account a(nullptr, "Zorvik");
  SetUpBob(a);
  a.UpdateAvatar("png");
  EXPECT_STREQ(a.GetAvatarFilename(), "Bob.png");  // no player's files yet: the account's name
  // The second name is the player whose files are written; from this save on, it names the avatar
  // too.
  ASSERT_TRUE(a.SaveToUserFile("Bob", "Ann"));
  EXPECT_STREQ(a.GetAvatarFilename(), "Ann.png");
  const std::string theirs = Account_GetUsersFolder() + "/Bob.png";
  // The two files differ in content, so the check after Disconnect shows that Bob's photo was
  // neither removed nor overwritten.
  TestWriteFile(theirs, "LOCAL BOB PHOTO");
  TestWriteFile(Account_GetUsersFolder() + "/Ann.png", "ann");
  a.Disconnect("Ann");
  EXPECT_EQ(TestReadFile(theirs), "LOCAL BOB PHOTO");
  EXPECT_FALSE(EngFileExists((Account_GetUsersFolder() + "/Ann.png").c_str(), 0));
  // SetUp deletes only the acc, acr and acs files, so the picture has to be removed here.
  std::remove(theirs.c_str());
}

// The quit report carries the sender's own token: the reporter's, or with no reporter the quitter's.
TEST_F(AccountTest, TheQuitReportCarriesTheSendersOwnToken)
{
  TestWebService service;
  service.AddAccount("Bob", "pw", "bob@example.com");
  service.AddAccount("Ann", "pw", "ann@example.com");
  EXPECT_EQ(Account_ReportQuitter("Bob", "Zorvik", "Main", 2, nullptr), 0);  // nobody signed in
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "pw", nullptr, 0), 1);
  EXPECT_EQ(Account_ReportQuitter("Bob", "Zorvik", "Main", 2, nullptr), 1);
  // Bob is signed in at this point, yet his token does not stand in for a named reporter who has
  // none.
  EXPECT_EQ(Account_ReportQuitter("Bob", "Zorvik", "Main", 2, "Ann"), 0);  // Ann is not signed in
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Ann", "pw", nullptr, 0), 1);
  EXPECT_EQ(Account_ReportQuitter("Bob", "Zorvik", "Main", 2, "Ann"), 1);
  EXPECT_NE(service.Calls().back().text.find("\"tk\":\"" + Account_GetSessionToken("Ann") + "\""), std::string::npos);
}

TEST_F(AccountTest, AvatarFrame)
{
  const int W = 100, H = 100;
  // Every byte is 200, alpha included, so the picture has no transparent edge of its own and gets
  // the frame.
  std::vector<unsigned char> opaque(W * H * 4, 200);
  ASSERT_TRUE(Account_AddFrameToTexDataIfNeeded(opaque.data(), W, H, 4));
  auto alpha = [&](int x, int y) { return opaque[(size_t(y) * W + size_t(x)) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 50), 0);
  // The outermost pixels become fully transparent and the next ones get 85. The texture test finds
  // the same 85 on a picture of alpha 255, so the value is set and not scaled from the old alpha.
  EXPECT_EQ(alpha(1, 50), 85);
  EXPECT_EQ(alpha(W - 1, 50), 0);
  EXPECT_EQ(alpha(W - 2, 50), 85);
  EXPECT_EQ(alpha(50, 0), 0);
  EXPECT_EQ(alpha(50, H - 1), 0);
  EXPECT_EQ(alpha(50, 50), 200);
  EXPECT_EQ(opaque[(size_t(50) * W + 50) * 4], 200);  // the middle keeps its colour

  std::vector<unsigned char> shaped(W * H * 4, 200);
  // A left and right edge of low alpha marks a picture that has its own shape. It is refused
  // without a byte being changed.
  for (int y = 0; y < H; y++)
    shaped[(size_t(y) * W) * 4 + 3] = shaped[(size_t(y) * W + W - 1) * 4 + 3] = 10;
  std::vector<unsigned char> before = shaped;
  EXPECT_FALSE(Account_AddFrameToTexDataIfNeeded(shaped.data(), W, H, 4));
  EXPECT_EQ(shaped, before);
  EXPECT_FALSE(Account_AddFrameToTexDataIfNeeded(shaped.data(), W, H, 3));
}
}  // namespace

#include "../Engine/Graphics/GraphicsTestWindow.h"
#include "EngTexture.h"

#include <lodepng.h>

namespace
{
TEST_F(AccountTest, AvatarTextureIsLoadedAndFramed)
{
  if (!GraphicsTestWindow::Open())
    GTEST_SKIP() << "needs a display";
  {
    // The inner block destroys the account before the window is closed, so its texture does not
    // outlive the GL context.
    Account a(nullptr, "Zorvik");
    SetUpBob(a);
    a.UpdateAvatar("png");
    std::vector<unsigned char> rgba(128 * 128 * 4, 255);
    // Written to the very path where the account looks for its avatar; lodepng returns 0 on
    // success.
    ASSERT_EQ(lodepng_encode32_file(a.GetAvatarFullFilename().c_str(), rgba.data(), 128, 128), 0u);
    ASSERT_TRUE(a.CreateGraphics(0));
    EngTexture* texture = a.GetAvatarTexture();
    ASSERT_TRUE(texture->IsCreated());
    _EngTextureGetPixelDataInfo info{};
    ASSERT_TRUE(texture->PrepareToGetPixelData(&info, 1, 0));
    unsigned char alpha[3] = {};
    // Row 64 is the middle one, far from the top and bottom frame, so columns 0, 1 and 64 show the
    // left edge and the untouched centre alone. Channels that are not wanted are passed as null.
    texture->GetPixelData(&info, 0, 64, nullptr, nullptr, nullptr, &alpha[0]);
    texture->GetPixelData(&info, 1, 64, nullptr, nullptr, nullptr, &alpha[1]);
    texture->GetPixelData(&info, 64, 64, nullptr, nullptr, nullptr, &alpha[2]);
    texture->ReleasePixelData(&info);
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(alpha[1], 85);
    EXPECT_EQ(alpha[2], 255);
    a.DestroyGraphics();
    // DestroyGraphics gives up the texture's contents, but the EngTexture object stays with the
    // account, so the pointer may still be asked.
    EXPECT_FALSE(texture->IsCreated());
  }
  GraphicsTestWindow::Close();
  // The device type is static and outlasts the window, so it is put back for the tests that
  // follow.
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
}
}  // namespace
