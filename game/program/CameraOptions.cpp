// CameraOptions.cpp - the camera options screen (see CameraOptions.h).
#include "CameraOptions.h"

#include "BallCollisions.h"
#include "Camera.h"
#include "CommonCC.h"
#include "ComputerPowerSearch.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "Object.h"
#include "MWinHorzScrollbar.h"
#include "MWinWindow.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "ZorvikScreens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using W = CameraW;

namespace
{
constexpr float kPi = 3.14159265f;
constexpr int kFirstFKey = 112;  // F1 in the key-state array

// Index of the set being edited: 0 for play, 1 for watch. WhichList is registered on it directly,
// and CameraOptionsBack leaves it alone, so the choice carries over to the next visit.
int g_editedSet = 0;
// Asks for the watch set on opening. StartingCB applies it and CameraOptionsBack clears it, so a
// request lasts for one visit.
bool g_watchRequest = false;
// Set while CameraOptionsRefresh runs, so a control callback that leads back into it returns at
// once instead of recursing.
char g_refreshing = 0;
// Ticks left before TickCB calls Camera::Update: 2 counts down to 1, 1 triggers the update, 0 is
// idle.
EngInt8 g_updateCountdown = 0;
// The match's holdTickRate from before the test ball took it over, or -1 when nothing is saved.
// Test for >= 0 before restoring it.
int g_savedHold = -1;
float g_batAngles[2] = {0, 0};
// The test balls of the from-behind-the-ball kind: 0 launch, 1 flying, 2 landed, 3 waiting.
int g_testState = 0;
// Direction of the test shot along y: 1 flies toward positive y, -1 the other way. It multiplies
// the start and end points of the launch.
int g_testDirection = 1;
double g_waitStart = 0;

CameraCollectionController* Screen() { return CameraCollectionController::singleton; }
// Null when the screen does not exist or lacks the control, so callers test the result before
// using it.
MWinButton* Button(W id) { return Screen() ? Screen()->Get(id) : nullptr; }
MWinHorzScrollbar* Slider(W id) { return Screen() ? Screen()->Get<MWinHorzScrollbar>(id) : nullptr; }
// The token is its own fallback, so a missing string shows up as its token on the control.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
Camera* TheCamera() { return main_game ? main_game->GetCamera() : nullptr; }
GameScene* Scene() { return main_game ? main_game->GetScene() : nullptr; }
// The record the camera chose last, not a lookup by the edited index. After the index or the set
// changes, ChooseSetting must run before this gives the matching record.
CameraSetting* Current()
{
  Camera* camera = TheCamera();
  return camera ? camera->CurrentSetting() : nullptr;
}
int* EditedIndex()
{
  GameScene* scene = Scene();
  return scene ? scene->ChoiceIndex(0, char(g_editedSet == 1)) : nullptr;
}
void ChooseSetting()
{
  if (Camera* camera = TheCamera())
    camera->ChooseSetting(0);
}

// The fields of view and aspects of each kind.
float* FovOf(CameraSetting* s)
{
  // Each kind keeps its own lens inside the record, so switching kind also switches field of view
  // and aspect. A kind outside the enum falls to the random setting's fields.
  switch (s->kind)
  {
  case CAMERA_FIXED: return &s->fixed.fov;
  case CAMERA_BEHIND_BAT: return &s->bat.fov;
  case CAMERA_BEHIND_BALL: return &s->ball.fov;
  case CAMERA_SCROLLING: return &s->scrolling.fov;
  case CAMERA_ROTATING: return &s->rotating.fov;
  case CAMERA_FROM_BEHIND_BALL: return &s->fromBehind.fov;
  default: return &s->random.fov;
  }
}
// Relies on aspect directly following fov in each of the seven setting structs. A field inserted
// between the two would make this write to the wrong place.
float* AspectOf(CameraSetting* s) { return FovOf(s) + 1; }

// The controls of each kind.
const W kFixed[] = {W::FvHorzPos, W::FvVertPos, W::FvDistance, W::FvHeight,
                    W::FvSide,    W::FvSideCenter, W::FvSkew, W::FvSkewCenter};
// One group serves both the behind-bat and the behind-ball kinds. CameraOptionsShowSetting binds
// it to the fields of whichever is current, and CameraOptionsEnableControls relabels it.
const W kBehind[] = {W::BvHeight, W::BvDistance, W::BvCatchup, W::BvElevation, W::BvFollowOpp};
const W kScrolling[] = {W::SvBaseline, W::SvHeightTo, W::SvHeightFrom, W::SvLength,  W::SvXDistance,
                        W::SvYDistance, W::SvSmoothness, W::SvFollowOpp, W::SvSlide};
const W kRotating[] = {W::RvHeight, W::RvRadius, W::RvSpeed};
const W kFromBehind[] = {W::FBvBehindBall, W::FBvHeight,   W::FBvDistance, W::FBvElevation, W::FBvStaySide,
                         W::FBvFromXPos,   W::FBvFromYPos, W::FBvFromZPos, W::FBvCatchup};
const W kRandom[] = {W::RVvTime, W::RVvCatchup};

void Bind(W id, float* field, float lo, float hi, float big = 0, float small = 0, bool integer = false)
{
  MWinHorzScrollbar* bar = Slider(id);
  if (!bar)
    return;
  // Steps left at 0 are derived from the range. In integer mode 2 to 500 gives a big step of
  // int(49.8) = 49 and a small one of 1. In float mode -5 to 5 gives 1 and 0.1, and a small step
  // passed without a big one is ignored.
  if (integer)
    bar->SetRangeInt(int(lo), int(hi), big > 0 ? int(big) : int((hi - lo) / 10), small > 0 ? int(small) : 1);
  else if (big > 0)
    bar->SetRangeFloat(lo, hi, big, small);
  else
    bar->SetRangeFloat(lo, hi, (hi - lo) / 10, (hi - lo) / 100);
  // The slider is given the address of a field inside the current record, so the controls have to
  // be bound again whenever another record becomes current.
  bar->RegisterFloatVariable(field, 1.0f, 0);
}

void BindCheck(W id, uint8_t* field)
{
  if (MWinButton* b = Button(id))
    b->CheckboxRegisterCharVariable(reinterpret_cast<char*>(field), 0);
}

// For sliders whose value is not stored in the record, such as the eye's offset from the look-at
// point. Nothing is registered here, so a callback has to write the value back.
void SetSliderValue(W id, float lo, float hi, float value)
{
  if (MWinHorzScrollbar* bar = Slider(id))
  {
    bar->SetRangeFloat(lo, hi, (hi - lo) / 10, (hi - lo) / 100);
    bar->SetPosFloat(value, 0);
  }
}

float SliderValue(W id)
{
  MWinHorzScrollbar* bar = Slider(id);
  return bar ? bar->GetPosFloat() : 0.0f;
}

void UpdateStaySide(bool advance)
{
  CameraSetting* s = Current();
  if (!s)
    return;
  // With advance false the value is kept, apart from a negative one becoming 0, and only the
  // button text is brought up to date. CameraOptionsShowSetting uses it that way.
  s->fromBehind.stayOnOneSide = CameraOptionsNextStaySide(s->fromBehind.stayOnOneSide, advance);
  if (MWinButton* b = Button(W::FBvStaySide))
    b->SetText(EngLanguagesGetStringOrDefault("camera_on_side_strs", s->fromBehind.stayOnOneSide, ""));
  CameraOptionsRefresh();
}

void RecomputeEye(CameraSetting* s)
{
  // Rebuilds the eye from the look-at point plus the three offset sliders, so that the eye travels
  // with the point. With lookAt y = 1 and distance 5 the eye is at y = -4; moving the point to y =
  // 2 takes the eye to -3.
  s->fixed.eye[0] = s->fixed.lookAt[0] + SliderValue(W::FvSkew);
  s->fixed.eye[1] = s->fixed.lookAt[1] - SliderValue(W::FvDistance);
  s->fixed.eye[2] = s->fixed.lookAt[2] + SliderValue(W::FvHeight);
}

// ---- Callbacks ----
void RefreshCB(MWin*, _MWinButtonCallbackInfo*, int, int) { CameraOptionsRefresh(); }

void ListCB(MWin*, _MWinButtonCallbackInfo* info, int, int)
{
  // Only list event 1 is acted on; a null info counts as a change too.
  if ((info && info->listEvent != 1) || !Current())
    return;
  // Must come first: the two calls below work on Current(), which would otherwise still be the
  // record of the previous key or set.
  ChooseSetting();
  CameraOptionsShowSetting();
  CameraOptionsRefresh();
}

void TypeCB(MWin*, _MWinButtonCallbackInfo* info, int, int)
{
  if ((info && info->listEvent != 1) || !Current())
    return;
  // The type list is registered on the current record's own kind, so the record stays the same and
  // only the bindings need to change. That is why, unlike ListCB, no setting is chosen again here.
  CameraOptionsShowSetting();
  CameraOptionsRefresh();
}

void FieldCB(MWin*, _MWinButtonCallbackInfo*, int, int)
{
  CameraSetting* s = Current();
  Camera* camera = TheCamera();
  if (!s || !camera)
    return;
  *FovOf(s) = SliderValue(W::Field);
  // SetPerspectiveFOV takes no argument, so the camera's own fieldOfView has to be set before the
  // call. The slider's range of 10 to 110 degrees lies within what the camera accepts.
  camera->fieldOfView = *FovOf(s);
  camera->SetPerspectiveFOV();
  CameraOptionsRefresh();
}

void AspectCB(MWin*, _MWinButtonCallbackInfo*, int, int)
{
  CameraSetting* s = Current();
  Camera* camera = TheCamera();
  if (!s || !camera)
    return;
  // The slider holds the reciprocal of the aspect: its range of 0.2 to 2 stands for aspects from 5
  // down to 0.5.
  const float aspect = CameraOptionsAspectFromSlider(SliderValue(W::Aspect));
  *AspectOf(s) = aspect;
  camera->aspect = aspect;
  camera->SetPerspectiveAspect(aspect);
  CameraOptionsRefresh();
}

void StaySideCB(MWin*, _MWinButtonCallbackInfo*, int, int) { UpdateStaySide(true); }

void TimeCB(MWin*, _MWinButtonCallbackInfo*, int, int)
{
  MWinHorzScrollbar* bar = Slider(W::RVvTime);
  if (!bar)
    return;
  char text[160];
  CameraOptionsTimeLabel(Text("TIME_BETWEEN_CHANGES"), bar->GetPosInt(), text, sizeof text);
  bar->SetText(text);
  CameraOptionsRefresh();
}

void FixedCB(MWin*, _MWinButtonCallbackInfo*, int a, int)
{
  CameraSetting* s = Current();
  if (!s || s->kind != CAMERA_FIXED)
    return;
  // The control's id arrives as the first callback argument, set in StartingCB. Skew, distance and
  // height each change one eye axis; moving the look-at point recomputes all three.
  const W id = W(a);
  if (id == W::FvSkew)
    s->fixed.eye[0] = s->fixed.lookAt[0] + SliderValue(W::FvSkew);
  else if (id == W::FvDistance)
    s->fixed.eye[1] = s->fixed.lookAt[1] - SliderValue(W::FvDistance);
  else if (id == W::FvHeight)
    s->fixed.eye[2] = s->fixed.lookAt[2] + SliderValue(W::FvHeight);
  else if (id == W::FvSide || id == W::FvHorzPos || id == W::FvVertPos)
    RecomputeEye(s);
  else if (id == W::FvSideCenter)
  {
    // The look-at x is written directly, so the slider has to be reloaded from its variable. The
    // eye then follows, keeping the current skew.
    s->fixed.lookAt[0] = 0;
    if (MWinHorzScrollbar* bar = Slider(W::FvSide))
      bar->UpdateFromVariable(0);
    s->fixed.eye[0] = s->fixed.lookAt[0] + SliderValue(W::FvSkew);
  }
  else if (id == W::FvSkewCenter)
  {
    // Putting the eye straight behind the look-at point makes the skew 0. The slider is not bound
    // to a field, so it is set by hand to agree.
    s->fixed.eye[0] = s->fixed.lookAt[0];
    if (MWinHorzScrollbar* bar = Slider(W::FvSkew))
      bar->SetPosFloat(0, 0);
  }
  ChooseSetting();
  CameraOptionsRefresh();
}

void DefaultCB() { CameraOptionsDefault(); }

const char* WhichName(int entry, MWinButton*, void*)
{
  return EngLanguagesGetStringOrDefault("camera_which_strs", entry, entry ? "Watch" : "Play");
}
const char* KeyName(int entry, MWinButton*, void*)
{
  // The returned pointer must outlive the call, hence static storage with one buffer per key. Four
  // bytes just hold "F12" and its terminator, and the modulo keeps any entry inside the array.
  static char names[12][4];  // "F1".."F12"
  unsigned key = unsigned(entry) % 12;
  snprintf(names[key], sizeof names[0], "F%u", key + 1);
  return names[key];
}
const char* TypeName(int entry, MWinButton*, void*) { return EngLanguagesGetStringOrDefault("camera_type_strs", entry, ""); }
}  // namespace

