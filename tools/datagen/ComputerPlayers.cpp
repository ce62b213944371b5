// ComputerPlayers.cpp - the computer opponents' data: the people file (Data/Main/1220.dat), the returns
// grid (1221.dat), the serves grid (1222.dat), the persons' bat textures (1302..1332.dat) and the
// opponents' picture (1237..1240.dat with its frame 1232.dat).
//
// Sections
//   1. Persons: the source file and the values that climb each ladder
//   2. Returns grid: which returns the power search can play from each class of incoming ball
//   3. Serves grid
//   4. Pictures
//   5. Files: reproducible encryption, the grid cache, the generator
//
// The grids are made with the game's own power search (game/match/ComputerPowerSearch.h) on the
// game's own flight step, so every return the grid permits is one the search finds. Computing them
// takes a few seconds: the result is kept, and made again only when its recipe changes (the recipe's
// key - the class bounds, the spin table, this file's version and a fingerprint of the flight and the
// search - is stored in the grid's unread bytes).
#include "DataGen.h"

#include "BallCollisions.h"
#include "BallPath.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerShots.h"
#include "EngEncryption.h"
#include "MatchContext.h"
#include "Play.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr float HW = TABLE_HALF_WIDTH;
constexpr float HL = TABLE_HALF_LENGTH;
constexpr float R = BALL_RADIUS;

// Bump when the way the grids are made changes in a way the key below cannot see.
constexpr const char* GRID_RECIPE = "computer grids 3";

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// ================================================================================================
// 1. Persons
// ================================================================================================

struct PersonSource
{
  int number = 0;
  std::string name;
  std::string style;
  int preferredClass = -1;
  int batAngle = 0;
  EngUInt8 colour[3] = {200, 40, 40};
};

bool ReadPersonSources(const DataGenContext& ctx, std::vector<PersonSource>* out)
{
  const std::string path = ctx.sourceDir + "/tools/datagen/computer_persons.txt";
  std::ifstream in(path);
  if (!in)
  {
    fprintf(stderr, "ComputerPlayers: missing %s\n", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '|');)
      fields.push_back(f);
    PersonSource p;
    int r = 0, g = 0, b = 0;
    if (fields.size() != 6 || sscanf(fields[0].c_str(), "%d", &p.number) != 1 ||
        sscanf(fields[3].c_str(), "%d", &p.preferredClass) != 1 || sscanf(fields[4].c_str(), "%d", &p.batAngle) != 1 ||
        sscanf(fields[5].c_str(), "%d,%d,%d", &r, &g, &b) != 3 || p.number < FIRST_LADDER_FIRST ||
        p.number > SECOND_LADDER_LAST || fields[1].empty() || fields[1].size() >= 100)
    {
      fprintf(stderr, "ComputerPlayers: bad line in %s: %s\n", path.c_str(), line.c_str());
      return false;
    }
    p.name = fields[1];
    p.style = fields[2];
    p.colour[0] = EngUInt8(r);
    p.colour[1] = EngUInt8(g);
    p.colour[2] = EngUInt8(b);
    out->push_back(p);
  }
  if (out->size() != size_t(SECOND_LADDER_LAST - FIRST_LADDER_FIRST + 1))
  {
    fprintf(stderr, "ComputerPlayers: %s must list persons 2..32\n", path.c_str());
    return false;
  }
  std::sort(out->begin(), out->end(), [](const PersonSource& a, const PersonSource& b) { return a.number < b.number; });
  return true;
}

// The titles the result screens show, by level (PeopleGetLevel 0..7).
constexpr const char* TITLES[8] = {"Beginner", "Beginner", "Novice", "Club Player", "County Player",
                                   "Regional", "National", "Master"};

// The five play styles every person has; the archetype decides how often each is played.
enum
{
  STYLE_STEADY,  // no preferences: safe returns anywhere
  STYLE_WIDE,    // wide angles and long balls
  STYLE_AWAY,    // away from where the opponent stands
  STYLE_TOP,     // top spin with side spin
  STYLE_BACK,    // back spin with side spin
};

