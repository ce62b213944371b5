// UserScreens.cpp - the player screens (see UserScreens.h).
//
//   1. The player list, the last player, the first screen
//   2. Shared pieces: texts, title picture, flags in lists, language popup, leaving the screens
//   3. Players screen 'uUSR'
//   4. Load screen 'uLOD'
//   5. New-player screen 'uNEW'
//   6. Selection screen 'uSEL'
//   7. UserScreens
#include "UserScreens.h"

#include "Countries.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngDevice.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"
#include "MWinWindow.h"
#include "MenuScreens.h"
#include "OptionScreens.h"
#include "PlayersScene.h"
#include "ResolutionRecord.h"
#include "Sprites.h"
#include "TUser.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// 1. The player list, the last player, the first screen
// ================================================================================================
namespace
{
// Files with this prefix stay out of the player list. UserIsNameUsableForFiles would refuse them
// as well, since it accepts no underscore.
constexpr const char* kHiddenPrefix = "_ST_";
constexpr const char* kProfileExtension = ".usr";
// Where the New buttons of the players and selection screens lead, until
// UserScreensSetNewPlayerScreen changes it.
EngUInt32 newPlayerScreen = SCREEN_aNSL;

// Null becomes an empty string and a text that is too long is cut, always with a terminator. The
// two buffers must not overlap.
void CopyName(char* out, const char* in, size_t size)
{
  snprintf(out, size, "%s", in ? in : "");
}
}  // namespace

// Reads the players' folder afresh on each call. A profile that fails its trial read is still
// listed, without a country, so that the load screen can offer to reset or delete it.
std::vector<UserListEntry> UserBuildPlayerList(Game* game)
{
  std::vector<UserListEntry> list;
  // A separate profile object does the trial reads, so the game's main profile is not disturbed.
  UserClass probe(game, "Zorvik", 0);
  const size_t ext = strlen(kProfileExtension);
  for (const std::string& file : UserListUsersFolder())
  {
    // A bare ".usr" is too short to contain a name. For "Ann.usr" the last 4 of 7 characters are
    // compared, from index 3.
    if (file.size() <= ext || file.compare(file.size() - ext, ext, kProfileExtension) != 0 ||
        file.compare(0, strlen(kHiddenPrefix), kHiddenPrefix) == 0)
      continue;
    const std::string name = file.substr(0, file.size() - ext);
    // Only names that can name a player's files are players (nothing else could be loaded or deleted).
    if (!UserIsNameUsableForFiles(name.c_str()))
      continue;
    // Zeroed, so the country stays empty when the profile cannot be read.
    UserListEntry entry{};
    CopyName(entry.name, name.c_str(), sizeof(entry.name));
    char country[3] = {};
    if (probe.LoadUser(entry.name, 1, nullptr, country, nullptr))
    {
      country[2] = 0;
      // Copies sizeof(entry.country) bytes out of a three-byte buffer, so that field must not grow
      // beyond three.
      memcpy(entry.country, country, sizeof(entry.country));
    }
    list.push_back(entry);
  }
  // Byte order, not alphabetical order: "Zoe" comes before "adam". The panels use positions in
  // this sorted list as entry numbers.
  std::sort(list.begin(), list.end(),
            [](const UserListEntry& a, const UserListEntry& b) { return strcmp(a.name, b.name) < 0; });
  return list;
}

// Checks by a trial read whether the last player's profile can be loaded, without touching the
// main profile. The outputs are written only on success, so callers must set their own defaults or
// ignore them after false.
bool UserIsLastUserLoadedOk(Game* game, char* outAlwaysLoad, char outCountry[3])
{
  const ResolutionSettings* startup = ResolutionGetSettings();
  if (!startup || !startup->lastPlayerName[0])
    return false;
  // Whole: a longer name than a player's is refused below, never cut to another player's name.
  char name[sizeof(ResolutionSettings::lastPlayerName)];
  CopyName(name, startup->lastPlayerName, sizeof(name));
  if (!UserIsNameUsableForFiles(name))
    return false;
  UserClass probe(game, "Zorvik", 0);
  char always = 0, country[3] = {};
  if (!probe.LoadUser(name, 1, &always, country, nullptr))
    return false;
  if (outAlwaysLoad)
    *outAlwaysLoad = always;
  if (outCountry)
  {
    country[2] = 0;
    memcpy(outCountry, country, 3);
  }
  return true;
}

// Runs without a game and reads the folder each time. Profiles that cannot be read count as
// players here, so they lead to the players screen, where the damage can be reported.
EngUInt32 UserScreensFirstScreen() { return UserBuildPlayerList(nullptr).empty() ? SCREEN_uNEW : SCREEN_uUSR; }
// Zero selects the local new-player screen, which differs from the initial value of
// newPlayerScreen.
void UserScreensSetNewPlayerScreen(EngUInt32 screen) { newPlayerScreen = screen ? screen : SCREEN_uNEW; }
EngUInt32 UserScreensGetNewPlayerScreen() { return newPlayerScreen; }

