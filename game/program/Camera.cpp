// Camera.cpp - the camera's settings, their targets, smoothing and the device (see Camera.h).
//
//  1. Device
//  2. Defaults
//  3. Choosing a setting
//  4. Smoothing and applying
//  5. The kinds
//  6. Mouse editing, field of view and aspect
#include "Camera.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngRandom.h"
#include "EngWindow.h"
#include "Object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Works out where the eye stands, what it looks at and which lens is used, for two views.
// ChooseSetting picks a setting from the game state, and UseSetting passes it to the routine for
// its kind. That routine sets a target, jumps or eases the current position to it, and Apply
// records the result and sends it to the device. The member view selects the slot in the per-view
// arrays, so it must be set before any of these steps run. ApplyView later puts a recorded view
// back without moving the camera.
constexpr float kTwoPi = 2.0f * ENG_MATH_PI;
// Half sizes, so multiples are counted from the table's centre: 1.5f * L lies half of L beyond the
// end of the table.
constexpr float W = TABLE_HALF_WIDTH, L = TABLE_HALF_LENGTH;

// Uniform in [lo, hi). The camera's draws are the show's (EngRandom.h), not the match's.
float Uniform(float lo, float hi)
{
  // The scope object has to live until the return, so that the draw below falls inside it.
  const EngMiscShowRandScope show;
  // Adding 1.0 as a double keeps the divisor from overflowing where RAND_MAX is the largest int.
  // With lo 2 and hi 6, a quotient of 0.25 gives 3.
  return lo + (hi - lo) * float(double(EngMiscRand()) / (double(RAND_MAX) + 1.0));
}
float RandomSign()
{
  const EngMiscShowRandScope show;
  return float(EngMiscRandSign());
}
}  // namespace

// =====================================================================================================
// 1. Device
// =====================================================================================================
bool CameraDevice::Present() { return EngDeviceGetCurrent() != nullptr; }

void CameraDevice::SetView(const _Vector3d& eye, const _Vector3d& lookAt)
{
  // The current device is looked up on every call and not kept, so a view sent while there is none
  // is simply dropped.
  if (EngDevice* d = EngDeviceGetCurrent())
    d->SetViewMatrixLookAt(&eye, &lookAt);
}

float CameraDevice::GetFOV()
{
  EngDevice* d = EngDeviceGetCurrent();
  // Zero stands for "no device". ChooseSetting may store it in appliedFov, and ApplyView then
  // skips it because it restores only values above zero.
  return d ? d->GetPerspectiveFOV() : 0.0f;
}

void CameraDevice::SetFOV(float degrees)
{
  if (EngDevice* d = EngDeviceGetCurrent())
    d->SetPerspectiveFOV(degrees, true);
}

float CameraDevice::GetAspect()
{
  EngDevice* d = EngDeviceGetCurrent();
  return d ? d->GetPerspectiveAspect() : 0.0f;
}

void CameraDevice::SetAspect(float aspect)
{
  if (EngDevice* d = EngDeviceGetCurrent())
    d->SetPerspectiveAspect(aspect, true);
}

bool CameraDevice::WorldPosFromScreen(int x, int y, float height, float* wx, float* wy)
{
  EngDevice* d = EngDeviceGetCurrent();
  // Without a device the result is false and wx and wy are not written, so callers must test the
  // result before using them.
  return d && d->GetWorldPosFromScreenPos(x, y, height, wx, wy);
}

int CameraDevice::ScreenWidth() { return EngScreenWidth; }
int CameraDevice::ScreenHeight() { return EngScreenHeight; }

// =====================================================================================================
// 2. Defaults
// =====================================================================================================
void CameraSettingSetDefaults(CameraSetting* s)
{
  // Every kind's block is filled below, not just the fixed one. DesignPlay and DesignWatch
  // sometimes change only kind and count on these numbers being in place.
  memset(s, 0, sizeof(*s));
  s->kind = CAMERA_FIXED;
  // The look-at point comes first and the eye second, the reverse of the argument order of
  // Fixed().
  s->fixed = {{0, -1.02f, 0.16f}, {0, -7.5f, 3.974f}, 20.6265f, 1.29f};
  s->bat = {2.78571f, 3.28571f, -1.14286f, 500, 0, {0, 0, 0}, 33.2316f, 1.29f};
  s->ball = {3.71429f, 2.92857f, -1.85714f, 133.614f, 50.4203f, 1.29f};
  s->scrolling = {-2.49286f, 0.571429f, -1.70429f, 0, 0, 0, 0.5f, 0, 1, {0, 0}, 29.7938f, 1.29f};
  s->rotating = {5.07143f, 8.1f, 0.000357f, 27.502f, 1.29f};
  s->fromBehind = {{0, 4.5f, 1.77143f}, 3, 3.21429f, -1.3141f, 229.657f, 0, {0, 0, 0}, 2, 33.2316f, 1.29f};
  s->random = {20.2286f, 11.3714f, 33.2316f, 1.29f};
}

