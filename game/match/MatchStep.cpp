// MatchStep.cpp - one tick of a match and of the one-player modes, the set-up of a new match (first
// server, variables, players), and the hitter, time-base and sound helpers of the match.
//
// Sections
//   1. Ticks
//   2. Set-up
//   3. Hitters and time base
//   4. Sounds
#include "EngRandom.h"
#include "MatchStep.h"

#include "EngDebug.h"
#include "ComputerPowerSearch.h"
#include "EngMemory.h"
#include "MatchServices.h"
#include "Play.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Sound bank slots of a bat hit: the force field, the edge, and the bat sounds 9 + 3 x player + style.
constexpr int SOUND_FORCE_FIELD = 20;
constexpr int SOUND_EDGE_HIT = 16;
constexpr int SOUND_BAT_FIRST = 9;
// Slots 0 to 6 of the bank, from which GamePlayRandomBallSound draws with a modulo.
constexpr int NUM_TABLE_SOUNDS = 7;
}  // namespace

// ================================================================================================
// 1. Ticks
// ================================================================================================

void GameMatchStep(MatchContext* game)
{
  // Until the match info is ready and Play exists a tick does nothing at all, so the countdown
  // stands still as well.
  if (!game->info.ready || !game->play)
    return;
  Play& play = *game->play;
  const MatchServices* services = MatchServicesOf(game);
  GameVariables& v = game->vars;

  // The ball goes to its place for this tick first; the computer's thinking and the collisions
  // below then work from the same ball state.
  play.BallPathSetCurrentFrame(0, 1);
  services->computer->ComputerTick();

  // The phase is read once: a serve struck by player 0 reaches player 1 only through what it changed.
  const char phase = v.phase;
  if (phase == MATCH_PHASE_SERVE)
  {
    for (char p = 0; p < 2; ++p)
    {
      const bool computer = v.computer[int(p)] != 0;
      if (p == v.server)
      {
        if (computer)
        {
          services->computer->ComputerMoveBat(p);
          // Writing v.phase does not change the branch this tick runs. If player 0 strikes the
          // serve here, player 1 still gets its serve-phase movement now, and the collision tests
          // of the rally branch start with the next tick.
          if (services->computer->ComputerServeTick(p))
            v.phase = MATCH_PHASE_RALLY;
        }
        else
        {
          services->computer->ControlModeAutoMoveToReadyPos(p);
          if (play.ServeTick(p))
            v.phase = MATCH_PHASE_RALLY;
        }
      }
      else if (computer)
        services->computer->ComputerMoveBat(p);
      else
      {
        services->computer->ControlModeAutoMoveUpdate(p, 1, 1.0f);
        play.UpdateBatHeight(p);
      }
    }
    // Worked out after both bats, so a serve struck in this tick counts: v.phase is then already
    // the rally, GameCanSettleTickRate gives false and the flag becomes 0. The rally branch does
    // not write the flag.
    game->holdTickRate = GameCanSettleTickRate(game) ? 1 : 0;
  }
  else if (phase == MATCH_PHASE_RALLY)
  {
    for (char p = 0; p < 2; ++p)
    {
      // The collision is tested before this player's movement calls. The other way round, the ball
      // would be tested against a bat already moved on for this tick.
      play.BallBatCollision(p);
      if (v.computer[int(p)])
      {
        services->computer->ComputerMoveBat(p);
        services->computer->ComputerRallyTick(p);
      }
      else
      {
        services->computer->ControlModeAutoMoveUpdate(p, 1, 1.0f);
        play.UpdateBatHeight(p);
      }
    }
  }
  // Stops at 0. It runs in every phase and after the phase's work, so a value set earlier in this
  // tick is already one lower when the tick ends.
  if (v.countdown != 0)
    --v.countdown;
}

