// Resuming a saved network match: two or three real pre-game controls on loopback with resuming
// switched on, each with its own prompts whose yes/no questions the test answers as a player would,
// and a saved match of the test's own in place of the application's file. Also: blocks that do not
// hold what they state are refused with nothing kept, and with resuming off nothing is offered.
#include "MpPreGameFixture.h"

#include "MpPreGamePrompts.h"

#include <map>

namespace
{
// What the pre-game shows one player: a question (with its answer's callback) or a word, one at a time.
struct PlayerPrompts : MpPgPrompts
{
  std::string shown;  // empty: nothing
  std::function<void(char)> answer;

  bool PopupShown() override { return !shown.empty(); }
  void ClosePopup() override
  {
    shown.clear();
    answer = nullptr;
  }
  bool AskResumeOwn(std::function<void(char)> answered) override { return Show("AskResumeOwn", std::move(answered)); }
  bool AskResumeRequest(const char* requester, std::function<void(char)> answered) override
  {
    return Show(std::string("AskResumeRequest ") + requester, std::move(answered));
  }
  void ResumeFailed(const char* player, int error) override
  {
    Show("ResumeFailed " + std::string(player) + ":" + std::to_string(error));
  }
  void ResumeNotWanted(const char* player) override { Show("ResumeNotWanted " + std::string(player)); }
  void SavedMatchNotReceived(double) override { Show("SavedMatchNotReceived"); }
  bool Show(std::string what, std::function<void(char)> answered = nullptr)
  {
    shown = std::move(what);
    answer = std::move(answered);
    return true;
  }
};

// One player at the table: the saved match it holds (none: empty), how it answers, what it was told.
struct Player
{
  std::vector<uint8_t> saved;
  char resumeOwn = 1;         // AskResumeOwn: continue the saved match?
  char acceptRequest = 1;     // AskResumeRequest: resume the one another player holds?
  bool takeOk = true;         // the application can take the received saved match
  bool answers = true;        // false: walks away from the screen, its popups stay unanswered
  std::vector<std::string> popups;  // what it was shown and answered, in order
  std::vector<uint8_t> taken, started;
  int declined = 0;
  PlayerPrompts prompts;
};

bool GetSaved(MpPreGameControl*, char, std::vector<uint8_t>* out, void* u)
{
  Player* p = static_cast<Player*>(u);
  if (p->saved.empty())
    return false;
  *out = p->saved;
  return true;
}
bool TakeSaved(MpPreGameControl*, const uint8_t* data, uint32_t size, char, void* u)
{
  Player* p = static_cast<Player*>(u);
  p->taken.assign(data, data + size);
  return p->takeOk;
}
bool StartSaved(MpPreGameControl*, const uint8_t* data, uint32_t size, char, void* u)
{
  static_cast<Player*>(u)->started.assign(data, data + size);
  return true;
}
void Declined(MpPreGameControl*, void* u) { static_cast<Player*>(u)->declined++; }

// A saved match that compresses (as a real one does) but is not all one byte.
std::vector<uint8_t> SavedMatch(uint8_t seed, size_t size = 5000)
{
  std::vector<uint8_t> b(size);
  for (size_t i = 0; i < size; ++i)
    b[i] = uint8_t((i * 7 + seed) % 61);
  return b;
}

class PreGameResume : public PreGameSession
{
public:  // the round table's steps drive the fixture from outside
  using PreGameSession::C;
  using PreGameSession::Pump;
  using PreGameSession::sides;

protected:
  void SetUp() override
  {
    PreGameSession::SetUp();
    resumeOn = true;
    // The round's steps are a second apart: passes of 20 ms keep a case short, still far below any
    // time-out of the connection watch.
    pumpStep = 0.02;
  }
  void TearDown() override
  {
    PreGameSession::TearDown();
  }

