// AccountLayouts.cpp - the widget tables and windows of the online-account layouts.
#include "AccountLayouts.h"

#include "EngMemory.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"

#include <cstring>

// ---- The family's steps with the layout's own window ---------------------------------------------
char AccountLayoutController::CreateCollection(MWin* root)
{
  // Cleared before anything can fail, so after a failed call the member is null and does not still
  // point at a collection from an earlier build.
  collection = nullptr;
  if (!root)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  MWinDesktop* desktop = root->GetDesktop();
  if (!desktop)
  {
    DebugError(ENG_FN, "Could not get default desktop");
    return 0;
  }
  // The layout's name from its ACCOUNT_SPEC line doubles as the collection's name, for example
  // "AccReg" for the registration screen.
  MWinCollection* made = desktop->AddCollection(Spec().name);
  if (!made)
  {
    DebugError(ENG_FN, "Could not create collection <%s>", Spec().name);
    return 0;
  }
  // The phone and tablet layouts are not used on the computer: every layout setting builds this one.
  made->SetScreenLayout(root->GetLayoutIndex());
  AddAccountWindow(made);
  // Stored only once the build steps have run. The member is still null while AddAccountWindow
  // works, which is why that method takes the collection as a parameter.
  collection = made;
  return 1;
}

// Turns the layout's AccountWindowSpec into the toolkit's creation record, adds the window to the
// given collection and connects it to this controller. The member window is cleared first, so it
// is null when the toolkit refuses the window, and the caller gets null as well.
MWinWindow* AccountLayoutController::AddAccountWindow(MWinCollection* into)
{
  const AccountWindowSpec& s = WindowSpec();
  window = nullptr;
  _MWinWindowCreateInfo info;
  // Zeroing the whole record lets the later steps fill in only what a window has: without a title
  // bar or an extra button, their texts, textures and tokens stay empty strings.
  memset(&info, 0, sizeof(info));
  info.x = s.x;
  info.y = s.y;
  info.width = s.w;
  info.height = s.h;
  info.hasTitleBar = s.titleBar ? 1 : 0;
  // The hide button comes with the title bar and has no switch of its own. Windows without a bar
  // have to offer the way back as a widget, as the "Back" rows of newSelRows and providerRows do.
  info.hasHideButton = s.titleBar ? 1 : 0;
  info.hasExtraButton = s.extraText ? 1 : 0;
  // Null texts in a spec become empty strings here, so a spec may leave out its title and any of
  // its tokens.
  EngSafeStrcpy(info.title, s.title ? s.title : "", sizeof(info.title));
  EngSafeStrcpy(info.titleToken, s.titleToken ? s.titleToken : "", sizeof(info.titleToken));
  // Every account window has the panel behind it, with or without a title bar: the chooser's buttons on a
  // bare black screen looked unfinished.
  EngSafeStrcpy(info.backTexBut, MWIN_TEXBUT_DEFAULT, sizeof(info.backTexBut));
  EngSafeStrcpy(info.titleTexBut, MWIN_TEXBUT_NONE, sizeof(info.titleTexBut));
  EngSafeStrcpy(info.font, s.titleBar ? LAYOUT_FONT : MWIN_FONT_DEFAULT, sizeof(info.font));
  if (s.titleBar)
  {
    EngSafeStrcpy(info.hideText, "Back", sizeof(info.hideText));
    EngSafeStrcpy(info.hideTexBut, MWIN_TEXBUT_DEFAULT, sizeof(info.hideTexBut));
    EngSafeStrcpy(info.hideToken, s.hideToken ? s.hideToken : "", sizeof(info.hideToken));
  }
  // extraText decides whether the extra button exists and is also its label; an extraToken given
  // without it is ignored.
  if (s.extraText)
  {
    EngSafeStrcpy(info.extraText, s.extraText, sizeof(info.extraText));
    EngSafeStrcpy(info.extraTexBut, MWIN_TEXBUT_DEFAULT, sizeof(info.extraTexBut));
    EngSafeStrcpy(info.extraToken, s.extraToken ? s.extraToken : "", sizeof(info.extraToken));
  }
  // Replaces the index CreateCollection has just set, so the window is added under layout 0
  // whatever layout the toolkit is using.
  into->SetScreenLayout(0);
  window = into->AddWindow(LAYOUT_WINDOW, &info);
  if (!window)
  {
    DebugError(ENG_FN, "Could not add window");
    return nullptr;
  }
  // Red, green and blue stay at 1, so only the spec's alpha changes the look: 1 for the chooser
  // and provider windows, 0.8 for the four with a title bar.
  window->SetColour(1, 1, 1, s.alpha);
  window->SetTextScale(1, 1);
  window->SetTitleAlign(s.titleAlign);
  window->SetVirtualSize(0, 0);
  if (!AddMainWinWindowButtonsToWindowNormal(window))
    DebugError(ENG_FN, "Could not add buttons to window");
  window->SetController(this);
  return window;
}