void GameSinglePlayerStep(MatchContext* game)
{
  if (!game->info.ready || !game->play)
    return;
  Play& play = *game->play;
  const MatchServices* services = MatchServicesOf(game);
  GameVariables& v = game->vars;

  play.BallPathSetCurrentFrame(0, 1);
  // Only player 0 plays here, but GameSetHitter passes the turn to the other player after a hit.
  // Setting it back each tick keeps GameIsNextHitter true for player 0.
  v.nextHitter = 0;
  // Practice hits first and moves after; the serve-and-rally modes move first in the rally.
  if (game->gameState == GAME_STATE_PRACTICE)
  {
    play.BallBatCollision(0);
    services->computer->ControlModeAutoMoveUpdate(0, 1, 1.0f);
    play.UpdateBatHeight(0);
  }
  else if (v.phase == MATCH_PHASE_SERVE)
  {
    services->computer->ControlModeAutoMoveToReadyPos(0);
    if (play.ServeTick(0))
      v.phase = MATCH_PHASE_RALLY;
  }
  else if (v.phase == MATCH_PHASE_RALLY)
  {
    services->computer->ControlModeAutoMoveUpdate(0, 1, 1.0f);
    play.BallBatCollision(0);
    play.UpdateBatHeight(0);
  }
  if (v.countdown != 0)
    --v.countdown;
}

// ================================================================================================
// 2. Set-up
// ================================================================================================

void GameInitVariables(MatchContext* game)
{
  // The games won so far are read below but not cleared, so the count standing at the call decides
  // between alternating the first server and drawing one.
  GameVariables& v = game->vars;
  const MatchServices* services = MatchServicesOf(game);
  // A negative first entry marks the table as empty. The whole table is then filled with bytes of
  // -1, so no entry of an earlier match can be taken for a first server of this one.
  if (game->firstServers[0] < 0)
    std::memset(game->firstServers, -1, sizeof game->firstServers);

  v.newMatch = 1;
  v.shotType[0] = v.shotType[1] = SHOT_TYPE_NORMAL;
  v.lastShotType = 0;
  v.lastShotTypeOf[0] = v.lastShotTypeOf[1] = 0;
  v.bounceCounter = 0;
  v.countdown = 0;
  v.pointEnd = POINT_END_NONE;
  v.previousPointEnd = POINT_END_NONE;
  v.ffUsed[0] = v.ffUsed[1] = 0;

  // The first server: the host's choice in a network match; else whoever did not serve first in the
  // game before; else at random.
  const bool network = game->gameType == GAME_TYPE_NETWORK;
  // The number of games finished is also the table index of the game about to start. At 2-1 it is
  // 3: firstServers[2] is read, and if that was player 0, player 1 serves first and is stored in
  // firstServers[3].
  const int played = v.games[0] + v.games[1];
  int server;
  if (network)
    server = services->network->NetworkStartServer();
  else if (played > 0)
    server = played - 1 < MATCH_MAX_GAMES ? 1 - game->firstServers[played - 1] : -1;
  else
    server = EngMiscRand() % 2;
  // Catches a number from the host outside 0 and 1, the -1 for a game beyond the table, and an
  // unset entry: 1 - (-1) gives 2. In each case the server is drawn at random, so the code below
  // can rely on 0 or 1.
  if (server < 0 || server > 1)
  {
    if (game->gameState != GAME_STATE_BLOCKS)
      DebugGameError(game->logId, ENG_FN, "Server: %d", server);
    server = EngMiscRand() % 2;
  }
  // A saved match can carry more games than the table remembers: those are not written.
  if (!network && played >= 0 && played < MATCH_MAX_GAMES)
    game->firstServers[played] = EngInt8(server);
  if (game->gameState == GAME_STATE_BLOCKS)
    server = 0;
  // Also sets the next and last hitter, so it must come after the last change to the server.
  GameSetServer(game, char(server));

  v.lastBounce = EngVector{};
  v.lastBounceSide[0] = v.lastBounceSide[1] = EngVector{};
  v.reserved[0] = v.reserved[1] = EngVector{};
  v.hitPosition[0] = v.hitPosition[1] = EngVector{};
  v.hitSpin = EngVector{};
  v.hitSpin2 = EngVector{};
  v.serveBounceGood = 0;
  v.points[0] = v.points[1] = 0;
  v.ffAmount[0] = v.ffAmount[1] = 0.0f;
  v.edgeAmount[0] = v.edgeAmount[1] = 0.0f;
  v.netTouched = 0;
  v.edge = 0;

  // Play may not exist yet when the variables are set, hence the test.
  if (game->play)
    game->play->BallPathStop();
  // The serve stages are part of the shot state. Clearing them keeps a stage left from an earlier
  // serve from making GameCanSettleTickRate answer false in the new serve phase.
  GameResetShotState(game);
  services->computer->ComputerResetForPoint(0);
  services->computer->ControlModeAutoMoveResetAll();
}

