// ComputerDataTest.cpp - the generated people file and grids: their sizes, the loaders' checks
// (version, size, damaged records), the person lookups and the grids' content.
#include "ComputerData.h"
#include "ComputerTestFixture.h"
#include "EngEncryption.h"
#include "PeoplePictures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Reads the file's bytes as they are stored, with no decryption. A file that cannot be opened
// gives an empty vector, because the stream iterator is then at its end from the start.
std::vector<char> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Writes bytes without encrypting them, so a test can cut or extend a stored file and leave the
// rest intact. Truncating matters because paths are reused: a shorter write must leave no tail of
// the earlier file.
void WriteFile(const std::string& path, const void* data, size_t size)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
}

// A copy of a plain record, encrypted the way the game stores it.
void WriteEncryptedCopy(const std::string& path, const void* data, unsigned size)
{
  // A fatal assertion returns only from this helper. The calling test is marked as failed but
  // carries on, so a later refusal may then come from the missing copy and not from the damage
  // under test.
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), data, int(size)));
}

// The loaders replace data that the whole process shares, so a test here may load changed records
// as long as the teardown puts the generated ones back. Each test also gets a temporary folder for
// its damaged copies.
struct ComputerDataFixture : testing::Test
{
  void SetUp() override
  {
    ComputerTestLoadData();
    dir = TestMakeTempDir("computerdata");
  }
  // The generated data back in place for the next test.
  void TearDown() override { ComputerTestLoadData(true); }
  std::string dir;
};

TEST_F(ComputerDataFixture, GeneratedFilesHaveTheirExactSizes)
{
  EXPECT_EQ(fs::file_size(PEOPLE_FILE), 32092u);
  EXPECT_EQ(fs::file_size(RETURNS_GRID_FILE), 1230908u);
  EXPECT_EQ(fs::file_size(SERVES_GRID_FILE), 403404u);
  // One loop runs across both ladders, which works only while the second begins right after the
  // first. A person number in a gap between them would need a texture as well.
  for (int person = FIRST_LADDER_FIRST; person <= SECOND_LADDER_LAST; ++person)
  {
    char name[32];
    ASSERT_TRUE(PeopleGetTextureFileName(char(person), name));
    // This overload of file_size throws when the file is missing, so an absent texture ends the
    // test with an exception before the name can be printed.
    EXPECT_GT(fs::file_size(name), 100u) << name;
  }
  for (const char* picture : {"Data/Main/1237.dat", "Data/Main/1238.dat", "Data/Main/1239.dat", "Data/Main/1240.dat",
                              "Data/Main/1232.dat"})
    EXPECT_TRUE(fs::exists(picture)) << picture;
}

TEST_F(ComputerDataFixture, LoadersRefuseAWrongVersionOrSize)
{
  // Copies of the records in use, so that changing the version below does not touch the live data.
  // They are on the heap because the returns grid alone is over a megabyte.
  ReturnsGrid* returns = new ReturnsGrid(*ComputerGridGet());
  ServesGrid* serves = new ServesGrid(*ComputerGrid2Get());
  const std::string returnsPath = dir + "/1221.dat", servesPath = dir + "/1222.dat";

  // Version 2.0 with the right size.
  returns->version = 2.0f;
  serves->version = 2.0f;
  WriteEncryptedCopy(returnsPath, returns, sizeof *returns);
  WriteEncryptedCopy(servesPath, serves, sizeof *serves);
  TestClearLog();
  EXPECT_FALSE(ComputerGridLoadFrom(returnsPath.c_str()));
  EXPECT_TRUE(TestLogContains("Wrong version [got 2.00, should be 3.00]"));
  EXPECT_FALSE(ComputerGrid2LoadFrom(servesPath.c_str()));

  // One byte short, and a missing file.
  std::vector<char> bytes = ReadFile(RETURNS_GRID_FILE);
  // The bytes come from the good file and keep its version, so only the size can be the reason for
  // refusal: 1230907 bytes here instead of 1230908. The people file below errs the other way, with
  // one byte too many.
  WriteFile(returnsPath, bytes.data(), bytes.size() - 1);
  TestClearLog();
  EXPECT_FALSE(ComputerGridLoadFrom(returnsPath.c_str()));
  EXPECT_TRUE(TestLogContains("Could not load the grid file"));
  EXPECT_FALSE(ComputerGrid2LoadFrom((dir + "/missing.dat").c_str()));
  bytes = ReadFile(PEOPLE_FILE);
  WriteFile(dir + "/1220.dat", bytes.data(), bytes.size() + 1);
  TestClearLog();
  EXPECT_FALSE(PeopleLoadFrom((dir + "/1220.dat").c_str()));
  EXPECT_TRUE(TestLogContains("Internal Error loading computer players"));

  // A refused file leaves the data in use as it was.
  ASSERT_NE(ComputerGridGet(), nullptr);
  EXPECT_EQ(ComputerGridGet()->version, COMPUTER_GRID_VERSION);
  EXPECT_STRNE(PeopleGet(16).name, "");

  // The same records re-encrypted with version 3.0 load.
  returns->version = COMPUTER_GRID_VERSION;
  // These are the records refused above with only the version changed, which shows that the
  // version alone caused that refusal. The write also replaces the file that was one byte short.
  WriteEncryptedCopy(returnsPath, returns, sizeof *returns);
  EXPECT_TRUE(ComputerGridLoadFrom(returnsPath.c_str()));
  delete returns;
  delete serves;
}

