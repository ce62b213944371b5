// SettingsCollectionController.h - the layout "Settings" (screen 'SETT'): 29 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class SettingsW : int
{
  GameOptionsBorder, GameOptionsText, GameSpeed, GameLength, InstantReplay, InstantReplayWho, TvTop, TvLeft, TvRight,
  TvBottom, GameSpeedText, GameLengthText, InstantReplayText, InstantReplayWhoText, IndicatorsBorder, IndicatorTitle,
  IndicatorsOnText, IndicatorsOn, IndicatorsLengthText, IndicatorsLength, IndicatorsTransparencyText,
  IndicatorsTransparency, ForceField, ForceFieldText, ForceFieldInfo, HutBorder, HutTitle, StartupWindowText,
  StartupWindowOn, Count,
};

class SettingsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Settings, 29)
  ZORVIK_LAYOUT_SINGLETON(Settings)
  ZORVIK_LAYOUT_SLOTS
};

void CreateSettingsCollectionController(MWin* mwin, char keep);
void SettingsCollectionControllerRemoveVars();
