// OptionsControls.cpp - the game-speed controls and the room list (see OptionsControls.h).
#include "OptionsControls.h"

#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "MWinButton.h"
#include "MWinHorzScrollbar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
const char* const kNumbersToken = "Misc_NumbersFrom1To40List";

// Points at the byte inside player 1's options, so a control can be bound to it directly; null
// when there are no options.
EngUInt8* StoredSpeed()
{
  PlayerOptions* o = DesignGetOptions(0);
  return o ? &o->Settings.GameSpeed : nullptr;
}

// Entry i of the room list: "RANDOM", then the rooms, "---" past them.
const char* RoomEntry(int entry, MWinButton*, void*)
{
  if (entry == 0)
    return EngLanguagesGetString("RANDOM");
  // Entry n is room n - 1, since "RANDOM" takes entry 0: with 3 rooms, entry 3 reads RoomName(2)
  // and entry 4 falls through to "---".
  if (entry > 0 && entry <= Design().NumRooms())
    return Design().RoomName(entry - 1);
  return "---";
}
}  // namespace

void SettingsSetGameSpeedText(MWinButton* button, int speed, bool prefix)
{
  if (!button)
    return;
  // Without options a negative speed ends as 0 and shows as "1".
  if (speed < 0)
  {
    const EngUInt8* stored = StoredSpeed();
    speed = stored ? *stored : 0;
  }
  // The language's numbers, or the number itself where a table has none.
  speed = std::min(speed, NUM_GAME_SPEEDS - 1);
  // Speeds count from 0 but show from 1: speed 4 gives "5" here, and index 4 in the language's
  // list.
  char digits[16];
  snprintf(digits, sizeof digits, "%d", speed + 1);
  const char* number = EngLanguagesGetStringOrDefault(kNumbersToken, speed, digits);
  if (!prefix)
  {
    button->SetText(number);
    return;
  }
  const std::string text = std::string(EngLanguagesGetString("GAME_SPEED_")) + " " + number;
  button->SetText(text.c_str());
}

void SettingsGameSpeedChangedCB(MWin* mwin, _MWinButtonCallbackInfo* info, int a, int b)
{
  Design().ApplyGameSpeed();
  // The -1 makes the text come from the stored speed, not from the control; a carries the prefix
  // choice made at set-up.
  if (info && info->button)
    SettingsSetGameSpeedText(info->button, -1, a != 0);
}

void SettingsSetupGameSpeedButtons(MWinHorzScrollbar* slider, MWinButton* list, MWinButton* choice, int textMode,
                                   bool bind, int position, bool noCallbacks)
{
  EngUInt8* speed = StoredSpeed();
  if ((bind || position < 0) && speed)
  {
    // Writes to the options themselves, before any control is bound: a stored 12 becomes 5 and
    // shows as "6".
    if (*speed >= NUM_GAME_SPEEDS)
      *speed = 5;
    if (position < 0)
      position = *speed;
  }
  // Also turns a position still negative, because there are no options, into 0.
  position = std::clamp(position, 0, NUM_GAME_SPEEDS - 1);
  const bool prefix = textMode != 1;
  // Without options there is no byte to bind, so the controls just take the position.
  bind = bind && speed;
  if (slider)
  {
    slider->SetRangeIntSteps(0, NUM_GAME_SPEEDS - 1, 1, 1);
    if (bind)
      slider->RegisterCharVariable(reinterpret_cast<char*>(speed), 0);
    else
      slider->SetPosInt(position, 0);
    if (!noCallbacks)
      slider->SetCallback(SettingsGameSpeedChangedCB, prefix ? 1 : 0, 0, 0);
    // Unbound, the position is passed itself, as the stored speed may differ from it.
    SettingsSetGameSpeedText(slider, bind ? -1 : position, prefix);
  }
  if (list)
  {
    list->ListSetStringsLanguageToken(NUM_GAME_SPEEDS, kNumbersToken);
    if (bind)
      list->ListRegisterCharVariable(reinterpret_cast<char*>(speed));
    else
      list->ListSetPosNoCallback(position);
    // With textMode 0 a change in the list neither applies the speed nor rewrites the text through
    // this callback.
    if (!noCallbacks && textMode != 0)
      list->SetCallback(SettingsGameSpeedChangedCB, prefix ? 1 : 0, 0, 0);
  }
  if (choice)
  {
    choice->ChoiceSetStringsLanguageToken(NUM_GAME_SPEEDS, kNumbersToken);
    if (bind)
      choice->ChoiceRegisterCharVariable(reinterpret_cast<char*>(speed), 0);
    else
      choice->ChoiceSetSelNoCallback(position);
    if (!noCallbacks && textMode != 0)
      choice->SetCallback(SettingsGameSpeedChangedCB, prefix ? 1 : 0, 0, 0);
  }
}

void SettingsInitRoomTypeList(MWinButton* list)
{
  if (!list)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // One entry more than the rooms, for "RANDOM", so the position in the list is the RoomChoice
  // value itself.
  list->ListSetStringsCallback(Design().NumRooms() + 1, RoomEntry, nullptr);
  if (PlayerOptions* o = DesignGetOptions(0))
    list->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.RoomChoice));
}
