// AccountScreens.h - the behaviour of the seven online-account screens (layouts in AccountLayouts.h):
//   'aNSL' AccNewSelCC     choosing how to connect a player: own account, Facebook, Google, offline;
//   'aLGN' AccLoginCC      signing in with a user name or e-mail and a password;
//   'aFBK' AccFacebookCC   signing in through Facebook in the browser window;
//   'aGOG' AccGoogleCC     signing in through Google in the browser window;
//   'aARG' AccRegCC        registering a new account, or (entered with ACCOUNT_SCREENS_CHANGE) editing it;
//   'aPRO' AccProfileCC    the account's details, level and recent games;
//   'aRNK' AccRankingsCC   the online rankings.
//
// The screen manager makes and registers the seven controllers (ZorvikScreens rows). A screen is entered with a
// text: the player screens give 'aNSL' the name of the player to connect (empty for a new player),
// the screens hand it on; the registration screen takes ACCOUNT_SCREENS_CHANGE for its edit mode and the
// sign-in screen an e-mail to prefill (or AccountScreensSignInAgain's text). AccountScreensGoTo changes screen with such a text.
//
// A successful sign-in or registration creates (or updates) the local player, gives it the account and
// hands over to the game's after-load step. The sign-in and the registration with a password (with
// the account's details and avatar, or the new account's photo, after them), the registration form's
// checks of the e-mail and the name, the edit mode's changes (photo, country, e-mail, name), the
// profile's refresh of the account's details and the provider set-up's checks of a new account's name
// are asked on the account layer's thread while the frames go on (each screen's TickCB reads the
// answer; leaving the screen drops it); the other web requests block on the main thread until answered
// or timed out (AccountWeb.h), after a flash popup telling the player what is happening. Passwords
// follow the game's one rule (Account_IsPasswordValid, at least ACCOUNT_SCREENS_PASSWORD_MIN long) on
// both the sign-in and registration screens; no password or token is ever logged.
#pragma once

#include "AccountLayouts.h"
#include "AccountWeb.h"
#include "EngTypes.h"
#include "EngPictureChooser.h"
#include "EngTexture.h"
#include "ZorvikScreenIds.h"

#include <memory>
#include <string>
#include <vector>

class Account;
class Facebook;
class GPlus;
class ProviderLogin;
class Game;
class MWin;
class MWinScreens;
struct _AccountRating;

constexpr const char* ACCOUNT_SCREENS_CHANGE = "_^_Change_#_";
// The sign-in offered again to an account whose sign-in has ended: the sign-in screen with the account's
// name filling both the player's name and the name to sign in with, the password asked for at once.
// Signed in, the player goes on with then(mwin) (null: none), after the start screen the sign-in leads
// to: the road they were on when the offer came (the main menu's Network Game), not a stop on the way.
// Leaving the screen without signing in forgets then.
void AccountScreensSignInAgain(MWinScreens* screens, const char* accountName, void (*then)(MWin* mwin));
// The shortest password and name the screens take: the game's one rule (EngAccountRules.h).
constexpr int ACCOUNT_SCREENS_PASSWORD_MIN = int(ENG_ACCOUNT_PASSWORD_MIN);
constexpr int ACCOUNT_SCREENS_NAME_MIN = int(ENG_ACCOUNT_NAME_MIN);
constexpr int ACCOUNT_PLAYER_NAME_SIZE = int(ENG_ACCOUNT_NAME_MAX) + 1;  // a name and its terminator

// The account screens' controllers, made by the screen manager (ZorvikScreens rows), each known here
// by its screen from its construction to its destruction. Whether an identifier is an account screen:
// ZorvikScreensIsAccountScreen.
void AccountScreensRememberController(EngUInt32 id, MWinCollectionController* controller);
void AccountScreensForgetController(MWinCollectionController* controller);
// The controller of an account screen (null for another identifier, or none made).
MWinCollectionController* AccountScreensGetController(EngUInt32 id);
// Graphics objects: the registration screen's photo texture goes before the device's objects are
// released and comes back after they were made again (when the registration screen is current).
void AccountScreensDestroyGraphics();

