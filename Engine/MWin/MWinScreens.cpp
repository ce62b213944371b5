// MWinScreens.cpp - screen switching with popups closed, collections cleared and an optional fade.
#include "MWinScreens.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngScreens.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDesktop.h"

#include <algorithm>

// Puts fades, popup closing and desktop clearing around an EngScreens stack that does the actual
// switching. An operation such as GotoScreen fades out, tells the stack to switch, and fades in;
// during the switch the stack calls back through the two static functions, which run the subclass
// hooks and empty the desktop. Those callbacks are installed by SetupAllScreens, so it has to run
// before the first change. The stack pointer is shared by the operations, which report an error
// and return when it is null.
MWinScreens::MWinScreens(MWin* mwin_, char fade_) : fade(fade_), mwin(mwin_)
{
  DebugAssert(mwin != nullptr, ENG_FN, "No m_mwinp");
  screens = new EngScreens(mwin, this);
  mwin->SetScreens(this);
}

MWinScreens::~MWinScreens()
{
  if (screens)
  {
    screens->RemoveAllScreens();
    delete screens;
    screens = nullptr;
  }
  // The root is called here, so it has to outlive this object.
  mwin->ForgetScreens(this);
}

char MWinScreens::AddScreen(EngUInt32 id, MWinCollectionController* controller)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return screens->Add(id, controller);
}

char MWinScreens::SetupAllScreens()
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // Old screens go first, so a repeated setup does not register on top of the earlier ones.
  screens->RemoveAllScreens();
  screens->SetScreenChangingCallback(PreChangingCB_Static);
  screens->SetAfterChangeCallback(PostChangingCB_Static);
  // A virtual call: run from this class's constructor it would reach the empty base version and
  // register nothing. On failure the callbacks and any screens already added stay in place.
  if (!CreateAllScreens())
  {
    DebugError(ENG_FN, "Could not setup program's screens");
    return 0;
  }
  return 1;
}

void MWinScreens::RemoveAllScreens()
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  screens->RemoveAllScreens();
}

void MWinScreens::Start(signed char turnOn, char fadeOut, char fadeIn)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // The flags pick the halves for this call only; FadeOut and FadeIn still do nothing when the
  // object was made without fading.
  if (fadeOut)
    FadeOut();
  screens->TurnOn(turnOn);
  if (fadeIn)
    FadeIn();
}

void MWinScreens::StartScreen(EngUInt32 id, signed char turnOn)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  screens->SetCurrentScreenID(id);
  FadeOut();
  screens->TurnOn(turnOn);
  FadeIn();
}

void MWinScreens::End(signed char turnOff)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  FadeOut();
  screens->TurnOff(turnOff);
  // The desktop is only touched while the root is on. Clearing it between the two fades hides the
  // removal.
  if (mwin->IsOn())
    mwin->GetDesktop()->RemoveAllCollections();
  FadeIn();
}

void MWinScreens::GotoScreen(EngUInt32 id, void* data)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // Closed ahead of FadeOut, because the fade renders whole frames of its own.
  if (mwin->IsPopupOn())
  {
    DebugError(ENG_FN, "Called when a popup was on. Turning popup off...");
    mwin->PopupCloseIfOn();
  }
  FadeOut();
  screens->GotoScreen(id, data);
  FadeIn();
}

void MWinScreens::GoBack()
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  FadeOut();
  screens->GoBack();
  FadeIn();
}

void MWinScreens::ReloadCurrentScreen()
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  screens->ReloadCurrent();
}

// Returns 0 without a stack, the same value PreChangingCB takes to mean that no screen is current.
EngUInt32 MWinScreens::GetCurrentScreen() const
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return screens->GetCurrentScreenID();
}

EngUInt32 MWinScreens::GetPreviousScreen() const
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return screens->GetPreviousScreenID();
}

char MWinScreens::SetCurrentScreen(EngUInt32 id)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return screens->SetCurrentScreenID(id);
}

bool MWinScreens::IsOn() const { return mwin->IsOn() && IsStarted(); }

// Unlike the operations above, a missing stack simply gives false here and is not reported.
bool MWinScreens::IsStarted() const { return screens && screens->IsOn(); }

void MWinScreens::Render(int pass)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  screens->RenderCurrent(pass);
}

bool MWinScreens::Tick()
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  return screens->TickCurrent();
}

void MWinScreens::PreChangingCB_Static(MWin* mwin, void* data)
{
  DebugAssert(data != nullptr, ENG_FN, "No user data");
  static_cast<MWinScreens*>(data)->PreChangingCB();
}

int MWinScreens::PostChangingCB_Static(MWin* mwin, void* data)
{
  DebugAssert(data != nullptr, ENG_FN, "No user data");
  return static_cast<MWinScreens*>(data)->PostChangingCB();
}

void MWinScreens::PreChangingCB()
{
  // With no current screen neither the hook nor the clearing runs, so collections already on the
  // desktop stay.
  if (screens->GetCurrentScreenID() == 0)
    return;
  // The hook comes before the clearing, so a subclass can still reach the old screen's collections
  // in it.
  PreChanging();
  // The old screen's collection goes before the new one is built (and closes a popup still shown).
  mwin->GetDesktop()->RemoveAllCollections();
}

int MWinScreens::PostChangingCB()
{
  PostChanging(screens->GetCurrentScreenID());
  return 0;
}

void MWinScreens::FadeOut()
{
  if (fade)
    Fade(-1, MWIN_SCREEN_FADE_TIME);
}

void MWinScreens::FadeIn()
{
  if (fade)
    Fade(1, MWIN_SCREEN_FADE_TIME);
}

void MWinScreens::Fade(int direction, float duration)
{
  if (EngMainFramesPerSecond <= 1.0f || duration <= 0.0f || EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return;
  EngProgram* program = EngMainGetProgram();
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  EngDevice* device = window ? window->GetDevice() : nullptr;
  if (!device || !device->IsCreated())
    return;
  // One frame of the program's picture with the pointer, darkened by amount, presented.
  auto frame = [&](float amount) {
    EngMiscRenderFrameNow(1, 0, 1);
    // Rendering is ended only if it was begun here, so a pass the caller already has open stays
    // open.
    const bool begun = device->BeginRenderingIfNotStarted();
    device->DimScreen(amount);
    if (begun)
      device->EndRendering();
    device->SwapBuffers();
  };
  const double first = EngMainGetTime();
  // The first frame shows the starting level, clear for out and dark for in, and is timed to work
  // out how many more fit.
  frame(direction < 0 ? 0.0f : 1.0f);
  const double frameTime = EngMainGetTime() - first;
  if (frameTime <= 0.0)
    return;
  const double steps = double(duration) / frameTime;
  // A 0.02 s frame gives 0.15 / 0.02 = 7.5, cut to 7 steps. A 0.2 s frame gives 0, which would
  // divide by zero below; the upper limit keeps the conversion to int in range.
  if (steps > 1000000.0 || int(steps) <= 0)
    return;
  const int count = int(steps);
  const float stepSize = 1.0f / float(count);
  float level = 0.0f;
  const double start = EngMainGetTime();
  for (int i = 0; i < count; ++i)
  {
    // Rounded steps can add up to slightly more than 1, hence the cap.
    level = std::min(1.0f, level + stepSize);
    // A slow machine finishes the fade rather than dragging it out.
    if (EngMainGetTime() - start > 2.0 * duration)
      level = 1.0f;
    frame(direction < 0 ? level : 1.0f - level);
  }
}