void GameSetupNewMatch(MatchContext* game)
{
  const MatchServices* services = MatchServicesOf(game);
  services->input->DemoIdleResetTimer();
  GameResetMatchInfo(game, 0);
  // Every match starts its power searches afresh, so a match depends on its seed alone.
  ComputerPowerSearchReset();
  GameInitVariables(game);
  GameSetupPlayersForMatch(game);
  if (game->play)
    game->play->ResetForMatch();
  services->presentation->HideMatchTexts();
  services->computer->ControlModeAutoMoveResetAll();
  if (game->gameType == GAME_TYPE_DISKS)
    services->competitions->DisksStartNewMatch();
  else if (game->gameType == GAME_TYPE_NETWORK)
    services->network->NetworkSetupForNewMatch();
  // Must follow GameSetupPlayersForMatch, which writes the computer flags it reads, and
  // GameResetMatchInfo, which clears the watching flag it stores. The return value is not needed
  // here.
  GameIsWatchingOnly(game);
}

void GameSetupPlayersForMatch(MatchContext* game)
{
  char* names[2] = {game->info.player1Name, game->info.player2Name};
  for (char p = 0; p < 2; ++p)
  {
    // Kind 1 gives 0 and kind 2 gives 1. The flag selects the computer or the human calls in every
    // tick, so a changed kind has no effect there until this runs again.
    game->vars.computer[int(p)] = game->objects[int(p)].kind >= FIRST_COMPUTER_PERSON ? 1 : 0;
    GameGetPlayerName(game, p, names[int(p)]);
  }
}

void GameGetPlayerName(MatchContext* game, char player, char* out)
{
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // A player other than 0 or 1 gets a kind just past the last person, 33, and so ends up as
  // "Undefined" without the objects being indexed.
  const int kind = player == 0 || player == 1 ? game->objects[int(player)].kind : LAST_PERSON + 1;
  char name[128] = "";
  if (kind > LAST_PERSON || kind < 0)
    EngSafeStrcpy(name, "Undefined", sizeof name);
  else if (kind < FIRST_COMPUTER_PERSON)
    MatchServicesOf(game)->options->GetUserName(player, name, int(sizeof name));
  else
    MatchServicesOf(game)->computer->GetPersonName(kind, name, int(sizeof name));
  // The name is fetched into a larger local buffer and limited only here, so a long name never
  // reaches out at full length.
  EngSafeStrcpy(out, name, MATCH_PLAYER_NAME_SIZE);
}

void GameResetMatchInfo(MatchContext* game, char names)
{
  MatchInfo& info = game->info;
  info.watchingOnly = 0;
  info.winner = 0;
  info.wonSequenceCounter = 0;
  info.wonSequenceDuration = 0;
  info.showVsCounter = 0;
  info.showWinnerCountdown = 0;
  info.cameraOverride = 0;
  if (names)
  {
    EngSafeStrcpy(info.player1Name, "Player1", sizeof info.player1Name);
    EngSafeStrcpy(info.player2Name, "Player2", sizeof info.player2Name);
  }
  MatchServicesOf(game)->scene->HideWonSequenceModels();
}

// Assigning a fresh ShotState applies its own initial values; filling it with zero bytes would
// lose the -9999 that marks the two positions as unset.
void GameResetShotState(MatchContext* game) { game->shot = ShotState{}; }

// ================================================================================================
// 3. Hitters and time base
// ================================================================================================

