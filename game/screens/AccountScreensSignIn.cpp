// AccountScreensSignIn.cpp - the provider choice, the sign-in screen, the Facebook and Google screens,
// and the steps that turn a sign-in into a local player (see AccountScreens.h).
#include "AccountScreens.h"

#include "Account.h"
#include "AccountPopupsMWin.h"
#include "AccountScreensShared.h"
#include "Countries.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngWindow.h"
#include "FacebookLogin.h"
#include "GoogleLogin.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "PlayersScene.h"
#include "User.h"
#include "ZorvikScreenIds.h"
#include "MenuScreens.h"

#include <cstring>
#include <string>
#include <utility>

// ================================================================================================
// Shared helpers
// ================================================================================================
namespace
{

// The text handed to the next account screen entered by AccountScreensGoTo.
std::string g_entryText;
std::string g_lastMessage;
}  // namespace

namespace
{
struct Remembered
{
  EngUInt32 id;
  MWinCollectionController* controller;
};
Remembered g_controllers[7] = {};
}  // namespace

void AccountScreensRememberController(EngUInt32 id, MWinCollectionController* controller)
{
  for (Remembered& r : g_controllers)
    if (r.id == id || !r.controller)
    {
      r = {id, controller};
      return;
    }
  DebugErrorCode(ENG_FN, IERR);
}

MWinCollectionController* AccountScreensGetController(EngUInt32 id)
{
  for (const Remembered& r : g_controllers)
    if (r.id == id && r.controller)
      return r.controller;
  return nullptr;
}

void AccountScreensForgetController(MWinCollectionController* controller)
{
  for (Remembered& r : g_controllers)
    if (r.controller == controller)
      r.controller = nullptr;
}

void AccountScreensDestroyGraphics()
{
  if (auto* reg = dynamic_cast<AccRegCC*>(AccountScreensGetController(SCREEN_aARG)))
    reg->DestroyPhotoTexture();
}

void AccountScreensCreateGraphics(EngUInt32 currentScreen)
{
  if (currentScreen != SCREEN_aARG)
    return;
  if (auto* reg = dynamic_cast<AccRegCC*>(AccountScreensGetController(SCREEN_aARG)))
    reg->LoadPhotoTexture();
}


const char* AccountScreensTakeEntryText(void* data) { return static_cast<const char*>(data); }

void AccountScreensBindEdit(MWinButton* edit, char* text, int size, AccountEditKind kind)
{
  if (!edit)
    return;
  edit->TextEditRegisterCharVariable(text, size);
  if (kind == AccountEditKind::Email)
    edit->TextEditSetInputKind(MWIN_TEXTEDIT_NO_SPACES);
  else if (kind == AccountEditKind::Name)
    edit->TextEditSetAutoCapitals();
  else
    edit->TextEditSetPassword();
  edit->TextEditSetReportChanges();
}

void AccountScreensGoTo(MWinScreens* screens, EngUInt32 id, const char* text)
{
  if (!screens)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The text outlives the change of screen: the screen entered copies it.
  g_entryText = text ? text : "";
  void* data = text ? static_cast<void*>(g_entryText.data()) : nullptr;
  if (MenuScreens* z = dynamic_cast<MenuScreens*>(screens))
    z->GoToScreen(id, data);
  else
    screens->GotoScreen(id, data);
}

void AccountScreensGoBack(MWinScreens* screens)
{
  if (MenuScreens* z = dynamic_cast<MenuScreens*>(screens))
    z->GoBack();
  else if (screens)
    screens->GoBack();
}

Account* AccountScreensAccountOf(Game* game)
{
  UserClass* user = PlayersOf(game).User();
  return user ? user->GetAccount() : nullptr;
}

void AccountScreensLeave(MWinScreens* screens)
{
  if (!screens)
    return;
  const EngUInt32 before = screens->GetCurrentScreen();
  AccountScreensGoTo(screens, SCREEN_uUSR, nullptr);
  // Without the player screens the account screens go back where they came from.
  if (screens->GetCurrentScreen() == before)
    AccountScreensGoBack(screens);
}

namespace
{
// The heading over the provider choice and the provider screens (the picture box of the layout).
void SetHeading(MWinButton* title, const char* text)
{
  if (!title)
    return;
  title->SetText(text);
  title->SetTextColour(1, 1, 1, 0.85f);
  title->SetTextScale(1.3f, 1.3f);
}

// Leaving to the player screens: back when no player is named and one is loaded, else the player list.
void LeaveToPlayers(MWinScreens* screens, Game* game, const char* playerName)
{
  UserClass* user = PlayersOf(game).User();
  if ((!playerName || !*playerName) && user && user->IsLoaded())
    AccountScreensGoBack(screens);
  else
    AccountScreensLeave(screens);
}
}  // namespace

const char* AccountScreensLastMessage() { return g_lastMessage.c_str(); }
void AccountScreensClearLastMessage() { g_lastMessage.clear(); }

void AccountScreensTell(MWin* mwin, const char* title, const char* text, double seconds, bool error)
{
  g_lastMessage = text ? text : "";
  DebugInfoFn(ENG_FN, "%s", g_lastMessage.c_str());
  if (!mwin || !mwin->IsOn())
    return;
  mwin->PopupCloseIfOn();
  if (error)
    mwin->PopupSetNextAsError();
  if (title)
    mwin->PopupMessage(title, text);
  else
    mwin->PopupMessageNoTitle(text);
  if (seconds > 0)
    mwin->PopupSetAutoClose(seconds);
}

