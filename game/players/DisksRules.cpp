// DisksRules.cpp - the disks game's options, score sets, hit factor and awards.
#include "DisksRules.h"

#include <algorithm>
#include <cmath>

#include "EngDebug.h"
#include "EngMath.h"

namespace
{
// Turns a hit into points without touching the match: DisksHitFactor gives the multiplier,
// DisksAwardPoints applies the factors, and DisksScore::Add books the result. The rows run from
// the largest disk and slowest timer to the smallest and fastest.
constexpr DisksOption kOptions[DISKS_NUM_OPTIONS] = {
    {0.25f, 0.8f, 1.0f, 0},
    {0.22f, 1.05f, 1.2f, 50},
    {0.19f, 1.3f, 1.4f, 100},
    {0.16f, 1.55f, 1.6f, 150},
};
}  // namespace

const DisksOption& DisksGetOption(int option)
{
  return kOptions[option >= 0 && option < DISKS_NUM_OPTIONS ? option : 0];
}

unsigned DisksGetScoreSet(int controlMode, int diskOption, int gameSpeed)
{
  // The speed is held to 0..9 and the options lie 50 apart, so sets cannot overlap: mode 1, option
  // 2, speed 3 gives 1603.
  const unsigned base = controlMode <= 0 ? 1000u : controlMode == 1 ? 1500u : 2000u;
  return base + unsigned(DisksGetOption(diskOption).setAdds) + unsigned(std::clamp(gameSpeed, 0, 9));
}

int DisksPerOpponent(float difficulty)
{
  return difficulty >= 0.66f ? 5 : difficulty >= 0.33f ? 4 : 3;
}

float DisksHitFactor(float d, float radius, float strikeY)
{
  float m = (1.0f - std::clamp(d / radius, 0.0f, 1.0f)) * 0.5f + 1.0f;
  const float h = strikeY - 1.37f;
  if (h > 0.0f)
    m *= 1.0f + std::min(1.0f, h / 5.48f);
  return m;
}

int DisksAwardPoints(const DisksAward& a)
{
  // Example: 50 points with shot type 1 make 75, difficulty 0.5 makes 131.25, option 1 makes
  // 157.5, and rounding gives 160.
  float f = float(a.points);
  if (a.shotBonus)
  {
    static constexpr int kShotBonus[4] = {0, 25, 10, 0};
    if (a.lastShotType >= 0 && a.lastShotType < 4)
      f += float(kShotBonus[a.lastShotType]);
    else
      DebugError("DisksAwardPoints", "Bad last shot type: %d", a.lastShotType);
    if (a.forceFieldValue > 0.0f)
      f -= (a.forceFieldOption > 1 ? 50.0f : 25.0f) * a.forceFieldValue;
  }
  if (a.opponentPerson <= 32)
    f *= 1.0f + 1.5f * a.opponentDifficulty;
  if (a.diskOption >= 0 && a.diskOption < DISKS_NUM_OPTIONS)
    f *= kOptions[a.diskOption].pointsFactor;
  else
    DebugErrorCode("DisksAwardPoints", EngFourCC("UPDT"));
  if (a.multiplier > 0.0f)
    f *= a.multiplier;
  // Halves away from zero (the engine helper rounds them towards zero).
  return 5 * int(std::lround(f / 5.0f));
}

bool DisksScore::Add(int points)
{
  // The mark does not fall with the score, so crossing 10000 a second time brings no second life.
  score = std::max(0, score + points);
  if (score >= extraLifeMark + 10000)
  {
    extraLifeMark += 10000;
    lives++;
    return true;
  }
  return false;
}