// ================================================================================================
// 2. Shared pieces
// ================================================================================================
namespace
{
const char* Text(const char* token, const char* english) { return EngLanguagesGetStringOrDefault(token, english); }

void GoTo(const MWinCollectionController* c, EngUInt32 screen)
{
  if (MenuScreens* manager = MenuScreensOf(c))
    manager->GoToScreen(screen);
}

// The running game's own profile, as opposed to the probes used for listing. It can be null, so
// callers test it.
UserClass* MainUser(const MWinCollectionController* c) { return c ? PlayersOf(c->GetGame()).User() : nullptr; }

// Called after a profile has been handed over, so that input queued during the load does not act
// on what comes next.
void ClearPendingInput()
{
  if (EngProgram* program = EngMainGetProgram())
    program->ClearPendingMessages();
}

// The title picture: the configured picture file when there is one, else the game's name.
EngTexture& TitleTexture()
{
  // Created on first use and shared by the player screens. EndUserScreens destroys the picture,
  // and SetupTitle loads it again when it is missing.
  static EngTexture texture("UC Title");
  return texture;
}

void SetupTitle(MWinButton* title)
{
  if (!title)
    return;
  EngTexture& texture = TitleTexture();
  const char* file = ModulesGetItemFilename(0);
  // Loads just when no picture is present. A failed load is caught by the second IsCreated test,
  // and the title falls back to text.
  if (!texture.IsCreated() && file && *file && EngFileExists(file, 0))
    texture.LoadFromFile(file, 0, 0, 0);
  if (texture.IsCreated())
  {
    title->PictureAttachTextureToButton(&texture, 0);
    // Removes the caption so that it is not drawn over the picture.
    title->SetText("");
    return;
  }
  title->SetText("ZORVIK");
  title->SetTextColour(1.0f, 0.78f, 0.25f, 0.95f);
  title->SetTextScale(3.0f, 3.0f);
}

// The flag of a list entry, left of its row.
void DrawEntryFlag(const char* code, const _Dimension* row)
{
  if (!row || !code || !code[0])
    return;
  const int number = CountryGetCountryNumFromCode(code, false);
  // An unknown country code simply draws no flag.
  if (number < 0)
    return;
  // Leaves 3 units above and below and caps the height at 20. A row 35 high gives a flag of 30 by
  // 20 that starts 38 units before the row's right edge and 7.5 below its top.
  const float h = std::min(row->height - 6.0f, 20.0f);
  const float w = h * 1.5f;
  const _Dimension flag = {row->x + row->width - w - 8.0f, row->y + (row->height - h) / 2.0f, w, h};
  CountryDrawFlag(number, &flag);
}

// The panel calls this while drawing. The entry is checked against the current list because the
// list can be emptied after the panel was given its row count.
void PlayerRowFlag(MWinButton*, const _Dimension* row, int, int entry, void* context)
{
  const auto* players = static_cast<const std::vector<UserListEntry>*>(context);
  if (players && entry >= 0 && entry < int(players->size()))
    DrawEntryFlag((*players)[size_t(entry)].country, row);
}

// The returned text points into the list, so it is valid only until the list is rebuilt or
// emptied.
const char* PlayerRowText(int entry, MWinButton*, void* context)
{
  const auto* players = static_cast<const std::vector<UserListEntry>*>(context);
  return players && entry >= 0 && entry < int(players->size()) ? (*players)[size_t(entry)].name : "";
}

// The players' list in a panel: names, flags on the right.
void FillPlayerPanel(MWinButton* panel, const std::vector<UserListEntry>* players, int perPage)
{
  if (!panel)
    return;
  // The panel receives the address of the list, not a copy, so the vector must outlive the panel's
  // use of it. Both callers pass the load screen's member. The callbacks cast the pointer back to
  // const and do not change the list.
  panel->PanelSetStringsCallback(int(players->size()), perPage, PlayerRowText,
                                 const_cast<std::vector<UserListEntry>*>(players));
  panel->PanelSetExtraRenderCallback(PlayerRowFlag, const_cast<std::vector<UserListEntry>*>(players));
}

// ---- Language popup ------------------------------------------------------------------------------
int languageChoice = 0;
// PopupPanel takes the address of this pointer and the answer arrives after the opening function
// has returned, so neither variable may be local.
int* languageChoiceP = &languageChoice;
// Remembers which screens to reload once the popup is answered.
MWinScreens* languageScreens = nullptr;

const char* LanguageRowText(int entry, MWinButton*, void*) { return EngLanguagesGetLanguageName(entry); }

// Order matters: the language is switched, the texts are reloaded, the choice is saved, and only
// then is the visible screen rebuilt with the new texts. When the switch fails, the settings stay
// as they were.
void LanguageChosen(MWin* mwin, char result, void*)
{
  if (!result || !mwin)
    return;
  if (!EngLanguagesSetCurrentLanguage(languageChoice))
    return;
  mwin->ReloadLanguageTexts();
  if (ResolutionSettings* startup = ResolutionGetSettings())
  {
    // Stored by its English name, not by its number in the language list.
    CopyName(startup->languageName, EngLanguagesGetCurrentLanguageEnglishName(), sizeof(startup->languageName));
    startup->languageChosen = 1;
    ResolutionSaveSettings();
  }
  if (languageScreens && languageScreens->IsOn())
    languageScreens->ReloadCurrentScreen();
}

}  // namespace

void UsersControlLangCB(MWinCollectionController* c)
{
  MWin* mwin = c ? c->GetMWin() : nullptr;
  if (!mwin)
    return;
  // Starts the popup on the language in use and remembers the screens for LanguageChosen.
  languageChoice = EngLanguagesGetCurrentLanguageNumber();
  languageScreens = c->GetScreens();
  const int count = EngLanguagesGetNumLanguages();
  // Shows at most eight rows of 35 units: three languages give a panel 105 high, twelve give 280.
  mwin->PopupPanel(Text("Users_SelectALanguage", "Select a language"), nullptr, count, std::min(count, 8), 200,
                   35.0f * float(std::min(count, 8)), LanguageRowText, 1, &languageChoiceP, nullptr, LanguageChosen,
                   nullptr);
}

void UsersControlSetupLangButton(MWinButton* flag)
{
  if (!flag)
    return;
  // With a single language there is nothing to choose, so the flag is hidden.
  const bool offer = EngLanguagesGetNumLanguages() > 1;
  ShowIf(flag, offer);
  if (offer)
    SpritesPutCountryFlagInButton(flag, EngLanguagesGetCurrentLanguageFlagCountryCode());
}

