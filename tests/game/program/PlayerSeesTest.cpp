// PlayerSeesTest.cpp - end to end, what a player sees: the game itself in a fresh home, driven by a
// script of clicks and keys, with a screenshot of each thing looked at (kept in the build folder's
// TestShots/PlayerSees). A new player's hint boxes hold their text; a match of 21-point games shows the
// ball trail and no force field after the fly-in; the Graphics screen offers every room; the two-player
// screen tells how to give player 2 a device; a new league starts its first match on the first click;
// the computer opponents' statistics have readable headings at 800 x 600.
#include "GameProcess.h"
#include "Resolution.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Where the script clicks (the interface's 640 by 480 space).
constexpr const char* kOptions = "click 594 451\nscreen OPTS\nwait 0.3\n";  // the menu frame's Options
constexpr const char* kBack = "click 556 451\n";                            // the menu frame's Back

ShotPng Load(const GameRun& run, const char* name)
{
  ShotPng shot;
  EXPECT_TRUE(shot.Load(run.shots + "/" + name + ".png")) << name;
  return shot;
}

// The spread of brightness (0 to 255) sampled every 3 units inside the box from (x0, y0) to (x1, y1):
// small where one plain surface covers the box.
int BrightnessSpread(const ShotPng& shot, float x0, float y0, float x1, float y1)
{
  int low = 255, high = 0;
  for (float y = y0; y < y1; y += 3)
    for (float x = x0; x < x1; x += 3)
    {
      const unsigned char* p = shot.At(x, y);
      const int l = (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
      low = std::min(low, l);
      high = std::max(high, l);
    }
  return high - low;
}

// Near-black pixels (no channel above 39) inside a rectangle of units, every pixel of the picture counted.
int BlackPixels(const ShotPng& shot, float x, float y, float width, float height)
{
  int n = 0;
  for (unsigned py = unsigned(shot.PixelY(y)); py < unsigned(shot.PixelY(y + height)) && py < shot.h; py++)
    for (unsigned px = unsigned(shot.PixelX(x)); px < unsigned(shot.PixelX(x + width)) && px < shot.w; px++)
    {
      const unsigned char* p = &shot.rgba[(size_t(py) * shot.w + px) * 4];
      n += std::max({p[0], p[1], p[2]}) < 40;
    }
  return n;
}

// Pixels of the chooser's yellow folder entries (the Up entry) inside a rectangle of units.
int YellowPixels(const ShotPng& shot, float x, float y, float width, float height)
{
  int n = 0;
  for (float py = y; py < y + height; py += 0.5f)
    for (float px = x; px < x + width; px += 0.5f)
    {
      const unsigned char* p = shot.At(px, py);
      n += p[0] > 170 && p[1] > 170 && p[2] < 120;
    }
  return n;
}
}  // namespace

// The first start: the welcome box over the start screen, the Mode screen's box and the tutorial's
// instruction box each show their text, and no text is drawn outside the frame's drawing.
TEST(PlayerSees, ANewPlayersHintBoxesHoldTheirText)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_hints");
  // The start screen's Control Mode button (130, 451), then the Mode screen's tutorial button (320, 338).
  ASSERT_EQ(run.Run(GameNewPlayerScript(GameRun::kPlayer) + "wait 1\nshot hint_welcome\nclick 130 451\nscreen MODE\n"
                                                             "wait 0.5\nshot hint_mode\nclick 320 338\nscreen MTUT\n"
                                                             "wait 1\nshot hint_tutorial\nquit\n",
                    "first"),
            0);
  run.ExpectLog({"Script> screen STAR", "Script> shot hint_welcome", "Script> screen MODE", "Script> screen MTUT",
                 "Game Exited Ok"});
  EXPECT_EQ(run.log.find("Not ready for drawings"), std::string::npos);
  const struct
  {
    const char* shot;
    float x, y, w, h;  // the box
  } boxes[] = {{"hint_welcome", 10, 40, 450, 150}, {"hint_mode", 146, 50, 349, 50}, {"hint_tutorial", 65, 185, 340, 110}};
  for (const auto& b : boxes)
    EXPECT_GT(Load(run, b.shot).LightPixels(b.x, b.y, b.w, b.h), 300) << b.shot;
  run.KeepShots("PlayerSees");
}

