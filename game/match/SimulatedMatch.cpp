// SimulatedMatch.cpp - a computer-against-computer game played off screen, the play multipliers, and
// a round's games played side by side on worker threads.
#include "SimulatedMatch.h"

#include "ComputerBat.h"
#include "ComputerPowerSearch.h"
#include "EngDebug.h"
#include "EngMiscSystem.h"
#include "EngRandom.h"
#include "MatchStep.h"
#include "Play.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The running game's simulation: one a thread, as a thread plays one game at a time.
struct Simulation
{
  char gameWon = 0;
  MWinButton* progress = nullptr;
  float accuracy[2] = {1.0f, 1.0f};
  float speed[2] = {1.0f, 1.0f};
};
constinit thread_local Simulation g_sim;

// The game's tick-rate setter: the rate and what follows from it.
void SetTickRate(MatchContext* game, float rate)
{
  game->tickRate = rate;
  game->tickTime = 1.0f / rate;
  game->scaledTickDt = game->tickTime * game->gameSpeed;
  if (game->play)
    game->play->SetBatHeightSteps();
}

// Everything a simulated game changes, put aside and put back. Besides the records the live match
// holds (its variables, shot state, computer state, objects, state, type, tick rate), the ball path
// (rebuilt by simulating it again), the match information with the players' names, the first servers
// and the time base: without them a paused match would resume on the simulated game's ball and names.
struct SavedLiveMatch
{
  explicit SavedLiveMatch(MatchContext* g) : game(g)
  {
    vars = game->vars;
    shot = game->shot;
    computer = ComputerState(game);
    std::memcpy(static_cast<void*>(objects), game->objects, sizeof objects);
    gameState = game->gameState;
    gameType = game->gameType;
    tickRate = game->tickRate;
    tickTime = game->tickTime;
    scaledTickDt = game->scaledTickDt;
    gameSpeed = game->gameSpeed;
    holdTickRate = game->holdTickRate;
    serveHoverAngle = game->serveHoverAngle;
    info = game->info;
    std::memcpy(firstServers, game->firstServers, sizeof firstServers);
    if (game->play)
    {
      game->play->BallPathSaveToStruct(&path);
      pathActive = game->play->pathActive;
      pathHitter = game->play->pathHitter;
      lastHandledFrame = game->play->lastHandledFrame;
    }
  }

  // Called while the simulating flag is still set and the game type is the simulation's: rebuilding
  // the path must not be recorded for a replay or sent to a network peer.
  void Restore()
  {
    game->vars = vars;
    game->shot = shot;
    ComputerState(game) = computer;
    game->info = info;
    std::memcpy(game->firstServers, firstServers, sizeof firstServers);
    game->gameSpeed = gameSpeed;
    SetTickRate(game, tickRate);
    if (game->play)
    {
      game->play->BallPathRestoreFromStruct(&path);
      game->play->pathActive = pathActive;
      game->play->pathHitter = pathHitter;
      game->play->lastHandledFrame = lastHandledFrame;
      game->vars.pathTick = vars.pathTick;
    }
    std::memcpy(static_cast<void*>(game->objects), objects, sizeof objects);
    game->gameState = gameState;
    game->gameType = gameType;
    game->tickTime = tickTime;
    game->scaledTickDt = scaledTickDt;
    game->holdTickRate = holdTickRate;
    game->serveHoverAngle = serveHoverAngle;
  }

  MatchContext* game;
  GameVariables vars;
  ShotState shot;
  MatchStateRecord computer;
  Object objects[NUM_OBJECTS];
  int gameState, gameType;
  float tickRate, tickTime, scaledTickDt, gameSpeed, serveHoverAngle;
  char holdTickRate;
  MatchInfo info;
  EngInt8 firstServers[MATCH_MAX_GAMES];
  BallPathStorage path{};
  char pathActive = 0;
  int pathHitter = -1, lastHandledFrame = 0;
};
}  // namespace

