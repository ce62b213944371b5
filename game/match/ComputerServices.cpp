// ComputerServices.cpp - the match's computer role answered by the computer opponent, the control
// modes and the simulated matches.
#include "ComputerServices.h"

#include "ComputerBat.h"
#include "ComputerData.h"
#include "ComputerShots.h"
#include "ControlModes.h"
#include "EngMemory.h"
#include "SimulatedMatch.h"

namespace
{
// The replay rating's idea of a hard shot: an accuracy record of a plain player.
const PersonAcc RATING_ACCURACY = {0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, {0.4f, 0.7f, 1.0f}};
}  // namespace

ComputerServices* ComputerServicesOf(const MatchContext* game)
{
  // One instance is shared by every caller that finds no match; its game stays null unless someone
  // installs it, so callers can ask its virtual questions without a null check and get speed
  // setting 2 and no progress display.
  static ComputerServices none;
  // The cast also gives null for a computer role of another class, so that case ends at the same
  // defaults as a null context.
  ComputerServices* services = game ? dynamic_cast<ComputerServices*>(game->services.computer) : nullptr;
  return services ? services : &none;
}

void ComputerServices::Install(MatchContext* context)
{
  // Set first because the hooks below hand this pointer on; before Install they would pass null.
  game = context;
  MatchServices roles;
  // The context is given this object's bare address, so the object must outlive its use there.
  roles.computer = this;
  MatchServicesInstall(context, roles);
}

void ComputerServices::GetPersonName(int person, char* out, int size)
{
  // Tested before the cast: a size of -1 would turn into a huge unsigned length. With no room, out
  // stays untouched.
  if (size > 0)
    EngSafeStrcpy(out, PeopleGet(person).name, unsigned(size));
}

// The leading :: is needed here and below, as the member's own name hides the free function.
bool ComputerServices::ControlModeIsUserMoved(char bat) { return ::ControlModeIsUserMoved(game, bat); }
bool ComputerServices::ControlModeIsAtReadyPos(char bat) { return ::ControlModeIsAtReadyPos(game, bat); }
void ComputerServices::ControlModeAutoMoveToReadyPos(char bat) { ::ControlModeAutoMoveToReadyPos(game, bat); }
bool ComputerServices::ControlModeAutoMoveUpdate(char bat, char swing, float speed)
{
  return ::ControlModeAutoMoveUpdate(game, bat, swing, speed);
}
void ComputerServices::ControlModeAutoMoveStart() { ::ControlModeAutoMoveStart(game); }
void ComputerServices::ControlModeAutoMoveResetAll() { ::ControlModeAutoMoveResetAll(game); }

void ComputerServices::ComputerTick() { ::ComputerTick(game); }
void ComputerServices::ComputerMoveBat(char bat) { ::ComputerMoveBat(game, bat); }
char ComputerServices::ComputerServeTick(char bat) { return ::ComputerServeTick(game, bat); }
void ComputerServices::ComputerRallyTick(char bat) { ::ComputerRallyTick(game, bat); }
void ComputerServices::ComputerResetForPoint(char drawMoveWait) { ::ComputerResetForPoint(game, drawMoveWait); }
void ComputerServices::ComputerTakeShot(char bat, float edgeAmount) { ::ComputerTakeShot(game, bat, edgeAmount); }
// The receiver starts for the ball after its wait.
void ComputerServices::ComputerPrepareReturn(char bat) { ::ComputerSetMoveWait(game, bat, 0, 0); }

float ComputerServices::ShotAccuracy(const EngVector& batPosition, float bounceX, float bounceY, int shotType)
{
  // The kind factor is entry x 0.5 + 0.5: type 1 gives 0.7, type 2 gives 0.85, types 3 and 0 give
  // 1.
  return ComputerGPlayGetShotAccuracy(&RATING_ACCURACY, &batPosition, bounceX, bounceY, char(shotType));
}

void ComputerServices::SimulationPointWon(char winner) { SimulateShowProgress(game); }
void ComputerServices::SimulationGameWon(char winner) { SimulateGameWon(); }
