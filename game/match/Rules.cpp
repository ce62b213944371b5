// Rules.cpp - the rules and the score: the events of the ball path as playback reaches them, the point
// awarded when the path is over, the serve changes of 11- and 21-point games, the instant-replay
// rating, the resets for the next serve and the next match, and the network guest's point over.
//
// Sections
//   1. Events of the played frames
//   2. The point
//   3. Instant-replay rating
//   4. Resets
//   5. The network guest's point over
#include "Play.h"

#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchServices.h"
#include "MatchStep.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sound bank slots of the rules.
constexpr int SOUND_NET = 7;
constexpr int SOUND_NET_TOP = 8;
constexpr int SOUND_UMPIRE_NET = 9;
constexpr int SOUND_TABLE_EDGE = 17;
constexpr int SOUND_TABLE_SIDE = 18;
constexpr int SOUND_UMPIRE_OUT = 21;

// A demo match ends when either side reaches this many points.
constexpr int DEMO_POINTS = 5;

// The ball waits this far in front of the server's bat (a ball's diameter).
constexpr float SERVE_BALL_OFFSET = BALL_DIAMETER;

bool FrameInTick(const Play& play, EngInt32 frame) { return frame >= play.bpi && frame < play.bpni; }

// A table bounce of a region: the table sound, or the edge sound (which also marks the edge hit).
void BounceSound(MatchContext* game, char region, bool setEdgeFlag)
{
  if (region == TABLE_REGION_TABLE)
    GamePlayRandomBallSound(game);
  else if (region == TABLE_REGION_EDGE)
  {
    GamePlayPositionedSound(game, SOUND_TABLE_EDGE);
    if (setEdgeFlag)
      game->vars.edge = 1;
  }
}

// The serve changes after every `interval` points in total, and after every point once both players
// are one point short of the game.
bool ServeChanges(int pointsPerGame, int points0, int points1)
{
  const int interval = pointsPerGame >= 21 ? 5 : 2;
  const int deuce = pointsPerGame - 1;
  return (points0 + points1) % interval == 0 || (points0 >= deuce && points1 >= deuce);
}

bool IsZero(const EngVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// After a point: the computer bats to their ready places, the point's end kept, the next serve set up,
// the score shown, and the input of the point swallowed.
void SetUpNextServe(Play& play)
{
  MatchContext* game = play.game;
  for (char p = 0; p < 2; ++p)
    if (game->vars.computer[int(p)])
      play.PlaceBatsForServe(p, 1);
  game->vars.previousPointEnd = game->vars.pointEnd;
  play.ResetForPoint();
  MatchServicesOf(game)->presentation->RefreshScoreText();
  MatchServicesOf(game)->input->ResetInputState(20, 3);
}
}  // namespace

// ================================================================================================
// 1. Events of the played frames
// ================================================================================================

void Play::BallPathUpdateGameFlow()
{
  if (!path)
    return;
  MatchContext& g = *game;
  const MatchServices* services = MatchServicesOf(game);
  const BallPathHeader& h = path->header;
  if (h.kind == BALL_PATH_TOSS)
  {
    lastHandledFrame = bpni;
    return;
  }

  // 1. The Blocks wall, or the net.
  if (g.gameState == GAME_STATE_BLOCKS)
  {
    if (h.wallHit && FrameInTick(*this, h.wallFrame))
    {
      GamePlayRandomBallSound(game);
      g.vars.bounceCounter = 0;
      g.vars.nextHitter = 0;
      g.vars.lastHitter = 1;
      services->competitions->BlocksWallHit();
      services->computer->ControlModeAutoMoveStart();
    }
  }
  else if (h.netResult != NET_RESULT_CLEAR && FrameInTick(*this, h.netFrame))
  {
    if (h.netResult == NET_RESULT_BODY)
      GamePlayPositionedSound(game, SOUND_NET);
    else if (h.netResult == NET_RESULT_CORD)
    {
      g.vars.netTouched = 1;
      GamePlayPositionedSound(game, SOUND_NET_TOP);
      if (h.kind == BALL_PATH_SERVE)
        GamePlayPositionedSound(game, SOUND_UMPIRE_NET);
      services->computer->ComputerResetForPoint(1);
    }
  }

  // 2. Bounces. A serve's first bounce (on the server's side) comes before bounce 0 (the first on the
  // receiving side); more than one bounce can fall into a long tick.
  bool disksTookTurn = false;
  if (h.kind == BALL_PATH_SERVE && g.vars.bounceCounter == -1 && FrameInTick(*this, h.serveBounceFrame))
  {
    BounceSound(game, h.serveBounceRegion, true);
    ++g.vars.bounceCounter;
    if (h.serveBounceGood)
      g.vars.serveBounceGood = 1;
  }
  const int maxBounce = g.gameState == GAME_STATE_BLOCKS ? 1 : BALL_PATH_MAX_BOUNCES;
  while (!disksTookTurn && g.vars.bounceCounter >= 0 && g.vars.bounceCounter < maxBounce &&
         FrameInTick(*this, h.bounceFrame[g.vars.bounceCounter]))
  {
    const int b = g.vars.bounceCounter;
    if (h.kind == BALL_PATH_SERVE && b == 0)
      g.vars.serveBounceGood = 0;
    BounceSound(game, h.bounceRegion[b], true);
    ++g.vars.bounceCounter;
    if (h.kind == BALL_PATH_RALLY && b == 0 && h.bounceGood[0])
    {
      const EngVector bounce = h.firstBouncePosition;
      g.vars.lastBounce = bounce;
      if (g.vars.lastHitter == 0 || g.vars.lastHitter == 1)
        g.vars.lastBounceSide[int(g.vars.lastHitter)] = bounce;
      // The Disks game scores the bounce; when its turn passes on, this tick ends here.
      if (g.gameType == GAME_TYPE_DISKS && !services->competitions->DisksCheckBounce(bounce.x, bounce.y))
        disksTookTurn = true;
    }
  }

  if (!disksTookTurn)
  {
    // 3. The ball met a table end face.
    if (FrameInTick(*this, h.endFaceFrame))
      GamePlayPositionedSound(game, SOUND_TABLE_SIDE);

    // 4. The end of the point.
    if (FrameInTick(*this, h.endFrame))
    {
      switch (h.endReason)
      {
        case END_REASON_NONE:
          DebugGameError(g.logId, ENG_FN, "Got out but no out reason");
          break;
        case END_REASON_SERVE_LET:
          g.vars.pointEnd = POINT_END_LET;
          break;
        default:
          if (h.endReason == END_REASON_MISSED && services->options->UmpireSoundOn() && g.gameState != GAME_STATE_BLOCKS &&
              g.gameState != GAME_STATE_TUTORIAL && g.vars.pointEnd == POINT_END_NONE)
            GamePlayPositionedSound(game, SOUND_UMPIRE_OUT);
          g.vars.pointEnd = POINT_END_OUT;
          break;
      }
    }

    // 5. The whole path has been played.
    if (h.finished && h.frameCount <= bpni)
      PointOver();
  }
  lastHandledFrame = bpni;
}

void Play::BallPathPlayEventSounds()
{
  if (!path)
    return;
  const BallPathHeader& h = path->header;
  if (h.kind == BALL_PATH_TOSS)
    return;
  if (game->gameState == GAME_STATE_BLOCKS)
  {
    if (h.wallHit && FrameInTick(*this, h.wallFrame))
      GamePlayRandomBallSound(game);
  }
  else if (h.netResult != NET_RESULT_CLEAR && FrameInTick(*this, h.netFrame))
  {
    GamePlayPositionedSound(game, h.netResult == NET_RESULT_BODY ? SOUND_NET : SOUND_NET_TOP);
    if (h.netResult == NET_RESULT_CORD && h.kind == BALL_PATH_SERVE)
      GamePlayPositionedSound(game, SOUND_UMPIRE_NET);
  }
  if (h.kind == BALL_PATH_SERVE && FrameInTick(*this, h.serveBounceFrame))
    BounceSound(game, h.serveBounceRegion, false);
  for (int b = 0; b <= 2; ++b)
    if (FrameInTick(*this, h.bounceFrame[b]))
      BounceSound(game, h.bounceRegion[b], false);
  if (FrameInTick(*this, h.endFaceFrame))
    GamePlayPositionedSound(game, SOUND_TABLE_SIDE);
}

// ================================================================================================
// 2. The point
// ================================================================================================

void Play::PointOver()
{
  MatchContext& g = *game;
  GameVariables& v = g.vars;
  const MatchServices* services = MatchServicesOf(game);
  if (services->replay->IsInstantReplayPlaying() || g.gameState == GAME_STATE_TUTORIAL || g.gameState == GAME_STATE_INTRO)
    return;
  // The host decides the point and sends it (MpIncomingPointOver).
  if (g.gameType == GAME_TYPE_NETWORK && !services->network->IsNetworkHost())
    return;
  // The point is decided once: a path left running would reach its end again on the next tick and
  // award the point (and a won game, a league result, a network message) a second time.
  BallPathStop();
  services->computer->ControlModeAutoMoveResetAll();
  const bool blocks = g.gameState == GAME_STATE_BLOCKS;
  if (blocks)
    services->competitions->BlocksPointOver();
  else if (g.gameState == GAME_STATE_PRACTICE)
  {
    ResetForPoint();
    return;
  }

  if (v.countdown == 0)
    v.countdown = int(GameGetTicksForHalfSeconds(game, 1));
  if (g.gameType == GAME_TYPE_DISKS && !v.newMatch)
    services->competitions->DisksPointOver();

  char replay = 0;
  if (g.gameType != GAME_TYPE_DISKS && !v.newMatch && v.pointEnd != POINT_END_LET)
  {
    // No fault and the ball bounced on the receiver's side: the receiver did not return it.
    const char hitter = v.lastHitter == 1 ? 1 : 0;
    const char winner = (v.pointEnd == POINT_END_NONE && v.bounceCounter >= 1) ? hitter : char(1 - hitter);
    const char loser = char(1 - winner);

    const EngVector bounce = v.lastBounceSide[int(winner)];
    const bool plainShot = (!v.ffUsed[int(winner)] && v.edgeAmount[int(winner)] <= 0.0f) || v.computer[int(winner)];
    if (g.gameState != GAME_STATE_IDLE_DEMO && !blocks && !g.simulating && plainShot && !IsZero(bounce))
      replay = IsShotWorthReplay(winner);

    if (!blocks && g.gameState != GAME_STATE_PRACTICE)
      ++v.points[int(winner)];
    if (g.simulating)
      services->computer->SimulationPointWon(winner);

    if (g.gameState == GAME_STATE_IDLE_DEMO && v.points[int(winner)] >= DEMO_POINTS)
    {
      services->input->EndDemo();
      return;
    }

    const int pointsPerGame = services->options->PointsPerGame();
    if (v.points[int(winner)] >= pointsPerGame && v.points[int(winner)] - v.points[int(loser)] >= 2)
    {
      if (g.simulating)
      {
        services->computer->SimulationGameWon(winner);
        return;
      }
      ++v.games[int(winner)];
      if (g.gameType == GAME_TYPE_NETWORK)
        services->network->SendPointOver(v, 0, char(winner + 1));
      services->scene->PlayGameWonSequence(winner);
      const int person = g.objects[int(winner)].kind;
      if (g.gameType == GAME_TYPE_LEAGUE)
        services->competitions->LeagueGameOver(person, v.points[int(winner)], v.points[int(loser)]);
      else if (g.gameType == GAME_TYPE_TOURNAMENT)
        services->competitions->TournamentGameOver(person);
      services->scene->HideTrail();
      services->scene->StartGameOverScene();
      return;
    }

    if (ServeChanges(pointsPerGame, v.points[0], v.points[1]))
      GameSetServer(game, char(1 - v.server));
  }

  SetUpNextServe(*this);
  BallPathStop();
  if (replay)
    services->replay->StartInstantReplay();

  if (g.gameType == GAME_TYPE_NETWORK)
  {
    services->network->SendPointOver(v, replay, 0);
    services->network->SetNetworkPlayState(1);
  }
}

// ================================================================================================
// 3. Instant-replay rating
// ================================================================================================

bool Play::IsShotWorthReplay(char player)
{
  MatchContext& g = *game;
  const GameVariables& v = g.vars;
  const MatchServices* services = MatchServicesOf(game);
  if (player != 0 && player != 1)
    return false;
  const int level = services->options->InstantReplayLevel();
  if (level <= 0)
    return false;
  const bool computer = v.computer[int(player)] != 0;
  if (g.gameState != GAME_STATE_IDLE_DEMO && services->options->InstantReplayFor() == 1 && computer)
    return false;

  const EngVector bat = v.hitPosition[int(player)];
  const EngVector bounce = v.lastBounceSide[int(player)];
  const float q0 = services->computer->ShotAccuracy(bat, bounce.x, bounce.y, v.lastShotTypeOf[int(player)]);

  // Spin built to its limits makes the shot harder.
  const EngVector spin = player == 0 ? v.hitSpin : v.hitSpin2;
  const float s = fabsf(spin.x) / g.physics.shotInputLimitX + fabsf(spin.z) / g.physics.shotInputLimitYPositive;
  float q = (1.0f - s / 3.0f) * q0 * 1.2f;

  // Struck from far behind the table, far out to the side, or close to the net.
  const float L = TABLE_HALF_LENGTH, W = TABLE_HALF_WIDTH;
  const float ay = fabsf(bat.y), ax = fabsf(bat.x);
  if (ay > 1.7f * L)
    q *= 1.0f - 0.3f * std::max(0.0f, (ay - 1.7f * L) / (3.0f * L - 1.7f * L));
  if (ax > 1.2f * W)
    q *= 1.0f - 0.3f * std::max(0.0f, (ax - 1.2f * W) / (4.0f * W - 1.2f * W));
  if (ay < 0.7f * L)
    q *= 1.0f - 0.3f * std::clamp(1.0f - (ay - 0.1f * L) / (0.7f * L - 0.1f * L), 0.0f, 1.0f);

  if (computer)
    q *= 1.3f;
  if (v.netTouched)
    q *= 1.3f;
  if (v.edge)
    q *= 1.5f;

  const int rating = q < 0.01f ? 5 : q < 0.04f ? 4 : q < 0.1f ? 3 : q < 0.2f ? 2 : q < 0.4f ? 1 : 0;
  if (rating < level)
    return false;
  // The computer's good shots are replayed only now and then.
  return !computer || !EngMiscRandChance(4);
}

// ================================================================================================
// 4. Resets
// ================================================================================================

void Play::ResetForPoint()
{
  MatchContext& g = *game;
  GameVariables& v = g.vars;
  const MatchServices* services = MatchServicesOf(game);
  v.newMatch = 0;
  AddPower(0, 0.0f, 0.0f);
  AddPower(1, 0.0f, 0.0f);
  v.phase = MATCH_PHASE_SERVE;
  GameSetServer(game, g.gameState == GAME_STATE_BLOCKS ? 0 : char(v.server == 1 ? 1 : 0));
  v.pointEnd = POINT_END_NONE;
  v.serveBounceGood = 0;

  // The ball waits just in front of the server's bat.
  Object* ball = g.Ball();
  const Object& bat = g.objects[int(v.server)];
  ball->position = bat.position;
  ball->position.y += bat.position.y > 0.0f ? -SERVE_BALL_OFFSET : SERVE_BALL_OFFSET;
  ball->velocity = {};
  ball->rotation = {};
  ball->spin = {};

  for (int p = 0; p < 2; ++p)
  {
    v.ffAmount[p] = 0.0f;
    v.edgeAmount[p] = 0.0f;
    v.ffUsed[p] = 0;
    v.hitPosition[p] = EngVector{};
    v.lastBounceSide[p] = EngVector{};
    v.shotInput[p] = EngVector{};
  }
  v.hitSpin = EngVector{};
  v.hitSpin2 = EngVector{};
  v.lastBounce = EngVector{};
  v.netTouched = 0;
  v.edge = 0;
  v.bounceCounter = 0;

  services->computer->ComputerResetForPoint(0);
  GameResetShotState(game);
  services->scene->HideTrail();
  g.holdTickRate = 0;
  services->input->UpdateTickRate();
  services->computer->ControlModeAutoMoveResetAll();
}

void Play::ResetForMatch()
{
  const MatchServices* services = MatchServicesOf(game);
  // Two props that a match starts without.
  game->objects[13].position = {};
  game->objects[15].position = {};
  PlaceBatsForServe(2, 1);
  ResetForPoint();
  services->presentation->RefreshScoreText();
  services->input->ResetInputState(20, 3);
}

// ================================================================================================
// 5. The network guest's point over
// ================================================================================================

namespace
{
// The host's variables come from the peer: every index and count is checked before it is used.
const char* PointOverProblem(const GameVariables& gv, char replay, char winner)
{
  auto player = [](char p) { return p == 0 || p == 1; };
  if (!player(gv.server) || !player(gv.nextHitter) || !player(gv.lastHitter) || !player(gv.lastToucher))
    return "player index";
  if (gv.pointEnd < POINT_END_NONE || gv.pointEnd > POINT_END_LET)
    return "point end";
  // A point count far beyond any real game, or a game count past the match's table.
  for (int p = 0; p < 2; ++p)
    if (gv.points[p] < 0 || gv.points[p] > 10000 || gv.games[p] < 0 || gv.games[p] >= MATCH_MAX_GAMES)
      return "score";
  if (gv.games[0] + gv.games[1] >= MATCH_MAX_GAMES)
    return "score";
  if (replay != 0 && replay != 1)
    return "replay flag";
  if (winner < 0 || winner > 2)
    return "winner";
  return nullptr;
}
}  // namespace

bool Play::MpIncomingPointOver(const GameVariables* received, char replay, char winner)
{
  MatchContext& g = *game;
  const MatchServices* services = MatchServicesOf(game);
  if (!received)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (!services->network->IsNetworkStateOk())
    return false;
  if (services->network->IsNetworkHost())
  {
    DebugGameError(g.logId, ENG_FN, "Host recieved Point Over message");
    return false;
  }
  const GameVariables gv = *received;
  if (const char* problem = PointOverProblem(gv, replay, winner))
  {
    DebugGameError(g.logId, ENG_FN, "Refused point over: bad %s", problem);
    return false;
  }

  // The guest's player 0 is the host's player 1.
  GameVariables& v = g.vars;
  v.points[0] = gv.points[1];
  v.points[1] = gv.points[0];
  v.games[0] = gv.games[1];
  v.games[1] = gv.games[0];
  v.server = char(1 - gv.server);
  v.nextHitter = char(1 - gv.nextHitter);
  v.lastToucher = char(1 - gv.lastToucher);
  v.lastHitter = char(1 - gv.lastHitter);
  v.pointEnd = gv.pointEnd;

  services->computer->ControlModeAutoMoveResetAll();
  if (winner != 0)
    services->network->SetNetworkGameWinner(3 - winner);
  SetUpNextServe(*this);
  if (replay)
    services->replay->StartInstantReplay();
  services->network->SetNetworkPlayState(replay ? 7 : 1);
  return true;
}