struct Archetype
{
  const char* name;
  EngInt32 chances[NUM_PLAY_STYLES];
  float flatKind[2];  // weight of the flat kind 1 at beginner and master
};
constexpr Archetype ARCHETYPES[] = {
  {"allround", {4, 2, 2, 1, 1}, {0.1f, 0.5f}}, {"attacker", {2, 3, 1, 4, 0}, {0.3f, 0.9f}},
  {"defender", {3, 1, 1, 0, 4}, {0.05f, 0.3f}}, {"spinner", {1, 1, 1, 4, 3}, {0.1f, 0.5f}},
  {"counter", {2, 1, 4, 2, 1}, {0.2f, 0.7f}},
};

const Archetype& ArchetypeOf(const std::string& name)
{
  for (const Archetype& a : ARCHETYPES)
    if (name == a.name)
      return a;
  return ARCHETYPES[0];
}

PersonPlay MakeStyle(int style, float t, const Archetype& archetype)
{
  PersonPlay p{};
  p.vision[0] = Lerp(0.05f, 0.55f, t);
  p.vision[1] = Lerp(0.35f, 0.9f, t);
  static const EngInt32 rows[NUM_PLAY_STYLES][4] = {
    {0, 0, 0, 0}, {1, 1, 0, 0}, {3, 3, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 3}};
  p.sideRow = rows[style][0];
  p.depthRow = rows[style][1];
  p.sideSpinRow = rows[style][2];
  p.topSpinRow = rows[style][3];
  const float share = Lerp(0.3f, 0.7f, t);
  for (float* range : {p.sideShare, p.depthShare, p.sideSpinShare, p.topSpinShare})
  {
    range[0] = share * 0.6f;
    range[1] = share;
  }
  p.chance = archetype.chances[style];
  p.kindWeight[0] = Lerp(archetype.flatKind[0], archetype.flatKind[1], t);
  p.kindWeight[1] = 1.0f;
  p.kindWeight[2] = Lerp(0.9f, 0.6f, t);
  const bool spinStyle = style == STYLE_TOP || style == STYLE_BACK;
  p.sideSpin[0] = 0.1f;
  p.sideSpin[1] = Lerp(0.3f, spinStyle ? 1.0f : 0.7f, t);
  p.topSpin[0] = 0.1f;
  p.topSpin[1] = Lerp(0.3f, spinStyle ? 1.0f : 0.7f, t);
  p.spinChance = spinStyle ? EngInt32(Lerp(4.0f, 9.0f, t)) : EngInt32(Lerp(1.0f, 5.0f, t));
  p.spinMultiplier = 1.0f;
  return p;
}