void AccountScreensFlash(MWin* mwin, const char* text)
{
  if (mwin && mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupFlashMessage(nullptr, text);
}

bool AccountScreensPopupShown(MWin* mwin) { return mwin && mwin->IsPopupOn(); }

// ================================================================================================
// Checks
// ================================================================================================
const char* AccountScreensCheckNameOrEmail(const char* text)
{
  if (!text)
    text = "";
  if (strchr(text, '@'))
    return Account_IsEmailValid(text) ? nullptr : "The email entered is not valid.";
  if (!Account_IsUserNameValid(text))
    return "Invalid username.";
  if (strlen(text) < size_t(ACCOUNT_SCREENS_NAME_MIN))
    return "Username is too short.";
  return nullptr;
}

const char* AccountScreensCheckPassword(const char* password)
{
  if (!password)
    password = "";
  // The one password rule of the game, the same the account requests apply.
  if (!Account_IsPasswordValid(password))
    return "Invalid password.";
  if (strlen(password) < size_t(ACCOUNT_SCREENS_PASSWORD_MIN))
    return "Password too short.";
  return nullptr;
}

// ================================================================================================
// The local player of an account
// ================================================================================================
namespace
{
// The local player of an account, through the players' own step; an avatar that came with the account
// (ext not empty, the file beside the player's files) becomes the account's avatar.
char SetupPlayer(Game* game, const char* userName, const char* playerName, _AccountType type, const char* extraId,
                 const char* email, const char* countryCode, const char* picturePath, const char* avatarExt,
                 char verified)
{
  const char* country = countryCode && strlen(countryCode) == 2 ? countryCode : "??";
  if (!UserCreateOrUpdateUserFromNetworkAccount(game, userName, playerName, char(type), nullptr, extraId ? extraId : "",
                                                email, country, picturePath, verified))
    return 0;
  UserClass* user = PlayersOf(game).User();
  Account* account = user ? user->GetAccount() : nullptr;
  if (account && avatarExt && *avatarExt && picturePath && EngFileExists(picturePath, 0))
  {
    std::string target = Account_GetUsersFolder() + "/" + user->GetNameForFiles(0) + "." + avatarExt;
    if (target == picturePath || EngFileCopyFile(picturePath, target.c_str(), 0))
    {
      account->UpdateAvatar(avatarExt);
      user->Save(0);
    }
  }
  return 1;
}

// The end of a sign-in, the account's details read (picture: the downloaded picture, empty when none):
// the player set up and handed to the game. False (told to the player) when it could not be.
bool SetUpSignedInPlayer(Game* game, MWin* mwin, const char* playerName, _AccountType type, const char* extraId,
                         const char* userName, const char* email, const char* country, const char* avatarExt,
                         const std::string& picture, int status)
{
  const char ok = SetupPlayer(game, userName, playerName, type, extraId, email, country,
                              picture.empty() ? nullptr : picture.c_str(), picture.empty() ? "" : avatarExt, char(status));
  if (!ok)
    AccountScreensTell(mwin, nullptr, "You signed in ok, but your player could not be setup.", 0, true);
  return ok;
}
}  // namespace

// ================================================================================================
// Provider choice 'aNSL'
// ================================================================================================
void AccNewSelCC::StartingCB(void* data)
{
  if (const char* text = AccountScreensTakeEntryText(data))
  {
    EngSafeStrcpy(playerName, text, sizeof(playerName));
    if (*text)
      DebugInfoFn(ENG_FN, "Connecting [%s].", playerName);
  }
  SetHeading(Get(W::TitlePic), "Online Account");
  if (MWinButton* b = Get(W::LoginFacebook))
  {
    b->SetColourMultiplier(0.349342f, 0.526974f, 0.9f, 1);
    b->SetTextColour(1, 1, 1, 0.7f);
  }
  if (MWinButton* b = Get(W::LoginGoogle))
  {
    b->SetColourMultiplier(1, 0.091549f, 0.225822f, 1);
    b->SetTextColour(1, 1, 1, 0.7f);
  }
  if (MWinButton* b = Get(W::Back))
    b->SetEscapeButtonForParentWindow();
  MWinButton* google = Get(W::LoginGoogle);
  if (google && google->IsEnabled())
  {
    google->Disable();
    google->Hide();
    MWinButton* group[] = {Get(W::Create), Get(W::Login), Get(W::LoginFacebook), Get(W::CreateLocal), nullptr};
    if (group[0] && group[1] && group[2] && group[3])
      group[0]->GetWindow()->SpaceGroupOfButtons(group, 0, 1);
    else
      DebugErrorCode(ENG_FN, IERR);
  }
  if (MWinButton* apple = Get(W::LoginApple))
  {
    apple->Disable();
    apple->Hide();
  }
  if (playerName[0])
    if (MWinButton* b = Get(W::CreateLocal))
      b->Disable();
}

void AccNewSelCC::TickCB() {}
void AccNewSelCC::RenderCB(int) {}

char AccNewSelCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  struct Route
  {
    AccNewSelW button;
    EngUInt32 screen;
  };
  const Route routes[] = {{W::Create, SCREEN_aARG},
                          {W::Login, SCREEN_aLGN},
                          {W::LoginFacebook, SCREEN_aFBK},
                          {W::LoginGoogle, SCREEN_aGOG}};
  for (const Route& r : routes)
    if (button == Get(r.button))
    {
      AccountScreensGoTo(screens, r.screen, playerName);
      return 1;
    }
  if (button == Get(W::CreateLocal))
  {
    AccountScreensGoTo(screens, SCREEN_uNEW, nullptr);
    return 1;
  }
  if (button == Get(W::Back) || (button && button->IsHideButtonOfParentWindow()))
  {
    LeaveToPlayers(screens, game, playerName);
    return 1;
  }
  return 0;
}

