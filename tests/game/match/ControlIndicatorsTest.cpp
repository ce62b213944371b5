// ControlIndicatorsTest.cpp - the aim guide's arrow from a human player's shot input: its vertices and
// colours without spin and bent by side spin, and when no guide is shown.
#include "ControlIndicators.h"
#include "MatchTestFixture.h"
#include "PlayerOptions.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
struct GuideFixture : MatchFixture
{
  ControlIndicators guide{&game};

  GuideFixture()
  {
    guide.SetOptions(GUIDE_BOTH, 1.0f, 0.5f, 0);
    game.vars.shotType[0] = 1;  // a fast shot: base speed 10.246015
    game.vars.shotInput[0] = EngVector{0.0f, 0.001f, 0.0f};
    game.vars.bounceCounter = 0;
  }
  // The arrow's length for the input above: (1.5 x 0.3 + 10.246015) x 0.15.
  static float Length() { return (1.5f * 0.001f * 300.0f + 10.246015f) * 0.15f; }
};

TEST_F(GuideFixture, WithoutSpinTheArrowIsStraightWideningAndGreen)
{
  ASSERT_TRUE(guide.UpdatePlayer(0, 0));
  const EngVector* v = guide.Vertices(0);
  const float length = Length();
  for (int o = 0; o <= 10; ++o)
  {
    const float y = 0.1f * length * float(o);
    const float s = 0.1f * (0.8f * y + 0.2f);
    EXPECT_NEAR(v[2 * o].x, s, 1e-5f) << o;
    EXPECT_NEAR(v[2 * o + 1].x, -s, 1e-5f) << o;
    EXPECT_NEAR(v[2 * o].y, y, 1e-5f) << o;
    EXPECT_NEAR(v[2 * o].z, 0.0f, 1e-6f) << o;
    const float* c = guide.Colour(0, 2 * o);
    EXPECT_NEAR(c[0], 0.05f * float(o), 1e-6f);
    EXPECT_NEAR(c[1], 0.1f * float(o), 1e-6f);
    EXPECT_NEAR(c[2], 0.05f * float(o), 1e-6f);
    EXPECT_NEAR(c[3], 0.5f * float(o) / 10.0f, 1e-6f);
  }
  EXPECT_NEAR(v[24].x, 0.0f, 1e-6f);
  EXPECT_NEAR(v[24].y, length + 0.1f, 1e-5f);
}

TEST_F(GuideFixture, SideSpinCurlsTheArrowAwayFromTheBatAndTopSpinTintsIt)
{
  game.vars.spinInput[0] = EngVector{1.0f, 0.0f, 1.0f};  // beyond the limits: full side and top spin
  ASSERT_TRUE(guide.UpdatePlayer(0, 0));
  const EngVector* v = guide.Vertices(0);
  const float length = Length();
  // The row at the bat does not move; the tip turns by pi / 5 about the bat and rises by the top spin.
  EXPECT_NEAR(v[0].x, 0.1f * 0.2f, 1e-6f);
  EXPECT_NEAR(v[0].y, 0.0f, 1e-6f);
  const float tip = length + 0.1f, k = tip / length, a = ENG_MATH_PI / 5.0f;
  EXPECT_NEAR(v[24].x, k * tip * std::sin(a), 1e-4f);
  EXPECT_NEAR(v[24].z, k * tip * std::cos(a) * std::sin(a), 1e-4f);
  // Full top spin: no red or green, blue at its plain value.
  const float* c = guide.Colour(0, 20);
  EXPECT_NEAR(c[0], 0.0f, 1e-6f);
  EXPECT_NEAR(c[1], 0.0f, 1e-6f);
  EXPECT_NEAR(c[2], 0.5f, 1e-6f);
}