// A person of a ladder at difficulty t (0 the first, 1 the last).
PersonRecord MakePerson(const PersonSource& source, float t, int level)
{
  PersonRecord p{};
  snprintf(p.name, sizeof p.name, "%s", source.name.c_str());
  snprintf(p.title, sizeof p.title, "%s", TITLES[std::clamp(level, 0, 7)]);
  const Archetype& archetype = ArchetypeOf(source.style);
  const bool defender = archetype.chances[STYLE_BACK] >= 4;
  p.playSpeed[0] = Lerp(0.55f, 0.85f, t);
  p.playSpeed[1] = Lerp(0.75f, 1.0f, t);
  p.waitSpeed[0] = 0.3f;
  p.waitSpeed[1] = 0.5f;
  p.moveDelay[0] = Lerp(0.5f, 0.85f, t);
  p.moveDelay[1] = Lerp(0.75f, 0.98f, t);
  p.reaction[0] = Lerp(0.55f, 0.85f, t);
  p.reaction[1] = Lerp(0.8f, 0.98f, t);
  p.aimBias[0] = Lerp(0.55f, 0.3f, t);
  p.aimBias[1] = Lerp(0.75f, 0.5f, t);
  p.turnRate[0] = Lerp(0.9f, 1.4f, t);
  p.turnRate[1] = Lerp(0.9f, 1.4f, t);
  p.adjust[0] = 0.0f;
  p.adjust[1] = Lerp(0.1f, 0.3f, t);
  p.lateSwing[0] = 0.6f;
  p.lateSwing[1] = 0.4f;
  p.lateSwingBlend = 0.5f;
  p.acc.skill = Lerp(0.05f, 0.6f, t);
  p.acc.side = Lerp(0.3f, 0.9f, t);
  p.acc.depth = Lerp(0.3f, 0.9f, t);
  p.acc.shortBall = Lerp(0.2f, 0.85f, t);
  p.acc.edge = Lerp(0.2f, 0.85f, t);
  p.acc.kind[0] = Lerp(0.2f, 0.9f, t);
  p.acc.kind[1] = Lerp(0.4f, 0.95f, t);
  p.acc.kind[2] = Lerp(0.6f, 1.0f, t);
  p.fastBallFactor = Lerp(0.3f, 0.9f, t);
  p.spinBallFactor = Lerp(0.3f, 0.9f, t);
  p.readySide = 0.3f;
  p.readyMiddle = Lerp(0.3f, 0.8f, t);
  p.readyDepth[0] = defender ? 0.3f : 0.1f;
  p.readyDepth[1] = defender ? 0.5f : 0.3f;
  p.shotHeight[0] = Lerp(0.2f, 0.4f, t);
  p.shotHeight[1] = Lerp(0.5f, 0.8f, t);
  p.preferredClass = EngInt8(source.preferredClass);
  p.readyRecompute[0] = 0.3f;
  p.readyRecompute[1] = 0.6f;
  const float servePrefs[8] = {0.0f, 0.5f, 0.2f, 0.7f, 0.3f, 0.7f, 0.3f, 0.8f};
  std::copy(servePrefs, servePrefs + 8, p.servePrefs);
  p.serveRisk = Lerp(0.1f, 0.6f, t);
  p.toss[0] = 0.1f;
  p.toss[1] = 0.5f;
  const float serveValues[9] = {
    0.5f, 0.95f, Lerp(0.0f, 0.6f, t), 0.1f, Lerp(0.5f, 0.85f, t), Lerp(0.2f, 0.8f, t), Lerp(0.2f, 0.8f, t), 0.0f,
    Lerp(0.2f, 1.0f, t)};
  std::copy(serveValues, serveValues + 9, p.serveValues);
  for (int c = 0; c < 3; ++c)  // the rubber's colour, as the bat's texture is painted
    p.batColour[c] = source.colour[c] / 255.0f;
  p.batAngle = std::clamp(source.batAngle, 0, 359);
  p.batSurface = 0;
  p.spinMultiplier = Lerp(0.5f, 1.0f, t);
  for (int s = 0; s < NUM_PLAY_STYLES; ++s)
    p.plays[s] = MakeStyle(s, t, archetype);
  return p;
}

// Records 0 and 1 stand for the human players: neutral values the automatic movement can lend.
PersonRecord MakeHumanPlaceholder(int index)
{
  PersonSource source;
  source.name = index == 0 ? "Player1" : "Player2";
  PersonRecord p = MakePerson(source, 0.5f, 4);
  p.title[0] = 0;
  return p;
}

void MakePeople(const std::vector<PersonSource>& sources, PeopleFile* out)
{
  *out = PeopleFile{};
  out->persons[0] = MakeHumanPlaceholder(0);
  out->persons[1] = MakeHumanPlaceholder(1);
  for (const PersonSource& s : sources)
  {
    const float t = PeopleGetDifficulty(char(s.number));
    out->persons[s.number] = MakePerson(s, t, PeopleGetLevel(s.number));
  }
}

// ================================================================================================
// 2. Returns grid
// ================================================================================================

// The classes' values the grid is made for: the middle of each class of incoming ball.
constexpr float SIDE_FIRST = 0.0f, SIDE_STEP = 0.1f;      // |x| 0 .. 1.6
constexpr float DEPTH_FIRST = 0.3f, DEPTH_STEP = 0.16f;   // |y| 0.3 .. 3.5 (over the table too)
constexpr float HEIGHT_FIRST = -0.15f, HEIGHT_STEP = 0.05f;  // z -0.15 .. 0.65
// The spin classes are judged at this share of their full spin.
constexpr float SPIN_SHARE = 0.75f;
// A return whose side speed exceeds this is no shot.
constexpr float MAX_SIDE_SPEED = 6.0f;
// Each kind is played within its band of forward speeds (m/s): the flat kind 1 is hit hard, the lifted
// kind 3 softly; outside its band a return is the job of another kind. Every kind leaves the bat as
// ComputerReturnVerticalSpeed says: a ball met low is lifted over the net, so every incoming class,
// down to balls taken below the table's top behind the end line, has returns.
constexpr float KIND_SPEEDS[GRID_KINDS][2] = {{7.0f, 14.0f}, {4.5f, 10.5f}, {3.0f, 8.0f}};
// The outcomes A and B: where the ball is this long after its bounce (flight steps).
constexpr int AFTER_BOUNCE_STEPS = 125;