// The player screens' backdrop: a deep blue that lightens towards the foot of the screen, in bands of
// the skin's plain white tinted (the players' screens come before any scene).
void UserScreensDrawBackdrop(MWin* mwin)
{
  MWinTextures* textures = mwin ? mwin->GetTextures() : nullptr;
  const int white = textures ? textures->GetTexButNum("White") : -1;
  // Nothing is drawn without the white texture or a graphics device.
  if (white < 0 || !EngDeviceGetCurrent())
    return;
  MWinDrawState state;
  constexpr int kBands = 48;
  constexpr float kTop[3] = {0.015f, 0.03f, 0.08f}, kFoot[3] = {0.06f, 0.13f, 0.27f};
  for (int i = 0; i < kBands; ++i)
  {
    // Dividing by 47, not 48, makes the last band reach the foot colour exactly: band 0 has t = 0
    // and band 47 has t = 1.
    const float t = float(i) / float(kBands - 1);
    const _ColourRGBA colour = {kTop[0] + (kFoot[0] - kTop[0]) * t, kTop[1] + (kFoot[1] - kTop[1]) * t,
                                kTop[2] + (kFoot[2] - kTop[2]) * t, 1.0f};
    // Over the whole window: past the interface's 4:3 rectangle on a wider or taller one.
    const float left = EngPixelToInterfaceX(0), top = EngPixelToInterfaceY(0);
    const float width = EngPixelToInterfaceX(float(EngScreenWidth)) - left;
    const float h = (EngPixelToInterfaceY(float(EngScreenHeight)) - top) / kBands;
    // Each band is half a unit taller than its step, so neighbours overlap and rounding leaves no
    // gaps between them.
    textures->DrawTexBut(white, 0, left, top + h * float(i), width, h + 0.5f, &colour);
  }
}

namespace
{
// The last player's profile is there but could not be read (damaged, another program's, unreadable):
// the player is told once per session why Continue is off, and that the file is kept.
void TellDamagedLastProfile()
{
  // Set only once a damaged profile has really been found, so a visit without one does not use up
  // the message.
  static bool told = false;
  const char* name = ResolutionGetSettings()->lastPlayerName;
  char path[1025];  // as UserGetUserFileName writes
  // The tests run from left to right: UserGetUserFileName has to fill the path before
  // EngFileExists looks at it. A profile that is simply gone gives no message.
  if (told || !name[0] || !UserIsNameUsableForFiles(name) || !UserGetUserFileName(name, path, ".usr") ||
      !EngFileExists(path, 0))
    return;
  told = true;
  char text[300];
  // A translation of this text must keep exactly one %s, for the player's name.
  snprintf(text, sizeof text,
           Text("Users_ProfileNotRead", "The profile of %s could not be read. It is kept in the players' folder."),
           name);
  DebugError(ENG_FN, "Profile <%s> could not be read: told the player, file kept", path);
  if (MWin* mwin = RunningPlayers().Window())
    mwin->PopupError(text);
}

// The common start of every player screen: the flags picture and the title.
void CreateGraphics(MWinButton* title)
{
  CountryCreateGraphics();
  SetupTitle(title);
}
}  // namespace

// ================================================================================================
// 3. Players screen 'uUSR'
// ================================================================================================
void UsersCC::StartingCB(void*)
{
  // Cancels an automatic continue left from an earlier visit. StartingCB sets it again further
  // down when it applies.
  autoContinueTime = 0;
  alwaysLoad = 0;
  UserLoadCC* load = owner->GetUserLoadCC();
  // The load screen owns the one player list. Here it only decides whether Manage is shown.
  load->RebuildList();
  const bool any = !load->GetPlayers().empty();
  ShowIf(Get(UsersW::Manage), any);
  if (MWinButton* box = Get(UsersW::AlwaysLoad))
    box->CheckboxSet(0, 0);
  EnableIf(Get(UsersW::Import), false);
  char always = 0;
  // The trial read decides whether Continue and AlwaysLoad are usable, and also delivers the
  // stored always-load choice.
  const bool last = UserIsLastUserLoadedOk(game, &always, lastCountry);
  if (MWinButton* cont = Get(UsersW::Continue))
  {
    char text[128];
    if (last)
      snprintf(text, sizeof text, "%s: %s", Text("Users_ContinuePlayer", "Continue Player"),
               ResolutionGetSettings()->lastPlayerName);
    else
      snprintf(text, sizeof text, "%s", Text("Users_ContinuePlayer", "Continue User"));
    cont->SetText(text);
    EnableIf(cont, last);
  }
  else
    DebugError(ENG_FN, "No continue button.");
  if (!last)
    TellDamagedLastProfile();
  EnableIf(Get(UsersW::AlwaysLoad), last);
  CreateGraphics(Get(UsersW::TitlePic));
  UsersControlSetupLangButton(Get(UsersW::LangFlag));
  ShowIf(Get(UsersW::LoadProgress), false);
  ShowIf(Get(UsersW::Device), false);
  ShowIf(Get(UsersW::Import), false);
  // Automatic continue: the buttons are disabled so that nothing else can be started before TickCB
  // loads the player about 0.1 seconds later.
  if (last && always)
  {
    for (UsersW w : {UsersW::Manage, UsersW::Exit, UsersW::Device, UsersW::New, UsersW::Continue, UsersW::LangFlag})
      EnableIf(Get(w), false);
    if (MWinButton* box = Get(UsersW::AlwaysLoad))
    {
      // Has to be ticked, because ContinueCB reads the choice back from the box.
      box->CheckboxSet(1, 0);
      box->Disable();
    }
    autoContinueTime = EngMainGetTime() + 0.1;
  }
}