// Values a damaged file could hold that the game would compute with or index by: each file is refused
// with a line naming the value, and the data in use stays as it was.
TEST_F(ComputerDataFixture, LoadersRefuseValuesOutOfRange)
{
  // Both kinds are needed: a NaN compares false with every limit, so a check that only asks
  // whether a value is too small or too large would let it pass, while an infinity is caught by
  // such limits.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Each row spoils one value in otherwise good data, so the logged line can only be about that
  // value. Copying depth bound 6 into 7 shows that equal neighbours are refused too: the bounds
  // must rise strictly.
  struct Case
  {
    const char* file;  // "people", "returns" or "serves"
    // Takes all three records so that one table can serve every file kind, but must change only
    // the one named in file. Damage to another record would never be written or installed.
    std::function<void(PeopleFile&, ReturnsGrid&, ServesGrid&)> damage;
    const char* logged;
  } cases[] = {
    {"people", [&](PeopleFile& p, ReturnsGrid&, ServesGrid&) { p.persons[4].shotHeight[1] = nan; },
     "person 4's shot height [1] is nan"},
    {"people", [](PeopleFile& p, ReturnsGrid&, ServesGrid&) { p.persons[30].servePrefs[3] = 5.0f; },
     "person 30's serve preferences [3] is 5, outside 0 .. 1"},
    {"people", [&](PeopleFile& p, ReturnsGrid&, ServesGrid&) { p.persons[0].playSpeed[0] = -inf; },
     "person 0's play speed [0] is -inf"},
    {"people", [&](PeopleFile& p, ReturnsGrid&, ServesGrid&) { p.persons[12].plays[4].vision[1] = 1.0e9f; },
     "person 12's play style 4 [1] is 1e+09"},
    {"returns", [](PeopleFile&, ReturnsGrid& g, ServesGrid&) { g.depthBounds[7] = g.depthBounds[6]; },
     "depth class bounds [7]"},
    {"returns", [&](PeopleFile&, ReturnsGrid& g, ServesGrid&) { g.heightBounds[0] = nan; },
     "height class bounds [0] is nan"},
    {"returns", [&](PeopleFile&, ReturnsGrid& g, ServesGrid&) { g.targetDepth[8] = -inf; }, "target depths [8] is -inf"},
    {"returns", [](PeopleFile&, ReturnsGrid& g, ServesGrid&) { g.spin[11].top = 3.0e38f; }, "spin classes' top spins [11] is 3e+38"},
    {"serves", [](PeopleFile&, ReturnsGrid&, ServesGrid& g) { g.serves[SERVE_RECORDS - 1].risk = 1.5f; },
     "serve risks [14399] is 1.5"},
    {"serves", [&](PeopleFile&, ReturnsGrid&, ServesGrid& g) { g.d[9] = nan; }, "vertical speeds [9] is nan"},
    {"serves", [](PeopleFile&, ReturnsGrid&, ServesGrid& g) { g.a[0] = -400.0f; }, "start depths [0] is -400"},
  };
  auto people = std::make_unique<PeopleFile>();
  for (const Case& c : cases)
  {
    // The people record is reused between cases, so every person is copied afresh from the live
    // data. Otherwise the damage of an earlier case would still be there and could be reported
    // first.
    for (int i = 0; i < NUM_PERSONS; ++i)
      people->persons[i] = PeopleGet(i);
    auto returns = std::make_unique<ReturnsGrid>(*ComputerGridGet());
    auto serves = std::make_unique<ServesGrid>(*ComputerGrid2Get());
    c.damage(*people, *returns, *serves);
    const std::string file(c.file), path = dir + "/" + file + ".dat";
    // Taken by value before loading. A reference would follow the live data, and the comparison at
    // the end of the round would compare the record with itself.
    const PersonRecord person4 = PeopleGet(4);
    const float depthBound = ComputerGridGet()->depthBounds[7], risk = ComputerGrid2Get()->serves[SERVE_RECORDS - 1].risk;
    TestClearLog();
    if (file == "people")
    {
      WriteEncryptedCopy(path, people.get(), sizeof *people);
      EXPECT_FALSE(PeopleLoadFrom(path.c_str())) << c.logged;
      EXPECT_TRUE(TestLogContains("Internal Error loading computer players"));
    }
    else if (file == "returns")
    {
      WriteEncryptedCopy(path, returns.get(), sizeof *returns);
      EXPECT_FALSE(ComputerGridLoadFrom(path.c_str())) << c.logged;
    }
    else
    {
      // Every file name other than "people" and "returns" ends up here, so a misspelt name in the
      // table would test the serves grid.
      WriteEncryptedCopy(path, serves.get(), sizeof *serves);
      EXPECT_FALSE(ComputerGrid2LoadFrom(path.c_str())) << c.logged;
    }
    // The log was cleared at the start of this round, so both lines must come from this case's
    // load and not from an earlier one.
    EXPECT_TRUE(TestLogContains(("Damaged data <" + path + ">").c_str())) << c.logged;
    EXPECT_TRUE(TestLogContains(c.logged)) << c.logged;
    // Data made in memory is checked the same way.
    ComputerDataInstall(file == "people" ? people.get() : nullptr, file == "returns" ? returns.get() : nullptr,
                        file == "serves" ? serves.get() : nullptr);
    // Checked once, after both the file load and the install from memory, so a change by either
    // route shows up. The whole record is compared byte by byte, while the two grids are each
    // checked at one value that a case above damages.
    EXPECT_EQ(memcmp(&PeopleGet(4), &person4, sizeof person4), 0) << c.logged;
    EXPECT_EQ(ComputerGridGet()->depthBounds[7], depthBound) << c.logged;
    EXPECT_EQ(ComputerGrid2Get()->serves[SERVE_RECORDS - 1].risk, risk) << c.logged;
  }
}