float Middle(float first, float step, int n) { return first + step * (float(n) + 0.5f); }

void MakeGridTables(ReturnsGrid* g)
{
  g->version = COMPUTER_GRID_VERSION;
  for (int n = 0; n < GRID_SIDE_CLASSES; ++n)
    g->sideBounds[n] = SIDE_FIRST + SIDE_STEP * float(n);
  for (int n = 0; n < GRID_DEPTH_CLASSES; ++n)
    g->depthBounds[n] = DEPTH_FIRST + DEPTH_STEP * float(n);
  for (int n = 0; n < GRID_HEIGHT_CLASSES; ++n)
    g->heightBounds[n] = HEIGHT_FIRST + HEIGHT_STEP * float(n);
  for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    g->targetSide[i] = -0.65f + 1.3f * float(i) / float(GRID_TARGET_SIDES - 1);
  for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    g->targetDepth[j] = -0.3f - 1.0f * float(j) / float(GRID_TARGET_DEPTHS - 1);
  // The spin classes' built-in factors times the physics' limits of a player's spin input.
  static const float side[GRID_SPIN_CLASSES] = {0, -1, 1, 0, -1, 1, 0, -1, 1, 0, -1, 1};
  static const float top[GRID_SPIN_CLASSES] = {0, 0, 0, 1, 1, 1, -1, -1, -1, -0.5f, -0.5f, -0.5f};
  const PhysicsSettings physics;
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    g->spin[k] = {side[k] * physics.shotInputLimitX, 0.0f, top[k] * physics.shotInputLimitYPositive};
  // Where each target's ball lands (the aim is 0.95 of the target, ComputerShots.cpp).
  for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    g->sideOutcomeOfTarget[i] = EngInt32(lroundf(g->targetSide[i] * 0.95f * 1000.0f));
  for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    g->depthOutcomeOfTarget[j] = EngInt32(lroundf(g->targetDepth[j] * 0.95f * 1000.0f));
}

// Where an axis's ball is a while after its bounce (the spin's kick included), in mm.
EngInt32 AfterBounce(MatchContext* game, int axis, float landing, float speed, float spin)
{
  float p = landing, v = speed, w = spin * game->tickRate, unused = 0.0f;
  if (axis == 0)
    Play::ExchangeSpinOnBounce(&w, &unused, &unused, &v, nullptr);
  else
    Play::ExchangeSpinOnBounce(&unused, &w, &unused, nullptr, &v);
  for (int i = 0; i < AFTER_BOUNCE_STEPS; ++i)
    BallFlightStepAxis(game, axis, &p, &v, &w, 0);
  return EngInt32(lroundf(std::clamp(p, -1.0e6f, 1.0e6f) * 1000.0f));
}

