// MusicScreenTest.cpp - the music screen's playlist rules (the game plays no music; the options are kept)
// and the screen showing the volumes only with their music on.
#include "../program/ScreensTestSupport.h"

#include "Config.h"
#include "DesignTestFixture.h"
#include "MusicCollectionController.h"
#include "MusicScreen.h"

namespace
{
// Builds options with just the given songs switched on. The playlist is an array of flags indexed
// by song number, so the order of the arguments is lost and a repeated song counts once.
// Everything else, the music switches included, starts at zero.
_MusicOptions Playlist(std::initializer_list<int> songs)
{
  _MusicOptions m{};
  for (int s : songs)
    m.Playlist[s] = 1;
  return m;
}
}  // namespace

TEST(MusicPlaylist, RemovingTheCurrentSongMovesToTheNextOrThePreviousAndKeepsTheLast)
{
  struct Case
  {
    std::vector<int> list;
    int current;
    bool removed;
    int currentAfter;
  };
  // With 7 current in 3, 7, 9, removal leaves 3, 9 and moves on to 9. With 50 current, the first
  // row, 3, is the one removed, so its successor 7 becomes current.
  const Case cases[] = {
    {{3, 7, 9}, 7, true, 9},   // the next one
    {{3, 7, 9}, 9, true, 7},   // the last: the previous one
    {{3, 7, 9}, 50, true, 7},  // not in the list: the first row is current
    {{4}, 4, false, 4},        // one song left stays
  };
  for (const Case& c : cases)
  {
    _MusicOptions m{};
    for (int s : c.list)
      m.Playlist[s] = 1;
    int current = c.current;
    EXPECT_EQ(MusicRemoveCurrentSong(&m, &current), c.removed) << c.current;
    EXPECT_EQ(current, c.currentAfter) << c.current;
    // A refused removal must leave the list at its full length, as with the single song 4.
    EXPECT_EQ(MusicPlaylistSongs(&m).size(), c.list.size() - (c.removed ? 1 : 0));
  }
}

TEST(MusicPlaylist, AnEmptyPlaylistIsFilledAgainAndRowsOutsideItReadXXX)
{
  _MusicOptions m = Playlist({});
  // Cleared first so that the message looked for below can only come from this call.
  TestClearLog();
  const std::vector<int> songs = MusicPlaylistSongs(&m);
  EXPECT_EQ(songs.size(), size_t(MUSIC_NUM_SONGS));
  std::string log;
  for (const std::string& line : TestLogLines())
    log += line;
  EXPECT_NE(log.find("No songs in playlist"), std::string::npos);
  EXPECT_EQ(MusicSongText(songs, 0), "\"Track 1\" - Zorvik");
  // Rows run from 0 to MUSIC_NUM_SONGS - 1, so these two are the nearest rows outside on either
  // side.
  EXPECT_EQ(MusicSongText(songs, MUSIC_NUM_SONGS), "XXX");
  EXPECT_EQ(MusicSongText(songs, -1), "XXX");
}

namespace
{
class MusicScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    Design().options[0] = options.get();
  }
  void TearDown() override
  {
    // The screens end while the options are still installed. The pointer is then cleared because
    // the fixture owns the block and frees it.
    screens->End(1);
    Design().options[0] = nullptr;
    ScreensTest::TearDown();
  }
  MusicCollectionController* Screen() { return MusicCollectionController::singleton; }
  std::unique_ptr<PlayerOptions> options;
};
}  // namespace

TEST_F(MusicScreenTest, VolumesShowOnlyWithTheirMusicOnAndRemoveRefillsThePanel)
{
  options->MusicOptions = Playlist({2, 5});
  options->MusicOptions.MenuMusic = 1;
  options->MusicOptions.MenuMusicVolume = 40;
  // Song 5 is the second of 2 and 5, hence the panel position 1, counted from 0.
  ConfigGetSettings()->currentSong = 5;
  screens->GoToScreen(SCREEN_MUSC);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_MUSC);
  EXPECT_TRUE(Screen()->Get(MusicW::MenuVol)->IsVisible());
  EXPECT_FALSE(Screen()->Get(MusicW::GameVol)->IsVisible());
  EXPECT_FALSE(Screen()->Get(MusicW::NowPlayingInGame)->IsVisible());
  MWinButton* panel = Screen()->Get(MusicW::Playlist);
  EXPECT_EQ(panel->PanelGetNumEntries(), 2);
  EXPECT_EQ(panel->PanelGetPos(), 1);

  // Song 5 is in the last row, so the current song falls back to 2.
  Screen()->ButtonsCallback(Screen()->Get(MusicW::Remove), nullptr);
  EXPECT_EQ(panel->PanelGetNumEntries(), 1);
  EXPECT_EQ(ConfigGetSettings()->currentSong, 2);
  Screen()->ButtonsCallback(Screen()->Get(MusicW::Remove), nullptr);  // the last song stays
  EXPECT_EQ(panel->PanelGetNumEntries(), 1);
  Screen()->ButtonsCallback(Screen()->Get(MusicW::RestoreAll), nullptr);
  EXPECT_EQ(panel->PanelGetNumEntries(), MUSIC_NUM_SONGS);

  // The callback is called directly, without a click, so the option is set by hand first.
  options->MusicOptions.GameMusic = 1;
  Screen()->ButtonsCallback(Screen()->Get(MusicW::GameOn), nullptr);
  EXPECT_TRUE(Screen()->Get(MusicW::GameVol)->IsVisible());
  EXPECT_TRUE(mwin->IsPopupOn()) << "the game-music warning";
}
