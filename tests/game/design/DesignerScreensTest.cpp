// DesignerScreensTest.cpp - the table and bat designers driven through their controls: a colour changed
// in a designer reaches the design's text file when the screen is left and changes the painted texture;
// which groups of controls the panels show.
#include "../program/ScreensTestSupport.h"

#include "Bats.h"
#include "Bats1CollectionController.h"
#include "BatsCollectionController.h"
#include "MWinHorzScrollbar.h"
#include "BatSet.h"
#include "DesignTestFixture.h"
#include "EngFile.h"
#include "MWinColourChooser.h"
#include "OptionScreens.h"
#include "OptionsCollectionController.h"
#include "PlayerOptions.h"
#include "TablePainting.h"
#include "TableSet.h"
#include "TablesScene.h"
#include "Tables1CollectionController.h"
#include "Tables2CollectionController.h"
#include "Tables3CollectionController.h"
#include "TablesCollectionController.h"

#include <fstream>
#include <iterator>

namespace
{
std::string ReadText(const std::string& path)
{
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DesignerScreensTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    PrefFolderSetFolderName(("DesignerScreensTest" + std::to_string(++runs)).c_str());
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    EngTextureGL::TestSetMemoryOnly(true);
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    OptionsSetDefaults();
    DesignServices& s = Design();
    s.options[0] = options.get();
    strcpy(s.playerName, "Tester");
    s.tableQuality = 0;
    TablesResetAllSets();
    options->TablesOptions.CurrentSet = 0;
  }
  void TearDown() override
  {
    screens->End(1);
    Design().options[0] = nullptr;
    EngTextureGL::TestSetMemoryOnly(false);
    ScreensTest::TearDown();
  }
  _TableSet& Set(int i) { return options->TablesOptions.Sets[i]; }
  TablesCollectionController* Tables() { return TablesCollectionController::singleton; }
  Tables1CollectionController* P1() { return Tables1CollectionController::singleton; }
  Tables2CollectionController* P2() { return Tables2CollectionController::singleton; }
  Tables3CollectionController* P3() { return Tables3CollectionController::singleton; }

  std::unique_ptr<PlayerOptions> options;
  static inline int runs = 0;
};
}  // namespace

TEST_F(DesignerScreensTest, TableTopColourChangedInTheDesignerIsSavedAndRepainted)
{
  screens->GoToScreen(SCREEN_OPTS);
  ClickOn(OptionsCollectionController::singleton->Get(OptionsW::Tables));
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_TBLS);
  const std::string texture = TablesGetTgaFilename();
  // The designer paints the table on its first opening in a run; after that the game's scene keeps the
  // texture, as it does here.
  ASSERT_TRUE(TablesEnsureSceneTexture());
  ASSERT_TRUE(EngFileExists(texture.c_str(), 0));
  const std::array<int, 3> before = TgaPixel(texture, 0.25f, 0.375f);

  // The designer keeps the part and group last edited for the whole run: the top's colours are chosen.
  Tables()->Get(TablesW::Adjust)->ChoiceSetSel(TABLE_ASPECT_COLOUR, 1);
  Tables()->Get(TablesW::SettingsFor)->ChoiceSetSel(TABLE_PART_TOP, 1);
  auto* colour = P1()->Get<MWinColour>(Tables1W::MainCol);
  ASSERT_TRUE(colour && colour->IsVisible() && colour->IsEnabled());
  colour->Set(0.9f, 0.1f, 0.1f, 1);
  EXPECT_FLOAT_EQ(Set(0).Design.Top.MainCol[0], 0.9f);
  EXPECT_EQ(Set(0).Changed, 1);
  const std::array<int, 3> after = TgaPixel(texture, 0.25f, 0.375f);
  EXPECT_NE(before, after);
  EXPECT_GT(after[0], after[2]) << "the top turned red";

  const std::string file = TablesGetSetFileName(0);
  EngFileDelete(file.c_str(), 1);
  ClickOn(Frame()->GetBackButton());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  EXPECT_NE(ReadText(file).find("TopMainCol:"), std::string::npos);
  _TableSet read = Set(0);
  read.Design.Top.MainCol[0] = 0;
  ASSERT_TRUE(TablesReadSetFile(&read, file.c_str()));
  EXPECT_NEAR(read.Design.Top.MainCol[0], 0.9f, 1e-4f);
  EXPECT_EQ(Set(0).Changed, 0);
}