int CameraOptionsEditedSet() { return g_editedSet; }
// Any value other than 1 selects the play set.
void CameraOptionsSetEditedSet(int set) { g_editedSet = set == 1 ? 1 : 0; }
void CameraOptionsRequestWatchSet(bool on) { g_watchRequest = on; }
int CameraOptionsSavedHold() { return g_savedHold; }

// Turns the slider's reciprocal back into an aspect: 0.5 gives 2. Zero, negative and tiny values
// give 1 rather than a division by zero.
float CameraOptionsAspectFromSlider(float value) { return value <= 0.000001f ? 1.0f : 1.0f / value; }

void CameraOptionsTimeLabel(const char* text, int seconds, char* out, int size)
{
  // Only exactly one second is singular: 1 ends in "1 sec", 5 in "5 secs". A null text becomes an
  // empty one, and the result is cut to fit size.
  snprintf(out, size_t(size), "%s - %d sec%s", text ? text : "", seconds, seconds == 1 ? "" : "s");
}

int CameraOptionsNextStaySide(int value, bool advance)
{
  // Negative values count as 0 before the step, so -1 advances to 1. Advancing cycles 0, 1, 2 and
  // back to 0.
  if (value < 0)
    value = 0;
  if (advance)
  {
    ++value;
    if (value >= 3)
      value = 0;
  }
  return value;
}

