// BlocksWall.cpp - levels, hit search, awards and the moving and special blocks of the blocks wall.
#include "BlocksWall.h"

#include <algorithm>
#include <cmath>

#include "EngMath.h"
#include "EngRandom.h"

namespace
{
// Rows x columns of levels 1 to 40.
constexpr unsigned char kLevels[BLOCKS_NUM_TABLE_LEVELS][2] = {
    {2, 2}, {1, 4}, {2, 3}, {3, 2}, {2, 4}, {3, 3}, {2, 5}, {2, 6}, {3, 4}, {3, 5},
    {4, 4}, {2, 8}, {3, 6}, {2, 10}, {4, 5}, {5, 4}, {3, 7}, {4, 6}, {5, 5}, {4, 7},
    {3, 10}, {5, 6}, {4, 7}, {5, 7}, {3, 12}, {6, 6}, {5, 8}, {4, 10}, {6, 7}, {4, 12},
    {6, 8}, {5, 10}, {6, 9}, {4, 15}, {5, 12}, {4, 20}, {6, 12}, {5, 15}, {6, 16}, {5, 20},
};

// Points and sound of a hit by type; the rest is handled in BallHitsWall.
struct TypeAction
{
  // Zero means AddPoints is not called at all, so a stopper or an extra-life block neither pays
  // nor raises the run bonus.
  int points;
  int sound;
};
// Indexed by BlocksType, so the rows must stay in the order of that enum.
constexpr TypeAction kTypeActions[BLOCKS_NUM_TYPES] = {
    {50, BLOCKS_SOUND_REMOVED}, {25, BLOCKS_SOUND_CRACKED}, {25, BLOCKS_SOUND_CRACKED},
    {0, BLOCKS_SOUND_STOPPER},  {2000, BLOCKS_SOUND_BONUS}, {0, BLOCKS_SOUND_EXTRA_LIFE},
};

// The upper bound is not drawn: RandBetween(5, 14) gives 5 to 13. An empty range gives low and
// uses up no random draw.
int RandBetween(int low, int high)
{
  return high > low ? low + EngMiscRand() % (high - low) : low;
}
}  // namespace

void BlocksWall::GetLevelSize(int lvl, int* r, int* c)
{
  if (lvl >= 0 && lvl < BLOCKS_NUM_TABLE_LEVELS)
  {
    *r = kLevels[lvl][0];
    *c = kLevels[lvl][1];
  }
  else
  {
    *r = BLOCKS_MAX_ROWS;
    *c = BLOCKS_MAX_COLUMNS;
  }
}

// The run bonus is not listed here because NewLevel clears it.
void BlocksWall::Reset()
{
  level = 0;
  score = 0;
  lives = 3;
  extraLifeMark = 0;
  wallHitCountdown = 0;
  NewLevel();
}

// Lays out the wall for the current level and leaves score and lives alone, so BallHitsWall can
// call it in the middle of a run.
void BlocksWall::NewLevel()
{
  // Clears the full 6 x 20 array and not just the level's part, so nothing of a larger earlier
  // wall stays behind.
  for (auto& row : cells)
    for (auto& cell : row)
    {
      cell = BlocksCell{};
      cell.variant = (unsigned char)(EngMiscRand() % BLOCKS_NUM_VARIANTS);
    }
  GetLevelSize(level, &rows, &columns);
  halfWidth = BLOCKS_HALF_TABLE_WIDTH / float(columns);
  // The wall keeps one total height and its blocks shrink as rows are added. Level 0 has 2 x 2
  // blocks with half sizes 0.38125 and 0.1096.
  halfHeight = BLOCKS_HALF_TABLE_LENGTH * 0.16f / float(rows);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++)
    {
      BlocksCell& cell = cells[i][j];
      // The columns fill the table from edge to edge: on level 0 the centres are at -0.38125 and
      // 0.38125. The lowest row is centred at z = 2 x halfHeight, which leaves a gap of one
      // halfHeight below it.
      cell.x = float(2 * j + 1) * halfWidth - BLOCKS_HALF_TABLE_WIDTH;
      cell.z = float(2 * (i + 1)) * halfHeight;
      cell.present = 1;
    }
  const int n = rows * columns;
  // n / 3 plain cells take two hits, then n / 6 more take three; a draw on a cell already changed is
  // drawn again (there are always enough plain cells: n / 3 + n / 6 <= n / 2).
  const struct
  {
    // A 2 x 2 wall gets one two-hit block and no three-hit block; a 6 x 20 wall gets 40 and 20,
    // leaving 60 plain.
    int count;
    signed char type;
  } upgrades[] = {{n / 3, BLOCKS_TYPE_TWO_HITS}, {n / 6, BLOCKS_TYPE_THREE_HITS}};
  for (const auto& up : upgrades)
    for (int k = 0; k < up.count;)
    {
      BlocksCell& cell = cells[EngMiscRand() % rows][EngMiscRand() % columns];
      if (cell.type != BLOCKS_TYPE_PLAIN)
        continue;
      cell.type = up.type;
      k++;
    }
  runBonus = 0;
}

int BlocksWall::GetNumPresent() const
{
  int n = 0;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++)
      n += cells[i][j].present ? 1 : 0;
  return n;
}

bool BlocksWall::FindHitCell(float x, float z, int* row, int* column) const
{
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++)
    {
      const BlocksCell& c = cells[i][j];
      // The lower bounds are inclusive and the upper ones exclusive, so a ball exactly on the
      // border of two touching blocks belongs to one of them. The block's current x is used, so
      // sliding blocks are hit where they are now.
      if (c.present && x >= c.x - halfWidth && x < c.x + halfWidth && z >= c.z - halfHeight && z < c.z + halfHeight)
      {
        *row = i;
        *column = j;
        return true;
      }
    }
  return false;
}

void BlocksWall::AddPoints(int points, float v, int forceFieldOption)
{
  // A positive value costs up to a quarter of the points, and half of that unless the option is 2.
  // With v = 1, 50 points become 38 for option 2 and 44 for the others.
  if (v > 0.0f)
  {
    if (forceFieldOption != 2)
      v *= 0.5f;
    v = std::clamp(v, 0.0f, 1.0f);
    points = int(std::lround((1.0f - v * 0.25f) * float(points)));
  }
  // The bonus is added before it grows, so three plain blocks in a row without a penalty pay 50,
  // 75 and 100.
  score += points + runBonus;
  runBonus += 25;
}

void BlocksWall::CheckExtraLife(BlocksHitResult* result)
{
  // Grants one life per call. The mark only moves up within a run, so points lost and won back
  // across the same 10000 do not pay twice.
  if (score >= extraLifeMark + 10000)
  {
    extraLifeMark += 10000;
    sounds.push_back(BLOCKS_SOUND_EXTRA_LIFE);
    lives++;
    result->extraLife = 1;
  }
}

BlocksHitResult BlocksWall::BallHitsWall(float x, float z, float forceFieldValue, int forceFieldOption)
{
  BlocksHitResult result;
  int r, c;
  if (!FindHitCell(x, z, &r, &c))
  {
    // The ball crossed the plane where no block stands: the run of hits ends and 75 points go, but
    // the score stays at zero or above.
    runBonus = 0;
    score = std::max(0, score - 75);
    wallHitCountdown = 4;
    return result;
  }
  result.row = r;
  result.column = c;
  BlocksCell& cell = cells[r][c];
  if (cell.type >= 0 && cell.type < BLOCKS_NUM_TYPES)
  {
    const TypeAction& act = kTypeActions[int(cell.type)];
    sounds.push_back(act.sound);
    if (act.points > 0)
      AddPoints(act.points, forceFieldValue, forceFieldOption);
    switch (cell.type)
    {
      // Counts down through the enum: three hits becomes two, two becomes plain. The block stays
      // present until it is hit as a plain one.
      case BLOCKS_TYPE_TWO_HITS:
      case BLOCKS_TYPE_THREE_HITS: cell.type--; break;
      case BLOCKS_TYPE_STOPPER: result.stopper = 1; cell.present = 0; break;
      case BLOCKS_TYPE_LIFE: lives++; cell.present = 0; break;
      default: cell.present = 0; break;
    }
  }
  wallHitCountdown = 4;
  // Comes before the clearing bonus, so a mark passed by those 1000 points is noticed at the next
  // block hit.
  CheckExtraLife(&result);
  if (GetNumPresent() == 0)
  {
    score += 1000;
    level++;
    // Overwrites the cells, so the reference to the hit cell no longer describes that block. The
    // result keeps its old row and column.
    NewLevel();
    wallHitCountdown = 12;
    result.cleared = 1;
  }
  return result;
}

bool BlocksWall::BallLost()
{
  sounds.push_back(BLOCKS_SOUND_LOST);
  for (auto& row : cells)
    for (auto& cell : row)
      if (cell.type == BLOCKS_TYPE_STOPPER)
      {
        cell.type = BLOCKS_TYPE_PLAIN;
        cell.specialTimer = 0;
      }
  if (lives > 0)
    lives--;
  return lives <= 0;
}

// Tests one step s against the table's edge and the present blocks on that side of the row. On a
// full level 0 wall the left block already sits at its limit of -0.38125, so nothing moves until a
// gap opens.
bool BlocksWall::HasRoom(int i, int j, int dir, float s) const
{
  const BlocksCell& c = cells[i][j];
  if (dir < 0)
  {
    if (c.x - s < -BLOCKS_HALF_TABLE_WIDTH + halfWidth)
      return false;
    for (int k = 0; k < j; k++)
      if (cells[i][k].present && cells[i][k].x + halfWidth >= c.x - s - halfWidth)
        return false;
  }
  else
  {
    if (c.x + s > BLOCKS_HALF_TABLE_WIDTH - halfWidth)
      return false;
    for (int k = j + 1; k < columns; k++)
      if (cells[i][k].present && cells[i][k].x - halfWidth <= c.x + s + halfWidth)
        return false;
  }
  return true;
}

void BlocksWall::SlideBlocks(float dt)
{
  const float s = 0.2f * dt;
  if (s <= 0.0f)
    return;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++)
    {
      BlocksCell& c = cells[i][j];
      if (!c.present)
        continue;
      // Both sides are tested before the block moves. Blocks move in place, so later ones in the
      // row see the new positions of those before them.
      const bool left = HasRoom(i, j, -1, s), right = HasRoom(i, j, 1, s);
      // A moving block keeps its direction until it is obstructed, then turns round, or stops when
      // it is shut in on both sides.
      if (c.slide == 1 && !right)
        c.slide = left ? 255 : 0;
      else if (c.slide == 255 && !left)
        c.slide = right ? 1 : 0;
      else if (c.slide == 0)
      {
        if (left && right)
          c.slide = EngMiscRandSign() > 0 ? 1 : 255;
        else if (left)
          c.slide = 255;
        else if (right)
          c.slide = 1;
      }
      if (c.slide == 1)
        c.x += s;
      else if (c.slide == 255)
        c.x -= s;
    }
}

void BlocksWall::SpecialsStep(bool rally, bool ballTowardsPlayer, float ballAlong)
{
  int stoppers = 0;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++)
    {
      BlocksCell& c = cells[i][j];
      if (!c.present)
        continue;
      if (c.type >= BLOCKS_TYPE_STOPPER && c.type <= BLOCKS_TYPE_LIFE)
      {
        // The timer counts calls of this method, not seconds: a block given 3 turns plain again in
        // the third step after the one that made it.
        if (--c.specialTimer <= 0)
        {
          c.type = BLOCKS_TYPE_PLAIN;
          c.specialTimer = 0;
        }
        continue;
      }
      if (!rally || c.type != BLOCKS_TYPE_PLAIN)
        continue;
      // Three draws are made for each plain block whatever comes of them, which keeps the random
      // sequence of a seeded run in step. Bonus is tested first, then life, then stopper.
      const int a = EngMiscRand() % 200, b = EngMiscRand() % 600, d = EngMiscRand() % 15;
      if (a == 0)
      {
        c.type = BLOCKS_TYPE_BONUS;
        c.specialTimer = RandBetween(5, 14);
      }
      else if (b == 0)
      {
        c.type = BLOCKS_TYPE_LIFE;
        c.specialTimer = RandBetween(4, 6);
      }
      else if (d == 0 && ballTowardsPlayer && ballAlong > -0.685f && stoppers < 2)
      {
        c.type = BLOCKS_TYPE_STOPPER;
        c.specialTimer = RandBetween(3, 6);
        stoppers++;
      }
    }
}

std::vector<int> BlocksWall::TakeSounds()
{
  // The swap empties the wall's queue, so each sound is handed out once.
  std::vector<int> out;
  out.swap(sounds);
  return out;
}