void ComputeReturnsGrid(MatchContext* game, ReturnsGrid* g)
{
  ComputerPowerSearchReset();
  // Flight time of each kind, height class and spin class: the side part depends on nothing else.
  static int steps[GRID_KINDS][GRID_HEIGHT_CLASSES][GRID_SPIN_CLASSES];
  {
    ComputerTimeBase timeBase(game, true);
    for (int c = 0; c < GRID_KINDS; ++c)
      for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
        for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
        {
          int bounce = -1;
          float endVz = 0.0f, peak = 0.0f;
          const float z = Middle(HEIGHT_FIRST, HEIGHT_STEP, iz);
          steps[c][iz][k] = ComputerFlightToTable(game, 0, ComputerReturnVerticalSpeed(game, c + 1, z), z,
                                                  g->spin[k].top * SPIN_SHARE, &bounce, &endVz, &peak);
        }

    // Side: the side speed over the flight time to each target side.
    for (int c = 0; c < GRID_KINDS; ++c)
      for (int ix = 0; ix < GRID_SIDE_CLASSES; ++ix)
        for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
          for (int i = 0; i < GRID_TARGET_SIDES; ++i)
            for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
            {
              const int cell = GridSideIndex(c, ix, iz, i, k);
              const int n = steps[c][iz][k];
              const float from = Middle(SIDE_FIRST, SIDE_STEP, ix), to = g->targetSide[i] * 0.95f;
              const EngVector spins{g->spin[k].side * SPIN_SHARE, 0.0f, g->spin[k].top * SPIN_SHARE};
              float speed = 0.0f, endSpeed = 0.0f, before = 0.0f, at = 0.0f;
              int netStep = -1;
              EngVector endSpins{};
              const bool ok = n > 0 && ComputerSearchAxisPower(game, 0, 0, from, to, spins, n, -1, &speed, &endSpeed,
                                                               &endSpins, &netStep, &before, &at);
              g->sidePermit[cell] = ok && fabsf(speed) <= MAX_SIDE_SPEED;
              g->sideOutcome[cell] = ok ? AfterBounce(game, 0, to, endSpeed, endSpins.x) : EngInt32(lroundf(to * 1000.0f));
            }
  }

  // Depth: the whole search from the middle of the class to each target depth (the net decides).
  for (int c = 0; c < GRID_KINDS; ++c)
    for (int iy = 0; iy < GRID_DEPTH_CLASSES; ++iy)
      for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
        for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
          for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
          {
            const int cell = GridDepthIndex(c, iy, iz, j, k);
            const EngVector from{0.0f, Middle(DEPTH_FIRST, DEPTH_STEP, iy), Middle(HEIGHT_FIRST, HEIGHT_STEP, iz)};
            const EngVector to{0.0f, g->targetDepth[j] * 0.95f, R};
            EngVector spins{0.0f, 0.0f, g->spin[k].top * SPIN_SHARE}, velocity{}, endVelocity{}, endSpins{};
            float peak = 0.0f;
            const bool found =
              ComputerCalcShotPowerUsingZdir(game, 0, -1, ComputerReturnVerticalSpeed(game, c + 1, from.z), &from, &to,
                                             &spins, &velocity, &endVelocity, &endSpins, &peak, 0) != 0;
            const float speed = fabsf(velocity.y);
            const bool ok = found && speed >= KIND_SPEEDS[c][0] && speed <= KIND_SPEEDS[c][1];
            g->depthPermit[cell] = ok;
            if (ok)
            {
              ComputerTimeBase timeBase(game, true);
              g->depthOutcome[cell] = AfterBounce(game, 1, to.y, endVelocity.y, endSpins.y);
            }
            else
              g->depthOutcome[cell] = EngInt32(lroundf(to.y * 1000.0f));
          }
}

// ================================================================================================
// 3. Serves grid
// ================================================================================================

// Each serve is tried to these depths (shares of the half length); the third must land for the serve to
// be possible, the others count towards its risk.
constexpr float SERVE_DEPTHS[4] = {0.45f, 0.65f, 0.8f, 0.92f};

void MakeServeTables(ServesGrid* g)
{
  g->version = COMPUTER_GRID_VERSION;
  for (int n = 0; n < SERVE_A; ++n)
    g->a[n] = 1.40f + 0.06f * float(n);
  const ComputerGridTables& tables = ComputerGridGetTables();
  for (int n = 0; n < SERVE_B; ++n)
    g->b[n] = tables.shotHeight[n];
  // Side direction as a share of the half width; the second value bounds the range the choice uses.
  static const float c[SERVE_C] = {-0.8f, 0.8f, -0.6f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.6f};
  std::copy(c, c + SERVE_C, g->c);
  for (int n = 0; n < SERVE_D; ++n)
    g->d[n] = -2.7f + 0.3f * float(n);
}

void ComputeServesGrid(MatchContext* game, ServesGrid* g)
{
  ComputerPowerSearchReset();
  for (int a = 0; a < SERVE_A; ++a)
    for (int b = 0; b < SERVE_B; ++b)
      for (int c = 0; c < SERVE_C; ++c)
        for (int d = 0; d < SERVE_D; ++d)
        {
          ServeRecord& serve = g->serves[ServeIndex(a, b, c, d)];
          serve = ServeRecord{};
          const EngVector from{0.0f, g->a[a], g->b[b]};
          int landed = 0;
          for (int t = 0; t < 4; ++t)
          {
            const EngVector to{g->c[c] * (HW - R), -SERVE_DEPTHS[t] * HL, R};
            EngVector spins{}, velocity{}, endVelocity{}, endSpins{};
            float peak = 0.0f;
            const bool ok = ComputerCalcShotPowerUsingZdir(game, 1, -1, g->d[d], &from, &to, &spins, &velocity,
                                                           &endVelocity, &endSpins, &peak, 0) != 0;
            landed += ok;
            if (ok && t == 2)
            {
              serve.possible = 1;
              serve.velocity[0] = velocity.x;
              serve.velocity[1] = velocity.y;
              serve.velocity[2] = velocity.z;
              serve.target[0] = to.x;
              serve.target[1] = to.y;
            }
          }
          // A serve that reaches only some depths is played near its limits.
          serve.risk = float(4 - landed) / 4.0f;
        }
}