namespace
{
void Fixed(CameraSetting* s, _Vector3d eye, _Vector3d lookAt, float fov, float aspect = 1.29f)
{
  s->kind = CAMERA_FIXED;
  // Swaps the arguments into the order of the struct, look-at before eye. Passing them straight
  // through would turn the camera round.
  s->fixed = {{lookAt.x, lookAt.y, lookAt.z}, {eye.x, eye.y, eye.z}, fov, aspect};
}

void Bat(CameraSetting* s, float height, float distance, float elevation, float catchUp, float fov, bool follow = false)
{
  // The aspect and the remaining bat fields are not written here, so CameraSettingSetDefaults must
  // have run on s first.
  s->kind = CAMERA_BEHIND_BAT;
  s->bat.height = height;
  s->bat.distance = distance;
  s->bat.elevation = elevation;
  s->bat.catchUp = catchUp;
  s->bat.fov = fov;
  s->bat.followOpponent = follow ? 1 : 0;
}

void Rotating(CameraSetting* s, float height, float radius, float speed, float fov)
{
  s->kind = CAMERA_ROTATING;
  // Replaces the whole block, so nothing is left from earlier values. The sign of speed gives the
  // direction of the turn.
  s->rotating = {height, radius, speed, fov, 1.29f};
}

void Random(CameraSetting* s, float time, float catchUp, float fov)
{
  s->kind = CAMERA_RANDOM;
  s->random = {time, catchUp, fov, 1.29f};
}

// The play set: F1 to F7 fixed views from near to far and high, F8 and F9 behind the bat, F10 behind
// the ball, F11 and F12 fixed side and overhead views.
void DesignPlay(CameraSetting* s, int i)
{
  // Starts from the defaults because the cases fill in only part of a setting. The index counts
  // from 0, so F1 is case 0 and F12 falls to the default case.
  CameraSettingSetDefaults(s);
  switch (i)
  {
  case 0: Fixed(s, {0, -3.254f, 1.333f}, {0, 2, -2}, 50.28f, 1.58f); break;
  case 1: Fixed(s, {0, -4.2f, 1.6f}, {0, 1.2f, -1.2f}, 42.0f); break;
  case 2: Fixed(s, {0, -5.2f, 2.2f}, {0, 0.6f, -0.6f}, 36.0f); break;
  case 3: Fixed(s, {0, -6.5f, 2.9f}, {0, 0.2f, -0.3f}, 30.0f); break;
  case 4: Fixed(s, {0, -2.9f, 2.1f}, {0, 1.0f, -1.0f}, 55.0f); break;
  case 5: Fixed(s, {0.9f, -3.6f, 1.5f}, {0, 1.6f, -1.5f}, 48.0f); break;
  case 6: Fixed(s, {0, -7.5f, 3.974f}, {0, -1.02f, 0.16f}, 20.6265f); break;
  case 7: Bat(s, 2.786f, 3.286f, -1.143f, 169.2f, 33.23f); break;
  case 8: Bat(s, 2.4f, 2.6f, -1.0f, 120.0f, 40.0f, true); break;
  // Only the kind changes; distance, height and catch-up are the ball defaults set above.
  case 9: s->kind = CAMERA_BEHIND_BALL; break;
  case 10: Fixed(s, {3.4f, 0, 1.8f}, {0, 0, -0.3f}, 45.0f); break;
  default: Fixed(s, {0, -0.6f, 4.6f}, {0, 0, -0.6f}, 45.0f); break;
  }
}

// The watch set: F1, F2 and F12 fixed, F3 and F4 behind the bat, F5 and F6 rotating, F7 behind the
// ball, F8 and F9 from behind the ball, F10 and F11 random.
void DesignWatch(CameraSetting* s, int i)
{
  CameraSettingSetDefaults(s);
  switch (i)
  {
  case 0: Fixed(s, {0, -5.2f, 2.2f}, {0, 0.6f, -0.6f}, 36.0f); break;
  case 1: Fixed(s, {4.6f, -0.8f, 2.0f}, {0, 0, -0.3f}, 40.0f); break;
  case 2: Bat(s, 2.786f, 3.286f, -1.143f, 169.2f, 33.23f); break;
  case 3: Bat(s, 2.2f, 2.4f, -1.0f, 100.0f, 42.0f, true); break;
  case 4: Rotating(s, 3.2f, 6.5f, 0.0003f, 32.0f); break;
  case 5: Rotating(s, 1.6f, 5.0f, -0.0005f, 40.0f); break;
  case 6: s->kind = CAMERA_BEHIND_BALL; break;
  // Differs from the next case only in behindBall: here the eye trails the ball, while there it
  // stays at the default from point.
  case 7: s->kind = CAMERA_FROM_BEHIND_BALL; s->fromBehind.behindBall = 1; break;
  case 8: s->kind = CAMERA_FROM_BEHIND_BALL; break;
  case 9: Random(s, 10, 100, 40.0f); break;
  case 10: Random(s, 20, 200, 51.57f); break;
  default: Fixed(s, {0, -7.5f, 3.974f}, {0, -1.02f, 0.16f}, 20.6265f); break;
  }
}
}  // namespace