// ================================================================================================
// Sign-in screen 'aLGN'
// ================================================================================================
namespace
{
constexpr const char kSignInAgain[] = "_^_Again_#_";
// Handed from AccountScreensSignInAgain to the sign-in screen it enters.
void (*g_afterSignInAgain)(MWin* mwin) = nullptr;
}  // namespace

void AccountScreensSignInAgain(MWinScreens* screens, const char* accountName, void (*then)(MWin* mwin))
{
  g_afterSignInAgain = then;
  AccountScreensGoTo(screens, SCREEN_aLGN, (std::string(kSignInAgain) + (accountName ? accountName : "")).c_str());
  g_afterSignInAgain = nullptr;
}

void AccLoginCC::StartingCB(void* data)
{
  bool again = false;
  if (const char* text = AccountScreensTakeEntryText(data))
  {
    // Entered afresh (a screen made again keeps where its sign-in goes on).
    afterSignIn = g_afterSignInAgain;
    if (strncmp(text, kSignInAgain, sizeof kSignInAgain - 1) == 0)
    {
      again = text[sizeof kSignInAgain - 1] != 0;
      EngSafeStrcpy(playerName, text + sizeof kSignInAgain - 1, sizeof(playerName));
      EngSafeStrcpy(nameOrEmail, text + sizeof kSignInAgain - 1, sizeof(nameOrEmail));
    }
    else if (*text && Account_IsEmailValid(text))
      EngSafeStrcpy(nameOrEmail, text, sizeof(nameOrEmail));
    else if (*text)
      EngSafeStrcpy(playerName, text, sizeof(playerName));
  }
  AccountScreensBindEdit(Get(W::NameOrEmail), nameOrEmail, sizeof(nameOrEmail), AccountEditKind::Name);
  AccountScreensBindEdit(Get(W::Password), password, sizeof(password), AccountEditKind::Password);
  step = 0;
  UpdateVisibility();
  if (!nameOrEmail[0])
    step = 1;
  else if (again)
    step = 4;  // the name is known: straight to the password
}

void AccLoginCC::UpdateVisibility()
{
  // The edits' texts are the live ones while typing.
  if (MWinButton* b = Get(W::NameOrEmail))
    EngSafeStrcpy(nameOrEmail, b->TextEditGetTextOrEmpty(), sizeof(nameOrEmail));
  if (MWinButton* b = Get(W::Password))
    EngSafeStrcpy(password, b->TextEditGetTextOrEmpty(), sizeof(password));
  const bool haveName = nameOrEmail[0] != 0, havePassword = password[0] != 0;
  for (AccLoginW id : {W::Password, W::PasswordText, W::Forgot})
    if (MWinButton* b = Get(id))
      haveName ? b->Show() : b->Hide();
  if (MWinButton* b = Get(W::Login))
    haveName && havePassword ? b->Show() : b->Hide();
}

namespace
{
void StartEditing(MWinButton* b)
{
  if (b && !EngUtilsIsMobileDevice() && !b->TextEditIsEditing())
    b->TextEditMoveCursorToButtonAndTurnOnEditing();
}
}  // namespace

void AccLoginCC::TickCB()
{
  if (signingIn)
  {
    if (signingIn->Done())
      SignInAnswered();
    return;
  }
  if (fetchingDetails)
  {
    if (!detailsFlashed && fetchingDetails->DetailsRead())
    {
      detailsFlashed = true;
      AccountScreensFlash(mwin, "Connecting (3/3) ...");
    }
    if (fetchingDetails->Done())
      DetailsAnswered();
    return;
  }
  if (AccountScreensPopupShown(mwin))
    return;
  switch (step)
  {
  case 1:
    step = 2;
    StartEditing(Get(W::NameOrEmail));
    break;
  case 3:
    if (nameOrEmail[0] && !AccountScreensCheckNameOrEmail(nameOrEmail))
    {
      step = 4;
      UpdateVisibility();
    }
    else
    {
      if (const char* reason = AccountScreensCheckNameOrEmail(nameOrEmail))
        if (nameOrEmail[0])
          AccountScreensTell(mwin, nullptr, reason, 2, true);
      step = 0;
    }
    break;
  case 4:
    step = 5;
    StartEditing(Get(W::Password));
    break;
  case 6:
    if (password[0] && !AccountScreensCheckPassword(password))
    {
      step = 7;
      UpdateVisibility();
    }
    else
    {
      if (const char* reason = AccountScreensCheckPassword(password))
        if (password[0])
          AccountScreensTell(mwin, nullptr, reason, 2, true);
      step = 0;
    }
    break;
  case 7:
    step = 8;
    if (!EngUtilsIsMobileDevice())
      if (MWinButton* b = Get(W::Login))
        b->MoveMouseToButton();
    break;
  default:
    break;
  }
}

void AccLoginCC::RenderCB(int) {}

bool AccLoginCC::SignIn()
{
  if (IsSigningIn())
    return false;
  UpdateVisibility();
  if (const char* reason = AccountScreensCheckNameOrEmail(nameOrEmail))
  {
    AccountScreensTell(mwin, nullptr, reason, 2, true);
    return false;
  }
  if (const char* reason = AccountScreensCheckPassword(password))
  {
    AccountScreensTell(mwin, nullptr, reason, 2, true);
    return false;
  }
  AccountScreensFlash(mwin, "Connecting (1/3) ...");
  AccountPopupsMWin popups(mwin);
  signingIn = AccountPasswordRequest::StartSignIn(&popups, nameOrEmail, password, 1);
  if (!signingIn)
  {
    SignInAnswered();
    return false;
  }
  // The service may take the web time-out to answer (and a busy one is asked again): the frames go on,
  // the screen shows the sign-in under way, and TickCB takes the answer.
  AccountPasswordRequest::SendInBackground(signingIn);
  ShowSigningIn(true);
  return true;
}

