// HelpScreens.cpp - the help menu, the credits and the shot examples (see HelpScreens.h).
#include "HelpScreens.h"

#include "CommonCC.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "Game.h"
#include "GameParts.h"
#include "Main.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinWindow.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "Sounds.h"
#include "Trail.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr float kPi = 3.14159265f;
// The bat is held this far behind the ball's start point along y, so that it touches the ball
// instead of sitting inside it.
constexpr float kBallRadius = 0.019f;
constexpr int kSmashSound = 10;
constexpr int kShotsCamera = 12;

// The token is passed as its own default, so a text without a translation shows its token on the
// screen instead of nothing.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
// The cast is unchecked: the controllers here count on their screens object being a ZorvikScreens.
CommonCC* Frame(MWinScreens* screens) { return static_cast<ZorvikScreens*>(screens)->GetCommonCC(); }

// ================================================================================================
// The shot examples' tables
// ================================================================================================
const HelpShot kShots[HELP_NUM_SHOTS] = {
  {"Lob Shot", 0, 0},
  {"Fast Shot", 0, 1},
  {"Smash Shot", 0, 1},
  {"Lob Shot to the Left", 0, 0},
  {"Lob Shot to the Right", 0, 0},
  {"Short Lob Shot", 0, 0},
  {"Long Lob Shot", 0, 0},
  {"Short Lob Shot to the Left", 0, 0},
  {"Long Lob Shot to the Right", 0, 0},
  {"Long Fast Shot to the Left", 0, 1},
  {"Short Fast Shot to the Right", 0, 1},
  {"Smash Shot to the Left Corner", 1, 1},
  {"Smash Shot to the Right Corner", 1, 1},
  {"Hit Right, Spin Left (1)", 2, 3},
  {"Hit Right, Spin Left (2)", 2, 3},
  {"Hit Straight, Spin Left", 1, 3},
  {"Hit Left, Spin Right (1)", 2, 3},
  {"Hit Left, Spin Right (2)", 2, 3},
  {"Hit Straight, Spin Right", 1, 3},
  {"Back Spin Lob Shot", 2, 3},
  {"Back Spin Fast Shot", 2, 3},
  {"Top Spin Fast Shot", 2, 3},
  {"Top Spin Long Smash Shot", 3, 3},
  {"Power & Spin Combo (1)", 3, 3},
  {"Power & Spin Combo (2)", 3, 3},
  {"Power & Spin Combo (3)", 3, 3},
  {"Power & Spin Combo (4)", 3, 3},
  {"Power & Spin Combo (5)", 3, 3},
  {"Long Play Combo Shot (1)", 3, 3},
  {"Long Play Combo Shot (2)", 3, 3},
  {"Long Play Combo Shot (3)", 3, 3},
  {"Long Play Combo Shot (4)", 3, 3},
};

