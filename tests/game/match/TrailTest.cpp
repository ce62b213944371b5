// TrailTest.cpp - the trail's points a tick by game speed, its accelerating fade, the fade-out after the
// first bounce, the setting that switches it off, and the points the table hides.
#include "EngMain.h"
#include "MatchTestFixture.h"
#include "PlayerOptions.h"
#include "Trail.h"

#include <cstring>
#include <memory>

namespace
{
struct TrailFixture : MatchFixture
{
  Trail trail{&game, TRAIL_CAPACITY};

  TrailFixture()
  {
    EngMainFrameTime = 1.0f / 60.0f;
    trail.SetSetting(101);
    game.objects[OBJECT_BALL].position = {0.0f, -1.0f, 0.3f};
    game.objects[OBJECT_BALL].velocity = {0.0f, 14.0f, 0.0f};  // full strength
  }

  // The ball moves 0.1 along y and the trail ticks.
  void Fly(int ticks)
  {
    for (int i = 0; i < ticks; ++i)
    {
      game.objects[OBJECT_BALL].position.y += 0.1f;
      trail.Tick();
    }
  }
};

TEST_F(TrailFixture, PointsATickFollowTheGameSpeedAndLieAlongTheFlight)
{
  const struct
  {
    int option, perTick;
    float fadeRate;
  } speeds[] = {{0, 1, 1.5f}, {3, 2, 2.0f}, {7, 4, 3.0f}, {9, 6, 4.0f}};
  for (const auto& s : speeds)
  {
    trail.SetSpeedOption(s.option);
    trail.NewGameSpeedSet(1.0f);
    EXPECT_EQ(trail.PointsPerTick(), s.perTick) << s.option;
    EXPECT_EQ(trail.FadeRate(), s.fadeRate) << s.option;
    trail.Start();
    Fly(1);  // the first tick only takes the ball's place
    EXPECT_EQ(trail.Used(), 0);
    Fly(3);
    EXPECT_EQ(trail.Used(), 3 * s.perTick) << s.option;
    // The last tick's points run back from the ball towards where it was, evenly.
    const float ball = game.objects[OBJECT_BALL].position.y;
    for (int i = 0; i < s.perTick; ++i)
      EXPECT_NEAR(trail.Point(2 * s.perTick + i).position.y, ball - 0.1f * float(i) / float(s.perTick), 1e-5f);
  }
  // The instant replay's slow motion: one point more, half the fade (at least 1).
  trail.SetSpeedOption(9);
  trail.NewGameSpeedSet(0.5f);
  EXPECT_EQ(trail.PointsPerTick(), 3 + 1);  // speed 4.5 rounds to 5
  EXPECT_FLOAT_EQ(trail.FadeRate(), 1.4f);
}

TEST_F(TrailFixture, PointsFadeFasterEveryTickUntilTheTrailStops)
{
  trail.SetSpeedOption(0);  // one point a tick, fade rate 1.5
  trail.NewGameSpeedSet(1.0f);
  trail.Start();
  Fly(2);
  const float strength = 0.12f;
  // The first point: full strength, then one fade step of the grown fade.
  const float fade = EngMainFrameTime * 0.02f + 0.0002f * 1.5f * game.tickTime;
  EXPECT_NEAR(trail.Point(0).alpha, strength - fade * 1.5f, 1e-7f);
  // Each tick takes more than the one before.
  float previous = trail.Point(0).alpha, lost = 0.0f;
  for (int i = 0; i < 20; ++i)
  {
    Fly(1);
    const float now = trail.Point(0).alpha;
    EXPECT_GT(previous - now, lost) << i;
    lost = previous - now;
    previous = now;
  }
  // Once every record is used and faded, the trail stops by itself.
  int ticks = 0;
  while (trail.IsActive() && ticks < 100000)
  {
    Fly(1);
    ++ticks;
  }
  EXPECT_FALSE(trail.IsActive());
  EXPECT_EQ(trail.Used(), TRAIL_CAPACITY);
  EXPECT_EQ(trail.FirstLive(), TRAIL_CAPACITY);
}

TEST_F(TrailFixture, AfterTheFirstBounceNewPointsFadeOutOver300Frames)
{
  // A serve across the table that bounces.
  Shoot(MakeBall({0.0f, -1.2f, 0.3f}, {0.0f, 4.0f, 0.5f}), BALL_PATH_RALLY, 0);
  const int bounce = Header().bounceFrame[0];
  ASSERT_GT(bounce, 0);
  trail.SetSpeedOption(0);
  trail.NewGameSpeedSet(1.0f);
  trail.Start();
  Fly(1);
  play.bpi = bounce + 150;
  Fly(1);
  // Half way through the fade-out a new point starts at half its strength (then one fade step).
  const TrailPoint& p = trail.Point(0);
  EXPECT_NEAR(p.remaining - p.alpha, 0.12f * 0.5f, 1e-6f);
  play.bpi = bounce + 300;
  Fly(1);
  EXPECT_EQ(trail.Used(), 1) << "no point once the fade-out is over";
}

TEST_F(TrailFixture, OffSettingNeverStartsAndNoRecordsMeanNoTrail)
{
  for (int setting : {1, 0})
  {
    trail.SetSetting(setting);
    trail.Start();
    EXPECT_FALSE(trail.IsActive()) << setting;
  }
  Trail none{&game, 0};
  none.SetSetting(101);
  none.Start();
  none.Tick();
  EXPECT_FALSE(none.IsActive());
}

TEST_F(TrailFixture, ThePlayersSettingScalesThePointsAndDamagedValuesAreHeld)
{
  auto options = std::make_unique<PlayerOptions>();
  std::memset(options.get(), 0, sizeof(PlayerOptions));
  const struct
  {
    int stored, setting;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {51, 51}, {101, 101}, {102, 101}, {255, 101}};
  for (const auto& c : cases)
  {
    options->BallTrail = EngUInt8(c.stored);
    EXPECT_EQ(TrailSettingFromOptions(options.get(), 7), c.setting) << c.stored;
  }
  EXPECT_EQ(TrailSettingFromOptions(nullptr, 7), 7) << "no player loaded";

  // A point's strength is the setting's share of 101 (the fade after it takes the same from both).
  trail.SetSpeedOption(0);
  trail.NewGameSpeedSet(1.0f);
  float first[2] = {};
  int i = 0;
  for (int setting : {101, 51})
  {
    trail.SetSetting(setting);
    trail.Start();
    Fly(2);
    ASSERT_EQ(trail.Used(), 1);
    first[i++] = trail.Point(0).remaining;
  }
  EXPECT_NEAR(first[0] - first[1], 0.12f * 50.0f / 101.0f, 1e-6f);
}

TEST(TrailHiding, TheTableHidesPointsBelowItsTopFromAbove)
{
  const EngVector above = {0.0f, -3.0f, 2.0f};
  EXPECT_TRUE(Trail::PointHiddenByTable({0.0f, 0.0f, -0.1f}, above));
  EXPECT_FALSE(Trail::PointHiddenByTable({0.0f, 0.0f, 0.1f}, above)) << "over the table";
  EXPECT_FALSE(Trail::PointHiddenByTable({1.5f, 0.0f, -0.1f}, {1.5f, 0.0f, 2.0f})) << "beside the table";
}
}  // namespace

