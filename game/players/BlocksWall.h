// BlocksWall.h - the wall of the blocks mini-game: levels, hits, points, lives and the specials.
//
// The wall stands in the plane of the net; a cell's x runs across the table and its z is the height.
// The wall knows nothing of the match: the match tells it where the ball met the wall, that a ball was
// lost and how far the game has ticked, and reads back the score, the lives and the sounds to play.
// Random draws come from the engine's generator (EngMiscRand), so a seeded run is repeatable.
#pragma once

#include <vector>

constexpr int BLOCKS_MAX_ROWS = 6;
constexpr int BLOCKS_MAX_COLUMNS = 20;
constexpr int BLOCKS_NUM_TABLE_LEVELS = 40;
constexpr float BLOCKS_HALF_TABLE_WIDTH = 0.7625f;
constexpr float BLOCKS_HALF_TABLE_LENGTH = 1.37f;

enum BlocksType
{
  BLOCKS_TYPE_PLAIN = 0,
  BLOCKS_TYPE_TWO_HITS = 1,
  BLOCKS_TYPE_THREE_HITS = 2,
  BLOCKS_TYPE_STOPPER = 3,
  BLOCKS_TYPE_BONUS = 4,
  BLOCKS_TYPE_LIFE = 5,
  BLOCKS_NUM_TYPES = 6,
};
constexpr int BLOCKS_NUM_VARIANTS = 4;

// Sounds the wall asks for.
enum
{
  BLOCKS_SOUND_STOPPER = 25,
  BLOCKS_SOUND_LOST = 27,
  BLOCKS_SOUND_REMOVED = 29,
  BLOCKS_SOUND_CRACKED = 30,
  BLOCKS_SOUND_EXTRA_LIFE = 31,
  BLOCKS_SOUND_BONUS = 32,
};

struct BlocksCell
{
  float x = 0.0f, y = 0.0f, z = 0.0f;
  unsigned char present = 0;
  signed char type = 0;
  unsigned char slide = 0;   // 0 still, 1 sliding to +x, 255 sliding to -x
  int specialTimer = 0;
  unsigned char variant = 0;
};

// What one ball at the wall did.
struct BlocksHitResult
{
  int row = -1, column = -1;  // the cell hit; -1 none
  char stopper = 0;           // the ball is stopped: put it on the player's side at -halfHeight, speed 0.2 back
  char cleared = 0;           // the wall was cleared and the next level laid out
  char extraLife = 0;
};

class BlocksWall
{
public:
  // Rows and columns of a level (0-based); 6 x 20 from the table's end on.
  static void GetLevelSize(int level, int* rows, int* columns);

  // Level 0, score 0, lives 3, extra-life mark 0, a new level.
  void Reset();
  void NewLevel();

  // The ball met the wall at (x, z). forceFieldValue: the match's value for the last shot; forceFieldOption:
  // the player's force-field option (0 off, 1 small, 2 big).
  BlocksHitResult BallHitsWall(float x, float z, float forceFieldValue, int forceFieldOption);
  // The player missed: stoppers turn plain, one life less. True when that was the last life.
  bool BallLost();
  // Awards p points with the force-field penalty and the run bonus.
  void AddPoints(int points, float forceFieldValue, int forceFieldOption);
  // The first present cell containing (x, z), or false.
  bool FindHitCell(float x, float z, int* row, int* column) const;
  // Blocks slide into gaps by 0.2 x dt.
  void SlideBlocks(float dt);
  // One step of the special blocks (the caller keeps its timing). rally: phase 2. ballTowardsPlayer and
  // ballAlong: the ball's speed sign and coordinate along the table.
  void SpecialsStep(bool rally, bool ballTowardsPlayer, float ballAlong);

  int GetScore() const { return score; }
  int GetLives() const { return lives; }
  int GetLevel() const { return level; }
  int GetRunBonus() const { return runBonus; }
  int GetRows() const { return rows; }
  int GetColumns() const { return columns; }
  float GetHalfWidth() const { return halfWidth; }
  float GetHalfHeight() const { return halfHeight; }
  int GetNumPresent() const;
  int GetWallHitCountdown() const { return wallHitCountdown; }
  void SetWallHitCountdown(int value) { wallHitCountdown = value; }
  BlocksCell& Cell(int row, int column) { return cells[row][column]; }
  const BlocksCell& Cell(int row, int column) const { return cells[row][column]; }
  // Sounds asked for since the last call, in order.
  std::vector<int> TakeSounds();

  // Test hooks.
  void SetScore(int value) { score = value; }
  void SetLives(int value) { lives = value; }
  void GoToLevel(int value)
  {
    level = value;
    NewLevel();
  }

private:
  void CheckExtraLife(BlocksHitResult* result);
  bool HasRoom(int row, int column, int direction, float step) const;

  int wallHitCountdown = 0;
  int level = 0;
  BlocksCell cells[BLOCKS_MAX_ROWS][BLOCKS_MAX_COLUMNS];
  int rows = 0, columns = 0;
  float halfWidth = 0.0f, halfHeight = 0.0f;
  int score = 0, lives = 3, extraLifeMark = 0, runBonus = 0;
  std::vector<int> sounds;
};