// Game Length 21 chosen on the Settings screen is the length of the next game; in its rally the ball
// draws its trail and the force field has left the player's bat (the default big one goes with the
// fly-in).
TEST(PlayerSees, AMatchOf21PointGamesWithTheTrailAndNoForceField)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_match");
  // Settings (320, 103), its Game Length "21" (200, 114); One Player (555, 73) and its Start (320, 451).
  const std::string script = std::string("option ControlMode 0\noption GameSpeed 9\n") + kOptions +
                             "click 320 103\nscreen SETT\nwait 0.5\nclick 200 114\nwait 0.3\nshot settings_21\n" + kBack +
                             "screen OPTS\nwait 0.3\n" + kBack + "screen STAR\n" +
                             "click 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\n"
                             "expect PointsPerGame 21\n"
                             "play rally\nuntil TrailPoints above 20\nshot trail\nexpect ForceFieldsShown 0\n"
                             "quit\n";
  ASSERT_EQ(run.Play(script, 1), 0);
  run.ExpectLog({"Script> screen SETT", "Script> screen SING", "Script> state 2", "Script> expect PointsPerGame 21",
                 "Script> play rally", "Script> until TrailPoints above 20", "Script> expect ForceFieldsShown 0",
                 "Game Exited Ok"});
  EXPECT_EQ(run.log.find("Script> expected"), std::string::npos) << run.log;
  run.ExpectShots({"settings_21", "trail"});
  run.KeepShots("PlayerSees");
}

// The Graphics screen previews the score box over its Score Display area, and its room list offers
// Random and every room of the game by name. The two-player
// screen, both players on the one mouse at first, names on player 2's Controls button what it is for.
TEST(PlayerSees, TheGraphicsScreenOffersEveryRoomAndTwoPlayersTellHowToGivePlayer2ADevice)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_rooms");
  // Graphics (320, 73); the Room list (280, 122, 181 by 20) opens downwards; Escape closes it. Back to
  // the start screen and Two Players (555, 100).
  ASSERT_EQ(run.Play(std::string(kOptions) + "click 320 73\nscreen GRAP\nwait 0.5\nshot graphics\nclick 370 132\nwait 0.5\n"
                                             "shot rooms\nkey Escape\nwait 0.3\n" + kBack + "screen OPTS\nwait 0.3\n" +
                       kBack + "screen STAR\nwait 0.3\nclick 555 100\nscreen TWOP\nwait 0.5\nshot two_players\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen GRAP", "Script> shot rooms", "Script> screen TWOP", "Game Exited Ok"});
  // Thirteen rows of text below the list's own row.
  EXPECT_GT(Load(run, "rooms").LightPixels(280, 145, 181, 200), 600);
  // The open list's last rows lie over the score preview's area: the preview (white letters on black)
  // stays away while the list is open.
  EXPECT_LT(BlackPixels(Load(run, "rooms"), 290, 340, 160, 35), 50);
  // The score box previews over its area ("Test Display" in white letters).
  EXPECT_GT(Load(run, "graphics").LightPixels(290, 335, 255, 45), 150);
  run.ExpectShots({"two_players"});
  // Player 2's New User button lies inside player 2's box (which ends at 586): nothing lit right of it.
  EXPECT_LT(Load(run, "two_players").LightPixels(588, 66, 52, 240), 10);
  // Each bat preview stays inside its frame (131 to 261): the black strip between the frame and the
  // Controls button holds nothing of a handle.
  const ShotPng two = Load(run, "two_players");
  for (float x : {69.0f, 391.0f})
  {
    int lit = 0;
    for (unsigned py = unsigned(two.PixelY(263.0f)); py < unsigned(two.PixelY(269.0f)); py++)
      for (unsigned px = unsigned(two.PixelX(x)); px < unsigned(two.PixelX(x + 180)); px++)
      {
        const unsigned char* p = &two.rgba[(size_t(py) * two.w + px) * 4];
        lit += std::max({p[0], p[1], p[2]}) > 60;
      }
    EXPECT_LT(lit, 10) << "the bat preview at " << x << " runs out of its frame";
  }
  run.KeepShots("PlayerSees");
}

