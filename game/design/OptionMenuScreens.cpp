// OptionMenuScreens.cpp - the options menu and the option screens that edit player 1's options in place
// through bound controls: settings, graphics and sound. The options are written when the options menu
// is left (OptionsBackCB).
//
//   1. Shared helpers
//   2. Options menu (screen 'OPTS')
//   3. Settings (screen 'SETT')
//   4. Graphics (screen 'GRAP')
//   5. Sound (screen 'SOND')
#include "CommonCC.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "Game.h"
#include "GameParts.h"
#include "GraphicsCollectionController.h"
#include "MWin.h"
#include "Meshes.h"
#include "Object.h"
#include "OptionScreens.h"
#include "OptionsCollectionController.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "Resolution.h"
#include "SettingsCollectionController.h"
#include "SoundCollectionController.h"
#include "ServesCollectionController.h"
#include "MatchRecords.h"
#include "MWinHorzScrollbar.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <cstring>

// ================================================================================================
// 1. Shared helpers
// ================================================================================================

namespace
{
// The token's text, or the English text when the languages do not have it.
const char* Text(const char* token, const char* english) { return EngLanguagesGetStringOrDefault(token, english); }

void ShowIf(MWinButton* b, bool on)
{
  if (!b)
    return;
  if (on)
    b->Show();
  else
    b->Hide();
}

// The game's screen manager behind a screen's controller (null when the controller has none).
ZorvikScreens* Manager(const MWinCollectionController* c)
{
  return c ? dynamic_cast<ZorvikScreens*>(c->GetScreens()) : nullptr;
}

// The menu frame set up with the title; null without a manager.
CommonCC* SetupFrame(const MWinCollectionController* c, const char* title)
{
  ZorvikScreens* manager = Manager(c);
  CommonCC* common = manager ? manager->GetCommonCC() : nullptr;
  if (common)
    common->SetupMenuButtonsAndTitle(title, 0, 0);
  return common;
}

// Screen changes go through the manager (it clears every controller's pointers first).
void GoTo(const MWinCollectionController* c, EngUInt32 screen)
{
  if (ZorvikScreens* manager = Manager(c))
    manager->GoToScreen(screen);
}

// The button is the frame's: its action runs.
char PassToFrame(const MWinCollectionController* c, MWinButton* button, _MWinButtonCallbackInfo* info)
{
  ZorvikScreens* manager = Manager(c);
  CommonCC* common = manager ? manager->GetCommonCC() : nullptr;
  return common ? common->ButtonsCallback(button, info) : 0;
}

void UpdateSceneForScreen()
{
  if (main_game)
    main_game->GetParts()->IntroUpdateSceneForScreen();
}

// A slider over [min, max] bound to a float, showing its value with the decimals given.
void BindFloatSlider(MWinHorzScrollbar* slider, float* value, float min, float max, int decimals)
{
  if (!slider)
    return;
  slider->SetRangeFloat(min, max, 0, 0);
  slider->RegisterFloatVariable(value, 1.0f, 0);
  slider->SetAutoTextFloat(1, char(decimals), 0, 1.0f, 0);
}

// A choice or list reports a change only once a row was chosen (not while it is being browsed).
bool RowChosen(const _MWinButtonCallbackInfo* info)
{
  return !info || !info->button || info->button->GetType() != MWIN_BUTTON_LIST || info->listEvent == 1;
}
}  // namespace

// ================================================================================================
// 2. Options menu (screen 'OPTS')
// ================================================================================================

namespace
{
void OptionsBack()
{
  OptionsBackCB();
  // The options are saved; leave the menu unless the game's own services already did.
  const OptionsCollectionController* menu = OptionsCollectionController::singleton;
  ZorvikScreens* manager = Manager(menu);
  if (manager && manager->GetCurrentScreen() == SCREEN_OPTS)
    manager->GoBack();
}

struct OptionsTarget
{
  OptionsW button;
  EngUInt32 screen;
};
const OptionsTarget kOptionsTargets[] = {
    {OptionsW::Graphics, SCREEN_GRAP}, {OptionsW::Settings, SCREEN_SETT}, {OptionsW::Serves, SCREEN_SRVS},
    {OptionsW::Tables, SCREEN_TBLS},   {OptionsW::Bats, SCREEN_BATS},     {OptionsW::Camera, SCREEN_CAMS},
    {OptionsW::Controls, SCREEN_CTRL}, {OptionsW::Sound, SCREEN_SOND},    {OptionsW::Multiplayer, SCREEN_mpOL},
    {OptionsW::System, SCREEN_mSYS},
};
}  // namespace

void OptionsCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("OPTIONS", "Options")))
  {
    common->AddBackButton(nullptr, CommonCC::PlainCallback(OptionsBack));
    common->AddMainMenuButton(nullptr, CommonCC::PlainCallback(nullptr), 0);
  }
  const ResolutionSettings* startup = ResolutionGetSettings();
  ShowIf(Get(OptionsW::Sound), !startup || startup->soundOn);
  if (MWinButton* language = Get(OptionsW::Language))
    language->SetText(EngLanguagesGetCurrentLanguageName());
  if (MWinButton* flag = Get(OptionsW::LangFlag))
    flag->SetAlpha(0.7f);
}

void OptionsCollectionController::TickCB() {}
void OptionsCollectionController::RenderCB(int) {}

char OptionsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  for (const OptionsTarget& target : kOptionsTargets)
    if (button == Get(target.button))
    {
      GoTo(this, target.screen);
      return 1;
    }
  if (button == Get(OptionsW::Language))
  {
    // The language choice belongs to the player screens; until they offer it the menu stays.
    DebugInfoFn(ENG_FN, "The language is chosen on the player screens");
    return 1;
  }
  return PassToFrame(this, button, info);
}

// ================================================================================================
// 3. Settings (screen 'SETT')
// ================================================================================================

namespace
{
const char* const kInstantReplayWho[] = {"All Players", "Human Players"};
const char* const kIndicatorsFor[] = {"Don't Use", "All Players", "Computer Only", "Human Only"};
const char* const kGameLengths[] = {"21", "11"};

bool MatchInProgress()
{
  return main_game && GameGetMatchInfo() && GameGetMatchInfo()->inProgress;
}

void SettingsUpdateVisibility(SettingsCollectionController* c, const PlayerOptions* o)
{
  const bool fromLeagueOrTournament = OptionsOpenedFromLeagueOrTournament();
  const bool length = SettingsOffersGameLength(MatchInProgress(), fromLeagueOrTournament);
  ShowIf(c->Get(SettingsW::GameLength), length);
  ShowIf(c->Get(SettingsW::GameLengthText), length);
  ShowIf(c->Get(SettingsW::GameSpeed), !fromLeagueOrTournament);
  ShowIf(c->Get(SettingsW::GameSpeedText), !fromLeagueOrTournament);
  const bool who = o->Settings.InstantReplay != 0;
  ShowIf(c->Get(SettingsW::InstantReplayWho), who);
  ShowIf(c->Get(SettingsW::InstantReplayWhoText), who);
  const bool arrows = o->Settings.Arrows != 0;
  for (SettingsW w : {SettingsW::IndicatorsLength, SettingsW::IndicatorsLengthText, SettingsW::IndicatorsTransparency,
                      SettingsW::IndicatorsTransparencyText})
    ShowIf(c->Get(w), arrows);
}
}  // namespace

void SettingsCollectionController::StartingCB(void*)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (CommonCC* common = SetupFrame(this, Text("SETTINGS", "Settings")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  if (!o)
    return;
  SettingsSetupGameSpeedButtons(Get<MWinHorzScrollbar>(SettingsW::GameSpeed), nullptr, nullptr, 1, true, -1, false);
  if (MWinButton* length = Get(SettingsW::GameLength))
  {
    length->ChoiceSetStrings(2, const_cast<const char**>(kGameLengths));
    length->ChoiceSetSelNoCallback(SettingsChoiceFromGameLength(o->Settings.GameLength));
  }
  if (MWinButton* replay = Get(SettingsW::InstantReplay))
  {
    replay->ListSetStringsLanguageToken(6, "instant_replay_strs");
    replay->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.InstantReplay));
  }
  if (MWinButton* who = Get(SettingsW::InstantReplayWho))
  {
    who->ListSetStrings(2, const_cast<const char**>(kInstantReplayWho));
    who->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.InstantReplayFor));
  }
  if (MWinButton* field = Get(SettingsW::ForceField))
  {
    field->ListSetStringsLanguageToken(3, "off_small_big_block");
    field->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.ForceField));
  }
  if (MWinButton* arrows = Get(SettingsW::IndicatorsOn))
  {
    arrows->ListSetStrings(4, const_cast<const char**>(kIndicatorsFor));
    arrows->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.Arrows));
  }
  BindFloatSlider(Get<MWinHorzScrollbar>(SettingsW::IndicatorsLength), &o->Settings.ArrowLength, 0.25f, 2.0f, 2);
  BindFloatSlider(Get<MWinHorzScrollbar>(SettingsW::IndicatorsTransparency), &o->Settings.ArrowTransparency, 0.1f,
                  1.0f, 2);
  if (MWinButton* startup = Get(SettingsW::StartupWindowOn))
  {
    startup->ChoiceSetStringsLanguageToken(2, "off_on_block");
    if (ResolutionSettings* settings = ResolutionGetSettings())
      startup->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&settings->showDialog), 0);
  }
  SettingsUpdateVisibility(this, o);
  UpdateSceneForScreen();
}