void GameSetServer(MatchContext* game, char player)
{
  GameVariables& v = game->vars;
  v.server = player;
  v.nextHitter = player;
  // Holds only for players 0 and 1. Naming the receiver as last hitter makes the serve look like
  // any other turn, with last and next hitter opposite. The last toucher stays as it was, since
  // being given the serve is not a touch.
  v.lastHitter = char(1 - player);
}

void GameSetHitter(MatchContext* game, char player)
{
  GameVariables& v = game->vars;
  v.lastToucher = player;
  v.lastHitter = player;
  v.nextHitter = char(1 - player);
}

bool GameIsNextHitter(const MatchContext* game, char player) { return game->vars.nextHitter == player; }

bool GameIsWatchingOnly(MatchContext* game)
{
  const int state = game->gameState;
  const bool watching = (state == GAME_STATE_MATCH && game->vars.computer[0] && game->vars.computer[1]) ||
                        state == GAME_STATE_REPLAY || state == GAME_STATE_IDLE_DEMO;
  game->info.watchingOnly = watching ? 1 : 0;
  return watching;
}

bool GameCanSettleTickRate(const MatchContext* game)
{
  const GameVariables& v = game->vars;
  if (v.phase == MATCH_PHASE_RALLY)
    return false;
  // The range test protects the indexing by server below; with no valid server the answer is true.
  if (v.phase == MATCH_PHASE_SERVE && (v.server == 0 || v.server == 1))
  {
    const int s = v.server;
    // Human and computer serves count their stages in separate arrays with different limits: at
    // stage 3 a human server already gives false, a computer server still true.
    if (v.computer[s] ? game->shot.computerServeStage[s] >= 4 : game->shot.serveStage[s] >= SERVE_STAGE_STRIKE)
      return false;
  }
  return true;
}

unsigned GameGetTicksForHalfSeconds(const MatchContext* game, int n)
{
  // A slower game needs more ticks for the same game time: 3 half seconds at 100 ticks a second
  // are 150 ticks at speed 1 and 300 at speed 0.5. The speed must be above 0 and n not negative,
  // as the result is unsigned.
  return unsigned(float(n) * game->tickRate * 0.5f / game->gameSpeed);
}

// ================================================================================================
// 4. Sounds
// ================================================================================================

void GamePlayBatSounds(MatchContext* game, char player)
{
  if (player != 0 && player != 1)
    return;
  const GameVariables& v = game->vars;
  const MatchServices* services = MatchServicesOf(game);
  // A last shot type of 0, the value GameInitVariables sets, borrows the lob's sound. Otherwise
  // the type is the offset in the player's group: player 1 with type 2 plays slot 9 + 3 + 2 = 14.
  const int style = v.lastShotType == 0 ? int(SHOT_TYPE_LOB) : int(v.lastShotType);
  const int p = player;
  if (v.ffAmount[p] > 0.0f && v.phase != MATCH_PHASE_SERVE)
  {
    // The volume belongs to the slot, so it is set before playing. An amount of 1 gives 0.06. This
    // sound is added to the bat or edge sound below.
    services->presentation->SetSoundVolume(SOUND_FORCE_FIELD, v.ffAmount[p] * 0.05f + 0.01f);
    GamePlayPositionedSound(game, SOUND_FORCE_FIELD);
  }
  if (v.edgeAmount[p] <= 0.0f)
    GamePlayPositionedSound(game, SOUND_BAT_FIRST + 3 * p + style);
  else
  {
    // An edge hit replaces the normal bat sound and is never quieter than 0.6: an amount of 0.5
    // gives 0.8.
    services->presentation->SetSoundVolume(SOUND_EDGE_HIT, v.edgeAmount[p] * 0.4f + 0.6f);
    GamePlayPositionedSound(game, SOUND_EDGE_HIT);
  }
}

void GamePlayPositionedSound(MatchContext* game, int slot) { MatchServicesOf(game)->presentation->PlaySound(slot, game->Ball()->position); }

void GamePlayRandomBallSound(MatchContext* game) { GamePlayPositionedSound(game, EngMiscRand() % NUM_TABLE_SOUNDS); }