TEST_F(ComputerDataFixture, StartUpCheckFailsWithoutTheFiles)
{
  // The working folder belongs to the whole process and the data paths are relative. Each result
  // is therefore kept in a local and the folder restored before anything is checked, so the
  // teardown can find the generated files again.
  const fs::path kept = fs::current_path();
  fs::current_path(dir);  // no Data folder here
  TestClearLog();
  const bool ok = ComputerDataInit();
  fs::current_path(kept);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(TestLogContains("Internal Error loading computer players"));
  TestClearLog();
  fs::current_path(dir);
  const char grids = ComputerGridInit();
  fs::current_path(kept);
  EXPECT_FALSE(grids);
  EXPECT_TRUE(TestLogContains("Critical files are missing."));
}

// Unlike the values in the test above, these faults do not refuse the file: the load succeeds and
// each bad field is replaced.
TEST_F(ComputerDataFixture, DamagedRecordsAreMendedAndHumanSpeedsMadePositive)
{
  auto people = std::make_unique<PeopleFile>();
  for (int i = 0; i < NUM_PERSONS; ++i)
    people->persons[i] = PeopleGet(i);
  people->persons[0].playSpeed[0] = -0.5f;
  people->persons[1].waitSpeed[1] = -0.25f;
  people->persons[5].playSpeed[0] = -0.5f;
  // A bad row becomes 0 and is not clamped to the nearest valid one: 11 and -1 both end as 0. A
  // bad preferred class becomes -1 instead, and a negative chance becomes 0.
  people->persons[7].plays[2].sideRow = 11;
  people->persons[7].plays[3].topSpinRow = -1;
  people->persons[8].preferredClass = 6;
  people->persons[9].plays[0].chance = -3;
  // Fills the name to its last byte and leaves no terminator. The loader has to put one in the
  // last place, or the strlen below would run past the field.
  std::memset(people->persons[10].name, 'x', sizeof people->persons[10].name);
  const std::string path = dir + "/1220.dat";
  WriteEncryptedCopy(path, people.get(), sizeof *people);
  TestClearLog();
  ASSERT_TRUE(PeopleLoadFrom(path.c_str()));
  EXPECT_EQ(PeopleGet(0).playSpeed[0], 0.5f);
  EXPECT_EQ(PeopleGet(1).waitSpeed[1], 0.25f);
  EXPECT_EQ(PeopleGet(5).playSpeed[0], -0.5f);  // computer persons keep what they hold
  EXPECT_EQ(PeopleGet(7).plays[2].sideRow, 0);
  EXPECT_EQ(PeopleGet(7).plays[3].topSpinRow, 0);
  EXPECT_EQ(PeopleGet(8).preferredClass, -1);
  EXPECT_EQ(PeopleGet(9).plays[0].chance, 0);
  EXPECT_EQ(strlen(PeopleGet(10).name), sizeof PeopleGet(10).name - 1);
  EXPECT_TRUE(TestLogContains("side row 11 out of range"));
}