void SettingsCollectionController::TickCB()
{
  if (!main_game)
    return;
  // The three objects of the intro scene stand round the table for the settings view.
  constexpr float HALF_WIDTH = 0.7625f, HALF_LENGTH = 1.37f;
  const float places[3][3] = {{0.5f * HALF_WIDTH, -1.1f * HALF_LENGTH, -0.1125f},
                              {-0.5f * HALF_WIDTH, 1.1f * HALF_LENGTH, -0.1125f},
                              {0.5f * HALF_WIDTH, -0.8f * HALF_LENGTH, -0.15f}};
  Object* objects = main_game->GetParts()->IntroObjects();
  if (!objects)
    objects = GameGetObjects();
  for (int i = 0; objects && i < 3; ++i)
    objects[i].position = EngVector{places[i][0], places[i][1], places[i][2]};
}

void SettingsCollectionController::RenderCB(int pass)
{
  if (pass == 0 && main_game)
    GameDrawSceneBehindButtons(Get(SettingsW::TvTop), Get(SettingsW::TvLeft), Get(SettingsW::TvRight),
                               Get(SettingsW::TvBottom));
}

char SettingsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return PassToFrame(this, button, info);
  if (button == Get(SettingsW::GameLength))
  {
    o->Settings.GameLength = EngUInt8(SettingsGameLengthFromChoice(button->ChoiceGetSel()));
    return 1;
  }
  if (button == Get(SettingsW::InstantReplay) || button == Get(SettingsW::IndicatorsOn))
  {
    SettingsUpdateVisibility(this, o);
    return 1;
  }
  if (button == Get(SettingsW::ForceFieldInfo))
  {
    if (GetMWin())
      GetMWin()->PopupMessage(Text("FORCE_FIELD", "Force Field"),
                              Text("ALLOWS_AN_AREA_AROUND_THE_BAT_MSG", "The force field lets the bat reach further."));
    return 1;
  }
  if (button == Get(SettingsW::StartupWindowOn))
  {
    ResolutionSaveSettings();
    return 1;
  }
  if (button == Get(SettingsW::GameSpeed) || button == Get(SettingsW::InstantReplayWho) ||
      button == Get(SettingsW::ForceField) || button == Get(SettingsW::IndicatorsLength) ||
      button == Get(SettingsW::IndicatorsTransparency))
    return 1;
  return PassToFrame(this, button, info);
}

// ================================================================================================
// 4. Graphics (screen 'GRAP')
// ================================================================================================

namespace
{
void GraphicsWriteBallTrailText(GraphicsCollectionController* c, const PlayerOptions* o)
{
  if (MWinButton* trail = c->Get(GraphicsW::BallTrail))
    trail->SetText(GraphicsBallTrailText(o->BallTrail).c_str());
}
}  // namespace

