// ModeTutorialScreen.cpp - the control-mode tutorial's screen ('MTUT') and its play over the real game:
// the checklist rows with their pictures and marks, the shot-type and speed choices, the first-time
// course's instructions and progress marks, starting and stopping the play (game state 10), and the
// world the tutorial's state machine acts through (ModeTutorial.h).
#include "ModeTutorial.h"
#include "ModeTutorialScreen.h"

#include "BallCollisions.h"
#include "Bats.h"
#include "CommonCC.h"
#include "ComputerBat.h"
#include "ControlModes.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngRandom.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngPlatform.h"
#include "EngTexture.h"
#include "EngXfile.h"
#include "EngWindow.h"
#include "Meshes.h"
#include "Game.h"
#include "GameParts.h"
#include "Input.h"
#include "Intro.h"
#include "ModeTutCollectionController.h"
#include "ModeScreen.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinWindow.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "Practice.h"
#include "EngProgram.h"
#include "Program.h"
#include "Sounds.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"


#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using W = ModeTutW;

namespace
{
constexpr int kPictures = 11;
// Picture p has its current form at index 2p and its other form at 2p + 1, so pictures 0 to 10
// fill indices 0 to 21 and the two marks follow them.
constexpr int kPassMark = 22, kFailMark = 23;
constexpr int kNumTextures = 24;

// Entry i of each of these five arrays belongs to checklist row i. The item loops use them without
// a range test, so an item count must not exceed MODE_TUT_MAX_ITEMS.
const W kPics[5] = {W::Pic1, W::Pic2, W::Pic3, W::Pic4, W::Pic5};
const W kTexts[5] = {W::Text1, W::Text2, W::Text3, W::Text4, W::Text5};
const W kInfos[5] = {W::Info1, W::Info2, W::Info3, W::Info4, W::Info5};
const W kKeys[5] = {W::Key1, W::Key2, W::Key3, W::Key4, W::Key5};
const W kPassed[5] = {W::Passed1, W::Passed2, W::Passed3, W::Passed4, W::Passed5};
const W kProgress[3] = {W::NewUserProgress1, W::NewUserProgress2, W::NewUserProgress3};
// Language tokens indexed by shot type, so their order must follow MODE_TUT_LOB, MODE_TUT_FAST,
// MODE_TUT_SMASH.
const char* const kShotTokens[3] = {"LOB", "FAST", "SMASH"};

// The pictures (current and other form of each, then the pass and failure marks): while the screen is up.
EngTexture g_textures[kNumTextures];
// True only when all the textures loaded. While it is false, SetTexture clears a button's picture
// instead of pointing it at an unusable texture.
bool g_texturesLoaded = false;
// The target on the floor, scaled to its radius.
EngXfile g_target;
// Set for the length of ModeTutStop, so that a second call arriving before the first is done
// returns at once.
bool g_stopping = false;
// Raised by StartingCB and taken down by the first TickCB, which opens the shot-type question.
bool g_askShotType = false;

// Can be null, so callers test it. Button passes the null on, which makes Show do nothing when
// there is no screen.
ModeTutCollectionController* Screen() { return ModeTutCollectionController::singleton; }
MWinButton* Button(W id) { return Screen() ? Screen()->Get(id) : nullptr; }
// The token doubles as the default, so a missing string shows its token's name instead of nothing.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

void Show(W id, bool shown)
{
  if (MWinButton* b = Button(id))
    shown ? b->Show() : b->Hide();
}

PlayerOptions* Options() { return DesignGetOptions(0); }

// The result is within 0 to 3 and can index the per-mode tables: missing options or a stored value
// such as 7 both give 1.
int Mode()
{
  const PlayerOptions* o = Options();
  const int mode = o ? o->ModeSettings.ControlMode : 1;
  return mode < 0 || mode > 3 ? 1 : mode;
}

// Each mode has its own speed level. StartingCB registers the same entry with the Speed list,
// which is how the player's choice reaches ModeTutStep.
int TutorialSpeed()
{
  const PlayerOptions* o = Options();
  const int speed = o ? o->ModeSettings.Level[Mode()] : 1;
  return speed < 0 || speed > 3 ? 1 : speed;
}

// Stage 1 shows the first-time instructions and stage 2 runs the course; without a game the stage
// counts as 0.
char SetupStage() { return main_game ? main_game->modeSetupStage : 0; }

void SetTexture(MWinButton* b, int index)
{
  if (!b)
    return;
  if (g_texturesLoaded && index >= 0 && index < kNumTextures)
    b->SetCustomTexture(-1, &g_textures[index], 0, 0, 0, 1, 1, 1, 1, 1, 1);
  else
    b->ClearTexBut();
}

// Does nothing without a device or when the textures are already in. A file that fails is logged
// and the rest are still tried, but one failure leaves g_texturesLoaded false for the whole set.
void LoadGraphics()
{
  if (g_texturesLoaded || !EngDeviceGetCurrent())
    return;
  bool ok = true;
  for (int i = 0; i < kNumTextures; ++i)
  {
    char path[64];
    // File numbers follow the texture order: index 0 is 3400.dat and the failure mark, index 23,
    // is 3423.dat.
    snprintf(path, sizeof path, "Data/Main/%d.dat", 3400 + i);
    if (!g_textures[i].LoadFromFile(path, 1, 2, 0))
    {
      DebugError(ENG_FN, "Could not load %s", path);
      ok = false;
    }
  }
  g_texturesLoaded = ok;
  // The factor is 0.01 * 0.1125 = 0.001125, which brings a radius of 100 model units down to
  // MODE_TUT_TARGET_RADIUS.
  const float scale = 0.01f * MODE_TUT_TARGET_RADIUS;
  if (!g_target.LoadFromFile(nullptr, "Data/Main/1585.dat", scale, scale, scale, nullptr, 0, 0, nullptr, nullptr,
                             nullptr, nullptr))
    DebugError(ENG_FN, "Could not load the tutorial's target");
}

// Destroys the textures without looking at the flag, so those that did load before a partial
// failure are released too.
void ReleaseGraphics()
{
  for (EngTexture& t : g_textures)
    t.Destroy();
  g_texturesLoaded = false;
  g_target.Destroy();
}

// Which controllers the player uses: 0 mouse, 1 gamepad, 2 both.
int ControllerKind()
{
  // Mouse alone is the default. It is set again when the query fails, because the call may have
  // written to the variables by then. Neither controller active also ends as 0, the mouse.
  char mouse = 1, pad = 0, a = 0, b = 0;
  if (Input* input = main_game ? main_game->GetInput() : nullptr)
    if (!input->GetActiveControllerKinds(&mouse, &pad, &a, &b))
      mouse = 1, pad = 0;
  if (mouse && pad)
    return 2;
  return pad ? 1 : 0;
}

// Completes a language token with the controllers in use: "Tutorial_SelectLob" becomes
// "Tutorial_SelectLobBoth" when both are active.
std::string ByController(const char* base)
{
  static const char* const kinds[3] = {"Mouse", "Gamepad", "Both"};
  return std::string(base) + kinds[ControllerKind()];
}

// ================================================================================================
// The world over the game
// ================================================================================================
class GameTutorialWorld : public ModeTutWorld
{
public:
  // The overrides that reach into the game use main_game without a test; ModeTutStep returns
  // before handing this world to the state machine when there is no game.
  MatchContext& Match() override { return main_game->match; }
  double Now() override { return EngMainUpdateTime(); }
  // The leading :: selects the free function. Inside this class the plain name means the member,
  // which hides it.
  void PracticeSetup() override { ::PracticeSetup(&main_game->match); }
  // The machine launches only when the tutorial waits for a ball.
  void PracticeTick() override { ::PracticeTick(&main_game->match, &ModeTutIsWaitingForBall); }
  bool PracticeIsLaunching() override { return ::PracticeIsLaunching(); }
  void PracticeChooseNextBall() override { ::PracticeChooseNextBall(&main_game->match); }
  PracticeSettings* MachineSettings() override { return &PracticeGetSettings(); }
  void AutoMoveStart() override { ControlModeAutoMoveStart(&main_game->match); }
  void AutoMoveStop() override { ControlModeAutoMoveStop(&main_game->match, 0); }
  bool AutoMoveUpdate(char swing, float speed) override
  {
    return ControlModeAutoMoveUpdate(&main_game->match, 0, swing, speed);
  }
  void ComputerResetForPoint() override { ::ComputerResetForPoint(&main_game->match, 0); }
  void ApplyGameSpeed() override { main_game->ApplyGameSpeed(); }
  void StopBallPath() override
  {
    if (Play* play = main_game->GetPlay())
      play->BallPathStop();
  }
  void PlaySound(int slot) override
  {
    if (Sounds* sounds = main_game->GetSounds())
      sounds->PlaySound(slot);
  }
  int Random() override { return EngMiscRand(); }
  void ShowChecklist() override { ModeTutDrawChecklist(); }
  void ShowHoldDown(bool shown) override { Show(W::HoldDownButton, shown); }
  void ShowProgress() override { ModeTutShowProgress(); }
  void Stop() override { ModeTutStop(); }
  void CourseComplete() override
  {
    if (Screen())
      Screen()->GetMWin()->PopupMessageNoTitle(Text("Tutorial_Complete"));
  }
  // Only the button's selection is set here. ModeTutBegin takes the shot type from the tutorial's
  // state, so the state must hold the same type by the time the popup closes and starts the play.
  void TryNextShotType(int shotType) override
  {
    if (MWinButton* b = Button(W::ShotType))
      b->ChoiceSetSelNoCallback(shotType);
    const std::string token = ByController(shotType == MODE_TUT_FAST ? "Tutorial_TryFastShots" : "Tutorial_TrySmashShots");
    if (Screen())
      Screen()->GetMWin()->PopupMessageWithCB(nullptr, Text(token.c_str()), &BeginAfterPopup, nullptr);
  }
  // The popup's result is ignored, so however it is closed, the play begins.
  static void BeginAfterPopup(MWin*, char, void*) { ModeTutBegin(); }
};

GameTutorialWorld g_world;

// ================================================================================================
// The screen's callbacks
// ================================================================================================
const char* ShotTypeText(int entry, MWinButton*, void*)
{
  return entry >= 0 && entry < 3 ? Text(kShotTokens[entry]) : "";
}

// The button is set without its callback and before ModeTutShotTypeChanged runs, because that
// function reads the selection back into the state; an old selection would overwrite the new type.
// Without a button the value written to the state stands.
void ShotTypeChosen(int shotType)
{
  ModeTutGetState().shotType = shotType;
  if (MWinButton* b = Button(W::ShotType))
    b->ChoiceSetSelNoCallback(shotType);
  ModeTutShotTypeChanged();
}

// The three results stand for the button texts TickCB sets, in the order LOB, FAST, SMASH.
// Whatever is neither OK nor No counts as smash.
void ShotTypeAnswered(MWin*, char result, void*)
{
  ShotTypeChosen(result == MWIN_POPUP_RESULT_OK ? MODE_TUT_LOB : result == MWIN_POPUP_RESULT_NO ? MODE_TUT_FAST
                                                                                                 : MODE_TUT_SMASH);
}

void BeginAfterWarning(MWin*, char, void*) { ModeTutBegin(); }

// Switches the match into the tutorial's state and sets the step back to PREPARE, so play opens
// with a new ball. The devices, cursor and screen keys then go over to the play; EndPlay gives
// them back. Game type 12 is not undone there but by ModeTutRestoreState.
void StartPlay()
{
  if (!main_game)
    return;
  MatchContext& m = main_game->match;
  m.gameState = GAME_STATE_TUTORIAL;
  m.gameType = 12;
  if (Intro* intro = main_game->GetIntro())
    intro->SetupModelsForPlay();
  ModeTutGetState().step = MODE_TUT_STEP_PREPARE;
  if (Input* input = main_game->GetInput())
    input->SetupDevicesForPlay();
  main_game->ApplyGameSpeed();
  if (EngWindow* window = main_game->GetProgram() ? main_game->GetProgram()->GetMainWindow() : nullptr)
    window->HideCursor();
  if (Screen())
    Screen()->GetMWin()->AllowKeyInput(0);
}

// Shared by ModeTutStop and ModeTutEndIfRunning. The pause comes last, so events handled during it
// find the game already out of the tutorial state, with the cursor and the devices given back. It
// holds the caller for 0.7 seconds, and is skipped when there is no device.
void EndPlay()
{
  if (!main_game)
    return;
  main_game->HideModel(4);
  if (EngWindow* window = main_game->GetProgram() ? main_game->GetProgram()->GetMainWindow() : nullptr)
    window->ShowCursor();
  if (Input* input = main_game->GetInput())
    input->ReleaseDevices();
  main_game->match.gameState = GAME_STATE_INTRO;
  if (Screen())
    Screen()->GetMWin()->AllowKeyInput(1);
  main_game->ApplyGameSpeed();
  // A short pause for the player's hands, with the window's events still handled (no game tick).
  if (EngDeviceGetCurrent())
    EngPlatformPauseResponsive(0.7);
}

// Clearing targetShown is enough to stop ModeTutDrawTarget. Model slots 2 and 3 are shown again
// here, so each start, stop or change of shot type begins with both on view.
void HideTarget()
{
  ModeTutState& s = ModeTutGetState();
  s.ballLaunched = 0;
  s.targetShown = 0;
  if (main_game)
  {
    main_game->ShowModel(2);
    main_game->ShowModel(3);
  }
}

void PlaceBat(int code)
{
  (void)code;
  if (!main_game)
    return;
  // The bat stands upright to its own loaded angle, or to 0 when no bats exist.
  const float angle = main_game->GetBats() ? main_game->GetBats()->GetLoadedBatAngle(0) : 0.0f;
  Object& bat = main_game->match.objects[OBJECT_BAT_0];
  // Middle of the player's end of the table, with z at -1.5 * 0.075 = -0.1125.
  bat.position = EngVector{0, -TABLE_HALF_LENGTH, -1.5f * 0.075f};
  bat.rotation = EngVector{0, angle, 0};
  // The bat has been moved by hand, so a ball already under way would no longer fit; the steps
  // start over.
  ModeTutGetState().step = MODE_TUT_STEP_PREPARE;
}
}  // namespace

