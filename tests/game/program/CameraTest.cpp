// The camera with a recording device: choosing settings, smoothing, each kind's edge cases, the mouse,
// and the refusal of a bad field of view or aspect.
#include "SceneTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FakeDevice : CameraDevice
{
  bool Present() override { return true; }
  void SetView(const _Vector3d& e, const _Vector3d& l) override
  {
    eye = e;
    lookAt = l;
    ++views;
  }
  float GetFOV() override { return fov; }
  void SetFOV(float degrees) override { fov = degrees; }
  float GetAspect() override { return aspect; }
  void SetAspect(float a) override { aspect = a; }
  bool WorldPosFromScreen(int, int, float, float*, float*) override { return false; }
  _Vector3d eye{}, lookAt{};
  float fov = 45, aspect = 1;
  int views = 0;
};

class CameraTest : public testing::Test
{
protected:
  void SetUp() override
  {
    host.camera.SetDevice(&device);
    TestClearLog();
  }
  CameraSetting& Play(int index) { return host.playSet[index]; }
  SceneTestHost host;
  FakeDevice device;
};

void ExpectVector(const _Vector3d& got, float x, float y, float z, float tolerance = 1e-5f)
{
  EXPECT_NEAR(got.x, x, tolerance);
  EXPECT_NEAR(got.y, y, tolerance);
  EXPECT_NEAR(got.z, z, tolerance);
}
}  // namespace

TEST(CameraSettingRecord, DefaultsAndTellingRows)
{
  CameraSetting s;
  CameraSettingSetDefaults(&s);
  EXPECT_EQ(s.kind, CAMERA_FIXED);
  EXPECT_FLOAT_EQ(s.fixed.eye[2], 3.974f);
  EXPECT_FLOAT_EQ(s.bat.catchUp, 500);
  EXPECT_FLOAT_EQ(s.scrolling.smoothness, 0.5f);
  EXPECT_EQ(s.scrolling.slide, 1);
  EXPECT_EQ(s.fromBehind.stayOnOneSide, 2);
  EXPECT_FLOAT_EQ(s.random.aspect, 1.29f);
  Camera camera(nullptr);
  CameraSetting play[CAMERA_SET_SIZE], watch[CAMERA_SET_SIZE];
  CamerasSetDefaultSettings(&camera, play, watch, 1, 0, 0, 0);
  EXPECT_FLOAT_EQ(camera.screenSettings[0].fixed.eye[1], 0.01f);
  EXPECT_FLOAT_EQ(camera.screenSettings[0].fixed.fov, 25.78f);
  EXPECT_EQ(camera.screenSettings[7].kind, CAMERA_ROTATING);
  EXPECT_EQ(camera.demoSettings[2].kind, CAMERA_BEHIND_BAT);
  EXPECT_FLOAT_EQ(play[0].fixed.eye[1], -3.254f);
  EXPECT_FLOAT_EQ(play[0].fixed.aspect, 1.58f);
  EXPECT_EQ(play[7].kind, CAMERA_BEHIND_BAT);
  EXPECT_FLOAT_EQ(play[7].bat.catchUp, 169.2f);
  const int watchKinds[CAMERA_SET_SIZE] = {0, 0, 1, 1, 4, 4, 2, 5, 5, 6, 6, 0};
  for (int i = 0; i < CAMERA_SET_SIZE; ++i)
    EXPECT_EQ(watch[i].kind, watchKinds[i]) << i;
  // One entry of one set only.
  play[3].kind = CAMERA_RANDOM;
  watch[3].kind = CAMERA_RANDOM;
  CamerasSetDefaultSettings(nullptr, play, watch, 0, 1, 0, 3);
  EXPECT_EQ(play[3].kind, CAMERA_FIXED);
  EXPECT_EQ(watch[3].kind, CAMERA_RANDOM);
}

TEST_F(CameraTest, SmoothingSnapsAtRateZeroAndWaitsForAFrameRate)
{
  host.camera.targetEye[0] = {1, 2, 3};
  host.camera.targetLookAt[0] = {0, 1, 0};
  host.camera.MoveTowardsTarget(0);
  ExpectVector(*host.camera.GetCurrentEye(), 1, 2, 3);
  ExpectVector(device.eye, 1, 2, 3);
  EXPECT_TRUE(host.camera.Settled());

  host.camera.targetEye[0] = {11, 2, 3};
  host.frameRate = 0;
  host.camera.MoveTowardsTarget(100);
  ExpectVector(*host.camera.GetCurrentEye(), 1, 2, 3);
  // At 50 frames a second and rate 100, a fiftieth of the way each frame; not settled while far.
  host.frameRate = 50;
  host.camera.MoveTowardsTarget(100);
  ExpectVector(*host.camera.GetCurrentEye(), 1.2f, 2, 3);
  EXPECT_FALSE(host.camera.Settled());
}

TEST_F(CameraTest, FixedSettingOnViewOneMirrorsAlongTheTable)
{
  host.camera.ChooseSetting(1);
  ExpectVector(*host.camera.GetCurrentEye(), 0, 3.254f, 1.333f);
  ExpectVector(*host.camera.GetCurrentLookAt(), 0, -2, -2);
  host.camera.ChooseSetting(0);
  ExpectVector(*host.camera.GetCurrentEye(), 0, -3.254f, 1.333f);
  EXPECT_FLOAT_EQ(device.fov, 50.28f);
  EXPECT_FLOAT_EQ(device.aspect, 1.58f);
}

// The split screen draws player 1's half after player 2's view was chosen last: applying view 0 again
// gives the device player 1's eye, look-at and lens, without moving either view.
TEST_F(CameraTest, ApplyingAViewAgainRestoresItsEyeAndLens)
{
  host.match.gameState = GAME_STATE_MATCH;
  host.split = 1;
  Play(0).fixed.fov = 40;
  host.camera.ChooseSetting(0);
  host.playSet[0].fixed.fov = 60;  // player 2's half chooses with another lens
  host.camera.ChooseSetting(1);
  ExpectVector(device.eye, 0, 3.254f, 1.333f);
  EXPECT_FLOAT_EQ(device.fov, 60);
  host.camera.ApplyView(0);
  ExpectVector(device.eye, 0, -3.254f, 1.333f);
  ExpectVector(device.lookAt, 0, 2, -2);
  EXPECT_FLOAT_EQ(device.fov, 40);
  EXPECT_FLOAT_EQ(device.aspect, 1.58f * 1.3f);
  host.camera.ApplyView(1);
  ExpectVector(device.eye, 0, 3.254f, 1.333f);
  EXPECT_FLOAT_EQ(device.fov, 60);
  host.camera.ApplyView(2);  // no such view: nothing changes
  ExpectVector(device.eye, 0, 3.254f, 1.333f);
}

TEST_F(CameraTest, SplitScreenAspectInTheMatchStateOnly)
{
  const struct
  {
    int state, split;
    float aspect;
  } cases[] = {{GAME_STATE_MATCH, 2, 1.58f / 1.3f}, {GAME_STATE_MATCH, 1, 1.58f * 1.3f}, {GAME_STATE_MATCH, 0, 1.58f},
               {GAME_STATE_PRACTICE, 2, 1.58f}};
  for (const auto& c : cases)
  {
    host.match.gameState = c.state;
    host.split = c.split;
    host.camera.ChooseSetting(0);
    EXPECT_FLOAT_EQ(device.aspect, c.aspect) << c.state << " " << c.split;
  }
}

TEST_F(CameraTest, RotatingAngleWrapsOnlyAboveTwoPi)
{
  CameraSetting& s = Play(0);
  s.kind = CAMERA_ROTATING;
  s.rotating = {2.0f, 5.0f, 0.01f, 30, 1.29f};
  host.frameTime = 1.0f;  // one second a frame: the angle moves by speed x 100 = 1 radian
  host.camera.SetRotatingAngle(6.0f);
  host.camera.ChooseSetting(0);
  // The eye was placed at the old angle, then the angle moved past 2 pi and wrapped.
  ExpectVector(*host.camera.GetCurrentEye(), std::sin(6.0f) * 5, std::cos(6.0f) * 5, 2, 1e-4f);
  EXPECT_NEAR(host.camera.RotatingAngle(), 7.0f - 2 * ENG_MATH_PI, 1e-5f);
  host.camera.SetRotatingAngle(2 * ENG_MATH_PI - 1.0f);
  host.camera.ChooseSetting(0);
  EXPECT_NEAR(host.camera.RotatingAngle(), 2 * ENG_MATH_PI, 1e-5f);  // exactly 2 pi stays
  // A negative speed runs below 0 without wrapping.
  s.rotating.speed = -0.01f;
  host.camera.SetRotatingAngle(0.5f);
  host.camera.ChooseSetting(0);
  EXPECT_NEAR(host.camera.RotatingAngle(), -0.5f, 1e-5f);
}

TEST_F(CameraTest, RandomSettingWaitsToSettleThenForItsInterval)
{
  srand(3);
  CameraSetting& s = Play(0);
  s.kind = CAMERA_RANDOM;
  s.random = {5.0f, 100.0f, 40, 1.29f};
  host.camera.targetEye[0] = host.camera.currentEye[0] = {0, -6, 2};
  host.camera.MoveTowardsTarget(0);  // settled
  host.time = 10;
  host.camera.ChooseSetting(0);  // settled: the clock of the interval starts
  EXPECT_DOUBLE_EQ(host.camera.lastRandomChange, 10.0);
  host.time = 14.9;
  host.camera.ChooseSetting(0);
  ExpectVector(host.camera.targetEye[0], 0, -6, 2);
  host.time = 15.0;
  host.camera.ChooseSetting(0);  // a new eye, looking at the table's centre
  const _Vector3d eye = host.camera.targetEye[0];
  EXPECT_FALSE(eye.x == 0 && eye.y == -6 && eye.z == 2);
  EXPECT_GT(eye.z, 0.1f * TABLE_HALF_LENGTH);
  ExpectVector(host.camera.targetLookAt[0], 0, 0, 0);
  // A mouse drag on a random setting draws a new eye at once.
  host.camera.targetEye[0] = host.camera.currentEye[0] = {0, -6, 2};
  host.camera.MoveByMouse(0, 0.1f, 0.1f);
  const _Vector3d dragged = host.camera.targetEye[0];
  EXPECT_FALSE(dragged.x == 0 && dragged.y == -6 && dragged.z == 2);
}

