// ComputerData.cpp - loading the persons and the two grids, checking what the game indexes with them,
// and the person lookups.
//
// Sections
//   1. Storage and tables
//   2. Checking records
//   3. Loading
//   4. Lookups
#include "ComputerData.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngSettings.h"

#include <cstdio>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

// ================================================================================================
// 1. Storage and tables
// ================================================================================================

namespace
{
PeopleFile g_people{};
ReturnsGrid* g_returns = nullptr;  // EngMalloc, 1.2 MB: allocated once, on the first load
ServesGrid* g_serves = nullptr;

ComputerGridTables MakeTables()
{
  ComputerGridTables t{};
  for (int n = 0; n < NUM_SHOT_HEIGHTS; ++n)
    t.shotHeight[n] = 0.13125f + 0.015f * float(n);
  const float hw = TABLE_HALF_WIDTH, hl = TABLE_HALF_LENGTH;
  t.sideErrorStart = hw;
  t.sideErrorEnd = 4.0f * hw;
  t.sideErrorRange = t.sideErrorEnd - t.sideErrorStart;
  t.depthErrorStart = 2.0f * hl;
  t.depthErrorEnd = 4.0f * hl;
  t.depthErrorRange = t.depthErrorEnd - t.depthErrorStart;
  t.shortBall = 0.5f * hl;
  t.edgeMargin = 0.3f * hw;
  t.serveSpeedStart = 8.0f;
  t.serveSpeedEnd = 15.0f;
  t.serveSpeedRange = t.serveSpeedEnd - t.serveSpeedStart;
  // The largest spin a shot can carry: the top-spin limit plus the side-spin limit of the physics.
  t.serveSpinStart = 0.0f;
  t.serveSpinEnd = 0.05f + 0.04f;
  t.serveSpinRange = t.serveSpinEnd - t.serveSpinStart;
  return t;
}

ComputerGridTables g_tables = MakeTables();

bool ValidPerson(int person) { return person >= 0 && person < NUM_PERSONS; }

// ================================================================================================
// 2. Checking records
// ================================================================================================

// The play styles' row numbers and the preferred class index fixed tables of the shot choice and the
// bat: a value out of range (a damaged or foreign file) would read past them.
void CheckRow(EngInt32* row, int count, int person, int style, const char* what)
{
  if (*row >= 0 && *row < count)
    return;
  DebugError(ENG_FN, "Person %d style %d: %s row %d out of range, 0 used", person, style, what, int(*row));
  *row = 0;
}

void CheckRecord(PersonRecord* p, int person)
{
  p->name[sizeof p->name - 1] = 0;
  p->title[sizeof p->title - 1] = 0;
  if (p->preferredClass < -1 || p->preferredClass > 5)
  {
    DebugError(ENG_FN, "Person %d: preferred class %d out of range, -1 used", person, int(p->preferredClass));
    p->preferredClass = -1;
  }
  for (int s = 0; s < NUM_PLAY_STYLES; ++s)
  {
    PersonPlay& play = p->plays[s];
    CheckRow(&play.sideRow, NUM_SIDE_WEIGHT_ROWS, person, s, "side");
    CheckRow(&play.depthRow, NUM_DEPTH_WEIGHT_ROWS, person, s, "depth");
    CheckRow(&play.sideSpinRow, NUM_SIDE_SPIN_ROWS, person, s, "side-spin");
    CheckRow(&play.topSpinRow, NUM_TOP_SPIN_ROWS, person, s, "top-spin");
    // The style is drawn by a random number modulo the sum of these: keep the sum positive and small.
    if (play.chance < 0 || play.chance > 1000000)
    {
      DebugError(ENG_FN, "Person %d style %d: chance %d out of range, 0 used", person, s, int(play.chance));
      play.chance = 0;
    }
  }
}

// Every value the game computes with must be a finite number on the scale of its table (a damaged or
// foreign file could hold anything: a NaN or a huge value would travel into the flight and into casts
// to table indexes). Each check logs the first value out of range, with its file and place.
struct RangeCheck
{
  const char* source;
  bool sound = true;