// ================================================================================================
// The free operations
// ================================================================================================
void ModeTutStep()
{
  // Mode, speed and set-up stage are read afresh for each step, so a change takes effect on the
  // next one without a restart.
  if (!main_game)
    return;
  ModeTutStepWith(g_world, Mode(), TutorialSpeed(), SetupStage());
}

void ModeTutDrawTarget()
{
  ModeTutState& s = ModeTutGetState();
  EngDevice* device = EngDeviceGetCurrent();
  // The pulse stands still while the target is hidden and goes on from the same brightness when it
  // is shown again.
  if (!s.targetShown || !device || !main_game || !g_target.IsLoaded())
    return;
  // The target pulses between full and a fifth of its red.
  s.brightness += s.brightnessChange * main_game->match.tickTime;
  // The rate starts at -1, so the fall from 1 to 0.2 takes 0.8 of tick time. The value is clamped
  // before the sign turns: left at 0.19, a following step of 0.005 would reach only 0.195, still
  // below the limit, and turn the sign back the wrong way.
  if (s.brightness > 1)
  {
    s.brightness = 1;
    s.brightnessChange = -s.brightnessChange;
  }
  else if (s.brightness < 0.2f)
  {
    s.brightness = 0.2f;
    s.brightnessChange = -s.brightnessChange;
  }
  g_target.SetAllMaterialsColour(s.brightness, 0, 0);
  EngMatrix world;
  world.SetTranslation(&s.target);
  device->SetTransformMatrix(&world);
  // Blending is on for this one draw only, so whatever is drawn next starts without it.
  device->EnableBlendingType(2);
  g_target.Draw();
  device->DisableBlending();
}

