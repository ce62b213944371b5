// ReplayScreensTest.cpp - the replay viewer's list and info (an empty folder, one saved replay started
// and played), and the overlay's controls: hiding gives every control back its shown state, the speed
// buttons stop at the ends, a player-typed name that would leave the folder is refused.
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "../screens/LayoutTestSupport.h"
#include "Play.h"
#include "Replay.h"
#include "ReplayScreens.h"

#include <cstring>

namespace
{
// Runs the replay screens on a bare MatchContext, with a Play and a ReplayClass that both point
// back to it. The context is declared first, so it is built before them and outlives them. Record
// fills the replay by hand, so no match has to be played.
struct ReplayScreensTest : LayoutTest
{
  MatchContext game;
  Play play{&game};
  ReplayClass replay{&game};

  void SetUp() override
  {
    LayoutTest::SetUp();
    PrefFolderSetFolderName("ReplayScreensTests");
    // Replays left in the folder by an earlier test or run are deleted, because the viewer test
    // begins by expecting an empty list.
    for (const std::string& name : ReplayViewListFiles())
    {
      std::string path;
      ASSERT_TRUE(ReplayClass::PathForName(name.c_str(), &path, 0));
      EngFileDelete(path.c_str(), 0);
    }
    // Play needs the context's address when it is built, so the link from the context back to it
    // can only be made afterwards.
    game.play = &play;
    ReplayScreensUseReplay(&replay);
  }
  void TearDown() override
  {
    // The screens are given a pointer to a fixture member, so it is taken back before the fixture
    // goes. Both controllers' variables are removed, whichever of the two the test created.
    ReplayScreensUseReplay(nullptr);
    ReplayViewCollectionControllerRemoveVars();
    ReplayCollectionControllerRemoveVars();
    RemoveAll();
    LayoutTest::TearDown();
  }

  // Two shots of Ann against Bob: a serve and a free segment.
  void Record()
  {
    // Contents gives access to the recording itself, so these lines write straight into what Save
    // will store.
    ReplayContents& c = replay.Contents();
    std::strcpy(c.info.name[0], "Ann");
    std::strcpy(c.info.name[1], "Bob");
    c.info.gameSpeed = 1.0f;
    c.texture[0] = c.texture[1] = std::vector<EngUInt8>(700, 7);
    c.shots.resize(2);
    ReplayShotHeader& serve = c.shots[0].header;
    // The serve carries a start position and velocity because playback simulates its path again
    // from them, which the viewer test checks after Start.
    serve.kind = BALL_PATH_SERVE;
    serve.startPosition[1] = -1.4f;
    serve.startPosition[2] = 0.3f;
    serve.startVelocity[1] = 4.0f;
    serve.startVelocity[2] = 1.0f;
    c.shots[0].samples.resize(1);
    c.shots[1].header.hitter = REPLAY_FREE;
    c.shots[1].samples.resize(1);
  }
};

TEST_F(ReplayScreensTest, TheViewerListsTheFolderAndPlaysTheChosenReplay)
{
  CreateReplayViewCollectionController(mwin.get(), 1);
  ReplayViewCollectionController* viewer = ReplayViewCollectionController::singleton;
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->CreateCollection(mwin.get()), 1);
  // StartingCB is called by hand in place of entering the screen. It reads the folder anew each
  // time, so the second call below picks up the files written in between.
  viewer->StartingCB(nullptr);
  // The info frame keeps its heading and tells in its body.
  EXPECT_STREQ(viewer->Get(ReplayViewW::Info)->GetTextP(), "Replay Info");
  EXPECT_STREQ(viewer->Get(ReplayViewW::Info)->GetTextP2(), "No replays found.");
  EXPECT_FALSE(viewer->Get(ReplayViewW::Delete)->IsEnabled());

  Record();
  std::string error;
  ASSERT_TRUE(replay.Save("Ann v Bob", &error, 0)) << error;
  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("Ann v Bob", &path, 0));
  // Files the viewer does not list: hidden, too short a name, another ending.
  const std::string folder = path.substr(0, path.rfind('/'));
  TestWriteFile(folder + "/.hidden.rep", "x");
  TestWriteFile(folder + "/.rep", "x");
  TestWriteFile(folder + "/notes.txt", "x");

  viewer->StartingCB(nullptr);
  ASSERT_EQ(ReplayViewNames(), std::vector<std::string>{"Ann v Bob"});
  EXPECT_EQ(viewer->Get(ReplayViewW::FileList)->PanelGetNumEntries(), 1);
  // The expected text is built from the saved file's real size and the language's own word for it,
  // so neither a change of file format nor of wording breaks the check.
  const unsigned size = EngFileGetFileSize(path.c_str(), 0);
  const std::string info = " Ann vs Bob\n " + std::string(EngLanguagesGetString("SIZE")) + ": " +
                           std::to_string(ReplayViewKilobytes(size)) + " Kb";
  EXPECT_STREQ(viewer->Get(ReplayViewW::Info)->GetTextP(), "Replay Info");
  EXPECT_EQ(viewer->Get(ReplayViewW::Info)->GetTextP2(), info);
  EXPECT_TRUE(viewer->Get(ReplayViewW::Delete)->IsEnabled());
  EXPECT_FALSE(viewer->Get(ReplayViewW::OldVersion)->IsVisible());

  // Start loads it whole; it plays.
  replay.Clear();
  // The recording was cleared just before, so the two shots counted next can only have come from
  // the file.
  ReplayViewStart();
  ASSERT_EQ(replay.Count(), 2);
  EXPECT_TRUE(ReplayScreensLoadedFromFile());
  // The test puts the context into the replay state itself, then starts at shot 0, the serve.
  game.gameState = GAME_STATE_REPLAY;
  ASSERT_TRUE(replay.Start(0));
  EXPECT_TRUE(play.IsBallPathActive()) << "the serve is simulated again";
  EXPECT_TRUE(replay.PlayTick());
  replay.Stop();
}

