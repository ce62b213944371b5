// AccountLayouts.h - the layouts of the seven online-account screens: provider choice "AccNewSel",
// registration "AccReg", sign-in "AccLogin", Facebook "AccFacebook", Google "AccGoogle", profile
// "AccProfile" and rankings "AccRankings".
//
// They are layouts of the family in LayoutFamily.h (a widget table each, built in creation order) whose
// window is their own: four have a title bar with the toolkit's hide button (and the rankings an extra
// "Info" button), placed below the menu bar. The classes stay abstract: the behaviour controllers
// (AccountScreens.h) derive from them and reach the widgets through Get(XxxW::...).
#pragma once

#include "LayoutFamily.h"

// The window of an account layout (rectangle in the 640 by 480 space).
struct AccountWindowSpec
{
  float x, y, w, h;
  bool titleBar;
  const char* title;       // with titleToken when given
  const char* titleToken;
  const char* hideToken;   // hide button "Back" when the window has a title bar
  const char* extraText;   // null: no extra button
  const char* extraToken;
  float alpha;             // colour multiplier 1, 1, 1, alpha
  int titleAlign;
};

// Base of the account layouts: builds the collection with the layout's own window.
class AccountLayoutController : public LayoutController
{
public:
  char CreateCollection(MWin* root) override;
  const AccountWindowSpec& WindowSpec() const { return *windowSpec; }

protected:
  AccountLayoutController(const LayoutSpec& spec, const AccountWindowSpec& window, MWinScreens* screens)
    : LayoutController(spec, screens), windowSpec(&window)
  {
  }
  MWinWindow* AddAccountWindow(MWinCollection* into);

private:
  const AccountWindowSpec* windowSpec;
};

#define ZORVIK_ACCOUNT_LAYOUT(Name, Count)                                                                  \
  class Name##CollectionController : public AccountLayoutController                                       \
  {                                                                                                        \
  public:                                                                                                  \
    using W = Name##W;                                                                                     \
    static const LayoutSpec layoutSpec;                                                                    \
    static const AccountWindowSpec windowSpec;                                                             \
    explicit Name##CollectionController(MWinScreens* screens)                                             \
      : AccountLayoutController(layoutSpec, windowSpec, screens)                                          \
    {                                                                                                      \
    }                                                                                                      \
    template <class T = MWinButton>                                                                        \
    T* Get(Name##W id) const                                                                               \
    {                                                                                                      \
      return GetAs<T>(int(id));                                                                            \
    }                                                                                                      \
                                                                                                           \
  protected:                                                                                               \
    MWinButton** Widgets() override { return widgets; }                                                    \
    MWinButton* const* Widgets() const override { return widgets; }                                        \
    MWinButton* widgets[Count] = {};                                                                       \
  };

enum class AccNewSelW : int
{
  TitlePic, Create, Login, LoginFacebook, LoginGoogle, LoginApple, CreateLocal, Back, Count,
};
enum class AccLoginW : int
{
  LoginBg, NameOrEmailText, NameOrEmail, PasswordText, Password, Login, Forgot, Count,
};
enum class AccFacebookW : int
{
  TitlePic, Status, Back, Count,
};
enum class AccGoogleW : int
{
  TitlePic, Status, Back, Count,
};
enum class AccRegW : int
{
  LoginBg, EmailText, Email, EmailChange, UserNameText, UserName, UserNameChange, PasswordText, Password,
  PasswordChange, CountryText, Country, PhotoText, PicShowType, PhotoInfo, Photo, PhotoPic, Create, Count,
};
enum class AccProfileW : int
{
  ProfileBg, Info, Avatar, Change, Verify, Subscribe, Disconnect, GamesBg, Games, RankingBg, Rankings,
  RankingsInfo, RankingsUpdate, Count,
};
enum class AccRankingsW : int
{
  Which, Rankings, WhichPanel, Count,
};

ZORVIK_ACCOUNT_LAYOUT(AccNewSel, 8)
ZORVIK_ACCOUNT_LAYOUT(AccLogin, 7)
ZORVIK_ACCOUNT_LAYOUT(AccFacebook, 3)
ZORVIK_ACCOUNT_LAYOUT(AccGoogle, 3)
ZORVIK_ACCOUNT_LAYOUT(AccReg, 18)
ZORVIK_ACCOUNT_LAYOUT(AccProfile, 13)
ZORVIK_ACCOUNT_LAYOUT(AccRankings, 3)