// Bat angles (radians, the first before its conversion), ball position, velocity and spin.
const float kMotionSource[HELP_NUM_SHOTS][12] = {
  {0, 0, 0, 0, -1.847f, 0.33f, 0, 4.55f, 1.9f, 0, 0, 0},
  {0, 0, 0, 0, -1.847f, 0.33f, 0, 7.55f, 1.1f, 0, 0, 0},
  {0, 0, 0, 0, -1.847f, 0.33f, 0, 10.71f, 0, 0, 0, 0},
  {0.084f, 5.288f, 0.37f, 0, -1.941f, 0.331f, -1.3f, 5.355f, 1.9f, 0, 0, 0},
  {0, 5.288f, 5.809f, 0, -1.941f, 0.331f, 1.3f, 5.55f, 1.9f, 0, 0, 0},
  {0.384f, 5.288f, 6.277f, 0, -1.941f, 0.331f, 0, 4.4f, 1.9f, 0, 0, 0},
  {6.095f, 5.288f, 6.264f, 0, -1.911f, 0.328f, 0, 6.4f, 1.9f, 0, 0, 0},
  {0.449f, 5.288f, 0.455f, 0, -1.743f, 0.311f, -1.4f, 4.518f, 1.9f, 0, 0, 0},
  {6.101f, 5.288f, 5.835f, 0, -1.749f, 0.311f, 1.38f, 6.113f, 1.9f, 0, 0, 0},
  {6.069f, 4.102f, 0.533f, 0, -1.713f, 0.305f, -1.64f, 7.709f, 1.3f, 0, 0, 0},
  {0.41f, 4.102f, 5.711f, 0, -1.881f, 0.326f, 1.76f, 6.101f, 1.3f, 0, 0, 0},
  {5.796f, 4.102f, 0.877f, 0, -1.821f, 0.32f, -2.7f, 12.212f, 0, 0, 0, 0},
  {5.744f, 4.102f, 5.425f, 0, -1.971f, 0.332f, 2.64f, 12.369f, 0, 0.14f, 0, 0},
  {6.056f, 4.102f, 5.627f, 0, -2.019f, 0.333f, 2.02f, 7.744f, 1.3f, -18.48f, -6.3f, -6.3f},
  {6.108f, 4.102f, 5.1f, 0, -2.019f, 0.333f, 3.64f, 7.584f, 1.3f, -20, -3.69f, -3.69f},
  {0, 4.102f, 0, 0, -2.025f, 0.333f, 0, 7.044f, 1.3f, -15.12f, -2.79f, -2.79f},
  {6.108f, 4.102f, 0.696f, 0, -2.001f, 0.332f, -2.14f, 7.585f, 1.3f, 20, -1.98f, -1.98f},
  {5.88f, 4.102f, 1.3f, 0, -2.079f, 0.333f, -4, 8.283f, 1.3f, 20, -1.53f, -1.53f},
  {6.01f, 4.102f, 6.153f, 0, -1.977f, 0.332f, 0.4f, 7.885f, 1.3f, 13.72f, 0, 0},
  {0, 4.102f, 0, 0, -1.779f, 0.315f, 0, 5.553f, 1.9f, 0, 17.82f, 17.82f},
  {6.257f, 4.102f, 6.27f, 0, -1.779f, 0.315f, 0, 7.127f, 1.3f, 0, 25, 25},
  {0, 4.102f, 0, 0, -1.971f, 0.331f, 0, 7.045f, 1.3f, -2.66f, -24.48f, -24.48f},
  {5.386f, 4.102f, 6.27f, 0, -1.611f, 0.338f, 0.04f, 11.47f, 0, -0.7f, -25, -25},
  {0.026f, 4.102f, 1.202f, 0, -1.851f, 0.323f, -3.7f, 6.987f, 1.3f, 20, 25, 25},
  {5.926f, 4.102f, 4.912f, 0, -2.085f, 0.333f, 4.22f, 8.143f, 1.3f, -20, -25, -25},
  {0.904f, 4.102f, 6.173f, 0, -1.719f, 0.305f, 0.34f, 3.469f, 1.9f, -20, -24.03f, -24.03f},
  {5.523f, 4.102f, 5.562f, 0, -2.007f, 0.333f, 2.22f, 13.049f, 0, -20, -25, -25},
  {0.475f, 4.102f, 5.588f, -0.5f, -1.929f, 0.329f, 2.14f, 9.715f, 0, 16.06f, 25, 25},
  {5.913f, 4.102f, 0.169f, 0.861f, -2.439f, 0.203f, -0.52f, 8.701f, 1.3f, -20, 16.83f, 16.83f},
  {5.49f, 4.102f, 2.061f, 0.87f, -2.481f, 0.207f, -6.34f, 10.001f, 1.3f, 20, 2.5f, 2.5f},
  {5.529f, 4.102f, 5.984f, 0.938f, -2.781f, 0.23f, 1.32f, 8.382f, 1.9f, -20, -24.84f, -24.84f},
  {5.711f, -4.102f, 1.027f, 0.915f, -2.691f, 0.223f, -2.756f, 7.84f, 1.9f, 20, 25, 25},
};

