// TableTextureLevelRunTest.cpp - end to end, two starts of the game (screenshots kept in the build folder's
// TestShots/TableTextureLevel): the table painted at the start-up settings' "Table Textures" level is
// painted again at the next start when the level changed in between (the level is only chosen between
// starts), and not when it stayed; the System options screen on a display that reports no refresh rates.
#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// The width and height of a painted table (a TGA file's header), {-1, -1} without one.
std::pair<int, int> TgaSize(const std::string& path)
{
  const std::string tga = TestReadFile(path);
  if (tga.size() < 18)
    return {-1, -1};
  return {uint8_t(tga[12]) | uint8_t(tga[13]) << 8, uint8_t(tga[14]) | uint8_t(tga[15]) << 8};
}
}  // namespace

TEST(TableTextureLevelRun, AChangedLevelRepaintsTheTableAtTheNextStart)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("table_level");
  // The player's first table set, played in a One Player match (555, 73; Start 320, 451).
  const std::string match = "option TableSet 0\nclick 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\nwait 1\n";
  ASSERT_EQ(run.Play(match + "shot medium\nquit\n", 1), 0);
  run.ExpectLog({"Script> state 2", "Game Exited Ok"});
  const std::string table = run.folder + "/TexOut/" + GameRun::kPlayer + "_Table_01_n.tga";
  ASSERT_EQ(TgaSize(table), std::make_pair(512, 1024)) << "painted at Medium, the level a new player starts with";

  // "Table Textures" Low in the start-up settings (byte 76 of Resolution.dat), as the start-up dialog
  // sets it; on the way to the match, the System screen (Options, then System at 320, 347).
  const std::string settings = run.folder + "/Resolution.dat";
  std::string bytes = TestReadFile(settings);
  ASSERT_GT(bytes.size(), 76u);
  bytes[76] = 0;
  TestWriteFile(settings, bytes);
  ASSERT_EQ(run.Play("goto OPTS\nscreen OPTS\nwait 0.5\nclick 320 347\nscreen mSYS\nwait 0.5\nshot system\n"
                     "goto STAR\nscreen STAR\nwait 0.5\n" +
                       match + "shot low\nquit\n",
                     2),
            0);
  run.ExpectLog({"Script> screen mSYS", "Script> state 2", "Game Exited Ok"});
  EXPECT_EQ(TgaSize(table), std::make_pair(256, 256)) << "painted again at Low";

  // The same level at the start after: the table is taken as it was painted.
  const auto painted = std::filesystem::last_write_time(table);
  ASSERT_EQ(run.Play(match + "quit\n", 3), 0);
  run.ExpectLog({"Script> state 2", "Game Exited Ok"});
  EXPECT_EQ(std::filesystem::last_write_time(table), painted);
  run.KeepShots("TableTextureLevel");
}