// ================================================================================================
// 4. Pictures
// ================================================================================================

struct Image
{
  unsigned width, height, channels;
  std::vector<unsigned char> pixels;

  Image(unsigned w, unsigned h, unsigned c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
  void Set(unsigned x, unsigned y, const unsigned char* value)
  {
    std::memcpy(&pixels[(size_t(y) * width + x) * channels], value, channels);
  }
  void Fill(unsigned x0, unsigned y0, unsigned w, unsigned h, const unsigned char* value)
  {
    for (unsigned y = y0; y < y0 + h && y < height; ++y)
      for (unsigned x = x0; x < x0 + w && x < width; ++x)
        Set(x, y, value);
  }
  std::string Png() const
  {
    std::vector<unsigned char> out;
    lodepng::encode(out, pixels.data(), width, height, channels == 4 ? LCT_RGBA : LCT_RGB, 8);
    return std::string(out.begin(), out.end());
  }
};

unsigned char Shade(int value, int by) { return (unsigned char)std::clamp(value + by, 0, 255); }

// A bat's 256 x 256 texture: the rubber of the person's colour on the face and its sides, wood on the
// handle parts (the rectangles of the bat texture layout).
Image MakeBatTexture(const PersonSource& person)
{
  Image img(256, 256, 3);
  const EngUInt8* c = person.colour;
  for (unsigned y = 0; y < 192; ++y)
    for (unsigned x = 0; x < 192; ++x)
    {
      // Pimples in a staggered grid give the rubber a grain.
      const bool pimple = ((x + (y / 6 % 2) * 3) % 6 < 2) && (y % 6 < 2);
      const int by = pimple ? 18 : 0;
      const unsigned char rgb[3] = {Shade(c[0], by), Shade(c[1], by), Shade(c[2], by)};
      img.Set(x, y, rgb);
    }
  const unsigned char side[3] = {Shade(c[0], -60), Shade(c[1], -60), Shade(c[2], -60)};
  img.Fill(192, 0, 32, 192, side);
  for (unsigned y = 0; y < 256; ++y)
    for (unsigned x = 0; x < 256; ++x)
    {
      const bool handle = y >= 192 || (x >= 224 && y < 192);
      if (!handle)
        continue;
      // Wood: a warm brown with darker grain lines.
      const int grain = ((x * 7 + y * 3 + unsigned(person.number) * 11) % 17 < 3) ? -35 : 0;
      const bool join = x >= 192 && x < 256 && y >= 192;
      const int tone = join ? -25 : 0;
      const unsigned char wood[3] = {Shade(170, grain + tone), Shade(120, grain + tone), Shade(70, grain + tone)};
      img.Set(x, y, wood);
    }
  return img;
}

// The opponents' picture, 256 x 256 (shown as 320 x 220 in four quarters): a floor of lanes and a
// disc in each person's colour, the first ladder above, the second below.
Image MakePeoplePicture(const std::vector<PersonSource>& persons)
{
  Image img(256, 256, 3);
  for (unsigned y = 0; y < 256; ++y)
    for (unsigned x = 0; x < 256; ++x)
    {
      const unsigned char rgb[3] = {(unsigned char)(20 + y / 8), (unsigned char)(40 + y / 6), (unsigned char)(90 + x / 4)};
      img.Set(x, y, rgb);
    }
  for (const PersonSource& p : persons)
  {
    const bool second = p.number >= SECOND_LADDER_FIRST;
    const int n = second ? p.number - SECOND_LADDER_FIRST : p.number - FIRST_LADDER_FIRST;
    const int cx = 20 + (n % 8) * 31, cy = (second ? 150 : 30) + (n / 8) * 50;
    for (int y = -12; y <= 12; ++y)
      for (int x = -12; x <= 12; ++x)
        if (x * x + y * y <= 144 && cx + x >= 0 && cx + x < 256 && cy + y >= 0 && cy + y < 256)
        {
          const int rim = x * x + y * y > 100 ? 50 : 0;
          const unsigned char rgb[3] = {Shade(p.colour[0], rim), Shade(p.colour[1], rim), Shade(p.colour[2], rim)};
          img.Set(unsigned(cx + x), unsigned(cy + y), rgb);
        }
  }
  return img;
}

Image Quarter(const Image& whole, int q)
{
  const unsigned w = whole.width / 2, h = whole.height / 2, x0 = (q % 2) * w, y0 = (q / 2) * h;
  Image part(w, h, whole.channels);
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(&part.pixels[size_t(y) * w * part.channels], &whole.pixels[(size_t(y0 + y) * whole.width + x0) * whole.channels],
                size_t(w) * whole.channels);
  return part;
}

// The glowing frame drawn over the picture: white, opaque at the border, fading inwards.
Image MakeFrame()
{
  Image img(128, 64, 4);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 128; ++x)
    {
      const unsigned d = std::min({x, y, 127 - x, 63 - y});
      const unsigned char alpha = d < 3 ? 255 : d < 10 ? (unsigned char)(255 - (d - 2) * 30) : 0;
      const unsigned char rgba[4] = {255, 255, 255, alpha};
      img.Set(x, y, rgba);
    }
  return img;
}

