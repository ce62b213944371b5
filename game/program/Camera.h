// Camera.h - the one 3-D camera: every tick it chooses the setting that fits the game state and screen,
// moves its eye and look-at point toward the targets that setting computes from the bats, the ball and
// the table, and hands the result to the device (view matrix, field of view in degrees, aspect).
//
// Seven kinds of setting (fixed, behind the bat, behind the ball, scrolling, rotating, from behind the
// ball, random); the player owns a play set and a watch set of twelve (CameraSetting records stored in
// the options); the camera owns those of the screens, the demo, the logo, the last-shot replay and the
// override. With two local players on a split screen it serves view 0 (player 1) and view 1 (player 2).
// Scene: right-handed, z up, y along the table (player 1 at negative y), table top at z = 0, metres.
#pragma once

#include "EngMath.h"
#include "SceneHost.h"

#include <cstddef>
#include <cstdint>

enum
{
  CAMERA_FIXED = 0,
  CAMERA_BEHIND_BAT = 1,
  CAMERA_BEHIND_BALL = 2,
  CAMERA_SCROLLING = 3,
  CAMERA_ROTATING = 4,
  CAMERA_FROM_BEHIND_BALL = 5,
  CAMERA_RANDOM = 6,
};

#pragma pack(push, 1)
struct _CameraFixedSetting
{
  float lookAt[3], eye[3];
  float fov, aspect;
};
struct _CameraBatSetting
{
  float height, distance, elevation, catchUp;
  uint8_t followOpponent, pad[3];
  float fov, aspect;
};
struct _CameraBallSetting
{
  float height, distance, elevation, catchUp, fov, aspect;
};
struct _CameraScrollingSetting
{
  float baseline, heightTo, heightFrom, length, xBorder, yBorder, smoothness;
  uint8_t followOpponent, slide, pad[2];
  float fov, aspect;
};
struct _CameraRotatingSetting
{
  float height, radius, speed, fov, aspect;
};
struct _CameraFromBehindBallSetting
{
  float from[3];
  float height, distance, elevation, catchUp;
  uint8_t behindBall, pad[3];
  int32_t stayOnOneSide;
  float fov, aspect;
};
struct _CameraRandomSetting
{
  float timeBetweenChanges, catchUp, fov, aspect;
};

// The 208-byte record of the player's options file (little-endian, IEEE singles).
struct CameraSetting
{
  int32_t kind;
  _CameraFixedSetting fixed;
  _CameraBatSetting bat;
  _CameraBallSetting ball;
  _CameraScrollingSetting scrolling;
  _CameraRotatingSetting rotating;
  _CameraFromBehindBallSetting fromBehind;
  _CameraRandomSetting random;
};
#pragma pack(pop)
static_assert(sizeof(CameraSetting) == 208, "CameraSetting is a 208-byte record");
static_assert(offsetof(CameraSetting, fixed) == 4 && offsetof(CameraSetting, bat) == 36 &&
                offsetof(CameraSetting, ball) == 64 && offsetof(CameraSetting, scrolling) == 88 &&
                offsetof(CameraSetting, rotating) == 128 && offsetof(CameraSetting, fromBehind) == 148 &&
                offsetof(CameraSetting, random) == 192,
              "CameraSetting offsets");
static_assert(offsetof(CameraSetting, bat.fov) == 56 && offsetof(CameraSetting, scrolling.fov) == 120 &&
                offsetof(CameraSetting, fromBehind.stayOnOneSide) == 180,
              "CameraSetting inner offsets");

constexpr int CAMERA_SCREEN_SETTINGS = 13;
constexpr int CAMERA_DEMO_SETTINGS = 4;
constexpr int CAMERA_SET_SIZE = 12;

// The plain defaults of every kind.
void CameraSettingSetDefaults(CameraSetting* setting);
// The designed defaults: with all, every screen and demo setting and both of player 1's sets (given
// here as the two arrays of twelve, null to skip); otherwise entry index of the play and/or watch set.
void CamerasSetDefaultSettings(class Camera* camera, CameraSetting* playSet, CameraSetting* watchSet, char all,
                               char play, char watch, int index);

// What the camera asks of the graphics device; the default forwards to the current EngDevice (and
// does nothing without one). Tests give the camera a recording one.
class CameraDevice
{
public:
  virtual ~CameraDevice() = default;
  virtual bool Present();
  virtual void SetView(const _Vector3d& eye, const _Vector3d& lookAt);
  virtual float GetFOV();
  virtual void SetFOV(float degrees);
  virtual float GetAspect();
  virtual void SetAspect(float aspect);
  // The point of the plane z = height under pixel (x, y) with the current view; false when none.
  virtual bool WorldPosFromScreen(int x, int y, float height, float* wx, float* wy);
  virtual int ScreenWidth();
  virtual int ScreenHeight();
};

