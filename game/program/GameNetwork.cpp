// GameNetwork.cpp - the game's side of network play (see GameNetwork.h).
//
// Sections
//   1. The game link's seam
//   2. The network control's seam
//   3. The game link's callbacks
#include "GameNetwork.h"

#include "EngDate.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "LobbyViews.h"
#include "Main.h"
#include "MpScreenIds.h"
#include "MpSounds.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "NetworkScreens.h"
#include "Resolution.h"
#include "Sounds.h"
#include "User.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

// ================================================================================================
// 1. The game link's seam
// ================================================================================================

UserClass* GameNetwork::LoadedUser()
{
  UserClass* user = game->GetUser(1);
  // A user object that exists but has not loaded its profile counts as no user, so GetPlayer,
  // SaveUser and GetAccount need only one null check.
  return user && user->IsLoaded() ? user : nullptr;
}

NetworkPlayer GameNetwork::GetPlayer()
{
  UserClass* user = LoadedUser();
  if (!user)
    return {};
  UserInfo* info = user->GetInfo();
  const int speed = info->PlayerOpts.Settings.GameSpeed;
  // The speed comes from the saved options and is used as an array index, so it is checked first.
  // Valid values run from 0 to USER_NUM_SPEEDS - 1; a speed of -1 or USER_NUM_SPEEDS gives level
  // -1 instead of reading outside the table.
  const int level = speed >= 0 && speed < USER_NUM_SPEEDS ? info->Stats.Speed[speed].MpLevel : -1;
  // The fields are filled by position, so this list must follow the order in which NetworkPlayer
  // declares them.
  return {MpOptionsGet(&info->Options), info->UserId, info->Name, info->Country, info->Options.TimesLoaded, level};
}

void GameNetwork::SaveUser()
{
  if (UserClass* user = LoadedUser())
    user->Save(0);
}

Account* GameNetwork::GetAccount()
{
  UserClass* user = LoadedUser();
  return user ? user->GetAccount() : nullptr;
}

void GameNetwork::SessionChanged(char removing) { game->SetMpCB(removing); }

NetworkPrompts* GameNetwork::GetPrompts()
{
  MWin* mwin = game->GetMWin(1);
  if (!mwin)
    return nullptr;
  // The popups are tied to the toolkit they were made on. If the game now has another one, a new
  // set replaces the old, which is destroyed, so a pointer from an earlier call must not be kept.
  // The object stays owned here.
  if (!popups || popups->Root() != mwin)
    popups = std::make_unique<NetworkPopups>(mwin);
  return popups.get();
}

void GameNetwork::PlayMpSound(_MpSystemSoundType sound)
{
  Sounds* sounds = game->GetSounds();
  if (MpSounds* lobby = sounds ? sounds->GetMpSounds() : nullptr)
    lobby->PlayMpSound(sound);
}

// The lambdas capture nothing, which lets them convert to plain function pointers; the object
// travels separately in the data field and is cast back in each of them. This object must
// therefore outlive any use of the returned callbacks.
NetworkControlCallbacks GameNetwork::GetControlCallbacks()
{
  NetworkControlCallbacks c;
  c.goToScreen = [](char toLobby, char toOptions, void* self) { static_cast<GameNetwork*>(self)->GoToScreen(toLobby, toOptions); };
  c.gotOldVersion = [](void* self) { static_cast<GameNetwork*>(self)->GotOldVersion(); };
  c.canUseLoginNow = [](void* self) { return static_cast<GameNetwork*>(self)->CanUseLoginNow(); };
  c.onlineOptionsDone = [](void* self) { static_cast<GameNetwork*>(self)->OnlineOptionsDone(); };
  c.data = this;
  return c;
}

// ================================================================================================
// 2. The network control's seam
// ================================================================================================

