// IntroTypes.h - how the intro scene is entered and left (Intro::Start, Intro::End) and the range of the
// computer persons: the numbers the league, the tournament, the mini-games and the replay screens hand
// the intro through their scene (PlayersScene).
#pragma once

// How the scene is entered (Intro::Start).
enum _IntroStartType
{
  INTRO_START_USER_SCREENS = 0,
  INTRO_START_PAUSE = 1,
  INTRO_START_NETWORK_PAUSE = 2,
  INTRO_START_LEAGUE_PAUSE = 3,
  INTRO_START_TOURNAMENT_PAUSE = 4,
  INTRO_START_GAME_OVER = 5,
  INTRO_START_GAME_OVER_TWO = 6,
  INTRO_START_NETWORK_GAME_OVER = 7,
  INTRO_START_LEAGUE_GAME_OVER = 8,
  INTRO_START_TOURNAMENT_GAME_OVER = 9,
  INTRO_START_DEMO = 10,
  INTRO_START_DISKS = 11,
  INTRO_START_IDLE_DEMO = 12,
  INTRO_START_REPLAYS = 13,
  INTRO_START_REPLAY_GAME_OVER = 14,
  INTRO_START_TOURNAMENT_MATCH = 15,
  INTRO_START_LEAGUE_MATCH = 16,
  INTRO_START_BLOCKS_ENDED = 17,    // Blocks or practice left with Escape (Blocks' screen once it is set up)
  INTRO_START_PRACTICE_ENDED = 18,  // practice left with Escape
  INTRO_START_BLOCKS = 19,
  INTRO_START_MAIN = 20,
  INTRO_START_LAST = 20,
};

// How play is entered (Intro::End).
enum _IntroEndType
{
  INTRO_END_SINGLE = 1,
  INTRO_END_TWO_PLAYERS = 2,
  INTRO_END_NETWORK = 3,
  INTRO_END_DISKS = 4,
  INTRO_END_LEAGUE = 5,
  INTRO_END_LEAGUE_RESUME = 6,
  INTRO_END_TOURNAMENT = 7,
  INTRO_END_TOURNAMENT_RESUME = 8,
  INTRO_END_DEMO = 9,
  INTRO_END_IDLE_DEMO = 10,
  INTRO_END_RESUME = 11,
  INTRO_END_NETWORK_RESUME = 12,
  INTRO_END_REPLAY_LAST_SHOT = 13,
  INTRO_END_REPLAY_VIEWER = 14,
  INTRO_END_REPLAY_GAME_OVER = 15,
  INTRO_END_KEEP_16 = 16,
  INTRO_END_KEEP_17 = 17,
  INTRO_END_BLOCKS = 18,
  INTRO_END_BALL_MACHINE = 19,
};

// The computer persons (0 and 1 are the human players).
constexpr int INTRO_FIRST_PERSON = 2;
constexpr int INTRO_LAST_PERSON = 32;
