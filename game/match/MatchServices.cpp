// MatchServices.cpp - the defaults of the match's services and installing them on a context.
#include "MatchServices.h"

#include "Play.h"

#include <cstdio>

namespace
{
// The default device settings: Overall 1, then Move 6, ShotPower 1, ShotSide 1, SpinY 1, SpinX 1.
constexpr float DEFAULT_SENSITIVITY[NUM_SENSITIVITIES] = {6.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

void MatchServices::BallPathUpdateGameFlow(int fromFrame, int toFrame)
{
  // The Play's own bpi and bpni are the frames given.
  if (game && game->play)
    game->play->BallPathUpdateGameFlow();
}

void MatchServices::PointOver()
{
  if (game && game->play)
    game->play->PointOver();
}

void MatchServices::AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES])
{
  for (int i = 0; i < ADVANCED_SERVE_VALUES; ++i)
    out[i] = 0.0f;
}

float MatchServices::Sensitivity(char player, int which)
{
  return which >= 0 && which < NUM_SENSITIVITIES ? DEFAULT_SENSITIVITY[which] : 1.0f;
}

void MatchServices::GetUserName(char player, char* out, int size)
{
  snprintf(out, size_t(size), "%s", player == 0 ? "Player1" : "Player2");
}

void MatchServices::GetPersonName(int person, char* out, int size) { snprintf(out, size_t(size), "Person %d", person); }

void MatchServices::GetCameraView(int view, EngVector* eye, EngVector* target)
{
  *eye = {0.0f, -3.0f, 1.0f};
  *target = {0.0f, 0.0f, 0.0f};
}

void MatchServicesInstall(MatchContext* game, MatchServices* services)
{
  game->services = services;
  game->links = services;
  if (services)
    services->game = game;
}

MatchServices* MatchServicesOf(const MatchContext* game)
{
  static MatchServices none;
  return game && game->services ? game->services : &none;
}