// A new league of the player and two computer persons: right after Start League the fixture list's
// Play Game opens the player's match with its first click; a new tournament's bracket.
TEST(PlayerSees, ANewLeagueStartsItsFirstMatchWithTheFirstClickAndANewTournamentShowsItsBracket)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_league");
  // League (555, 151), slot 1 (91, 155); of the six players chosen at first the last three are left out
  // (320, 181), (320, 202), (320, 223): the player and two persons. The frame's Start (320, 451) is OK,
  // Start League and Play Game.
  ASSERT_EQ(run.Play("click 555 151\nscreen lSEL\nclick 91 155\nscreen lPLR\nwait 0.3\n"
                     "click 320 181\nclick 320 202\nclick 320 223\nwait 0.3\nshot league_players\n"
                     "click 320 451\nscreen lNEW\nwait 0.3\nclick 320 451\nscreen lSCH\nwait 0.5\nshot league_fixtures\n"
                     "click 320 451\nscreen lUGM\nwait 0.5\nshot league_match\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen lNEW", "Script> screen lSCH", "Script> shot league_fixtures", "Script> screen lUGM",
                 "Game Exited Ok"});
  // Tournament (555, 177), slot 1 (91, 151); Start Tournament is the frame's Start. The bracket shows
  // only the titles and lines its view uses.
  ASSERT_EQ(run.Play("click 555 177\nscreen tSEL\nwait 0.3\nclick 91 151\nscreen tNEW\nwait 0.3\n"
                     "click 320 451\nscreen tMAN\nwait 2\nshot tournament_tree\nquit\n",
                     2),
            0);
  run.ExpectLog({"Script> screen tNEW", "Script> screen tMAN", "Script> shot tournament_tree", "Game Exited Ok"});
  run.ExpectShots({"league_fixtures", "league_match", "tournament_tree"});
  // No name runs under its flag in the narrow boxes of the quarter finals and the preliminary matches:
  // hardly a pixel of the names' light green inside a flag.
  const ShotPng tree = Load(run, "tournament_tree");
  const float flags[][4] = {{94, 284, 22, 14},  {241, 284, 22, 14}, {450, 284, 22, 14}, {598, 284, 22, 14},
                            {44, 357, 15, 10},  {114, 357, 15, 10}, {192, 357, 15, 10}, {262, 357, 15, 10},
                            {402, 357, 15, 10}, {472, 357, 15, 10}, {550, 357, 15, 10}, {620, 357, 15, 10}};
  for (const auto& f : flags)
  {
    int named = 0;
    for (unsigned py = unsigned(tree.PixelY(f[1])); py < unsigned(tree.PixelY(f[1] + f[3])); py++)
      for (unsigned px = unsigned(tree.PixelX(f[0])); px < unsigned(tree.PixelX(f[0] + f[2])); px++)
      {
        const unsigned char* p = &tree.rgba[(size_t(py) * tree.w + px) * 4];
        named += p[1] > 170 && p[0] > 70 && p[0] < 180 && p[2] > 70 && p[2] < 180 && p[1] - p[0] > 50 &&
                 std::abs(p[0] - p[2]) < 20;  // grey-green, not a flag's green
      }
    EXPECT_LT(named, 4) << "a name under the flag at " << f[0] << ", " << f[1];
  }
  run.KeepShots("PlayerSees");
}

