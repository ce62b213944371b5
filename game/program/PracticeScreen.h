// PracticeScreen.h - the practice set-up screen ('PRAC'): where the ball machine aims, the spins it puts
// on, the box its head moves in, its speed and which shots it plays, kept in player 1's options; and the
// way into shot practice or solo play.
//
// The screen's window has no controller: every control calls its own plain callback. Every way off the
// screen first stores the controls into the options. Main thread only.
#pragma once

#include "PracticeCollectionController.h"

struct PlayerOptions;

// The seven pairs of minimum and maximum bars, in the order target width, target length, top/back spin,
// left/right spin, robot x, robot y, robot height.
constexpr int PRACTICE_BAR_PAIRS = 7;

struct PracticeBarPair
{
  PracticeW minBar, maxBar;
  float lo, hi;          // the bars' range
  float big, small;      // steps; 0: a tenth and a hundredth of the range
  float* (*field)(PlayerOptions* options, int which);  // which 0: the minimum, 1: the maximum
};
const PracticeBarPair& PracticeGetBarPair(int pair);

// The robot speed bar runs 0.1 (slow) to 1.5 (fast); the options keep 1.6 minus the bar.
float PracticeRobotSpeedStored(float bar);
float PracticeRobotSpeedBar(float stored);

// The value the other bar of a pair takes after one was moved: a minimum above its maximum drags the
// maximum up, a maximum below its minimum drags the minimum down; otherwise the other stays.
float PracticeFollowBar(bool movedMinimum, float moved, float other);

// Every control of the screen into player 1's options (nothing while the screen is not up).
void PracticeStoreControls();
// The options' practice values into the ball machine's settings.
void PracticeApplyOptionsToMachine(const PlayerOptions* options);