void CamerasSetDefaultSettings(Camera* camera, CameraSetting* playSet, CameraSetting* watchSet, char all, char play,
                               char watch, int index)
{
  // With all set, play, watch and index are ignored and whatever pointers are given get refilled
  // completely. Otherwise a single slot of the chosen sets is reset and the camera's own settings
  // are left alone.
  if (all)
  {
    if (camera)
    {
      for (int i = 0; i < CAMERA_SCREEN_SETTINGS; ++i)
        CameraSettingSetDefaults(&camera->screenSettings[i]);
      // The slot numbers matter: PickSetting asks for 6, 7 and 9 by number and falls back to 0, so
      // these entries can't be reordered on their own.
      CameraSetting* sc = camera->screenSettings;
      Fixed(&sc[0], {0, 0.01f, 0.2f}, {0, 0, 0}, 25.78f);
      // The match screens' preview camera: high behind the near end, with the preview bats a couple
      // of metres in front of it, each seen inside its screen's bat frame.
      Fixed(&sc[1], {0, -14.888f, 11.12f}, {0, -0.934f, 0}, 25.0f);
      Fixed(&sc[2], {-2.8f, -3.6f, 1.4f}, {0, 0, -0.2f}, 40.0f);
      Fixed(&sc[3], {0, -5.5f, 2.5f}, {0, 0.5f, -0.5f}, 34.0f);
      Fixed(&sc[4], {3.5f, 2.0f, 1.6f}, {0, 0, -0.3f}, 38.0f);
      Fixed(&sc[5], {0, -2.2f, 0.5f}, {0, 0, 0}, 45.0f);
      Fixed(&sc[6], {0, -3.254f, 1.333f}, {0, 2, -2}, 50.28f, 1.58f);
      Rotating(&sc[7], 3.0f, 6.0f, 0.0002f, 35.0f);
      Fixed(&sc[8], {-3.0f, 3.5f, 1.8f}, {0, 0, -0.3f}, 40.0f);
      Fixed(&sc[9], {0, -3.6f, 1.6f}, {0, 0.8f, -0.8f}, 45.0f);
      Rotating(&sc[10], 2.2f, 5.5f, -0.0003f, 38.0f);
      Fixed(&sc[11], {0, -0.6f, 4.6f}, {0, 0, -0.6f}, 45.0f);
      CameraSetting* d = camera->demoSettings;
      for (int i = 0; i < CAMERA_DEMO_SETTINGS; ++i)
        CameraSettingSetDefaults(&d[i]);
      Random(&d[0], 10, 100, 33.2316f);
      Random(&d[1], 20, 200, 51.57f);
      Bat(&d[2], 1.85f, 0.5714f, -1.214f, 100, 57.3f);
      Fixed(&d[3], {0, -5.2f, 2.2f}, {0, 0.6f, -0.6f}, 36.0f);
    }
    for (int i = 0; i < CAMERA_SET_SIZE; ++i)
    {
      if (playSet)
        DesignPlay(&playSet[i], i);
      if (watchSet)
        DesignWatch(&watchSet[i], i);
    }
    return;
  }
  // An index outside the set changes nothing. The check is needed because the index is used
  // directly on the caller's arrays.
  if (index < 0 || index >= CAMERA_SET_SIZE)
    return;
  if (play && playSet)
    DesignPlay(&playSet[index], index);
  if (watch && watchSet)
    DesignWatch(&watchSet[index], index);
}

Camera::Camera(SceneHost* owner) : host(owner)
{
  // Gives each slot a usable fixed view from the start; the designed places arrive only with
  // CamerasSetDefaultSettings.
  for (CameraSetting& s : screenSettings)
    CameraSettingSetDefaults(&s);
  for (CameraSetting& s : demoSettings)
    CameraSettingSetDefaults(&s);
}

void Camera::SetupLastShot(const _Vector3d& hit, const _Vector3d& bounce)
{
  constexpr float L = TABLE_HALF_LENGTH;
  // The camera's draws are the show's (EngRandom.h), not the match's.
  const EngMiscShowRandScope show;
  // The base distance is 3.2 or 4.2 half-lengths, before the scale below.
  float c = 3.2f * L + (EngMiscRandChance(3) ? L : 0.0f);
  constexpr float SCALE[3] = {1.0f, 1.1f, 1.2f}, RAISE[3] = {0.165f, 0.198f, 0.231f};
  // One pick selects both scale and raise, so a camera further back also stands higher. Pick 2 on
  // a base of 3.2 L gives 3.84 L, and case 0 then lifts the eye by 0.231 * 3.84, about 0.89, above
  // the hit.
  const int pick = EngMiscRand() % 3;
  c *= SCALE[pick];
  const float raise = RAISE[pick];
  // A 3 may be drawn again from 0 to 2, which makes the preset places rarer than the other three
  // choices.
  int choice = EngMiscRand() % 4;
  if (choice == 3 && EngMiscRandChance(2))
    choice = EngMiscRand() % 3;
  CameraSetting& s = lastShotSetting;
  // Clears what the previous shot left, since each case writes only the fields it needs. The
  // aspect then comes from the defaults.
  s = CameraSetting{};
  CameraSettingSetDefaults(&s);
  s.kind = CAMERA_FIXED;
  _CameraFixedSetting& f = s.fixed;
  auto set = [&f](const EngVector& eye, const EngVector& at, float fov) {
    f.eye[0] = eye.x, f.eye[1] = eye.y, f.eye[2] = eye.z;
    f.lookAt[0] = at.x, f.lookAt[1] = at.y, f.lookAt[2] = at.z;
    f.fov = fov;
  };
  // A hit exactly on the centre line counts as the positive side, so side is never zero and the
  // eye can't end up above the table's middle line.
  const float side = hit.x < 0.0f ? -1.0f : 1.0f;
  switch (choice)
  {
    case 0:
    {
      // Behind the shot: on the line from the bounce through the hit, rising from the bounce's height
      // towards the hit's.
      const float height = std::max(hit.z, 0.075f) + raise * c / L;
      set(CalcPointBehind(hit, c, height, bounce), bounce, 34.38f);
      break;
    }
    case 1:
    {
      // Beside the table on the side of the hits, turning to follow the ball.
      s.kind = CAMERA_FROM_BEHIND_BALL;
      _CameraFromBehindBallSetting& b = s.fromBehind;
      b.from[0] = side * (2.5f + EngMiscRandFloat(1.5f, 0));
      b.from[1] = EngMiscRandFloatBetween(-1.0f, 1.0f, 0);
      b.from[2] = 0.5f + EngMiscRandFloat(1.0f, 0);
      // With behindBall at 0, UseFromBehindBallSetting takes from as the eye's place. Distance,
      // height and elevation then have no effect, and the view turns only because the look-at
      // point follows the ball.
      b.behindBall = 0;
      b.catchUp = 60.0f;
      b.fov = 38.96f;
      break;
    }
    case 2:
      set({0.0f, -7.5f, 1.0f + EngMiscRandFloat(1.5f, 0)}, {0.0f, EngMiscRandFloatBetween(-0.5f, 0.5f, 0), 0.0f},
          38.96f);
      break;
    default:
    {
      // One of the preset places (a high corner, low beside the net, far behind an end), mirrored
      // across the table's axes at random.
      struct Preset
      {
        EngVector eye, at;
        float fov;
      };
      static const Preset PRESETS[3] = {{{2.2f, 3.6f, 1.6f}, {0.0f, 0.0f, 0.0f}, 38.96f},
                                        {{2.4f, 0.4f, 0.45f}, {0.0f, 0.0f, 0.1f}, 45.0f},
                                        {{0.6f, 5.2f, 2.2f}, {0.0f, -0.4f, 0.0f}, 30.0f}};
      const Preset& p = PRESETS[EngMiscRand() % 3];
      // The same two signs go to the eye and the look-at point, so the framing of the preset is
      // kept. Height is not mirrored.
      const float mx = EngMiscRandSign(), my = EngMiscRandSign();
      set({mx * p.eye.x, my * p.eye.y, p.eye.z}, {mx * p.at.x, my * p.at.y, p.at.z}, p.fov);
      break;
    }
  }
}

