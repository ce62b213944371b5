// The start-up settings dialog's behaviour, without a toolkit: what it shows for a record and what it
// stores back.
#include "StartupFixture.h"

#include "StartupDialog.h"

#include <fstream>
#include <memory>

namespace
{
// Checks the dialog's model by driving it with the same clicks and selections a toolkit would pass
// on. Each test starts from the module's default settings, changed to full screen at 1280 x 1024 x
// 32, a size the fixture's two-mode list lacks. Models built over that shared record show their
// result through State, while choices go back into the record and, on a mode choice or PLAY, into
// Resolution.dat. The fixture's display must be in place before the mode list is built, and the
// list must outlive the models that point to it.
class StartupDialogModelTest : public StartupFixture
{
protected:
  // The base SetUp comes first because it installs the two-mode source that EngResModes reads. The
  // defaults are restored next, since the settings record belongs to the module and could carry
  // values over from an earlier test.
  void SetUp() override
  {
    StartupFixture::SetUp();
    ResolutionSetDefaults();
    record = ResolutionGetSettings();
    record->windowed = 0;
    record->fullScreenWidth = 1280;
    record->fullScreenHeight = 1024;
    record->fullScreenBits = 32;
    modes = std::make_unique<EngResModes>();
    ASSERT_TRUE(modes->IsSetup());
  }
  // A new model takes up whatever the record holds at that moment, so tests change the record
  // first and then call this.
  StartupDialogModel Model() { return StartupDialogModel(record, &ResolutionGetSetup(), modes.get()); }

  // Borrowed from the settings module, not owned; a reset of the module's settings shows through
  // this pointer.
  ResolutionSettings* record = nullptr;
  std::unique_ptr<EngResModes> modes;
};
}  // namespace