  void Prepare(int i, Side& s) override
  {
    Player& p = players[i];
    MpPgResumeCallbacks cb;
    cb.getSavedGame = GetSaved;
    cb.takeSavedGame = TakeSaved;
    cb.startSavedGame = StartSaved;
    cb.declined = Declined;
    s.control.resume.SetResumeCallbacks(cb, &p);
    s.control.resume.SetPrompts(&p.prompts);
    s.control.SetLogSwitches(1, 1, 0, 1);
  }

public:
  // The players read and answer what they are shown: a question by their policy, a word by closing it.
  void Answer()
  {
    for (size_t i = 0; i < sides.size(); ++i)
    {
      Player& p = players[i];
      if (!p.prompts.PopupShown() || !p.answers)
        continue;
      const std::string what = p.prompts.shown;
      p.popups.push_back(what);
      auto answer = std::move(p.prompts.answer);
      p.prompts.ClosePopup();
      if (answer)
        answer(what == "AskResumeOwn" ? p.resumeOwn : p.acceptRequest);
    }
  }
  bool PumpAnswering(const std::function<bool()>& done, double seconds = 20)
  {
    return Pump([&] {
      Answer();
      return done();
    }, seconds);
  }
  bool AllIn(int state, int count = -1)
  {
    for (int i = 0; i < (count < 0 ? int(sides.size()) : count); ++i)
      if (C(i).resume.GetResumeGameState() != state)
        return false;
    return true;
  }
  std::string States()
  {
    std::string s;
    for (auto& side : sides)
      s += std::string(MpPgResume::GetResumeGameStateString(side->control.resume.GetResumeGameState())) + " ";
    return s;
  }
  bool Saw(int i, const std::string& text)
  {
    for (auto& t : players[i].popups)
      if (t == text)
        return true;
    return false;
  }

  Player players[4];
};

// ---- The round of turns ------------------------------------------------------------------------------

struct Round
{
  const char* name;
  int count;
  std::function<void(Player*)> set;                      // who holds what and how each answers
  int end;                                               // the state every player that stays ends in
  std::function<void(PreGameResume&, Player*)> leave;    // something done while the turns run
  std::function<void(PreGameResume&, Player*)> check;    // what only this case shows
};

void PrintTo(const Round& r, std::ostream* os) { *os << r.name; }

class ResumeRound : public PreGameResume, public testing::WithParamInterface<Round>
{
};

TEST_P(ResumeRound, EndsTheSameForEveryPlayer)
{
  const Round& r = GetParam();
  r.set(players);
  Connect(r.count);
  int stay = r.count;
  if (r.leave)
  {
    r.leave(*this, players);
    stay = r.count - 1;
  }
  ASSERT_TRUE(PumpAnswering([&] { return AllIn(r.end, stay); })) << States();
  // Settled: a few seconds more change nothing.
  Advance(3);
  Answer();
  ASSERT_TRUE(AllIn(r.end, stay)) << States();
  for (int i = 0; i < stay; ++i)
  {
    EXPECT_STREQ(C(i).negotiation.GetStartText(), r.end == RESUME_GAME_STATE_READY_TO_RESUME ? "Resume" : "Start") << i;
    if (!r.leave)  // a player has left: Start stays off
    {
      EXPECT_TRUE(C(i).negotiation.IsStartEnabled()) << i << " " << C(i).negotiation.GetStatusText();
    }
  }
  r.check(*this, players);
}

void NoPopups(PreGameResume&, Player* p)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(p[i].popups.empty()) << i;
}

