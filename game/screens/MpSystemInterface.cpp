// MpSystemInterface.cpp - the lobby overlay: the indicator over any screen (status box, player events,
// messages, the request popup, the menu), its drawing and its input (see MpSystemInterface.h). The lobby
// screen's widgets and tables are in MpSystemInterfaceTables.cpp.
//
// Sections
//   1. Set-up
//   2. Player events, messages, the status box
//   3. Display values, drawing, input
#include "MpSystemInterface.h"
#include "MpSystemInterfaceShared.h"

#include "Countries.h"
#include "EngDebug.h"
#include "EngControllers.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngBlend.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "LayoutFamily.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "Sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using MpsiShared::A;
using MpsiShared::RequestFrame;

namespace
{
// The rise from closedAlpha to openAlpha in TickAnimations; closing runs at half this rate. From
// 0.2 to 1 the box takes 0.8 s to open and 1.6 s to close again.
constexpr float kOpenSpeed = 1;  // opacity per second

// The atlas regions of the overlay picture (left, top, right, bottom).
constexpr float kPanel[4] = {0.01f, 0.01f, 0.49f, 0.49f};
constexpr float kButton[4] = {0.01f, 0.501f, 0.49f, 0.624f};
constexpr float kButtonLit[4] = {0.01f, 0.626f, 0.49f, 0.749f};
constexpr float kIcon[4] = {0, 0.75f, 0.25f, 1};

const _ColourRGBA kFocusColour = {1, 1, 1, 1};  // the controller's frame around the overlay's highlight
}  // namespace

// ================================================================================================
// 1. Set-up
// ================================================================================================
MpSystemInterface::MpSystemInterface(NetworkControl* control_, const char* name_, unsigned char verbosity_)
  : control(control_), verbosity(verbosity_)
{
  // A null or empty name falls back to "MPSI", so the log lines written with it always carry a
  // prefix.
  EngSafeStrcpy(name, name_ && name_[0] ? name_ : "MPSI", sizeof(name));
  InitVars();
  ResetVars();
  if (verbosity == 2)
    DebugInfo("%s > Created.", name);
}

MpSystemInterface::~MpSystemInterface()
{
  // Both calls come before the final log line, which still uses the name.
  ClearLobbyButtons();
  DestroyGraphics();
  if (verbosity == 2)
    DebugInfo("%s > Destroyed.", name);
}

// Puts the overlay back to its state before any settings: default settings, no lobby widgets, no
// events and no computed boxes. Until UpdateRenderVariables sets valuesComputed again, Render
// draws nothing and input is refused.
void MpSystemInterface::InitVars()
{
  settings = MpsiSettings();
  slots.fill(nullptr);
  countText[0] = 0;
  statusLabelTimer = 0;
  numEvents = 0;
  menuOpen = pressedOnBox = 0;
  messageShown = 0;
  valuesComputed = 0;
  eventsSetUp = 0;
  boxState = 0;
  boxOpacity = 1;
  boxCloseTime = 0;
  pointerX = pointerY = 0;
  // Neither value can match a real flag or player count (255 is not 0 or 1, and a count is never
  // negative), so the first CountText call formats the text.
  shownCountFlag = char(255);
  shownCount = -1;
}

// Clears the highlights and the message only; settings, events and the computed boxes stay.
void MpSystemInterface::ResetVars()
{
  hoverAccept = hoverReject = hoverPopup = 0;
  hoverMenu[0] = hoverMenu[1] = hoverMenu[2] = 0;
  messageShown = 0;
}

void MpSystemInterface::ApplySettings(const NetworkOverlaySettings& s, EngFont* font, MWin* mwin)
{
  // The place found clear of the buttons stays until the next frame looks again.
  const bool placed = valuesComputed && cornerX == s.anchorX && cornerY == s.anchorY;
  // Saved before the assignment below overwrites the anchor. cornerX and cornerY hold the place
  // that was asked for, settings.anchorX and anchorY the place actually used after
  // PlaceClearOfButtons; the two must be kept apart for the move to be measured from the original
  // corner each time.
  const float placedX = settings.anchorX, placedY = settings.anchorY;
  // Assigns only the base part of the settings; font and mwin belong to the derived part and are
  // set separately below.
  static_cast<NetworkOverlaySettings&>(settings) = s;
  cornerX = s.anchorX;
  cornerY = s.anchorY;
  if (placed)
  {
    settings.anchorX = placedX;
    settings.anchorY = placedY;
  }
  settings.font = font;
  settings.mwin = mwin;
  // The box could not become visible with an open opacity of zero or less, so such a value means
  // fully opaque.
  if (settings.openAlpha <= 0)
    settings.openAlpha = 1;
}