void AccountScreensCreateGraphics(EngUInt32 currentScreen);
// Changes to an account screen handing it text (null: none).
void AccountScreensGoTo(MWinScreens* screens, EngUInt32 id, const char* text);
// Leaves the account screens for the player screens (when registered), else goes back.
void AccountScreensLeave(MWinScreens* screens);

// ---- Checks the screens make (a failure shows the message for 2 seconds when mwin is given) ------
// Null when acceptable, else the player-facing reason.
const char* AccountScreensCheckNameOrEmail(const char* text);
const char* AccountScreensCheckPassword(const char* password);

// ---- Signing in ---------------------------------------------------------------------------------
// Completes a sign-in into the local player once the account's details request (AccountDetailsRequest,
// its avatar downloaded to a file of its own) is Done: fetches the provider's picture when the account
// has no avatar, creates or updates the player and hands it to the game. details null: as failed ones.
// False (told to the player) on failure.
bool AccLoginCC_LoginWithDetails(Game* game, MWin* mwin, const char* playerName, _AccountType type, const char* extraId,
                                 const char* pictureSource, int status, AccountDetailsRequest* details);

// Results handed to the finish callback of the provider set-up.
enum _AccountSetupResult
{
  ACCOUNT_SETUP_CANCELLED = 0,      // or failed; nothing changed
  ACCOUNT_SETUP_DONE = 1,           // signed in or registered, the player set up
  ACCOUNT_SETUP_NO_PLAYER = 2,      // registered, the player not set up
  ACCOUNT_SETUP_SIGN_IN_FAILED = 3, // the account exists, signing in to it failed
};
typedef void (*AccountSetupFinished)(char result, void* user);

// Turns a provider identity into an account of the service and a local player: signs in when the
// identity is known, or registers a new account (asking the player for another user name when the
// provider's cannot be used), its requests going on as AccLoginCC_TickProviderSetup is ticked. providerToken is what the provider issued at its sign-in: the service
// checks it with the provider, so the extra id alone signs nobody in. An identity whose e-mail belongs
// to one of the service's own accounts is not attached to it (that would need the account's password):
// the player is told to sign in with the account's name and password. Always ends with one call of
// finished, possibly after popups.
void AccLoginCC_SetupAccountFromProvider(_AccountType type, Game* game, MWin* mwin, const char* playerName,
                                         const char* userName, const char* email, const char* extraId,
                                         const char* providerToken, GPlus* gplus, AccountSetupFinished finished,
                                         void* user);

// The provider set-up's requests to the service (the sign-in with the provider's word, the checks of a
// new account's e-mail and name, the registration, the account's details) go on while the frames do:
// the provider screens tick them (each answer moves the set-up on); true while one is with the service
// and at the tick that read an answer (the set-up may have gone on to its end and left the screen: the
// caller does no more).
bool AccLoginCC_TickProviderSetup();
// Drops the set-up started with user (the finish callback's) while a request is with the service, the
// request and its answer, without a call of finished (the screen that started it is left).
void AccLoginCC_DropProviderSetup(void* user);

// ---- Screens ------------------------------------------------------------------------------------
// An account screen's controller on its layout, known here by its screen (AccountScreensGetController)
// from its construction to its destruction.
template <class Layout>
class AccScreenCC : public Layout
{
public:
  AccScreenCC(MWinScreens* screens, EngUInt32 id) : Layout(screens) { AccountScreensRememberController(id, this); }
  ~AccScreenCC() override { AccountScreensForgetController(this); }
};