int CameraOptionsHeldFKey(const unsigned char* keyStates)
{
  // Scans from F12 down to F1, so the highest key wins when several are held. A state of 1 does
  // not count, only larger ones. The result is 0 to 11, or -1 for none.
  for (int k = 11; k >= 0; --k)
    if (keyStates[kFirstFKey + k] > 1)
      return k;
  return -1;
}

// Points the controls at the current record: the lists first, then the sliders and check boxes of
// its kind. Call it after anything that changes the record, its kind or its values wholesale, or
// the controls keep working on the earlier fields.
void CameraOptionsShowSetting()
{
  CameraSetting* s = Current();
  if (!s)
    return;
  if (MWinButton* b = Button(W::KeyList))
    if (int* index = EditedIndex())
      b->ListRegisterIntVariable(index);
  if (MWinButton* b = Button(W::TypeList))
    b->ListRegisterIntVariable(&s->kind);
  switch (s->kind)
  {
  case CAMERA_FIXED:
    // Skew, distance and height are differences between eye and look-at, so they are only
    // displayed here and FixedCB writes them back. Distance is look-at minus eye: an eye at y = -4
    // looking at y = 1 shows 5.
    SetSliderValue(W::FvSkew, -10, 10, s->fixed.eye[0] - s->fixed.lookAt[0]);
    SetSliderValue(W::FvDistance, 0, 15, s->fixed.lookAt[1] - s->fixed.eye[1]);
    SetSliderValue(W::FvHeight, 0, 20, s->fixed.eye[2] - s->fixed.lookAt[2]);
    Bind(W::FvSide, &s->fixed.lookAt[0], -5, 5);
    Bind(W::FvHorzPos, &s->fixed.lookAt[1], -7, 7);
    Bind(W::FvVertPos, &s->fixed.lookAt[2], -7, 7);
    break;
  case CAMERA_BEHIND_BAT:
    Bind(W::BvCatchup, &s->bat.catchUp, 2, 500, 0, 0, true);
    Bind(W::BvHeight, &s->bat.height, 0, 10, 0.25f, 0.05f);
    Bind(W::BvDistance, &s->bat.distance, 0, 20, 0.5f, 0.01f);
    Bind(W::BvElevation, &s->bat.elevation, -2.5f, 2.5f, 0.25f, 0.05f);
    BindCheck(W::BvFollowOpp, &s->bat.followOpponent);
    break;
  case CAMERA_BEHIND_BALL:
    Bind(W::BvCatchup, &s->ball.catchUp, 2, 500, 0, 0, true);
    Bind(W::BvHeight, &s->ball.height, 0, 10, 0.5f, 0.1f);
    Bind(W::BvDistance, &s->ball.distance, 0, 10, 0.5f, 0.1f);
    Bind(W::BvElevation, &s->ball.elevation, -2.5f, 5, 0.3f, 0.06f);
    break;
  case CAMERA_SCROLLING:
    Bind(W::SvBaseline, &s->scrolling.baseline, -5, -0.5f, 0.1f, 0.01f);
    Bind(W::SvHeightTo, &s->scrolling.heightTo, -5, 5, 0.2f, 0.01f);
    Bind(W::SvHeightFrom, &s->scrolling.heightFrom, -8, -0.2f, 0.3f, 0.05f);
    Bind(W::SvLength, &s->scrolling.length, -5, 20, 1, 0.1f);
    Bind(W::SvXDistance, &s->scrolling.xBorder, 0, 0.5f, 0.1f, 0.01f);
    Bind(W::SvYDistance, &s->scrolling.yBorder, 0, 1, 0.1f, 0.01f);
    Bind(W::SvSmoothness, &s->scrolling.smoothness, 0, 0.9f, 0.2f, 0.05f);
    BindCheck(W::SvFollowOpp, &s->scrolling.followOpponent);
    BindCheck(W::SvSlide, &s->scrolling.slide);
    break;
  case CAMERA_ROTATING:
    Bind(W::RvHeight, &s->rotating.height, 0, 10, 0.25f, 0.05f);
    Bind(W::RvRadius, &s->rotating.radius, 1, 15, 0.5f, 0.01f);
    Bind(W::RvSpeed, &s->rotating.speed, -0.01f, 0.01f, 0.005f, 0.0001f);
    break;
  case CAMERA_FROM_BEHIND_BALL:
    Bind(W::FBvFromXPos, &s->fromBehind.from[0], -20, 20);
    Bind(W::FBvFromYPos, &s->fromBehind.from[1], -15, 15);
    Bind(W::FBvFromZPos, &s->fromBehind.from[2], -20, 2);
    BindCheck(W::FBvBehindBall, &s->fromBehind.behindBall);
    Bind(W::FBvHeight, &s->fromBehind.height, 0, 5);
    Bind(W::FBvDistance, &s->fromBehind.distance, 0, 10);
    Bind(W::FBvElevation, &s->fromBehind.elevation, -0.3f, 2);
    Bind(W::FBvCatchup, &s->fromBehind.catchUp, 2, 500, 0, 0, true);
    UpdateStaySide(false);
    break;
  case CAMERA_RANDOM:
    Bind(W::RVvTime, &s->random.timeBetweenChanges, 1, 60, 5, 1);
    Bind(W::RVvCatchup, &s->random.catchUp, 2, 166, 0, 0, true);
    // Called directly to build the label, because binding the slider does not write the number of
    // seconds into its text.
    TimeCB(nullptr, nullptr, 0, 0);
    break;
  default:
    break;
  }
  // Snaps the camera to the setting just shown, so the preview does not drift there from the
  // previous view.
  if (Camera* camera = TheCamera())
    camera->Update();
}