void SimulateComputerMatch(MatchContext* game, char personA, char personB, int* pointsA, int* pointsB, char* bWon,
                           MWinButton* progress, unsigned maxTicks, const std::atomic<bool>* stop)
{
  SavedLiveMatch saved(game);

  // Fresh objects for the two persons.
  for (Object& object : game->objects)
    object = Object();
  game->objects[OBJECT_BAT_0].kind = personA;
  game->objects[OBJECT_BAT_1].kind = personB;
  game->vars.computer[0] = game->vars.computer[1] = 1;
  game->gameType = GAME_TYPE_DEMO;
  game->gameState = GAME_STATE_MATCH;
  if (game->vars.phase == MATCH_PHASE_NONE)
    game->vars.phase = MATCH_PHASE_SERVE;
  SetTickRate(game, SIMULATE_TICK_RATE);

  game->simulating = 1;
  g_sim.gameWon = 0;
  g_sim.progress = progress;
  GameSetupNewMatch(game);
  game->info.ready = 1;

  // Nothing draws or records the game's paths: their falls below the floor are written when played.
  if (game->play)
    game->play->BallPathWriteFallWhenPlayed(true);
  unsigned ticks = 0;
  while (game->info.ready && game->gameState == GAME_STATE_MATCH && !g_sim.gameWon)
  {
    if (ticks++ >= maxTicks)
    {
      DebugError(ENG_FN, "Simulated match stopped after %u ticks at %d - %d", maxTicks, game->vars.points[0],
                 game->vars.points[1]);
      break;
    }
    if (stop && stop->load(std::memory_order_relaxed))
      break;
    GameMatchStep(game);
  }

  if (game->play)
    game->play->BallPathWriteFallWhenPlayed(false);
  *pointsA = game->vars.points[0];
  *pointsB = game->vars.points[1];
  *bWon = *pointsB >= *pointsA ? 1 : 0;
  g_sim.gameWon = 0;
  saved.Restore();
  game->simulating = 0;
  g_sim.progress = nullptr;
}

void SimulateResetPlayMults()
{
  g_sim.accuracy[0] = g_sim.accuracy[1] = 1.0f;
  g_sim.speed[0] = g_sim.speed[1] = 1.0f;
}

void SimulateSetRandomPlayMults()
{
  g_sim.accuracy[0] = EngMiscRandFloatBetween(0.666f, 1.5f, 0);
  g_sim.accuracy[1] = EngMiscRandFloatBetween(0.666f, 1.5f, 0);
  g_sim.speed[0] = EngMiscRandFloatBetween(0.75f, 1.333f, 0);
  g_sim.speed[1] = EngMiscRandFloatBetween(0.75f, 1.333f, 0);
}

void SimulateGetCompPlayMult(const MatchContext* game, char bat, float* value)
{
  if (*value < 0.0f || *value > 1.0f)
  {
    DebugError(ENG_FN, "Incoming value not in range 0 to 1");
    return;
  }
  const float m = g_sim.accuracy[bat == 1 ? 1 : 0];
  if (!game->simulating || m == 1.0f)
    return;
  const float factor = m < 1.0f ? EngMiscRandFloatBetween(m, 1.0f, 0) : EngMiscRandFloatBetween(1.0f, m, 0);
  *value = std::clamp(*value * factor, 0.0f, 1.0f);
}

void SimulateApplySpeedMult(const MatchContext* game, char bat, float* speed)
{
  const float m = g_sim.speed[bat == 1 ? 1 : 0];
  if (game->simulating && m != 1.0f)
    *speed *= m;
}

void SimulateGameWon() { g_sim.gameWon = 1; }

void SimulateShowProgress(MatchContext* game)
{
  if (!g_sim.progress)
    return;
  char first[64], second[64];
  snprintf(first, sizeof first, "%s %02d", game->info.player1Name, game->vars.points[0]);
  snprintf(second, sizeof second, "%s %02d", game->info.player2Name, game->vars.points[1]);
  ComputerServicesOf(game)->ShowSimulationProgress(g_sim.progress, first, second);
}

// ================================================================================================
// A round's games side by side
// ================================================================================================

SimulationServices::SimulationServices(MatchContext* live)
{
  MatchOptions* services = MatchServicesOf(live)->options;
  SimulationOptions& o = options;
  ComputerServices* computer = ComputerServicesOf(live);
  // Asked as a game simulated on the live context asks: its type is then the demo's and its flag set.
  const int gameType = live->gameType;
  const char simulating = live->simulating;
  live->gameType = GAME_TYPE_DEMO;
  live->simulating = 1;
  for (char p = 0; p < 2; ++p)
  {
    const int i = SimulationOptions::Index(p);
    o.forceField[i] = services->ForceField(p);
    o.advancedServes[i] = services->AdvancedServesOn(p);
    for (int shot = 0; shot < 4; ++shot)
      services->AdvancedServe(p, shot, o.advancedServe[i][shot]);
    o.spinControls[i] = services->SpinControlsOn(p);
    for (int which = 0; which < NUM_SENSITIVITIES; ++which)
      o.sensitivity[i][which] = services->Sensitivity(p, which);
    o.separatePower[i] = services->SeparatePowerControls(p);
    o.separateSpin[i] = services->SeparateSpinControls(p);
    o.batSurface[i] = services->BatSurfaceType(p);
    o.batAngle[i] = services->LoadedBatAngle(p);
    o.controlMode[i] = services->ControlMode(p);
  }
  o.pointsPerGame = services->PointsPerGame();
  competitionSpeed = computer->CompetitionSpeedSetting();
  live->gameType = gameType;
  live->simulating = simulating;
}

void SimulationServices::InstallOn(MatchContext* context)
{
  game = context;
  MatchServicesInstall(context, {.options = &options, .computer = this});
}