// ---- Tables ----------------------------------------------------------------------------------------
namespace
{
using namespace LayoutStyles;
constexpr LayoutStyle N = S(1, 1, 1, 0.8f, 1, 1, ALIGN_C);   // the account screens' usual text
constexpr LayoutStyle NL = S(1, 1, 1, 0.8f, 1, 1, ALIGN_L);
constexpr LayoutStyle NR = S(1, 1, 1, 0.8f, 1, 1, ALIGN_R);
constexpr LayoutStyle SMALL = S(1, 1, 1, 0.7f, 0.75f, 0.9f, ALIGN_C);
constexpr LayoutStyle SMALL_L = S(1, 1, 1, 0.7f, 0.75f, 0.9f, ALIGN_L);
constexpr LayoutStyle PIC = S(0, 0, 0, 0.7f, 0.7f, 1, ALIGN_C);
// DEF and NONE hold the constants' names as text, the form in which the rows name a texture
// button, next to skin names such as "Back2". AddAccountWindow uses the constants themselves.
constexpr const char* DEF = "MWIN_TEXBUT_DEFAULT";
constexpr const char* NONE = "MWIN_TEXBUT_NONE";
// The skin has no separate picture frames: photos and avatars sit on its darker panel.
constexpr const char* PHOTO_BACK = "Back3";

// clang-format off
const LayoutRow newSelRows[] = {
  {"TitlePic", PUSH, "Back2", "", 170, 10, 300, 90, PIC},
  {"Create", PUSH, DEF, "Create account", 220, 170, 200, 35, N, "AccNewSel_Create"},
  {"Login", PUSH, DEF, "Sign in", 220, 220, 200, 35, N, "Users_SignIn"},
  {"LoginFacebook", PUSH, DEF, "Sign in with Facebook", 220, 270, 200, 35, N, "AccNewSel_LoginFacebook"},
  {"LoginGoogle", PUSH, DEF, "Sign in with Google", 220, 320, 200, 35, N, "AccNewSel_LoginGoogle"},
  {"LoginApple", PUSH, DEF, "Sign in with Apple", 290, 290, 200, 35, N},
  {"CreateLocal", PUSH, DEF, "Create offline account", 220, 370, 200, 35, N, "AccNewSel_CreateLocal"},
  {"Back", PUSH, DEF, "Back", 535, 430, 90, 35, N, "Common_ButtonGoBack"},
};
// Rows must stand in the order of AccLoginW, because Get turns an id straight into an index:
// AccLoginW::Password is 4 and must be the fifth row. The password field is shorter than the name
// field to make room for "Forgot?", which ends at 445 + 45 = 490, level with the name field's 275
// + 215.
const LayoutRow loginRows[] = {
  {"LoginBg", FRAME, NONE, "Your info", 120, 150, 400, 180, NL, "AccLogin_YourInfo"},
  {"NameOrEmailText", LABEL, NONE, "Username or Email:", 150, 190, 120, 30, NR, "AccLogin_NameOrEmail"},
  {"NameOrEmail", EDIT, DEF, "", 275, 190, 215, 30, NL},
  {"PasswordText", LABEL, NONE, "Password:", 150, 230, 120, 30, NR, "AccLogin_Password"},
  {"Password", EDIT, DEF, "", 275, 230, 160, 30, NL},
  {"Login", PUSH, DEF, "Sign in", 270, 285, 100, 30, N, "Users_SignIn"},
  {"Forgot", PUSH, DEF, "Forgot?", 445, 235, 45, 22, SMALL, "AccLogin_Forgot"},
};
// Shared by the Facebook and Google layouts, so a row added or moved here needs the same change in
// both AccFacebookW and AccGoogleW.
const LayoutRow providerRows[] = {
  {"TitlePic", PUSH, "Back2", "", 170, 10, 300, 90, PIC},
  {"Status", LABEL, "Back2", "Status", 112.5f, 255, 415, 35, N},
  {"Back", PUSH, DEF, "Back", 535, 430, 90, 35, N, "Common_ButtonGoBack"},
};
// The text fields end at 265 + 145 = 410, leaving room for the Change buttons at 420 to 480. The
// country list has no such button and runs the full width to 265 + 215 = 480.
const LayoutRow regRows[] = {
  {"LoginBg", FRAME, DEF, "Your info", 132.5f, 35, 375, 385, NL, "AccLogin_YourInfo"},
  {"EmailText", LABEL, NONE, "Email:", 145, 75, 115, 30, NR},
  {"Email", EDIT, DEF, "", 265, 75, 145, 30, NL},
  {"EmailChange", PUSH, DEF, "Change", 420, 80, 60, 25, SMALL, "System_Change"},
  {"UserNameText", LABEL, NONE, "Username:", 145, 115, 115, 30, NR},
  {"UserName", EDIT, DEF, "", 265, 115, 145, 30, NL},
  {"UserNameChange", PUSH, DEF, "Change", 420, 119, 60, 25, SMALL, "System_Change"},
  {"PasswordText", LABEL, NONE, "Password:", 145, 155, 115, 30, NR, "AccLogin_Password"},
  {"Password", EDIT, DEF, "", 265, 155, 145, 30, NL},
  {"PasswordChange", PUSH, DEF, "Change", 420, 159, 60, 25, SMALL, "System_Change"},
  {"CountryText", LABEL, NONE, "Country:", 145, 195, 115, 30, NR},
  {"Country", LIST, DEF, "Row 1", 265, 195, 215, 30, NL},
  {"PhotoText", LABEL, NONE, "Photo:", 145, 240, 115, 30, NR},
  {"PicShowType", LIST, DEF, "Row 1", 370, 275, 110, 30, SMALL_L},
  {"PhotoInfo", PUSH, DEF, "?", 455, 240, 25, 30, N},
  {"Photo", PUSH, DEF, "Select", 370, 240, 75, 30, N, "Common_Select"},
  {"PhotoPic", LABEL, PHOTO_BACK, "", 265, 240, 95, 120, N},
  {"Create", PUSH, DEF, "Create", 270, 375, 100, 30, N},
};
// Two frames share the top, 5 to 370 and 385 to 630, both ending at 10 + 165 = 175; the games
// frame starts below them at 185.
const LayoutRow profileRows[] = {
  {"ProfileBg", FRAME, DEF, "Your Details", 5, 10, 365, 165, NL, "AccProfile_YourDetails"},
  {"Info", TAB, DEF, nullptr, 15, 45, 265, 85, N},
  {"Avatar", LABEL, DEF, "", 290, 45, 70, 85, N},
  {"Change", PUSH, DEF, "Change", 290, 140, 70, 25, N, "System_Change"},
  {"Verify", PUSH, DEF, "Verify", 95, 140, 70, 25, N, "Recommend_Verify"},
  {"Subscribe", PUSH, DEF, "Subscribe", 175, 140, 70, 25, N, "Common_Subscribe"},
  {"Disconnect", PUSH, DEF, "Disconnect", 15, 140, 70, 25, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_C), "Common_ButtonDisconnect"},
  {"GamesBg", FRAME, DEF, "Recent Games Played", 5, 185, 630, 265, NL, "AccProfile_GamesPlayed"},
  {"Games", TAB, DEF, nullptr, 15, 220, 610, 220, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_C)},
  {"RankingBg", FRAME, DEF, "Your Level", 385, 10, 245, 165, NL, "AccProfile_YourLevel"},
  {"Rankings", TAB, DEF, nullptr, 395, 50, 225, 115, N},
  {"RankingsInfo", PUSH, DEF, "?", 605, 15, 20, 20, N},
  {"RankingsUpdate", PUSH, DEF, "Update", 530, 15, 65, 20, N, "Scores_Update"},
};
// The table starts at 135, clear of the panel on its left, which ends at 10 + 115 = 125.
const LayoutRow rankingsRows[] = {
  {"Which", CHOICE, DEF, "", 0, 200, 95, 30, N},
  {"Rankings", TAB, "Back2", nullptr, 135, 5, 500, 440, N},
  {"WhichPanel", PANEL, DEF, "", 10, 5, 115, 70, N},
};
// clang-format on
}  // namespace