class AccNewSelCC : public AccScreenCC<AccNewSelCollectionController>
{
public:
  explicit AccNewSelCC(MWinScreens* screens) : AccScreenCC(screens, SCREEN_aNSL) {}
  ZORVIK_LAYOUT_SLOTS
  const char* GetPlayerName() const { return playerName; }

private:
  char playerName[ACCOUNT_PLAYER_NAME_SIZE] = "";
};

class AccLoginCC : public AccScreenCC<AccLoginCollectionController>
{
public:
  explicit AccLoginCC(MWinScreens* screens) : AccScreenCC(screens, SCREEN_aLGN) {}
  ZORVIK_LAYOUT_SLOTS
  unsigned GetStep() const { return step; }
  void UpdateVisibility();
  // The Sign in button's work: starts the sign-in, which goes on in TickCB; false when refused at once.
  bool SignIn();
  // A sign-in is with the service, its password or the account's details and avatar after it (the
  // button shows it and takes no press).
  bool IsSigningIn() const { return signingIn != nullptr || fetchingDetails != nullptr; }
  void RemoveVars() override;

private:
  void ShowSigningIn(bool on);
  void SignInAnswered();
  void DetailsAnswered();

  std::shared_ptr<AccountPasswordRequest> signingIn;
  std::shared_ptr<AccountDetailsRequest> fetchingDetails;  // after the password was accepted
  bool detailsFlashed = false;  // "Connecting (3/3)" shown once the details came
  int signInStatus = 0;         // the account's status digit from the sign-in's answer
  unsigned step = 0;
  char playerName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  char nameOrEmail[ACCOUNT_EMAIL_MAX] = "";
  char password[30] = "";
  void (*afterSignIn)(MWin* mwin) = nullptr;  // where a sign-in offered again goes on (AccountScreensSignInAgain)
};

// The two provider screens share their step machine.
class AccProviderScreen
{
public:
  virtual ~AccProviderScreen() = default;
  int GetStep() const { return step; }

protected:
  void Start(void* data, MWinButton* title, MWinButton* status, MWinButton* back);
  void Tick(MWinScreens* screens, MWinButton* status);
  void WriteStatus(MWinButton* status);
  void Reset();
  void AfterSetup(char result, MWinScreens* screens, MWinButton* status, MWin* mwin);
  // Provider specifics.
  virtual const char* ProviderName() const = 0;
  virtual _AccountType Type() const = 0;
  virtual ProviderLogin* Provider() = 0;
  // Starts the provider's sign-in, which calls DetailsArrived through the screen's callback.
  virtual bool StartProvider() = 0;
  virtual void SetupAccount() = 0;
  void DetailsArrived();

  char playerName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  int step = 0;
  std::string extraId, userName, email;
  bool waitingForPopup = false;
};

// A provider screen's controller: the step machine on a layout with a title picture, a status line and
// Back ('aFBK', 'aGOG').
template <class Layout>
class AccProviderCC : public AccScreenCC<Layout>, public AccProviderScreen
{
public:
  using AccScreenCC<Layout>::AccScreenCC;
  // A set-up still waiting for the service goes with the screen (the game ends).
  ~AccProviderCC() override { AccLoginCC_DropProviderSetup(Self()); }
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int pass) override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  void RemoveVars() override;
  // The provider's callback once the player's details are read.
  static void DetailsArrivedCB(void* self);
  // The account set-up's finish callback.
  static void AfterSetupAccountCB(char result, void* self);

protected:
  // What the two callbacks above are handed.
  void* Self() { return this; }
};

class AccFacebookCC : public AccProviderCC<AccFacebookCollectionController>
{
public:
  explicit AccFacebookCC(MWinScreens* screens);
  ~AccFacebookCC() override;
  Facebook* GetFacebook() { return facebook.get(); }
  // Tests sign in through a scripted browser.
  void SetFacebook(std::unique_ptr<Facebook> replacement);

protected:
  const char* ProviderName() const override { return "Facebook"; }
  _AccountType Type() const override { return ACCOUNT_TYPE_FACEBOOK; }
  ProviderLogin* Provider() override;
  bool StartProvider() override;
  void SetupAccount() override;

private:
  std::unique_ptr<Facebook> facebook;
};

