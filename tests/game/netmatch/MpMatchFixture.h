// MpMatchFixture.h - one side of a network match for tests: a real match (context, Play, the match
// services with the network operations of MpMatchServices) with its MpWorkings, MpControl and
// ZorvikMpGame, and a game around it that only records what the screens and the intro were told.
//
// Fields of packed records are compared as `+v.field` (gtest binds by reference).
#pragma once

#include "MatchStep.h"
#include "MpControl.h"
#include "MpMatchGame.h"
#include "MpMatchServices.h"
#include "MpWorkings.h"
#include "Play.h"
#include "ZorvikMpGame.h"

#include <cstring>
#include <string>
#include <vector>

// What the game around the match was told, in order ("IntroEnd 3", "GameOver 0", "Screen tmPG", ...).
struct MatchSide : MpMatchGame
{
  MatchContext match;
  Play play{&match};
  MpMatchServices services;  // the network role
  MpWorkings workings{this};
  MpControl control{this, &workings};
  ZorvikMpGame step{this, &control, &workings};
  std::vector<std::string> told;
  EngUInt32 screen = EngFourCC("tmPG");
  int batSync = 80;
  std::vector<std::vector<uint8_t>> textures;

  MatchSide()
  {
    match.play = &play;
    match.gameType = GAME_TYPE_NETWORK;
    match.gameState = GAME_STATE_INTRO;
    match.info.ready = 1;
    services.mpControl = &control;
    services.mpWorkings = &workings;
    services.mpGame = &step;
    MatchServices roles;
    roles.network = &services;
    MatchServicesInstall(&match, roles);
    workings.Attach(&control, &step);
    control.Attach(&step);
  }
  ~MatchSide() override { MatchServicesReset(&match); }

  MatchContext* Match() override { return &match; }
  EngUInt32 CurrentScreen() override { return screen; }
  void GoToScreen(EngUInt32 s) override
  {
    screen = s;
    told.push_back("Screen " + std::string(reinterpret_cast<const char*>(&s), 4));
  }
  void IntroGameOver(char won) override
  {
    told.push_back("GameOver " + std::to_string(won));
    match.gameState = GAME_STATE_INTRO;
  }
  void IntroEnd(int type) override
  {
    told.push_back("IntroEnd " + std::to_string(type));
    match.gameState = GAME_STATE_NETWORK_MATCH;
  }
  void IntroPauseMatch() override { told.push_back("Pause"); }
  bool ScreenConnectionLost(EngUInt32 s) override
  {
    told.push_back("ConnectionLost");
    return true;
  }
  void SetupNewMatch() override { GameSetupNewMatch(&match); }
  int BatSync() override { return batSync; }
  void StartPress() override { told.push_back("StartPress"); }
  void OpponentResume() override { told.push_back("Resume"); }
  void OpponentPlayAgain() override { told.push_back("PlayAgain"); }
  void OpponentEndedGame() override { told.push_back("EndGame"); }
  void IncomingBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design) override
  {
    told.push_back(std::string("BatDesign ") + name + (design ? "" : " (none)"));
  }
  void IncomingBatTexture(const uint8_t* tga, uint32_t size) override { textures.emplace_back(tga, tga + size); }
  void IncomingDetails(const MpDetailsMsg& d) override { told.push_back(std::string("Details ") + d.name); }
  bool GetBatDesign(MpBatDesignMsg* out) override
  {
    std::strcpy(out->name, "Alice");
    out->design.model = 3;
    out->design.rotation = 0.5f;
    return true;
  }
  bool GetDetails(MpDetailsMsg* out) override
  {
    std::strcpy(out->name, "Alice");
    return true;
  }

  // Everything a refused message must leave as it was.
  std::vector<uint8_t> Digest() const
  {
    std::vector<uint8_t> d;
    auto add = [&d](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      d.insert(d.end(), b, b + n);
    };
    add(&control.vars, sizeof control.vars);
    add(&control.lastPlayMessageTime, sizeof(double));
    add(&match.vars, sizeof match.vars);
    add(&match.gameState, sizeof(int));
    add(&match.objects[OBJECT_BAT_1], sizeof(Object));
    add(&match.objects[OBJECT_BALL], sizeof(Object));
    add(&play.path->header, sizeof(BallPathHeader));
    const int flags[] = {workings.localReadyLogged, workings.opponentReadyLogged, workings.gameAwarded,
                         workings.batExchangeStage, workings.rtt, workings.snapshotsSent, workings.rttResponsesSent,
                         step.gameWon, int(told.size()), int(textures.size())};
    add(flags, sizeof flags);
    return d;
  }
};

// A link that keeps what was sent (the network as seen from one side).
struct RecordingLink : MpMatchLink
{
  std::vector<std::vector<uint8_t>> sent;
  bool present = true;
  bool SendToPlayer(int player, const uint8_t* message, uint32_t size) override
  {
    sent.emplace_back(message, message + size);
    return true;
  }
  bool HasPlayer(int) override { return present; }
  int Count(int id) const
  {
    int n = 0;
    for (const auto& m : sent)
      n += m.size() > 2 && m[2] == id;
    return n;
  }
};

// A whole match message: envelope (from, to, id, length = payload size) and payload.
inline std::vector<uint8_t> MatchMessage(int from, int to, int id, const std::vector<uint8_t>& payload)
{
  std::vector<uint8_t> m(MPM_ENVELOPE_SIZE + payload.size());
  MpMatchPutEnvelope(m.data(), {int8_t(from), int8_t(to), uint8_t(id), uint32_t(payload.size())});
  std::copy(payload.begin(), payload.end(), m.begin() + MPM_ENVELOPE_SIZE);
  return m;
}
