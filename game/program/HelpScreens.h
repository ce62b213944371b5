// HelpScreens.h - the help menu ('HELP'), the credits ('HCRE') and the shot examples ('HSHT'): a chosen
// shot played again and again in slow motion in the 3-D scene, the bat turning into the stroke and the
// camera set for the shot.
//
// The shot examples keep their own state for the program's run: when the next repetition starts (0 while
// a shot flies) and the game's hold flag as it was when the examples opened. The match's ball path and
// hold flag are put back when the player leaves. Main thread only.
#pragma once

#include "Camera.h"
#include "HelpCollectionController.h"
#include "HelpCreditsCollectionController.h"
#include "HelpShotsCollectionController.h"

constexpr int HELP_NUM_SHOTS = 32;

struct HelpShot
{
  const char* name;
  int difficulty;  // 0 easy .. 3 hard
  int controlMode; // the control mode shown with it
};
// A shot outside 0..31 gives shot 0.
const HelpShot& HelpGetShot(int shot);

// The motion of a shot: the bat's three angles (the first already turned into the engine's range), the
// ball's start position, velocity and spin.
struct HelpShotMotion
{
  float batAngles[3];
  EngVector position, velocity, spin;
};
const HelpShotMotion& HelpGetShotMotion(int shot);
// How many times the motion table has been converted (once per run, when the examples first open).
int HelpShotMotionConversions();

// The fixed camera of a shot's group.
_CameraFixedSetting HelpShotCamera(int shot);

// One step of a bat angle toward its target by at most maxStep radians, the short way round (both
// angles are taken into (-pi, pi] first). The result is in (-pi, pi].
float HelpTurnAngle(float current, float target, float maxStep);

// The shot examples' repetition: start time of the next launch (0 while a shot flies) and the saved hold
// flag (-1 none).
double HelpShotsNextStart();
int HelpShotsSavedHold();
// The help menu's Back: back a screen, resuming a tournament game that waits.
void HelpBack();
// Leaves the shot examples: the hold flag and the match's ball path back, long trail off, back a screen.
void HelpShotsBack();
