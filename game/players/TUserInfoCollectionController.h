// TUserInfoCollectionController.h - the layout "TUserInfo" (screen 'tUIN'): 66 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TUserInfoW : int
{
  NameText, Name, TimeText, TimePlaying, ViewStats, VLine, HLineTop1, HLineTop2, HLineMid, HLineBot, SpeedText,
  Speed1Text, Speed2Text, Speed3Text, Speed4Text, Speed5Text, Speed6Text, Speed7Text, Speed8Text, Speed9Text,
  Speed10Text, LevelText, WinsText, Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8, Level9, Level10,
  Wins1, Wins2, Wins3, Wins4, Wins5, Wins6, Wins7, Wins8, Wins9, Wins10, MpLevelText, MpWinsText, MpLevel1, MpLevel2,
  MpLevel3, MpLevel4, MpLevel5, MpLevel6, MpLevel7, MpLevel8, MpLevel9, MpLevel10, MpWins1, MpWins2, MpWins3,
  MpWins4, MpWins5, MpWins6, MpWins7, MpWins8, MpWins9, MpWins10, Note, Count,
};

class TUserInfoCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TUserInfo, 66)
  ZORVIK_LAYOUT_SINGLETON(TUserInfo)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTUserInfoCollectionController(MWin* mwin, char keep);
void TUserInfoCollectionControllerRemoveVars();