// Redraws each row in use from the state alone, so it can be called at any time and as often as
// needed. The marks come from current, passPos and failPos, which ModeTutShowChecklist and the
// state machine keep.
void ModeTutDrawChecklist()
{
  const ModeTutState& s = ModeTutGetState();
  const int mode = Mode();
  const int count = ModeTutItemCount(mode);
  for (int i = 0; i < count; ++i)
  {
    const ModeTutItem item = ModeTutGetItem(mode, i);
    if (MWinButton* b = Button(kInfos[i]))
      b->SetText(EngLanguagesGetStringOrDefault("Mode_ActionsList", ModeTutActionEntry(item.action, s.shotType), ""));
    Show(kKeys[i], false);
    const int picture = ModeTutPictureFor(item.picture, s.shotType);
    const bool current = i == s.current;
    // The even index is the highlighted form: picture 4 uses texture 8 while its item is current
    // and texture 9 otherwise.
    SetTexture(Button(kPics[i]), current ? 2 * picture : 2 * picture + 1);
    for (W id : {kTexts[i], kInfos[i], kKeys[i]})
      if (MWinButton* b = Button(id))
        current ? b->Enable() : b->Disable();
    MWinButton* mark = Button(kPassed[i]);
    if (!mark)
      continue;
    // Failure is tested before passing, so a row covered by both shows the failure mark. With
    // passPos 1 and failPos 2, rows 0 and 1 get the pass mark, row 2 the failure mark and later
    // rows none.
    if (i == s.failPos)
    {
      mark->Show();
      SetTexture(mark, kFailMark);
    }
    else if (i <= s.passPos)
    {
      mark->Show();
      SetTexture(mark, kPassMark);
    }
    else
      mark->Hide();
  }
}