class Camera
{
public:
  explicit Camera(SceneHost* host);
  // The device the camera drives (null: the current EngDevice); not owned.
  void SetDevice(CameraDevice* device) { this->device = device ? device : &defaultDevice; }

  // Picks the view's setting (a view above 1 is ignored), computes and smooths its targets, applies
  // them and brings the device's field of view and aspect up to date.
  void ChooseSetting(char view);
  // Gives the device a view's last eye, look-at, field of view and aspect again, without moving the
  // camera: each half of a split screen is drawn through its own player's view.
  void ApplyView(char view);
  // Snaps to the targets and settles (one hundred choices), unless the field of view or aspect is 0
  // or less ("Camera not ok.").
  void Update();
  // Edits the view's current setting by a mouse movement (pixels x 0.01) in its drag mode.
  void MoveByMouse(char view, float dx, float dy);
  // Refused: field of view <= 0 or >= 180 ("Bad field val: %f"), aspect < 0.1 or > 5 ("Bad aspect
  // val: %f"). Both set the view matrix again.
  void SetPerspectiveFOV();
  void SetPerspectiveAspect(float aspect);
  const _Vector3d* GetCurrentEye() const { return &currentEye[view]; }
  const _Vector3d* GetCurrentLookAt() const { return &currentLookAt[view]; }

  void UseSetting(CameraSetting* setting);
  void UseFixedSetting(const _CameraFixedSetting* s);
  void UseBatSetting(const _CameraBatSetting* s);
  void UseBallSetting(const _CameraBallSetting* s);
  void UseScrollingSetting(const _CameraScrollingSetting* s);
  void UseRotatingSetting(const _CameraRotatingSetting* s);
  void UseFromBehindBallSetting(const _CameraFromBehindBallSetting* s);
  void UseRandomSetting(const _CameraRandomSetting* s);

  // Moves the current view toward its targets at the rate (0 snaps; see the .cpp).
  void MoveTowardsTarget(float rate);
  // The point at horizontal distance `distance` from `from`, beyond it on the line from `toward`, at
  // z = height.
  static _Vector3d CalcPointBehind(const _Vector3d& from, float distance, float height, const _Vector3d& toward);
  // The instant replay's setting (lastShotSetting) for the shot struck at hit whose first bounce is at
  // bounce: one of its set-ups at random (the show's draws): behind the shot, beside the table, far
  // behind, or one of the preset views.
  void SetupLastShot(const _Vector3d& hit, const _Vector3d& bounce);

  int CurrentSettingKind() const { return currentSetting ? currentSetting->kind : -1; }
  CameraSetting* CurrentSetting() const { return currentSetting; }
  bool Settled() const { return settled != 0; }
  float RotatingAngle() const { return rotateAngle; }
  void SetRotatingAngle(float a) { rotateAngle = a; }

  // ---- Settings the camera owns ----
  CameraSetting lastShotSetting{};
  CameraSetting screenSettings[CAMERA_SCREEN_SETTINGS]{};
  CameraSetting demoSettings[CAMERA_DEMO_SETTINGS]{};
  CameraSetting logoSetting{};
  CameraSetting overrideSetting{};
  int screenSettingIndex = 0;  // -4..12, set by the screen manager
  int demoSettingIndex = 0;    // 0..3
  float fieldOfView = 0.45f;
  float aspect = 1.29f;
  uint8_t dragMode[2] = {0, 0};
  double lastRandomChange = 0.0;

  _Vector3d targetLookAt[2] = {{0, 0, 0}, {0, 0, 0}};
  _Vector3d targetEye[2] = {{0, -5, 3}, {0, -5, 3}};
  _Vector3d appliedEye[2] = {{0, 10, 10}, {0, 10, 10}};
  float appliedFov[2] = {0, 0}, appliedAspect[2] = {0, 0};  // the lens each view last gave (0: none yet)
  _Vector3d appliedLookAt[2] = {{0, 0, 0}, {0, 0, 0}};
  _Vector3d currentEye[2] = {{0, 0, 1}, {0, 0, 1}};
  _Vector3d currentLookAt[2] = {{0, 0, 0}, {0, 0, 0}};

private:
  CameraSetting* PickSetting();
  void Apply();
  void CopyLens(float fov, float aspect);
  Object* GetBatToLookBehind(char opponent);
  Object* GetBallToLookBehind();
  void BehindTheBat(float distance, float height, float elevation, bool follow);
  void BehindAPoint(const _Vector3d& p, const _Vector3d& q, float distance, float height, float elevation);
  void RandomTarget();

  SceneHost* host;
  CameraDevice defaultDevice;
  CameraDevice* device = &defaultDevice;
  char settled = 0;
  int view = 0;
  CameraSetting* currentSetting = nullptr;
  float rotateAngle = 0;
  float scrollX[2] = {0, 0}, scrollY[2] = {-500, -500};
};