// The converted table (the source stays as written); filled the first time the examples open.
HelpShotMotion g_motion[HELP_NUM_SHOTS];
// Serves both as the "already converted" flag of ConvertMotionOnce and as the count that
// HelpShotMotionConversions reports.
int g_conversions = 0;

// Fills g_motion from kMotionSource. Only the first bat angle changes: its sign is turned and the
// result wrapped, so 0.084 in the source becomes -0.084 before EngMathWrapAngle takes it into the
// engine's range. The other eleven numbers of a row are copied as they stand.
void ConvertMotionOnce()
{
  // Both the opening of the screen and HelpGetShotMotion come here, so later calls must cost next
  // to nothing.
  if (g_conversions > 0)
    return;
  ++g_conversions;
  for (int i = 0; i < HELP_NUM_SHOTS; ++i)
  {
    // A source row holds the bat angles in columns 0 to 2, the position in 3 to 5, the velocity in
    // 6 to 8 and the spin in 9 to 11; the copies below depend on that order.
    const float* s = kMotionSource[i];
    HelpShotMotion& m = g_motion[i];
    m.batAngles[0] = -s[0];
    EngMathWrapAngle(&m.batAngles[0]);
    m.batAngles[1] = s[1];
    m.batAngles[2] = s[2];
    m.position = EngVector{s[3], s[4], s[5]};
    m.velocity = EngVector{s[6], s[7], s[8]};
    m.spin = EngVector{s[9], s[10], s[11]};
  }
}

// Gives one camera to several shots. An initializer_list does not own its elements; they last here
// because the table below is built at namespace scope. A group made inside a function and kept
// afterwards would point at numbers that are gone.
struct CameraGroup
{
  std::initializer_list<int> shots;
  _CameraFixedSetting camera;
};
// Used for the shots that no group below lists, such as 3, 4 and 7 to 18.
const _CameraFixedSetting kCameraOthers = {{0, -0.308824f, 0.102941f}, {0, -4.5f, 1.57353f}, 23.2353f, 1.29f};
// Searched from the top with the first match winning. No shot number stands in two groups, so the
// order of the groups has no effect; keep it that way when moving a shot.
const CameraGroup kCameraGroups[] = {
  {{0, 1, 2, 5, 6, 21, 22},
   {{-0.588235f, -0.358824f, 0.308824f}, {6.25882f, -0.358824f, 0.902941f}, 23.2353f, 1.29f}},
  {{19, 20}, {{-0.588235f, -0.48824f, 0.308824f}, {5.25882f, -0.48824f, 0.902941f}, 23.2353f, 1.29f}},
  {{30, 31}, {{0.4f, -3.39706f, 0.617647f}, {0.4f, -5.82353f, 1.20588f}, 16.6265f, 1.70732f}},
  {{28, 29}, {{1.32353f, -3.39706f, 0.617647f}, {2.35294f, -5.82353f, 1.20588f}, 16.6265f, 1.70732f}},
};

// Indexed by HelpShot::difficulty, which must stay within 0 to 3. The words below are the fallback
// for the tokens and must keep the same order.
const char* const kDifficultyTokens[4] = {"Help_Easy", "Help_Medium", "Help_Tricky", "Help_Hard"};
const char* const kDifficultyWords[4] = {"Easy", "Medium", "Tricky", "Hard"};

// ================================================================================================
// The shot examples' state
// ================================================================================================
double g_nextStart = 0;
// Minus one means that nothing is saved. Zero cannot mean that, because it is a real value of the
// hold flag.
int g_savedHold = -1;
// The bat's shown angles.
float g_batAngles[3] = {0, 0, 0};