// Two players on one computer, split top and bottom, player 1 on the mouse and player 2 (player 1's own
// profile on the second bat, the guest's controls) given the keyboard on the two-player screen: the
// match starts with player 2 on the keyboard (not back on player 1's mouse, which drove both bats and
// ran player 2's off behind their camera), and a rally is played on the two devices.
TEST(PlayerSees, ASplitScreenRallyOfTwoPlayersOnTwoDevices)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_split");
  // Two Players (555, 100); player 2's Controls (481, 280); the Controller list (217, 80) opens upwards,
  // its Keyboard row (217, 60); Back; Split Top And Bottom (320, 346); Start Game (320, 451). The serve
  // is player 2's key Q or player 1's mouse button, whoever serves.
  ASSERT_EQ(run.Play("option ControlMode 0\noption GameSpeed 9\noption RoomChoice 11\noption TableSet 0\n"
                     "click 555 100\nscreen TWOP\nwait 0.5\nclick 481 280\nscreen CTRL\nwait 0.5\n"
                     "click 217 80\nwait 0.5\nclick 217 60\nwait 0.5\nshot split_p2_keyboard\n" + std::string(kBack) +
                       "screen TWOP\nwait 0.5\nexpect Player2Device 2\nclick 320 346\nwait 0.3\n"
                       "click 320 451\nstate 2\nexpect Player2Device 2\nwait 3\nkey Q\nplay rally\nwait 0.3\n"
                       "shot split_rally\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen TWOP", "Script> screen CTRL", "Script> expect Player2Device 2", "Script> state 2",
                 "Script> expect Player2Device 2", "Script> play rally", "Script> shot split_rally", "Game Exited Ok"});
  EXPECT_EQ(run.log.find("Script> expected"), std::string::npos) << run.log;
  // Player 2's Controls with the keyboard chosen show its keys: "Left Arrow" on the Move Left mapping
  // (336, 237) and "Q" on the Lob Shot mapping (536, 219).
  const ShotPng keyboard = Load(run, "split_p2_keyboard");
  EXPECT_GT(keyboard.LightPixels(340, 238, 85, 11), 100);
  EXPECT_GT(keyboard.LightPixels(540, 220, 85, 11), 30);
  // The sensitivity sliders' "Default" stands whole beside the thumb, which sits in the middle of the
  // whole bar at the default: right of it, from x 556 (a 640 x 480 picture's worth of light pixels; the
  // game takes 1024 x 768 when the display answers no size; a thumb crossing the text hid half its letters).
  const double pictures = double(keyboard.w) * keyboard.h / (640.0 * 480.0);
  EXPECT_GT(keyboard.LightPixels(556, 76, 58, 11) / pictures, 75.0) << keyboard.w << " x " << keyboard.h;
  // Both halves draw their table (each player's view of the rally).
  EXPECT_GT(TableShare(run.shots + "/split_rally.png", 0.3, 0.0, 0.7, 0.5), 0.05);
  EXPECT_GT(TableShare(run.shots + "/split_rally.png", 0.3, 0.5, 0.7, 1.0), 0.05);
  run.ExpectShots({"split_p2_keyboard", "split_rally"});
  run.KeepShots("PlayerSees");
}

// The table designer's picture Browse opens the file chooser over the designer: its frame hides the
// designer's widgets behind it, it offers the quick folders and the Up entry beside the pictures, and
// the game ends cleanly when its window is closed while the chooser is open.
TEST(PlayerSees, TheDesignersFileChooserIsReadableAndBrowses)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_chooser");
  std::filesystem::create_directories(run.home + "/Documents");
  for (const char* name : {"beach.png", "sunset.png"})
    TestWriteFile(run.home + "/Documents/" + name, "not read until chosen");
  // Tables (320, 164); Adjust Image (191, 101); Image Type File Image (213, 152); Browse (281, 194).
  ASSERT_EQ(run.Play(std::string(kOptions) + "click 320 164\nscreen TBLS\nwait 0.5\nclick 191 101\nwait 0.3\n"
                                             "click 213 152\nwait 0.3\nshot chooser_behind\nclick 281 194\nwait 1\n"
                                             "shot chooser\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen TBLS", "Script> shot chooser_behind", "Script> shot chooser", "Game Exited Ok"});
  // Left of the files, below the quick folders: the designer's "Random Room Select in Game" label and
  // its buttons behind, one plain dark surface in front.
  EXPECT_GT(BrightnessSpread(Load(run, "chooser_behind"), 45, 360, 140, 400), 100);
  const ShotPng chooser = Load(run, "chooser");
  EXPECT_LT(BrightnessSpread(chooser, 45, 360, 140, 400), 20);
  EXPECT_GT(YellowPixels(chooser, 155, 108, 60, 14), 20);  // "( Up )"
  EXPECT_GT(chooser.LightPixels(55, 108, 85, 60), 100);    // the quick folders' names
  run.KeepShots("PlayerSees");
}