// ================================================================================================
// 5. Files
// ================================================================================================

// The engine's encrypted-file layout with a counter block derived from the record, so that the same
// record always gives the same file. Counter mode is its own inverse: deciphering a block made of the
// chosen counter and the plain record yields the cipher text in place of the record.
bool EncryptReproducibly(const void* data, size_t size, std::string* out)
{
  EngUInt8 digest[ENG_SHA256_SIZE];
  EngEncryptionSha256(data, unsigned(size), digest);
  std::vector<char> block(size + 16);
  std::memcpy(block.data(), digest, 16);
  std::memcpy(block.data() + 16, data, size);
  if (!EngEncryptionDecrypt(block.data(), unsigned(size)))
    return false;
  out->assign(reinterpret_cast<const char*>(digest), 16);
  out->append(block.data(), size);
  return true;
}

bool WriteEncrypted(const DataGenContext& ctx, const char* dataPath, const void* data, size_t size)
{
  std::string bytes;
  if (!EncryptReproducibly(data, size, &bytes))
  {
    fprintf(stderr, "ComputerPlayers: cannot encrypt %s\n", dataPath);
    return false;
  }
  // The game's paths start with "Data/".
  return DataGenWrite(ctx, std::string(dataPath).substr(5), bytes);
}

// The key of the grids' recipe: this file's version, the class tables and a fingerprint of the flight
// step and the search as they are built now (a handful of searches and their exact results).
void GridKey(MatchContext* game, const ReturnsGrid& returns, const ServesGrid& serves, EngUInt8 key[ENG_SHA256_SIZE])
{
  std::string material = GRID_RECIPE;
  auto add = [&material](const void* p, size_t n) { material.append(static_cast<const char*>(p), n); };
  add(returns.sideBounds, offsetof(ReturnsGrid, spin) + sizeof returns.spin - offsetof(ReturnsGrid, sideBounds));
  add(serves.a, sizeof serves.a + sizeof serves.b + sizeof serves.c + sizeof serves.d);
  const float constants[] = {SPIN_SHARE,        MAX_SIDE_SPEED,    COMPUTER_LIFT_BELOW, float(AFTER_BOUNCE_STEPS),
                             KIND_SPEEDS[0][0], KIND_SPEEDS[0][1], KIND_SPEEDS[1][0],   KIND_SPEEDS[1][1],
                             KIND_SPEEDS[2][0], KIND_SPEEDS[2][1]};
  add(constants, sizeof constants);
  for (int c = 1; c <= GRID_KINDS; ++c)
    for (float z : {HEIGHT_FIRST, 0.0f, COMPUTER_LIFT_BELOW})
    {
      const float lifted = ComputerReturnVerticalSpeed(game, c, z);
      add(&lifted, sizeof lifted);
    }
  add(SERVE_DEPTHS, sizeof SERVE_DEPTHS);
  ComputerPowerSearchReset();
  for (int n = 0; n < 8; ++n)
  {
    const EngVector from{0.1f * float(n), 1.5f + 0.1f * float(n), 0.15f + 0.02f * float(n)};
    const EngVector to{-0.3f, -0.4f - 0.1f * float(n), R};
    EngVector spins{0.01f * float(n % 3), 0.0f, 0.02f * float(n % 4) - 0.03f}, velocity{}, endVelocity{}, endSpins{};
    float peak = 0.0f;
    const char ok = ComputerCalcShotPowerUsingZdir(game, char(n % 2), char(n % 2 ? -1 : 1 + n % 3),
                                                   n % 2 ? -1.0f : 0.0f, &from, &to, &spins, &velocity, &endVelocity,
                                                   &endSpins, &peak, 0);
    add(&ok, 1);
    add(&velocity, sizeof velocity);
    add(&endVelocity, sizeof endVelocity);
  }
  ComputerPowerSearchReset();
  EngEncryptionSha256(material.data(), unsigned(material.size()), key);
}