// Outside stages 1 and 2 the marks are hidden. Otherwise mark k lights once progress reaches k +
// 1: with two good balls the first two are lit at 0.9 opacity and the third waits at 0.5.
void ModeTutShowProgress()
{
  const char stage = SetupStage();
  const bool shown = stage == 1 || stage == 2;
  Show(W::NewUserProgressBg, shown);
  for (int k = 0; k < 3; ++k)
  {
    MWinButton* b = Button(kProgress[k]);
    if (!b)
      continue;
    if (!shown)
    {
      b->Hide();
      continue;
    }
    b->Show();
    const bool done = ModeTutGetState().progress >= k + 1;
    b->SetBackTexButToTexBut(done ? "Start" : "Stop");
    b->SetColourMultiplier(1, 1, 1, done ? 0.9f : 0.5f);
  }
}

// Callback of the shot-type button, also called by ShotTypeChosen. A selection outside lob to
// smash leaves the state's type as it was. The marks, the bat and the target are reset in any
// case, since they belong to the former type.
void ModeTutShotTypeChanged()
{
  if (MWinButton* b = Button(W::ShotType))
    if (b->ChoiceGetSel() >= MODE_TUT_LOB && b->ChoiceGetSel() <= MODE_TUT_SMASH)
      ModeTutGetState().shotType = b->ChoiceGetSel();
  ModeTutShowChecklist(g_world, -1);
  PlaceBat(3 - ModeTutGetState().shotType);
  HideTarget();
}

// Common start for the button, the warning popup and the next-shot-type popup. Key input is
// allowed first, to undo the block set by ModeTutBeginPressed, and StartPlay turns it off again;
// without a game StartPlay returns early and the keys stay on.
void ModeTutBegin()
{
  if (Screen())
    Screen()->GetMWin()->AllowKeyInput(1);
  for (W id : {W::Begin, W::SpeedText, W::Speed, W::ShotType})
    Show(id, false);
  if (CommonCC* frame = Screen() ? static_cast<ZorvikScreens*>(Screen()->GetScreens())->GetCommonCC() : nullptr)
    if (MWinButton* back = frame->GetBackButton())
      back->Hide();
  const int shotType = ModeTutGetState().shotType;
  // Mode 0 offers no choice of shot type, so it gets no line naming one.
  if (Mode() > 0)
  {
    if (MWinButton* b = Button(W::ShotTypeText))
    {
      char text[256];
      snprintf(text, sizeof text, Text("Mode_TypeShots"), Text(kShotTokens[shotType]));
      b->SetText(text);
      b->Show();
    }
  }
  Show(W::StopText, true);
  StartPlay();
  HideTarget();
  ModeTutShowProgress();
  if (main_game)
    main_game->NeedToSettleFrameRate(nullptr, nullptr);
}

void ModeTutBeginPressed()
{
  // The first press in the set-up ends the instructions, and stage 2 makes ModeTutStep run the
  // guided course from then on.
  if (main_game && main_game->modeSetupStage == 1)
  {
    Show(W::NewUserMsg3, false);
    Show(W::TutArrow3, false);
    main_game->modeSetupStage = 2;
  }
  MWin* mwin = Screen() ? Screen()->GetMWin() : nullptr;
  if (mwin)
    mwin->AllowKeyInput(0);
  const int mode = Mode();
  Input* input = main_game ? main_game->GetInput() : nullptr;
  const bool power = input && input->GetOption1InUse(0);
  // Spin settings matter only in mode 3, so a changed spin control raises no warning in the other
  // modes.
  const bool spin = input && mode == 3 && input->GetOption2InUse(0);
  const PlayerOptions* o = Options();
  const char* message = nullptr;
  // The most specific warning wins and only one is shown: changed power controls in mode 2 give
  // the power text, even if ControlsChanged is set as well.
  if (mode == 3 && power && spin)
    message = "Since you have changed the default power and spin controls settings in the controls menu, this "
              "tutorial  will not work as displayed - you will have to use your defined power and spin controls "
              "to add power and spin.";
  else if (power)
    message = "Since you have changed the default power controls settings in the controls menu, this tutorial "
              "will not work as displayed - you will have to use your defined power controls to add power.";
  else if (spin)
    message = "Since you have changed the default spin controls settings in the controls menu, this tutorial "
              "will not work as displayed - you will have to use your defined spin controls to add spin.";
  else if (o && o->ModeSettings.ControlsChanged)
    message = "Since you have changed the default controls settings in the Controls menu, these tutorials may not "
              "work as displayed.\n\nTo reset your control settings, go to the Controls menu and select \"Reset "
              "All\".";
  if (message && mwin)
  {
    // The keys were blocked above and must work again for the popup. The play is not started here;
    // BeginAfterWarning does that when the popup closes.
    mwin->AllowKeyInput(1);
    mwin->PopupMessageWithCB(nullptr, message, &BeginAfterWarning, nullptr);
    return;
  }
  ModeTutBegin();
}

