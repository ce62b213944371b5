// AccountScreensRegister.cpp - the registration screen 'aARG' and its edit mode (see AccountScreens.h).
#include "AccountScreens.h"

#include "Account.h"
#include "AccountPopupsMWin.h"
#include "AccountScreensShared.h"
#include "Countries.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngFileName.h"
#include "EngPictureChooser.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "PlayersScene.h"
#include "User.h"
#include "MenuScreens.h"
#include "ZorvikScreenIds.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{
bool g_userNameWarned = false;  // the one warning of a rename, once per program run

// The list position is stored directly as blendType, so the order of these seven entries is the
// meaning of the values 0 to 6. Adding or moving an entry also changes the count passed to
// ListSetStrings and the range test in StartingCB.
const char* kShowTypes[] = {"Show All",     "Hide Black 1", "Hide Black 2", "Hide Black 3",
                                  "Hide White 1", "Hide White 2", "Hide White 3"};

// The list asks for each name by position, which makes a list position and a country number the
// same thing. ChosenCountryCode relies on this when it turns ListGetPos back into a code.
const char* CountryNameCB(int entry, MWinButton*, void*) { return CountryGetCountryNameFromNum(entry); }

// A check that could not ask the service: what is wrong with the Server address where that is known
// (the same words as at sign-in and at the lobby), else that the server could not be reached.
std::string ConnectProblem()
{
  const std::string address = Account_ServerAddressProblem();
  return address.empty() ? "A problem occurred trying to connect to the server." : address;
}



// Takes a null button, so callers can pass the result of Get unchecked. The colon is added here,
// which means translations hold the bare word: "Email" is shown as "Email:".
void Label(MWinButton* b, const char* token, const char* def)
{
  if (b)
    b->SetTextf("%s:", EngLanguagesGetStringOrDefault(token, def));
}

// On a mobile device this does nothing and the field waits for the player to touch it. A field
// already being edited is left alone, so its cursor is not moved.
void StartEditing(MWinButton* b)
{
  if (b && !EngUtilsIsMobileDevice() && !b->TextEditIsEditing())
    b->TextEditMoveCursorToButtonAndTurnOnEditing();
}
}  // namespace

// Prepares the form each time the screen opens. The entry text picks the mode: the change marker
// means edit mode, other non-empty text is the name of the player to register for, and an empty or
// absent text leaves updateMode and playerName as they were. The buffers are filled before the
// fields are bound to them, and the photo is loaded after blendType is known.
void AccRegCC::StartingCB(void* data)
{
  if (const char* text = AccountScreensTakeEntryText(data))
  {
    if (strcmp(text, ACCOUNT_SCREENS_CHANGE) == 0)
    {
      updateMode = true;
      playerName[0] = 0;
      memset(password, 0, sizeof(password));
    }
    else if (*text)
    {
      updateMode = false;
      EngSafeStrcpy(playerName, text, sizeof(playerName));
    }
  }
  Account* account = AccountScreensAccountOf(game);
  const bool setUp = account && account->IsSetup();
  if (updateMode)
  {
    for (AccRegW id : {W::Email, W::UserName, W::Password})
      if (MWinButton* b = Get(id))
        b->SetBackTexButToTexBut("Black");
    if (MWinButton* b = Get(W::Create))
      b->SetText("Update");
    if (window)
      window->SetTitleText("Network Account Profile");
  }
  Label(Get(W::UserNameText), "UserNew_NameText", "Username");
  Label(Get(W::CountryText), "UserNew_CountryText", "Country");
  Label(Get(W::EmailText), "ContactsNew_EMail", "Email");
  Label(Get(W::PhotoText), "Common_Photo", "Photo");
  if (updateMode && setUp)
  {
    // Edit mode starts from what the account holds. UpdateVisibility does not read the fields back
    // in this mode, so these buffers keep the account's values, and the e-mail and name popups
    // compare their input with them.
    EngSafeStrcpy(email, account->GetRecord().email, sizeof(email));
    EngSafeStrcpy(userName, account->GetUserNameA(), sizeof(userName));
    // With no chosen path, LoadPhotoTexture falls back to the account's avatar.
    photoPath.clear();
    if (account->GetRecord().extraId[0])
    {
      // Facebook and Google accounts have no password and change their e-mail at the provider.
      for (AccRegW id : {W::EmailChange, W::PasswordChange})
        if (MWinButton* b = Get(id))
          b->Hide();
      for (AccRegW id : {W::PasswordText, W::Password, W::PasswordChange})
        if (MWinButton* b = Get(id))
          b->Disable();
    }
  }
  AccountScreensBindEdit(Get(W::Email), email, sizeof(email), AccountEditKind::Email);
  AccountScreensBindEdit(Get(W::UserName), userName, sizeof(userName), AccountEditKind::Name);
  AccountScreensBindEdit(Get(W::Password), password, sizeof(password), AccountEditKind::Password);
  if (MWinButton* b = Get(W::Country))
  {
    b->ListSetStringsCallback(CountryGetNumCountries(), &CountryNameCB, nullptr);
    // The position is found by trying sources in turn, with -1 meaning not found yet. For example,
    // an account code that is not in the list leaves pos out of range, so the player's country is
    // tried, then the machine's, and finally entry 0. The list is therefore given a position of at
    // least 0.
    int pos = -1;
    if (updateMode && setUp)
      pos = CountryGetCountryNumFromCode(account->GetRecord().countryCode, true);
    // A new account takes the player's own country: the loaded player's, else (connecting to an account
    // unloads the player while these screens run) the one in the named player's profile; else the
    // machine's.
    char country[3] = "";
    UserClass* user = PlayersOf(game).User();
    const UserInfo* player = PlayersOf(game).MainUserInfo();
    if (user && user->IsLoaded() && player)
      EngSafeStrcpy(country, player->Country, sizeof(country));
    else if (user && playerName[0] && !user->LoadUser(playerName, 1, nullptr, country, nullptr))
      country[0] = 0;
    country[2] = 0;
    if ((pos < 0 || pos >= CountryGetNumCountries()) && country[0])
      pos = CountryGetCountryNumFromCode(country, true);
    if (pos < 0 || pos >= CountryGetNumCountries())
      pos = CountryGetLocalCountryPos();
    countryPos = pos < 0 ? 0 : pos;
    b->ListSetPosNoCallback(countryPos);
  }
  if (MWinButton* b = Get(W::PicShowType))
  {
    b->ListSetStrings(7, kShowTypes);
    if (setUp)
    {
      blendType = account->GetRecord().avatarBlend;
      // A stored value outside the seven entries falls back to 0, "Show All"; a record holding 9,
      // for instance, is shown as entry 0.
      if (blendType < 0 || blendType > 6)
        blendType = 0;
      // The position is set without the callback, because ButtonsCallback would answer a change of
      // this list by loading the photo again.
      b->ListSetPosNoCallback(blendType);
    }
    else
      b->Hide();
  }
  // The steps rest at 0 while the form is set up. Step 1 is set at the end, after UpdateVisibility
  // has read the fields into the buffers, and just when the e-mail is still empty.
  step = 0;
  LoadPhotoTexture();
  UpdateVisibility();
  if (!email[0])
    step = 1;
}