void GraphicsCollectionController::StartingCB(void*)
{
  SetupFrame(this, Text("GRAPHICS", "Graphics"));
  if (ZorvikScreens* manager = Manager(this))
    manager->GetCommonCC()->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  SettingsInitRoomTypeList(Get(GraphicsW::RoomType));
  if (MWinButton* colour = Get(GraphicsW::BallColour))
  {
    colour->ListSetStringsLanguageToken(3, "ball_colour_block");
    colour->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.BallColourChoice));
  }
  if (MWinButton* shadow = Get(GraphicsW::BallShadow))
  {
    shadow->ChoiceSetStringsLanguageToken(2, "off_on_block");
    shadow->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.BallShadow), 0);
  }
  o->BallTrail = EngUInt8(GraphicsOpeningBallTrail(o->BallTrail));
  if (MWinHorzScrollbar* trail = Get<MWinHorzScrollbar>(GraphicsW::BallTrail))
  {
    trail->SetRangeIntSteps(1, 101, 10, 1);
    trail->RegisterCharVariable(reinterpret_cast<char*>(&o->BallTrail), 0);
  }
  GraphicsWriteBallTrailText(this, o);
  if (MWinButton* snow = Get(GraphicsW::HutSnowOn))
  {
    snow->ChoiceSetStringsLanguageToken(2, "off_on_block");
    snow->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.BackRoomSnow), 0);
  }
  BindFloatSlider(Get<MWinHorzScrollbar>(GraphicsW::ScoreWidth), &o->GraphicsOptions.ScoreWidth, 0.5f, 2.0f, 2);
  BindFloatSlider(Get<MWinHorzScrollbar>(GraphicsW::ScoreHeight), &o->GraphicsOptions.ScoreHeight, 0.5f, 2.0f, 2);
  for (GraphicsW w : {GraphicsW::GTestsFrame, GraphicsW::GTestsTitle, GraphicsW::GTests})
    if (MWinButton* b = Get(w))
      b->Disable();
}

void GraphicsCollectionController::TickCB() {}
void GraphicsCollectionController::RenderCB(int) {}

char GraphicsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return PassToFrame(this, button, info);
  if (button == Get(GraphicsW::RoomType))
  {
    if (!RowChosen(info))
      return 1;
    if (o->Settings.RoomChoice > 0)
      o->Settings.Room = EngUInt8(o->Settings.RoomChoice - 1);
    if (main_game)
    {
      if (Meshes* meshes = GameGetMeshes())
        meshes->SetupRoomLights();
      UpdateSceneForScreen();
      main_game->RefreshSceneTexts(1);
    }
    return 1;
  }
  if (button == Get(GraphicsW::BallColour))
  {
    if (!RowChosen(info))
      return 1;
    if (o->Settings.BallColourChoice > 0)
      o->Settings.BallColour = EngUInt8(o->Settings.BallColourChoice - 1);
    UpdateSceneForScreen();
    return 1;
  }
  if (button == Get(GraphicsW::BallShadow))
  {
    UpdateSceneForScreen();
    return 1;
  }
  if (button == Get(GraphicsW::BallTrail))
  {
    GraphicsWriteBallTrailText(this, o);
    return 1;
  }
  if (button == Get(GraphicsW::HutSnowOn) || button == Get(GraphicsW::ScoreWidth) ||
      button == Get(GraphicsW::ScoreHeight))
    return 1;
  return PassToFrame(this, button, info);
}

// ================================================================================================
// 5. Sound (screen 'SOND')
// ================================================================================================

namespace
{
// The start-up settings' 3-D sound value: 1 off, 2 on (anything else is taken as on).
EngUInt8 g_sound3dChoice = 1;
}  // namespace

void SoundCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("SOUND", "Sound")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  for (SoundW w : {SoundW::SoundQuality, SoundW::SoundQualityText})
    if (MWinButton* b = Get(w))
      b->Disable();
  if (MWinButton* set = Get(SoundW::GameSoundsSet))
  {
    set->ChoiceSetStringsLanguageToken(2, "set_abc_block");
    set->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->SoundOptions.GameSoundsSet), 0);
  }
  if (MWinButton* calls = Get(SoundW::OutCalls))
  {
    calls->ChoiceSetStringsLanguageToken(6, "off_rnd_set_abcd_block");
    calls->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->SoundOptions.OutCalls), 0);
  }
  if (MWinButton* menu = Get(SoundW::MenuSounds))
  {
    menu->ChoiceSetStringsLanguageToken(2, "off_on_block");
    menu->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->SoundOptions.MenuSounds), 0);
  }
  ResolutionSettings* startup = ResolutionGetSettings();
  if (startup && startup->soundOutputMode != 1 && startup->soundOutputMode != 2)
    startup->soundOutputMode = 2;
  g_sound3dChoice = EngUInt8(startup && startup->soundOutputMode == 1 ? 0 : 1);
  if (MWinButton* three = Get(SoundW::Id3dSounds))
  {
    three->ChoiceSetStringsLanguageToken(2, "off_on_block");
    three->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&g_sound3dChoice), 0);
  }
  BindFloatSlider(Get<MWinHorzScrollbar>(SoundW::Volume), &o->SoundOptions.Volume, 0.1f, 1.0f, 2);
}

void SoundCollectionController::TickCB() {}
void SoundCollectionController::RenderCB(int) {}

char SoundCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(SoundW::Id3dSounds) || button == Get(SoundW::OutCalls))
  {
    // The 3-D sound value is a start-up setting: written at once.
    if (ResolutionSettings* startup = ResolutionGetSettings())
    {
      startup->soundOutputMode = EngUInt8(g_sound3dChoice + 1);
      ResolutionSaveSettings();
    }
    return 1;
  }
  if (button == Get(SoundW::GameSoundsSet) || button == Get(SoundW::MenuSounds) || button == Get(SoundW::Volume))
    return 1;
  return PassToFrame(this, button, info);
}

// ================================================================================================
// 6. Serves (screen 'SRVS')
// ================================================================================================

namespace
{
void ServesFillSliders(ServesCollectionController* c, PlayerOptions* o)
{
  const PhysicsSettings defaults;
  const PhysicsSettings* physics = main_game ? GameGetPhysicsSettings() : &defaults;
  _AdvancedServe& serve = o->Serves.Serve[o->Serves.EditShotType];
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::Angle), &serve.Angle, physics->serveRangeMin,
                  physics->serveRangeMax, 2);
  // The height is stored negated: the slider shows it upwards.
  if (MWinHorzScrollbar* height = c->Get<MWinHorzScrollbar>(ServesW::Height))
  {
    height->SetRangeFloat(0.0f, 0.45f, 0, 0);
    height->SetAutoTextFloat(1, 2, 0, 1.0f, 0);
    height->SetPosFloat(-serve.Height, 0);
  }
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::Power), &serve.Power, 0.4f, 1.6f, 2);
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::YSpin), &serve.YSpin, -1.0f, 1.0f, 2);
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::DemoDistance), &serve.DemoDistance, 0.0f, 1.875f, 2);
}

void ServesUpdateVisibility(ServesCollectionController* c, const PlayerOptions* o)
{
  const bool on = o->Serves.ServesOn != 0;
  for (int i = int(ServesW::ShotText); i < int(ServesW::Count); ++i)
  {
    const ServesW w = ServesW(i);
    if (w == ServesW::B2Top || w == ServesW::B2Left || w == ServesW::B2Right || w == ServesW::B2Bottom)
      continue;
    ShowIf(c->Get(w), on && (w != ServesW::YSpin || ControlsSpinControlsOn(o->ModeSettings.ControlMode)));
  }
}
}  // namespace

void ServesCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("ADVANCED_SERVES", "Advanced Serves")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  o->Serves.EditShotType = EngUInt8(ServesEditedShotType(o->Serves.EditShotType));
  if (MWinButton* on = Get(ServesW::ServesOn))
  {
    on->ChoiceSetStringsLanguageToken(2, "off_on_block");
    on->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->Serves.ServesOn), 0);
  }
  if (MWinButton* shot = Get(ServesW::ShotChoice))
  {
    shot->ChoiceSetStringsLanguageToken(3, "shot_type_block");
    shot->ChoiceSetSelNoCallback(o->Serves.EditShotType - 1);
  }
  ServesFillSliders(this, o);
  ServesUpdateVisibility(this, o);
}

void ServesCollectionController::TickCB() {}

void ServesCollectionController::RenderCB(int pass)
{
  if (pass == 0 && main_game)
    GameDrawSceneBehindButtons(Get(ServesW::B2Top), Get(ServesW::B2Left), Get(ServesW::B2Right),
                               Get(ServesW::B2Bottom));
}

char ServesCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return PassToFrame(this, button, info);
  if (button == Get(ServesW::ServesOn))
  {
    ServesUpdateVisibility(this, o);
    return 1;
  }
  if (button == Get(ServesW::ShotChoice))
  {
    o->Serves.EditShotType = EngUInt8(ServesEditedShotType(button->ChoiceGetSel() + 1));
    ServesFillSliders(this, o);
    return 1;
  }
  if (button == Get(ServesW::Height))
  {
    o->Serves.Serve[o->Serves.EditShotType].Height = -Get<MWinHorzScrollbar>(ServesW::Height)->GetPosFloat();
    return 1;
  }
  if (button == Get(ServesW::Angle) || button == Get(ServesW::Power) || button == Get(ServesW::YSpin) ||
      button == Get(ServesW::DemoDistance))
    return 1;
  return PassToFrame(this, button, info);
}
