// TournamentScreensTest.cpp - end to end under a display: the game started in a fresh home with a script
// of player actions opens the tournament from the start screen, starts a new one, shows the bracket
// with its boxes and flags while the computer persons' games are simulated, and keeps it in the
// player's tournament file when the program ends. The screenshots stay in the build folder
// (TestShots/Tournament).
#include "../program/GameProcess.h"
#include "ComputerData.h"
#include "EngEncryption.h"
#include "TestSupport.h"
#include "Tournament.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

namespace
{
size_t Count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}
}  // namespace

TEST(TournamentScreens, NewTournamentShowsTheBracketAndIsKeptAtExit)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("tournament");
  // Tournament (555, 177) in the start screen's column, slot 1 (91, 151), the frame's Start (320, 451).
  ASSERT_EQ(run.Play("click 555 177\nscreen tSEL\nwait 0.5\nshot slots\n"
                     "click 91 151\nscreen tNEW\nwait 0.5\nshot new\n"
                     "click 320 451\nscreen tMAN\nwait 0.3\nshot bracket\nwait 3\nshot bracket2\nquit\n",
                     1),
            0);
  const std::string log = run.log;
  run.ExpectLog({"Script> screen tSEL", "Script> screen tNEW", "Script> screen tMAN", "Script> shot bracket2",
                 "Game Exited Ok"});
  EXPECT_EQ(log.find("Invalid level"), std::string::npos);
  EXPECT_EQ(log.find("Tournament is not setup"), std::string::npos);
  // The program kept the tournament.
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/Users/" + GameRun::kPlayer + "_Tournament.dat"));

  // The final of slot 1 won by the player: the bracket shows the trophy and its sparkle.
  std::string file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(run.folder))
    if (entry.path().filename().string().find("_Tournament.dat") != std::string::npos)
      file = entry.path().string();
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(GameFileEncryptionInit());
  std::vector<EngUInt8> plain(TOURNAMENT_FILE_SIZE);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(file.c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  TournamentData r;
  memcpy(&r, plain.data() + 4, sizeof r);
  ASSERT_EQ(r.exists, 1);
  const TournamentEntry* user = nullptr;
  for (const TournamentEntry& e : r.bracket[r.levels - 1])
    if (e.user)
      user = &e;
  ASSERT_NE(user, nullptr);
  // Unless the draw put the player in the first match, the computer persons' games went on while the
  // bracket was up.
  if (user - &r.bracket[r.levels - 1][0] >= 2)
  {
    EXPECT_GT(Count(log, "Simulated game"), 0u) << log;
  }
  // Slot 2: the same tournament with the player's first match next.
  TournamentData next = r;
  next.currentPlace = int(user - &r.bracket[r.levels - 1][0]) & ~1;
  for (int k = 0; k < 2; ++k)
  {
    next.bracket[r.levels - 1][next.currentPlace + k].state = TOURNAMENT_NOT_STARTED;
    next.bracket[r.levels - 1][next.currentPlace + k].games = 0;
  }
  memcpy(plain.data() + 4 + sizeof next, &next, sizeof next);
  for (int level = 0; level <= 1; ++level)
    for (int place = 0; place < (1 << level); ++place)
    {
      TournamentEntry& e = r.bracket[level][place];
      e = place == 0 ? *user : r.bracket[r.levels - 1][user == &r.bracket[r.levels - 1][0] ? 1 : 0];
      e.state = level == 0 ? 0 : TOURNAMENT_DECIDED;
      e.games = level == 0 ? 0 : EngInt8(place == 0 ? 3 : 1);
    }
  r.currentLevel = 0;
  r.currentPlace = 0;
  memcpy(plain.data() + 4, &r, sizeof r);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(file.c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  // After the won tournament, Main Menu (85, 451) and slot 2 (326, 151), where the bracket's Start
  // (320, 451) opens the player's match and its Start plays it. The program ends during the match.
  ASSERT_EQ(run.Play("click 555 177\nscreen tSEL\nwait 0.5\nshot slots_won\n"
                     "click 91 151\nscreen tMAN\nwait 2.5\nshot won\n"
                     "click 85 451\nscreen STAR\nwait 0.5\nclick 555 177\nscreen tSEL\nwait 0.3\n"
                     "click 326 151\nscreen tMAN\nwait 0.5\nclick 320 451\nscreen tUMT\nwait 0.5\n"
                     "shot usermatch\nclick 320 451\nstate 2\nwait 1\nshot match\nquit\n",
                     2),
            0);
  run.ExpectLog({"Script> screen tMAN", "Script> shot won", "Script> screen tUMT",
                 "Intro end 7: game state 2, game type 4", "Script> shot match", "Game Exited Ok"});
  EXPECT_EQ(run.log.find("refused"), std::string::npos) << run.log;
  // The match the program ended in is kept in slot 2: loading it opens the match screen again.
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(file.c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  memcpy(&next, plain.data() + 4 + sizeof next, sizeof next);
  EXPECT_EQ(next.bracket[next.currentLevel][next.currentPlace].state, TOURNAMENT_PLAYING);
  memcpy(&r, plain.data() + 4, sizeof r);
  EXPECT_EQ(r.bracket[0][0].occupied, 1);

  run.ExpectShots({"slots", "new", "bracket", "bracket2", "slots_won", "won", "usermatch", "match"}, 8);
  run.KeepShots("Tournament");
}