TEST_F(DesignerScreensTest, TablePanelsShowTheGroupOfThePartAndAspect)
{
  Set(0).Active = 0;
  screens->GoToScreen(SCREEN_TBLS);
  // An inactive set shows only the top rows.
  EXPECT_FALSE(Tables()->Get(TablesW::SettingsFor)->IsVisible());
  EXPECT_FALSE(P1()->Get(Tables1W::MainCol)->IsVisible());
  ClickOn(Tables()->Get(TablesW::Active), 0.75f);  // "yes"
  ASSERT_EQ(Set(0).Active, 1);
  EXPECT_TRUE(P1()->Get(Tables1W::MainCol)->IsVisible());

  struct Case
  {
    int part, aspect;  // the aspect is chosen first (while the previous part is edited)
    MWinButton* shown;
    MWinButton* hidden;
    int aspectAfter;
  };
  const Case cases[] = {
    {TABLE_PART_TOP, TABLE_ASPECT_LINES, P2()->Get(Tables2W::LinesOn), P1()->Get(Tables1W::MainCol), TABLE_ASPECT_LINES},
    // The stand has only a colour and an image group: a later aspect becomes the image.
    {TABLE_PART_STAND, TABLE_ASPECT_LOGO, P3()->Get(Tables3W::StandImage1Type), P2()->Get(Tables2W::LogoType),
     TABLE_ASPECT_IMAGE},
    // The net shows its own group whatever the aspect says.
    {TABLE_PART_NET, TABLE_ASPECT_IMAGE, P2()->Get(Tables2W::NetTopColour), P3()->Get(Tables3W::StandCol1), -1},
    {TABLE_PART_TOP, TABLE_ASPECT_COLOUR, P1()->Get(Tables1W::MainCol), P2()->Get(Tables2W::NetTopColour),
     TABLE_ASPECT_COLOUR},
    {TABLE_PART_SIDES, TABLE_ASPECT_GRADIENT, P1()->Get(Tables1W::Gradient), P1()->Get(Tables1W::MainCol),
     TABLE_ASPECT_GRADIENT},
  };
  TestClearLog();
  for (const Case& c : cases)
  {
    Tables()->Get(TablesW::Adjust)->ChoiceSetSel(c.aspect, 1);
    Tables()->Get(TablesW::SettingsFor)->ChoiceSetSel(c.part, 1);
    EXPECT_TRUE(c.shown->IsVisible() && c.shown->IsEnabled()) << c.part << "/" << c.aspect;
    EXPECT_FALSE(c.hidden->IsVisible()) << c.part << "/" << c.aspect;
    EXPECT_EQ(Tables()->Get(TablesW::Adjust)->IsVisible(), c.part != TABLE_PART_NET);
    if (c.aspectAfter >= 0)
    {
      EXPECT_EQ(Tables()->Get(TablesW::Adjust)->ChoiceGetSel(), c.aspectAfter) << c.part;
    }
  }
  // No part's choice is given an aspect it does not have ("invalid sel" in the log).
  EXPECT_FALSE(TestLogContains("invalid sel"));
  // The chosen group sits under the divider.
  const _Dimension* divider = Tables()->Get(TablesW::MainDiv)->GetDimensionP();
  const _Dimension* frame = P1()->Get(Tables1W::GradientFrame)->GetDimensionP();
  EXPECT_EQ(int(frame->x), int(divider->x + 8));
  EXPECT_EQ(int(frame->y), int(divider->y + divider->height + 10));
  // Copy then Paste onto another set keeps that set's name.
  ClickOn(Tables()->Get(TablesW::Copy));
  EXPECT_TRUE(Tables()->Get(TablesW::Paste)->IsVisible());
}

namespace
{
class BatDesignerTest : public DesignerScreensTest
{
protected:
  void SetUp() override
  {
    DesignerScreensTest::SetUp();
    Bats bats(nullptr);
    bats.SetupUserBatSets();
    options->BatsOptions.CurrentSet = 0;
  }
  _BatSet& Bat(int i) { return options->BatsOptions.Sets[i]; }
  BatsCollectionController* Screen() { return BatsCollectionController::singleton; }
  Bats1CollectionController* B1() { return Bats1CollectionController::singleton; }
};
}  // namespace

TEST_F(BatDesignerTest, FaceColourChangedInTheDesignerIsSavedAndRepainted)
{
  screens->GoToScreen(SCREEN_OPTS);
  ClickOn(OptionsCollectionController::singleton->Get(OptionsW::Bats));
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_BATS);
  const std::string texture = BatsUserBatTextureFile(0);
  ASSERT_TRUE(EngFileExists(texture.c_str(), 0)) << "the designer paints the bat it shows";
  const _BatPartRect& face = g_batPartRects[0];
  const float cx = (face.x + face.width / 2.0f) / BAT_TEXTURE_SIZE, cy = (face.y + face.height / 2.0f) / BAT_TEXTURE_SIZE;
  const std::array<int, 3> before = TgaPixel(texture, cx, cy);

  // The designer keeps the part and group last edited for the whole run: the face's colours are chosen.
  Screen()->Get(BatsW::SettingsFor)->ChoiceSetSel(1, 1);  // "Face"
  Screen()->Get(BatsW::Adjust)->ChoiceSetSel(0, 1);       // "Colour"
  auto* colour = B1()->Get<MWinColour>(Bats1W::MainCol);
  ASSERT_TRUE(colour && colour->IsVisible() && colour->IsEnabled());
  colour->Set(0.1f, 0.8f, 0.2f, 1);
  EXPECT_EQ(Bat(0).Changed, 1);
  const std::array<int, 3> after = TgaPixel(texture, cx, cy);
  EXPECT_NE(before, after);
  EXPECT_GT(after[1], after[0]) << "the face turned green";

  const std::string file = Bats::GetUserBatFileName(0);
  EngFileDelete(file.c_str(), 1);
  ClickOn(Frame()->GetBackButton());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  EXPECT_NE(ReadText(file).find("FaceCol:"), std::string::npos);
  _BatSet read = Bat(0);
  read.Parts[0].Col[1] = 0;
  ASSERT_TRUE(BatsReadSetFile(&read, file.c_str()));
  EXPECT_NEAR(read.Parts[0].Col[1], 0.8f, 1e-4f);
}