// An open popup holds the automatic continue back until it is closed. A time of zero means that
// none is pending.
void UsersCC::TickCB()
{
  if (autoContinueTime <= 0 || (mwin && mwin->IsPopupOn()) || EngMainGetTime() < autoContinueTime)
    return;
  // Cleared before the attempt, so a failed load is not repeated on every tick.
  autoContinueTime = 0;
  ContinueCB();
}

// Returns 1 for this screen's own buttons, including AlwaysLoad, Import and Device, which need no
// action here, and 0 for any other button.
char UsersCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (button == Get(UsersW::Continue))
    ContinueCB();
  else if (button == Get(UsersW::New))
  {
    owner->GetUserSelectCC()->EndUserScreens();
    if (MenuScreens* manager = MenuScreensOf(this))
      manager->GoToScreen(UserScreensGetNewPlayerScreen(), const_cast<char*>(""));
  }
  else if (button == Get(UsersW::Manage))
  {
    owner->GetUserSelectCC()->EndUserScreens();
    GoTo(this, SCREEN_uLOD);
  }
  else if (button == Get(UsersW::LangFlag))
    UsersControlLangCB(this);
  else if (button == Get(UsersW::Exit))
  {
    owner->GetUserSelectCC()->EndUserScreens();
    EngMiscCloseProgram();
  }
  else if (button != Get(UsersW::AlwaysLoad) && button != Get(UsersW::Import) && button != Get(UsersW::Device))
    return 0;
  return 1;
}

// Serves both the Continue button and the automatic continue from TickCB. It loads into the main
// profile and then hands that to the game through AfterLoaded.
void UsersCC::ContinueCB()
{
  MWinButton* box = Get(UsersW::AlwaysLoad);
  // Read while the screen is still in place, ahead of the load and the hand-over.
  alwaysLoad = box ? box->CheckboxIsChecked() : 0;
  UserClass* user = MainUser(this);
  char name[sizeof(ResolutionSettings::lastPlayerName)];  // whole, as UserIsLastUserLoadedOk takes it
  CopyName(name, ResolutionGetSettings()->lastPlayerName, sizeof(name));
  const bool ok = user && name[0] && user->LoadUser(name, 0, nullptr, nullptr, nullptr);
  if (ok && user->IsLoaded())
  {
    owner->GetUserSelectCC()->EndUserScreens();
    user->AfterLoaded(0, 0);
    if (alwaysLoad)
      user->AlwaysLoadThisUser(1);
    ClearPendingInput();
    return;
  }
  if (ok)
    DebugError(ENG_FN, "User is not loaded.");
  // An automatic continue has disabled these buttons. After a failed load they must work again, or
  // the player could not try another way.
  ShowIf(Get(UsersW::Manage), true);
  for (UsersW w : {UsersW::Exit, UsersW::New, UsersW::Continue})
    EnableIf(Get(w), true);
}

// ================================================================================================
// 4. Load screen 'uLOD'
// ================================================================================================
namespace
{
// The answer comes after the click, so it relies on the row that ButtonsCallback stored in
// selected.
void DeleteAnswerCB(MWin*, char result, void* user)
{
  auto* cc = static_cast<UserLoadCC*>(user);
  if (result == 1 && cc)
    cc->DeletePlayer(cc->selected, 0);
}

// Answers follow the order of the button texts set in LoadPlayer: 1 is Reset, 2 is Delete, and
// anything else leaves the player alone.
void UnableAnswerCB(MWin*, char result, void* user)
{
  auto* cc = static_cast<UserLoadCC*>(user);
  if (!cc)
    return;
  if (result == 1)  // Reset: a fresh profile of the same name
  {
    char name[USER_NAME_SIZE];
    CopyName(name, cc->resetName, sizeof(name));
    if (!name[0])
    {
      DebugErrorCode(ENG_FN, IERR);
      return;
    }
    // Deleting with the reset flag keeps the name in the start-up settings, so the player remains
    // the last player.
    cc->DeletePlayer(cc->selected, 1);
    MenuScreens* manager = MenuScreensOf(cc);
    UserScreens* owner = manager ? cc->Owner() : nullptr;
    if (!owner)
      return;
    // The new-player screen shows the name being reset; it asks for none.
    owner->GetUserNewCC()->started = 1;
    manager->GoToScreen(SCREEN_uNEW);
    // Runs after the screen change, so the new name is shown on the screen that is now open and
    // AfterLoaded takes over from there.
    owner->GetUserNewCC()->ResetAndLoadUser(name);
  }
  else if (result == 2)  // Delete
    cc->DeletePlayer(cc->selected, 0);
}
}  // namespace

// Replaces the whole list. Names and references taken from the old one must not be used
// afterwards.
void UserLoadCC::RebuildList() { players = UserBuildPlayerList(game); }

// Also called by DeletePlayer to refresh the open screen, so it has to be repeatable.
void UserLoadCC::StartingCB(void*)
{
  if (window)
    window->SetEscapeButton(Get(UserLoadW::Back));
  RebuildList();
  const bool any = !players.empty();
  FillPlayerPanel(Get(UserLoadW::Panel), &players, 7);
  for (UserLoadW w : {UserLoadW::Panel, UserLoadW::Load, UserLoadW::Delete})
    ShowIf(Get(w), any);
  ShowIf(Get(UserLoadW::Settings), false);
  ShowIf(Get(UserLoadW::LoadProgress), false);
  // Selects the first row, so that Load and Delete have a player to act on without a click in the
  // list.
  if (any)
    if (MWinButton* panel = Get(UserLoadW::Panel))
      panel->PanelSetPos(0, 0, 0);
  CreateGraphics(Get(UserLoadW::GameTitlePic));
}

char UserLoadCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  MWinButton* panel = Get(UserLoadW::Panel);
  // Taken on every click, before the button is known, because the delete popup answers later and
  // then uses this row. Without a panel it is -1, which the functions below refuse.
  selected = panel ? panel->PanelGetPos() : -1;
  if (button == panel)
  {
    // Other panel events change just the selection; event 1 loads the row.
    if (info && info->panelEvent == 1)
      LoadPlayer(selected);
  }
  else if (button == Get(UserLoadW::Delete))
  {
    if (selected >= 0 && selected < int(players.size()) && mwin)
    {
      // The question names the player it is about: the list's selection is easily taken for another row.
      char question[256];
      snprintf(question, sizeof question, "%s\n\n%s",
               Text("UserLoad_Confirm", "Are you sure you want to delete this player?"), players[size_t(selected)].name);
      mwin->PopupYesNo(Text("UserLoad_DeleteTitle", "Delete Player?"), question, DeleteAnswerCB, this);
    }
  }
  else if (button == Get(UserLoadW::Load))
    LoadPlayer(selected);
  else if (button == Get(UserLoadW::Back))
  {
    if (MenuScreens* manager = MenuScreensOf(this))
      manager->GoToScreen(SCREEN_uUSR);
  }
  else if (button != Get(UserLoadW::Settings))
    return 0;
  return 1;
}

// Does nothing for a row outside the list. With reset set, the flag is passed on to both delete
// calls and the start-up settings keep the name.
void UserLoadCC::DeletePlayer(int entry, char reset)
{
  if (entry < 0 || entry >= int(players.size()))
    return;
  char name[USER_NAME_SIZE];
  // A copy, because refreshing the screen at the end rebuilds the list that holds the original.
  CopyName(name, players[size_t(entry)].name, sizeof(name));
  UserDeleteUserExtraFiles(game, name, reset);
  UserDeleteUser(name, reset);
  // The start-up settings forget a deleted last player.
  if (!reset && strcmp(ResolutionGetSettings()->lastPlayerName, name) == 0)
  {
    // Otherwise the next start would still look for a player who no longer exists.
    ResolutionGetSettings()->lastPlayerName[0] = 0;
    ResolutionSaveSettings();
  }
  // Refreshes just when this screen is showing. The selection screen calls this function too and
  // rebuilds itself afterwards.
  if (MenuScreensOf(this) && MenuScreensOf(this)->GetCurrentScreen() == SCREEN_uLOD)
    StartingCB(nullptr);
}

// On success the main profile goes to the game; on failure the player chooses between reset,
// delete and cancel, which UnableAnswerCB carries out.
void UserLoadCC::LoadPlayer(int entry)
{
  if (entry < 0 || entry >= int(players.size()))
    return;
  UserClass* user = MainUser(this);
  if (user && user->LoadUser(players[size_t(entry)].name, 0, nullptr, nullptr, nullptr))
  {
    owner->GetUserSelectCC()->EndUserScreens();
    // Runs the hook that empties the player list, so the entry must not be looked up after this
    // call.
    user->AfterLoaded(0, 0);
    ClearPendingInput();
    return;
  }
  if (!mwin)
    return;
  // Name and row are kept in members because the popup is answered after this function has
  // returned.
  CopyName(resetName, players[size_t(entry)].name, sizeof(resetName));
  selected = entry;
  // Has to precede the popup it labels. The order of the texts fixes the results 1 and 2 that
  // UnableAnswerCB tests.
  mwin->PopupSetButtonTexts3(Text("UserLoad_Reset", "Reset"), Text("UserLoad_DeleteAnswer", "Delete"),
                             Text("Popup_Cancel", "Cancel"));
  mwin->PopupYesNoCancel(
    Text("UserLoad_UnableTitle", "Unable to load player."),
    Text("UserLoad_UnableText",
         "It is possible that this player file is not compatible with the version of the program.\n\nDo you want "
         "to reset this player (all settings will be reset, but statistics etc. may be recoverable), or completely "
         "delete this player?"),
    UnableAnswerCB, this);
}

// ================================================================================================
// 5. New-player screen 'uNEW'
// ================================================================================================
namespace
{
// The computer's user name is offered once a run.
bool offerSystemName = true;

void NamePopupDone(MWin*, char result, void* user)
{
  if (auto* cc = static_cast<UserNewCC*>(user))
    cc->AfterNamePopup(result == 1 ? 1 : 0);
}

// Reads the country when the button is drawn, so the flag follows a later choice. A negative
// number means an unknown country and draws none.
void CountryButtonFlag(MWinButton*, const _Dimension* rect, int, int, void* context)
{
  auto* cc = static_cast<UserNewCC*>(context);
  DebugAssert(cc != nullptr, ENG_FN, "No user data");
  if (cc && cc->countryNumber >= 0)
    CountryDrawFlagOnRightSideOfButton(cc->countryNumber, rect, 4);
}
}  // namespace

void UserNewCC::ShowName()
{
  if (MWinButton* b = Get(UserNewW::Name))
    b->SetText(name);
}

