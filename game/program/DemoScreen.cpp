// DemoScreen.cpp - the Demo screen (see DemoScreen.h).
#include "DemoScreen.h"

#include "CommonCC.h"
#include "ComputerData.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "MWin.h"
#include "MWinHorzScrollbar.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "Sprites.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <cstdio>

using W = DemoW;

// Holds the borrowed speed plus 1, so that 0 can mean that nothing is borrowed: a speed of 0 is
// kept as 1. DemoIdle.cpp reads it in the same form when it saves the player's options.
unsigned char DemoCC::savedGameSpeed = 0;

namespace
{
constexpr int kDefaultLeft = 7, kDefaultRight = 11;

// A token without a translation is shown as the token itself.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
Intro* TheIntro() { return main_game ? main_game->GetIntro() : nullptr; }

const char* PersonName(int entry, MWinButton*, void* user)
{
  // The user pointer is not an address: InitNameList packs the number of the ladder's first person
  // into it, so there is nothing to keep alive or free.
  const int first = int(reinterpret_cast<intptr_t>(user));
  return PeopleGet(first + entry).name;
}
}  // namespace

int DemoValidPlayer(int stored, int side)
{
  // Both ends of the range are valid. Anything outside gives person 7 on side 0 and person 11 on
  // side 1, so the two defaults differ.
  if (stored < INTRO_FIRST_PERSON || stored > INTRO_LAST_PERSON)
    return side ? kDefaultRight : kDefaultLeft;
  return stored;
}

// Can be called at any time and more than once: after the first call the mark is 0 and nothing
// happens. StartingCB calls it on return to this screen, and GameParts::DemoIdleEnd at exit.
void DemoCC::RestoreGameSpeed()
{
  if (!savedGameSpeed)
    return;
  if (PlayerOptions* options = DesignGetOptions(0))
    options->Settings.GameSpeed = EngUInt8(savedGameSpeed - 1);
  savedGameSpeed = 0;
}

void DemoCC::InitNameList(MWinButton* list, int player)
{
  Intro* intro = TheIntro();
  if (!list || !intro)
    return;
  const int person = intro->GetPerson(player);
  // The list shows only the ladder that the chosen person belongs to. In a ladder starting at
  // person 16, for example, person 19 stands at position 3.
  const int first = IntroLadderFirst(person);
  list->ListSetStringsCallback(IntroLadderLast(person) - first + 1, &PersonName, reinterpret_cast<void*>(intptr_t(first)));
  // Placed without a callback, so that filling the list does not count as a choice by the player.
  list->ListSetPosNoCallback(person - first);
}

