// Tables at play time: the table and stand texture names, the design's blendings, the stand choice.
#include "SceneTestHost.h"
#include "TestSupport.h"

#include "EngRandom.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Tables, MaterialNamesOfTableAndStand)
{
  SceneTestHost host;
  auto name = [&](const char* stored) {
    const char* n = TablesXfileMaterialOverwrite(nullptr, 0, nullptr, stored, &host, nullptr, nullptr);
    return std::string(n ? n : "(null)");
  };
  EXPECT_EQ(name("TableNewTex.bmp"), TABLES_DEFAULT_TEXTURE);
  EXPECT_EQ(name("Stand1.bmp"), "Data/Main/3100.dat");
  EXPECT_EQ(name("Stand2.bmp"), "Data/Main/3100.dat");
  EXPECT_EQ(name("Other.bmp"), "XXXX");
  TestClearLog();
  EXPECT_EQ(name(""), "(null)");
  EXPECT_TRUE(TestLogContains("No file name"));
  host.hasDesign = false;
  EXPECT_EQ(name("TableNewTex.bmp"), "XXX");
  EXPECT_FALSE(TablesLoadAll(&host, 1));

  struct PaintedHost : SceneTestHost
  {
    std::string CurrentTableTexture() override { return "TexOut/Player_Table_01_n.tga"; }
  } painted;
  EXPECT_EQ(std::string(TablesXfileMaterialOverwrite(nullptr, 0, nullptr, "TableNewTex.bmp", &painted, nullptr,
                                                     nullptr)),
            "TexOut/Player_Table_01_n.tga");
}

TEST(Tables, StandNumbers)
{
  ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  SceneTestHost host;
  host.design.standNumber = 0;
  EXPECT_TRUE(TablesLoadStandModel(&host));
  EXPECT_FALSE(host.models.IsLoaded(MODEL_SLOT_STAND));
  EXPECT_FALSE(TablesHasStand(&host.design));
  host.design.standNumber = 8;
  EXPECT_TRUE(TablesLoadStandModel(&host));
  EXPECT_TRUE(host.models.IsShown(MODEL_SLOT_STAND));
}

TEST(Tables, DesignBlendingsAsDeviceFactors)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  EngDevice* device = SceneWindow::Device();
  const struct
  {
    int blending;
    int* source;
    int* destination;
  } cases[] = {
    {1, &EngBlendSrcAlpha, &EngBlendInvSrcAlpha},  {2, &EngBlendOne, &EngBlendInvSrcAlpha},
    {3, &EngBlendSrcAlpha, &EngBlendSrcColour},    {4, &EngBlendSrcAlpha, &EngBlendOne},
    {5, &EngBlendInvDestColour, &EngBlendInvSrcAlpha}, {9, &EngBlendSrcAlpha, &EngBlendInvSrcAlpha},
  };
  for (const auto& c : cases)
  {
    device->DisableBlending();
    TablesSetBlending(c.blending);
    char on = 0;
    int source = 0, destination = 0;
    device->GetBlendingState(&on, &source, &destination);
    EXPECT_EQ(on, 1) << c.blending;
    EXPECT_EQ(source, *c.source) << c.blending;
    EXPECT_EQ(destination, *c.destination) << c.blending;
  }
  device->DisableBlending();
}

TEST(Tables, RandomTablePick)
{
  bool active[TABLES_NUM_SETS] = {};
  int current = 7;
  // Keep the current set unless random tables are on.
  EXPECT_EQ(TablesPickRandomTableIndex(active, &current, true, false), 7);
  // No active set: the current one becomes active and is the pick.
  EXPECT_EQ(TablesPickRandomTableIndex(active, &current, false, true), 7);
  EXPECT_TRUE(active[7]);
  // One active set: always that one.
  active[7] = false;
  active[12] = true;
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(TablesPickRandomTableIndex(active, &current, false, true), 12);
  // Several: only active ones, each of them in time.
  active[30] = true;
  active[49] = true;
  bool seen[TABLES_NUM_SETS] = {};
  // The picks come from the engine's random source, seeded once a session (and here by the test): one
  // seed gives one sequence, another seed another.
  auto picks = [&](unsigned seed) {
    EngMiscSeedRand(seed);
    std::vector<int> out;
    for (int i = 0; i < 20; ++i)
      out.push_back(TablesPickRandomTableIndex(active, &current, false, true));
    return out;
  };
  EXPECT_EQ(picks(11), picks(11));
  EXPECT_NE(picks(11), picks(12));
  EngMiscSeedRand(11);
  for (int i = 0; i < 200; ++i)
  {
    const int pick = TablesPickRandomTableIndex(active, &current, false, true);
    ASSERT_TRUE(active[pick]) << pick;
    seen[pick] = true;
  }
  EXPECT_TRUE(seen[12] && seen[30] && seen[49]);
  // A current index out of range is repaired to 0.
  current = 50;
  TestClearLog();
  TablesPickRandomTableIndex(active, &current, false, true);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(TestLogContains("Bad table set 50"));
}

TEST(Tables, SetFileNamesStayInTheirFolder)
{
  EXPECT_EQ(TablesTgaFilename("TexOut", "Anna", 4, false), "TexOut/Anna_Table_05_n.tga");
  EXPECT_EQ(TablesTgaFilename("TexOut", "Anna", 0, true), "TexOut/Anna_Table_01_s.tga");
  EXPECT_EQ(TablesTttFilename("Tables", "Anna", 49), "Tables/Anna_Table_50.ttt");
  for (const char* bad : {"../Anna", "a/b", "..", "", "a\\b"})
    EXPECT_EQ(TablesTgaFilename("TexOut", bad, 0, false), "") << bad;
  EXPECT_EQ(TablesTttFilename("Tables", "Anna", 50), "");
}