// Slides the status box left, never up or down, until no visible push button of a shown window
// overlaps it. It starts from the asked corner each time, so the box goes back to the right as
// soon as the buttons there are gone.
void MpSystemInterface::PlaceClearOfButtons()
{
  MWin* mwin = settings.mwin;
  if (!mwin || !valuesComputed || !mwin->GetDesktop())
    return;
  const float w = statusBox.width, h = statusBox.height;
  float x = cornerX;
  // Each move clears the buttons under the box; a few are enough for a row of buttons.
  for (int move = 0; move < 8; ++move)
  {
    // The leftmost place needed by the buttons under the box in this pass; if it stays equal to x,
    // nothing overlaps and the search ends.
    float left = x;
    for (MWinCollection* collection : mwin->GetDesktop()->GetCollections())
      for (MWinWindow* window : collection->GetWindows())
      {
        if (!window->IsShown())
          continue;
        for (int i = 0; i < window->GetNumButtons(); ++i)
        {
          MWinButton* b = window->GetNthButton(i);
          _Dimension r{};
          if (!b || b->GetType() != MWIN_BUTTON_PUSH || !b->IsVisible() || !b->GetScreenDimension(&r))
            continue;
          // The box covers x - w to x and cornerY - h to cornerY. With x 640 and w 60, a button at
          // 600 of width 30 overlaps (600 < 640 and 580 < 630), so the box's right edge goes to
          // 598. The gap of 2 makes the test fail for that same button on the next pass.
          if (r.x < x && x - w < r.x + r.width && r.y < cornerY && cornerY - h < r.y + r.height)
            left = std::min(left, r.x - 2);
        }
      }
    if (left == x)
      break;
    x = left;
  }
  // Recomputing only on a real change matters, because UpdateRenderVariables also starts the box
  // opening; doing it each frame would keep the box from ever closing.
  if (x != settings.anchorX || cornerY != settings.anchorY)
  {
    settings.anchorX = x;
    settings.anchorY = cornerY;
    UpdateRenderVariables();
  }
}

// ================================================================================================
// 2. Player events, messages, the status box
// ================================================================================================
void MpSystemInterface::AddListText(const char* who, const char* country, char platform, char joined)
{
  // The flag is set by UpdateRenderVariables; an event that comes before the first computed layout
  // is dropped, not queued.
  if (!eventsSetUp)
  {
    DebugInfo("MPSI > Ignoring as not setup yet.");
    return;
  }
  // When the array is full, the oldest event goes at once, whatever stage of its fade it is in, to
  // make room at the end. The order from oldest to newest must hold, as TickListTexts lets only
  // entry 0 go.
  if (numEvents == MPSI_MAX_EVENTS)
  {
    std::memmove(&events[0], &events[1], sizeof(events[0]) * (MPSI_MAX_EVENTS - 1));
    --numEvents;
  }
  MpsiPlayerEvent& e = events[numEvents++];
  // Zeroing also sets state 0 and alpha 0, the start of the fade in.
  std::memset(&e, 0, sizeof(e));
  const char* n = who ? who : "";
  // A name that does not fit keeps its first 16 characters and gets three dots.
  if (strlen(n) >= sizeof(e.name))
    snprintf(e.name, sizeof(e.name), "%.16s...", n);
  else
    EngSafeStrcpy(e.name, n, sizeof(e.name));
  EngSafeStrcpy(e.country, country ? country : "", sizeof(e.country));
  e.platform = platform;
  e.joined = joined;
  if (settings.font && valuesComputed)
  {
    // The width is measured once, at the scale Render will draw with, and the font's own scale is
    // put back because others use the same font.
    float sx = 1, sy = 1;
    settings.font->GetScale(&sx, &sy);
    settings.font->SetScale(A() * settings.textScaleX, settings.textScaleY);
    e.nameWidth = settings.font->GetStringWidth(e.name);
    settings.font->SetScale(sx, sy);
  }
  else
  {
    e.nameWidth = 100;
    DebugError(ENG_FN, "Not setup ok");
  }
  OpenStatusBox(1, 0);
  RequestFrame();
}