// Picks the objects that the scene works on: the intro's own when the game parts supply them,
// otherwise those of the match. Without a game the result is null, which TickCB tests before using
// it.
Object* SceneObjects()
{
  if (!main_game)
    return nullptr;
  if (Object* o = main_game->GetParts()->IntroObjects())
    return o;
  return main_game->match.objects;
}

// Reads the player's choice and also repairs it: a stored number of 32 or more is set to 0 in the
// options themselves, so that the list tied to the same variable agrees with what is shown.
// Without options the answer is shot 0.
int ChosenShot()
{
  PlayerOptions* options = DesignGetOptions(0);
  if (!options)
    return 0;
  if (options->HelpShotChoice >= HELP_NUM_SHOTS)
    options->HelpShotChoice = 0;
  return options->HelpShotChoice;
}

HelpShotsCollectionController* Shots() { return HelpShotsCollectionController::singleton; }

// Begins the pause before a launch. A start time other than 0 puts TickCB into its waiting branch:
// armed at time 12.0, the shot leaves on the first tick at 13.0 or later.
void ArmShot()
{
  const double now = EngMainUpdateTime();
  g_nextStart = now + 1.0;
  if (main_game)
  {
    // The flag is saved on the first call only. This function runs again after each repetition,
    // when the flag holds the 1 that TickCB wrote for the flight, and saving that would lose the
    // game's own value.
    if (g_savedHold < 0)
      g_savedHold = main_game->match.holdTickRate;
    main_game->match.holdTickRate = 0;
  }
}

// Starts one flight of the chosen shot: the ball gets the table's start values and BallPathSet is
// called with it, after which TickCB plays the frames of the path. TickCB has already left when
// there are no scene objects, so they are not tested again here.
void LaunchShot()
{
  if (!main_game)
    return;
  const HelpShotMotion& m = HelpGetShotMotion(ChosenShot());
  if (Trail* trail = main_game->GetTrail())
    trail->SetLongTrail(1);
  Object* objects = SceneObjects();
  Object& ball = objects[OBJECT_BALL];
  // Position, velocity and spin must all be in place before BallPathSet below, which is handed
  // this ball.
  ball.position = m.position;
  ball.velocity = m.velocity;
  ball.spin = m.spin;
  if (Play* play = main_game->GetPlay())
    play->BallPathSet(&ball, BALL_PATH_RALLY, 0);
  if (Sounds* sounds = main_game->GetSounds())
    sounds->PlaySound(kSmashSound);
  DebugInfo("Shot example %d launched", ChosenShot());
}

// Brings everything that depends on the choice up to date: the two texts, the arrow buttons, the
// camera and the trail. It leaves the start time alone, so a path that is already flying runs to
// its end before the newly chosen shot is launched.
void ShowShot()
{
  HelpShotsCollectionController* s = Shots();
  if (!s)
    return;
  const int shot = ChosenShot();
  const HelpShot& info = HelpGetShot(shot);
  if (MWinButton* b = s->Get(HelpShotsW::Diff))
    b->SetText(EngLanguagesGetStringOrDefault(kDifficultyTokens[info.difficulty], 0, kDifficultyWords[info.difficulty]));
  // The control mode is an index into the entries of one string list, with an empty text as the
  // fallback.
  if (MWinButton* b = s->Get(HelpShotsW::ControlMode))
    b->SetText(EngLanguagesGetStringOrDefault("ControlModesList", info.controlMode, ""));
  // The arrows stop at the ends of the table instead of wrapping: at shot 0 the previous button is
  // off, at shot 31 the next one.
  if (MWinButton* b = s->Get(HelpShotsW::ShotPrev))
    shot == 0 ? b->Disable() : b->Enable();
  if (MWinButton* b = s->Get(HelpShotsW::ShotNext))
    shot == HELP_NUM_SHOTS - 1 ? b->Disable() : b->Enable();
  if (main_game)
  {
    if (Camera* camera = main_game->GetCamera())
    {
      // The shot examples' own screen camera (the screen manager gives the screen camera 12).
      CameraSetting& setting = camera->screenSettings[kShotsCamera];
      setting.kind = CAMERA_FIXED;
      setting.fixed = HelpShotCamera(shot);
    }
    if (Trail* trail = main_game->GetTrail())
      trail->Start();
  }
}