// Turns the screen back from the playing form to the waiting form, undoing what ModeTutBegin hid
// and showed. The guard matters because EndPlay handles window events during its pause, and one of
// them could ask for a stop again.
void ModeTutStop()
{
  if (g_stopping)
    return;
  g_stopping = true;
  EndPlay();
  HideTarget();
  Show(W::Begin, true);
  if (CommonCC* frame = Screen() ? static_cast<ZorvikScreens*>(Screen()->GetScreens())->GetCommonCC() : nullptr)
    if (MWinButton* back = frame->GetBackButton())
      back->Show();
  Show(W::SpeedText, true);
  Show(W::Speed, true);
  Show(W::ShotTypeText, false);
  Show(W::StopText, false);
  Show(W::ShotType, Mode() > 0);
  Show(W::HoldDownButton, false);
  // Clears the marks of the ball that was cut short.
  ModeTutShowChecklist(g_world, -1);
  g_stopping = false;
}

// Without a saved state nothing is restored and nothing reloaded. The options go back first and
// the meshes load after them; the other way round, the tutorial's black room would be loaded
// again. A keepScene of 1 leaves the loaded room and table alone.
void ModeTutRestoreStateOfGame(char keepScene)
{
  if (!main_game)
    return;
  if (!ModeTutRestoreState(Options(), &main_game->match))
    return;
  if (!keepScene)
    if (Meshes* meshes = main_game->GetMeshes())
    {
      meshes->LoadRoom(0);
      meshes->LoadTableSet(0);
    }
}

// Runs from the back button, which ModeTutBegin hides during play, so no ball is under way here
// and EndPlay is not needed.
void ModeTutLeave()
{
  ModeTutRestoreStateOfGame(0);
  ReleaseGraphics();
  if (main_game)
    main_game->HideModel(4);
  if (Screen())
    static_cast<ZorvikScreens*>(Screen()->GetScreens())->GoBack();
}

// The two tests are separate because the options are saved for as long as the screen is up, also
// while it waits with no ball in play. EndPlay is called directly, so the screen's buttons are
// left as they are.
void ModeTutEndIfRunning()
{
  if (main_game && main_game->match.gameState == GAME_STATE_TUTORIAL)
    EndPlay();
  if (ModeTutIsStateSaved())
    ModeTutRestoreStateOfGame(1);
}