class AccGoogleCC : public AccProviderCC<AccGoogleCollectionController>
{
public:
  explicit AccGoogleCC(MWinScreens* screens);
  ~AccGoogleCC() override;
  GPlus* GetGPlus() { return gplus.get(); }
  void SetGPlus(std::unique_ptr<GPlus> replacement);

protected:
  const char* ProviderName() const override { return "Google"; }
  _AccountType Type() const override { return ACCOUNT_TYPE_GOOGLE; }
  ProviderLogin* Provider() override;
  bool StartProvider() override;
  void SetupAccount() override;

private:
  std::unique_ptr<GPlus> gplus;
};

class AccRegCC : public AccScreenCC<AccRegCollectionController>
{
public:
  explicit AccRegCC(MWinScreens* screens) : AccScreenCC(screens, SCREEN_aARG) {}
  ZORVIK_LAYOUT_SLOTS
  void UpdateVisibility();
  // Register (Create outside the edit mode): starts the registration, which goes on in TickCB; false
  // when refused at once.
  bool Register();
  // A registration is with the service, or the new account's photo after it (the button shows it and
  // takes no press).
  bool IsRegistering() const { return registering != nullptr || (uploading != nullptr && !updateMode); }
  // Edit mode: a change (the photo, the country, the e-mail, the name) is with the service (the Update
  // button shows it, the form takes no press).
  bool IsChanging() const { return changing != nullptr || (uploading != nullptr && updateMode); }
  // The e-mail or the user name just finished is being checked at the service (that field takes no
  // typing, the form no press, until the answer).
  bool IsChecking() const { return checking != nullptr; }
  void RemoveVars() override;
  // Edit mode: sends what changed (checkOnly: only tells whether something would change).
  bool ChangeCB(char checkOnly);
  bool Change2CB(char checkOnly);
  void LoadPhotoTexture();
  void DestroyPhotoTexture();
  // The photo to upload (tests and the picture chooser).
  void SetPhotoPath(const char* path);
  unsigned GetStep() const { return step; }
  bool IsUpdateMode() const { return updateMode; }
  static void AfterEmailInUsePopupCB(MWin* mwin, char result, void* self);

private:
  void ShowRegistering(bool on);
  bool Registered();
  void PhotoUploaded();
  // Edit mode: the form while a change is with the service, and the answers (TickCB).
  void ShowChanging(bool on);
  void PhotoChanged();
  void Changed();

  // What a change under way (changing) asks.
  enum class Change
  {
    Country,
    Email,
    Name
  };

  std::shared_ptr<AccountPasswordRequest> registering;
  std::shared_ptr<AccountAvatarUpload> uploading;  // the new account's photo, or (edit mode) the new photo
  std::shared_ptr<AccountChangeRequest> changing;  // edit mode
  Change changingWhat = Change::Country;
  std::string changingCountry;                     // the country code asked for
  std::vector<AccRegW> disabledForChange;          // the controls ShowChanging turned off
  std::shared_ptr<AccountAvailabilityCheck> checking;  // the e-mail (step 3) or the name (step 6)
  std::string registeringCountry;
  // Start the field's check: the local rules, then the service's answer in TickCB; false when refused
  // at once.
  bool CheckEmail(bool quiet);
  bool CheckUserName();
  bool EmailChecked(char free);
  bool UserNameChecked(char free);
  void ShowChecking(AccRegW field, bool on);
  void Leave();
  void ChangeEmail();
  void ChangeUserName();
  const char* ChosenCountryCode();

  unsigned step = 0;
  bool updateMode = false;
  char playerName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  char userName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  char newUserName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  char password[30] = "";
  char email[ACCOUNT_EMAIL_MAX] = "";
  char newEmail[ACCOUNT_EMAIL_MAX] = "";
  int pictureStep = 0;
  std::string photoPath;
  std::unique_ptr<EngPictureChooser> chooser;
  std::unique_ptr<EngTexture> photoTexture;
  int blendType = 0;
  int countryPos = 0;

  friend void AccRegCC_EmailEntered(MWin*, char, void*);
  friend void AccRegCC_UserNameEntered(MWin*, char, void*);
  friend void AccRegCC_UserNameWarned(MWin*, char, void*);
};

class AccProfileCC : public AccScreenCC<AccProfileCollectionController>
{
public:
  explicit AccProfileCC(MWinScreens* screens) : AccScreenCC(screens, SCREEN_aPRO) {}
  ZORVIK_LAYOUT_SLOTS
  void Refresh();
  // The account's details are being refreshed from the service (Verify shows it; Verify, Change and
  // Disconnect take no press until the answer).
  bool IsRefreshing() const { return refreshing != nullptr; }
  void RemoveVars() override;
  // The cells of the three tables (tests read them).
  const char* InfoCell(int row, int column);
  const char* LevelCell(int row, int column);
  const char* GameCell(int row, int column);
  const _ColourRGBA* LevelColour(int row, int column);
  // Date text of a game ("YYYY-MM-DD") as shown: day/month (month/day with the US order), the year
  // modulo 1000 added outside the current year.
  static std::string FormatDate(const char* stored, int thisYear, bool usOrder);
  // The e-mail as the layout shows it (cut in the phone and tablet layouts).
  static std::string EmailForLayout(const char* email, int layout);
  void SetThisYear(int year) { thisYear = year; }

private:
  Account* TheAccount();
  // Starts the refresh on the account layer's thread (TickCB reads the answer).
  void StartRefresh();
  std::shared_ptr<AccountDetailsRequest> refreshing;
  std::shared_ptr<AccountChangeRequest> addingProduct;  // the program registered with the account, at entry
  _AccountRating* rating = nullptr;
  char cell[128] = "";
  std::string emailShown;
  int thisYear = 0;
  bool usOrder = false;
};

// One row of the rankings.
struct AccRankingsRow
{
  int position;  // from 0
  char name[21];
  unsigned short ranking;
  unsigned played, won, lost;
};

struct AccRankingsTable
{
  double requested = 0;  // engine time of the last request, 0 = never
  std::vector<AccRankingsRow> rows;
  int first = 0;
  int own = -1;
  void Clear()
  {
    rows.clear();
    first = 0;
    own = -1;
  }
};

class AccRankingsCC : public AccScreenCC<AccRankingsCollectionController>
{
public:
  explicit AccRankingsCC(MWinScreens* screens) : AccScreenCC(screens, SCREEN_aRNK) {}
  ZORVIK_LAYOUT_SLOTS
  // Fetches the current kind's table; false on failure (logged).
  bool GetRankings();
  // Reads a decoded reply into the current kind's table.
  bool ReadReply(const char* jsonText);
  void SetChangedCB(int kind);
  void RefreshTable();
  void Sort();
  int GetKind() const { return kind; }
  AccRankingsTable& Table(int k) { return tables[k & 1]; }
  const char* Cell(int row, int column);
  const _ColourRGBA* RowColour(int row);

private:
  signed char kind = 0;
  AccRankingsTable tables[2];
  char cell[64] = "";
  _ColourRGBA colour = {1, 1, 1, 1};
};

// Sorting the rankings: column 0 position, 1 name, 2 played, 3 won, 4 lost, 5 ranking; direction 0 is
// each column's natural order (positions from the top, names from A, numbers from the largest).
bool AccRankingsLess(const AccRankingsRow& a, const AccRankingsRow& b, int column, int direction);
// The colour of a row at position p with the player's own position (-1 unknown).
_ColourRGBA AccRankingsRowColour(int position, int own);