const char* GameNetwork::GameName() { return MainGetShortName(); }
const char* GameNetwork::GameTitle() { return MainGetTitle(); }
const char* GameNetwork::GameShortName() { return MainGetShortName(); }
float GameNetwork::GameVersion() { return MainGetVersion(); }
bool GameNetwork::ScreensOn() { return game->GetParts()->ScreensOn(); }
// Does not ask whether the interface is showing. Code that needs the visible screen must pair it
// with ScreensOn, as GoToScreen and CanUseLoginNow do.
EngUInt32 GameNetwork::CurrentScreenId() { return game->GetParts()->CurrentScreen(); }
void GameNetwork::GotoScreen(EngUInt32 screen) { game->GetParts()->ScreensGoToScreen(screen); }
void GameNetwork::GoBackScreen() { game->GetParts()->ScreensGoBack(); }
EngUInt32 GameNetwork::StartScreenId() { return game->GetStartScreenId(); }

void GameNetwork::UpdateOnlineOptionsButtons()
{
  ZorvikScreens* screens = game->GetScreens(1);
  // The cast gives null both when the controller is missing and when it is of another type, so the
  // update is then skipped.
  if (auto* options = screens ? dynamic_cast<MpOptionsCC*>(screens->GetController(SCREEN_mpOL)) : nullptr)
    options->UpdateButtons(1);
}

std::unique_ptr<NetworkLobbyViews> GameNetwork::CreateLobbyViews(NetworkControl* control, MpSystem* lobbyClient)
{
  MWin* mwin = game->GetMWin(1);
  EngFont* font = game->GetMainFont();
  // The control, the lobby client, the toolkit and the font are all required, and lacking one is
  // reported as an error. Sounds are optional: without them the views are still made, with a null
  // sound pointer. The caller owns the result.
  if (!control || !lobbyClient || !mwin || !font)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  Sounds* sounds = game->GetSounds();
  return std::make_unique<LobbyViews>(control, font, mwin, sounds ? sounds->GetMpSounds() : nullptr, 0, 0, lobbyClient);
}

// ================================================================================================
// 3. The game link's callbacks
// ================================================================================================

void GameNetwork::GoToScreen(char toLobby, char toOptions)
{
  // Only reports; there is no return, so the request goes on below.
  if (game->IsNetworkGame())
    DebugError(ENG_FN, "Got go to screen request during a MP game (%d,%d)", int(toLobby), int(toOptions));
  GameParts* parts = game->GetParts();
  // The lobby counts as shown only if the interface is on as well. With the interface off and the
  // lobby still its current screen, the request is carried out.
  if (toLobby && !(parts->ScreensOn() && parts->CurrentScreen() == SCREEN_mpNW))
    game->GoToScreenCB(SCREEN_mpNW);
  // The current screen is read afresh, so when both bytes are set this test sees whatever the
  // lobby request above has already changed.
  if (toOptions && !(parts->ScreensOn() && parts->CurrentScreen() == SCREEN_mpOL))
    game->GoToScreenAfterNetworkCB(SCREEN_mpOL);
}

void GameNetwork::GotOldVersion()
{
  if (EngUtilsIsDesktop())
    if (ResolutionSettings* settings = ResolutionGetSettings())
    {
      settings->showDialog = 1;
      // Clearing the date forgets the last version check. Both changes matter at the next start,
      // so they are saved at once.
      settings->lastCheckDate = _EngMiscDate{};
      ResolutionSaveSettings();
    }
  MWin* mwin = game->GetMWin(1);
  // The message is skipped, not queued, if the interface is off or another popup is up. The
  // settings saved above do not depend on it.
  if (mwin && mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupMessage("Old Game Version",
                       "Your version of the game is too old. A version check will be done the next time you start the game.");
}

char GameNetwork::CanUseLoginNow()
{
  if (game->IsNetworkGame())
    return 0;
  MWin* mwin = game->GetMWin(1);
  // The screen manager is only tested for existence here; the screen itself is read through the
  // game's parts below. Lacking either part is reported and refuses the login.
  if (!mwin || !game->GetScreens(1))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  GameParts* parts = game->GetParts();
  // With the screens off, 0 is passed instead of the current screen, so a leftover screen id
  // cannot decide whether a login may start.
  return MpScreensCanUserLoginNowFor(mwin->IsOn(), parts->ScreensOn() ? parts->CurrentScreen() : 0, mwin->IsPopupOn()) ? 1 : 0;
}

void GameNetwork::OnlineOptionsDone() { game->NetworkOptionsScreenDoneCB(); }