// Can run again while one player is being set up, for example after the country was chosen. Name,
// country and title are refreshed each time; the part after the started test runs once, until
// CreateUser clears the flag.
void UserNewCC::StartingCB(void*)
{
  if (window)
    window->SetEscapeButton(Get(UserNewW::Back));
  ShowName();
  // Takes the local country as the first suggestion but leaves a country already selected alone.
  if (!CountrySelectedCode[0])
    CopyName(CountrySelectedCode, CountryGetLocalCountryCode(), sizeof(CountrySelectedCode));
  countryNumber = CountryGetCountryNumFromCode(CountrySelectedCode, false);
  if (MWinButton* country = Get(UserNewW::Country))
  {
    country->SetText(countryNumber >= 0 ? CountryGetCountryNameFromNum(countryNumber) : "(Unknown Country)");
    country->SetExtraRenderCallback(CountryButtonFlag, 0, this);
  }
  CreateGraphics(Get(UserNewW::GameTitlePic));
  if (started)
    return;
  started = 1;
  if (offerSystemName)
  {
    // Cleared before the name is examined, so an unsuitable system name is not tried again either.
    offerSystemName = false;
    char system[USER_NAME_SIZE] = {};
    // UserCheckNameIsAcceptable returns the reason for a refusal, or null when the name is fine. A
    // name that belongs to an existing player is not offered.
    if (EngMiscGetDefaultUsersName(system, sizeof(system)) && system[0] && !UserCheckNameIsAcceptable(system) &&
        !UserNameClashes(system))
    {
      CopyName(name, system, sizeof(name));
      ShowName();
    }
  }
  // Without a usable system name the player is asked at once.
  if (!name[0])
    AskForName();
}

void UserNewCC::AskForName()
{
  if (!mwin)
    return;
  // The popup edits name directly, so the old one is kept aside. It comes back when the popup
  // cannot open or is cancelled.
  CopyName(nameCopy, name, sizeof(nameCopy));
  name[0] = 0;
  mwin->PopupGetTextSetOptions(MWIN_TEXTEDIT_ANY, 0, 0);
  if (!mwin->PopupGetText(Text("UserNew_EnterAPlayerName", "Enter name:"), nullptr, name, USER_NAME_SIZE,
                          NamePopupDone, this))
    CopyName(name, nameCopy, sizeof(name));
}

// A confirmed name is checked five ticks later by TickCB, not inside the popup's own callback,
// because the check may open a message popup itself.
void UserNewCC::AfterNamePopup(char confirmed)
{
  if (confirmed)
    checkCountdown = 5;
  else
    CopyName(name, nameCopy, sizeof(name));
  ShowName();
}

// A refused name, whether unacceptable or already taken, is cleared and its reason shown for two
// seconds.
void UserNewCC::CheckName()
{
  if (const char* reason = UserCheckNameIsAcceptable(name))
  {
    if (mwin)
      mwin->PopupMessageForTime(nullptr, reason, 2.0, 0);
    name[0] = 0;
  }
  else if (UserNameClashes(name))
  {
    if (mwin)
      mwin->PopupMessageForTime(nullptr, Text("UserNew_ThatPlayerAlreadyExists", "That player already exists"), 2.0,
                                0);
    name[0] = 0;
  }
  ShowName();
}

void UserNewCC::TickCB()
{
  if (checkCountdown <= 0)
    return;
  // Starting from 5, the fifth tick reaches 0 and runs the check once; after that the early return
  // applies.
  if (--checkCountdown == 0)
    CheckName();
}

char UserNewCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (button == Get(UserNewW::Name))
    AskForName();
  else if (button == Get(UserNewW::Country))
  {
    // No follow-up callback is registered: the choice comes back through CountrySelectedCode,
    // which StartingCB reads.
    CountrySetContinueCallback(nullptr, nullptr);
    GoTo(this, SCREEN_mCTY);
  }
  else if (button == Get(UserNewW::Continue))
    CreateUser(0);
  else if (button == Get(UserNewW::Back))
  {
    // The first start has no screen before this one: back is the players screen.
    if (MenuScreens* manager = MenuScreensOf(this))
      manager->GoToScreen(SCREEN_uUSR);
  }
  else
    return 0;
  return 1;
}

// Creates the profile and hands it to the game. With reset set it makes an existing player's
// profile again, so the test for a name clash is skipped. Returns 0 without a hand-over when the
// name is refused or creation fails.
char UserNewCC::CreateUser(char reset)
{
  // Checked again here because Continue can be pressed before the five-tick check of a new name
  // has run.
  if (const char* reason = UserCheckNameIsAcceptable(name))
  {
    if (mwin)
      mwin->PopupMessage(nullptr, reason);
    return 0;
  }
  // A new player never takes over another player's files (the file layer finds names regardless of
  // case); a reset makes the same player's profile again.
  if (!reset && UserNameClashes(name))
  {
    if (mwin)
      mwin->PopupMessage(nullptr, Text("UserNew_ThatPlayerAlreadyExists", "That player already exists"));
    return 0;
  }
  UserClass* user = MainUser(this);
  // Stays empty when the selected code belongs to no known country.
  char code[3] = {};
  if (CountryGetCountryNumFromCode(CountrySelectedCode, false) >= 0)
    CopyName(code, CountrySelectedCode, sizeof(code));
  if (!user || !user->CreateNewUser(name, code, 0, nullptr))
    return 0;
  if (!reset)
  {
    owner->GetUserSelectCC()->EndUserScreens();
    // The next visit of this screen (another new player) starts empty.
    name[0] = 0;
    started = 0;
  }
  // The first argument marks the profile as new, so AfterLoaded saves it before the hand-over. The
  // second passes the reset flag as keepOnScreen.
  user->AfterLoaded(1, reset);
  ClearPendingInput();
  return 1;
}

// The name must not point into this controller's own name buffer, as it is copied there. The
// caller passes a local copy.
void UserNewCC::ResetAndLoadUser(const char* resetName)
{
  if (!resetName || !*resetName)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  CopyName(name, resetName, sizeof(name));
  started = 1;
  ShowName();
  // Closes a popup that is still open before the profile is created.
  if (mwin)
    mwin->PopupCloseIfOn();
  CreateUser(1);
}