// Moves each event through its states: 0 fades in over one second, 1 holds, 2 fades out over one
// second and is then removed. It also ends the message when its time is up.
void MpSystemInterface::TickListTexts()
{
  const float dt = EngMainFrameTime;
  for (int i = 0; i < numEvents; ++i)
  {
    MpsiPlayerEvent& e = events[i];
    if (e.state == 0)
    {
      e.alpha += dt;
      if (e.alpha >= 1)
      {
        e.alpha = 1;
        e.state = 1;
        e.holdEnd = EngMainTime + MPSI_EVENT_HOLD;
      }
    }
    else if (e.state == 1)
    {
      // Only the oldest fades; the others wait one more second once they become the oldest.
      if (i == 0)
      {
        // An event that was behind another had its holdEnd pushed to one second ahead on each
        // tick. If the one before it is removed at 10 s, it starts to fade at about 11 s and is
        // gone at about 12 s.
        if (EngMainTime > e.holdEnd)
          e.state = 2;
      }
      else
        e.holdEnd = EngMainTime + 1;
    }
    else
    {
      e.alpha -= dt;
      if (e.alpha <= 0 && i == 0)
      {
        // With a single event left this moves zero bytes. The index steps back so that the loop
        // looks at the event that has just become entry 0, instead of skipping it.
        std::memmove(&events[0], &events[1], sizeof(events[0]) * size_t(numEvents - 1));
        --numEvents;
        --i;
      }
      else if (e.alpha < 0)
        e.alpha = 0;
    }
    RequestFrame();
  }
  if (messageShown && EngMainTime - messageTime > MPSI_MESSAGE_TIME)
  {
    messageShown = 0;
    RequestFrame();
  }
}

// Replaces any message already shown. Title and text take a line each; a title alone that is
// longer than 30 characters is split over both lines. A null or empty title changes nothing.
void MpSystemInterface::ShowMessage(const char* title, const char* text)
{
  if (!title || !title[0])
    return;
  messageShown = 1;
  auto put = [](char* line, const char* from, size_t n) {
    // Each line keeps at most 29 characters and the terminator; the rest is cut.
    n = std::min(n, size_t(29));
    memcpy(line, from, n);
    line[n] = 0;
  };
  const size_t len = strlen(title);
  if (text && text[0])
  {
    put(messageLines[0], title, len);
    put(messageLines[1], text, strlen(text));
  }
  else
  {
    put(messageLines[0], title, len);
    messageLines[1][0] = 0;
    // Without a usable blank the title stays on one line, cut to 29 characters.
    if (len > 30)
    {
      // From the middle (at most position 15) on, the first blank before the last character.
      size_t blank = std::min(len / 2, size_t(15));
      // For a 36-character title the search starts at min(18, 15) = 15. A blank at 17 gives a
      // first line of 17 characters and a second of 36 - 17 - 1 = 18; the blank itself is dropped.
      while (blank + 1 < len && title[blank] != ' ')
        ++blank;
      if (blank + 1 < len && blank < 30)
      {
        put(messageLines[0], title, blank);
        put(messageLines[1], title + blank + 1, len - blank - 1);
      }
    }
  }
  messageTime = EngMainTime;
  // Must follow the writing of both lines, since the message box takes its width and height from
  // them.
  UpdateRenderVariables();
  if (verbosity == 2)
  {
    if (text)
      DebugInfo("%s > Message: [%s] [%s]", name, title, text);
    else
      DebugInfo("%s > Message: [%s]", name, title);
  }
}

// The text is formatted again only when the number of players or the showCount setting changes.
// The number stops at 99, so 250 players also show as 99; an empty text tells Render to draw no
// number.
const char* MpSystemInterface::CountText()
{
  const int count = int(state.players.size());
  if (shownCountFlag != settings.showCount || shownCount != count)
  {
    shownCountFlag = settings.showCount;
    shownCount = count;
    if (!settings.showCount)
      countText[0] = 0;
    else
      snprintf(countText, sizeof(countText), "%d", std::min(count, 99));
  }
  return countText;
}

// Without immediately, this only sets the direction and TickAnimations does the fade; with it, the
// opacity jumps to its end value and the closing time is set here. A disabled box ignores both.
void MpSystemInterface::OpenStatusBox(char open, char immediately)
{
  if (!settings.boxEnabled)
    return;
  if (!immediately)
  {
    boxState = open ? 1 : -1;
    return;
  }
  boxState = 0;
  boxOpacity = open ? settings.openAlpha : settings.closedAlpha;
  boxCloseTime = EngMainTime + MPSI_BOX_OPEN_TIME;
}