void CameraOptionsEnableControls()
{
  CameraSetting* s = Current();
  auto showAll = [](const W* ids, size_t n, bool shown) {
    for (size_t i = 0; i < n; ++i)
      if (MWinButton* b = Button(ids[i]))
        shown ? b->Show() : b->Hide();
  };
  // Without a current setting the kind is -1, which matches no group, so every group is hidden
  // before the early return.
  const int kind = s ? s->kind : -1;
  showAll(kFixed, std::size(kFixed), kind == CAMERA_FIXED);
  showAll(kBehind, std::size(kBehind), kind == CAMERA_BEHIND_BAT || kind == CAMERA_BEHIND_BALL);
  showAll(kScrolling, std::size(kScrolling), kind == CAMERA_SCROLLING);
  showAll(kRotating, std::size(kRotating), kind == CAMERA_ROTATING);
  showAll(kFromBehind, std::size(kFromBehind), kind == CAMERA_FROM_BEHIND_BALL);
  showAll(kRandom, std::size(kRandom), kind == CAMERA_RANDOM);
  if (!s)
    return;
  // Has to follow the showAll calls, which have just shown the whole shared group. The ball
  // setting has no followOpponent field for this check box.
  if (kind == CAMERA_BEHIND_BALL)
    if (MWinButton* b = Button(W::BvFollowOpp))
      b->Hide();
  if (kind == CAMERA_FROM_BEHIND_BALL)
  {
    // The two ways of placing the eye exclude each other: behindBall uses height, distance,
    // elevation and side, otherwise the fixed from point is used. The controls of the unused way
    // stay visible but disabled.
    const bool behind = s->fromBehind.behindBall != 0;
    for (W id : {W::FBvHeight, W::FBvDistance, W::FBvElevation, W::FBvStaySide})
      if (MWinButton* b = Button(id))
        behind ? b->Enable() : b->Disable();
    for (W id : {W::FBvFromXPos, W::FBvFromYPos, W::FBvFromZPos})
      if (MWinButton* b = Button(id))
        behind ? b->Disable() : b->Enable();
  }
  const bool ball = kind == CAMERA_BEHIND_BALL;
  if (MWinButton* b = Button(W::BvDistance))
    b->SetText(Text(ball ? "DISTANCE_BEHIND_BALL" : "DISTANCE_BEHIND_BAT"));
  if (MWinButton* b = Button(W::BvHeight))
    b->SetText(Text(ball ? "HEIGHT_OVER_BALL" : "HEIGHT_OVER_BAT"));
}

