// MatchStep.h - what one tick does in a match, and the match's set-up: the first server, the reset of
// the game variables and the shot state, the players' names and kinds, and the small helpers that
// record who serves and who hit last.
//
// These are the game's own operations on its match records (the MatchContext the game holds); the game
// object's methods of the same names (without the "Game" prefix) call them with its context. Each tick
// of game states 2 and 7 runs GameMatchStep; states 8, 9 and 10 run GameSinglePlayerStep. Main thread only.
#pragma once

#include "MatchContext.h"

// Person numbers of the bat objects' kinds: 0 and 1 human players, 2..32 computer persons.
constexpr int FIRST_COMPUTER_PERSON = 2;
constexpr int LAST_PERSON = 32;
// Player names in the match info: 15 characters and the terminator.
constexpr int MATCH_PLAYER_NAME_SIZE = 15;

// ---- Ticks -----------------------------------------------------------------------------------------
// One tick of states 2 and 7: the ball on its path, the computer's thinking, then for player 0 and
// player 1 the serve or the rally (bat movement, serve, bat-ball collision); the countdown runs down.
void GameMatchStep(MatchContext* game);
// One tick of states 8, 9 and 10: player 0 alone.
void GameSinglePlayerStep(MatchContext* game);

// ---- Set-up ----------------------------------------------------------------------------------------
// Resets the match state for a new match and chooses the first server.
void GameInitVariables(MatchContext* game);
// Prepares a match: match info, variables, players, Play's match state, texts and automatic movement.
void GameSetupNewMatch(MatchContext* game);
// Computer flags and names of both players from the bat objects' kinds.
void GameSetupPlayersForMatch(MatchContext* game);
// A player's name into out (at least MATCH_PLAYER_NAME_SIZE + 1 characters): a human's user name, a
// computer person's name, "Undefined" for a kind above 32.
void GameGetPlayerName(MatchContext* game, char player, char* out);
// Clears the won-sequence counters, the winner, the watching flag and the camera override; with names
// the player names become "Player1" and "Player2".
void GameResetMatchInfo(MatchContext* game, char names);
// Every field of the shot state 0, its two positions unset (z = -9999).
void GameResetShotState(MatchContext* game);

// ---- Hitters ---------------------------------------------------------------------------------------
// server = next hitter = player; last hitter = the other.
void GameSetServer(MatchContext* game, char player);
// The player has just hit the ball: last toucher = last hitter = player, next hitter = the other.
void GameSetHitter(MatchContext* game, char player);
bool GameIsNextHitter(const MatchContext* game, char player);
// True in state 2 when both players are computers, and in states 4 and 7; also stored in the match info.
bool GameIsWatchingOnly(MatchContext* game);

// ---- Time base -------------------------------------------------------------------------------------
// False in a rally, and in the serve phase once the server's serve has reached its toss (stage 3 for
// a human, 4 for a computer); true otherwise.
bool GameCanSettleTickRate(const MatchContext* game);
// n half seconds of game time in ticks (truncated): n x tick rate x 0.5 / game speed.
unsigned GameGetTicksForHalfSeconds(const MatchContext* game, int n);

// ---- Sounds ----------------------------------------------------------------------------------------
// The sounds of a player's bat hit: force field, then the bat sound of the shot's style or the edge.
void GamePlayBatSounds(MatchContext* game, char player);
// A sound bank slot played at the ball.
void GamePlayPositionedSound(MatchContext* game, int slot);
// One of the table sounds 0..6 at random, at the ball.
void GamePlayRandomBallSound(MatchContext* game);