  void Values(const char* what, const float* values, int count, float low, float high)
  {
    for (int n = 0; n < count && sound; ++n)
      if (!std::isfinite(values[n]) || values[n] < low || values[n] > high)
      {
        DebugError(ENG_FN, "Damaged data <%s>: %s [%d] is %g, outside %g .. %g", source, what, n, double(values[n]),
                   double(low), double(high));
        sound = false;
      }
  }
  // Class bounds: in range and each above the one before.
  void Ascending(const char* what, const float* values, int count, float low, float high)
  {
    Values(what, values, count, low, high);
    for (int n = 1; n < count && sound; ++n)
      if (!(values[n] > values[n - 1]))
      {
        DebugError(ENG_FN, "Damaged data <%s>: %s [%d] is %g, not above %g", source, what, n, double(values[n]),
                   double(values[n - 1]));
        sound = false;
      }
  }
};

// A person's values are fractions, factors and small distances, the generator's all within 0 .. 2;
// the shot-height and serve fractions choose entries of fixed tables.
constexpr float PERSON_VALUE_LIMIT = 100.0f;

bool PersonValuesAreSound(const PersonRecord& p, int person, const char* source)
{
  RangeCheck check{source};
  const float L = PERSON_VALUE_LIMIT;
  const struct
  {
    const char* what;
    const float* values;
    int count;
    float low, high;
  } fields[] = {
    {"play speed", p.playSpeed, 2, -L, L},       {"wait speed", p.waitSpeed, 2, -L, L},
    {"move delay", p.moveDelay, 2, -L, L},       {"reaction", p.reaction, 2, -L, L},
    {"aim bias", p.aimBias, 2, -L, L},           {"turn rate", p.turnRate, 2, -L, L},
    {"adjust", p.adjust, 2, -L, L},              {"late swing", p.lateSwing, 2, -L, L},
    {"late swing blend", &p.lateSwingBlend, 1, -L, L},
    {"skill", &p.acc.skill, 1, -L, L},           {"side accuracy", &p.acc.side, 1, -L, L},
    {"depth accuracy", &p.acc.depth, 1, -L, L},  {"short-ball accuracy", &p.acc.shortBall, 1, -L, L},
    {"edge accuracy", &p.acc.edge, 1, -L, L},    {"kind accuracy", p.acc.kind, NUM_SHOT_KINDS, -L, L},
    {"fast-ball factor", &p.fastBallFactor, 1, -L, L}, {"spin-ball factor", &p.spinBallFactor, 1, -L, L},
    {"ready side", &p.readySide, 1, -L, L},      {"ready middle", &p.readyMiddle, 1, -L, L},
    {"ready depth", p.readyDepth, 2, -L, L},     {"shot height", p.shotHeight, 2, 0.0f, 1.0f},
    {"ready recompute", p.readyRecompute, 2, -L, L}, {"serve preferences", p.servePrefs, 8, 0.0f, 1.0f},
    {"serve risk", &p.serveRisk, 1, -L, L},      {"toss", p.toss, 2, -L, L},
    {"serve values", p.serveValues, 9, -L, L},   {"bat colour", p.batColour, 3, 0.0f, 1.0f},
    {"spin multiplier", &p.spinMultiplier, 1, -L, L},
  };
  char what[96];
  for (const auto& f : fields)
  {
    snprintf(what, sizeof what, "person %d's %s", person, f.what);
    check.Values(what, f.values, f.count, f.low, f.high);
  }
  for (int s = 0; s < NUM_PLAY_STYLES && check.sound; ++s)
  {
    const PersonPlay& play = p.plays[s];
    const float* styleFields[] = {play.vision, play.sideShare, play.depthShare, play.sideSpinShare, play.topSpinShare,
                                  play.sideSpin, play.topSpin};
    snprintf(what, sizeof what, "person %d's play style %d", person, s);
    for (const float* pair : styleFields)
      check.Values(what, pair, 2, -L, L);
    check.Values(what, play.kindWeight, NUM_SHOT_KINDS, -L, L);
    check.Values(what, &play.spinMultiplier, 1, -L, L);
  }
  return check.sound;
}

// Mends the table indexes (logged), refuses values that cannot be mended; false with the first one
// logged.
bool CheckPeople(PeopleFile* people, const char* source)
{
  for (int i = 0; i < NUM_PERSONS; ++i)
  {
    CheckRecord(&people->persons[i], i);
    if (!PersonValuesAreSound(people->persons[i], i, source))
      return false;
  }
  // The human players' records lend the bat speeds to the automatic movement: never backwards.
  for (int i = 0; i < 2; ++i)
  {
    PersonRecord& p = people->persons[i];
    for (float* v : {&p.playSpeed[0], &p.playSpeed[1], &p.waitSpeed[0], &p.waitSpeed[1]})
      if (*v < 0.0f)
        *v = -*v;
  }
  return true;
}

// Distances of the grids (m) and the serve grid's speeds (m/s): the generator's are within 4 m and 3 m/s.
constexpr float GRID_LENGTH_LIMIT = 10.0f;
constexpr float GRID_SPEED_LIMIT = 50.0f;
constexpr float GRID_SPIN_LIMIT = 100.0f;

template <typename Grid>
bool GridVersionIsRight(const Grid& g, const char* source)
{
  if (g.version == COMPUTER_GRID_VERSION)
    return true;
  DebugError(ENG_FN, "Wrong version [got %.2f, should be %.2f] in <%s>", double(g.version), double(COMPUTER_GRID_VERSION),
             source);
  return false;
}

// The integer outcomes need no check: any of them is a distance the shot choice can weigh.
bool GridValuesAreSound(const ReturnsGrid& g, const char* source)
{
  RangeCheck check{source};
  const float L = GRID_LENGTH_LIMIT;
  check.Ascending("side class bounds", g.sideBounds, GRID_SIDE_CLASSES, -L, L);
  check.Ascending("depth class bounds", g.depthBounds, GRID_DEPTH_CLASSES, -L, L);
  check.Ascending("height class bounds", g.heightBounds, GRID_HEIGHT_CLASSES, -L, L);
  check.Values("target sides", g.targetSide, GRID_TARGET_SIDES, -L, L);
  check.Values("target depths", g.targetDepth, GRID_TARGET_DEPTHS, -L, L);
  float side[GRID_SPIN_CLASSES], top[GRID_SPIN_CLASSES];
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
  {
    side[k] = g.spin[k].side;
    top[k] = g.spin[k].top;
  }
  check.Values("spin classes' side spins", side, GRID_SPIN_CLASSES, -GRID_SPIN_LIMIT, GRID_SPIN_LIMIT);
  check.Values("spin classes' top spins", top, GRID_SPIN_CLASSES, -GRID_SPIN_LIMIT, GRID_SPIN_LIMIT);
  return check.sound;
}

bool GridValuesAreSound(const ServesGrid& g, const char* source)
{
  RangeCheck check{source};
  const float L = GRID_LENGTH_LIMIT;
  check.Values("start depths", g.a, SERVE_A, -L, L);
  check.Values("start heights", g.b, SERVE_B, -L, L);
  check.Values("side directions", g.c, SERVE_C, -L, L);
  check.Values("vertical speeds", g.d, SERVE_D, -GRID_SPEED_LIMIT, GRID_SPEED_LIMIT);
  std::vector<float> risks(SERVE_RECORDS);
  for (int n = 0; n < SERVE_RECORDS; ++n)
    risks[size_t(n)] = g.serves[n].risk;
  check.Values("serve risks", risks.data(), SERVE_RECORDS, 0.0f, 1.0f);
  return check.sound;
}

template <typename Grid>
bool GridIsSound(const Grid& g, const char* source)
{
  return GridVersionIsRight(g, source) && GridValuesAreSound(g, source);
}

// ================================================================================================
// 3. Loading
// ================================================================================================

// Reads a grid file into a new block and swaps it in only when it is sound.
template <typename Grid>
char LoadGrid(const char* path, Grid** slot, const char* fn)
{
  Grid* grid = static_cast<Grid*>(EngMalloc(sizeof(Grid), fn, 0));
  if (!grid)
  {
    DebugErrorCode(fn, OMEM);
    return 0;
  }
  if (!EngEncryptionReadFromFileAndDecrypt(path, grid, sizeof(Grid)))
  {
    DebugError(fn, "Could not load the grid file <%s>", path);
    EngFree(grid, 0, fn);
    return 0;
  }
  if (!GridIsSound(*grid, path))
  {
    EngFree(grid, 0, fn);
    return 0;
  }
  if (*slot)
    EngFree(*slot, 0, fn);
  *slot = grid;
  return 1;
}

template <typename Grid>
void InstallGrid(const Grid* from, Grid** slot, const char* fn)
{
  if (!GridIsSound(*from, "installed data"))
    return;
  if (!*slot)
    *slot = static_cast<Grid*>(EngMalloc(sizeof(Grid), fn, 0));
  if (*slot)
    std::memcpy(*slot, from, sizeof(Grid));
}
}  // namespace

char GameFileEncryptionInit()
{
  return EngEncryptionInit(EngSettingsGetString(ENG_SETTING_FILE_PASS_PHRASE, GAME_FILE_PASS_PHRASE).c_str());
}

char PeopleLoadFrom(const char* path)
{
  // The file is read into a scratch table: a failed load leaves the persons as they were.
  static PeopleFile loaded;
  if (!EngEncryptionReadFromFileAndDecrypt(path, &loaded, sizeof loaded))
  {
    DebugError(ENG_FN, "Load Data Failed <%s>", path);
    DebugError(ENG_FN, "Internal Error loading computer players");
    return 0;
  }
  if (!CheckPeople(&loaded, path))
  {
    DebugError(ENG_FN, "Internal Error loading computer players");
    return 0;
  }
  g_people = loaded;
  return 1;
}

char PeopleInit() { return PeopleLoadFrom(PEOPLE_FILE); }

char ComputerGridLoadFrom(const char* path) { return LoadGrid(path, &g_returns, ENG_FN); }
char ComputerGrid2LoadFrom(const char* path) { return LoadGrid(path, &g_serves, ENG_FN); }
char ComputerGridLoad() { return ComputerGridLoadFrom(RETURNS_GRID_FILE); }
char ComputerGrid2Load() { return ComputerGrid2LoadFrom(SERVES_GRID_FILE); }