void CameraOptionsRefresh()
{
  Camera* camera = TheCamera();
  if (!Current() || !camera || g_refreshing)
    return;
  // From here to the reset at the end nothing may return early, or every later refresh would be
  // skipped.
  g_refreshing = 1;
  for (W id : {W::WhichList, W::KeyList, W::TypeList})
    if (MWinButton* b = Button(id))
      b->ListUpdateFromVariable();
  if (MWinHorzScrollbar* bar = Slider(W::Field))
    bar->SetPosFloat(camera->fieldOfView, 0);
  // Guards the reciprocal below against division by zero. A usual aspect of 1.29 puts the slider
  // at about 0.775.
  if (camera->aspect <= 0.00001f)
    camera->aspect = 1;
  if (MWinHorzScrollbar* bar = Slider(W::Aspect))
    bar->SetPosFloat(1.0f / camera->aspect, 0);
  CameraOptionsEnableControls();
  g_refreshing = 0;
}

void CameraOptionsDefault()
{
  GameScene* scene = Scene();
  int* index = EditedIndex();
  // The index selects one of the twelve records of a set, so anything outside 0 to 11 is refused
  // before defaults are written.
  if (!Current() || !scene || !index || *index < 0 || *index > 11)
    return;
  if (g_editedSet == 0)
    CamerasSetDefaultSettings(TheCamera(), scene->PlaySet(0), scene->WatchSet(0), 0, 1, 0, *index);
  else
    CamerasSetDefaultSettings(TheCamera(), scene->PlaySet(0), scene->WatchSet(0), 0, 0, 1, *index);
  ChooseSetting();
  // The defaults may have another kind, and the fixed kind's offset sliders hold copies, so a
  // refresh alone would not be enough.
  CameraOptionsShowSetting();
  CameraOptionsRefresh();
}