// =====================================================================================================
// 3. Choosing a setting
// =====================================================================================================
CameraSetting* Camera::PickSetting()
{
  // Returns a pointer to the stored setting, not a copy. MoveByMouse relies on this, because its
  // edits must still be there on the next call.
  MatchContext& match = host->Match();
  auto player = [&](bool watch) -> CameraSetting* {
    // A missing player setting falls back to screen setting 0, so this helper doesn't return null.
    CameraSetting* s = host->PlayerCameraSetting(view, watch);
    return s ? s : &screenSettings[0];
  };
  const int state = match.gameState;
  if (state == GAME_STATE_INTRO)
  {
    // Values from 0 up are slots of screenSettings, and -1 to -4 are special choices. Anything
    // else, such as -5 or a value past the end, gives slot 0.
    const int c = screenSettingIndex;
    if (c == -1)
      return player(host->EditingWatchSet());
    if (c == -2)
      return player(false);
    if (c == -3)
      return &screenSettings[6];
    if (c == -4)
      return &screenSettings[7];
    return &screenSettings[(c >= 0 && c < CAMERA_SCREEN_SETTINGS) ? c : 0];
  }
  // Tested after the intro branch, so an override has no effect on the intro screens but wins over
  // every state below.
  if (host->CameraOverride())
    return &overrideSetting;
  switch (state)
  {
  case GAME_STATE_LOGO: return &logoSetting;
  case GAME_STATE_MATCH: return player(host->Watching());
  case GAME_STATE_NETWORK_MATCH:
  case GAME_STATE_BLOCKS:
  case GAME_STATE_PRACTICE: return player(false);
  case GAME_STATE_REPLAY: return player(true);
  case GAME_STATE_LAST_SHOT_REPLAY: return &lastShotSetting;
  // An index outside 0 to 3 shows the first demo setting.
  case GAME_STATE_IDLE_DEMO: return &demoSettings[(demoSettingIndex >= 0 && demoSettingIndex < 4) ? demoSettingIndex : 0];
  case GAME_STATE_TUTORIAL: return &screenSettings[9];
  default: return &screenSettings[0];
  }
}

void Camera::ChooseSetting(char v)
{
  if (v < 0 || v > 1)
    return;
  // Must come before PickSetting and UseSetting, which read view to find the player's setting and
  // the slots to write.
  view = v;
  currentSetting = PickSetting();
  // Runs before the lens checks because the routine for each kind stores its lens in fieldOfView
  // and aspect, which are compared with the device below.
  UseSetting(currentSetting);
  if (device->GetFOV() != fieldOfView)
    SetPerspectiveFOV();
  // A local copy is scaled for split screen, so aspect keeps the setting's own value. From 1.29,
  // mode 2 gives about 0.99 and mode 1 about 1.68.
  float wanted = aspect;
  if (host->Match().gameState == GAME_STATE_MATCH)
  {
    if (host->SplitScreenMode() == 2)
      wanted /= 1.3f;
    else if (host->SplitScreenMode() == 1)
      wanted *= 1.3f;
  }
  if (device->GetAspect() != wanted)
    SetPerspectiveAspect(wanted);
  // Read back from the device and not from the members, so a value that the range checks refused
  // is not recorded as applied.
  appliedFov[view] = device->GetFOV();
  appliedAspect[view] = device->GetAspect();
}

void Camera::ApplyView(char which)
{
  if (which < 0 || which > 1)
    return;
  // Leaves view on this slot, so later calls that don't choose a view themselves work on it.
  view = which;
  const int v = which;
  // Zero means that no lens has been recorded for this view, or that there was no device then; the
  // device keeps its lens in that case.
  if (appliedFov[v] > 0 && device->GetFOV() != appliedFov[v])
    device->SetFOV(appliedFov[v]);
  if (appliedAspect[v] > 0 && device->GetAspect() != appliedAspect[v])
    device->SetAspect(appliedAspect[v]);
  if (device->Present())
    device->SetView(appliedEye[v], appliedLookAt[v]);
}

