// DisksRules.h - the scoring of the disks mini-game: the disk options, the score sets, the hit factor
// and the awards with their extra lives. Pure rules; the Disks object feeds them from the match.
#pragma once

constexpr int DISKS_NUM_OPTIONS = 4;
constexpr float DISKS_TABLE_WIDTH = 1.525f;
constexpr float DISKS_TABLE_LENGTH = 2.74f;
constexpr float DISKS_BALL_RADIUS = 0.019f;

// Sounds of the disks game.
enum
{
  DISKS_SOUND_NEXT_DISK = 24,
  DISKS_SOUND_NEXT_OPPONENT = 26,
  DISKS_SOUND_LIFE_LOST = 27,
  DISKS_SOUND_FIRST_HIT = 28,
  DISKS_SOUND_EXTRA_LIFE = 31,
};

struct DisksOption
{
  float radius;       // m
  float timerSpeed;
  float pointsFactor;
  int setAdds;
};
// The option's row; an option outside 0..3 gives row 0.
const DisksOption& DisksGetOption(int option);

// The score set: 1000 / 1500 / 2000 by control mode (<= 0, 1, > 1), + 50 x option, + game speed.
unsigned DisksGetScoreSet(int controlMode, int diskOption, int gameSpeed);
// 5 for a difficulty of 0.66 or more, 4 for 0.33 or more, else 3.
int DisksPerOpponent(float difficulty);
// 1 at the rim, 1.5 in the centre; a strike from behind the end line (strikeY - 1.37 = h > 0) multiplies
// by 1 + min(1, h / 5.48).
float DisksHitFactor(float distance, float radius, float strikeY);

// What goes into an award besides the points.
struct DisksAward
{
  int points = 0;
  float multiplier = 1.0f;
  bool shotBonus = false;
  int lastShotType = 0;        // 1 adds 25, 2 adds 10
  float forceFieldValue = 0;   // of the last shot
  int forceFieldOption = 0;    // the player's: 0 off, 1 small, 2 big
  int opponentPerson = 1;      // the computer person's number
  float opponentDifficulty = 0;
  int diskOption = 0;
};
// The points an award gives: a multiple of 5 (halves away from zero).
int DisksAwardPoints(const DisksAward& award);

// Score, lives and the extra-life mark of a run.
struct DisksScore
{
  int score = 0;
  int lives = 3;
  int extraLifeMark = 0;
  // Adds points (not below 0); true when the award brought an extra life (one per award).
  bool Add(int points);
};
