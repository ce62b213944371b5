// ControlsCollectionController.h - the layout "Controls" (screen 'CTRL'): 106 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ControlsW : int
{
  KeysFrame, TopDiv, MappingsDiv, MultipleText, Multiple, SpinControlsText, SpinControls, SpinControlsInfo,
  ControllerTitle, ControllerText, Controller, ActiveText, Active, TrackpadInfo, MappingsTitle, MoveUpDownText,
  MoveUpDown, MoveUpDownDeadZone, MoveUpDownInvert, MoveLeftRightText, MoveLeftRight, MoveLeftRightDeadZone,
  MoveLeftRightInvert, MovePovText, MovePov, PowerUpDownText, PowerUpDown, PowerUpDownDeadZone, PowerUpDownInvert,
  PowerLeftRightText, PowerLeftRight, PowerLeftRightDeadZone, PowerLeftRightInvert, PowerPovText, PowerPov,
  MoveUpText, MoveUp, MoveDownText, MoveDown, MoveLeftText, MoveLeft, MoveRightText, MoveRight, SepPowerText,
  SepPower, SepPowerInfo, PowerUpText, PowerUp, PowerDownText, PowerDown, PowerLeftText, PowerLeft, PowerRightText,
  PowerRight, LobKeyText, Lob, FastKeyText, Fast, SmashKeyText, Smash, SmashNote, SepSpinText, SepSpin, SepSpinInfo,
  SpinTopBackText, SpinTopBack, SpinTopBackDeadZone, SpinTopBackInvert, SpinSideText, SpinSide, SpinSideDeadZone,
  SpinSideInvert, SpinPovText, SpinPov, SpinTopText, SpinTop, SpinBackText, SpinBack, SpinLeftText, SpinLeft,
  SpinRightText, SpinRight, PauseGameText, PauseGame, ReplayLastShotText, ReplayLastShot, ChangeCameraText,
  ChangeCameraKeys, SensitivitiesTitle, SenseNote, OverallSensitivity, OverallSensitivityText, MoveSensitivity,
  MoveSensitivityText, ShotPowerSensitivityText, ShotPowerSensitivity, ShotSideSensitivityText, ShotSideSensitivity,
  SpinYSensitivityText, SpinYSensitivity, SpinXSensitivityText, SpinXSensitivity, Reset, RedefinePopup, StdKeys,
  Permissions, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class ControlsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Controls, 106)
};