void Camera::UseSetting(CameraSetting* s)
{
  if (!s)
    return;
  switch (s->kind)
  {
  case CAMERA_FIXED: UseFixedSetting(&s->fixed); break;
  case CAMERA_BEHIND_BAT: UseBatSetting(&s->bat); break;
  case CAMERA_BEHIND_BALL: UseBallSetting(&s->ball); break;
  case CAMERA_SCROLLING:
    if (view == 1)
    {
      DebugError(ENG_FN, "Not done for camera 2");
      // Changes the stored setting itself, so it stays fixed afterwards. This must happen before
      // the nested call, which picks the setting again and would otherwise come back to this
      // branch.
      s->kind = CAMERA_FIXED;
      ChooseSetting(1);
      return;
    }
    UseScrollingSetting(&s->scrolling);
    break;
  case CAMERA_ROTATING: UseRotatingSetting(&s->rotating); break;
  case CAMERA_FROM_BEHIND_BALL: UseFromBehindBallSetting(&s->fromBehind); break;
  case CAMERA_RANDOM: UseRandomSetting(&s->random); break;
  default: break;
  }
}

void Camera::Update()
{
  // A rate of 0 jumps to the target of whichever view is current and marks the camera as settled,
  // while the loop below works on view 0.
  MoveTowardsTarget(0);
  // Any value other than 0 tells UseRandomSetting that its wait has already begun, so a new place
  // can be due at once instead of after a full interval.
  lastRandomChange = 1.0;
  if (fieldOfView <= 0 || aspect <= 0)
  {
    DebugError(ENG_FN, "Camera not ok.");
    return;
  }
  // Repeats the frame step so that eased settings come close to their targets. With a catch-up of
  // 169.2 at 60 frames a second, each step covers 2.8 percent and about 6 percent of the way is
  // left after 100. A rotating setting also advances its angle 100 times.
  for (int i = 0; i < 100; ++i)
    ChooseSetting(0);
}

// =====================================================================================================
// 4. Smoothing and applying
// =====================================================================================================
void Camera::Apply()
{
  // Recorded even when there is no device, so that ApplyView has something to restore later.
  appliedEye[view] = currentEye[view];
  appliedLookAt[view] = currentLookAt[view];
  if (device->Present())
    device->SetView(appliedEye[view], appliedLookAt[view]);
}

void Camera::MoveTowardsTarget(float rate)
{
  _Vector3d& eye = currentEye[view];
  _Vector3d& look = currentLookAt[view];
  const _Vector3d& te = targetEye[view];
  const _Vector3d& tl = targetLookAt[view];
  // A rate of 0 means "jump", not "stand still". This is the one path here that calls Apply; after
  // an eased step the caller has to do so.
  if (rate == 0)
  {
    eye = te;
    look = tl;
    Apply();
    settled = 1;
    return;
  }
  const float f = host->FrameRate();
  // No step is taken without a positive frame rate, which also keeps the division below valid.
  if (f <= 0)
    return;
  // The share of the remaining way covered in this frame: rate 100 at 50 frames a second gives
  // 0.02. It stays below 1 while the frame rate is above rate / 100, so a rate of 500 needs more
  // than 5 frames a second.
  const float k = rate / f / 100.0f;
  // Judged before the step and by the eye alone: less than 1 unit off on each axis counts as
  // settled, even if the look-at point is still moving. UseRandomSetting waits for this.
  settled = (std::fabs(te.x - eye.x) < 1 && std::fabs(te.y - eye.y) < 1 && std::fabs(te.z - eye.z) < 1) ? 1 : 0;
  eye.x += (te.x - eye.x) * k;
  eye.y += (te.y - eye.y) * k;
  eye.z += (te.z - eye.z) * k;
  look.x += (tl.x - look.x) * k;
  look.y += (tl.y - look.y) * k;
  look.z += (tl.z - look.z) * k;
}

void Camera::CopyLens(float fov, float asp)
{
  // Only remembers the lens. The device changes when ChooseSetting compares these values with its
  // own.
  fieldOfView = fov;
  aspect = asp;
}

_Vector3d Camera::CalcPointBehind(const _Vector3d& from, float distance, float height, const _Vector3d& toward)
{
  // Extends the line from toward through from by distance, measured in the ground plane. From (3,
  // 4) seen from (0, 0) with distance 10, the offsets are 6 and 8 and the result is (9, 12).
  const float dx = from.x - toward.x, dy = from.y - toward.y;
  // Level points would divide by zero, so the angle is set to a quarter turn. If both points
  // coincide, the result lies on the positive x side.
  const float a = dy == 0 ? ENG_MATH_PI / 2 : std::atan(dx / dy);
  const float sx = std::fabs(std::sin(a) * distance), sy = std::fabs(std::cos(a) * distance);
  // The offsets are absolute, so the signs of dx and dy put them back on the right side. The
  // height is used as given and not added to from.z.
  return {dx >= 0 ? from.x + sx : from.x - sx, dy >= 0 ? from.y + sy : from.y - sy, height};
}