char ComputerGridInit()
{
  g_tables = MakeTables();
  const char returns = ComputerGridLoad();
  const char serves = ComputerGrid2Load();
  if (!returns || !serves)
  {
    DebugError(ENG_FN, "Critical files are missing.");
    return 0;
  }
  return 1;
}

bool ComputerDataInit() { return PeopleInit() && ComputerGridInit(); }

void ComputerDataFree()
{
  if (g_returns)
    EngFree(g_returns, 0, ENG_FN);
  if (g_serves)
    EngFree(g_serves, 0, ENG_FN);
  g_returns = nullptr;
  g_serves = nullptr;
}

void ComputerDataInstall(const PeopleFile* people, const ReturnsGrid* returns, const ServesGrid* serves)
{
  if (people)
  {
    static PeopleFile checked;
    checked = *people;
    if (CheckPeople(&checked, "installed data"))
      g_people = checked;
  }
  if (returns)
    InstallGrid(returns, &g_returns, ENG_FN);
  if (serves)
    InstallGrid(serves, &g_serves, ENG_FN);
}

void PeopleSetRecord(int person, const PersonRecord& record)
{
  if (!ValidPerson(person))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  PersonRecord checked = record;
  CheckRecord(&checked, person);
  if (PersonValuesAreSound(checked, person, "installed data"))
    g_people.persons[person] = checked;
}

// ================================================================================================
// 4. Lookups
// ================================================================================================

const PersonRecord& PeopleGet(int person)
{
  if (!ValidPerson(person))
  {
    DebugError(ENG_FN, "Invalid person %d.", person);
    person = 0;
  }
  return g_people.persons[person];
}

const ReturnsGrid* ComputerGridGet() { return g_returns; }
const ServesGrid* ComputerGrid2Get() { return g_serves; }
const ComputerGridTables& ComputerGridGetTables() { return g_tables; }

float PeopleGetDifficulty(char person)
{
  if (person >= FIRST_LADDER_FIRST && person <= FIRST_LADDER_LAST)
    return float(person - FIRST_LADDER_FIRST) / float(FIRST_LADDER_LAST - FIRST_LADDER_FIRST);
  if (person >= SECOND_LADDER_FIRST && person <= SECOND_LADDER_LAST)
    return float(person - SECOND_LADDER_FIRST) / float(SECOND_LADDER_LAST - SECOND_LADDER_FIRST);
  DebugError(ENG_FN, "Invalid person %d.", int(person));
  return 0.0f;
}

int PeopleGetLevel(int person)
{
  if (person == FIRST_LADDER_LAST || person >= 31)
    return 7;
  if (person < FIRST_LADDER_LAST)
    return person / 2;
  return (person - 15) / 2;
}

char PeopleGetTextureFileName(char person, char* out)
{
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (person == 0 || person == 1)
  {
    DebugError(ENG_FN, "Internal Error");
    return 0;
  }
  if (person < FIRST_LADDER_FIRST || person > SECOND_LADDER_LAST)
  {
    DebugError(ENG_FN, "Invalid per: %d", int(person));
    return 0;
  }
  snprintf(out, 19, "Data/Main/%d.dat", 1300 + int(person));
  return 1;
}

int PeopleGetBatAngle(int person)
{
  const int angle = PeopleGet(person).batAngle;
  return angle < 0 ? 0 : angle > 359 ? 359 : angle;
}

int PeopleGetBatSurface(int person) { return PeopleGet(person).batSurface; }