void MpSystemInterface::TickAnimations()
{
  const float dt = EngMainFrameTime;
  if (statusLabelTimer > 0)
  {
    // The label is opaque until its last second, then its alpha equals the seconds left: 0.4 s
    // left gives alpha 0.4. At exactly zero it is hidden.
    statusLabelTimer = std::max(0.0f, statusLabelTimer - dt);
    if (MWinButton* label = Slot(LobbySlot::Status))
    {
      label->SetAlpha(statusLabelTimer > 1 ? 1 : statusLabelTimer);
      if (statusLabelTimer > 0)
        label->Show();
      else
        label->Hide();
    }
    RequestFrame();
  }
  if (!settings.boxEnabled)
    return;
  // Opening runs to its end before anything else is looked at, and only then is the closing time
  // set.
  if (boxState == 1)
  {
    boxOpacity += dt * kOpenSpeed;
    if (boxOpacity >= settings.openAlpha)
    {
      boxOpacity = settings.openAlpha;
      boxState = 0;
      boxCloseTime = EngMainTime + MPSI_BOX_OPEN_TIME;
    }
    RequestFrame();
    return;
  }
  const bool busy = numEvents > 0 || messageShown || RequestShown() || menuOpen ||
                    (valuesComputed && PointerIn(statusBox));
  // While there is something to show or the pointer is on the box, each tick restarts the opening.
  // As the box is already at openAlpha, the effect is that the closing time keeps moving ahead,
  // and a closing box turns round.
  if (busy)
  {
    OpenStatusBox(1, 0);
    return;
  }
  if (boxState == -1)
  {
    boxOpacity -= dt * 0.5f;
    if (boxOpacity <= settings.closedAlpha)
    {
      boxOpacity = settings.closedAlpha;
      boxState = 0;
    }
    RequestFrame();
  }
  else if (boxCloseTime != 0 && EngMainTime > boxCloseTime)
  {
    boxState = -1;
    boxCloseTime = 0;
  }
}

// Starts with no highlight, so a controller's first direction selects item 0.
char MpSystemInterface::ToggleMenu()
{
  hoverMenu[0] = hoverMenu[1] = hoverMenu[2] = 0;
  hoverAccept = hoverReject = hoverPopup = 0;
  menuOpen = !menuOpen;
  return menuOpen;
}

void MpSystemInterface::MenuButtonPressed(int item)
{
  if (!control)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // The menu closes before the action, also for an unsupported item. The item numbers are those of
  // menuItems and of the labels in Render, so the three must change together.
  menuOpen = 0;
  switch (item)
  {
  case 0:
    control->GotoListScreen();
    break;
  case 1:
    control->GotoOptionsScreenCB();
    break;
  case 2:
    // Both lists are filled again right after the logout request.
    control->RequestLogout();
    UpdatePlayersList();
    UpdateLobbyGamesList();
    break;
  default:
    DebugError(ENG_FN, "Unsupported item: %d", item);
    break;
  }
}

void MpSystemInterface::AnswerConnectionRequest(bool acceptIt)
{
  if (verbosity)
    DebugInfo("%s > %s the connection request.", name, acceptIt ? "Accepting" : "Rejecting");
  // The choice is written before the flag that announces it, the order MpLobbyRequests asks for.
  requests.accept = acceptIt;
  requests.answer = true;
  hoverAccept = hoverReject = hoverPopup = 0;
  RequestFrame();
}

bool MpSystemInterface::IsJoinRequestShown() const
{
  // Follows Render's order of precedence: a message hides the request, and nothing is drawn
  // without the texture.
  return state.sessionOk && texture && !messageShown && RequestShown();
}

namespace
{
// An empty slot counts as a button that takes no press, so both queries below are false while the
// lobby screen has no widgets.
bool TakesPress(const MWinButton* button) { return button && button->IsEnabled(); }
}  // namespace

bool MpSystemInterface::CanJoinGame() const { return TakesPress(Slot(LobbySlot::JoinGame)); }

bool MpSystemInterface::CanCreateGame() const { return TakesPress(Slot(LobbySlot::CreateGame)); }