TEST(ComputerPeople, DifficultyLevelAndTextureTables)
{
  // The difficulty is the person's place within its own ladder: person 9 is 7 steps above person 2
  // out of 14, giving 0.5, and person 30 is 13 above 17 out of 15. Levels run from 1 to 7, and
  // 13/15 already counts as 7.
  struct
  {
    int person;
    float difficulty;
    int level;
  } cases[] = {{2, 0.0f, 1}, {16, 1.0f, 7}, {17, 0.0f, 1}, {32, 1.0f, 7}, {15, 13.0f / 14.0f, 7},
               {30, 13.0f / 15.0f, 7}, {31, 14.0f / 15.0f, 7}, {9, 0.5f, 4}};
  for (const auto& c : cases)
  {
    EXPECT_FLOAT_EQ(PeopleGetDifficulty(char(c.person)), c.difficulty) << c.person;
    EXPECT_EQ(PeopleGetLevel(c.person), c.level) << c.person;
  }
  TestClearLog();
  // An invalid person gets 0, the same value as the lowest person of a ladder, so only the log
  // line tells the two apart.
  EXPECT_EQ(PeopleGetDifficulty(1), 0.0f);
  EXPECT_TRUE(TestLogContains("Invalid person 1."));

  char name[32] = "";
  EXPECT_TRUE(PeopleGetTextureFileName(2, name));
  EXPECT_STREQ(name, "Data/Main/1302.dat");
  EXPECT_TRUE(PeopleGetTextureFileName(32, name));
  EXPECT_STREQ(name, "Data/Main/1332.dat");
  // The name takes 19 bytes with its terminator, so a caller's buffer must hold at least that
  // many.
  EXPECT_EQ(strlen(name) + 1, 19u);
  TestClearLog();
  EXPECT_FALSE(PeopleGetTextureFileName(1, name));
  EXPECT_TRUE(TestLogContains("Internal Error"));
  // Persons 1 and 33 lie just outside the valid range of 2 to 32, one on each side.
  EXPECT_FALSE(PeopleGetTextureFileName(33, name));
  EXPECT_TRUE(TestLogContains("Invalid per: 33"));
}

TEST(ComputerGridTables, HeightsAndWindows)
{
  const ComputerGridTables& t = ComputerGridGetTables();
  EXPECT_FLOAT_EQ(t.shotHeight[0], 0.13125f);
  EXPECT_FLOAT_EQ(t.shotHeight[15], 0.35625f);
  EXPECT_FLOAT_EQ(t.sideErrorEnd, 3.05f);
  EXPECT_FLOAT_EQ(t.depthErrorRange, 2.74f);
  EXPECT_FLOAT_EQ(t.shortBall, 0.685f);
  EXPECT_FLOAT_EQ(t.edgeMargin, 0.22875f);
  EXPECT_FLOAT_EQ(t.serveSpeedRange, 7.0f);
  EXPECT_FLOAT_EQ(t.serveSpinEnd, 0.09f);
}