// Builds the enum, class and collection names from one word and stops the build when table and
// enum differ in length, for example 18 rows against AccRegW::Count. It compares counts only, so
// two swapped rows still compile and Get then returns the wrong widget. The array size given to
// ZORVIK_ACCOUNT_LAYOUT is a separate number and must be changed along with them.
#define ACCOUNT_SPEC(Name, rows)                                                                           \
  static_assert(sizeof(rows) / sizeof(rows[0]) == size_t(Name##W::Count), #Name " table and ids differ");   \
  const LayoutSpec Name##CollectionController::layoutSpec = {#Name, #Name "CollectionController", rows,      \
                                                             int(Name##W::Count)};

ACCOUNT_SPEC(AccNewSel, newSelRows)
ACCOUNT_SPEC(AccLogin, loginRows)
ACCOUNT_SPEC(AccFacebook, providerRows)
ACCOUNT_SPEC(AccGoogle, providerRows)
ACCOUNT_SPEC(AccReg, regRows)
ACCOUNT_SPEC(AccProfile, profileRows)
ACCOUNT_SPEC(AccRankings, rankingsRows)
#undef ACCOUNT_SPEC

// x, y, w, h, title bar, title, token, hide token, extra text, extra token, alpha, title alignment
const AccountWindowSpec AccNewSelCollectionController::windowSpec = {0, 0, 640, 480, false, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, 1, 0};
// A copy of the chooser's values, so a change to that window reaches both provider screens too.
const AccountWindowSpec AccFacebookCollectionController::windowSpec = AccNewSelCollectionController::windowSpec;
const AccountWindowSpec AccGoogleCollectionController::windowSpec = AccNewSelCollectionController::windowSpec;
// With no hide token, the hide button gets the text "Back" and an empty token.
const AccountWindowSpec AccLoginCollectionController::windowSpec = {
  0, 30, 640, 480, true, "Sign in to your Korrin' Network Account", "AccLogin_Title", nullptr, nullptr, nullptr,
  0.8f, 1};
// Starting at 30 with a height of 450, the window ends exactly at the bottom of the 480-unit
// space.
const AccountWindowSpec AccRegCollectionController::windowSpec = {
  0, 30, 640, 450, true, "Create a Korrin' Network Account", "AccReg_Title", "Common_ButtonGoBack", nullptr,
  nullptr, 0.8f, 1};
const AccountWindowSpec AccProfileCollectionController::windowSpec = {
  0, 30, 640, 480, true, "Account Profile", "AccProfile_Title", "Common_ButtonGoBack", nullptr, nullptr, 0.8f, 1};
// The one account window with an extra button: "Info" switches it on and labels it.
const AccountWindowSpec AccRankingsCollectionController::windowSpec = {
  0, 30, 640, 450, true, "Online Rankings", "AccRankings_Title", "Common_ButtonGoBack", "Info", "Common_InfoShort",
  0.8f, 1};