// ================================================================================================
// 3. Display values, drawing, input
// ================================================================================================
void MpSystemInterface::UpdateRenderVariables()
{
  EngFont* font = settings.font;
  if (!font || !settings.mwin || !settings.textureFile || !settings.textureFile[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  const float a = A(), tx = a * settings.textScaleX, ty = settings.textScaleY;
  float sx = 1, sy = 1;
  font->GetScale(&sx, &sy);
  font->SetScale(tx, ty);
  auto W = [&](const char* s) { return font->GetStringWidth(s); };
  valuesComputed = 1;
  // The events can be measured from now on.
  eventsSetUp = 1;
  const float boxW = (settings.showCount ? 60 : 37) * a;
  // With the count shown, a = 1 and the anchor at (640, 480), the box is 580, 456, 60 by 24, the
  // icon starts at 613 and the number is placed at 600.
  statusBox = {settings.anchorX - boxW, settings.anchorY - 24, boxW, 24};
  const float iconW = 22 * a;
  icon = {settings.showCount ? statusBox.x + 33 * a : statusBox.x + (boxW - iconW) / 2, settings.anchorY - 20, iconW, 16};
  countX = statusBox.x + 20 * a;
  countY = settings.anchorY - 12;
  const float p = W("HHHHHHHHHHHHHHHHHHH") + 15 * a + 20;
  // The popup's lower edge is at anchorY - 24, the top of the status box.
  popup = {settings.anchorX - p, settings.anchorY - 124, p, 100};
  const float bw = p / 2 - 20 * a, centre = popup.x + p / 2;
  // The two buttons leave 10 * a between them and 15 * a to each side of the popup.
  accept = {centre - 5 * a - bw, settings.anchorY - 64, bw, 30};
  reject = {centre + 5 * a, settings.anchorY - 64, bw, 30};
  const float m = std::max(W(messageLines[0]), W(messageLines[1])) + 15 * a;
  const float mh = messageLines[1][0] ? 50.0f : 30.0f;
  messageBox = {settings.anchorX - m, settings.anchorY - 24 - mh, m, mh};
  const float n = W(EngLanguagesGetString("Network_ShowPlayers")) + 15 * a;
  // All three rows take the width of one label. Item 0 is the lowest: with anchorY 480 the rows
  // start at 431, 406 and 381.
  for (int i = 0; i < 3; ++i)
    menuItems[i] = {settings.anchorX - n, settings.anchorY - 24 - 25 * float(i + 1), n, 25};
  // Each new layout brings the box up, so this method should not be called on frames where nothing
  // changed.
  OpenStatusBox(1, 0);
  font->SetScale(sx, sy);
  RequestFrame();
}

// The left and top edges count as inside, the right and bottom ones do not, so a point on the line
// between two menu rows hits just one of them.
bool MpSystemInterface::PointerIn(const _Dimension& r) const
{
  return pointerX >= r.x && pointerX < r.x + r.width && pointerY >= r.y && pointerY < r.y + r.height;
}

// Returns 0 only for a failure. Logged out and not forced, it loads nothing and still returns 1,
// so a result of 1 does not prove that the texture exists.
char MpSystemInterface::CreateGraphics(char forced, const char* file)
{
  if (!forced && state.loginStatus == 0)
    return 1;
  if (forced && (!file || !file[0]))
  {
    DebugError(ENG_FN, "No texture filename specified");
    return 0;
  }
  // Gives the shared icons another try, even when the overlay's own texture is already there.
  iconsFailed = false;
  if (texture && texture->IsCreated())
    return 1;
  DestroyGraphics();
  texture = new EngTexture();
  const char* path = forced ? file : settings.textureFile;
  if (!path || !path[0] || !texture->LoadFromFile(path, 1, 0, 0))
  {
    DebugError(ENG_FN, forced ? "Could not create texture (forced)" : "Could not create texture");
    // Render tests only the pointer, so a texture that failed to load must not stay behind.
    DestroyGraphics();
    return 0;
  }
  DebugInfo("MpSystemInterface::CreateGraphics: Ok");
  return 1;
}

bool MpSystemInterface::MakeSureOfIcons()
{
  // The flags and platform icons are textures shared with other screens, which let them go when they
  // end: made again when needed, tried once until the overlay's graphics are made anew.
  if (!iconsFailed && (!CountryCreateGraphics() || !PlatformCreateGraphics()))
    iconsFailed = true;
  return !iconsFailed;
}

void MpSystemInterface::DestroyGraphics()
{
  if (texture && verbosity)
    DebugInfo("%s > DestroyGraphics()", name);
  delete texture;
  texture = nullptr;
}

// Draws from back to front over the screen: the status box, the events above it, then one of
// message, request popup or menu, in that order of precedence. It also closes the menu when one of
// the other two is shown, so the input methods depend on it having run.
void MpSystemInterface::Render()
{
  MWin* mwin = settings.mwin;
  if (!texture || !valuesComputed || (mwin && mwin->IsPopupOn()) || !(state.sessionOk || messageShown))
    return;
  EngFont* font = settings.font;
  const float a = A(), tx = a * settings.textScaleX, ty = settings.textScaleY;
  auto box = [&](const float* region, const _Dimension& r, float alpha, float cw, float ch, float iu, float iv) {
    texture->SetTextureCoordinates(region[0], region[1], region[2], region[3]);
    texture->SetColour(1, 1, 1, alpha);
    texture->PositionRatioed(r.x, r.y, r.width, r.height);
    texture->DrawBox(cw, ch, iu, iv, 1);
  };
  auto panel = [&](const _Dimension& r, float alpha) { box(kPanel, r, alpha, 12, 12, 0.18f, 0.18f); };
  auto button = [&](const _Dimension& r, bool lit) { box(lit ? kButtonLit : kButton, r, 1, 4, 3, 0.08f, 0.04f); };
  auto text = [&](float x, float y, const char* s, const _ColourRGBA& c, char align) {
    if (!font || !s || !s[0])
      return;
    font->SetScale(tx, ty);
    font->SetColour(&c);
    font->DrawString(x, y, align, 1, s, 1);
  };
  EngDevice* device = EngMainGetDeviceType() == ENG_DEVICE_MAIN ? EngDeviceGetCurrent() : nullptr;
  const bool prepared = device && device->PrepareFor2DIfNeeded(true);
  if (device)
    device->EnableBlendingType(0);
  const char* count = CountText();
  // Must come before the drawing of events and request, which use the platform icons and flags.
  if (numEvents > 0 || RequestShown())
    MakeSureOfIcons();
  if (boxOpacity > 0)
    panel(statusBox, boxOpacity);
  // A message or the open menu takes the events' place above the box. The events are only not
  // drawn; their times go on in TickListTexts.
  const bool quiet = !messageShown && !menuOpen;
  for (int i = 0; quiet && i < numEvents; ++i)
  {
    const MpsiPlayerEvent& e = events[i];
    // Of the 60 on the right, the platform icon takes 60 to 35 left of the anchor and the flag 33
    // to 8.
    const float w = e.nameWidth + 60 + 15 * a;
    panel({settings.anchorX - w, statusBox.y - 25 * float(i + 1), w, 25}, e.alpha);
  }
  // Status 3, a waiting connection request, counts as logged in here, so icon and number stay
  // while the popup is up.
  if (state.loginStatus >= 2 && boxOpacity > 0)
  {
    texture->SetColour(1, 1, 1, boxOpacity);
    texture->PositionRatioed(icon.x, icon.y, icon.width, icon.height);
    texture->DrawPartWithColour(kIcon[0], kIcon[1], kIcon[2], kIcon[3], 1, 1, 1, boxOpacity);
  }
  if (count[0] && state.loginStatus >= 2 && boxOpacity > 0)
  {
    _ColourRGBA c = {settings.countColour[0], settings.countColour[1], settings.countColour[2],
                     settings.countColour[3] * boxOpacity};
    text(countX, countY, count, c, 1);
  }
  for (int i = 0; quiet && i < numEvents; ++i)
  {
    const MpsiPlayerEvent& e = events[i];
    const float y = statusBox.y - 25 * float(i + 1);
    const _ColourRGBA c = e.joined ? _ColourRGBA{0.1f, 0.9f, 0.2f, e.alpha} : _ColourRGBA{0.7f, 0.1f, 0.1f, e.alpha};
    text(settings.anchorX - 60 - 5 * a, y + 12.5f, e.name, c, 2);
    const _Dimension platformRect = {settings.anchorX - 60, y + 2, 25, 21};
    PlatformDrawIcon(e.platform, &platformRect, e.alpha);
    const int flag = CountryGetCountryNumFromCode(e.country, true);
    const _Dimension flagRect = {settings.anchorX - 33, y + 1.5f, 25, 23};
    // A negative number stands for no flag, and the place is left empty.
    if (flag >= 0)
    {
      CountryDrawFlagWithAlpha(flag, &flagRect, e.alpha);
      // The flags picture is shared by every screen: a faded notice must not leave its alpha on it.
      CountryResetFlagColour();
    }
  }
  const _ColourRGBA light = {0.9f, 0.9f, 0.9f, 1};
  if (!messageShown && RequestShown())
  {
    // Without this the open menu would come back once the request is answered, and controller
    // input would go to the menu instead of the popup.
    menuOpen = 0;
    panel(popup, 1);
    button(accept, hoverAccept);
    button(reject, hoverReject);
    // Who asks, and for what: the request's own copy of the requester (the state's, taken this frame).
    const MpLobbyConnectionRequest& r = state.request;
    const float centre = popup.x + popup.width / 2;
    text(centre, popup.y + 20, r.name.c_str(), light, 1);
    text(centre, popup.y + 40, r.fromPeer ? "wants to join your game." : "wants a game.", light, 1);
    text(accept.x + accept.width / 2, accept.y + 15, "Accept", light, 1);
    text(reject.x + reject.width / 2, reject.y + 15, "Reject", light, 1);
    const _Dimension platformRect = {popup.x + 10, popup.y + 3, 30, 30};
    PlatformDrawIcon(r.platform, &platformRect, 1);
    const int flag = CountryGetCountryNumFromCode(r.country.c_str(), true);
    const _Dimension flagRect = {popup.x + popup.width - 40, popup.y + 3, 30, 30};
    if (flag >= 0)
    {
      CountryDrawFlagWithAlpha(flag, &flagRect, 1);
      CountryResetFlagColour();
    }
    if (mwin && mwin->IsControllerMode() && (hoverAccept || hoverReject))
      mwin->DrawOutline(hoverAccept ? &accept : &reject, &kFocusColour);
  }
  if (messageShown)
  {
    menuOpen = 0;
    panel(messageBox, 1);
    text(messageBox.x + messageBox.width / 2, messageBox.y + 15, messageLines[0], light, 1);
    text(messageBox.x + messageBox.width / 2, messageBox.y + 35, messageLines[1], light, 1);
  }
  else if (menuOpen && !RequestShown())
  {
    // The order matches the cases of MenuButtonPressed; label 0 is drawn lowest.
    static const char* const kItems[3] = {"Network_ShowPlayers", "Options_OptionsTitle", "Network_Logout"};
    const _ColourRGBA white = {1, 1, 1, 1};
    for (int i = 0; i < 3; ++i)
    {
      button(menuItems[i], hoverMenu[i]);
      text(menuItems[i].x + menuItems[i].width / 2, menuItems[i].y + 12.5f, EngLanguagesGetString(kItems[i]), white, 1);
    }
    if (mwin && mwin->IsControllerMode() && GetHighlightedMenuItem() >= 0)
      mwin->DrawOutline(&menuItems[GetHighlightedMenuItem()], &kFocusColour);
  }
  if (device)
  {
    // RestoreAfter2D is called only if PrepareFor2DIfNeeded returned true above, so that a 2D
    // state set up by the caller is left as it was.
    device->DisableBlending();
    if (prepared)
      device->RestoreAfter2D();
  }
}

bool MpSystemInterface::InputAllowed() const
{
  MWin* mwin = settings.mwin;
  return state.loginStatus != 0 && valuesComputed && !(mwin && mwin->IsPopupOn());
}

// Kind 1 is a pointer move to the screen position (a, b); kind 2 is a press, or a release when b
// is 0. A result of 1 means the overlay used the input. Button events carry no position of their
// own here, so they act at the place of the last move.
char MpSystemInterface::ProcessInput(unsigned kind, float a, float b)
{
  if (!InputAllowed())
    return 0;
  if (kind == 1)
  {
    if (messageShown)
      return 0;
    EngMainChangeScreenPosTo640x480(a, b, &pointerX, &pointerY);
    // Highlights are rebuilt from nothing on each move, which also drops one set by a controller.
    hoverAccept = hoverReject = hoverPopup = 0;
    hoverMenu[0] = hoverMenu[1] = hoverMenu[2] = 0;
    if (RequestShown())
    {
      if (PointerIn(accept))
        hoverAccept = 1;
      else if (PointerIn(reject))
        hoverReject = 1;
      else if (PointerIn(popup))
        hoverPopup = 1;
      else
        return 0;
      OpenStatusBox(1, 0);
      return 1;
    }
    if (menuOpen)
    {
      for (int i = 0; i < 3; ++i)
        if (PointerIn(menuItems[i]))
        {
          hoverMenu[i] = 1;
          OpenStatusBox(1, 0);
          return 1;
        }
      // The menu closes when the pointer goes left of it or above its top row, item 2. Going below
      // it is allowed, as that is the way to the status box.
      if (pointerX < menuItems[0].x || pointerY < menuItems[2].y)
        menuOpen = 0;
    }
    return 0;
  }
  if (kind != 2 || messageShown)
    return 0;
  const bool press = b != 0;
  if (RequestShown() && PointerIn(popup))
  {
    // A release over Accept or Reject answers; the lobby thread takes the answer on its next tick.
    if (!press && (PointerIn(accept) || PointerIn(reject)))
      AnswerConnectionRequest(PointerIn(accept));
    // The press is used up as well as the release, and so are clicks on the popup beside the
    // buttons, so they do not reach what lies under it.
    return 1;
  }
  if (menuOpen)
    for (int i = 0; i < 3; ++i)
      if (PointerIn(menuItems[i]))
      {
        if (!press)
          MenuButtonPressed(i);
        return 1;
      }
  if (!PointerIn(statusBox))
  {
    // A click elsewhere closes the menu but is reported as not used, so the screen still gets it.
    menuOpen = 0;
    return 0;
  }
  // The menu toggles on the release, and only after a press on the box was noted; a release alone
  // does nothing.
  if (press)
    pressedOnBox = 1;
  else if (pressedOnBox)
  {
    pressedOnBox = 0;
    ToggleMenu();
  }
  return 1;
}

int MpSystemInterface::GetHighlightedMenuItem() const
{
  for (int i = 0; i < 3; ++i)
    if (hoverMenu[i])
      return i;
  return -1;
}

// Handles one of three situations: nothing open, the request popup, or the menu. Actions take
// effect on release, while presses are still reported as used so that the screen does not react to
// them.
char MpSystemInterface::ProcessControllerInput(const EngControllersAction* action)
{
  if (!action || !InputAllowed())
    return 0;
  const bool released = action->state == ENG_ACTION_RELEASED;
  const int what = action->action;
  // Relies on the four direction values being consecutive, with left first and down last.
  const bool direction = what >= ENG_ACTION_DPAD_LEFT && what <= ENG_ACTION_DPAD_DOWN;
  MWin* mwin = settings.mwin;
  // A direction steers the overlay's own highlight: the box stays open and the interface follows
  // the controller (the focus frame is drawn around the highlighted item).
  auto steered = [&] {
    OpenStatusBox(1, 0);
    if (mwin)
      mwin->EnterControllerMode();
    RequestFrame();
  };
  if (!RequestShown() && !menuOpen)
  {
    if (what != ENG_ACTION_A || !mwin)
      return 0;
    // Asks the interface for its pointer instead of using pointerX and pointerY, which change only
    // in ProcessInput.
    if (!MWinPointInArea(statusBox, mwin->GetPointerX(), mwin->GetPointerY()))
      return 0;
    if (released)
      ToggleMenu();
    return 1;
  }
  if (RequestShown() && !menuOpen)
  {
    if (direction)
    {
      if (!released)
        return 1;
      const bool right = what == ENG_ACTION_DPAD_RIGHT;
      // With nothing highlighted, right selects Reject and each other direction Accept. After that
      // only left and right move; up and down keep the choice.
      if (!hoverAccept && !hoverReject)
        (right ? hoverReject : hoverAccept) = 1;
      else if (right && hoverAccept)
        hoverAccept = 0, hoverReject = 1;
      else if (what == ENG_ACTION_DPAD_LEFT && hoverReject)
        hoverReject = 0, hoverAccept = 1;
      steered();
    }
    else if (released && what == ENG_ACTION_A && (hoverAccept || hoverReject))
      AnswerConnectionRequest(hoverAccept != 0);
    else if (released && what == ENG_ACTION_Y)
      AnswerConnectionRequest(false);
    // The popup takes every action, also those without a meaning here, so nothing under it can be
    // operated until it is answered.
    return 1;
  }
  // The menu is open: up goes to the next higher item (item 0 is the lowest).
  if (direction)
  {
    if (!released)
      return 1;
    // The first direction, whichever it is, selects item 0. From item 1, up gives 2 and down gives
    // 0; the ends do not wrap round, and left or right keeps the item.
    int item = GetHighlightedMenuItem();
    if (item < 0)
      item = 0;
    else if (what == ENG_ACTION_DPAD_UP)
      item = std::min(item + 1, 2);
    else if (what == ENG_ACTION_DPAD_DOWN)
      item = std::max(item - 1, 0);
    hoverMenu[0] = hoverMenu[1] = hoverMenu[2] = 0;
    hoverMenu[item] = 1;
    steered();
  }
  else if (released && what == ENG_ACTION_A && GetHighlightedMenuItem() >= 0)
    MenuButtonPressed(GetHighlightedMenuItem());
  else if (released && what == ENG_ACTION_Y)
    ToggleMenu();
  // Like the popup, the open menu uses up every action; Y closes it without choosing.
  return 1;
}