TEST_F(StartupDialogModelTest, FullScreenListsTheModesAndSelectsTheClosest)
{
  StartupDialogModel model = Model();
  const StartupDialogState& s = model.State();
  EXPECT_FALSE(s.windowed);
  EXPECT_TRUE(s.playEnabled);
  EXPECT_TRUE(s.modes.enabled);
  ASSERT_EQ(s.modes.items.size(), 2u);
  EXPECT_EQ(s.modes.items[0], "1280 x 960 x 32");
  EXPECT_EQ(s.modes.items[1], "1280 x 1024 x 16");
  // 1280 x 1024 x 32 is 64 from the first and 160 from the second.
  EXPECT_EQ(s.modes.selected, 0);
  // Compared as the list's own entry, so the selected index and the selected mode cannot drift
  // apart.
  EXPECT_EQ(model.SelectedMode(), modes->GetMode(0));
  // The other boxes from the defaults.
  EXPECT_EQ(s.verticalSync.items, (std::vector<std::string>{"Automatic", "On", "Off"}));
  EXPECT_EQ(s.verticalSync.selected, 0);
  EXPECT_EQ(s.mouseSync.selected, 2);
  EXPECT_EQ(s.cursorType.items[1], "System");
  EXPECT_EQ(s.cursorType.selected, 1);
  EXPECT_EQ(s.sound.items, (std::vector<std::string>{"Off", "On"}));
  EXPECT_EQ(s.sound.selected, 1);
  EXPECT_EQ(s.tableTextures.items, (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(s.roomTextures.items, (std::vector<std::string>{"Low", "High"}));
  EXPECT_EQ(s.roomTextures.selected, 1);
  EXPECT_EQ(model.VersionText(), "Version 3.00");
}

TEST_F(StartupDialogModelTest, WindowedDisablesTheModeBoxAndUsesTheDesktopMode)
{
  StartupDialogModel model = Model();
  model.Clicked(STARTUP_WINDOWED);
  EXPECT_EQ(record->windowed, 1);
  const StartupDialogState& s = model.State();
  EXPECT_TRUE(s.windowed);
  EXPECT_FALSE(s.modes.enabled);
  EXPECT_TRUE(s.modes.items.empty());
  EXPECT_TRUE(s.playEnabled);
  EXPECT_TRUE(model.SelectedModeIsWindowed());
  // The width comes from the fixture's 1920 x 1080 desktop, not from the 1280 wide record.
  EXPECT_EQ(model.SelectedMode()->width, 1920);
  model.Clicked(STARTUP_FULL_SCREEN);
  EXPECT_TRUE(model.State().modes.enabled);
  EXPECT_EQ(record->windowed, 0);
}

TEST_F(StartupDialogModelTest, FullScreenWithoutModesDisablesPlay)
{
  // The source is switched before the list is rebuilt; the list made in SetUp still holds the two
  // modes.
  EngResModesSetSource(&startup_test::kNoModes);
  modes = std::make_unique<EngResModes>();
  StartupDialogModel withoutList(record, &ResolutionGetSetup(), modes->IsSetup() ? modes.get() : nullptr);
  EXPECT_FALSE(withoutList.State().playEnabled);
  EXPECT_FALSE(withoutList.State().modes.enabled);
  EXPECT_FALSE(withoutList.State().antiAliasing.enabled);
  EXPECT_EQ(withoutList.Clicked(STARTUP_PLAY), 0);
  // The data folder is new for this test, so a missing file proves that the refused PLAY stored
  // nothing.
  EXPECT_FALSE(std::ifstream(ResolutionFile()).good());
  // A window can still be chosen, and then PLAY works.
  withoutList.Clicked(STARTUP_WINDOWED);
  EXPECT_TRUE(withoutList.State().playEnabled);
  EXPECT_EQ(withoutList.Clicked(STARTUP_PLAY), 1);
}

TEST_F(StartupDialogModelTest, AntiAliasingPicksTheClosestEntryOfTheKindInUse)
{
  struct Case
  {
    bool windowed;
    int fullType, fullQuality, windowType;
    // Index into the four entries, not a sample count: 16 lies beyond the last entry and gives 3,
    // and 6 is as close to 4 as to 8, so the earlier one, 2, wins.
    int expected;
  };
  // Entries: Off (0), 2x2 (2), 4x4 (4), 8x8 (8).
  const Case cases[] = {
    {false, 0, 0, 8, 0},  {false, 4, 0, 0, 2}, {false, 3, 0, 0, 1},  // 3 is as close to 2 as to 4: the first
    {false, 16, 0, 0, 3}, {false, 6, 0, 0, 2},
    {true, 8, 0, 2, 1},   {true, 0, 0, 9, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.windowed << " " << c.fullType << "/" << c.fullQuality << " " << c.windowType);
    // This flag picks the value that counts: in the row with full screen 8 and window 2, the
    // window's 2 gives index 1.
    record->windowed = c.windowed;
    record->fullScreenAAType = c.fullType;
    record->fullScreenAAQuality = c.fullQuality;
    record->windowAAType = c.windowType;
    StartupDialogModel model = Model();
    const StartupBox& aa = model.State().antiAliasing;
    ASSERT_EQ(aa.items, (std::vector<std::string>{"Off", "2x2", "4x4", "8x8"}));
    EXPECT_TRUE(aa.enabled);
    EXPECT_EQ(aa.selected, c.expected);
  }
}

TEST_F(StartupDialogModelTest, ChoicesAreStoredIntoTheRecordAndTheFile)
{
  StartupDialogModel model = Model();
  // A mode choice is stored at once (the file is written) and the dialog refilled.
  model.Selected(STARTUP_MODES, 1);
  EXPECT_EQ(record->fullScreenWidth, 1280);
  EXPECT_EQ(record->fullScreenHeight, 1024);
  EXPECT_EQ(record->fullScreenBits, 16);
  EXPECT_EQ(model.State().modes.selected, 1);
  EXPECT_EQ(TestReadFile(ResolutionFile()).size(), 424u);

  model.Selected(STARTUP_ANTI_ALIASING, 2);
  EXPECT_EQ(record->fullScreenAAType, 4);
  // The window's value must stay at its default, as the choice was made in full screen.
  EXPECT_EQ(record->windowAAType, 0);
  model.Selected(STARTUP_VERTICAL_SYNC, 2);
  EXPECT_EQ(record->fullScreenVSync, 2);
  EXPECT_EQ(record->windowVSync, 0);
  model.Selected(STARTUP_MOUSE_SYNC, 0);
  model.Selected(STARTUP_CURSOR_TYPE, 0);
  model.Selected(STARTUP_SOUND, 0);
  model.Selected(STARTUP_TABLE_TEXTURES, 2);
  model.Selected(STARTUP_ROOM_TEXTURES, 0);
  model.Selected(STARTUP_TABLE_TEXTURES, 7);  // no such item: nothing changes
  EXPECT_EQ(record->mouseSync, 0);
  EXPECT_EQ(record->cursorType, 0);
  EXPECT_EQ(record->soundOn, 0);
  EXPECT_EQ(record->tableTextureLevel, 2);
  EXPECT_EQ(record->roomTextureLevel, 0);

  // In a window the pairs of the window are the ones stored.
  model.Clicked(STARTUP_WINDOWED);
  model.Selected(STARTUP_ANTI_ALIASING, 3);
  model.Selected(STARTUP_VERTICAL_SYNC, 1);
  EXPECT_EQ(record->windowAAType, 8);
  EXPECT_EQ(record->fullScreenAAType, 4);
  EXPECT_EQ(record->windowVSync, 1);

  EXPECT_EQ(model.Clicked(STARTUP_PLAY), 1);
  // Copied by value, because the reset on the next line would overwrite what record points to.
  ResolutionSettings stored = *record;
  // Wiping the settings first means the values checked below can come only from the file.
  ResolutionSetDefaults();
  ASSERT_EQ(ResolutionLoadSettings(), 1);
  const ResolutionSettings& loaded = *ResolutionGetSettings();
  EXPECT_EQ(loaded.windowed, 1);
  EXPECT_EQ(loaded.fullScreenBits, 16);
  EXPECT_EQ(loaded.windowAAType, 8);
  EXPECT_EQ(loaded.fullScreenAAType, 4);
  EXPECT_EQ(loaded.soundOn, 0);
  EXPECT_EQ(loaded.tableTextureLevel, stored.tableTextureLevel);
}

TEST_F(StartupDialogModelTest, OutOfRangeValuesAreShownAsValidChoices)
{
  record->fullScreenVSync = 9;
  record->tableTextureLevel = 200;
  StartupDialogModel model = Model();
  // Building the model already corrects the record: the unknown sync value 9 becomes 0, Automatic.
  EXPECT_EQ(record->fullScreenVSync, 0);
  EXPECT_EQ(model.State().verticalSync.selected, 0);
  // Level 200 is shown as the last of the three items, index 2.
  EXPECT_EQ(model.State().tableTextures.selected, 2);

  ResolutionSetupValues levels = startup_test::GameSetup();
  for (int count : {0, 1, 2, 5})
  {
    levels.tableTextureLevels = count;
    StartupDialogModel m(record, &levels, modes.get());
    // The box has two items more than the level count, but no more than four: a count of 5 still
    // gives 4.
    size_t expected = count == 0 ? 2 : count == 1 ? 3 : 4;
    EXPECT_EQ(m.State().tableTextures.items.size(), expected) << count;
  }
  levels.soundBox = levels.roomTextureBox = 0;
  StartupDialogModel hidden(record, &levels, modes.get());
  EXPECT_FALSE(hidden.State().sound.shown);
  EXPECT_FALSE(hidden.State().roomTextures.shown);
  record->soundOn = 1;
  hidden.Clicked(STARTUP_PLAY);
  // PLAY with the sound box hidden must leave the stored sound setting as it was.
  EXPECT_EQ(record->soundOn, 1);
}