void DemoCC::StartingCB(void*)
{
  CommonCC* frame = static_cast<ZorvikScreens*>(screens)->GetCommonCC();
  // The last argument is 0, so the frame sets no callbacks of its own and presses on its buttons
  // arrive in ButtonsCallback below.
  frame->SetupMenuButtonsAndTitle(Text("DEMO"), 1, 0);
  frame->AddStartButton(Text("START_DEMO"), &DemoCC::StartDemoCB_Static, this);
  frame->AddHelpAndOptionButtons(nullptr, &DemoCC::OptionsCB_Static, this);
  frame->AddMainMenuButton(nullptr, &DemoCC::MainMenuCB_Static, this, 1);

  PlayerOptions* options = DesignGetOptions(0);
  if (options)
  {
    // The stored choices are repaired in the options themselves, since they are used as person
    // numbers from here on.
    options->DemoChoiceA = EngUInt8(DemoValidPlayer(options->DemoChoiceA, 0));
    options->DemoChoiceB = EngUInt8(DemoValidPlayer(options->DemoChoiceB, 1));
  }
  Intro* intro = TheIntro();
  if (intro && options)
  {
    // The persons must be set before the set choices, name lists and panels are filled, because
    // those read them from the intro.
    intro->SetPerson(0, options->DemoChoiceA);
    intro->SetPerson(1, options->DemoChoiceB);
  }
  // After a demo the player's own speed is still put aside; it is given back here.
  RestoreGameSpeed();
  if (intro)
  {
    intro->EnsurePeopleOK(0, 0, 1);
    intro->ComputerSetChoiceInit(Get(W::Player1SetChoice), 0);
    intro->ComputerSetChoiceInit(Get(W::Player2SetChoice), 1);
  }
  InitNameList(Get(W::Player1NameList), 0);
  InitNameList(Get(W::Player2NameList), 1);
  // The rooms' names come from the language file (none is loaded before the program's start-up).
  if (MWinButton* rooms = Get(W::RoomList); rooms && EngLanguagesGetNumLanguages() > 0)
    SettingsInitRoomTypeList(rooms);
  if (MWinHorzScrollbar* speed = Get<MWinHorzScrollbar>(W::GameSpeed); speed && options)
  {
    speed->SetRangeInt(0, 9, 2, 1);
    if (options->Settings.DemoGameSpeed > 9)
      options->Settings.DemoGameSpeed = 4;
    // The slider works on the option's own byte, which is why a move of it needs only a new label
    // in ButtonsCallback. The value was brought into 0 to 9 just before.
    speed->RegisterCharVariable(reinterpret_cast<char*>(&options->Settings.DemoGameSpeed), 0);
    SettingsSetGameSpeedText(speed, options->Settings.DemoGameSpeed, false);
  }
  UpdatePanels();
  if (intro)
    intro->UpdateSceneForScreen(0);
}

// Redraws level, country, statistics and flag for both sides from the intro's current persons. It
// has to run after every change of a person.
void DemoCC::UpdatePanels()
{
  Intro* intro = TheIntro();
  if (!intro)
    return;
  const W levels[2] = {W::Player1Level, W::Player2Level};
  const W countries[2] = {W::Player1CountryName, W::Player2CountryName};
  const W flags[2] = {W::Player1CountryFlag, W::Player2CountryFlag};
  const W bars[2][4] = {{W::Player1StatsSpeed, W::Player1StatsReaction, W::Player1StatsAccuracy, W::Player1StatsSpin},
                        {W::Player2StatsSpeed, W::Player2StatsReaction, W::Player2StatsAccuracy, W::Player2StatsSpin}};
  const W frames[2][4] = {{W::Player1StatsSpeedFrame, W::Player1StatsReactionFrame, W::Player1StatsAccuracyFrame,
                           W::Player1StatsSpinFrame},
                          {W::Player2StatsSpeedFrame, W::Player2StatsReactionFrame, W::Player2StatsAccuracyFrame,
                           W::Player2StatsSpinFrame}};
  for (int p = 0; p < 2; ++p)
  {
    const int person = intro->GetPerson(p);
    if (MWinButton* b = Get(levels[p]))
    {
      char text[160];
      snprintf(text, sizeof text, "%s: %s", Text("LEVEL"),
               EngLanguagesGetStringOrDefault("comp_level_block", IntroLevelOf(person), ""));
      b->SetText(text);
    }
    intro->ComputerCountryUpdate(Get(countries[p]), char(p));
    MWinButton* const bar[4] = {Get(bars[p][0]), Get(bars[p][1]), Get(bars[p][2]), Get(bars[p][3])};
    MWinButton* const frame[4] = {Get(frames[p][0]), Get(frames[p][1]), Get(frames[p][2]), Get(frames[p][3])};
    intro->DrawComputerStats(p, bar, frame);
    if (Sprites* sprites = main_game ? main_game->GetSprites() : nullptr)
    {
      // Each side has its own flag sprite, numbered like the side; it gets the person's flag
      // before it is attached to the button.
      sprites->SetFlag(p, person);
      sprites->AttachToButton(Get(flags[p]), p);
    }
  }
}

char DemoCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* options = DesignGetOptions(0);
  Intro* intro = TheIntro();
  // The null test matters: a control that is not found could also be null and would then match a
  // null button.
  if (button && button == Get(W::GameSpeed))
  {
    if (options)
      SettingsSetGameSpeedText(button, options->Settings.DemoGameSpeed, false);
    return 1;
  }
  const W choices[2] = {W::Player1SetChoice, W::Player2SetChoice};
  const W lists[2] = {W::Player1NameList, W::Player2NameList};
  for (int p = 0; p < 2; ++p)
  {
    if (!button || (button != Get(choices[p]) && button != Get(lists[p])))
      continue;
    if (!intro)
      return 1;
    if (button == Get(choices[p]))
    {
      intro->ComputerSetChoiceChange(button, nullptr, char(p));
      // Another set means another ladder, so the names are filled in again and the position moves
      // to the new person.
      InitNameList(Get(lists[p]), p);
    }
    else if (info && info->listEvent == 0 && button->ListIsOpen())
    {
      // Pointing at a name of the open list shows that person's bat; the choice stays as it was.
      intro->ComputerNameListChange(button, char(p), 0);
      return 1;
    }
    else
    {
      // Chosen, or closed without a choice (the chosen person's bat comes back).
      intro->ComputerNameListChange(button, char(p), 1);
    }
    // The conditional picks the option field to write: DemoChoiceB for side 1, DemoChoiceA for
    // side 0. This keeps the choice for the next visit to the screen.
    if (options)
      (p ? options->DemoChoiceB : options->DemoChoiceA) = EngUInt8(intro->GetPerson(p));
    UpdatePanels();
    return 1;
  }
  // Whatever is not a control of this screen goes to the frame, which runs Start, Options and Main
  // Menu through the callbacks given in StartingCB.
  return static_cast<ZorvikScreens*>(screens)->GetCommonCC()->ButtonsCallback(button, info);
}

void DemoCC::StartDemoCB()
{
  if (!main_game)
    return;
  PlayerOptions* options = DesignGetOptions(0);
  if (options)
  {
    // The player's speed is put aside before it is overwritten. With a game speed of 5 and a demo
    // speed of 8, 6 is stored, the demo runs at 8, and RestoreGameSpeed later gives back 5.
    savedGameSpeed = EngUInt8(options->Settings.GameSpeed + 1);
    options->Settings.GameSpeed = options->Settings.DemoGameSpeed;
  }
  // Comes after the exchange so that the demo's speed is the one applied.
  main_game->ApplyGameSpeed();
  main_game->SetGameType(GAME_TYPE_DEMO);
  main_game->match.vars.games[0] = 0;
  main_game->match.vars.games[1] = 0;
  main_game->match.vars.matchLength = 1;
  if (Intro* intro = TheIntro())
  {
    // The return screen is set before End, which starts leaving the intro for the demo.
    intro->SetReturnScreen(SCREEN_CPLY);
    intro->End(INTRO_END_DEMO, 1);
  }
}

void DemoCC::OptionsCB()
{
  if (Intro* intro = TheIntro())
    intro->EnsurePeopleOK(1, 0, 1);
  static_cast<ZorvikScreens*>(screens)->GoToScreen(SCREEN_OPTS);
}

void DemoCC::MainMenuCB()
{
  if (Intro* intro = TheIntro())
    intro->EnsurePeopleOK(1, 0, 1);
  // Leaving for the main menu also marks the match as not in progress; going to the options does
  // not.
  if (main_game)
    main_game->match.info.inProgress = 0;
  static_cast<ZorvikScreens*>(screens)->GoToScreen(SCREEN_STAR);
}

void DemoCC::SetupScene()
{
  Intro* intro = TheIntro();
  if (!intro)
    return;
  Object* objects = intro->GetObjects();
  const float f = EngScreenWidthFactor;
  // Only x is scaled by the screen's width factor, so the two objects move sideways with the width
  // while y and z stay fixed.
  objects[0].position = EngVector{0.62f * f, -12.01f, 9.33f};
  objects[1].position = EngVector{0.6f * f, -12.445f, 8.93f};
}