// ================================================================================================
// 6. Selection screen 'uSEL'
// ================================================================================================
namespace
{
int selectDeleteRow = -1;
// The panel popup works through the address of this pointer, so both live beyond the function that
// opens it.
int* selectDeleteRowP = &selectDeleteRow;

// Last step of deleting from the selection screen: Delete opens the panel, the panel's answer
// opens the question, and a Yes ends here.
void SelectDeleteConfirmed(MWin*, char result, void* user)
{
  auto* cc = static_cast<UserSelectCC*>(user);
  MenuScreens* manager = MenuScreensOf(cc);
  UserScreens* owner = manager ? cc->Owner() : nullptr;
  if (result != 1 || !owner)
    return;
  UserLoadCC* load = owner->GetUserLoadCC();
  load->DeletePlayer(cc->deleteRow, 0);
  // DeletePlayer refreshes only the load screen, so this screen has to rebuild its own list.
  if (manager->GetCurrentScreen() == SCREEN_uSEL)
    cc->StartingCB(nullptr);
}

void SelectDeletePanelDone(MWin* mwin, char result, void* user)
{
  auto* cc = static_cast<UserSelectCC*>(user);
  if (!cc || !mwin || !result)
    return;
  // Copied into the controller, so the row is still known when the question is answered.
  cc->deleteRow = selectDeleteRow;
  MenuScreens* manager = MenuScreensOf(cc);
  UserScreens* owner = manager ? cc->Owner() : nullptr;
  // The row is -1 when none was picked, and it must still lie within the current list.
  if (!owner || cc->deleteRow < 0 || cc->deleteRow >= int(owner->GetUserLoadCC()->GetPlayers().size()))
    return;
  mwin->PopupYesNo(Text("UserLoad_DeleteTitle", "Delete Player?"),
                   Text("UserLoad_Confirm", "Are you sure you want to delete this player?"), SelectDeleteConfirmed, cc);
}
}  // namespace

// Can be called more than once or before moving to another player screen, because SetupTitle loads
// the picture again when needed.
void UserSelectCC::EndUserScreens()
{
  // The flags picture stays: the start screen and the lists draw flags too. The title picture goes.
  TitleTexture().Destroy();
}

void UserSelectCC::StartingCB(void*)
{
  // Drops an automatic load that was pending from an earlier visit.
  autoLoadState = 0;
  UserLoadCC* load = owner->GetUserLoadCC();
  load->RebuildList();
  const auto& players = load->GetPlayers();
  const bool any = !players.empty();
  if (MWinButton* box = Get(UserSelectW::AlwaysLoad))
  {
    box->CheckboxSet(0, 0);
    EnableIf(box, any);
  }
  // Uses the load screen's list, the same vector that FillPlayerPanel's callbacks read later.
  FillPlayerPanel(Get(UserSelectW::Panel), &load->players, 8);
  ShowIf(Get(UserSelectW::Panel), any);
  ShowIf(Get(UserSelectW::Delete), any);
  ShowIf(Get(UserSelectW::New), true);
  ShowIf(Get(UserSelectW::Import), false);
  ShowIf(Get(UserSelectW::Device), false);
  CreateGraphics(Get(UserSelectW::TitlePic));
  UsersControlSetupLangButton(Get(UserSelectW::LangFlag));
  const bool last = UserIsLastUserLoadedOk(game, &alwaysLoad, lastCountry);
  // alwaysLoad and lastCountry are set only on success, so old values must not be used below.
  if (!last)
    return;
  const char* lastName = ResolutionGetSettings()->lastPlayerName;
  for (size_t i = 0; i < players.size(); ++i)
    if (strcmp(players[i].name, lastName) == 0)
      if (MWinButton* panel = Get(UserSelectW::Panel))
      {
        // Preselects the last player's row, found by an exact comparison of the names.
        panel->PanelSetPos(int(i), 0, 0);
        panel->PanelScrollToSelected();
      }
  // Hides the choices and shows the name being loaded, then lets TickCB do the work.
  if (alwaysLoad)
  {
    for (UserSelectW w : {UserSelectW::New, UserSelectW::Delete, UserSelectW::Panel})
      ShowIf(Get(w), false);
    EnableIf(Get(UserSelectW::AlwaysLoad), false);
    EnableIf(Get(UserSelectW::LangFlag), false);
    if (MWinButton* text = Get(UserSelectW::SelText))
    {
      // The translated text must contain exactly one %s for the name.
      char line[128];
      snprintf(line, sizeof line, Text("Users_LoadingPlayer", "Loading player %s..."), lastName);
      text->SetText(line);
    }
    autoLoadTime = EngMainGetTime() + 0.1;
    autoLoadState = 1;
    if (MWinButton* box = Get(UserSelectW::AlwaysLoad))
      box->CheckboxSet(1, 0);
  }
}

// Works in steps: state 0 is idle, state 1 waits 0.1 seconds after the start, state 2 waits
// another 0.25 and then loads. The load thus comes at least 0.35 seconds after StartingCB, when
// the message has had time to appear.
void UserSelectCC::TickCB()
{
  if (autoLoadState == 1 && EngMainGetTime() >= autoLoadTime)
  {
    autoLoadTime = EngMainGetTime() + 0.25;
    autoLoadState = 2;
  }
  else if (autoLoadState == 2 && EngMainGetTime() >= autoLoadTime)
  {
    UserClass* user = MainUser(this);
    char name[sizeof(ResolutionSettings::lastPlayerName)];  // whole, as UserIsLastUserLoadedOk takes it
    CopyName(name, ResolutionGetSettings()->lastPlayerName, sizeof(name));
    if (user && name[0] && user->LoadUser(name, 0, nullptr, nullptr, nullptr))
    {
      autoLoadState = 0;
      EndUserScreens();
      user->AfterLoaded(0, 0);
      ClearPendingInput();
    }
  }
}