// =====================================================================================================
// 5. The kinds
// =====================================================================================================
Object* Camera::GetBatToLookBehind(char opponent)
{
  MatchContext& match = host->Match();
  const int state = match.gameState;
  // Flips between 0 and 1 for the opponent: view 1 with opponent set gives object 0.
  const int which = (view ^ (opponent ? 1 : 0)) & 1;
  Object* o = nullptr;
  if (state < GAME_STATE_MATCH || state > GAME_STATE_PRACTICE)
    DebugError(ENG_FN, "Unexpected game state %d", state);
  else if (state == GAME_STATE_REPLAY || state == GAME_STATE_LAST_SHOT_REPLAY)
    o = host->ReplayObject(which);
  else if (state == GAME_STATE_INTRO)
    o = host->IntroObject(which);
  // States without a source of their own, a null from the host and an unexpected state all end at
  // the match's object, so the result is never null.
  return o ? o : &match.objects[which];
}

Object* Camera::GetBallToLookBehind()
{
  MatchContext& match = host->Match();
  const int state = match.gameState;
  Object* o = nullptr;
  if (state < GAME_STATE_MATCH || state > GAME_STATE_PRACTICE)
    DebugError(ENG_FN, "Unexpected game state %d", state);
  else if (state == GAME_STATE_REPLAY || state == GAME_STATE_LAST_SHOT_REPLAY)
    o = host->ReplayObject(OBJECT_BALL);
  else if (state == GAME_STATE_INTRO)
    o = host->IntroObject(OBJECT_BALL);
  // The match's ball stands in whenever the replay or the intro supplies none.
  return o ? o : match.Ball();
}