// Every player that stays holds the same saved match, the source's, and starts the match from it.
void EveryoneHoldsSavedOf(PreGameResume& t, Player* p, int source, int stay)
{
  for (int i = 0; i < stay; ++i)
  {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(t.C(i).resume.GetResumeGameData(&data, &size)) << i;
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), p[source].saved) << i;
    EXPECT_EQ(p[i].taken, p[source].saved) << i;
    EXPECT_STREQ(t.C(i).negotiation.GetStatusText(), "Press the \"Resume\" button to resume the game.") << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
  PreGame, ResumeRound,
  testing::Values(
    Round{"NobodyHoldsASavedMatch", 2, [](Player*) {}, RESUME_GAME_STATE_OFF, nullptr,
          [](PreGameResume& t, Player* p) {
            NoPopups(t, p);
            EXPECT_TRUE(TestLogContains("RSG> Server> No saved games to resume - telling others to stop resuming."));
            EXPECT_STREQ(t.C(1).negotiation.GetStatusText(), "Press the \"Start\" button to play.");
          }},
    Round{"TheGuestResumesAndTheHostAccepts", 2, [](Player* p) { p[1].saved = SavedMatch(1); },
          RESUME_GAME_STATE_READY_TO_RESUME, nullptr,
          [](PreGameResume& t, Player* p) {
            EXPECT_EQ(p[0].popups, (std::vector<std::string>{"AskResumeRequest Bob"}));
            EXPECT_EQ(p[1].popups, (std::vector<std::string>{"AskResumeOwn"}));
            EveryoneHoldsSavedOf(t, p, 1, 2);
          }},
    Round{"OneOfThreeResumesAndBothOthersAccept", 3,
          [](Player* p) {
            p[1].saved = SavedMatch(1);
            p[2].saved = SavedMatch(2);  // asked first about player 1's request, never about its own
          },
          RESUME_GAME_STATE_READY_TO_RESUME, nullptr,
          [](PreGameResume& t, Player* p) {
            EveryoneHoldsSavedOf(t, p, 1, 3);
            EXPECT_EQ(p[2].popups.size(), 1u);
          }},
    Round{"TheGuestDeclinesTheHostsRequest", 2,
          [](Player* p) {
            p[0].saved = SavedMatch(0);
            p[1].acceptRequest = 0;
          },
          RESUME_GAME_STATE_OFF, nullptr,
          [](PreGameResume& t, Player* p) {
            EXPECT_TRUE(t.Saw(0, "ResumeNotWanted Bob"));
            EXPECT_EQ(p[1].declined, 1);
            EXPECT_FALSE(t.Saw(1, "ResumeNotWanted Bob"));  // not told of its own answer
            const uint8_t* data;
            uint32_t size;
            EXPECT_FALSE(t.C(0).resume.GetResumeGameData(&data, &size));
          }},
    Round{"TheHostDeclinesTheGuestsRequest", 2,
          [](Player* p) {
            p[1].saved = SavedMatch(1);
            p[0].acceptRequest = 0;
          },
          RESUME_GAME_STATE_OFF, nullptr,
          [](PreGameResume& t, Player* p) {
            EXPECT_TRUE(t.Saw(1, "ResumeNotWanted Alice"));
            EXPECT_EQ(p[0].declined, 1);
          }},
    Round{"ItsOwnerDoesNotWantIt", 2,
          [](Player* p) {
            p[1].saved = SavedMatch(1);
            p[1].resumeOwn = 0;
          },
          RESUME_GAME_STATE_OFF, nullptr,
          [](PreGameResume&, Player* p) {
            EXPECT_EQ(p[1].declined, 1);
            EXPECT_TRUE(p[0].popups.empty());
          }},
    Round{"AReceivedSavedMatchTheApplicationCannotTakeCancelsEverywhere", 2,
          [](Player* p) {
            p[1].saved = SavedMatch(1);
            p[0].takeOk = false;
          },
          RESUME_GAME_STATE_OFF, nullptr,
          [](PreGameResume& t, Player*) {
            EXPECT_TRUE(t.Saw(0, "SavedMatchNotReceived"));
            EXPECT_TRUE(t.Saw(1, "ResumeFailed Alice:1"));
            EXPECT_TRUE(TestLogContains("Resume game received not ok."));
          }},
    Round{"APlayerWhoLeavesDuringTheTurnsEndsThemAndTheOthersResume", 3,
          [](Player* p) {
            p[1].saved = SavedMatch(1);
            p[2].answers = false;
          },
          RESUME_GAME_STATE_READY_TO_RESUME,
          [](PreGameResume& t, Player*) {
            // Player 2 goes as soon as the host has been asked about player 1's request.
            ASSERT_TRUE(t.PumpAnswering([&] {
              return t.C(0).resume.GetResumeGameState() == RESUME_GAME_STATE_WAITING_FOR_SERVER &&
                     t.C(1).resume.GetResumeGameState() == RESUME_GAME_STATE_WAITING_FOR_SERVER &&
                     !t.players[0].popups.empty();
            })) << t.States();
            t.C(2).watch.LocalPlayerLeft(MP_PG_LEFT_FROM_INPUT);
            ASSERT_TRUE(t.Pump([&] { return t.C(0).watch.HasPlayerLeft(2); }));
            t.sides[2]->ticking = false;
          },
          [](PreGameResume& t, Player* p) {
            EXPECT_TRUE(TestLogContains("RSG> Server> Player 2 has left."));
            for (int i = 0; i < 2; ++i)
            {
              const uint8_t* data;
              uint32_t size;
              ASSERT_TRUE(t.C(i).resume.GetResumeGameData(&data, &size));
              EXPECT_EQ(std::vector<uint8_t>(data, data + size), p[1].saved);
            }
          }}),
  [](const testing::TestParamInfo<Round>& info) { return std::string(info.param.name); });

// ---- Starting from the saved match -----------------------------------------------------------------------

TEST_F(PreGameResume, BothResumePressesStartTheMatchFromTheSavedMatchThenResumingIsOver)
{
  players[1].saved = SavedMatch(9, 20000);
  Connect(2);
  ASSERT_TRUE(PumpAnswering([&] { return AllIn(RESUME_GAME_STATE_READY_TO_RESUME); })) << States();
  for (int i = 0; i < 2; ++i)
  {
    int8_t me = int8_t(i);
    ASSERT_TRUE(C(i).MessagesSendMessageToServer(MP_PG_START_BUTTON_S, &me, 1, 0));
  }
  ASSERT_TRUE(PumpAnswering([&] { return C(0).negotiation.GetStartState() == 10 && C(1).negotiation.GetStartState() == 10; })) << States();
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(players[i].started, players[1].saved) << i;
    EXPECT_EQ(sides[i]->started, 0) << i;  // not the ordinary start
    EXPECT_EQ(C(i).resume.GetResumeGameState(), RESUME_GAME_STATE_OFF) << i;
    EXPECT_STREQ(C(i).negotiation.GetStartText(), "Start");
  }
  EXPECT_TRUE(TestLogContains("MPPG> Resumed game."));
}

// ---- An unanswered turn ---------------------------------------------------------------------------------------

TEST_F(PreGameResume, AnUnansweredTurnIsAskedAgainEveryTwentySecondsAndTheQuestionComesBack)
{
  players[1].saved = SavedMatch(1);
  players[1].answers = false;  // the guest's player is away from the screen
  Connect(2);
  ASSERT_TRUE(PumpAnswering([&] {
    return C(1).resume.GetResumeGameState() == RESUME_GAME_STATE_SHOWING_RESUME_POPUP && players[1].prompts.PopupShown();
  })) << States();
  auto turns = [] {
    int n = 0;
    for (const std::string& line : TestLogLines())
      n += line.find("RSG> Server> Sending turn message to player 1.") != std::string::npos;
    return n;
  };
  // The first repeat comes within 20 s; from then on one every 20 s.
  const int before = turns();
  for (int i = 0; i < 42 && turns() == before; ++i)
    Advance(0.5);
  ASSERT_EQ(turns(), before + 1);
  Advance(19);
  EXPECT_EQ(turns(), before + 1);
  EXPECT_TRUE(TestLogContains("RSG> Got our turn but still showing popup."));
  Advance(1.5);
  EXPECT_EQ(turns(), before + 2);
  // The question is up again (closed and shown anew) and still waits for its answer; nothing else moved.
  Advance(1.5);
  EXPECT_EQ(C(1).resume.GetResumeGameState(), RESUME_GAME_STATE_SHOWING_RESUME_POPUP);
  EXPECT_TRUE(players[1].prompts.PopupShown());
  EXPECT_EQ(C(0).resume.GetResumeGameState(), RESUME_GAME_STATE_WAITING_FOR_SERVER);
  EXPECT_FALSE(C(0).negotiation.IsStartEnabled());
  EXPECT_STREQ(C(0).negotiation.GetStatusText(), "Communicating...");
  // Answered at last: the round goes on to its end.
  players[1].answers = true;
  ASSERT_TRUE(PumpAnswering([&] { return AllIn(RESUME_GAME_STATE_READY_TO_RESUME); })) << States();
}

// ---- Blocks that do not hold what they state, and messages that do not fit ----------------------------

std::vector<uint8_t> Block(int8_t sender, const std::vector<uint8_t>& plain, uint32_t stated)
{
  std::vector<uint8_t> packed;
  EXPECT_TRUE(MpPgDeflate(plain.data(), plain.size(), &packed));
  std::vector<uint8_t> b(8, 0);
  b[0] = uint8_t(sender);
  MpPgWriteU32(b.data() + 4, stated);
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

TEST_F(PreGameResume, DamagedSavedMatchesAndMisfitMessagesAreRefusedWithNothingKept)
{
  players[1].saved = SavedMatch(1);
  players[0].acceptRequest = 1;
  Connect(2);
  // Both wait for the saved match: the host has accepted, the guest is asked for its data.
  ASSERT_TRUE(PumpAnswering([&] { return !players[0].popups.empty() && AllIn(RESUME_GAME_STATE_WAITING_FOR_SERVER); }))
      << States();
  sides[0]->ticking = sides[1]->ticking = false;  // the test alone speaks now

  const std::vector<uint8_t> plain = SavedMatch(3, 3000);
  std::vector<uint8_t> bomb(MP_PG_MAX_SAVED_MATCH, 0);
  std::vector<uint8_t> garbage = Block(1, plain, 3000);
  for (size_t i = 8; i < garbage.size(); ++i)
    garbage[i] ^= 0x5A;
  struct Case
  {
    const char* name;
    std::vector<uint8_t> block;
    const char* log;
  };
  const std::vector<Case> cases = {
    {"stated size larger than the data", Block(1, plain, 3001), "Size problem 3001 != 3000."},
    {"stated size smaller: inflation stops there", Block(1, plain, 2999), "Could not uncompress data."},
    {"a zlib stream that is not one", garbage, "Could not uncompress data."},
    {"stated size past the limit", Block(1, plain, MP_PG_MAX_SAVED_MATCH + 1), "Bad resume game size."},
    {"a small block that would fill a megabyte", Block(1, bomb, 100), "Could not uncompress data."},
    {"header only", std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0x0B, 0xB8}, "Bad resume game size."},
    {"header bytes not zero", [&] { auto b = Block(1, plain, 3000); b[2] = 7; return b; }(), "Bad resume game header."},
    {"sender out of range", Block(5, plain, 3000), "Bad resume game header."},
  };
  for (const Case& c : cases)
  {
    for (int to : {0, 1})
    {
      SCOPED_TRACE(std::string(c.name) + (to ? " (to the guest)" : " (to the host)"));
      TestClearLog();
      // To the host as the guest's RESUME_GAME_DATA_S, to the guest as the host's relay.
      std::vector<uint8_t> m = MpPgBuildMessage(to ? MP_PG_RESUME_GAME_DATA_C : MP_PG_RESUME_GAME_DATA_S,
                                                to ? MP_PG_TO_PLAYERS : MP_PG_TO_SERVER, 0, c.block.data(), c.block.size());
      m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
      EXPECT_FALSE(C(to).IncomingPacket(Guid(1 - to), m.data(), uint32_t(m.size())));
      EXPECT_TRUE(TestLogContains(c.log));
      const uint8_t* data;
      uint32_t size;
      EXPECT_FALSE(C(to).resume.GetResumeGameData(&data, &size));
      EXPECT_EQ(C(to).resume.GetResumeGameState(), RESUME_GAME_STATE_WAITING_FOR_SERVER);
      EXPECT_TRUE(C(to).negotiation.HaveServerVars());
    }
  }
  // The other resume messages that do not fit: refused, the negotiation where it was.
  const struct
  {
    const char* name;
    int to;
    uint8_t code;
    std::vector<uint8_t> payload;
    const char* log;
  } others[] = {
    {"a turn for another player", 1, MP_PG_RESUME_GAME_TURN_C, {0, 1}, "Bad player num in turn message 0 (1)."},
    {"a turn naming a requester who does not exist", 1, MP_PG_RESUME_GAME_TURN_C, {1, 4}, "Bad player num (rgr)."},
    {"a cancel with a flag of 2", 1, MP_PG_CANCEL_RESUME_GAME_C, {0, 2, 0}, "Bad cancel resume game."},
    {"a ready of one byte", 1, MP_PG_RESUME_GAME_READY_C, {1}, "Bad length (rg)."},
    {"an answer in the host's name", 0, MP_PG_RESUME_GAME_TURN_RESPONSE_S, {0, 11}, "Player num problem (rg) (0 != 1)."},
    {"a cancel in the host's name", 0, MP_PG_CANCEL_RESUME_GAME_S, {0, 1, 0}, "Player num problem (rg) (0 != 1)."},
    {"an answer of three bytes", 0, MP_PG_RESUME_GAME_TURN_RESPONSE_S, {1, 11, 0}, "Bad length (rgtr)."},
  };
  for (const auto& c : others)
  {
    SCOPED_TRACE(c.name);
    TestClearLog();
    std::vector<uint8_t> m = MpPgBuildMessage(c.code, c.to ? MP_PG_TO_PLAYERS : MP_PG_TO_SERVER, 0, c.payload.data(),
                                              c.payload.size());
    m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
    EXPECT_FALSE(C(c.to).IncomingPacket(Guid(1 - c.to), m.data(), uint32_t(m.size())));
    EXPECT_TRUE(TestLogContains(c.log));
    EXPECT_EQ(C(c.to).resume.GetResumeGameState(), RESUME_GAME_STATE_WAITING_FOR_SERVER);
  }

  // A good block from a player who was not asked for one is refused by the host as well.
  TestClearLog();
  std::vector<uint8_t> good = Block(0, plain, 3000);
  EXPECT_FALSE(C(0).MessagesSendMessageToServer(MP_PG_RESUME_GAME_DATA_S, good.data(), uint32_t(good.size()), 0));
  EXPECT_TRUE(TestLogContains("who was not asked for it"));
  // The same block announced by the guest, who was asked, is kept.
  std::vector<uint8_t> fromGuest = Block(1, plain, 3000);
  std::vector<uint8_t> m = MpPgBuildMessage(MP_PG_RESUME_GAME_DATA_S, MP_PG_TO_SERVER, 0, fromGuest.data(), fromGuest.size());
  m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
  EXPECT_TRUE(C(0).IncomingPacket(Guid(1), m.data(), uint32_t(m.size())));
  const uint8_t* data;
  uint32_t size;
  ASSERT_TRUE(C(0).resume.GetResumeGameData(&data, &size));
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), plain);
}