void CameraOptionsBack()
{
  g_testState = 0;
  if (main_game)
  {
    // Restore before the reset to -1 below, which discards the saved rate. When the test ball
    // never launched there is nothing to put back.
    if (g_savedHold >= 0)
      main_game->match.holdTickRate = char(g_savedHold);
    // Pairs with BallPathSave in StartingCB: the test ball sets its own path on the same Play
    // object in between.
    if (Play* play = main_game->GetPlay())
      play->BallPathRestore(1);
  }
  g_savedHold = -1;
  g_watchRequest = false;
  if (Screen())
    static_cast<ZorvikScreens*>(Screen()->GetScreens())->GoBack();
}

void CameraCollectionController::StartingCB(void*)
{
  CommonCC* frame = static_cast<ZorvikScreens*>(screens)->GetCommonCC();
  frame->SetupMenuButtonsAndTitle(Text("CAMERAS"), 0, 1);
  frame->AddBackButton(nullptr, &CameraOptionsBack);
  if (MWinWindow* window = GetWindowP())
    window->ClearController();

  // Every control calls its own callback; most only refresh.
  for (int i = 0; i < int(W::Count); ++i)
    if (MWinButton* b = Get(W(i)))
      b->SetCallback(&RefreshCB, 0, 0, 0);
  // The specific callbacks must be set after the loop that gives every control RefreshCB, or that
  // loop would replace them.
  if (MWinButton* b = Get(W::FBvStaySide))
    b->SetCallback(&StaySideCB, 0, 0, 0);
  for (W id : {W::WhichList, W::KeyList})
    if (MWinButton* b = Get(id))
      b->SetCallback(&ListCB, 0, 0, 0);
  if (MWinButton* b = Get(W::TypeList))
    b->SetCallback(&TypeCB, 0, 0, 0);
  if (MWinButton* b = Get(W::Field))
    b->SetCallback(&FieldCB, 0, 0, 0);
  if (MWinButton* b = Get(W::Aspect))
    b->SetCallback(&AspectCB, 0, 0, 0);
  // Passing the id lets one callback serve the whole group; FixedCB branches on it.
  for (W id : kFixed)
    if (MWinButton* b = Get(id))
      b->SetCallback(&FixedCB, int(id), 0, 0);
  if (MWinButton* b = Get(W::RVvTime))
    b->SetCallback(&TimeCB, 0, 0, 0);
  if (MWinButton* b = Get(W::Default))
    b->SetPlainCallback(&DefaultCB);

  g_savedHold = -1;
  if (main_game)
    if (Play* play = main_game->GetPlay())
      play->BallPathSave();

  // The kinds' controls share one column.
  for (int i = int(W::FvHorzPos); i <= int(W::RVvCatchup); ++i)
  {
    const W id = W(i);
    // The two centring buttons keep the position and width they were designed with. The rest get
    // the same x and width, and keep their own y and height.
    if (id == W::FvSkewCenter || id == W::FvSideCenter)
      continue;
    if (MWinButton* b = Get(id))
    {
      const _Dimension* d = b->GetDimensionP();
      b->SetDimension(15.0f, d->y, 200.0f, d->height);
    }
  }
  // Must precede ChooseSetting and CameraOptionsShowSetting, which bind KeyList according to the
  // edited set.
  if (g_watchRequest)
    g_editedSet = 1;
  ChooseSetting();

  if (MWinButton* b = Get(W::WhichList))
  {
    b->ListSetStringsCallback(2, &WhichName, nullptr);
    b->ListRegisterIntVariable(&g_editedSet);
  }
  if (MWinButton* b = Get(W::KeyList))
    b->ListSetStringsCallback(12, &KeyName, nullptr);
  if (MWinButton* b = Get(W::FastInfo))
    b->Hide();
  if (MWinButton* b = Get(W::TypeList))
    b->ListSetStringsCallback(7, &TypeName, nullptr);
  if (MWinHorzScrollbar* bar = Get<MWinHorzScrollbar>(W::Field))
    bar->SetRangeFloat(10, 110, 10, 1);
  if (MWinHorzScrollbar* bar = Get<MWinHorzScrollbar>(W::Aspect))
    bar->SetRangeFloat(0.2f, 2, 0.18f, 0.018f);
  if (MWinHorzScrollbar* bar = Get<MWinHorzScrollbar>(W::TestBatSpeed))
  {
    bar->SetRangeFloat(0, 10, 1, 0.1f);
    if (PlayerOptions* options = DesignGetOptions(0))
      bar->RegisterFloatVariable(&options->CameraChoiceC, 1.0f, 0);
  }
  CameraOptionsShowSetting();
  // Schedules one more Camera::Update on the second tick, besides the one CameraOptionsShowSetting
  // has just made.
  g_updateCountdown = 2;
  CameraOptionsRefresh();
}