TEST_F(ComputerDataFixture, PersonsClimbTheirLaddersAndTheGridsPermitPlayableReturns)
{
  for (int first : {FIRST_LADDER_FIRST, SECOND_LADDER_FIRST})
  {
    const int last = first == FIRST_LADDER_FIRST ? FIRST_LADDER_LAST : SECOND_LADDER_LAST;
    // Stops one short of the last person because each is compared with the next, and never
    // compares across the two ladders. Skill must rise at every step, while the play speed may
    // stay level.
    for (int p = first; p < last; ++p)
    {
      EXPECT_LT(PeopleGet(p).acc.skill, PeopleGet(p + 1).acc.skill) << p;
      EXPECT_LE(PeopleGet(p).playSpeed[1], PeopleGet(p + 1).playSpeed[1]) << p;
      EXPECT_STRNE(PeopleGet(p).name, PeopleGet(p + 1).name);
    }
  }
  // The flat kind 1 has fewer returns than the lifted kinds.
  const ReturnsGrid& g = *ComputerGridGet();
  int side[GRID_KINDS] = {}, depth[GRID_KINDS] = {};
  for (int c = 0; c < GRID_KINDS; ++c)
  {
    // The permits are one flat array in equal blocks, one per kind, so this count relies on the
    // kind being the outermost index.
    for (int n = 0; n < GRID_SIDE_CELLS / GRID_KINDS; ++n)
      side[c] += g.sidePermit[c * (GRID_SIDE_CELLS / GRID_KINDS) + n] != 0;
    for (int n = 0; n < GRID_DEPTH_CELLS / GRID_KINDS; ++n)
      depth[c] += g.depthPermit[c * (GRID_DEPTH_CELLS / GRID_KINDS) + n] != 0;
  }
  // Every incoming class (side, depth, height) has at least one permitted return: a kind and spin class
  // whose side part reaches some target side and whose depth part reaches some target depth. The low
  // classes, down to balls met below the table's top, have theirs through the lifted returns; without
  // them the choice would fall back to a random candidate the power search cannot play.
  static bool sideAny[GRID_KINDS][GRID_SIDE_CLASSES][GRID_HEIGHT_CLASSES][GRID_SPIN_CLASSES];
  // Side and depth permits share only kind, height and spin, so each half is first reduced to
  // whether it reaches any target. The class loop below then needs one test per kind and spin
  // instead of trying every pair of targets.
  static bool depthAny[GRID_KINDS][GRID_DEPTH_CLASSES][GRID_HEIGHT_CLASSES][GRID_SPIN_CLASSES];
  for (int c = 0; c < GRID_KINDS; ++c)
    for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
      for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
      {
        for (int ix = 0; ix < GRID_SIDE_CLASSES; ++ix)
        {
          // The arrays are static and would keep their values if the test is repeated in one
          // process, so each cell is cleared before results are or-ed into it.
          sideAny[c][ix][iz][k] = false;
          for (int i = 0; i < GRID_TARGET_SIDES; ++i)
            sideAny[c][ix][iz][k] |= g.sidePermit[GridSideIndex(c, ix, iz, i, k)] != 0;
        }
        for (int iy = 0; iy < GRID_DEPTH_CLASSES; ++iy)
        {
          depthAny[c][iy][iz][k] = false;
          for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
            depthAny[c][iy][iz][k] |= g.depthPermit[GridDepthIndex(c, iy, iz, j, k)] != 0;
        }
      }
  int without = 0;
  std::string first;
  for (int ix = 0; ix < GRID_SIDE_CLASSES; ++ix)
    for (int iy = 0; iy < GRID_DEPTH_CLASSES; ++iy)
      for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
      {
        bool any = false;
        // Both halves must hold for the same kind and spin class. A side part from one kind and a
        // depth part from another do not make a return.
        for (int c = 0; c < GRID_KINDS && !any; ++c)
          for (int k = 0; k < GRID_SPIN_CLASSES && !any; ++k)
            any = sideAny[c][ix][iz][k] && depthAny[c][iy][iz][k];
        // The counter goes up for every class without a return, but the text is stored only when
        // it was still 0, so the message names the first one. The order of the two conditions
        // matters: a class with a return must not reach the increment.
        if (!any && without++ == 0)
          first = std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(iz);
      }
  EXPECT_EQ(without, 0) << "incoming classes without a return, the first (side, depth, height): " << first;
  EXPECT_LT(depth[0], depth[1]);
  int possible = 0;
  for (const ServeRecord& s : ComputerGrid2Get()->serves)
    possible += s.possible != 0;
  // More than a quarter of the 14400 serve records, so at least 3601, must be marked possible.
  EXPECT_GT(possible, SERVE_RECORDS / 4);
}
}  // namespace

namespace
{
TEST(PeoplePictures, CallbackKindsWithoutADevice)
{
  // No graphics device here: the textures cannot be made, which is reported; the states still follow
  // the screens' calls and nothing is drawn.
  TestClearLog();
  // Being wanted and being loaded are separate states: kind 0 sets the first even though making
  // the textures fails, and it stays set until kind 1 clears it. The kinds called in between must
  // cope with textures that were never made.
  PeoplePicturesCallback(0);
  EXPECT_TRUE(PeoplePicturesAreWanted());
  EXPECT_FALSE(PeoplePicturesAreLoaded());
  EXPECT_TRUE(TestLogContains("Could not load the picture <Data/Main/1237.dat>"));
  PeoplePicturesCallback(2);
  PeoplePicturesCallback(3);
  PeoplePicturesCallback(7);
  PeoplePicturesCallback(1);
  EXPECT_FALSE(PeoplePicturesAreWanted());
  PeoplePicturesLoad();  // not wanted: nothing
  EXPECT_FALSE(PeoplePicturesAreLoaded());
}
}  // namespace