void Camera::UseFixedSetting(const _CameraFixedSetting* s)
{
  // The second view sits at the other end, so y is mirrored while x and height stay the same.
  const float flip = view == 1 ? -1.0f : 1.0f;
  targetEye[view] = {s->eye[0], s->eye[1] * flip, s->eye[2]};
  targetLookAt[view] = {s->lookAt[0], s->lookAt[1] * flip, s->lookAt[2]};
  // Current is set along with target, so a fixed view cuts straight to its place without easing.
  currentEye[view] = targetEye[view];
  currentLookAt[view] = targetLookAt[view];
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::BehindTheBat(float distance, float height, float elevation, bool follow)
{
  const Object* own = GetBatToLookBehind(0);
  const Object* other = GetBatToLookBehind(1);
  // Looks at a point half of L beyond the far end, with the sign swapped for view 1 because its
  // far end lies the other way.
  const float y = 1.5f * L * (view == 1 ? -1.0f : 1.0f);
  targetLookAt[view] = {follow ? other->position.x : 0.0f, y, elevation + 0.075f};
  // The eye stands on the line from the look-at point through the player's own bat, so it swings
  // sideways as the bat moves.
  targetEye[view] = CalcPointBehind(own->position, distance, height + elevation, targetLookAt[view]);
}

void Camera::BehindAPoint(const _Vector3d& p, const _Vector3d& q, float distance, float height, float elevation)
{
  // The camera looks at p but stands behind q, on the side away from p. The height of both points
  // is ignored.
  targetLookAt[view] = {p.x, p.y, elevation};
  targetEye[view] = CalcPointBehind(q, distance, height + elevation, targetLookAt[view]);
}

void Camera::UseBatSetting(const _CameraBatSetting* s)
{
  BehindTheBat(s->distance, s->height, s->elevation, s->followOpponent != 0);
  // An eased step changes only the current position, so Apply must follow it for the frame to show
  // the move.
  MoveTowardsTarget(s->catchUp);
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::UseBallSetting(const _CameraBallSetting* s)
{
  MatchContext& match = host->Match();
  const int state = match.gameState;
  const float d = s->distance, h = s->height, e = s->elevation;
  _Vector3d start{}, bounce{};
  // The two points are used below only when path is true.
  const bool path = host->BallPathPoints(&start, &bounce);
  if (state == GAME_STATE_BLOCKS)
    BehindTheBat(0.7f * d, h, e, false);
  else if (state == GAME_STATE_PRACTICE)
  {
    const _Vector3d machine = host->BallMachinePosition();
    // The ball's path is used only while it flies towards negative y from a start on the positive
    // side. At other times the camera stays behind the bat at the shorter distance.
    if (path && match.Ball()->velocity.y < 0 && start.y > 0)
      BehindAPoint(machine, bounce, d, h, e);
    else
      BehindAPoint(machine, GetBatToLookBehind(0)->position, 0.7f * d, h, e);
  }
  else
  {
    const int me = view;
    const GameVariables& vars = match.vars;
    // During a serve the path is not used. The receiver looks past the own bat at the server's,
    // and the server looks over the own bat and follows the opponent sideways.
    if (vars.phase == MATCH_PHASE_SERVE)
    {
      if (vars.server != me)
        BehindAPoint(GetBatToLookBehind(1)->position, GetBatToLookBehind(0)->position, 0.7f * d, h, e);
      else
        BehindTheBat(0.7f * d, h, e, true);
    }
    else if (vars.nextHitter == me)
    {
      if (path)
      {
        // Looks back to where the ball's path began, from behind its bounce point, so the incoming
        // ball comes towards the camera.
        targetLookAt[view] = {start.x, start.y, start.z + e};
        targetEye[view] = CalcPointBehind(bounce, d, h + e, targetLookAt[view]);
      }
      else
        BehindTheBat(d, h, e, true);
    }
    else
      BehindAPoint(GetBatToLookBehind(1)->position, GetBatToLookBehind(0)->position, 0.7f * d, h, e);
  }
  // The branches above set only targets, so a change of phase turns into a glide and not a cut.
  MoveTowardsTarget(s->catchUp);
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::UseScrollingSetting(const _CameraScrollingSetting* s)
{
  const int w = device->ScreenWidth(), h = device->ScreenHeight();
  float lx = 0, ly = 0, rx = 0, ry = 0;
  // Finds where the bottom corners of the screen meet the plane at -0.075, using the view the
  // device has now. If either fails, the position and lens stay as they were.
  if (!device->WorldPosFromScreen(0, h, -0.075f, &lx, &ly) || !device->WorldPosFromScreen(w, h, -0.075f, &rx, &ry))
    return;
  // The share of each correction made per frame: smoothness 0.5 moves halfway, and 0 moves all the
  // way at once.
  const float left = lx, right = rx, bottom = (ly + ry) / 2, k = 1 - s->smoothness;
  const Object* own = GetBatToLookBehind(0);
  const Object* other = GetBatToLookBehind(1);
  _Vector3d look;
  if (s->followOpponent)
    look = {other->position.x, other->position.y + s->length, s->heightTo};
  else
    look = {0, (view == 1 ? -1.5f * L : 1.5f * L) + s->length, s->heightTo};
  // References to members, because the scroll position carries over from frame to frame and is
  // corrected a little each time.
  float& x = scrollX[view];
  float& y = scrollY[view];
  const float bx = own->position.x;
  // Near the centre line sideways scrolling stops, so small bat movements don't shake the picture.
  if (std::fabs(bx) > 0.075f)
  {
    const float before = x;
    // The bat's x pushed outwards by the border; the camera moves out when this point leaves the
    // screen and back towards the centre when it is inside. With right at 0.9, a bat at 0.8, a
    // border of 0.3 and k of 0.5, t is 1.1 and x grows by 0.1.
    const float t = bx < 0 ? bx - s->xBorder : bx + s->xBorder;
    if (left > t)
      x -= (left - t) * k;
    else if (t > right)
      x += (t - right) * k;
    else if (t > left && x < 0)
      x += (t - left) * k;
    else if (right > t && x > 0)
      x -= (right - t) * k;
    // A step that crosses the centre line stops on it, so the camera doesn't swing to the other
    // side.
    if ((before < 0 && x > 0) || (before > 0 && x < 0))
      x = 0;
  }
  // This correction is made in full, without k, unlike the eased steps in the other branch.
  if (bottom > 0.95f * s->baseline)
    y += s->baseline - bottom;
  else
  {
    // Keeps the bottom edge yBorder behind the bat. It moves forward only while that edge is short
    // of the baseline, but may move back at any time.
    const float t = own->position.y - s->yBorder;
    if (t > bottom && s->baseline > bottom)
      y += (t - bottom) * k;
    else if (bottom > t)
      y -= (bottom - t) * k;
  }
  if (s->slide)
  {
    look.x += x;
    look.y += y - s->baseline;
  }
  // Writes current and target together, since the smoothing has already been done on x and y.
  targetLookAt[view] = currentLookAt[view] = look;
  targetEye[view] = currentEye[view] = {x, y, s->heightFrom};
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::UseRotatingSetting(const _CameraRotatingSetting* s)
{
  targetLookAt[view] = currentLookAt[view] = {0, 0, 0};
  targetEye[view] = currentEye[view] = {std::sin(rotateAngle) * s->radius, std::cos(rotateAngle) * s->radius,
                                        s->height};
  // Advances after the position was computed, so the new angle shows in the next frame. A speed of
  // 0.0003 adds 0.03 radians per unit of frame time.
  rotateAngle += s->speed * 100.0f * host->FrameTime();
  // Keeps the angle small when turning forwards. Backward turns just go on into negative angles,
  // which sin and cos accept.
  if (rotateAngle > kTwoPi)
    rotateAngle -= kTwoPi;
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::UseFromBehindBallSetting(const _CameraFromBehindBallSetting* s)
{
  const Object* ball = GetBallToLookBehind();
  const _Vector3d& p = ball->position;
  const _Vector3d& v = ball->velocity;
  // Once the ball has dropped below this height the eye's target stays where it was, while the
  // look-at point below still follows the ball.
  if (p.z > -BALL_DIAMETER)
  {
    if (s->behindBall)
    {
      _Vector3d r;
      // r is a point far ahead on the ball's flight, so the point behind p as seen from r lies at
      // the ball's back.
      if (s->stayOnOneSide == 0)
        r = {p.x + v.x * 100, p.y + v.y * 100, 0};
      else
      {
        // Maps 1 to -1 and 2 to +1. The branches then choose r so that the eye stays on the
        // negative y side for 1 and the positive side for 2, whichever way the ball flies.
        const float sign = float(2 * s->stayOnOneSide - 3);
        if (v.y < 0)
          r = {p.x + sign * 100 * v.x, p.y + sign * 100 * v.y, 0};
        else if (v.y > 0)
          r = {p.x - sign * 100 * v.x, p.y - sign * 100 * v.y, 0};
        else
          r = {p.x - v.x * 100, p.y - sign * 1000, 0};
      }
      targetEye[view] = CalcPointBehind(p, s->distance, s->height, r);
      // Added afterwards because CalcPointBehind takes its height as the final z.
      targetEye[view].z += s->elevation;
    }
    else
      targetEye[view] = {s->from[0], s->from[1], s->from[2]};
  }
  // Aims at height 0 under the ball, so bounces don't make the view nod.
  targetLookAt[view] = {p.x, p.y, 0};
  MoveTowardsTarget(s->catchUp);
  Apply();
  CopyLens(s->fov, s->aspect);
}

void Camera::RandomTarget()
{
  _Vector3d p;
  // One roll picks the region: 3 in 18 high above the table, 10 in 18 beyond an end and 5 in 18
  // out to the side.
  const float roll = Uniform(0, 1);
  if (roll < 1.0f / 6.0f)
    p = {RandomSign() * Uniform(0, 4 * W), RandomSign() * Uniform(0, 3 * L), Uniform(1.5f * L, 3.5f * L)};
  else if (roll < 1.0f / 6.0f + (5.0f / 6.0f) * (2.0f / 3.0f))
    p = {RandomSign() * Uniform(0, 4 * W), RandomSign() * Uniform(1.5f * L, 3.5f * L), Uniform(0.1f * L, 2.6f * L)};
  else
    p = {RandomSign() * Uniform(2 * W, 6 * W), RandomSign() * Uniform(0, 3 * L), Uniform(0.1f * L, 2.6f * L)};
  // Moves the place a tenth further from the centre in all directions, so the highest eye is at
  // 3.85 L and not 3.5 L.
  targetEye[view] = {p.x * 1.1f, p.y * 1.1f, p.z * 1.1f};
  targetLookAt[view] = {0, 0, 0};
}

void Camera::UseRandomSetting(const _CameraRandomSetting* s)
{
  CopyLens(s->fov, s->aspect);
  // While the eye is still travelling the wait is held at 0, so timeBetweenChanges counts from
  // arrival and not from the last change.
  if (!settled)
  {
    MoveTowardsTarget(s->catchUp);
    Apply();
    lastRandomChange = 0;
    return;
  }
  const double now = host->ProgramTime();
  // Zero means that the wait has not begun, so the first settled frame only notes the time.
  if (lastRandomChange == 0)
    lastRandomChange = now;
  else if (now - lastRandomChange >= s->timeBetweenChanges)
    RandomTarget();
  // Also runs when settled, which closes the last unit of distance and begins the trip to a new
  // target in the same frame.
  MoveTowardsTarget(s->catchUp);
  Apply();
}

// =====================================================================================================
// 6. Mouse editing, field of view and aspect
// =====================================================================================================
void Camera::MoveByMouse(char v, float dx, float dy)
{
  if (v < 0 || v > 1)
    return;
  // Makes currentSetting belong to view v before it is edited. The edit itself shows the next time
  // a setting is chosen.
  ChooseSetting(v);
  CameraSetting* s = currentSetting;
  if (!s)
    return;
  const int m = dragMode[int(v)];
  switch (s->kind)
  {
  case CAMERA_FIXED:
  {
    // Each drag mode edits two coordinates. Mode 1 is the odd one: sideways movement raises the
    // look-at point and vertical movement raises the eye.
    _CameraFixedSetting& f = s->fixed;
    if (m == 0)
      f.eye[0] += 2 * dx, f.eye[1] += 2 * dy;
    else if (m == 1)
      f.lookAt[2] += dx, f.eye[2] += 2 * dy;
    else if (m == 2)
      f.lookAt[0] += dx, f.lookAt[1] += dy;
    else
      f.eye[0] += 2 * dx, f.eye[2] += 2 * dy;
    break;
  }
  case CAMERA_BEHIND_BAT:
  case CAMERA_BEHIND_BALL:
  {
    // The references let one piece of code edit the matching fields of either kind.
    float& distance = s->kind == CAMERA_BEHIND_BAT ? s->bat.distance : s->ball.distance;
    float& height = s->kind == CAMERA_BEHIND_BAT ? s->bat.height : s->ball.height;
    float& elevation = s->kind == CAMERA_BEHIND_BAT ? s->bat.elevation : s->ball.elevation;
    if (m == 0)
      distance += dx;
    else
      elevation += dx;
    // Vertical movement changes the height in every mode; only the sideways part depends on m.
    height += dy;
    break;
  }
  case CAMERA_ROTATING:
    if (m == 0)
      s->rotating.radius += 2 * dx, s->rotating.height += 2 * dy;
    else
      s->rotating.speed += 0.05f * dx;
    break;
  case CAMERA_FROM_BEHIND_BALL:
  {
    // Modes 0 and 1 change values used when behindBall is set, and mode 2 those used when it is
    // not. The last mode changes one of each.
    _CameraFromBehindBallSetting& f = s->fromBehind;
    if (m == 0 || m == 1)
      f.distance += dx, f.height += dy;
    else if (m == 2)
      f.from[0] += dx, f.from[1] += dy;
    else
      f.elevation += dx, f.from[2] += dy;
    break;
  }
  // A random view has no place to drag, so the mouse runs the camera forward instead.
  case CAMERA_RANDOM: Update(); break;
  default: break;
  }
}

void Camera::SetPerspectiveFOV()
{
  // A perspective needs an angle strictly between 0 and 180 degrees. Outside that range the device
  // keeps its old lens.
  if (fieldOfView <= 0 || fieldOfView >= 180)
  {
    DebugError(ENG_FN, "Bad field val: %f", double(fieldOfView));
    return;
  }
  device->SetFOV(fieldOfView);
  // Sends the recorded view again after the lens change, so position and lens belong together.
  if (device->Present())
    device->SetView(appliedEye[view], appliedLookAt[view]);
}

void Camera::SetPerspectiveAspect(float value)
{
  // Checks the argument and not the member aspect, because ChooseSetting passes a value already
  // scaled for split screen. Exactly 0.1 and 5 are accepted.
  if (value < 0.1f || value > 5)
  {
    DebugError(ENG_FN, "Bad aspect val: %f", double(value));
    return;
  }
  device->SetAspect(value);
  if (device->Present())
    device->SetView(appliedEye[view], appliedLookAt[view]);
}
