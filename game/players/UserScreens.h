// UserScreens.h - the player screens and the country screen: who is playing, before anything else.
//
//   'uUSR' players screen (UsersCC): continue as the last player, new player, load screen, exit.
//   'uLOD' load screen (UserLoadCC): the stored players with their flags; load, delete, and for a file
//          that cannot be loaded the choice to reset (a fresh profile of the same name) or delete it.
//   'uNEW' new-player screen (UserNewCC): the name (checked before it names any file) and the country.
//   'uSEL' selection screen (UserSelectCC): phones' and tablets' form of the players screen.
//   'mCTY' country screen (CountryCC): the list of countries with their flags.
// Every successful choice ends in UserClass::AfterLoaded, which hands the profile to the running game.
// UserScreens makes the five controllers and registers them with the screen manager. Main thread only.
#pragma once

#include "CountryCollectionController.h"
#include "User.h"
#include "UserLoadCollectionController.h"
#include "UserNewCollectionController.h"
#include "UserSelectCollectionController.h"
#include "UsersCollectionController.h"

#include <memory>
#include <vector>

class Game;
class MWin;
class MWinButton;
class MWinCollectionController;
class MenuScreens;
class UserScreens;

// One stored player of the lists: the profile file's name without ".usr" and its country code.
struct UserListEntry
{
  char name[USER_NAME_SIZE];  // a name that can name a player's files is never longer
  char country[3];
};

// The players of the players' folder: every "<name>.usr" (exact case) whose name can name a player's
// files and does not begin with "_ST_", sorted by name; the country of each comes from a probe load
// (a file that cannot be read keeps an empty country).
std::vector<UserListEntry> UserBuildPlayerList(Game* game);
// The last player of the start-up settings when its file can be read (its always-load byte and
// country into the outputs, each may be null); false when there is none.
bool UserIsLastUserLoadedOk(Game* game, char* outAlwaysLoad, char outCountry[3]);
// The first screen of a start: the new-player screen while there is no player, else the players screen.
EngUInt32 UserScreensFirstScreen();
// The player screens' backdrop (their render hook's first pass).
void UserScreensDrawBackdrop(MWin* mwin);
// The screen New goes to (the account selection screen, which offers an offline player too).
void UserScreensSetNewPlayerScreen(EngUInt32 screen);
EngUInt32 UserScreensGetNewPlayerScreen();
// The language popup of the player screens (opened from screen c; a choice is stored in the start-up
// settings and restarts the current screen), and the set-up of a language flag button: the current
// language's flag, hidden while the game has only one language. The options menu offers both too.
void UsersControlLangCB(MWinCollectionController* c);
void UsersControlSetupLangButton(MWinButton* flag);

// What the four player screens' controllers share: the owner that made them and the backdrop drawn in
// the first pass.
template <class Layout>
class UserScreenCC : public Layout
{
public:
  UserScreenCC(UserScreens* owner, MWinScreens* screens) : Layout(screens), owner(owner) {}
  void RenderCB(int pass) override
  {
    if (pass == 0)
      UserScreensDrawBackdrop(this->mwin);
  }
  UserScreens* Owner() const { return owner; }

protected:
  UserScreens* owner;
};

class UsersCC : public UserScreenCC<UsersCollectionController>
{
public:
  using UserScreenCC::UserScreenCC;
  void StartingCB(void* data) override;
  void TickCB() override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  void ContinueCB();

  double autoContinueTime = 0;
  char lastCountry[3] = {};
  char alwaysLoad = 0;
};

class UserLoadCC : public UserScreenCC<UserLoadCollectionController>
{
public:
  using UserScreenCC::UserScreenCC;
  void StartingCB(void* data) override;
  void TickCB() override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // Rebuilds the list from the players' folder.
  void RebuildList();
  void ClearList() { players.clear(); }
  const std::vector<UserListEntry>& GetPlayers() const { return players; }
  // Deletes the player of the list's entry (with reset only its ".usr" goes) and starts the screen again.
  void DeletePlayer(int entry, char reset);
  void LoadPlayer(int entry);

  std::vector<UserListEntry> players;
  int selected = -1;
  char resetName[USER_NAME_SIZE] = {};
};

class UserNewCC : public UserScreenCC<UserNewCollectionController>
{
public:
  using UserScreenCC::UserScreenCC;
  void StartingCB(void* data) override;
  void TickCB() override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // Opens the name popup.
  void AskForName();
  // The name popup's end: confirmed starts the check countdown, cancelled puts the old name back.
  void AfterNamePopup(char confirmed);
  // The countdown's end: a refused or taken name is explained for 2 seconds and cleared.
  void CheckName();
  // Creates, saves and hands over the player; with reset the profile is saved and the screen stays.
  char CreateUser(char reset);
  void ResetAndLoadUser(const char* name);
  void ShowName();

  char name[USER_NAME_SIZE + 1] = {};
  char nameCopy[USER_NAME_SIZE + 1] = {};
  char started = 0;
  int countryNumber = -1;
  int checkCountdown = 0;
};

class UserSelectCC : public UserScreenCC<UserSelectCollectionController>
{
public:
  using UserScreenCC::UserScreenCC;
  void StartingCB(void* data) override;
  void TickCB() override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // Leaves the player screens: their list and graphics go.
  void EndUserScreens();

  char autoLoadState = 0;  // 0 none, 1 waiting, 2 loading
  double autoLoadTime = 0;
  int deleteRow = -1;
  char lastCountry[3] = {};
  char alwaysLoad = 0;

private:
  void LoadEntry(int entry);
};

class CountryCC : public CountryCollectionController
{
public:
  explicit CountryCC(MWinScreens* screens) : CountryCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int pass) override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // Stores the selected country's code and continues (the callback, or back to the opener).
  void ContinueCB();
  // Shown instead of the standard note (empty: the note is disabled; null: the standard note).
  const char* noteText = nullptr;

private:
  char firstEntry = 1;
  float remembered[4][2] = {};  // y and height of Title, Country, Note and Continue
};

class UserScreens
{
public:
  explicit UserScreens(MenuScreens* screens);
  ~UserScreens();
  UserScreens(const UserScreens&) = delete;
  UserScreens& operator=(const UserScreens&) = delete;

  // Registers 'uUSR', 'uLOD', 'uNEW', 'uSEL' and 'mCTY' with the manager.
  void Register();
  // Clears the five controllers' widget pointers (their collections go with the screen).
  void RemoveVars();
  MenuScreens* GetScreens() const { return screens; }
  UsersCC* GetUsersCC() const { return users.get(); }
  UserLoadCC* GetUserLoadCC() const { return load.get(); }
  UserNewCC* GetUserNewCC() const { return fresh.get(); }
  UserSelectCC* GetUserSelectCC() const { return select.get(); }
  CountryCC* GetCountryCC() const { return country.get(); }

private:
  MenuScreens* screens;
  std::unique_ptr<UserSelectCC> select;
  std::unique_ptr<UsersCC> users;
  std::unique_ptr<UserLoadCC> load;
  std::unique_ptr<UserNewCC> fresh;
  std::unique_ptr<CountryCC> country;
};

