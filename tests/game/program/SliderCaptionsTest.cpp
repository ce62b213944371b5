// SliderCaptionsTest.cpp - the sliders of the option screens, the designers and the new league and
// tournament screens keep their captions and values clear of their knobs, whose travel is the whole bar:
// at the lowest, the middle and the highest value the knob stays out of the part that holds the text.
#include "Account.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "GameTestFixture.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinGroup.h"
#include "MWinHorzScrollbar.h"
#include "MWinWindow.h"
#include "User.h"

#include <vector>

namespace
{
// A game with a loaded player (the option screens edit the player's options).
struct SliderScreens : GameFixture
{
  SliderScreens()
  {
    PrefFolderSetFolderName("SliderCaptions");
    EngEncryptionInit("SliderCaptions");
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    UserClass* user = game->GetUser(0);
    EXPECT_TRUE(user->CreateNewUser("Quill", "IT", 0, nullptr));
    user->AfterLoaded(1, 0);
  }

  // The shown sliders with a text, on every window of the interface.
  std::vector<MWinHorzScrollbar*> CaptionedSliders()
  {
    std::vector<MWinHorzScrollbar*> found;
    for (MWinCollection* c : game->GetMWin(0)->GetDesktop()->GetCollections())
      for (MWinWindow* w : c->GetWindows())
        if (w->IsShown())
          for (MWinGroup* g : w->GetGroups())
            for (int i = 0; i < g->GetNumButtons(); ++i)
              if (MWinButton* b = g->GetButton(i);
                  b->GetType() == MWIN_BUTTON_HORZ_SCROLLBAR && b->IsVisible() && b->HasText(0))
                found.push_back(static_cast<MWinHorzScrollbar*>(b));
    return found;
  }
};

TEST_F(SliderScreens, NoKnobCoversItsSlidersTextAtAnyValue)
{
  const struct
  {
    EngUInt32 screen;
    size_t sliders;  // at least this many captioned sliders show
  } screens[] = {
    {SCREEN_SETT, 2}, {SCREEN_GRAP, 1}, {SCREEN_CTRL, 6}, {SCREEN_SRVS, 0}, {SCREEN_CAMS, 6}, {SCREEN_PRAC, 0},
    {SCREEN_SOND, 0}, {SCREEN_MUSC, 0}, {SCREEN_TBLS, 0}, {SCREEN_BATS, 0}, {SCREEN_lNEW, 1}, {SCREEN_tNEW, 0},
  };
  for (const auto& s : screens)
  {
    SCOPED_TRACE(s.screen);
    // Each from the menu that leads to it.
    const EngUInt32 menu = s.screen == SCREEN_lNEW ? SCREEN_lSEL : s.screen == SCREEN_tNEW ? SCREEN_tSEL : SCREEN_OPTS;
    ShowScreens({SCREEN_STAR, menu, s.screen});
    ASSERT_EQ(CurrentScreen(), s.screen);
    const std::vector<MWinHorzScrollbar*> sliders = CaptionedSliders();
    EXPECT_GE(sliders.size(), s.sliders);
    for (MWinHorzScrollbar* bar : sliders)
    {
      SCOPED_TRACE(bar->GetShownText(0));
      const double before = bar->GetPosDouble();
      const _Dimension* whole = bar->GetScreenDimensionP();
      float lowest = 0, highest = 0;
      for (const double value : {bar->GetMin(), (bar->GetMin() + bar->GetMax()) / 2, bar->GetMax()})
      {
        bar->SetPosDouble(value, 0, 0, 0);
        const MWinHorzScrollbar::Geometry g = bar->GetGeometry();
        const _Dimension text = bar->GetTextArea();
        EXPECT_GT(text.width, whole->width * 0.25f) << value;
        // The knob's rectangle and the text's part of the bar do not meet, and both stay on the bar.
        EXPECT_TRUE(text.x + text.width <= g.thumbX || text.x >= g.thumbX + g.thumbWidth) << value;
        EXPECT_GE(text.x, whole->x) << value;
        EXPECT_LE(text.x + text.width, whole->x + whole->width + 0.01f) << value;
        EXPECT_LE(g.thumbX + g.thumbWidth, whole->x + whole->width + 0.01f) << value;
        (value == bar->GetMin() ? lowest : highest) = g.thumbX;
      }
      // The knob travels the whole bar: from its left end to its right end, less the bar's insets and arrows.
      EXPECT_GT(highest - lowest + bar->GetGeometry().thumbWidth, whole->width * 0.85f);
      bar->SetPosDouble(before, 0, 0, 0);
    }
    ShowScreens({});
  }
}

}  // namespace