TEST_F(CameraTest, ScrollingOnTheSecondViewBecomesFixedInTheStoredSetting)
{
  Play(0).kind = CAMERA_SCROLLING;
  host.camera.ChooseSetting(1);
  EXPECT_TRUE(TestLogContains("Not done for camera 2"));
  EXPECT_EQ(Play(0).kind, CAMERA_FIXED);
  ExpectVector(*host.camera.GetCurrentEye(), 0, 3.254f, 1.333f);
}

TEST_F(CameraTest, BadFieldOfViewOrAspectIsRefused)
{
  host.camera.ChooseSetting(0);
  const float fov = device.fov, aspect = device.aspect;
  for (float bad : {0.0f, -5.0f, 180.0f})
  {
    host.camera.fieldOfView = bad;
    host.camera.SetPerspectiveFOV();
    EXPECT_EQ(device.fov, fov);
  }
  EXPECT_TRUE(TestLogContains("Bad field val: 180.000000"));
  for (float bad : {0.09f, 5.1f})
  {
    host.camera.SetPerspectiveAspect(bad);
    EXPECT_EQ(device.aspect, aspect);
  }
  EXPECT_TRUE(TestLogContains("Bad aspect val: 5.100000"));
  host.camera.SetPerspectiveAspect(5.0f);
  EXPECT_EQ(device.aspect, 5.0f);

  // A jump with a field of view of 0 snaps but does not run the choices.
  host.camera.fieldOfView = 0;
  host.camera.targetEye[0] = {4, 4, 4};
  host.camera.Update();
  EXPECT_TRUE(TestLogContains("Camera not ok."));
  ExpectVector(*host.camera.GetCurrentEye(), 4, 4, 4);
}

TEST_F(CameraTest, MouseEditsTheCurrentSettingByDragMode)
{
  CameraSetting& s = Play(0);
  const struct
  {
    int kind, mode;
    float* field;
    float perUnit;  // change for dx = 1 (or dy = 1 with a negative number here)
    bool byY;
  } cases[] = {
    {CAMERA_FIXED, 0, &s.fixed.eye[0], 2, false},       {CAMERA_FIXED, 1, &s.fixed.lookAt[2], 1, false},
    {CAMERA_FIXED, 2, &s.fixed.lookAt[1], 1, true},     {CAMERA_FIXED, 3, &s.fixed.eye[2], 2, true},
    {CAMERA_BEHIND_BAT, 0, &s.bat.distance, 1, false},  {CAMERA_BEHIND_BAT, 2, &s.bat.elevation, 1, false},
    {CAMERA_ROTATING, 0, &s.rotating.radius, 2, false}, {CAMERA_ROTATING, 3, &s.rotating.speed, 0.05f, false},
    {CAMERA_FROM_BEHIND_BALL, 3, &s.fromBehind.from[2], 1, true},
  };
  for (const auto& c : cases)
  {
    s.kind = c.kind;
    host.camera.dragMode[0] = uint8_t(c.mode);
    const float before = *c.field;
    host.camera.MoveByMouse(0, c.byY ? 0 : 1, c.byY ? 1 : 0);
    EXPECT_NEAR(*c.field - before, c.perUnit, 1e-5f) << c.kind << " " << c.mode;
  }
}

TEST_F(CameraTest, BehindTheBatLooksDownTheTableFromBehindTheOwnBat)
{
  Play(0).kind = CAMERA_BEHIND_BAT;
  Play(0).bat = {2.0f, 3.0f, -1.0f, 0.001f, 0, {0, 0, 0}, 33, 1.29f};
  host.match.objects[OBJECT_BAT_0].position = {0.5f, -1.8f, 0.2f};
  host.camera.ChooseSetting(0);
  ExpectVector(host.camera.targetLookAt[0], 0, 1.5f * TABLE_HALF_LENGTH, -0.925f);
  const _Vector3d eye = host.camera.targetEye[0];
  EXPECT_LT(eye.y, -1.8f);  // behind the bat, seen from the far end
  EXPECT_NEAR(eye.z, 1.0f, 1e-5f);
  EXPECT_NEAR(std::hypot(eye.x - 0.5f, eye.y + 1.8f), 3.0f, 1e-4f);
  // Outside the states that have bats the game's objects serve, and it is said.
  host.match.gameState = GAME_STATE_LOGO;
  host.camera.logoSetting = Play(0);
  host.camera.ChooseSetting(0);
  EXPECT_TRUE(TestLogContains("Unexpected game state 1"));
}
