// TournamentScreens.h - the four tournament screens: 'tSEL' (the six slots), 'tNEW' (a new tournament's
// settings), 'tMAN' (the bracket: its view, the simulated games, the trophy of a won tournament) and
// 'tUMT' (the user's next match). Their behaviour fills the layouts' slots in TournamentScreens.cpp.
//
// The bracket view shows four rows of 1, 2, 4 and 8 boxes: the levels view top to view top + 3. Its
// position (view top, view page) lives in the record, so it is saved with the tournament. The view's
// arithmetic is plain functions on the record so that it can be checked without a window.
// Main thread only.
#pragma once

#include "Tournament.h"

// What the view shows after an update: the arrows and the box of each row position.
struct TournamentView
{
  bool up, down, left, right;       // the arrows shown
  bool titleLeft, titleRight;       // the top row's side titles (after the 32-player page rule)
  int boxLevel[15];                 // Box1, Box2a..b, Box3a..d, Box4a..h: level and place
  int boxPlace[15];
};

// Pages of the view at a view top (1, 2, 4; 0 for an invalid top).
int TournamentViewPages(int viewTop);
// Moves the view to show the current pair (follow of the view update).
void TournamentViewFollow(TournamentData& record, bool levelChanged);
// Checks and caps the view position of the record, and gives what it shows.
TournamentView TournamentViewCompute(TournamentData& record);
// The view shows the current pair.
bool TournamentViewShowsCurrentPair(const TournamentData& record);
// The arrows: Up, DownLeft, DownRight, Left, Right (positions only; the caller refreshes).
void TournamentViewUp(TournamentData& record);
void TournamentViewDownLeft(TournamentData& record);
void TournamentViewDownRight(TournamentData& record);
void TournamentViewLeft(TournamentData& record);
void TournamentViewRight(TournamentData& record);

// The text colour of a box: the winner's place, the user, a computer person by state.
struct TournamentBoxColour
{
  float r, g, b;
};
TournamentBoxColour TournamentBoxColourFor(int level, const TournamentEntry& entry);
// The Start text of the user's match screen for the games played so far: sub-text g of
// "start_nth_game_strs", or "START_GAME"'s text for ten and more.
const char* TournamentStartGameText(int gamesPlayed);
// The level titles of the bracket, two lines each; level 4 follows the tournament's size.
const char* TournamentLevelTitle(int level, int line);
void TournamentSetLevel4Title(bool thirtyTwo);

// The Start button of 'tUMT' (starts, resumes or settles the user's match).
void TournamentUserMatchStartCB();
// The trophy's particle effect (created only while 'tMAN' shows a tournament the user won).
void TournamentCupEffectCreate();
void TournamentCupEffectDestroy();
void TournamentCupEffectRender();
bool TournamentCupEffectRunning();
// The graphics objects were made again: the effect comes back while the bracket shows a won tournament.
void TournamentGraphicsCreated();
void TournamentMainShowCup();
