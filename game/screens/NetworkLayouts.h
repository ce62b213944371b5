// NetworkLayouts.h - the layouts of the lobby's three screens: the lobby "Network" (screen 'mpNW'), the
// network options "MpOptions" ('mpOL') and the game type select "MpSelect" ('mpSL').
//
// Each is a widget table of the layout family (LayoutFamily.h) in a window of its own below the menu
// bar: a title bar with the toolkit's "Back" button (and on the lobby a "Help" button), built by the
// titled-window step the account layouts use (AccountLayoutController). The classes stay abstract: the
// behaviour controllers (NetworkScreens.h) derive from them and reach the widgets through Get(XxxW::...).
#pragma once

#include "AccountLayouts.h"

enum class NetworkW : int
{
  PlayersText, Players, ReportPlayer, PlayersInfo, Info, Status, GamesText, Games, JoinGame, CreateGame, GameText,
  GameBg, GamePlayers, GameInvite, GameStart, GameEnd, Sleep, SleepInfo, ChatTitleText, ChatTexts, ChatSend,
  ChatEntry, ChatInfo, Count,
};
enum class MpOptionsW : int
{
  Bg, AutoLoginText, AutoLogin, PortText, Port, PortsCloseText, PortsClose, PortsCloseInfo, PortsText1, PortsText2,
  ShowOnlineText, ShowOnline, ShowOfflineText, ShowOffline, ShowNumOnlineText, ShowNumOnline, SoundsText, Sounds,
  ChatSoundsText, ChatSounds, PortInfo, AutoLoginInfo, Div1, Div2, Div3, ShowInfo, Div4, ServerText, Server,
  ServerInfo, Count,
};
enum class MpSelectW : int
{
  Competitive, Private, Casual, Custom, CompetitiveInfo, PrivateInfo, CasualInfo, Count,
};

ZORVIK_ACCOUNT_LAYOUT(Network, 23)
ZORVIK_ACCOUNT_LAYOUT(MpOptions, 30)
ZORVIK_ACCOUNT_LAYOUT(MpSelect, 7)