TEST_F(GuideFixture, NoGuideAfterTheSecondBounceAtThePointsEndOrWithoutDirection)
{
  game.vars.bounceCounter = 2;
  EXPECT_FALSE(guide.UpdatePlayer(0, 0));
  game.vars.bounceCounter = 1;
  game.vars.pointEnd = 1;
  EXPECT_FALSE(guide.UpdatePlayer(0, 0));
  game.vars.pointEnd = 0;
  EXPECT_FALSE(guide.Compute(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0));
  guide.SetOptions(GUIDE_COMPUTER_ONLY, 1.0f, 0.5f, 0);
  EXPECT_FALSE(guide.UpdatePlayer(0, 0)) << "a human's guide in the computers-only mode";
  // A network match still works the local guide out for the peer.
  game.gameType = GAME_TYPE_NETWORK;
  guide.Render();
  ASSERT_TRUE(guide.HasSendCopy());
  EXPECT_NEAR(guide.SendCopy().length, Length(), 1e-5f);
}
}  // namespace

TEST(GuideOptions, AreThePlayersOwnAndDamagedValuesAreHeld)
{
  const GuideOptions fallback{GUIDE_HUMAN_ONLY, 1.5f, 0.3f, 0};
  EXPECT_EQ(GuideOptionsFromPlayer(nullptr, fallback).mode, GUIDE_HUMAN_ONLY) << "no player loaded";
  EXPECT_EQ(GuideOptionsFromPlayer(nullptr, fallback).lengthScale, 1.5f);

  const float nan = std::nanf("");
  const struct
  {
    int arrows;
    float length, transparency;
    int showOpponent;
    GuideOptions expected;
  } cases[] = {
    {GUIDE_OFF, 0.25f, 0.1f, 0, {GUIDE_OFF, 0.25f, 0.1f, 0}},
    {GUIDE_COMPUTER_ONLY, 2.0f, 1.0f, 1, {GUIDE_COMPUTER_ONLY, 2.0f, 1.0f, 1}},
    {GUIDE_BOTH, 1.2f, 0.6f, 9, {GUIDE_BOTH, 1.2f, 0.6f, 1}},
    // Damaged: an unknown mode is the default one; lengths and opacities are held to their ranges, a
    // value that is not a number takes the default.
    {4, 9.0f, 0.0f, 0, {GUIDE_BOTH, 2.0f, 0.1f, 0}},
    {255, -1.0f, 7.0f, 0, {GUIDE_BOTH, 0.25f, 1.0f, 0}},
    {GUIDE_HUMAN_ONLY, nan, nan, 1, {GUIDE_HUMAN_ONLY, 1.0f, 0.6f, 1}},
  };
  auto options = std::make_unique<PlayerOptions>();
  for (const auto& c : cases)
  {
    std::memset(options.get(), 0, sizeof(PlayerOptions));
    options->Settings.Arrows = EngUInt8(c.arrows);
    options->Settings.ArrowLength = c.length;
    options->Settings.ArrowTransparency = c.transparency;
    options->MpSettings.Option63 = EngUInt8(c.showOpponent);
    const GuideOptions got = GuideOptionsFromPlayer(options.get(), fallback);
    EXPECT_EQ(got.mode, c.expected.mode) << c.arrows;
    EXPECT_EQ(got.lengthScale, c.expected.lengthScale) << c.length;
    EXPECT_EQ(got.opacity, c.expected.opacity) << c.transparency;
    EXPECT_EQ(got.showOpponent, c.expected.showOpponent) << c.showOpponent;
  }
}

TEST_F(GuideFixture, TheLengthScaleAndOpacityShapeTheArrow)
{
  guide.SetOptions(GUIDE_BOTH, 2.0f, 1.0f, 0);
  ASSERT_TRUE(guide.UpdatePlayer(0, 0));
  EXPECT_NEAR(guide.Vertices(0)[24].y, 2.0f * Length() + 0.1f, 1e-5f);
  EXPECT_NEAR(guide.Colour(0, 20)[3], 1.0f, 1e-6f) << "the tip row is as opaque as the option";
  // Computer-only guides leave the human's out.
  guide.SetOptions(GUIDE_COMPUTER_ONLY, 1.0f, 1.0f, 0);
  EXPECT_FALSE(guide.UpdatePlayer(0, 0));
}