TEST(ReplayViewSize, KilobytesRoundToTheNearest)
{
  // A kilobyte is 1024 bytes and a half rounds up: 600 is 0.59 and gives 1, 400 is 0.39 and gives
  // 0, 1535 falls just short of 1.5 and gives 1, and 1536 is exactly 1.5 and gives 2.
  EXPECT_EQ(ReplayViewKilobytes(600), 1u);
  EXPECT_EQ(ReplayViewKilobytes(400), 0u);
  EXPECT_EQ(ReplayViewKilobytes(1535), 1u);
  EXPECT_EQ(ReplayViewKilobytes(1536), 2u);
}

TEST_F(ReplayScreensTest, HideAndShowGiveEveryControlBackItsStateAndSpeedStopsAtItsEnds)
{
  Record();
  CreateReplayCollectionController(mwin.get(), 1);
  ReplayCollectionController* overlay = ReplayCollectionController::singleton;
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(ReplayCollectionControllerCreateCollection(mwin.get()), 1);
  ReplayOverlaySetup();
  EXPECT_FALSE(overlay->Get(ReplayW::SaveName)->IsVisible());
  EXPECT_FALSE(overlay->Get(ReplayW::DelThis)->IsVisible());

  // Some controls are hidden at this point, the name field among them, so a Show that simply made
  // everything visible would fail the comparison below.
  std::vector<bool> before;
  for (int i = 0; i < int(ReplayW::Count); ++i)
    before.push_back(overlay->Widget(i)->IsVisible());
  MWinButton* hide = overlay->Get(ReplayW::Hide);
  // One button does both jobs: the first press hides the other controls and changes its own text
  // to Show, the second brings them back. It must stay visible itself, or there would be no way
  // back.
  overlay->ButtonsCallback(hide, nullptr);
  EXPECT_FALSE(overlay->Get(ReplayW::Done)->IsVisible());
  EXPECT_TRUE(hide->IsVisible());
  EXPECT_STREQ(hide->GetTextP(), "Show");
  EXPECT_FALSE(ReplayOverlayShowing());
  overlay->ButtonsCallback(hide, nullptr);
  for (int i = 0; i < int(ReplayW::Count); ++i)
    EXPECT_EQ(overlay->Widget(i)->IsVisible(), before[size_t(i)]) << overlay->Widget(i)->GetID();
  EXPECT_TRUE(ReplayOverlayShowing());

  MWinButton* faster = overlay->Get(ReplayW::SpeedIncrease);
  // Calling the callback directly does not depend on the button being enabled, so the speed index
  // itself has to stop at the end however many presses follow.
  for (int i = 0; i < 6; ++i)
    overlay->ButtonsCallback(faster, nullptr);
  EXPECT_EQ(replay.GetSpeedIndex(), REPLAY_MAX_USER_SPEED);
  EXPECT_FALSE(faster->IsEnabled());
  MWinButton* slower = overlay->Get(ReplayW::SpeedDecrease);
  for (int i = 0; i < 6; ++i)
    overlay->ButtonsCallback(slower, nullptr);
  EXPECT_EQ(replay.GetSpeedIndex(), 0);
  EXPECT_FALSE(slower->IsEnabled());
  // Moving away from the top has to enable the faster button again, which the run upwards had
  // disabled.
  EXPECT_TRUE(faster->IsEnabled());

  // Saving under a name that would leave the folder is refused and said so.
  overlay->ButtonsCallback(overlay->Get(ReplayW::Save), nullptr);
  MWinButton* name = overlay->Get(ReplayW::SaveName);
  EXPECT_TRUE(name->IsVisible());
  EXPECT_TRUE(name->TextEditIsEditing()) << "the name is typed at once";
  // The player's typing: what the field holds once its editing has ended.
  auto type = [name](const char* text) {
    name->TextEditTurnOffEditing(0);
    name->TextEditSetText(text);
  };
  type("../outside");
  overlay->ButtonsCallback(overlay->Get(ReplayW::SaveNameOk), nullptr);
  EXPECT_TRUE(overlay->Get(ReplayW::Status)->IsVisible());
  std::string path;
  // From the replay folder the typed name would climb one level, so the main folder is where a
  // stray file would turn up.
  EXPECT_FALSE(EngFileExists((std::string(PrefFolderGetMainFolder(0)) + "/outside.rep").c_str(), 0));
  // The refused name leaves the dialog open, so another can be typed and confirmed without
  // pressing Save again.
  type("kept");
  overlay->ButtonsCallback(overlay->Get(ReplayW::SaveNameOk), nullptr);
  EXPECT_FALSE(overlay->Get(ReplayW::SaveName)->IsVisible()) << "a good save closes the dialog";
  ASSERT_TRUE(ReplayClass::PathForName("kept", &path, 0));
  EXPECT_TRUE(EngFileExists(path.c_str(), 0));
}
}  // namespace