// Makes the form match its data, and is called after each edit, answer or choice. For a new
// account it first copies the fields into the buffers, then reveals the form in stages: with an
// e-mail but no name, the name field shows while the password, country and Create stay hidden. In
// edit mode it copies nothing and decides whether Update has anything to send.
void AccRegCC::UpdateVisibility()
{
  if (!updateMode)
  {
    for (auto [id, buffer, size] : {std::tuple{W::Email, email, sizeof(email)},
                                    std::tuple{W::UserName, userName, sizeof(userName)},
                                    std::tuple{W::Password, password, sizeof(password)}})
      if (MWinButton* b = Get(id))
        EngSafeStrcpy(buffer, b->TextEditGetTextOrEmpty(), unsigned(size));
  }
  auto show = [&](AccRegW id, bool on) {
    if (MWinButton* b = Get(id))
      on ? b->Show() : b->Hide();
  };
  show(W::UserName, email[0] != 0);
  show(W::UserNameText, email[0] != 0);
  show(W::Password, email[0] && userName[0]);
  show(W::PasswordText, email[0] && userName[0]);
  if (!updateMode)
  {
    const bool all = email[0] && userName[0] && password[0];
    for (AccRegW id : {W::Country, W::CountryText, W::Create})
      show(id, all);
    for (AccRegW id : {W::EmailChange, W::UserNameChange, W::PasswordChange})
      if (MWinButton* b = Get(id))
      {
        b->Disable();
        b->Hide();
      }
  }
  else
  {
    show(W::Country, true);
    show(W::CountryText, true);
    // A change under way keeps the form off (ShowChanging) and the Update button showing it.
    for (AccRegW id : {W::EmailChange, W::UserNameChange, W::PasswordChange})
      if (MWinButton* b = Get(id))
        if (b->IsVisible() && !IsChanging())
          b->Enable();
    // ChangeCB(1) is a question without side effects on the service: it is true when a photo is
    // chosen or the country differs from the account's. The IsChanging test comes first so that
    // the button stays visible during a request even if nothing else differs.
    show(W::Create, IsChanging() || ChangeCB(1));
  }
  if (MWinButton* b = Get(W::PhotoPic))
  {
    if (photoTexture)
    {
      // The ordinary button picture is cleared before the photo is set; without a photo the custom
      // texture is taken off and the "Back2" picture is put back.
      b->ClearTexBut();
      b->SetCustomTextureWhole(photoTexture.get());
    }
    else
    {
      b->SetCustomTextureWhole(nullptr);
      b->SetBackTexButToTexBut("Back2");
    }
  }
  Account* account = AccountScreensAccountOf(game);
  // The blend choice needs an account that is set up as well as a picture, because without an
  // account the photo is loaded without blendType.
  show(W::PicShowType, photoTexture && account && account->IsSetup());
}

// The button holds a plain pointer to the texture that photoTexture owns. It has to let go of that
// pointer before the reset, or it would draw from a destroyed texture.
void AccRegCC::DestroyPhotoTexture()
{
  if (MWinButton* b = Get(W::PhotoPic))
  {
    b->SetCustomTextureWhole(nullptr);
    b->SetBackTexButToTexBut("Back2");
  }
  photoTexture.reset();
}