void AccLoginCC::ShowSigningIn(bool on)
{
  // The name and password stay as they were sent: the rest of the sign-in uses them.
  for (AccLoginW id : {W::NameOrEmail, W::Password, W::Login})
    if (MWinButton* b = Get(id))
    {
      if (on && b->TextEditIsEditing())
        b->TextEditTurnOffEditing(0);
      on ? b->Disable() : b->Enable();
    }
  if (MWinButton* b = Get(W::Login))
    b->SetTextf("%s", on ? EngLanguagesGetStringOrDefault("AccLogin_SigningIn", "Signing in...")
                         : EngLanguagesGetStringOrDefault("Users_SignIn", "Sign in"));
}

// The sign-in's answer (the request done, or refused before it was sent: signingIn null).
void AccLoginCC::SignInAnswered()
{
  signInStatus = 0;
  AccountPopupsMWin popups(mwin);
  const std::shared_ptr<AccountPasswordRequest> request = std::exchange(signingIn, nullptr);
  if (request && request->Finish(&popups, 1, &signInStatus, nullptr))
  {
    AccountScreensFlash(mwin, "Connecting (2/3) ...");
    // The password is not kept once the attempt is over: the session's token stands for it.
    memset(password, 0, sizeof(password));
    // The details and the avatar may each take the web time-out: asked on the account layer's thread
    // too, the button still showing the sign-in under way.
    detailsFlashed = false;
    fetchingDetails =
        AccountDetailsRequest::Start(nameOrEmail, nullptr, PrefFolderGetMainFolderWithFileAppended("AvatarDownload"));
    if (fetchingDetails)
      AccountDetailsRequest::SendInBackground(fetchingDetails);
    else
      DetailsAnswered();
    return;
  }
  ShowSigningIn(false);
  memset(password, 0, sizeof(password));
  if (MWinButton* b = Get(W::Password))
    b->TextEditSetText("");
  UpdateVisibility();
  if (!AccountScreensPopupShown(mwin))
    AccountScreensTell(mwin, nullptr, "Sign in failed.", 2, true);
}

// The account's details and avatar after the sign-in (the request done, or refused before it was sent:
// fetchingDetails null): the player set up from them.
void AccLoginCC::DetailsAnswered()
{
  const std::shared_ptr<AccountDetailsRequest> request = std::exchange(fetchingDetails, nullptr);
  ShowSigningIn(false);
  char userName[20] = "", email[ACCOUNT_EMAIL_MAX] = "", country[3] = "", avatarExt[5] = "";
  std::string picture;
  if (!request || !request->Finish(userName, email, country, avatarExt, &picture))
  {
    AccountScreensTell(mwin, nullptr, "Problem getting information from server.", 2, true);
    return;
  }
  // The downloaded avatar lives as long as the request, past the player's set-up that copies it.
  if (SetUpSignedInPlayer(game, mwin, playerName, ACCOUNT_TYPE_OWN, nullptr, userName, email, country, avatarExt,
                          picture, signInStatus))
  {
    playerName[0] = 0;
    if (void (*then)(MWin*) = std::exchange(afterSignIn, nullptr))
      then(mwin);
  }
}

void AccLoginCC::RemoveVars()
{
  // Every way out (Back, Escape, a change of screen, the end) drops a sign-in under way with its answer:
  // the account layer's thread holds the request, never the screen.
  signingIn = nullptr;
  fetchingDetails = nullptr;
  AccLoginCollectionController::RemoveVars();
}

char AccLoginCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // While the sign-in is with the service only leaving is taken (the name and password are what was sent).
  if (IsSigningIn() && button && !button->IsHideButtonOfParentWindow())
    return 1;
  if (button == Get(W::NameOrEmail))
  {
    if (info && info->textEditEvent != 255 && step == 2)
      step = 3;
    UpdateVisibility();
    return 1;
  }
  if (button == Get(W::Password))
  {
    if (info && info->textEditEvent != 255 && step == 5)
      step = 6;
    UpdateVisibility();
    return 1;
  }
  if (button == Get(W::Login))
  {
    SignIn();
    return 1;
  }
  if (button == Get(W::Forgot))
  {
    VariousGoToWebsitePage(nullptr, nullptr, "network/forgot.html", 0, 0, 1, 0);
    return 1;
  }
  if (button && button->IsHideButtonOfParentWindow())
  {
    playerName[0] = 0;
    afterSignIn = nullptr;
    memset(password, 0, sizeof(password));
    AccountScreensGoBack(screens);
    return 1;
  }
  return 0;
}

bool AccLoginCC_LoginWithDetails(Game* game, MWin* mwin, const char* playerName, _AccountType type, const char* extraId,
                                 const char* pictureSource, int status, AccountDetailsRequest* details)
{
  char userName[20] = "", email[ACCOUNT_EMAIL_MAX] = "", country[3] = "", avatarExt[5] = "";
  std::string picture;
  if (!details || !details->Finish(userName, email, country, avatarExt, &picture))
  {
    AccountScreensTell(mwin, nullptr, "Problem getting information from server.", 2, true);
    return false;
  }
  bool providerPicture = false;
  if (!avatarExt[0] && (type == ACCOUNT_TYPE_FACEBOOK || (type == ACCOUNT_TYPE_GOOGLE && pictureSource && *pictureSource)))
  {
    picture = PrefFolderGetMainFolderWithFileAppended("AvatarDownload.jpg");
    // A picture left from an earlier attempt would block the download.
    EngFileDeleteIfExists(picture.c_str(), 0);
    bool got = type == ACCOUNT_TYPE_FACEBOOK
                 ? FacebookDownloadUsersPictureToFile(extraId, 256, 256, picture.c_str())
                 : GPlus_DownloadUsersPictureToFile(pictureSource, picture.c_str(), 256);
    providerPicture = got;
    if (!got)
      picture.clear();
  }
  const bool ok = SetUpSignedInPlayer(game, mwin, playerName, type, extraId, userName, email, country, avatarExt,
                                      picture, status);
  if (providerPicture)
    EngFileDeleteIfExists(picture.c_str(), 0);
  return ok;
}

// ================================================================================================
// Provider set-up
// ================================================================================================
namespace
{
struct SetupState
{
  Game* game = nullptr;
  MWin* mwin = nullptr;
  _AccountType type = ACCOUNT_TYPE_NONE;
  std::string playerName, userName, email, extraId, providerToken;
  GPlus* gplus = nullptr;
  AccountSetupFinished finished = nullptr;
  void* user = nullptr;
  char pendingName[ACCOUNT_PLAYER_NAME_SIZE] = "";
  std::string country;  // the new account's
  // The request with the service, on the account layer's thread (at most one; AccLoginCC_TickProviderSetup
  // reads its answer): the sign-in with the provider's word, the e-mail's availability, the tests and the
  // availability of pendingName, the registration, the account's details after the sign-in.
  std::shared_ptr<AccountPasswordRequest> signIn;
  std::shared_ptr<AccountAvailabilityCheck> emailCheck;
  std::shared_ptr<AccountAvailabilityCheck> nameCheck;
  std::shared_ptr<AccountPasswordRequest> registration;
  std::shared_ptr<AccountDetailsRequest> details;
  bool Waiting() const { return signIn || emailCheck || nameCheck || registration || details; }
};
SetupState g_setup;

void Finish(char result)
{
  AccountSetupFinished finished = g_setup.finished;
  void* user = g_setup.user;
  // Cleared first: the callback may start a new set-up.
  g_setup = SetupState();
  if (finished)
    finished(result, user);
}

const char* PictureSource()
{
  return g_setup.gplus ? g_setup.gplus->GetUserImageUrl(0) : nullptr;
}

// Signed in to the account (name) of the provider's identity: its details asked (PlayerSignedIn reads
// them).
void CompleteSignIn(const char* accountName)
{
  g_setup.details = AccountDetailsRequest::Start(accountName, nullptr, PrefFolderGetMainFolderWithFileAppended("AvatarDownload"));
  if (!g_setup.details)
  {
    AccountScreensTell(g_setup.mwin, nullptr, "Problem getting information from server.", 2, true);
    Finish(ACCOUNT_SETUP_SIGN_IN_FAILED);
    return;
  }
  AccountDetailsRequest::SendInBackground(g_setup.details);
}

// The account's details came: the player set up from them. A provider's account counts as verified:
// the provider has checked the e-mail.
void PlayerSignedIn()
{
  const std::shared_ptr<AccountDetailsRequest> details = std::exchange(g_setup.details, nullptr);
  bool ok = AccLoginCC_LoginWithDetails(g_setup.game, g_setup.mwin, g_setup.playerName.c_str(), g_setup.type,
                                        g_setup.extraId.c_str(), PictureSource(), 1, details.get());
  Finish(ok ? ACCOUNT_SETUP_DONE : ACCOUNT_SETUP_SIGN_IN_FAILED);
}

void ContinueRegistration();
void PromptForNewUsername(const char* name, const char* reason);

// The pending name put to the tests of names and its availability asked, each of which may take the web
// time-out: on the account layer's thread, the frames going on (PendingNameChecked reads the answer).
void CheckPendingName()
{
  g_setup.nameCheck = AccountAvailabilityCheck::StartNewName(g_setup.pendingName);
  AccountAvailabilityCheck::SendInBackground(g_setup.nameCheck);
}

// The pending name's checks answered: prompt again with the reason it cannot be used, or register with it.
void PendingNameChecked()
{
  const std::shared_ptr<AccountAvailabilityCheck> check = std::exchange(g_setup.nameCheck, nullptr);
  const char free = check->Finish();
  if (!check->Problem().empty())
  {
    PromptForNewUsername(g_setup.pendingName, check->Problem().c_str());
    return;
  }
  if (free == 0)
  {
    PromptForNewUsername(g_setup.pendingName, "Username is not avaliable.");
    return;
  }
  ContinueRegistration();
}

void NameEntered(MWin*, char result, void*)
{
  // A set-up dropped meanwhile (its screen left) asks nothing more.
  if (!g_setup.mwin)
    return;
  if (result != MWIN_POPUP_RESULT_OK || !g_setup.pendingName[0])
  {
    Finish(ACCOUNT_SETUP_CANCELLED);
    return;
  }
  CheckPendingName();
}

void AskForName(MWin* mwin, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK || !mwin)
  {
    Finish(ACCOUNT_SETUP_CANCELLED);
    return;
  }
  if (!mwin->PopupGetText(nullptr, "Enter a new username:", g_setup.pendingName, ACCOUNT_PLAYER_NAME_SIZE - 1,
                          &NameEntered, nullptr))
    Finish(ACCOUNT_SETUP_CANCELLED);
}

void PromptForNewUsername(const char* name, const char* reason)
{
  std::string copy = name ? name : "";
  EngSafeStrcpy(g_setup.pendingName, copy.c_str(), sizeof(g_setup.pendingName));
  char text[512];
  snprintf(text, sizeof(text), "The username '%s' cannot be used:\n\n%s\n\n\nPlease provide a new one.", copy.c_str(),
           reason ? reason : "");
  g_lastMessage = text;
  MWin* mwin = g_setup.mwin;
  mwin->PopupCloseIfOn();
  if (!mwin->PopupOkCancel(nullptr, text, &AskForName, nullptr))
    Finish(ACCOUNT_SETUP_CANCELLED);
}

void Registered();

// The registration of the new account, which may take the web time-out (the service's test of the name
// comes first): on the account layer's thread (Registered reads the answer).
void ContinueRegistration()
{
  g_setup.country = CountryGetLocalCountryCode();
  AccountPopupsMWin popups(g_setup.mwin);
  g_setup.registration = AccountPasswordRequest::StartRegistration(
      g_setup.type, g_setup.pendingName, g_setup.providerToken.c_str(), g_setup.extraId.c_str(), PictureSource(),
      g_setup.email.c_str(), g_setup.country.c_str(), &popups, 1);
  if (!g_setup.registration)
  {
    Registered();
    return;
  }
  AccountPasswordRequest::SendInBackground(g_setup.registration);
}

// The registration's answer (the request done, or refused before it was sent: null): the player set up.
void Registered()
{
  const std::shared_ptr<AccountPasswordRequest> request = std::exchange(g_setup.registration, nullptr);
  char emailInUse = 0;
  AccountPopupsMWin popups(g_setup.mwin);
  if (!request || !request->Finish(&popups, 1, nullptr, &emailInUse))
  {
    if (!AccountScreensPopupShown(g_setup.mwin))
      AccountScreensTell(g_setup.mwin, "Sorry", "Could not complete registration.", 2, true);
    Finish(ACCOUNT_SETUP_CANCELLED);
    return;
  }
  std::string picture = PrefFolderGetMainFolderWithFileAppended("Temp.jpg");
  EngFileDeleteIfExists(picture.c_str(), 0);
  bool got = g_setup.type == ACCOUNT_TYPE_FACEBOOK
               ? FacebookDownloadUsersPictureToFile(g_setup.extraId.c_str(), 256, 256, picture.c_str())
               : (g_setup.gplus && g_setup.gplus->DownloadUsersPictureToFile(picture.c_str(), 256));
  char ok = SetupPlayer(g_setup.game, g_setup.pendingName, g_setup.playerName.c_str(), g_setup.type,
                        g_setup.extraId.c_str(), g_setup.email.c_str(), g_setup.country.c_str(),
                        got ? picture.c_str() : nullptr, "", g_setup.type != ACCOUNT_TYPE_OWN);
  EngFileDeleteIfExists(picture.c_str(), 0);
  Finish(ok ? ACCOUNT_SETUP_DONE : ACCOUNT_SETUP_NO_PLAYER);
}

// The e-mail's availability answered (1 free, 0 taken, -1 no answer).
void EmailChecked(char free)
{
  if (free != 0)
  {
    AccountScreensFlash(g_setup.mwin, "Checking with server...");
    EngSafeStrcpy(g_setup.pendingName, g_setup.userName.c_str(), sizeof(g_setup.pendingName));
    CheckPendingName();
    return;
  }
  // Attaching this identity to the account of its e-mail would need that account's password: the
  // e-mail alone must not hand an account to whoever shows the same address at a provider.
  AccountScreensTell(g_setup.mwin, nullptr,
                     "An account with your e-mail address exists already. Please sign in with its name and password.",
                     2, true);
  Finish(ACCOUNT_SETUP_CANCELLED);
}

// The sign-in with the provider's word answered: the player set up from the account it signed in to;
// with no account of that identity, a new one once its e-mail and name are checked.
void ProviderSignedIn()
{
  const std::shared_ptr<AccountPasswordRequest> request = std::exchange(g_setup.signIn, nullptr);
  AccountPopupsMWin popups(g_setup.mwin);
  const char signedIn = request->Finish(&popups, 1, nullptr, nullptr);
  if (signedIn == 1 && request->SignedIn())
  {
    CompleteSignIn(request->SignedIn()->userName);
    return;
  }
  if (signedIn != 0)
  {
    Finish(ACCOUNT_SETUP_SIGN_IN_FAILED);
    return;
  }
  g_setup.emailCheck = AccountAvailabilityCheck::StartEmail(g_setup.email.c_str());
  if (!g_setup.emailCheck)
  {
    EmailChecked(-1);
    return;
  }
  AccountAvailabilityCheck::SendInBackground(g_setup.emailCheck);
}
}  // namespace

bool AccLoginCC_TickProviderSetup()
{
  if (!g_setup.Waiting())
    return false;
  // An answer moves the set-up on, perhaps to its end, which may change the screen: this tick's work.
  if (g_setup.signIn && g_setup.signIn->Done())
    ProviderSignedIn();
  else if (g_setup.emailCheck && g_setup.emailCheck->Done())
    EmailChecked(std::exchange(g_setup.emailCheck, nullptr)->Finish());
  else if (g_setup.nameCheck && g_setup.nameCheck->Done())
    PendingNameChecked();
  else if (g_setup.registration && g_setup.registration->Done())
    Registered();
  else if (g_setup.details && g_setup.details->Done())
    PlayerSignedIn();
  return true;
}

void AccLoginCC_DropProviderSetup(void* user)
{
  // Only a set-up waiting for the service: one that goes on to its end in this call (the player it sets
  // up changes the screen) still tells its screen how it ended.
  if (g_setup.Waiting() && g_setup.user == user)
    g_setup = SetupState();
}

void AccLoginCC_SetupAccountFromProvider(_AccountType type, Game* game, MWin* mwin, const char* playerName,
                                         const char* userName, const char* email, const char* extraId,
                                         const char* providerToken, GPlus* gplus, AccountSetupFinished finished,
                                         void* user)
{
  if (!mwin || !mwin->IsOn())
  {
    DebugErrorCode(ENG_FN, IERR);
    if (finished)
      finished(ACCOUNT_SETUP_CANCELLED, user);
    return;
  }
  g_setup = SetupState();
  g_setup.game = game;
  g_setup.mwin = mwin;
  g_setup.type = type;
  g_setup.playerName = playerName ? playerName : "";
  g_setup.userName = userName ? userName : "";
  g_setup.email = email ? email : "";
  g_setup.extraId = extraId ? extraId : "";
  g_setup.providerToken = providerToken ? providerToken : "";
  g_setup.gplus = gplus;
  g_setup.finished = finished;
  g_setup.user = user;
  AccountScreensFlash(mwin, "Connecting to server...");
  if (g_setup.extraId.size() > 50)
  {
    DebugError(ENG_FN, "Extra id is too long: %s (at: %d)", g_setup.extraId.c_str(), int(type));
    AccountScreensTell(mwin, "Sorry", "An internal error occurred (Extra ID too long).", 2, true);
    Finish(ACCOUNT_SETUP_CANCELLED);
    return;
  }
  // Each request to the service may take the web time-out: on the account layer's thread, one after the
  // other as the answers come (AccLoginCC_TickProviderSetup).
  AccountPopupsMWin popups(mwin);
  g_setup.signIn =
      AccountPasswordRequest::StartProviderSignIn(&popups, g_setup.extraId.c_str(), g_setup.providerToken.c_str(), 1);
  if (!g_setup.signIn)
  {
    Finish(ACCOUNT_SETUP_SIGN_IN_FAILED);
    return;
  }
  AccountPasswordRequest::SendInBackground(g_setup.signIn);
}

// ================================================================================================
// Provider screens 'aFBK' and 'aGOG'
// ================================================================================================
void AccProviderScreen::Start(void* data, MWinButton* title, MWinButton* status, MWinButton* back)
{
  SetHeading(title, (std::string("Sign in with ") + ProviderName()).c_str());
  if (const char* text = AccountScreensTakeEntryText(data))
    EngSafeStrcpy(playerName, text, sizeof(playerName));
  if (back)
    back->SetEscapeButtonForParentWindow();
  WriteStatus(status);
}

void AccProviderScreen::WriteStatus(MWinButton* status)
{
  if (!status)
    return;
  static const char* const kTexts[] = {"Please wait...", nullptr, "Connected OK.", "Setting up account..."};
  if (step == 1)
  {
    std::string text = std::string("Connecting to ") + ProviderName() + "...";
    status->SetText(text.c_str());
  }
  else
    status->SetText(step >= 0 && step <= 3 ? kTexts[step] : "An error occurred.");
}

void AccProviderScreen::Reset()
{
  Provider()->Clear();
  extraId.clear();
  userName.clear();
  email.clear();
  step = 0;
}

void AccProviderScreen::DetailsArrived()
{
  if (step != 1)
  {
    DebugInfoFn(ENG_FN, "Not connecting [%d]", step);
    return;
  }
  step = 2;
}

void AccProviderScreen::Tick(MWinScreens* screens, MWinButton* status)
{
  MWin* mwin = screens ? screens->GetMWin() : nullptr;
  Game* game = mwin ? mwin->GetGame(1) : nullptr;
  // The set-up's checks at the service (step 3) go on while the frames do; the tick that reads their
  // answer does nothing more (the set-up may have left the screen).
  if (AccLoginCC_TickProviderSetup())
    return;
  if (waitingForPopup)
  {
    if (AccountScreensPopupShown(mwin))
      return;
    waitingForPopup = false;
    Reset();
    LeaveToPlayers(screens, game, playerName);
    return;
  }
  const int result = Provider()->TickSteps();
  switch (step)
  {
  case 0:
    step = 1;
    WriteStatus(status);
    if (!StartProvider())
    {
      Reset();
      LeaveToPlayers(screens, game, playerName);
    }
    break;
  case 1:
    if (result == ProviderLogin::TICK_IDLE || result == ProviderLogin::TICK_FAILED)
    {
      Reset();
      LeaveToPlayers(screens, game, playerName);
    }
    break;
  case 2:
  {
    const char* id = Provider()->GetUserId();
    const char* name = Provider()->GetUserNameA(0);
    const char* mail = Provider()->GetUserEmail(0);
    if (id && *id && name && *name && mail && *mail)
    {
      char* prefixed = Account_GetExtraIdWithPrefix(Type(), id);
      if (!prefixed)
      {
        Reset();
        LeaveToPlayers(screens, game, playerName);
        break;
      }
      extraId = prefixed;
      EngFree(prefixed, 0, ENG_FN);
      userName = std::string(name).substr(0, ACCOUNT_PLAYER_NAME_SIZE - 1);
      email = std::string(mail).substr(0, ACCOUNT_EMAIL_MAX - 1);
      step = 3;
      WriteStatus(status);
      SetupAccount();
    }
    else
    {
      DebugError(ENG_FN, "Could not get details.");
      AccountScreensTell(mwin, EngLanguagesGetStringOrDefault("Common_Error", "Error"), "Connection not setup.", 2,
                         true);
      Reset();
      LeaveToPlayers(screens, game, playerName);
    }
    break;
  }
  default:
    break;
  }
}

void AccProviderScreen::AfterSetup(char result, MWinScreens* screens, MWinButton* status, MWin* mwin)
{
  Game* game = mwin ? mwin->GetGame(1) : nullptr;
  switch (result)
  {
  case ACCOUNT_SETUP_DONE:
    // The player is loaded: the game's after-load step has taken over.
    Reset();
    break;
  case ACCOUNT_SETUP_NO_PLAYER:
    Reset();
    WriteStatus(status);
    AccountScreensTell(mwin, nullptr,
                       "Your registration was successfull, but your player could not be setup for the game.", 0, true);
    waitingForPopup = true;
    break;
  case ACCOUNT_SETUP_SIGN_IN_FAILED:
    Reset();
    WriteStatus(status);
    waitingForPopup = true;
    break;
  default:
    if (result != ACCOUNT_SETUP_CANCELLED)
      DebugErrorCode(ENG_FN, IERR);
    Reset();
    LeaveToPlayers(screens, game, playerName);
    break;
  }
}

template <class Layout>
void AccProviderCC<Layout>::StartingCB(void* data)
{
  Start(data, this->Get(Layout::W::TitlePic), this->Get(Layout::W::Status), this->Get(Layout::W::Back));
}

template <class Layout>
void AccProviderCC<Layout>::TickCB()
{
  Tick(this->screens, this->Get(Layout::W::Status));
}

template <class Layout>
void AccProviderCC<Layout>::RenderCB(int)
{
}

template <class Layout>
void AccProviderCC<Layout>::RemoveVars()
{
  // Every way out drops a set-up under way with its answer: the account layer's thread holds the
  // request, and nothing calls back into a screen that is gone.
  AccLoginCC_DropProviderSetup(Self());
  Layout::RemoveVars();
}

template <class Layout>
char AccProviderCC<Layout>::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (button == this->Get(Layout::W::Back))
  {
    Reset();
    LeaveToPlayers(this->screens, this->game, playerName);
    return 1;
  }
  return 0;
}

template <class Layout>
void AccProviderCC<Layout>::DetailsArrivedCB(void* self)
{
  auto* me = static_cast<AccProviderCC*>(self);
  me->DetailsArrived();
  me->WriteStatus(me->Get(Layout::W::Status));
}

template <class Layout>
void AccProviderCC<Layout>::AfterSetupAccountCB(char result, void* self)
{
  auto* me = static_cast<AccProviderCC*>(self);
  me->AfterSetup(result, me->screens, me->Get(Layout::W::Status), me->mwin);
}

template class AccProviderCC<AccFacebookCollectionController>;
template class AccProviderCC<AccGoogleCollectionController>;

// ---- Facebook -------------------------------------------------------------------------------------
AccFacebookCC::AccFacebookCC(MWinScreens* screens_)
  : AccProviderCC(screens_, SCREEN_aFBK),
    facebook(std::make_unique<Facebook>("Accounts", std::make_unique<AccountPopupsMWin>(mwin), 0))
{
  Account_SetProviderPictureDownloader(ACCOUNT_TYPE_FACEBOOK, [](const char* id, const char* path) -> char {
    return FacebookDownloadUsersPictureToFile(id, 256, 256, path);
  });
}

AccFacebookCC::~AccFacebookCC() = default;
void AccFacebookCC::SetFacebook(std::unique_ptr<Facebook> replacement) { facebook = std::move(replacement); }
ProviderLogin* AccFacebookCC::Provider() { return facebook.get(); }
bool AccFacebookCC::StartProvider() { return facebook->UpdateFriendsList(&DetailsArrivedCB, Self()) != 0; }

void AccFacebookCC::SetupAccount()
{
  if (step != 3 || extraId.empty() || userName.empty() || email.empty())
  {
    DebugErrorCode(ENG_FN, IERR);
    Reset();
    LeaveToPlayers(screens, game, playerName);
    return;
  }
  if (email.find("proxymail.facebook") != std::string::npos)
  {
    // An address Facebook made up in place of the player's own.
    AccountScreensTell(mwin, nullptr, "An invalid email was returned", 2, true);
    Reset();
    LeaveToPlayers(screens, game, playerName);
    return;
  }
  AccLoginCC_SetupAccountFromProvider(ACCOUNT_TYPE_FACEBOOK, game, mwin, playerName, userName.c_str(), email.c_str(),
                                      extraId.c_str(), facebook->GetIssuedToken().c_str(), nullptr,
                                      &AfterSetupAccountCB, Self());
}

// ---- Google ---------------------------------------------------------------------------------------
AccGoogleCC::AccGoogleCC(MWinScreens* screens_)
  : AccProviderCC(screens_, SCREEN_aGOG),
    gplus(std::make_unique<GPlus>("Accounts", std::make_unique<AccountPopupsMWin>(mwin), 0))
{
  Account_SetProviderPictureDownloader(ACCOUNT_TYPE_GOOGLE, [](const char* address, const char* path) -> char {
    return GPlus_DownloadUsersPictureToFile(address, path, 256);
  });
}

AccGoogleCC::~AccGoogleCC() = default;
void AccGoogleCC::SetGPlus(std::unique_ptr<GPlus> replacement) { gplus = std::move(replacement); }
ProviderLogin* AccGoogleCC::Provider() { return gplus.get(); }
bool AccGoogleCC::StartProvider() { return gplus->UpdateUserDetails(&DetailsArrivedCB, Self()) != 0; }

void AccGoogleCC::SetupAccount()
{
  if (step != 3 || extraId.empty() || userName.empty() || email.empty() || !gplus)
  {
    DebugErrorCode(ENG_FN, IERR);
    Reset();
    LeaveToPlayers(screens, game, playerName);
    return;
  }
  AccLoginCC_SetupAccountFromProvider(ACCOUNT_TYPE_GOOGLE, game, mwin, playerName, userName.c_str(), email.c_str(),
                                      extraId.c_str(), gplus->GetIssuedToken().c_str(), gplus.get(),
                                      &AfterSetupAccountCB, Self());
}