// Loads the chosen row into the main profile. A failure gives just a message, without the reset
// and delete choices of the load screen.
void UserSelectCC::LoadEntry(int entry)
{
  const auto& players = owner->GetUserLoadCC()->GetPlayers();
  if (entry < 0 || entry >= int(players.size()))
    return;
  if (mwin)
    mwin->PopupFlashMessage(nullptr, Text("Common_Loading", "Loading..."));
  UserClass* user = MainUser(this);
  if (user && user->LoadUser(players[size_t(entry)].name, 0, nullptr, nullptr, nullptr))
  {
    MWinButton* box = Get(UserSelectW::AlwaysLoad);
    // Read before AfterLoaded hands control to the game. AlwaysLoadThisUser follows afterwards,
    // when the profile is in place.
    const char always = box ? box->CheckboxIsChecked() : 0;
    EndUserScreens();
    user->AfterLoaded(0, 0);
    if (always)
      user->AlwaysLoadThisUser(1);
    ClearPendingInput();
    return;
  }
  if (mwin)
    mwin->PopupMessage(Text("Common_Error", "Error"), "Unable to load user.");
}

// Panel, Delete, New and Exit each clear autoLoadState first, so a click there overrides a pending
// automatic load. The language button leaves it as it is.
char UserSelectCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (button == Get(UserSelectW::Panel))
  {
    autoLoadState = 0;
    LoadEntry(button->PanelGetPos());
  }
  else if (button == Get(UserSelectW::Delete))
  {
    autoLoadState = 0;
    // No row is chosen yet; SelectDeletePanelDone stops on -1.
    deleteRow = -1;
    selectDeleteRow = -1;
    const auto& players = owner->GetUserLoadCC()->GetPlayers();
    if (mwin)
      mwin->PopupPanel(Text("Users_DeleteSelect", "Select Player to Delete"), nullptr, int(players.size()), 8,
                       EngMainIsPortrait() ? 560.0f : 400.0f, 300.0f, PlayerRowText,
                       1, &selectDeleteRowP, nullptr, SelectDeletePanelDone, this);
  }
  else if (button == Get(UserSelectW::New))
  {
    autoLoadState = 0;
    if (MenuScreens* manager = MenuScreensOf(this))
      manager->GoToScreen(UserScreensGetNewPlayerScreen(), const_cast<char*>(""));
  }
  else if (button == Get(UserSelectW::Exit))
  {
    autoLoadState = 0;
    EndUserScreens();
    EngMiscCloseProgram();
  }
  else if (button == Get(UserSelectW::LangFlag))
    UsersControlLangCB(this);
  else
    return 0;
  return 1;
}

// ================================================================================================
// 7. UserScreens
// ================================================================================================
UserScreens::UserScreens(MenuScreens* screens_) : screens(screens_)
{
  // The controllers are owned here and reach one another through this object, as when the players
  // screen asks the load screen for its list.
  select = std::make_unique<UserSelectCC>(this, screens);
  users = std::make_unique<UsersCC>(this, screens);
  load = std::make_unique<UserLoadCC>(this, screens);
  fresh = std::make_unique<UserNewCC>(this, screens);
  country = std::make_unique<CountryCC>(screens);
  // The load screen's list is emptied whenever a profile is handed over.
  static UserLoadCC* listOwner = nullptr;
  // The hook is a plain function pointer, so its lambda cannot capture anything and finds the load
  // screen through this static variable.
  listOwner = load.get();
  UserSetAfterLoadedHook([] {
    if (listOwner)
      listOwner->ClearList();
  });
  // The sprites draw flags from the countries' picture; the first player's is the main profile's.
  static const SpritesCountryLink link = {
    [](const char* code, EngTexture** texture, float part[4]) {
      const int number = CountryGetCountryNumFromCode(code, false);
      // Evaluated in order: a known country, its cell in the picture, then the picture itself.
      // False means that there is no flag to draw, and the texture is left unset.
      if (number < 0 || !CountryGetFlagCell(number, part) || !CountryCreateGraphics())
        return false;
      *texture = CountryGetFlagsTexture();
      return true;
    },
    []() -> const char* {
      // Gives null until a player's record is loaded, so there may be no country yet.
      TUser* tuser = RunningPlayers().Records();
      return tuser && tuser->IsUserLoaded() ? tuser->GetCountryCode() : nullptr;
    }};
  // Receives the address of the link, which is static for that reason.
  SpritesSetCountryLink(&link);
}

UserScreens::~UserScreens()
{
  // The hook refers to the load screen, which is destroyed along with this object, so it has to be
  // removed first.
  UserSetAfterLoadedHook(nullptr);
}

// The menu gets plain pointers while ownership stays here, so this object must outlive the menu's
// use of the screens.
void UserScreens::Register()
{
  OptionsInstallLanguageChoice(UsersControlLangCB, UsersControlSetupLangButton);
  screens->AddScreen(SCREEN_uSEL, select.get());
  screens->AddScreen(SCREEN_uUSR, users.get());
  screens->AddScreen(SCREEN_uLOD, load.get());
  screens->AddScreen(SCREEN_uNEW, fresh.get());
  screens->AddScreen(SCREEN_mCTY, country.get());
}

// Goes through the same five controllers as Register. A new screen has to be added in the
// constructor, in Register and here.
void UserScreens::RemoveVars()
{
  select->RemoveVars();
  users->RemoveVars();
  load->RemoveVars();
  fresh->RemoveVars();
  country->RemoveVars();
}