// Small looks: each Practice slider shows its value after its caption; the tutorial's step captions are
// readable over their pictures; the Control Mode hint after the tutorial opens at its first line with all
// its text in view; the Two Players bat previews are lit (two pictures each of them and of the one-player
// screen's bat, their turns apart, to look at side by side).
TEST(PlayerSees, PracticeSlidersShowTheirValuesAndTheTutorialsTextsAreReadable)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_looks");
  // Practice (555, 256) from the start screen and its Main Menu (85, 451); the tutorial from Control Mode (130, 451, then
  // 320, 338) with Lob chosen (260, 255); back to Control Mode as after a finished tutorial; Two Players
  // (555, 100); from its Main Menu (85, 451) Statistics (555, 333) and the computer opponents' (482, 83).
  ASSERT_EQ(run.Play(std::string("click 555 256\nscreen PRAC\nwait 0.5\nshot practice\nclick 85 451\n") +
                       "screen STAR\nwait 0.3\nclick 130 451\nscreen MODE\nwait 0.3\nclick 320 338\nscreen MTUT\n"
                       "wait 0.5\nclick 260 255\nwait 0.5\nshot tutorial\noption SetupStage 2\nclick 556 451\n"
                       "screen MODE\nwait 0.5\nshot mode_after\n" + kBack + "screen STAR\nwait 0.3\nclick 555 73\nscreen SING\n"
                       "wait 0.5\nshot singles\nwait 0.7\nshot singles2\nclick 85 451\nscreen STAR\nwait 0.3\nclick 555 100\n"
                       "screen TWOP\nwait 0.5\nshot two_players\nwait 0.7\nshot two_players2\nclick 85 451\nscreen STAR\nwait 0.3\nclick 555 333\n"
                       "screen tUIN\nwait 0.3\nclick 482 83\nscreen tUST\nwait 0.5\nshot opponent_stats\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen PRAC", "Script> shot tutorial", "Script> shot mode_after", "Game Exited Ok"});
  run.ExpectShots({"practice", "tutorial", "mode_after", "singles", "singles2", "two_players", "two_players2",
                   "opponent_stats"});
  // The hint's first line (its box from 38 units down) is drawn, not scrolled away.
  EXPECT_GT(Load(run, "mode_after").LightPixels(100, 40, 440, 12), 150);
  run.KeepShots("PlayerSees");
}

// At 800 x 600 (a window a player sizes) the computer opponents' statistics have headings of a size and
// brightness a player reads: the light letters of the heading row are counted.
TEST(PlayerSees, TheOpponentStatisticsHeadingsAreReadableAt800x600)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("sees_stats_800");
  ASSERT_EQ(run.MakePlayer(), 0);
  // The start-up settings the first start kept (with the player to continue as), switched to an
  // 800 x 600 window (the automatic start-up answer plays with them as stored).
  const std::string stored = TestReadFile(run.folder + "/Resolution.dat");
  ResolutionSettings settings;
  ASSERT_EQ(stored.size(), sizeof settings);
  std::memcpy(&settings, stored.data(), sizeof settings);
  settings.windowed = 1;
  settings.windowWidth = 800;
  settings.windowHeight = 600;
  TestWriteFile(run.folder + "/Resolution.dat", std::string(reinterpret_cast<const char*>(&settings), sizeof(settings)));
  // Continue (320, 447), Statistics (555, 333) and the computer opponents' (482, 83). The window is
  // smaller than the display: the system pointer is put over each button before its click.
  ASSERT_EQ(run.Run("screen uUSR\npointer 320 447\nwait 0.3\nclick 320 447\nscreen STAR\nwait 1\npointer 555 333\n"
                    "wait 0.3\nclick 555 333\nscreen tUIN\nwait 0.3\npointer 482 83\nwait 0.3\nclick 482 83\nscreen tUST\n"
                    "wait 0.5\nshot stats_800\nquit\n",
                    "1"),
            0);
  run.ExpectLog({"Script> screen tUST", "Script> shot stats_800", "Game Exited Ok"});
  const ShotPng shot = Load(run, "stats_800");
  EXPECT_EQ(shot.w, 800u);
  EXPECT_EQ(shot.h, 600u);
  // The heading row of the ten number columns (right of the name column, 86 to 124 units down): about
  // 850 light pixels at the headings' former 0.62 in dimmed beige, 1200 now.
  EXPECT_GT(shot.LightPixels(165, 86, 455, 38), 1050);
  run.KeepShots("PlayerSees");
}