const char* ShotName(int entry, MWinButton*, void*) { return HelpGetShot(entry).name; }

// ================================================================================================
// The help menu's buttons
// ================================================================================================
// Home Page (1) and Forums (2): the game's own question to leave and go online, for that page of the
// web-site setting.
void OpenWebPage(int type)
{
  const char* address = MainGetWebPageAddress(type);
  // A missing or empty address is logged and the player is not asked to leave the game for a page
  // that cannot be opened.
  if (!address || !address[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  GameAskExitAndGoOnlineTo(address);
}

}  // namespace

// A plain function, because the back button takes a function pointer; it therefore finds its
// controller through the singleton. The tournament is resumed after the screen has gone back, and
// also when the controller does not exist.
void HelpBack()
{
  if (HelpCollectionController* s = HelpCollectionController::singleton)
    static_cast<ZorvikScreens*>(s->GetScreens())->GoBack();
  Design().TournamentResume();
}

const HelpShot& HelpGetShot(int shot) { return kShots[(shot >= 0 && shot < HELP_NUM_SHOTS) ? shot : 0]; }

// Converts on demand, so a caller need not have opened the shot examples first. The reference
// points into the static table and stays valid for the whole run.
const HelpShotMotion& HelpGetShotMotion(int shot)
{
  ConvertMotionOnce();
  return g_motion[(shot >= 0 && shot < HELP_NUM_SHOTS) ? shot : 0];
}

int HelpShotMotionConversions() { return g_conversions; }

// Shot 20 is found in the second group; shot 15 is in none and gets kCameraOthers. A number
// outside the table also ends there, unlike in HelpGetShot, where it counts as shot 0.
_CameraFixedSetting HelpShotCamera(int shot)
{
  for (const CameraGroup& g : kCameraGroups)
    for (int s : g.shots)
      if (s == shot)
        return g.camera;
  return kCameraOthers;
}

// Works on the wrapped difference, which makes the turn cross the pi boundary when that is
// shorter. From 3.0 to -3.0 with a step of 0.1 the plain difference is -6.0, which wraps to about
// 0.283, so the angle goes up to 3.1, then over the edge to about -3.083, and then lands on -3.0.
float HelpTurnAngle(float current, float target, float maxStep)
{
  auto wrap = [](float a) {
    // fmod leaves a value strictly between -2 pi and 2 pi, so a single addition or subtraction is
    // enough to reach the range.
    a = std::fmod(a, 2 * kPi);
    if (a <= -kPi)
      a += 2 * kPi;
    else if (a > kPi)
      a -= 2 * kPi;
    return a;
  };
  current = wrap(current);
  // Two wrapped angles can still lie almost 2 pi apart, hence the second wrap around the
  // difference.
  const float diff = wrap(wrap(target) - current);
  // Lands exactly on the target once it is within reach; full steps alone would swing back and
  // forth around it.
  if (std::fabs(diff) <= maxStep)
    return wrap(current + diff);
  return wrap(current + (diff > 0 ? maxStep : -maxStep));
}

double HelpShotsNextStart() { return g_nextStart; }
int HelpShotsSavedHold() { return g_savedHold; }

// Undoes what StartingCB, ArmShot and LaunchShot changed in the match, then goes back a screen.
void HelpShotsBack()
{
  if (main_game)
  {
    if (g_savedHold >= 0)
      main_game->match.holdTickRate = char(g_savedHold);
    if (Play* play = main_game->GetPlay())
      play->BallPathRestore(1);
    if (Trail* trail = main_game->GetTrail())
      trail->SetLongTrail(0);
  }
  // Must be cleared after the flag is put back: with an old value left here, ArmShot would save
  // nothing at the next opening and a stale flag would be restored on leaving.
  g_savedHold = -1;
  g_nextStart = 0;
  if (HelpShotsCollectionController* s = Shots())
    static_cast<ZorvikScreens*>(s->GetScreens())->GoBack();
}

// ================================================================================================
// 'HELP'
// ================================================================================================
void HelpCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("HELP"), 0, 0);
  frame->AddBackButton(nullptr, &HelpBack);
}