int CameraOptionsTestState() { return g_testState; }

namespace
{
// Physics setting n of the match (counted from 1, as the settings are numbered).
float Physics(const MatchContext& m, int n)
{
  // With n = 8 this reads the float at index 7. It depends on the physics settings being
  // consecutive floats, and n is not checked.
  return reinterpret_cast<const float*>(&m.physics)[n - 1];
}

void ShowBall(bool shown)
{
  for (int slot : {2, 3})
  {
    // Slot 3 follows the ball shadow option, but only when showing. Hiding takes both slots, so a
    // shadow cannot be left behind if the option changes meanwhile.
    if (slot == 3 && shown && !SettingsGetBallShadow())
      continue;
    shown ? main_game->ShowModel(slot) : main_game->HideModel(slot);
  }
}
}  // namespace

void CameraOptionsTickScene()
{
  if (!main_game)
    return;
  MatchContext& m = main_game->match;
  // The test ball and bats are the intro scene's (the scene behind the screens shows them).
  Object* objects = main_game->GetParts()->IntroObjects();
  if (!objects)
    objects = m.objects;
  Object& ball = objects[OBJECT_BALL];
  const float hw = TABLE_HALF_WIDTH, hl = TABLE_HALF_LENGTH;
  CameraSetting* s = Current();
  // Any other kind needs no flying ball, so the match's own rate is given back once and the ball
  // is hidden. This also covers having no current setting.
  if (!s || s->kind != CAMERA_FROM_BEHIND_BALL)
  {
    if (g_savedHold >= 0)
    {
      m.holdTickRate = char(g_savedHold);
      g_savedHold = -1;
    }
    if (main_game->IsModelShown(2))
      ShowBall(false);
  }
  else
  {
    Play* play = main_game->GetPlay();
    switch (g_testState)
    {
    case 0:
    {
      if (!play)
        break;
      // The sign mirrors the shot in x and y. With 1 it goes from x = -0.75 hw, y = -hl to x =
      // 0.75 hw, y = 0.9 hl, a diagonal that lands just inside the far end; with -1 both ends swap
      // sides.
      const float d = float(g_testDirection);
      const EngVector from = {-0.75f * hw * d, -hl * d, 0.15f};
      const EngVector to = {0.75f * hw * d, 0.9f * hl * d, 0.019f};
      const EngMiscShowRandScope show;  // the preview's draws are the show's (EngRandom.h)
      EngVector spins = {EngMiscRandFloatBetween(-0.7f * Physics(m, 8), 0.7f * Physics(m, 8), 0), 0,
                         EngMiscRandFloatBetween(-0.3f * Physics(m, 9), 0.3f * Physics(m, 10), 0)};
      EngVector velocity{}, endVelocity{}, endSpins{};
      float peak = 0;
      ball.position = from;
      ComputerCalcShotPowerUsingZdir(&m, 0, 3, 0, &from, &to, &spins, &velocity, &endVelocity, &endSpins, &peak, 0);
      velocity.z = Physics(m, 14);
      ball.velocity = velocity;
      SetBallSpin(&ball, &spins, velocity.y, 0, 0);
      ObjectRandomiseSpinAngles(&ball);
      // The path is set from the ball, so its position, velocity and spin have to be filled in
      // before this call.
      play->BallPathSet(&ball, BALL_PATH_RALLY, 0);
      g_testState = 1;
      // Saved on the first launch only. Later launches find holdTickRate at 1, set by the waiting
      // state, and saving that would lose the match's own value.
      if (g_savedHold < 0)
        g_savedHold = m.holdTickRate;
      m.holdTickRate = 1;
      break;
    }
    case 1:
      if (play && play->path)
      {
        // Must run before bpi is read. The flight is a playback: each tick copies one frame of the
        // path into the ball and advances pathTick here, until the frames run out.
        play->BallPathCalcIndii();
        if (play->bpi < play->path->header.frameCount && m.vars.pathTick >= 0)
        {
          const Object& frame = play->path->frames[play->bpi];
          ball.position = frame.position;
          ball.rotation = frame.rotation;
          ball.velocity = frame.velocity;
          ball.spin = frame.spin;
          ++m.vars.pathTick;
        }
        else
          g_testState = 2;
      }
      else
        g_testState = 2;
      // Turns the next shot round once the ball leaves the far end, still moving outward. A path
      // that merely runs out of frames ends the flight without changing direction.
      if ((g_testDirection == 1 && ball.velocity.y > 0 && ball.position.y >= hl) ||
          (g_testDirection == -1 && ball.velocity.y < 0 && ball.position.y <= -hl))
      {
        g_testDirection = -g_testDirection;
        g_testState = 2;
      }
      // Done after the frame is copied, so the ball is first shown on its path and not where it
      // last lay.
      if (!main_game->IsModelShown(2))
        ShowBall(true);
      break;
    case 2:
      m.holdTickRate = 0;
      g_waitStart = EngMainUpdateTime();
      g_testState = 3;
      break;
    default:
      // After the wait of 0.5 the next tick launches again, so the preview repeats for as long as
      // this kind is selected.
      if (EngMainUpdateTime() > g_waitStart + 0.5)
      {
        m.holdTickRate = 1;
        g_testState = 0;
      }
      break;
    }
  }
  // The test bats move on their paths at the chosen speed.
  const PlayerOptions* options = DesignGetOptions(0);
  const float speed = options ? options->CameraChoiceC : 0.0f;
  // Both angles start at 0 and advance equally, so this bat follows an ellipse behind player 1's
  // end: x within 1.5 hw either side, y from -2 hl to -hl. The other bat stands still.
  objects[OBJECT_BAT_0].position = EngVector{std::cos(g_batAngles[0]) * 1.5f * hw,
                                             std::sin(g_batAngles[1]) * 0.5f * hl - 1.5f * hl, 0.1125f};
  objects[OBJECT_BAT_1].position = EngVector{0.5f * hw, hl + 0.3f, 0.1125f};
  for (float& a : g_batAngles)
  {
    // The speed is in radians per unit of tickTime, and without options it is 0, leaving the bat
    // at rest. Subtracting a turn keeps the angle small: 6.30 becomes about 0.017.
    a += speed * m.tickTime;
    if (a > 2 * kPi)
      a -= 2 * kPi;
  }
}

void CameraCollectionController::TickCB()
{
  if (g_updateCountdown > 1)
    --g_updateCountdown;
  else if (g_updateCountdown == 1)
  {
    if (Camera* camera = TheCamera())
      camera->Update();
    g_updateCountdown = 0;
  }
  // Repeats on every tick while the key is held. The index is written before ChooseSetting so that
  // the camera picks the new entry, and the controls are then bound to it.
  const int key = CameraOptionsHeldFKey(EngKeyStates);
  if (key >= 0)
  {
    if (MWinButton* b = Get(W::KeyList))
      b->ListSetPos(key, 0);
    if (int* index = EditedIndex())
      *index = key;
    ChooseSetting();
    CameraOptionsShowSetting();
    CameraOptionsRefresh();
  }
}

void CameraCollectionController::RenderCB(int pass)
{
  // The scene is drawn in pass 0 only, inside the area marked by the four Tv controls.
  if (pass != 0 || !main_game)
    return;
  main_game->DrawSceneBehindButtons(Get(W::TvLeft), Get(W::TvTop), Get(W::TvRight), Get(W::TvBottom));
}

char CameraCollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }
