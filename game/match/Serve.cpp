// Serve.cpp - a human server's serve, one tick at a time, and the bats' places between points.
//
// Serve stages (the shot state's serve stage of the server):
//   0 ready    the bat at the serve height, the ball placed on it; on to 1 once the bat is the
//              player's to move or has reached its ready place
//   1 waiting  the ball circles on the bat until a shot button is held
//   2 toss     the bat rises to the toss height with the ball on it; there the ball is tossed (a toss path)
//   3 strike   the bat follows the ball; when the falling ball reaches the bat's height it is struck
#include "Play.h"

#include "EngBlend.h"
#include "EngDebug.h"
#include "MatchServices.h"
#include "MatchStep.h"

bool Play::ServeTick(char player)
{
  if (player != 0 && player != 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  MatchContext& g = *game;
  const MatchServices* services = MatchServicesOf(game);
  const int p = player;
  Object& bat = g.objects[p];
  Object* ball = g.Ball();
  char& stage = g.shot.serveStage[p];

  switch (stage)
  {
    case SERVE_STAGE_READY:
      bat.position.z = BAT_SERVE_HEIGHT;
      ball->velocity = {};
      ObjectRandomiseSpinAngles(ball);
      AddPower(player, 0.0f, 0.0f);
      ObjectPlaceForServe(ball, &bat);
      if (services->computer->ControlModeIsUserMoved(player) || services->computer->ControlModeIsAtReadyPos(player))
        stage = SERVE_STAGE_WAITING;
      return false;

    case SERVE_STAGE_WAITING:
      ObjectHoverBeforeServe(game, ball, &bat);
      if (g.shot.pressed[p])
        stage = SERVE_STAGE_TOSS;
      else
        g.vars.shotType[p] = SHOT_TYPE_NORMAL;
      return false;

    case SERVE_STAGE_TOSS:
    {
      float height = BAT_SERVE_HEIGHT;
      if (services->options->AdvancedServesOn(player))
      {
        float serve[ADVANCED_SERVE_VALUES];
        services->options->AdvancedServe(player, g.vars.shotType[p], serve);
        height = -serve[1];
      }
      const bool arrived = EngMiscMoveFloatTowards(&bat.position.z, height, BAT_TOSS_RISE_SPEED * g.tickTime);
      ObjectPlaceForServe(ball, &bat);
      if (arrived)
      {
        stage = SERVE_STAGE_STRIKE;
        const int held = g.shot.pressed[p];
        const float toss = g.physics.tossSpeed[held >= 0 && held < NUM_SHOT_TYPES ? held : 0];
        ball->velocity = {0.0f, 0.0f, toss};
        ball->spin = {};
        BallPathSet(ball, BALL_PATH_TOSS, player);
      }
      return false;
    }

    case SERVE_STAGE_STRIKE:
      if (ball->velocity.z >= 0.0f || ball->position.z > bat.position.z)
      {
        // The bat stays one ball radius behind the ball.
        bat.position.y = ball->position.y + (bat.position.y > 0.0f ? BALL_RADIUS : -BALL_RADIUS);
        return false;
      }
      HitBall(player, 1, 0.0f);
      GameSetHitter(game, player);
      stage = SERVE_STAGE_READY;
      AddPower(player, 0.0f, 0.0f);
      services->computer->ControlModeAutoMoveStart();
      return true;

    default:
      DebugGameError(g.logId, ENG_FN, "Bad serve stage %d", stage);
      stage = SERVE_STAGE_READY;
      return false;
  }
}

void Play::PlaceBatsForServe(char which, char ready)
{
  for (int p = 0; p < 2; ++p)
  {
    if (which != 2 && which != p)
      continue;
    Object& bat = game->objects[p];
    if (!game->vars.computer[p])
      bat.position.x = 0.0f;
    if (ready)
      bat.position.y = (p == 0 ? -1.0f : 1.0f) * (TABLE_HALF_LENGTH + BAT_READY_BEHIND_END);
    bat.position.z = BAT_PLAY_HEIGHT;
  }
}
