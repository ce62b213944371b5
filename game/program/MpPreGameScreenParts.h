// MpPreGameScreenParts.h - the game's parts the pre-game screen (MpPreGameScreen.cpp) and its set-up
// exchange (MpSetupExchange.cpp) reach: the match's control and messages, the players' options and
// network settings, the session's control, the texts; and the exchange's timing. Main thread only.
#pragma once

#include "CommonCC.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "Game.h"
#include "GamePreGame.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MpControl.h"
#include "MpOptions.h"
#include "MpWorkings.h"
#include "PlayerOptions.h"
#include "User.h"
#include "ZorvikScreens.h"

#include <string>

// In an unnamed namespace, as they were in the screen's own file: each of the two files has them.
namespace
{
constexpr double kNextRequestSoon = 1.0;  // seconds after an accepted step of the exchange
constexpr double kRequestRepeat = 10.0;   // an unanswered request is sent again
constexpr double kWaitWhileOpponentLoads = 5.0;
constexpr double kRttGap = 2.0;
constexpr const char* kMakersSite = "the game's home page";
constexpr _ColourRGBA kSameSetting = {1, 1, 1, 1};
constexpr _ColourRGBA kOtherSetting = {0.694f, 0, 0, 1};

inline const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
inline Game* TheGame() { return main_game; }
inline MpControl* MatchControl() { return main_game ? main_game->GetMpControl() : nullptr; }
inline MpWorkings* Workings() { return main_game ? main_game->GetMpWorkings() : nullptr; }
inline int State()
{
  MpControl* c = MatchControl();
  return c ? int(c->vars.state) : int(MPC_UN_INIT);
}
inline void SetState(int state)
{
  if (MpControl* c = MatchControl())
    c->SetState(state);
}
inline const char* StateName() { return MpControlStateName(State()); }
inline PlayerOptions* Options(int player) { return DesignGetOptions(player); }
inline MpNetworkSettings* NetworkSettings()
{
  UserOptions* options = main_game ? main_game->GetUserOptions(1) : nullptr;
  return options ? MpOptionsGet(options) : nullptr;
}
// One entry of a list token ("" outside it).
inline std::string ListEntry(const char* token, int index) { return EngLanguagesGetStringOrDefault(token, index, ""); }
inline void SetText(MWinButton* b, const char* text)
{
  if (b)
    b->SetText(text);
}
inline void SetColour(MWinButton* b, const _ColourRGBA& c)
{
  if (b)
    b->SetTextColour(c.red, c.green, c.blue, c.alpha);
}
inline CommonCC* Frame(MWinScreens* screens) { return static_cast<ZorvikScreens*>(screens)->GetCommonCC(); }
inline EngUInt32 Current(MWinScreens* screens) { return screens ? screens->GetCurrentScreen() : 0; }
inline bool UsesGamepad(MWin* mwin) { return mwin && mwin->IsControllerMode(); }
inline const char* ControllerText(bool gamepad) { return Text(gamepad ? "Misc_GamepadController" : "Misc_MouseController"); }
inline GamePreGame* Session() { return main_game ? main_game->GetPreGame() : nullptr; }
// The session's pre-game control; null without a session (or while it ends).
inline MpPreGameControl* Pregame() { return Session() ? Session()->Control() : nullptr; }
}  // namespace
