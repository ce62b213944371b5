// FirstStartScreenTest.cpp - the start screen a new player first meets: the control-mode set-up leaves
// only the Control Mode button and Exit enabled, and the pointer goes to the Control Mode button (the
// button under the pointer is the one highlighted), not left over Exit.
#include "GameTestFixture.h"
#include "MainRoadScreens.h"
#include "MWinWindow.h"

namespace
{
struct PointerMoves
{
  float x = -1, y = -1;
  static void Moved(float x, float y, void* user)
  {
    auto* p = static_cast<PointerMoves*>(user);
    p->x = x;
    p->y = y;
  }
};

TEST_F(GameFixture, TheFirstStartScreenPutsThePointerOnTheControlModeButton)
{
  MWin* mwin = game->GetMWin(0);
  PointerMoves pointer;
  mwin->SetPointerMoveCallback(&PointerMoves::Moved, &pointer);
  game->modeSetupStage = 1;
  ShowScreens({SCREEN_STAR});
  auto* cc = dynamic_cast<StartupCC*>(game->GetScreens(0)->GetController(SCREEN_STAR));
  ASSERT_NE(cc, nullptr);
  MWinButton* mode = cc->Get(StartupW::Mode);
  MWinButton* exit = cc->Get(StartupW::ExitGame);
  ASSERT_TRUE(mode && exit);
  EXPECT_FALSE(cc->Get(StartupW::OnePlayer)->IsEnabled());
  EXPECT_TRUE(exit->IsEnabled());
  const _Dimension& d = *mode->GetScreenDimensionP();
  EXPECT_TRUE(pointer.x >= d.x && pointer.x <= d.x + d.width && pointer.y >= d.y && pointer.y <= d.y + d.height)
    << "the pointer is at " << pointer.x << ", " << pointer.y;
  mwin->SetPointerMoveCallback(nullptr, nullptr);
  game->modeSetupStage = 0;
}
}  // namespace
