// LeagueScheduleCollectionController.h - the layout "LeagueSchedule" (screen 'lSCH'): 97 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeagueScheduleW : int
{
  // Each numbered run must stay unbroken and in rising order, because Row() in LeagueScreens.cpp
  // finds a widget by adding the row index, 0 to 14, to the first enumerator of its run.
  // Player1Games1 has the value 20, so row 3 gives 23, which is Player1Games4.
  Status, Standings, PrevScreen, NextScreen, Player1Title, Player1Name1, Player1Name2, Player1Name3, Player1Name4,
  Player1Name5, Player1Name6, Player1Name7, Player1Name8, Player1Name9, Player1Name10, Player1Name11, Player1Name12,
  Player1Name13, Player1Name14, Player1Name15, Player1Games1, Player1Games2, Player1Games3, Player1Games4,
  Player1Games5, Player1Games6, Player1Games7, Player1Games8, Player1Games9, Player1Games10, Player1Games11,
  Player1Games12, Player1Games13, Player1Games14, Player1Games15, Player2Title, Player2Name1, Player2Name2,
  Player2Name3, Player2Name4, Player2Name5, Player2Name6, Player2Name7, Player2Name8, Player2Name9, Player2Name10,
  Player2Name11, Player2Name12, Player2Name13, Player2Name14, Player2Name15, Player2Games1, Player2Games2,
  Player2Games3, Player2Games4, Player2Games5, Player2Games6, Player2Games7, Player2Games8, Player2Games9,
  Player2Games10, Player2Games11, Player2Games12, Player2Games13, Player2Games14, Player2Games15, ResultTitle,
  // The two runs of flags come after ResultTitle, apart from the names and games of the same rows,
  // so the flag of a row is counted from Player1Flag1 or Player2Flag1.
  Player1Flag1, Player1Flag2, Player1Flag3, Player1Flag4, Player1Flag5, Player1Flag6, Player1Flag7, Player1Flag8,
  Player1Flag9, Player1Flag10, Player1Flag11, Player1Flag12, Player1Flag13, Player1Flag14, Player1Flag15,
  Player2Flag1, Player2Flag2, Player2Flag3, Player2Flag4, Player2Flag5, Player2Flag6, Player2Flag7, Player2Flag8,
  Player2Flag9, Player2Flag10, Player2Flag11, Player2Flag12, Player2Flag13, Player2Flag14, Player2Flag15, Count,
};

class LeagueScheduleCollectionController : public LayoutController
{
  // 97 is the value of Count: seven single widgets and six runs of 15.
  ZORVIK_LAYOUT_BODY(LeagueSchedule, 97)
  ZORVIK_LAYOUT_SINGLETON(LeagueSchedule)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeagueScheduleCollectionController(MWin* mwin, char keep);
void LeagueScheduleCollectionControllerRemoveVars();