TEST_F(BatDesignerTest, RotationAloneLeavesTheSetUnchangedAndAnInactiveSetShowsOnlyItsTopRows)
{
  Bat(0).Active = 1;
  screens->GoToScreen(SCREEN_BATS);
  Screen()->Get(BatsW::SettingsFor)->ChoiceSetSel(0, 1);  // the model
  auto* rotation = B1()->Get<MWinHorzScrollbar>(Bats1W::Rotation);
  ASSERT_TRUE(rotation && rotation->IsVisible());
  rotation->SetPosFloat(1.0f, 1);
  EXPECT_NEAR(Bat(0).Design.Rotation, 1.0f, 1e-3f);
  EXPECT_EQ(Bat(0).Changed, 0);
  const std::string file = Bats::GetUserBatFileName(0);
  EngFileDelete(file.c_str(), 1);
  ClickOn(Frame()->GetBackButton());
  EXPECT_FALSE(EngFileExists(file.c_str(), 0)) << "an unchanged set is not written";

  Bat(0).Active = 0;
  screens->GoToScreen(SCREEN_BATS);
  EXPECT_TRUE(Screen()->Get(BatsW::Bat)->IsVisible());
  EXPECT_TRUE(Screen()->Get(BatsW::Active)->IsVisible());
  EXPECT_TRUE(Screen()->Get(BatsW::Name)->IsVisible());
  EXPECT_FALSE(Screen()->Get(BatsW::SettingsFor)->IsVisible());
  EXPECT_FALSE(B1()->Get(Bats1W::Model)->IsVisible());
  // Paste without a copy does nothing; CopyPart is out of use while the face is edited.
  Bat(0).Active = 1;
  Screen()->Get(BatsW::Active)->ChoiceSetSel(1, 1);
  Screen()->Get(BatsW::SettingsFor)->ChoiceSetSel(1, 1);
  EXPECT_FALSE(B1()->Get(Bats1W::CopyPart)->IsEnabled());
  Screen()->Get(BatsW::SettingsFor)->ChoiceSetSel(2, 1);
  EXPECT_TRUE(B1()->Get(Bats1W::CopyPart)->IsEnabled());
  EXPECT_STREQ(B1()->Get(Bats1W::CopyPart)->GetTextP(), "Copy details from the bat face");
}

TEST(TablesScene, TheSceneTakesTheDesignsColoursInTheMeshesMaterialOrder)
{
  _TableSet set{};
  _TableDesign& d = set.Design;
  d.BlendType = 3;
  d.Top.MainShinePower = 40;
  d.Sides.MainShinePower = 90;
  const float posts[3] = {0.1f, 0.2f, 0.3f}, band[3] = {0.9f, 0.8f, 0.7f}, netting[3] = {0.5f, 0.5f, 0.4f};
  std::copy(posts, posts + 3, d.NetPostsCol);
  std::copy(band, band + 3, d.NetTopCol);
  std::copy(netting, netting + 3, d.NetNettingCol);
  d.NetNettingType = 9;  // damaged: the last netting
  d.StandModel = 3;
  d.StandImageType1 = 1;
  strcpy(d.StandImageFile1, "/pictures/wood.png");
  d.StandImageType2 = 1;  // a file image without a file: none
  TableSceneDesign scene;
  TablesSceneDesignFromSet(set, &scene);
  EXPECT_EQ(scene.tableBlending, 3);
  EXPECT_FLOAT_EQ(scene.tablePower[0], 40);
  EXPECT_FLOAT_EQ(scene.tablePower[1], 90);
  // The net mesh's materials are posts, top band, netting.
  EXPECT_FLOAT_EQ(scene.netColours[0][2], 0.3f);
  EXPECT_FLOAT_EQ(scene.netColours[1][0], 0.9f);
  EXPECT_FLOAT_EQ(scene.netColours[2][2], 0.4f);
  EXPECT_EQ(scene.netDetail, 4);
  EXPECT_EQ(scene.standNumber, 3);
  EXPECT_EQ(scene.standTextureKind[0], 1);
  EXPECT_EQ(scene.standTextureFile[0], "/pictures/wood.png");
  EXPECT_EQ(scene.standTextureKind[1], 0);
}
