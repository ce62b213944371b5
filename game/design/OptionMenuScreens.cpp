// OptionMenuScreens.cpp - the options menu and the option screens that edit player 1's options in place
// through bound controls: settings, graphics, sound (with its test sound) and the advanced serves (with
// their demonstration in the 3-D view). The options are written when the options menu is left
// (OptionsBackCB).
//
//   1. Shared helpers
//   2. Options menu (screen 'OPTS')
//   3. Settings (screen 'SETT')
//   4. Graphics (screen 'GRAP')
//   5. Sound (screen 'SOND')
//   6. Serves (screen 'SRVS')
#include "BallCollisions.h"
#include "CommonCC.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngSound.h"
#include "DesignScene.h"
#include "GraphicsCollectionController.h"
#include "MWin.h"
#include "ComputerPowerSearch.h"
#include "Object.h"
#include "Play.h"
#include "OptionScreenKit.h"
#include "OptionScreens.h"
#include "OptionsCollectionController.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "MatchContext.h"
#include "ResolutionRecord.h"
#include "SettingsCollectionController.h"
#include "SoundFileNames.h"
#include "SoundCollectionController.h"
#include "ServesCollectionController.h"
#include "MatchRecords.h"
#include "MWinHorzScrollbar.h"
#include "ZorvikScreenIds.h"

#include <cstring>
#include <memory>
#include <string>

// ================================================================================================
// 1. Shared helpers
// ================================================================================================

using namespace OptionScreenKit;

namespace
{
// Screen changes go through the manager (it clears every controller's pointers first).
void GoTo(const MWinCollectionController* c, EngUInt32 screen)
{
  if (MenuScreens* manager = Manager(c))
    manager->GoToScreen(screen);
}


}  // namespace

// ================================================================================================
// 2. Options menu (screen 'OPTS')
// ================================================================================================

namespace
{
void OptionsBack()
{
  // Runs before the screen is looked at, since it may itself change the current screen.
  OptionsBackCB();
  // The options are saved; leave the menu, unless resuming a tournament already left it.
  const OptionsCollectionController* menu = OptionsCollectionController::singleton;
  MenuScreens* manager = Manager(menu);
  if (manager && manager->GetCurrentScreen() == SCREEN_OPTS)
    manager->GoBack();
}

// Pairs a menu button with the screen it opens. ButtonsCallback walks the table, so a further
// plain screen button needs a row here and no code.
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
// Both hooks stay null until OptionsInstallLanguageChoice runs, and each use tests for that. The
// flag hook is used in StartingCB, so it has to be installed before the menu opens to have an
// effect on it.
OptionsLanguageChooser g_chooseLanguage = nullptr;
OptionsLanguageFlagSetup g_setupLanguageFlag = nullptr;
}  // namespace

void OptionsInstallLanguageChoice(OptionsLanguageChooser choose, OptionsLanguageFlagSetup setupFlag)
{
  // The two hooks are replaced together; passing null for one switches that part off.
  g_chooseLanguage = choose;
  g_setupLanguageFlag = setupFlag;
}

void OptionsCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("OPTIONS", "Options")))
  {
    common->AddBackButton(nullptr, CommonCC::PlainCallback(OptionsBack));
    common->AddMainMenuButton(nullptr, CommonCC::PlainCallback(nullptr), 0);
  }
  const ResolutionSettings* startup = ResolutionGetSettings();
  // The Sound button disappears only when the start-up settings exist and have sound off. Without
  // settings it is shown.
  ShowIf(Get(OptionsW::Sound), !startup || startup->soundOn);
  if (MWinButton* language = Get(OptionsW::Language))
    language->SetText(EngLanguagesGetCurrentLanguageName());
  if (MWinButton* flag = Get(OptionsW::LangFlag))
  {
    // The flag's picture is the whole button.
    flag->ClearTexBut();
    flag->SetAlpha(0.7f);
    if (g_setupLanguageFlag)
      g_setupLanguageFlag(flag);
  }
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
  // The click counts as handled even when no chooser is installed, so it is not passed on to the
  // frame.
  if (button == Get(OptionsW::Language))
  {
    if (g_chooseLanguage)
      g_chooseLanguage(this);
    return 1;
  }
  return PassToFrame(this, button, info);
}

// ================================================================================================
// 3. Settings (screen 'SETT')
// ================================================================================================

namespace
{
// The list is bound directly to InstantReplayFor, so reordering these texts would change what an
// already saved option means. The same holds for kIndicatorsFor and Arrows, where
// SettingsUpdateVisibility takes 0 as switched off.
const char* const kInstantReplayWho[] = {"All Players", "Human Players"};
const char* const kIndicatorsFor[] = {"Don't Use", "All Players", "Computer Only", "Human Only"};
// The stored game length is not the row number. SettingsChoiceFromGameLength and
// SettingsGameLengthFromChoice translate between the two, so this order has to agree with both.
const char* const kGameLengths[] = {"21", "11"};

bool MatchInProgress()
{
  const MatchContext* match = SceneBehind().Match();
  return match && match->info.inProgress;
}

void SettingsUpdateVisibility(SettingsCollectionController* c, const PlayerOptions* o)
{
  const bool fromLeagueOrTournament = OptionsOpenedFromLeagueOrTournament();
  // The game length depends on a running match as well as on where the options were opened from,
  // while the game speed below depends on the latter alone.
  const bool length = SettingsOffersGameLength(MatchInProgress(), fromLeagueOrTournament);
  ShowIf(c->Get(SettingsW::GameLength), length);
  ShowIf(c->Get(SettingsW::GameLengthText), length);
  ShowIf(c->Get(SettingsW::GameSpeed), !fromLeagueOrTournament);
  ShowIf(c->Get(SettingsW::GameSpeedText), !fromLeagueOrTournament);
  // Labels are hidden together with their controls, so no text is left beside an empty place.
  // StartingCB calls this once, and ButtonsCallback again whenever one of the two deciding lists
  // changes.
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
    // The row is set without a callback, so filling the screen is not taken for a choice by the
    // player.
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
    // This switch edits the start-up settings and not the player's options, which is why
    // ButtonsCallback saves it separately.
    if (ResolutionSettings* settings = ResolutionGetSettings())
      startup->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&settings->showDialog), 0);
  }
  // Comes last because it reads the options and shows or hides the widgets that were filled above.
  SettingsUpdateVisibility(this, o);
  UpdateSceneForScreen();
}

void SettingsCollectionController::TickCB()
{
  if (!SceneBehind().Match())
    return;
  // The three objects of the intro scene (the two bats and the ball) stand round the table for the
  // settings view, above the table's height.
  constexpr float HALF_WIDTH = TABLE_HALF_WIDTH, HALF_LENGTH = TABLE_HALF_LENGTH;
  // Places are fractions of the half table, measured from its centre: -1.1 in length is a tenth of
  // a half length beyond the end line, and -0.8 is still over the table. The bats stand at
  // opposite ends and on opposite sides. They are written again at each tick, so a move made
  // elsewhere does not last.
  const float places[3][3] = {{0.5f * HALF_WIDTH, -1.1f * HALF_LENGTH, 0.1125f},
                              {-0.5f * HALF_WIDTH, 1.1f * HALF_LENGTH, 0.1125f},
                              {0.5f * HALF_WIDTH, -0.8f * HALF_LENGTH, 0.15f}};
  Object* objects = SceneBehind().Objects();
  for (int i = 0; objects && i < 3; ++i)
    objects[i].position = EngVector{places[i][0], places[i][1], places[i][2]};
}

void SettingsCollectionController::RenderCB(int pass)
{
  // The four Tv buttons mark the left, top, right and bottom edges of the view, so the layout
  // table decides its size. The scene is drawn in pass 0, unlike the score preview of the graphics
  // screen, which waits for pass 1.
  if (pass == 0)
    SceneBehind().DrawBehindButtons(Get(SettingsW::TvLeft), Get(SettingsW::TvTop), Get(SettingsW::TvRight),
                                    Get(SettingsW::TvBottom));
}

char SettingsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return PassToFrame(this, button, info);
  if (button == Get(SettingsW::GameLength))
  {
    // The choice is not bound to the option, because the row has to be translated first.
    o->Settings.GameLength = EngUInt8(SettingsGameLengthFromChoice(button->ChoiceGetSel()));
    return 1;
  }
  if (button == Get(SettingsW::InstantReplay) || button == Get(SettingsW::IndicatorsOn))
  {
    // These two lists decide whether the controls that depend on them are shown: who gets replays,
    // and the length and transparency of the indicators.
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
    // The bound choice changes showDialog in the start-up settings, and those are written at once
    // instead of when the options menu is left.
    ResolutionSaveSettings();
    return 1;
  }
  if (button == Get(SettingsW::GameSpeed))
  {
    // The slider's own change callback does not run under the screen's controller: the speed is
    // applied and its number follows the slider here.
    SettingsGameSpeedChangedCB(GetMWin(), info, 0, 0);
    return 1;
  }
  // These controls are bound to their options and nothing else on the screen depends on them.
  // Returning 1 keeps the callback from going on to the frame.
  if (button == Get(SettingsW::InstantReplayWho) ||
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
  // The slider shows a text made from the value instead of the bare number, so it has to be
  // written again after every change: once in StartingCB and then from ButtonsCallback.
  if (MWinButton* trail = c->Get(GraphicsW::BallTrail))
    trail->SetText(GraphicsBallTrailText(o->BallTrail).c_str());
}
}  // namespace

void GraphicsCollectionController::StartingCB(void*)
{
  SetupFrame(this, Text("GRAPHICS", "Graphics"));
  if (MenuScreens* manager = Manager(this))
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
  // The stored value goes through GraphicsOpeningBallTrail before the slider is bound to it, so
  // slider and text both start from the adjusted value.
  o->BallTrail = EngUInt8(GraphicsOpeningBallTrail(o->BallTrail));
  if (MWinHorzScrollbar* trail = Get<MWinHorzScrollbar>(GraphicsW::BallTrail))
  {
    // The top of the range, 101, still fits the char the slider is bound to, even where char is
    // signed and ends at 127.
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
  // The graphics test widgets stay in the layout table but are disabled whenever the screen
  // starts.
  for (GraphicsW w : {GraphicsW::GTestsFrame, GraphicsW::GTestsTitle, GraphicsW::GTests})
    if (MWinButton* b = Get(w))
      b->Disable();
}

void GraphicsCollectionController::TickCB() { Design().ShowScorePreviewText(); }

void GraphicsCollectionController::RenderCB(int pass)
{
  // Only the position of this widget is used for the preview; its width and height do not scale
  // the drawing.
  const MWinButton* area = Get(GraphicsW::ScoreShow);
  // The preview is drawn after the window, over its widgets: while a list is open (the room list reaches
  // down over the preview's area) it stays away, or it would hide the list's last rows.
  for (GraphicsW list : {GraphicsW::RoomType, GraphicsW::BallColour})
    if (const MWinButton* b = Get(list); b && b->ListIsOpen())
      return;
  if (pass == 1 && area)
    Design().DrawScorePreview(area->GetDimensionP()->x, area->GetDimensionP()->y);
}

char GraphicsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return PassToFrame(this, button, info);
  if (button == Get(GraphicsW::RoomType))
  {
    // A list callback in which no row was chosen is taken as handled but leaves the room and the
    // scene alone.
    if (!RowChosen(info))
      return 1;
    // The list's value counts from 1 and the room from 0: choice 3 gives room 2. Choice 0 names no
    // room, so the room stays as it was.
    if (o->Settings.RoomChoice > 0)
      o->Settings.Room = EngUInt8(o->Settings.RoomChoice - 1);
    // Without a match there is no scene to change. Otherwise the lights are set up for the new
    // room before the scene is updated, and its texts are refreshed last.
    if (SceneBehind().Match())
    {
      SceneBehind().SetupRoomLights();
      UpdateSceneForScreen();
      SceneBehind().RefreshTexts();
    }
    return 1;
  }
  if (button == Get(GraphicsW::BallColour))
  {
    if (!RowChosen(info))
      return 1;
    // Counted like the room: choice 1 stores colour 0, and choice 0 keeps the present colour.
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
  // These three write straight into their bound options, and the score preview is drawn afresh at
  // each render, so no update is needed here.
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
// The screen's own test sound, played when the volume changes (at most every 0.15 s).
std::unique_ptr<EngSound> g_testSound;
// Engine time of the last accepted test sound; a negative value means none yet, so the first one
// does not have to wait.
double g_lastTestPlay = -1;
// Set while StartingCB fills the controls, so that a volume callback caused by the filling makes
// no sound.
bool g_soundFilling = false;
constexpr double TEST_SOUND_GAP = 0.15;

void LoadTestSound()
{
  // The sound object is kept between loads and is made again only after SoundBack has released it.
  if (!g_testSound)
    g_testSound = std::make_unique<EngSound>();
  // An empty file name is caught before the load is tried. A failure is only logged: the screen
  // goes on working, and SoundTestSoundPlayed stays silent as long as nothing is loaded.
  const std::string file = SoundsGetFileName("SetA_B_Fast");
  if (file.empty() || !g_testSound->LoadSoundFromFile(file.c_str(), 0))
    DebugWarningFn(ENG_FN, "The test sound could not be loaded");
}

void SoundBack()
{
  // The test sound belongs to this screen, so it is released before the screen is left; the next
  // StartingCB loads it again.
  g_testSound.reset();
  if (MenuScreens* manager = Manager(SoundCollectionController::singleton))
    manager->GoBack();
}
}  // namespace

bool SoundTestSoundPlayed(double now)
{
  PlayerOptions* o = DesignGetOptions(0);
  // With the last sound at 10.0 s, a call at 10.1 is refused and one at 10.2 is accepted. A
  // refused call does not move the time, so a steady drag still sounds at intervals instead of
  // falling silent.
  if (g_soundFilling || !o || (g_lastTestPlay >= 0 && now - g_lastTestPlay < TEST_SOUND_GAP))
    return false;
  // The time is taken even when no sound is loaded, and the result is then still true: it tells
  // that the call was accepted, not that something was heard.
  g_lastTestPlay = now;
  if (g_testSound && g_testSound->IsLoaded())
  {
    g_testSound->SetVolume(o->SoundOptions.Volume);
    g_testSound->Play();
  }
  return true;
}

void SoundCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("SOUND", "Sound")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(SoundBack));
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  // Has to be set before the volume slider is bound further down, and cleared again before the
  // player can use it.
  g_soundFilling = true;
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
  // A stored mode other than 1 or 2 is corrected in the settings themselves, so the conversion
  // below deals with two values only.
  if (startup && startup->soundOutputMode != 1 && startup->soundOutputMode != 2)
    startup->soundOutputMode = 2;
  // The mode counts from 1 and the choice from 0: mode 1 becomes choice 0 (off), mode 2 becomes
  // choice 1 (on). Without start-up settings the choice is on. ButtonsCallback adds the 1 back
  // before it saves.
  g_sound3dChoice = EngUInt8(startup && startup->soundOutputMode == 1 ? 0 : 1);
  if (MWinButton* three = Get(SoundW::Id3dSounds))
  {
    three->ChoiceSetStringsLanguageToken(2, "off_on_block");
    // The choice is bound to the file's own variable because of that difference of one. The
    // variable has to outlive this call, since ButtonsCallback reads the new value from it.
    three->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&g_sound3dChoice), 0);
  }
  BindFloatSlider(Get<MWinHorzScrollbar>(SoundW::Volume), &o->SoundOptions.Volume, 0.1f, 1.0f, 2);
  g_soundFilling = false;
  LoadTestSound();
}

void SoundCollectionController::TickCB() {}
void SoundCollectionController::RenderCB(int) {}

char SoundCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(SoundW::Id3dSounds) || button == Get(SoundW::OutCalls))
  {
    // The 3-D sound value is a start-up setting: written at once; every sound is loaded again.
    if (ResolutionSettings* startup = ResolutionGetSettings())
    {
      startup->soundOutputMode = EngUInt8(g_sound3dChoice + 1);
      ResolutionSaveSettings();
    }
    // The 3-D setting is changed before the reload, so the sounds are loaded under the new value.
    // The test sound is owned by this screen and not by the scene, so it needs its own reload.
    EngSoundSet3dOn(char(g_sound3dChoice));
    SceneBehind().ReloadSounds();
    LoadTestSound();
    return 1;
  }
  if (button == Get(SoundW::Volume))
  {
    SoundTestSoundPlayed(EngMainTime);
    return 1;
  }
  if (button == Get(SoundW::GameSoundsSet) || button == Get(SoundW::MenuSounds))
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
  // Without a match the angle slider takes its limits from default physics settings.
  const PhysicsSettings defaults;
  const MatchContext* match = SceneBehind().Match();
  const PhysicsSettings* physics = match ? &match->physics : &defaults;
  // The sliders get bound to this one serve, so the function has to run again whenever the shot
  // type changes; otherwise they would go on editing the previous one. EditShotType is used as an
  // index unchecked here: both callers pass it through ServesEditedShotType first.
  _AdvancedServe& serve = o->Serves.Serve[o->Serves.EditShotType];
  // The sliders have no labels: each shows its name before its value.
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::Angle), &serve.Angle, physics->serveRangeMin,
                  physics->serveRangeMax, 2, true);
  // The height is stored negated: the slider shows it upwards.
  if (MWinHorzScrollbar* height = c->Get<MWinHorzScrollbar>(ServesW::Height))
  {
    // A stored height of -0.3 is shown as 0.3. Because of the changed sign the slider is not bound
    // to the option; ButtonsCallback negates the position and stores it.
    height->SetRangeFloat(0.0f, 0.45f, 0, 0);
    height->SetAutoTextFloat(1, 2, 1, 1.0f, 0);
    height->SetPosFloat(-serve.Height, 0);
  }
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::Power), &serve.Power, 0.4f, 1.6f, 2, true);
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::YSpin), &serve.YSpin, -1.0f, 1.0f, 2, true);
  BindFloatSlider(c->Get<MWinHorzScrollbar>(ServesW::DemoDistance), &serve.DemoDistance, 0.0f, 1.875f, 2, true);
}

// ---- The serve demonstration ----
double g_demoTimer = 0;   // engine time of the next serve; 0 while a serve flies
int g_rememberedHold = -1;  // the game's hold flag before the demonstration (-1: none remembered)
int g_stepsAfterBounce = -1;  // steps since the demonstration's first bounce (-1: none yet)

Object* DemoObjects() { return SceneBehind().Objects(); }

// The game's play (ball path, serve), null without a game.
Play* GamePlay()
{
  MatchContext* match = SceneBehind().Match();
  return match ? match->play : nullptr;
}

_AdvancedServe* EditedServe()
{
  PlayerOptions* o = DesignGetOptions(0);
  // The shot type is adjusted on the way to the index, so this can be called at any time, even
  // before StartingCB has corrected the stored value.
  return o ? &o->Serves.Serve[ServesEditedShotType(o->Serves.EditShotType)] : nullptr;
}

// The serving bat stands behind the end line at the demonstration distance and at the serve's height
// over the table (the height is stored negated; match play serves from the same place).
void ServesPlaceServe()
{
  // The server's end has negative y. A demonstration distance of 0 puts the bat exactly on the end
  // line, and a stored height of -0.2 puts it 0.2 above the table's level.
  Object* objects = DemoObjects();
  const _AdvancedServe* serve = EditedServe();
  if (objects && serve)
    objects[OBJECT_BAT_0].position = EngVector{0, -(TABLE_HALF_LENGTH + serve->DemoDistance), -serve->Height};
}

void ServesDemoReset()
{
  // A timer other than 0 makes TickCB wait, so this leaves a pause of 0.2 s before the next serve.
  g_demoTimer = EngMainTime + 0.2;
  MatchContext* match = SceneBehind().Match();
  // The flag is remembered on the first reset only. Later resets find the value the demonstration
  // has set itself, and remembering that one would make ServesBack restore the wrong value.
  if (g_rememberedHold < 0 && match)
    g_rememberedHold = match->holdTickRate;
  if (match)
    match->holdTickRate = 0;
}

void ServesDemoServe()
{
  Object* objects = DemoObjects();
  MatchContext* match = SceneBehind().Match();
  Play* play = GamePlay();
  _AdvancedServe* serve = EditedServe();
  PlayerOptions* o = DesignGetOptions(0);
  if (!objects || !play || !serve || !o)
    return;
  const PhysicsSettings* physics = &match->physics;
  // The serve is worked out on a copy of the ball, which is then handed to the path simulation.
  // The visible ball moves only when ServesDemoStep copies the flight into the scene.
  Object ball = objects[OBJECT_BALL];
  // The serve starts at the bat, so the place set by ServesPlaceServe decides the height and
  // distance of the flight.
  ball.position = objects[OBJECT_BAT_0].position;
  // Spin as a shot's spin input: x side spin, z top spin (back spin below 0).
  EngVector spin{0, 0, 0};
  if (physics)
    spin.z = ServesDemoTopSpin(serve->YSpin, ControlsSpinControlsOn(o->ModeSettings.ControlMode),
                               physics->shotInputLimitYPositive, physics->shotInputLimitYNegative);
  // The aim is on the centre line, three quarters of the way from the net to the far end line.
  const EngVector to{0, 0.75f * TABLE_HALF_LENGTH, 0};
  // The calculation gets its own copy of the spin to write to, so that the original input is still
  // there for SetBallSpin below.
  EngVector spins = spin, velocity{}, endVelocity{}, endSpins{};
  float peak = 0;
  ComputerCalcShotPowerUsingZdir(match, 1, -1, serve->Angle, &ball.position, &to, &spins, &velocity,
                                 &endVelocity, &endSpins, &peak, 0);
  // The aim was worked out for power 1. Scaling the three parts alike changes the speed and keeps
  // the direction: power 0.5 would halve the speed, and the slider allows 0.4 to 1.6.
  velocity = EngVector{velocity.x * serve->Power, velocity.y * serve->Power, velocity.z * serve->Power};
  // Stores the speed along the table, with the power already in it, in the player's serve. It is a
  // result of the demonstration and not something set by a slider.
  serve->Speed = velocity.y;
  ball.velocity = velocity;
  SetBallSpin(&ball, &spin, velocity.y, 0, 0);
  play->BallPathResimulate(&ball, BALL_PATH_SERVE, 0);
  // The new flight has not bounced yet; a count left over from the last serve would end this one
  // early.
  g_stepsAfterBounce = -1;
  DebugInfoFn(ENG_FN, "Serve demonstration: shot type %d, speed %.3f, top spin %.4f (ball spin %.3f %.3f %.3f)",
              int(o->Serves.EditShotType), velocity.y, spin.z, ball.spin.x, ball.spin.y, ball.spin.z);
}

void ServesDemoStep()
{
  Play* play = GamePlay();
  // This is also where a serve that could not start ends up: TickCB has set the timer to 0, no
  // path is in use, and the reset schedules another try.
  if (!play || !play->path || !play->BallPathInUse())
  {
    ServesDemoReset();
    return;
  }
  play->BallPathCalcIndii();
  const BallPathHeader& path = play->path->header;
  // The bounce of the serve is preferred; where the path has none, its first ordinary bounce is
  // taken.
  const int firstBounce = path.serveBounceFrame != BALL_PATH_NO_FRAME ? path.serveBounceFrame : path.bounceFrame[0];
  // The count starts once, when the path index reaches the bounce. If that is frame 40, the step
  // that reaches 40 sets it to 0 and the next statement makes it 1, so the bounce step itself is
  // counted.
  if (g_stepsAfterBounce < 0 && firstBounce != BALL_PATH_NO_FRAME && play->bpi >= firstBounce)
    g_stepsAfterBounce = 0;
  if (g_stepsAfterBounce >= 0)
    ++g_stepsAfterBounce;
  // A demonstration ends with its path or a fixed number of steps after the bounce, whichever
  // comes first, so a long roll does not hold up the next serve.
  if (play->HasBallPathEnded() || g_stepsAfterBounce > SERVES_DEMO_STEPS_AFTER_BOUNCE)
  {
    ServesDemoReset();
    return;
  }
  play->BallPathSetCurrentFrame(0, 0);
  // The path moves the game's ball; the scene behind the screens shows the intro scene's.
  Object* objects = DemoObjects();
  // The match exists here, because GamePlay took the play from it and the test above has ruled out
  // null.
  Object* matchObjects = SceneBehind().Match()->objects;
  const Object& flown = matchObjects[OBJECT_BALL];
  // When the scene shows the match's own objects, the path has already moved the right ball and
  // there is nothing to copy.
  if (objects && objects != matchObjects)
  {
    Object& ball = objects[OBJECT_BALL];
    ball.position = flown.position;
    ball.rotation = flown.rotation;
    ball.velocity = flown.velocity;
    ball.spin = flown.spin;
    ball.spinAngles = flown.spinAngles;
  }
}

void ServesBack()
{
  // Gives the game back what the demonstration borrowed, before the screen is left: the hold flag
  // remembered by ServesDemoReset and the ball path saved in StartingCB.
  if (MatchContext* match = SceneBehind().Match())
  {
    if (g_rememberedHold >= 0)
      match->holdTickRate = char(g_rememberedHold);
    if (Play* play = match->play)
      play->BallPathRestore(1);
  }
  // Forgetting the flag lets the next visit remember the game's value afresh instead of restoring
  // an old one.
  g_rememberedHold = -1;
  if (MenuScreens* manager = Manager(ServesCollectionController::singleton))
    manager->GoBack();
}

void ServesUpdateVisibility(ServesCollectionController* c, const PlayerOptions* o)
{
  const bool on = o->Serves.ServesOn != 0;
  // Relies on the order of ServesW: widgets from ShotText to the end follow the serves switch, and
  // those before it are left alone. The place of a new widget in the enum decides which group it
  // joins.
  for (int i = int(ServesW::ShotText); i < int(ServesW::Count); ++i)
  {
    const ServesW w = ServesW(i);
    // These four mark the edges of the view in RenderCB, so they are left out of the switching.
    if (w == ServesW::B2Top || w == ServesW::B2Left || w == ServesW::B2Right || w == ServesW::B2Bottom)
      continue;
    // The spin slider has a second condition: it is shown only if the player's control mode has
    // spin controls.
    ShowIf(c->Get(w), on && (w != ServesW::YSpin || ControlsSpinControlsOn(o->ModeSettings.ControlMode)));
  }
}
}  // namespace

void ServesCollectionController::StartingCB(void*)
{
  if (CommonCC* common = SetupFrame(this, Text("ADVANCED_SERVES", "Advanced Serves")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(ServesBack));
  // The game's ball path is saved before the first demonstration overwrites it; ServesBack
  // restores it.
  if (Play* play = GamePlay())
    play->BallPathSave();
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  // Corrected in the options first, because ServesFillSliders uses it directly as an index.
  o->Serves.EditShotType = EngUInt8(ServesEditedShotType(o->Serves.EditShotType));
  if (MWinButton* on = Get(ServesW::ServesOn))
  {
    on->ChoiceSetStringsLanguageToken(2, "off_on_block");
    on->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->Serves.ServesOn), 0);
  }
  if (MWinButton* shot = Get(ServesW::ShotChoice))
  {
    shot->ChoiceSetStringsLanguageToken(3, "shot_type_block");
    // Rows count from 0 and shot types from 1: type 2 selects row 1. ButtonsCallback adds the 1
    // back.
    shot->ChoiceSetSelNoCallback(o->Serves.EditShotType - 1);
  }
  ServesFillSliders(this, o);
  ServesUpdateVisibility(this, o);
  // The first serve is only scheduled here, so the bat can still be placed afterwards and is in
  // position when TickCB serves.
  ServesDemoReset();
  ServesPlaceServe();
}

void ServesCollectionController::TickCB()
{
  Object* objects = DemoObjects();
  if (!objects)
    return;
  // The bat is held still at every tick, so it stays where ServesPlaceServe has put it.
  objects[OBJECT_BAT_0].velocity = EngVector{0, 0, 0};
  // The timer switches between two states: 0 means a serve is flying and is advanced one step per
  // tick, and any other value is the time at which the next one starts.
  if (g_demoTimer == 0)
    ServesDemoStep();
  else if (EngMainTime >= g_demoTimer)
  {
    // Set to 0 before serving, so that the next tick goes to ServesDemoStep. The hold flag is 1
    // during the flight and returns to 0 with ServesDemoReset.
    g_demoTimer = 0;
    SceneBehind().Match()->holdTickRate = 1;
    ServesDemoServe();
  }
}

void ServesCollectionController::RenderCB(int pass)
{
  if (pass == 0)
    SceneBehind().DrawBehindButtons(Get(ServesW::B2Left), Get(ServesW::B2Top), Get(ServesW::B2Right),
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
    // Row 0 is shot type 1. The sliders are filled again at once, because they have to be bound to
    // the serve of the new type.
    o->Serves.EditShotType = EngUInt8(ServesEditedShotType(button->ChoiceGetSel() + 1));
    ServesFillSliders(this, o);
    return 1;
  }
  if (button == Get(ServesW::Height))
  {
    // The sign is turned on the way in, the reverse of ServesFillSliders, and the bat then moves
    // to the new height.
    o->Serves.Serve[o->Serves.EditShotType].Height = -Get<MWinHorzScrollbar>(ServesW::Height)->GetPosFloat();
    ServesPlaceServe();
    return 1;
  }
  if (button == Get(ServesW::Angle) || button == Get(ServesW::Power) || button == Get(ServesW::YSpin) ||
      button == Get(ServesW::DemoDistance))
  {
    // The values are already in the bound options. The demonstration distance shows at once
    // through the bat; angle, power and spin are read when the next serve starts, so a ball in
    // flight is not changed.
    ServesPlaceServe();
    return 1;
  }
  return PassToFrame(this, button, info);
}
