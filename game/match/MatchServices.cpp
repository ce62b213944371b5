// MatchServices.cpp - the roles' defaults and serving a context with roles.
#include "MatchServices.h"

#include "Input.h"

#include <cstdio>

void MatchOptions::AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES])
{
  for (int i = 0; i < ADVANCED_SERVE_VALUES; ++i)
    out[i] = 0.0f;
}

// An index outside 0..4 gives a neutral 1. Otherwise entry 0 scales entry which + 1: for
// SENSITIVITY_MOVE that is entry 1 times entry 0, 6 x 1 = 6 with the default settings.
float MatchOptions::Sensitivity(char player, int which)
{
  // The device settings hold Overall first, then the sensitivities in SENSITIVITY_* order.
  return which >= 0 && which < NUM_SENSITIVITIES ? INPUT_DEFAULT_SETTINGS[which + 1] * INPUT_DEFAULT_SETTINGS[0] : 1.0f;
}

void MatchOptions::GetUserName(char player, char* out, int size)
{
  // Cuts a name that does not fit to size - 1 characters and still terminates it.
  snprintf(out, size_t(size), "%s", player == 0 ? "Player1" : "Player2");
}

void MatchComputer::GetPersonName(int person, char* out, int size) { snprintf(out, size_t(size), "Person %d", person); }

void MatchScene::GetCameraView(int view, EngVector* eye, EngVector* target)
{
  *eye = {0.0f, -3.0f, 1.0f};
  *target = {0.0f, 0.0f, 0.0f};
}

MatchServices MatchServicesDefaults()
{
  // Static, so the pointers returned stay valid until the program ends; all contexts left at their
  // defaults share these same objects.
  static MatchOptions options;
  static MatchComputer computer;
  static MatchTimeAndInput input;
  static MatchScene scene;
  static MatchPresentation presentation;
  static MatchReplay replay;
  static MatchNetwork network;
  static MatchCompetitions competitions;
  return {&options, &computer, &input, &scene, &presentation, &replay, &network, &competitions};
}

void MatchServicesInstall(MatchContext* game, const MatchServices& roles)
{
  MatchServices& s = game->services;
  // Generic because each role has its own pointer type. Only the pointer is copied, so an
  // installed role must outlive its use by the context.
  auto take = [](auto*& mine, auto* given) {
    if (given)
      mine = given;
  };
  take(s.options, roles.options);
  take(s.computer, roles.computer);
  take(s.input, roles.input);
  take(s.scene, roles.scene);
  take(s.presentation, roles.presentation);
  take(s.replay, roles.replay);
  take(s.network, roles.network);
  take(s.competitions, roles.competitions);
}

// Only repoints the context; roles installed before are not deleted.
void MatchServicesReset(MatchContext* game) { game->services = MatchServicesDefaults(); }

const MatchServices* MatchServicesOf(const MatchContext* game)
{
  // Static because its address is handed out.
  static const MatchServices none = MatchServicesDefaults();
  return game ? &game->services : &none;
}

bool MatchIsPaused(const MatchContext* game)
{
  // GAME_STATE_LAST_SHOT_REPLAY does not count as paused, nor does a null context.
  return game && (game->gameState == GAME_STATE_INTRO || game->gameState == GAME_STATE_REPLAY);
}
