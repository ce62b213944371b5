// MWinButtonTestSupport.h - what the button kinds' tests share: the started root with a font of known
// widths (every character 8 units, lines 16 high), one window over the whole screen, and a record of
// every press the buttons report.
#pragma once

#include "MWinTestSupport.h"

#include "EngMain.h"

#include <cmath>

class MWinButtonTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    MWinStartedTest::SetUp();
    AddTestFont(mwin.get(), &font);
    window = AddWindow(collection, "W", 0, 0, 640, 480);
    window->SetBackTexBut(MWIN_TEXBUT_NONE);
    TestClearLog();
  }

  // A button of a kind made through the window.
  MWinButton* Add(int type, const char* id, float x, float y, float w, float h, const char* text = "")
  {
    return window->AddButton(id, type, MWIN_TEXBUT_DEFAULT, text, x, y, w, h);
  }
  // Every press the button reports is recorded (callback B).
  void Listen(MWinButton* b) { b->SetCallback(Record, 0, 0, this, 0); }
  static void Record(MWin*, _MWinButtonCallbackInfo* info, int, int, void* self)
  {
    static_cast<MWinButtonTest*>(self)->infos.push_back(*info);
  }

  static _Vector2d Centre(const MWinButton* b)
  {
    const _Dimension* d = b->GetScreenDimensionP();
    return {d->x + d->width / 2, d->y + d->height / 2};
  }
  // The pointer onto the button's centre (it takes the focus).
  void Hover(const MWinButton* b) { MoveTo(Centre(b).x, Centre(b).y); }
  void ClickAt(float x, float y)
  {
    MoveTo(x, y);
    Press();
    Release();
  }
  char Char(unsigned char c) { return mwin->ProcessInput(ENG_INPUT_CHARACTER, float(c), 0); }
  void Type(const char* text)
  {
    for (const char* p = text; *p; ++p)
      Char((unsigned char)*p);
  }
  char Wheel(int steps) { return mwin->ProcessInput(ENG_INPUT_WHEEL, float(steps), 0); }
  char DoubleClick() { return mwin->ProcessInput(ENG_INPUT_DOUBLE_CLICK, 0, 0); }
  // The engine time as a test clock sets it.
  void At(TestFakeClock& clock, double seconds)
  {
    clock.Set(seconds);
    EngMainUpdateTime();
  }

  EngFont font;
  MWinWindow* window = nullptr;
  std::vector<_MWinButtonCallbackInfo> infos;
};