void HelpCollectionController::TickCB() {}
void HelpCollectionController::RenderCB(int) {}

// Finds the pressed button by comparing pointers with the screen's own buttons. A button not known
// here goes on to the shared frame, which is how the back button added in StartingCB gets its
// answer.
char HelpCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  ZorvikScreens* zs = static_cast<ZorvikScreens*>(screens);
  if (button == Get(HelpW::Shots))
    zs->GoToScreen(SCREEN_HSHT);
  else if (button == Get(HelpW::Credits))
    zs->GoToScreen(SCREEN_HCRE);
  else if (button == Get(HelpW::HomePage))
    OpenWebPage(1);
  else if (button == Get(HelpW::Forums))
    OpenWebPage(2);
  else if (button == Get(HelpW::Logs))
    zs->GoToScreen(SCREEN_mLOG);
  else
    return zs->GetCommonCC()->ButtonsCallback(button, info);
  return 1;
}

// ================================================================================================
// 'HCRE'
// ================================================================================================
void HelpCreditsCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("CREDITS"), 1, 1);
  frame->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  if (MWinButton* b = Get(HelpCreditsW::GameName))
    b->SetText(MainGetTitleCapitals());
  // The format shows two decimals, so a version of 1.5 reads "V 1.50".
  if (MWinButton* b = Get(HelpCreditsW::Version))
    b->SetTextf("V %0.2f", double(MainGetVersion()));
}

void HelpCreditsCollectionController::TickCB() {}
void HelpCreditsCollectionController::RenderCB(int) {}
char HelpCreditsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// 'HSHT'
// ================================================================================================
void HelpShotsCollectionController::StartingCB(void*)
{
  // The match's path is put aside first, because each launch replaces it through BallPathSet;
  // HelpShotsBack restores it.
  if (main_game)
    if (Play* play = main_game->GetPlay())
      play->BallPathSave();
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("ShotExamples"), 1, 0);
  frame->AddBackButton(nullptr, &HelpShotsBack);
  ConvertMotionOnce();
  PlayerOptions* options = DesignGetOptions(0);
  // Called for its side effect: a stored choice out of range becomes 0 before the list is tied to
  // the variable.
  ChosenShot();
  if (MWinButton* b = Get(HelpShotsW::Shot))
  {
    b->ListSetStringsCallback(HELP_NUM_SHOTS, &ShotName, nullptr);
    // The list is given the address of the choice itself. That is why ButtonsCallback only
    // refreshes the screen on a list event and stores nothing.
    if (options)
      b->ListRegisterCharVariable(reinterpret_cast<char*>(&options->HelpShotChoice));
  }
  ShowShot();
  ArmShot();
}