void SimulationOptions::AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES])
{
  const float* values = advancedServe[Index(player)][std::clamp(shotType, 0, 3)];
  std::copy(values, values + ADVANCED_SERVE_VALUES, out);
}

float SimulationOptions::Sensitivity(char player, int which)
{
  return which >= 0 && which < NUM_SENSITIVITIES ? sensitivity[Index(player)][which] : 1.0f;
}

int SimulateThreadCount()
{
  if (const char* text = getenv("ZORVIK_SIMULATION_THREADS"))
  {
    const int n = atoi(text);
    if (n >= 1 && n <= 64)
      return n;
    DebugError(ENG_FN, "ZORVIK_SIMULATION_THREADS=%s is not 1..64: the cores are used", text);
  }
  return std::clamp(EngMiscAllowedCpus(), 1, 64);
}

unsigned SimulateGameSeed(unsigned roundSeed, int match, int game)
{
  // splitmix64's finaliser over the three numbers: neighbouring games get unrelated seeds.
  EngUInt64 x = (EngUInt64(roundSeed) << 32) ^ (EngUInt64(EngUInt32(match)) << 12) ^ EngUInt64(EngUInt32(game));
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return unsigned(x ^ (x >> 32));
}

namespace
{
// What every game of a round starts from: the live context's data (settings, time base, physics,
// room), its computer state and its services' answers. Read by the workers, never written.
struct RoundTemplate
{
  MatchContext game;
  MatchStateRecord computer;
  SimulationServices services;
};

// A game's own match: a context with its Play, computer state and services.
struct WorkerMatch
{
  MatchContext game;
  MatchStateRecord computer;
  SimulationServices services;
  Play play{&game};

  explicit WorkerMatch(const RoundTemplate& t) : game(t.game), computer(t.computer), services(t.services)
  {
    game.play = &play;
    game.computer = &computer;
    game.services = MatchServicesDefaults();
    services.InstallOn(&game);
  }
};

// One game on the calling worker thread: its random source seeded first (the thread's own, so nothing
// another game draws reaches it), the play multipliers drawn from it, then the game on a fresh match.
// stop (may be null) ends it early: its results are then those of an unfinished game.
void PlayOneGame(const RoundTemplate& t, SimulatedGame* g, const std::atomic<bool>* stop)
{
  EngMiscSeedRand(g->seed);
  ComputerPowerSearchReset();
  SimulateSetRandomPlayMults();
  auto match = std::make_unique<WorkerMatch>(t);
  SimulateComputerMatch(&match->game, g->personA, g->personB, &g->pointsA, &g->pointsB, &g->bWon, nullptr,
                        SIMULATE_MAX_TICKS, stop);
  SimulateResetPlayMults();
}
}  // namespace

void SimulateComputerGames(MatchContext* live, SimulatedGame* games, int count, int threads,
                           SimulatedGamesGate* gate)
{
  if (!live || !games || count <= 0)
    return;
  auto t = std::make_unique<RoundTemplate>(RoundTemplate{*live, live->computer ? *live->computer : MatchStateRecord{}, SimulationServices(live)});
  t->game.play = nullptr;
  t->game.computer = nullptr;
  t->game.services = MatchServicesDefaults();
  t->game.simulating = 0;
  const int workers = std::clamp(threads > 0 ? threads : SimulateThreadCount(), 1, count);
  // The games are taken in turn by whichever worker is free; each writes its own entry only. The gate's
  // lock is held for its answers alone, never across a game. A game is played into a copy, and the copy
  // kept only when it was not stopped: the gate reads the entries of played games alone.
  std::atomic<int> next{0};
  std::mutex gateLock;
  std::vector<char> running(size_t(count), 0);                             // under gateLock
  const auto stop = std::make_unique<std::atomic<bool>[]>(size_t(count));  // all false; set under gateLock
  auto work = [&] {
    for (int n = next++; n < count; n = next++)
    {
      if (!gate)
      {
        PlayOneGame(*t, &games[n], nullptr);
        continue;
      }
      {
        const std::lock_guard lock(gateLock);
        if (!gate->Wanted(n))
          continue;
        running[size_t(n)] = 1;
      }
      SimulatedGame played = games[n];
      PlayOneGame(*t, &played, &stop[size_t(n)]);
      const std::lock_guard lock(gateLock);
      running[size_t(n)] = 0;
      if (stop[size_t(n)])
        continue;
      games[n] = played;
      gate->Played(n);
      // The games still running that this one has made unwanted end now rather than at their end.
      for (int r = 0; r < count; ++r)
        if (running[size_t(r)] && !stop[size_t(r)] && !gate->Wanted(r))
          stop[size_t(r)] = true;
    }
  };
  // Always on workers, the calling thread only waiting: its random sources stay as they were.
  std::vector<std::thread> pool;
  pool.reserve(size_t(workers));
  for (int w = 0; w < workers; ++w)
    pool.emplace_back(work);
  for (std::thread& thread : pool)
    thread.join();
}