// ---- Switched off, as in this game ---------------------------------------------------------------------------

TEST_F(PreGameResume, WithResumingOffNothingIsOfferedAndResumeMessagesAreDropped)
{
  resumeOn = false;
  players[0].saved = SavedMatch(0);
  players[1].saved = SavedMatch(1);
  Connect(2);
  ASSERT_TRUE(PumpAnswering([&] { return Negotiated(); }));
  Advance(2);
  Answer();
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(C(i).resume.GetResumeGameState(), RESUME_GAME_STATE_OFF);
    EXPECT_TRUE(players[i].popups.empty());
    EXPECT_STREQ(C(i).negotiation.GetStartText(), "Start");
  }
  EXPECT_FALSE(TestLogContains("RSG>"));
  // A turn, a cancel and a saved match from the host change nothing and are logged as internal errors.
  std::vector<uint8_t> block = Block(0, SavedMatch(2), 5000);
  const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> messages = {
    {MP_PG_RESUME_GAME_TURN_C, {1, 0}}, {MP_PG_CANCEL_RESUME_GAME_C, {0, 1, 0}}, {MP_PG_RESUME_GAME_DATA_C, block},
    {MP_PG_RESUME_GAME_READY_C, {}}};
  for (const auto& [code, payload] : messages)
  {
    TestClearLog();
    std::vector<uint8_t> m = MpPgBuildMessage(code, MP_PG_TO_PLAYERS, 0, payload.data(), payload.size());
    m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
    EXPECT_FALSE(C(1).IncomingPacket(Guid(0), m.data(), uint32_t(m.size()))) << int(code);
    EXPECT_TRUE(TestLogContains("Internal error.")) << int(code);
    EXPECT_EQ(C(1).resume.GetResumeGameState(), RESUME_GAME_STATE_OFF);
  }
  const uint8_t* data;
  uint32_t size;
  EXPECT_FALSE(C(1).resume.GetResumeGameData(&data, &size));
  EXPECT_TRUE(C(1).negotiation.IsStartEnabled());
}

TEST(PreGameResumeStates, TextsOfTheStates)
{
  EXPECT_STREQ(MpPgResume::GetResumeGameStateString(0), "UNSET");
  EXPECT_STREQ(MpPgResume::GetResumeGameStateString(6), "SHOWING_REQUEST_POPUP");
  EXPECT_STREQ(MpPgResume::GetResumeGameStateString(9), "OFF");
  TestClearLog();
  EXPECT_STREQ(MpPgResume::GetResumeGameStateString(10), "?");
  EXPECT_TRUE(TestLogContains("Unknown state 10."));
}
}  // namespace
