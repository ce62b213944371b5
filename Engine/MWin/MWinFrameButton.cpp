// MWinFrameButton.cpp - the framed panel (see the header).
#include "MWinFrameButton.h"

#include "EngFont.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"

// Draws a panel from stretched backgrounds and text, and passes keys to the button's callback.
// Render picks the layout by the title alone: with one, a heading strip and a main area share the
// rectangle and the body text goes below; without one, a single background fills it and a body
// text is not drawn. GetHeadingHeight sets where the two areas meet.
MWinFrameButton::MWinFrameButton(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_,
                                 const char* text, float x, float y, float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_FRAME, texButId_, text, x, y, w, h)
{
}

float MWinFrameButton::GetHeadingHeight() const
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  return layout ? layout->frameHeadingHeight * EngInterfaceScaleY : 0.0f;
}

char MWinFrameButton::HandleKeyDown(int key)
{
  if (!IsAlive() || !focused || !visible)
    return 0;
  return keyCallback ? keyCallback(key, this) : 0;
}

void MWinFrameButton::Render()
{
  MWinTextures* t = mwin->GetTextures();
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  // The crop is turned on last in this test, so a panel that is not drawn returns without having
  // changed it.
  if (!t || !layout || !onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f) || !TurnOnCropToWindow())
    return;
  const _Dimension& r = screenRect;
  // An empty text becomes null, which selects the plain background below.
  const char* title = textFromToken ? GetSubText(0) : (texts[0].empty() ? nullptr : texts[0].c_str());
  const char* body = textFromToken ? GetSubText(1) : (texts[1].empty() ? nullptr : texts[1].c_str());
  const _ColourRGBA* colour = multiplierMode ? &multiplier : nullptr;
  if (title)
  {
    const float heading = GetHeadingHeight();
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_BACK_HEADING), MWIN_TEXSTATE_NORMAL, r.x, r.y, r.width, heading,
                  colour);
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_BACK_MAIN), MWIN_TEXSTATE_NORMAL, r.x, r.y + heading, r.width,
                  r.height - heading, colour);
    if (EngFont* font = GetFont())
    {
      PrepareFont(font);
      mwin->DrawTextInArea(fontNum, textAlign, textInset, r.x, r.y, r.width, heading, nullptr, title, 0, 0, shrinkToFit);
      if (body)
      {
        // The body starts a fifth of a heading below the strip. With r.y 100, height 200 and
        // heading 20, the main background starts at 120 and the text area at 124, 176 high.
        const _Dimension area = {r.x, r.y + 1.2f * heading, r.width, r.height - 1.2f * heading};
        mwin->DrawMultilineTextInArea(fontNum, textAlign, textInset, &area, nullptr, body, 0);
      }
    }
  }
  else
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_BUTTON_BACK), GetTextureState(), r.x, r.y, r.width, r.height,
                  colour);
  if (mwin->IsCropOn())
    MWinCropOff();
}
