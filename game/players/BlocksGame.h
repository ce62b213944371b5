// BlocksGame.h - the blocks mini-game as the running game plays it (game state 8, game type 6): the
// one wall, its textures, the run's score lists and the link to the match.
//
// The wall's rules are BlocksWall's; this file feeds them from the match (where the ball met the wall,
// a lost ball, the tick), plays the sounds they ask for, keeps the scoreboard, draws the wall and ends
// the run. A run lives from the scores screen's Start button (BlocksStartGame) to BlocksGameOver. All of
// it is module state on the main thread.
//
// Losing the last ball shows the game-over text for three seconds while the game goes on ticking and
// drawing (events keep flowing); the run then ends from BlocksTick.
#pragma once

#include "BlocksWall.h"

class Game;
class BlocksScores;

constexpr double BLOCKS_GAME_OVER_SECONDS = 3.0;

bool BlocksIsSetUp();
int BlocksGetScore();
BlocksWall& BlocksGetWall();
// The game's one pair of Blocks score lists (its settings block is the options' Blocks settings).
BlocksScores& BlocksGetScores();
// The Blocks score set of a game speed (0..9): speed + 1.
unsigned BlocksScoreSet(int gameSpeed);
// Sets the lists up for the current game speed and the settings' period; false without a player.
bool BlocksCheckScoreLists(Game* game);

// Builds the block textures (a texture that cannot be made leaves its type without a picture), sets
// the run up and refreshes the scoreboard and the scene's texts.
void BlocksCreateGraphics(Game* game);
void BlocksDestroyGraphics();
// Level 0, score 0, lives 3, a new level.
void BlocksResetGame();

// The ball reached the wall (the match's ball path in state 8).
void BlocksBallHitsWall(Game* game);
// The player missed the ball: nothing outside state 8 or while the game-over wait runs.
void BlocksBallLost(Game* game);
// Each tick of state 8 while set up: sliding blocks, specials, the tick-rate settling and the end of
// the game-over wait.
void BlocksTick(Game* game);
// Whether the game-over wait runs.
bool BlocksIsGameOverWaiting();
// Draws the wall (state 8 only).
void BlocksRender(Game* game);
// Draws the wall with the device's current view: quads 1 mm in front of the plane of the net.
void BlocksRenderWall();
// Ends the run: the score into the local list, textures gone, the scene back with its screen, and the
// offer to submit a new record.
void BlocksGameOver(Game* game);
// Refreshes the score box with the score and the lives.
void BlocksUpdateScoreboard(Game* game);

// The scores screen's Start button and main-menu button.
void BlocksStartGame();
void BlocksBackToMainMenu();
// The scores screen lets go of its lists (before they are destroyed).
void BlocksScreenRelease();