// The grids kept from an earlier run, when they were made by the same recipe.
bool LoadKeptGrids(const DataGenContext& ctx, const EngUInt8 key[ENG_SHA256_SIZE], ReturnsGrid* returns,
                   ServesGrid* serves)
{
  const fs::path returnsPath = fs::path(ctx.dataDir) / "Main/1221.dat", servesPath = fs::path(ctx.dataDir) / "Main/1222.dat";
  std::error_code ec;
  if (!fs::exists(returnsPath, ec) || !fs::exists(servesPath, ec))
    return false;
  return EngEncryptionReadFromFileAndDecrypt(returnsPath.c_str(), returns, sizeof *returns) &&
         EngEncryptionReadFromFileAndDecrypt(servesPath.c_str(), serves, sizeof *serves) &&
         returns->version == COMPUTER_GRID_VERSION && serves->version == COMPUTER_GRID_VERSION &&
         std::memcmp(returns->unread, key, ENG_SHA256_SIZE) == 0;
}
}  // namespace

ZORVIK_DATAGEN(computer_players)
{
  if (!GameFileEncryptionInit())
    return false;

  std::vector<PersonSource> sources;
  if (!ReadPersonSources(ctx, &sources))
    return false;
  auto people = std::make_unique<PeopleFile>();
  MakePeople(sources, people.get());
  if (!WriteEncrypted(ctx, PEOPLE_FILE, people.get(), sizeof *people))
    return false;

  // The grids: kept when their recipe is unchanged, else made with the power search.
  MatchContext game;
  auto returns = std::make_unique<ReturnsGrid>();
  auto serves = std::make_unique<ServesGrid>();
  std::memset(returns.get(), 0, sizeof *returns);
  std::memset(serves.get(), 0, sizeof *serves);
  MakeGridTables(returns.get());
  MakeServeTables(serves.get());
  EngUInt8 key[ENG_SHA256_SIZE];
  GridKey(&game, *returns, *serves, key);
  auto kept = std::make_unique<ReturnsGrid>();
  auto keptServes = std::make_unique<ServesGrid>();
  if (LoadKeptGrids(ctx, key, kept.get(), keptServes.get()))
  {
    returns = std::move(kept);
    serves = std::move(keptServes);
  }
  else
  {
    ComputeReturnsGrid(&game, returns.get());
    ComputeServesGrid(&game, serves.get());
    std::memcpy(returns->unread, key, ENG_SHA256_SIZE);
  }
  if (!WriteEncrypted(ctx, RETURNS_GRID_FILE, returns.get(), sizeof *returns) ||
      !WriteEncrypted(ctx, SERVES_GRID_FILE, serves.get(), sizeof *serves))
    return false;

  // Bat textures and the opponents' picture.
  for (const PersonSource& p : sources)
  {
    char name[32];
    snprintf(name, sizeof name, "Main/%d.dat", 1300 + p.number);
    if (!DataGenWrite(ctx, name, MakeBatTexture(p).Png()))
      return false;
  }
  const Image picture = MakePeoplePicture(sources);
  for (int q = 0; q < 4; ++q)
  {
    char name[32];
    snprintf(name, sizeof name, "Main/%d.dat", 1237 + q);
    if (!DataGenWrite(ctx, name, Quarter(picture, q).Png()))
      return false;
  }
  return DataGenWrite(ctx, "Main/1232.dat", MakeFrame().Png());
}