// Runs in two states told apart by g_nextStart. At 0 a shot is flying: the bat turns toward its
// stroke and the ball follows the path until it ends, and then ArmShot starts the pause. Otherwise
// the tick waits for the start time and launches.
void HelpShotsCollectionController::TickCB()
{
  Object* objects = SceneObjects();
  if (!objects || !main_game)
    return;
  const HelpShotMotion& m = HelpGetShotMotion(ChosenShot());
  Object& bat = objects[OBJECT_BAT_0];
  // For shot 0 the ball starts at y -1.847, so the bat stands at -1.866. This is done in both
  // states, so a new choice moves the bat at once.
  bat.position = EngVector{m.position.x, m.position.y - kBallRadius, m.position.z};
  if (g_nextStart == 0)
  {
    // The bat turns at 2 radians per unit of tickTime: a tick of 0.01 allows 0.02 radians on each
    // axis.
    const float step = 2.0f * main_game->match.tickTime;
    float* angles[3] = {&bat.rotation.x, &bat.rotation.y, &bat.rotation.z};
    for (int i = 0; i < 3; ++i)
    {
      g_batAngles[i] = HelpTurnAngle(*angles[i], m.batAngles[i], step);
      *angles[i] = g_batAngles[i];
      // HelpTurnAngle answers in (-pi, pi], so the object's angle is taken back into the engine's
      // range. The next tick may read either form, since HelpTurnAngle wraps its input.
      EngMathWrapAngle(angles[i]);
    }
    Play* play = main_game->GetPlay();
    if (!play || !play->path)
      return;
    MatchContext& match = main_game->match;
    const float scaled = match.scaledTickDt;
    // Halving the tick length for this one call gives the slow motion. The old value goes back
    // straight afterwards, because the match context is shared with the rest of the game.
    match.scaledTickDt = scaled * 0.5f;
    play->BallPathCalcIndii();
    match.scaledTickDt = scaled;
    // This test has to come before the frame is read: an index equal to frameCount is already past
    // the last frame.
    if (play->bpi >= play->path->header.frameCount || match.vars.pathTick < 0)
    {
      ArmShot();
      return;
    }
    const Object& frame = play->path->frames[play->bpi];
    Object& ball = objects[OBJECT_BALL];
    // The ball is not simulated here; it takes over the stored frame whole, spin and rotation
    // included.
    ball.position = frame.position;
    ball.rotation = frame.rotation;
    ball.velocity = frame.velocity;
    ball.spin = frame.spin;
    ++match.vars.pathTick;
    return;
  }
  if (EngMainUpdateTime() >= g_nextStart)
  {
    // Zero switches the next tick to the flying branch, and the hold flag set to 1 below stays so
    // until ArmShot clears it for the next pause.
    g_nextStart = 0;
    main_game->match.holdTickRate = 1;
    LaunchShot();
  }
}

// Draws the scene in the first pass only, inside the rectangle that the four Tv buttons mark out.
// The camera setting is chosen before the drawing so that the picture uses it.
void HelpShotsCollectionController::RenderCB(int pass)
{
  if (pass != 0 || !main_game)
    return;
  if (Camera* camera = main_game->GetCamera())
    camera->ChooseSetting(0);
  main_game->DrawSceneBehindButtons(Get(HelpShotsW::TvLeft), Get(HelpShotsW::TvTop), Get(HelpShotsW::TvRight),
                                    Get(HelpShotsW::TvBottom));
}

char HelpShotsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* options = DesignGetOptions(0);
  const int shot = ChosenShot();
  if (button == Get(HelpShotsW::Shot))
  {
    // Other list events are taken as handled too, but change nothing.
    if (info && info->listEvent == 1)
      ShowShot();
    return 1;
  }
  if (button == Get(HelpShotsW::ShotPrev) || button == Get(HelpShotsW::ShotNext))
  {
    const int next = shot + (button == Get(HelpShotsW::ShotPrev) ? -1 : 1);
    // The bounds are checked here as well as by the disabled arrows: previous at shot 0 gives -1
    // and is dropped.
    if (options && next >= 0 && next < HELP_NUM_SHOTS)
    {
      // Stored before ShowShot runs, because ShowShot reads the choice back through ChosenShot and
      // would otherwise show the old shot.
      options->HelpShotChoice = EngUInt8(next);
      if (MWinButton* list = Get(HelpShotsW::Shot))
        list->ListSetPosNoCallback(next);
      ShowShot();
    }
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}