// ================================================================================================
// The screen
// ================================================================================================
void ModeTutCollectionController::StartingCB(void*)
{
  if (MWinWindow* window = GetWindowP())
    window->ClearController();
  if (MWinButton* b = Get(W::Begin))
  {
    b->SetPlainCallback(&ModeTutBeginPressed);
    if (b->GetWindow())
      b->GetWindow()->SetFocusButton(b);
  }
  if (MWinButton* b = Get(W::ShotType))
    b->SetPlainCallback([] { ModeTutShotTypeChanged(); });

  const int mode = Mode();
  std::string title = std::string(Text("ControlModeTutorial")) + " " +
                      EngLanguagesGetStringOrDefault("ControlModesList", mode, "");
  // The cast keeps characters above 127 from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char& c : title)
    c = char(toupper((unsigned char)c));
  CommonCC* frame = static_cast<ZorvikScreens*>(screens)->GetCommonCC();
  frame->SetupMenuButtonsAndTitle(title.c_str(), 0, 1);
  frame->AddBackButton(nullptr, &ModeTutLeave);

  if (main_game)
  {
    int rooms = main_game->GetParts()->NumberOfRooms();
    // Must come before the room is loaded and the bat placed: it keeps the player's own values and
    // selects the black room, which LoadRoom then brings in.
    ModeTutSaveState(Options(), &main_game->match, rooms);
    if (Meshes* meshes = main_game->GetMeshes())
    {
      meshes->LoadRoom(0);
      meshes->LoadTableSet(0);
    }
    ::PracticeSetup(&main_game->match);
  }
  // Comes before the checklist is first drawn below, since the rows take their pictures from these
  // textures.
  LoadGraphics();

  for (W id : {W::HoldDownButton, W::ShotTypeText, W::StopText})
    Show(id, false);
  ModeTutState& s = ModeTutGetState();
  if (mode == 0)
    s.shotType = MODE_TUT_LOB;
  if (MWinButton* b = Get(W::ShotType))
  {
    b->ChoiceSetStringsCallback(3, &ShotTypeText, nullptr);
    b->ChoiceSetSelNoCallback(s.shotType);
    mode > 0 ? b->Show() : b->Hide();
  }
  // Rows past the mode's item count are hidden once here, as ModeTutDrawChecklist does not touch
  // them. A mode with two items hides rows 2, 3 and 4.
  for (int i = ModeTutItemCount(mode); i < MODE_TUT_MAX_ITEMS; ++i)
    for (W id : {kTexts[i], kPics[i], kInfos[i], kKeys[i], kPassed[i]})
      Show(id, false);
  ModeTutShowChecklist(g_world, -1);
  PlaceBat(3 - s.shotType);
  HideTarget();

  if (MWinButton* b = Get(W::Speed))
  {
    b->ListSetStringsLanguageToken(4, "Mode_SpeedsList");
    // The list works on the live options, not on the saved copy, and ModeTutRestoreState keeps
    // this value when the rest is put back.
    if (PlayerOptions* o = Options())
      b->ListRegisterIntVariable(&o->ModeSettings.Level[mode]);
  }

  const char stage = SetupStage();
  // The shot type is asked for once the screen is up (its first tick).
  g_askShotType = stage != 1 && mode != 0;
  if (!g_askShotType)
    ShotTypeChosen(MODE_TUT_LOB);

  if (stage == 1)
  {
    std::string text;
    if (mode > 0)
      text = std::string(Text(ByController("Tutorial_SelectLob").c_str())) + "\n\n";
    // The controller's name sits in the middle of this token: with the mouse it is
    // "Tutorial_MoveMouseAddPowerAndDirection".
    text += Text(ByController("Tutorial_Move").append("AddPowerAndDirection").c_str());
    text += "\n\n";
    text += Text("Tutorial_PressStartToBegin");
    if (MWinButton* b = Get(W::NewUserMsg3))
    {
      b->SetText(text.c_str());
      b->Show();
    }
    Show(W::TutArrow3, true);
  }
  else
  {
    Show(W::NewUserMsg3, false);
    Show(W::TutArrow3, false);
  }
  ModeTutShowProgress();
}

void ModeTutCollectionController::TickCB()
{
  if (g_askShotType)
  {
    // Lowered before the popup opens, so that later ticks do not ask again.
    g_askShotType = false;
    GetMWin()->PopupSetButtonTexts3(Text("LOB"), Text("FAST"), Text("SMASH"));
    GetMWin()->PopupYesNoCancel(nullptr, Text("Mode_SelectShotType"), &ShotTypeAnswered, nullptr);
  }
  if (SetupStage() != 1)
    return;
  // The sine is brought into 0 to 1 and then into an opacity between 0.6 and 1, so the arrow
  // pulses without ever fading out.
  if (MWinButton* arrow = Get(W::TutArrow3))
    arrow->SetColourMultiplier(1, 1, 1, float(0.6 + 0.4 * (0.5 + 0.5 * std::sin(EngMainTime * 6.0))));
}

void ModeTutCollectionController::RenderCB(int pass)
{
  if (pass != 0 || !main_game)
    return;
  main_game->DrawSceneBehindButtons(Get(W::LineLeft), Get(W::LineTop), Get(W::LineRight), Get(W::LineBot));
}

// Nothing is handled here; the buttons act through the callbacks StartingCB gives them.
char ModeTutCollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }
