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
#include <cstring>
#include <initializer_list>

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

void CheckPeople(PeopleFile* people)
{
  for (int i = 0; i < NUM_PERSONS; ++i)
    CheckRecord(&people->persons[i], i);
  // The human players' records lend the bat speeds to the automatic movement: never backwards.
  for (int i = 0; i < 2; ++i)
  {
    PersonRecord& p = people->persons[i];
    for (float* v : {&p.playSpeed[0], &p.playSpeed[1], &p.waitSpeed[0], &p.waitSpeed[1]})
      if (*v < 0.0f)
        *v = -*v;
  }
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
  if (grid->version != COMPUTER_GRID_VERSION)
  {
    DebugError(fn, "Wrong version [got %.2f, should be %.2f] in <%s>", double(grid->version), double(COMPUTER_GRID_VERSION),
               path);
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
  CheckPeople(&loaded);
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
    g_people = *people;
    CheckPeople(&g_people);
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
  g_people.persons[person] = record;
  CheckRecord(&g_people.persons[person], person);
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