// Drawn on a real device: the frame along a flight differs with the trail from the same frame without.
#include "../../Engine/Graphics/GraphicsTestWindow.h"
#include "MatchServices.h"

namespace
{
TEST(TrailDrawing, AFlightLeavesAVisibleTrail)
{
  if (!GraphicsTestWindow::Open())
    GTEST_SKIP() << "no display";
  MatchContext game;
  Play play{&game};
  game.play = &play;
  EngMainFrameTime = 1.0f / 60.0f;
  Trail trail{&game, TRAIL_CAPACITY};
  trail.SetSetting(101);
  ASSERT_TRUE(trail.CreateGraphics());
  // A ball flying across in front of the default camera, at full speed.
  Object& ball = game.objects[OBJECT_BALL];
  ball.position = {-0.8f, -1.0f, 0.3f};
  ball.velocity = {14.0f, 0.0f, 0.0f};
  trail.Start();
  for (int i = 0; i < 16; ++i)
  {
    ball.position.x += 0.1f;
    trail.Tick();
  }
  ASSERT_GT(trail.Used(), 0);

  EngDevice* device = GraphicsTestWindow::Device();
  EngVector eye, target;
  MatchServicesOf(&game)->scene->GetCameraView(0, &eye, &target);
  auto draw = [&](bool withTrail) {
    EXPECT_TRUE(device->BeginRendering());
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    device->SetViewMatrixLookAt(&eye, &target);
    if (withTrail)
      trail.Render();
    device->EndRendering();
    return GraphicsTestWindow::Frame();
  };
  const std::vector<unsigned char> with = draw(true);
  // Kept in the build folder for a look.
  device->SaveScreenCaptureToFile((std::string(ZORVIK_BUILD_DIR) + "/TrailDrawing.png").c_str(), ENG_IMAGE_PNG, true);
  const std::vector<unsigned char> without = draw(false);
  int changed = 0;
  for (size_t i = 0; i < with.size(); i += 4)
    changed += with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2];
  EXPECT_GT(changed, 50) << "pixels the trail changed";
  trail.DestroyGraphics();
  // The game's own window tests open windows of their own.
  GraphicsTestWindow::Close();
}
}  // namespace