// Shows the chosen photo, or in edit mode the account's avatar when none is chosen. The old
// texture goes first, so each early return leaves the button on its "Back2" picture with
// photoTexture null.
void AccRegCC::LoadPhotoTexture()
{
  DestroyPhotoTexture();
  Account* account = AccountScreensAccountOf(game);
  const bool setUp = account && account->IsSetup();
  std::string file = photoPath;
  if (file.empty() && updateMode && setUp)
    file = account->GetAvatarFullFilename();
  if (file.empty() || !EngFileExists(file.c_str(), 0))
    return;
  if (!EngDeviceGetCurrent())
    return;
  auto texture = std::make_unique<EngTexture>();
  // A set-up account loads through the avatar loader, which applies blendType. Before registration
  // there is no such account, and the file is loaded as it is.
  bool loaded = setUp ? Account_LoadAvatarTextureToTexture(file.c_str(), blendType, texture.get()) != 0
                      : texture->LoadFromFile(file.c_str(), 1, 0, 0);
  if (!loaded)
  {
    // A chosen file that cannot be loaded as a picture is forgotten, so the form no longer counts
    // it as a photo to send. The account's own avatar path is not in photoPath and leaves it
    // untouched.
    if (file == photoPath)
      photoPath.clear();
    return;
  }
  // Reached with the account's own avatar, not with a newly chosen file: the account's graphics
  // are rebuilt with the blend type in use. A photo that is merely chosen does not touch them.
  if (setUp && file != photoPath)
    account->RecreateGraphics(blendType);
  photoTexture = std::move(texture);
  if (MWinButton* b = Get(W::PhotoPic))
  {
    b->ClearTexBut();
    b->SetCustomTextureWhole(photoTexture.get());
  }
}

// A null path means no chosen photo. The texture is loaded before UpdateVisibility, which looks at
// photoTexture to set the picture button and the blend list.
void AccRegCC::SetPhotoPath(const char* path)
{
  photoPath = path ? path : "";
  LoadPhotoTexture();
  UpdateVisibility();
}

// Returns false when the form must stop. True together with a non-null checking means the question
// is on its way and the answer will come through TickCB, so the caller must look at both. The
// quiet flag silences the message about a malformed address, not the one about a failed
// connection.
bool AccRegCC::CheckEmail(bool quiet)
{
  AccountScreensFlash(mwin, "Checking email...");
  if (!Account_IsEmailValid(email))
  {
    if (!quiet)
      AccountScreensTell(mwin, nullptr, "The email entered is not valid.", 2, true);
    return false;
  }
  // The service may take the web time-out to answer: the frames go on meanwhile.
  checking = AccountAvailabilityCheck::StartEmail(email);
  // A check that could not be started is treated like one that got no answer.
  if (!checking)
    return EmailChecked(-1);
  AccountAvailabilityCheck::SendInBackground(checking);
  ShowChecking(W::Email, true);
  return true;
}

void AccRegCC::ShowChecking(AccRegW field, bool on)
{
  if (MWinButton* b = Get(field))
  {
    // Editing is ended before the field is disabled, so the text being checked cannot be typed
    // over meanwhile.
    if (on && b->TextEditIsEditing())
      b->TextEditTurnOffEditing(0);
    on ? b->Disable() : b->Enable();
  }
}

// The e-mail's check answered (1 free, 0 taken, -1 no answer): true when the form goes on.
bool AccRegCC::EmailChecked(char free)
{
  if (free == 0)
  {
    mwin->PopupCloseIfOn();
    mwin->PopupOkCancel("Email already in use", "You may have registered already.\nDo you wish to sign-in instead?",
                        &AfterEmailInUsePopupCB, this);
    return false;
  }
  if (free < 0)
  {
    // Shown until the player closes it: the form cannot go on without the check.
    AccountScreensTell(mwin, nullptr, ConnectProblem().c_str(), 0, true);
    return false;
  }
  return true;
}

// The same scheme as CheckEmail. The local tests for form and minimum length run first, so a name
// that fails them costs no request.
bool AccRegCC::CheckUserName()
{
  AccountScreensFlash(mwin, "Checking username...");
  if (!Account_IsUserNameValid(userName))
  {
    AccountScreensTell(mwin, nullptr, "Invalid username.", 2, true);
    return false;
  }
  if (strlen(userName) < size_t(ACCOUNT_SCREENS_NAME_MIN))
  {
    AccountScreensTell(mwin, nullptr, "Username is too short.", 2, true);
    return false;
  }
  checking = AccountAvailabilityCheck::StartName(userName);
  if (!checking)
    return UserNameChecked(-1);
  AccountAvailabilityCheck::SendInBackground(checking);
  ShowChecking(W::UserName, true);
  return true;
}

// The name's check answered (1 free, 0 taken, -1 no answer): true when the form goes on.
bool AccRegCC::UserNameChecked(char free)
{
  if (free == 0)
  {
    AccountScreensTell(mwin, nullptr, "That user name is already taken.", 3, true);
    return false;
  }
  if (free < 0)
  {
    AccountScreensTell(mwin, nullptr, ConnectProblem().c_str(), 3, true);
    return false;
  }
  return true;
}

// Answers the question put by EmailChecked and Registered. OK closes this form and carries the
// typed address to the sign-in screen; another answer leaves the form as it is.
void AccRegCC::AfterEmailInUsePopupCB(MWin*, char result, void* self)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  auto* me = static_cast<AccRegCC*>(self);
  // Both are copied before Leave, so that nothing is read from the form once the screens have gone
  // back.
  std::string mail = me->email;
  MWinScreens* screens = me->screens;
  me->Leave();
  // The sign-in screen is opened from one particular screen. If going back ended somewhere else,
  // the player is left there.
  if (screens && screens->GetCurrentScreen() == SCREEN_aNSL)
  {
    if (!Account_IsEmailValid(mail.c_str()))
    {
      DebugInfoFn(ENG_FN, "email was not valid.");
      mail.clear();
    }
    AccountScreensGoTo(screens, SCREEN_aLGN, mail.c_str());
  }
}

// Resets what belongs to this visit and goes back last, because the change of screen may end this
// form's work. The password is overwritten in full and not just cut at its first character.
void AccRegCC::Leave()
{
  DestroyPhotoTexture();
  updateMode = false;
  playerName[0] = 0;
  pictureStep = 0;
  chooser.reset();
  photoPath.clear();
  memset(password, 0, sizeof(password));
  AccountScreensGoBack(screens);
}

// Drives everything that takes time, once per frame. A request under way is looked at first and
// ends the tick, so neither the photo chooser nor the steps move until its answer has been
// handled. After that comes the chooser, then the registration steps.
void AccRegCC::TickCB()
{
  if (registering)
  {
    if (registering->Done())
      Registered();
    return;
  }
  if (uploading)
  {
    // Both modes upload through the same member, so the mode decides which handler takes the
    // answer.
    if (uploading->Done())
      updateMode ? PhotoChanged() : PhotoUploaded();
    return;
  }
  if (changing)
  {
    if (changing->Done())
      Changed();
    return;
  }
  if (checking)
  {
    if (checking->Done())
    {
      // Step 3 starts the e-mail check and step 6 the name check, and the step does not move while
      // either waits. It therefore tells which question this answer belongs to.
      const bool emailStep = step == 3;
      // The member is emptied before the answer is handled, so the form no longer counts as
      // checking when a popup opens or the field is enabled.
      const char free = std::exchange(checking, nullptr)->Finish();
      ShowChecking(emailStep ? W::Email : W::UserName, false);
      if (emailStep)
        step = EmailChecked(free) ? 4 : 0;
      else
        step = UserNameChecked(free) ? 7 : 0;
      UpdateVisibility();
    }
    return;
  }
  if (pictureStep == 1)
  {
    chooser.reset();
    std::string folder;
    // The chooser opens where the last photo came from, so the folder is cut out before photoPath
    // is emptied: "pics/me.png" gives "pics". Without a slash the folder stays empty.
    size_t slash = photoPath.rfind('/');
    if (slash != std::string::npos)
      folder = photoPath.substr(0, slash);
    photoPath.clear();
    // The chooser is given a modifiable, null-terminated character buffer; for an empty folder it
    // holds just the terminator.
    std::vector<char> start(folder.begin(), folder.end());
    start.push_back(0);
    chooser = std::make_unique<EngPictureChooser>(mwin, "Select a Photo", start.data());
    pictureStep = 2;
  }
  else if (pictureStep == 2)
  {
    if (!chooser)
    {
      DebugErrorCode(ENG_FN, IERR);
      pictureStep = 0;
    }
    else
    {
      chooser->Tick();
      if (chooser->IsFinished())
      {
        const char* file = chooser->GotPictureOk() ? chooser->GetFilename() : nullptr;
        if (file && *file)
        {
          // The path is copied while the chooser still exists, since file may point into it and
          // the chooser is destroyed below.
          photoPath = file;
          DestroyPhotoTexture();
          Account* account = AccountScreensAccountOf(game);
          if (account && account->IsSetup())
            ChangeCB(0);
          LoadPhotoTexture();
        }
        chooser.reset();
        pictureStep = 0;
        UpdateVisibility();
      }
    }
  }
  // The steps wait while a popup is up, so a field does not start editing beneath a message. They
  // belong to registration alone, and edit mode stops here.
  if (AccountScreensPopupShown(mwin) || updateMode)
    return;
  // The steps run in threes for the e-mail, name and password: 1, 4 and 7 open a field, 2, 5 and 8
  // wait for ButtonsCallback to report the end of the edit, and 3, 6 and 9 check the text. At 0
  // and 10 nothing happens. A good e-mail thus goes 1, 2, 3, 4, and a refused one goes from 3 to
  // 0.
  switch (step)
  {
  case 1:
    // The step moves before editing starts, because ButtonsCallback accepts the end of the edit
    // only at step 2.
    step = 2;
    StartEditing(Get(W::Email));
    break;
  case 3:
    // Stays at 3 while the service checks the e-mail (TickCB takes the answer).
    if (!email[0] || !CheckEmail(false))
      step = 0;
    else if (!checking)
      step = 4;
    UpdateVisibility();
    break;
  case 4:
    step = 5;
    StartEditing(Get(W::UserName));
    break;
  case 6:
    // Stays at 6 while the service checks the name (TickCB takes the answer).
    if (!userName[0] || !CheckUserName())
      step = 0;
    else if (!checking)
      step = 7;
    UpdateVisibility();
    break;
  case 7:
    step = 8;
    StartEditing(Get(W::Password));
    break;
  case 9:
    // Three cases share this test. An empty password gives the reason "", which stops at step 0
    // without a message. A refused password gives a text, which is shown. An accepted one gives
    // null and goes on to step 10.
    if (const char* reason = password[0] ? AccountScreensCheckPassword(password) : "")
    {
      if (*reason)
        AccountScreensTell(mwin, nullptr, reason, 2, true);
      step = 0;
    }
    else
      step = 10;
    UpdateVisibility();
    break;
  default:
    break;
  }
}

void AccRegCC::RenderCB(int) {}

const char* AccRegCC::ChosenCountryCode()
{
  if (MWinButton* b = Get(W::Country))
    return CountryGetCountryCodeFromNum(b->ListGetPos());
  Account* account = AccountScreensAccountOf(game);
  if (updateMode && account)
    return account->GetRecord().countryCode;
  UserInfo* info = PlayersOf(game).MainUserInfo();
  DebugAssert(info != nullptr, ENG_FN, "No user data");
  return info ? info->Country : "??";
}

// Starts the registration and returns at once; true means it was sent, not that the account
// exists. The password is tested again here, since Create can be pressed without the steps having
// reached their own test.
bool AccRegCC::Register()
{
  if (IsRegistering())
    return false;
  // Copies the latest text of the fields into the buffers that are sent below.
  UpdateVisibility();
  if (const char* reason = AccountScreensCheckPassword(password))
  {
    AccountScreensTell(mwin, nullptr, reason, 2, true);
    return false;
  }
  // Kept as a copy, because the player is made from it in PhotoUploaded, well after this method
  // has returned.
  registeringCountry = ChosenCountryCode();
  AccountPopupsMWin popups(mwin);
  registering = AccountPasswordRequest::StartRegistration(ACCOUNT_TYPE_OWN, userName, password, nullptr, nullptr, email,
                                                          registeringCountry.c_str(), &popups, 1);
  // Nothing was sent, so the failure goes through the same handler as an answer, which sees a null
  // request and returns false.
  if (!registering)
    return Registered();
  // The name check and the registration may each take the web time-out (and a busy service is asked
  // again): the frames go on, the screen shows the registration under way, and TickCB takes the answer.
  AccountPasswordRequest::SendInBackground(registering);
  ShowRegistering(true);
  return true;
}

void AccRegCC::ShowRegistering(bool on)
{
  // What was typed stays as it was sent: the player is made from it.
  for (AccRegW id : {W::Email, W::UserName, W::Password, W::Country, W::Photo, W::Create})
    if (MWinButton* b = Get(id))
    {
      if (on && b->TextEditIsEditing())
        b->TextEditTurnOffEditing(0);
      on ? b->Disable() : b->Enable();
    }
  if (MWinButton* b = Get(W::Create))
    b->SetTextf("%s", on ? EngLanguagesGetStringOrDefault("AccReg_Registering", "Registering...") : "Create");
}

// The registration's answer (the request done, or refused before it was sent: registering null); true
// when the account was made.
bool AccRegCC::Registered()
{
  char emailInUse = 0;
  AccountPopupsMWin popups(mwin);
  // Taking the request out of the member first ends the registering state before any popup is
  // opened.
  const std::shared_ptr<AccountPasswordRequest> request = std::exchange(registering, nullptr);
  if (!request || !request->Finish(&popups, 1, nullptr, &emailInUse))
  {
    ShowRegistering(false);
    if (emailInUse)
    {
      mwin->PopupCloseIfOn();
      mwin->PopupOkCancel("Email already in use",
                          "You may have registered already.\nDo you wish to sign-in instead?",
                          &AfterEmailInUsePopupCB, this);
    }
    else if (!AccountScreensPopupShown(mwin))
      AccountScreensTell(mwin, "Sorry", "Could not complete registration.", 2, true);
    return false;
  }
  // The account is made and the password is not needed for what follows, so it is wiped before the
  // upload begins.
  memset(password, 0, sizeof(password));
  if (!photoPath.empty())
  {
    AccountScreensFlash(mwin, "Updating details...");
    // The upload may take the web time-out: asked on the account layer's thread too, the button still
    // showing the registration under way.
    uploading = AccountAvatarUpload::Start(userName, photoPath.c_str());
    // If the upload cannot start, control falls through to PhotoUploaded with no upload. It then
    // reports the photo as not sent and still makes the player.
    if (uploading)
    {
      AccountAvatarUpload::SendInBackground(uploading);
      return true;
    }
  }
  PhotoUploaded();
  return true;
}

// The new account's photo sent (the upload done, refused before it was sent, or no photo chosen): the
// player made from the registration.
void AccRegCC::PhotoUploaded()
{
  const std::shared_ptr<AccountAvatarUpload> upload = std::exchange(uploading, nullptr);
  ShowRegistering(false);
  // A failed photo does not undo the registration: the player is told, and the player data is made
  // all the same.
  if (!photoPath.empty() && !(upload && upload->Finish()))
    AccountScreensTell(mwin, nullptr, "Your registration was successfull, but your photo could not be uploaded.", 0,
                       true);
  // Leave empties photoPath and playerName, so copies are used for the call and for the closing
  // message, whatever becomes of the form in between.
  const std::string country = registeringCountry;
  std::string photo = photoPath;
  std::string name = userName, mail = email, player = playerName;
  DestroyPhotoTexture();
  if (!UserCreateOrUpdateUserFromNetworkAccount(game, name.c_str(), player.c_str(), ACCOUNT_TYPE_OWN, nullptr, "",
                                                mail.c_str(), country.c_str(), photo.empty() ? nullptr : photo.c_str(), 0))
  {
    AccountScreensTell(mwin, nullptr,
                       "Your registration was successfull, but your player could not be setup for the game.", 0, true);
    return;
  }
  photoPath.clear();
  playerName[0] = 0;
  // The form has gone (the start screen shows): the player is told what came of it.
  if (!AccountScreensPopupShown(mwin))
  {
    const std::string made = "Your account \"" + name + "\" is made, and you are signed in with it.";
    AccountScreensTell(mwin, "Account Made", made.c_str(), 0, false);
  }
}

void AccRegCC::RemoveVars()
{
  // Every way out (Back, Escape, a change of screen, the end) drops a registration under way with its
  // answer: the account layer's thread holds the request, never the screen.
  registering = nullptr;
  uploading = nullptr;
  checking = nullptr;
  changing = nullptr;
  disabledForChange.clear();
  AccRegCollectionController::RemoveVars();
}

// Saves what was changed in edit mode, one request at a time: the photo first, and the country
// after it through Change2CB. With checkOnly set nothing is sent or reported, and the result says
// whether there is something to save.
bool AccRegCC::ChangeCB(char checkOnly)
{
  Account* account = AccountScreensAccountOf(game);
  if (!updateMode || !account || !account->IsSetup())
  {
    if (!checkOnly)
      DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  if (photoPath.empty())
    return Change2CB(checkOnly);
  // A chosen photo counts as a change by itself, whatever the country.
  if (checkOnly)
    return true;
  if (IsChanging())
    return false;
  // "Not signed in" (no session, and no saved sign-in that renews one) is told as such: the upload's
  // own answer cannot tell it from other failures.
  if (Account_GetSessionToken(account->GetUserNameA()).empty())
  {
    AccountScreensTell(mwin, nullptr, ACCOUNT_TEXT_SIGN_IN_AGAIN, 0, true);
    return false;
  }
  // The upload may take the web time-out: asked on the account layer's thread, the frames going on.
  uploading = AccountAvatarUpload::Start(account->GetUserNameA(), photoPath.c_str());
  if (!uploading)
  {
    AccountScreensTell(mwin, nullptr, "A problem occurred updating your photo.", 0, true);
    return false;
  }
  AccountAvatarUpload::SendInBackground(uploading);
  ShowChanging(true);
  return true;
}

// Switches the form off for a request and back on afterwards. Just the buttons that were enabled
// are disabled and remembered, so a password field that StartingCB had disabled is not enabled by
// the way back.
void AccRegCC::ShowChanging(bool on)
{
  // What was chosen stays as it was sent until the answer.
  if (on)
  {
    for (AccRegW id : {W::Email, W::UserName, W::Password, W::EmailChange, W::UserNameChange, W::PasswordChange,
                       W::Country, W::Photo, W::PhotoPic, W::PicShowType, W::Create})
      if (MWinButton* b = Get(id); b && b->IsEnabled())
      {
        if (b->TextEditIsEditing())
          b->TextEditTurnOffEditing(0);
        b->Disable();
        disabledForChange.push_back(id);
      }
  }
  else
  {
    // The list is emptied as it is taken, so the next request starts with a fresh one.
    for (AccRegW id : std::exchange(disabledForChange, {}))
      if (MWinButton* b = Get(id))
        b->Enable();
  }
  if (MWinButton* b = Get(W::Create))
  {
    b->SetTextf("%s", on ? EngLanguagesGetStringOrDefault("AccReg_Updating", "Updating...") : "Update");
    // A change of e-mail or name can start while Update is hidden because nothing else differs. It
    // is shown here to carry the "Updating..." text, and UpdateVisibility hides it again later if
    // there is nothing to save.
    if (on)
      b->Show();
  }
}

// Edit mode: the new photo sent (TickCB): on success it becomes the account's avatar, and the country
// follows when it was changed too.
void AccRegCC::PhotoChanged()
{
  const std::shared_ptr<AccountAvatarUpload> upload = std::exchange(uploading, nullptr);
  ShowChanging(false);
  Account* account = AccountScreensAccountOf(game);
  // On failure photoPath is kept, so the photo still counts as a change and can be sent again with
  // Update.
  if (!upload || !upload->Finish() || !account || !account->IsSetup())
  {
    AccountScreensTell(mwin, nullptr, "A problem occurred updating your photo.", 0, true);
    UpdateVisibility();
    return;
  }
  // The player's copy of the photo becomes the account's avatar.
  UserClass* user = PlayersOf(game).User();
  const char* ext = EngMiscGetExtensionFromFilename(photoPath.c_str());
  if (user && ext && Account_IsAvatarExtensionAllowed(ext))
  {
    std::string target = Account_GetUsersFolder() + "/" + user->GetNameForFiles(0) + "." + ext;
    // A photo that already lies at the target path is used without copying it onto itself. The
    // avatar is updated only when the file is in place.
    if (target == photoPath || EngFileCopyFile(photoPath.c_str(), target.c_str(), 0))
    {
      account->UpdateAvatar(ext);
      user->Save(0);
    }
  }
  // The path is emptied before the reload, so that LoadPhotoTexture shows the account's avatar and
  // the photo no longer counts as a change.
  photoPath.clear();
  LoadPhotoTexture();
  UpdateVisibility();
  mwin->PopupCloseIfOn();
  // The country follows when the message is answered. Change2CB sends nothing if the country is
  // the same, so this needs no test of its own.
  mwin->PopupMessageWithCB(nullptr, "Your photo has been updated.",
                           [](MWin*, char, void* self) { static_cast<AccRegCC*>(self)->Change2CB(0); }, this);
}

// The country half of ChangeCB, also called on its own after a photo. It returns false both when
// nothing differs and when a request could not be started.
bool AccRegCC::Change2CB(char checkOnly)
{
  Account* account = AccountScreensAccountOf(game);
  if (!updateMode || !account || !account->IsSetup())
  {
    if (!checkOnly)
      DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  std::string code = ChosenCountryCode();
  if (code == account->GetRecord().countryCode)
    return false;
  if (checkOnly)
    return true;
  if (IsChanging())
    return false;
  changing = AccountChangeRequest::StartCountry(account->GetUserNameA(), code.c_str());
  if (!changing)
  {
    AccountScreensTell(mwin, nullptr, "A problem occurred updating your country.", 0, true);
    return false;
  }
  // The one member changing serves country, e-mail and name alike, so the kind is noted for
  // Changed to pick the right handling.
  changingWhat = Change::Country;
  changingCountry = code;
  AccountChangeRequest::SendInBackground(changing);
  ShowChanging(true);
  return true;
}

// Edit mode: the answer to a change of the country, the e-mail or the name (TickCB).
void AccRegCC::Changed()
{
  const std::shared_ptr<AccountChangeRequest> request = std::exchange(changing, nullptr);
  // The form is restored before the result is looked at, so each outcome below finds it usable.
  ShowChanging(false);
  Account* account = AccountScreensAccountOf(game);
  AccountPopupsMWin popups(mwin);
  switch (changingWhat)
  {
  case Change::Country:
  {
    // An older problem text is cleared first, so that the comparison after Finish cannot mistake
    // it for the result of this request.
    Account_ClearLastProblem();
    if (!request->Finish(nullptr) || !account)
    {
      const bool signedOut = strcmp(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN) == 0;
      AccountScreensTell(mwin, nullptr,
                         signedOut ? ACCOUNT_TEXT_SIGN_IN_AGAIN : "A problem occurred updating your country.", 0, true);
      break;
    }
    if (UserClass* user = PlayersOf(game).User())
    {
      // The player's profile and the account each keep a country code. Both are updated before the
      // save, and the Update button then finds no difference left.
      user->UpdateCountryCode(changingCountry.c_str());
      account->UpdateCountryCode(changingCountry.c_str());
      user->Save(0);
    }
    AccountScreensTell(mwin, nullptr, "Your country has been updated.", 0, false);
    break;
  }
  // The stored address is not changed here: the new one takes effect through the instructions in
  // the mail, so the form goes on showing the old one.
  case Change::Email:
    if (request->Finish(&popups))
    {
      newEmail[0] = 0;
      AccountScreensTell(mwin, nullptr,
                         "An email has been sent to your new email address.\n\nFollow the instructions in the email "
                         "to change your email address.\n\nIf you do not receive the email soon, check your Spam, "
                         "Junk or Bulk mail folders.",
                         0, false);
    }
    break;
  case Change::Name:
  {
    const char ok = request->Finish(&popups);
    // A problem with the name itself has its own text and is shown in place of the general result.
    if (!request->NameProblem().empty())
    {
      mwin->PopupErrorWithTitle("Username Not OK", request->NameProblem().c_str());
      break;
    }
    if (!ok || !account || !account->IsSetup())
      break;
    const _AccountRecord& r = account->GetRecord();
    // The account is set up again with its own values and just the name replaced. A record without
    // an account type counts as ACCOUNT_TYPE_OWN.
    account->SetupFromNetworkAccount(r.accountType ? _AccountType(r.accountType) : ACCOUNT_TYPE_OWN, newUserName,
                                     nullptr, r.extraId, r.email, r.countryCode, r.verified);
    if (UserClass* user = PlayersOf(game).User())
      user->Save(0);
    EngSafeStrcpy(userName, newUserName, sizeof(userName));
    if (MWinButton* b = Get(AccRegW::UserName))
      b->TextEditSetText(userName);
    if (MWinButton* b = Get(AccRegW::UserNameChange))
      b->Hide();
    newUserName[0] = 0;
    // The window is kept in a local, because the message is shown after the form has gone back.
    // The return skips UpdateVisibility for the same reason.
    MWin* window = mwin;
    AccountScreensGoBack(screens);
    AccountScreensTell(window, nullptr, "Your username has been updated.", 0, false);
    return;
  }
  }
  UpdateVisibility();
}

// Takes the answer of the popup opened by ChangeEmail. An empty, unchanged or malformed address
// ends here without a message and without a request.
void AccRegCC_EmailEntered(MWin*, char result, void* self)
{
  auto* me = static_cast<AccRegCC*>(self);
  if (result != MWIN_POPUP_RESULT_OK || me->IsChanging())
    return;
  DebugInfoFn(ENG_FN, "[%s]", me->newEmail);
  Account* account = AccountScreensAccountOf(me->game);
  const char* user = account ? account->GetUserNameA() : me->userName;
  if (!me->newEmail[0] || strcmp(me->newEmail, me->email) == 0 || !Account_IsEmailValid(me->newEmail))
    return;
  // The service may take the web time-out: asked on the account layer's thread, TickCB takes the answer.
  AccountPopupsMWin popups(me->mwin);
  me->changing = AccountChangeRequest::StartEmail(&popups, user, me->email, me->newEmail);
  if (!me->changing)
    return;
  me->changingWhat = AccRegCC::Change::Email;
  AccountChangeRequest::SendInBackground(me->changing);
  me->ShowChanging(true);
}

void AccRegCC::ChangeEmail()
{
  // The popup is answered after this method has returned, so the text goes into a member and not a
  // local. It is emptied first so that no earlier entry remains.
  newEmail[0] = 0;
  mwin->PopupGetTextSetOptions(MWIN_TEXTEDIT_NO_SPACES, 0, 0);
  mwin->PopupGetText(nullptr, "Enter your new email address:", newEmail, sizeof(newEmail) - 1, &AccRegCC_EmailEntered,
                     this);
}

// Takes the name typed in the popup of ChangeUserName. An empty name or the present one sends
// nothing.
void AccRegCC_UserNameEntered(MWin*, char result, void* self)
{
  auto* me = static_cast<AccRegCC*>(self);
  if (result != MWIN_POPUP_RESULT_OK || !me->newUserName[0] || strcmp(me->newUserName, me->userName) == 0 ||
      me->IsChanging())
    return;
  Account* account = AccountScreensAccountOf(me->game);
  if (!account || !account->IsSetup())
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  // The service's test of the name, then the rename, on the account layer's thread; TickCB takes the
  // answer.
  AccountPopupsMWin popups(me->mwin);
  me->changing = AccountChangeRequest::StartRename(&popups, account->GetUserNameA(), me->newUserName, true);
  if (!me->changing)
    return;
  me->changingWhat = AccRegCC::Change::Name;
  AccountChangeRequest::SendInBackground(me->changing);
  me->ShowChanging(true);
}

void AccRegCC_UserNameWarned(MWin*, char result, void* self)
{
  auto* me = static_cast<AccRegCC*>(self);
  // The flag is already set by now, so this second call goes past the warning to the entry of the
  // name.
  if (result == MWIN_POPUP_RESULT_OK)
    me->ChangeUserName();
}

// Runs twice on first use: the first call shows the warning and returns, and the second, made by
// its OK answer, asks for the name. Later presses in the same run ask straight away.
void AccRegCC::ChangeUserName()
{
  if (!g_userNameWarned)
  {
    g_userNameWarned = true;
    mwin->PopupOkCancel(nullptr, "You can only do this once.\n\nContinue?", &AccRegCC_UserNameWarned, this);
    return;
  }
  newUserName[0] = 0;
  mwin->PopupGetText(nullptr, "Enter your desired user name:", newUserName, sizeof(newUserName) - 1,
                     &AccRegCC_UserNameEntered, this);
}

namespace
{
// The password is changed on the website, not by a request from this form, so agreeing just opens
// the page.
void PasswordChangeAnswered(MWin* mwin, char result, void*)
{
  if (result == MWIN_POPUP_RESULT_OK)
    VariousGoToWebsitePage(mwin, nullptr, "network", 0, 0, 1, 0);
}
}  // namespace

// Returns 1 when the press has been dealt with and 0 when it is not one of this form's buttons.
// Most work is merely started here and carried on by TickCB.
char AccRegCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // While the registration or a change is with the service only leaving is taken (the form is what was
  // sent).
  if ((IsRegistering() || IsChecking() || IsChanging()) && button && !button->IsHideButtonOfParentWindow())
    return 1;
  if (!button)
    return 0;
  const bool ended = info && info->textEditEvent != 255;
  if (button == Get(W::Email) || button == Get(W::UserName) || button == Get(W::Password))
  {
    if (updateMode)
      return 1;
    // The waiting step of the field: the end of the name edit moves 5 to 6, which makes the next
    // tick check it. Editing the e-mail again at step 5 does not match its 2, so the step stays
    // where it is.
    const unsigned from = button == Get(W::Email) ? 2 : button == Get(W::UserName) ? 5 : 8;
    if (ended && step == from)
      step = from + 1;
    // The fields follow the edits (the checks of the next tick read them).
    UpdateVisibility();
    return 1;
  }
  if (button == Get(W::EmailChange))
  {
    ChangeEmail();
    return 1;
  }
  if (button == Get(W::UserNameChange))
  {
    if (updateMode)
      ChangeUserName();
    return 1;
  }
  if (button == Get(W::PasswordChange))
  {
    if (updateMode)
    {
      memset(password, 0, sizeof(password));
      mwin->PopupYesNo(nullptr, "You need to go online to change your password.\n\nContinue?", &PasswordChangeAnswered,
                       nullptr);
    }
    return 1;
  }
  if (button == Get(W::Photo) || button == Get(W::PhotoPic))
  {
    // Asks TickCB to open the chooser on its next tick. While one is open the value is 2, and
    // further presses are ignored.
    if (pictureStep == 0)
      pictureStep = 1;
    return 1;
  }
  if (button == Get(W::PicShowType))
  {
    blendType = button->ListGetPos();
    LoadPhotoTexture();
    return 1;
  }
  if (button == Get(W::PhotoInfo))
  {
    mwin->PopupMessageNoTitle(
      "Use PNG files if you want transparency, or select an option to hide either the white or black background of "
      "the picture.\n\nPhotos without transparency will have a frame added.\n\nPlayer pictures can be turned on or "
      "off in the display options.");
    return 1;
  }
  if (button == Get(W::Country))
  {
    // In edit mode a new country can make Update appear, and choosing the account's own again can
    // hide it.
    UpdateVisibility();
    return 1;
  }
  if (button == Get(W::Create))
  {
    if (updateMode)
      ChangeCB(0);
    else
      Register();
    return 1;
  }
  if (button->IsHideButtonOfParentWindow())
  {
    Leave();
    return 1;
  }
  return 0;
}
