// OptionScreensTest.cpp - the rules of the option and equipment screens: slider conversions, control
// redefinition, texts and the designers' groups.
#include "MatchRecords.h"
#include "OptionScreens.h"

#include "DesignServices.h"
#include "Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Each kind has a middle value at slider 0 and a straight line on either side of it, with a
// different slope. For Overall the ends are 0.1 and 4: slider -0.5 gives 1 - 0.5 * 0.9 = 0.55, and
// 0.5 gives 1 + 0.5 * 3 = 2.5. For Move, 0.25 gives 6 + 0.25 * 18 = 10.5.
TEST(OptionScreens, SensitivitySlidersConvertBothWays)
{
  struct Case
  {
    Sensitivity kind;
    float slider, value;
  };
  const Case cases[] = {
      {Sensitivity::Overall, 0.0f, 1.0f},  {Sensitivity::Overall, -1.0f, 0.1f}, {Sensitivity::Overall, -0.5f, 0.55f},
      {Sensitivity::Overall, 1.0f, 4.0f},  {Sensitivity::Overall, 0.5f, 2.5f},  {Sensitivity::Shot, 0.0f, 1.0f},
      {Sensitivity::Shot, -1.0f, 0.25f},   {Sensitivity::Shot, -0.5f, 0.625f},  {Sensitivity::Shot, 1.0f, 4.0f},
      {Sensitivity::Move, 0.0f, 6.0f},     {Sensitivity::Move, -1.0f, 1.5f},    {Sensitivity::Move, 1.0f, 24.0f},
      {Sensitivity::Move, 0.25f, 10.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " slider " << c.slider);
    // Both directions are checked from the same row, so a change to one conversion without the
    // other fails here.
    EXPECT_NEAR(SensitivitySliderToValue(c.kind, c.slider), c.value, 1e-5f);
    EXPECT_NEAR(SensitivityValueToSlider(c.kind, c.value), c.slider, 1e-5f);
  }
  // A damaged controller file's value still gives a slider inside its range.
  EXPECT_EQ(SensitivityValueToSlider(Sensitivity::Overall, 100.0f), 1.0f);
  EXPECT_EQ(SensitivityValueToSlider(Sensitivity::Shot, -3.0f), -1.0f);
  // NaN compares false with everything, so limiting to the range by comparisons alone may let it
  // through; it has to end at the middle, 0.
  EXPECT_EQ(SensitivityValueToSlider(Sensitivity::Overall, std::nanf("")), 0.0f);

  EXPECT_EQ(SensitivitySliderText(0.0f), "Default");
  // The text is the slider in whole percent, and 0.001 is only a tenth of one percent, so it still
  // counts as the default.
  EXPECT_EQ(SensitivitySliderText(0.001f), "Default");
  EXPECT_EQ(SensitivitySliderText(-0.5f), "-50");
  EXPECT_EQ(SensitivitySliderText(1.0f), "100");
}

// The array holds one element per action, with -1 for an unmapped one. A redefinition either
// changes it and answers Mapped, or gives the reason for refusal and leaves it alone.
TEST(OptionScreens, RedefinitionRefusesReservedKeysAndMovesATakenElement)
{
  for (int key : {8, 27, 32, 45, 112, 117, 123, 160, 162})
    EXPECT_TRUE(ControlsIsReservedKey(key)) << key;
  // Several of these lie right beside reserved keys: 111 and 124 next to 112 and 123, and 161 and
  // 163 next to 160 and 162. A reserved range drawn too wide is caught here.
  for (int key : {-1, 0, 13, 65, 111, 124, 161, 163})
    EXPECT_FALSE(ControlsIsReservedKey(key)) << key;

  int elements[INPUT_NUM_ACTIONS];
  // The array is uninitialised until this fill, and leftover values could look like elements
  // already taken.
  std::fill(std::begin(elements), std::end(elements), -1);

  // Escape on a keyboard is refused and the control stays unmapped; on a gamepad element 27 is just a
  // button.
  EXPECT_EQ(ControlsApplyRedefinition(elements, INPUT_ACTION_SHOT_LOB, INPUT_KIND_BUTTON, INPUT_KIND_BUTTON, 27, true),
            RedefineOutcome::ReservedKey);
  EXPECT_EQ(elements[INPUT_ACTION_SHOT_LOB], -1);
  EXPECT_EQ(ControlsApplyRedefinition(elements, INPUT_ACTION_SHOT_LOB, INPUT_KIND_BUTTON, INPUT_KIND_BUTTON, 27, false),
            RedefineOutcome::Mapped);
  EXPECT_EQ(elements[INPUT_ACTION_SHOT_LOB], 27);

  // A second control taking the same element unmaps the first.
  std::fill(std::begin(elements), std::end(elements), -1);
  ASSERT_EQ(ControlsApplyRedefinition(elements, INPUT_ACTION_SHOT_LOB, INPUT_KIND_BUTTON, INPUT_KIND_BUTTON, 65, true),
            RedefineOutcome::Mapped);
  ASSERT_EQ(ControlsApplyRedefinition(elements, INPUT_ACTION_SHOT_FAST, INPUT_KIND_BUTTON, INPUT_KIND_BUTTON, 65, true),
            RedefineOutcome::Mapped);
  EXPECT_EQ(elements[INPUT_ACTION_SHOT_LOB], -1);
  EXPECT_EQ(elements[INPUT_ACTION_SHOT_FAST], 65);
  // An element belongs to at most one action. Taking 65 for the second shot must clear the first,
  // so exactly one entry holds it.
  EXPECT_EQ(std::count(std::begin(elements), std::end(elements), 65), 1);

  // The wrong kind of element leaves everything as it was.
  EXPECT_EQ(ControlsApplyRedefinition(elements, INPUT_ACTION_MOVE_X, INPUT_KIND_AXIS, INPUT_KIND_BUTTON, 65, false),
            RedefineOutcome::WrongKind);
  // Element 65 is in use by this action when the axis request is refused. The kind has to be
  // checked before the old owner is unmapped, or a failed attempt would cost the player this
  // mapping.
  EXPECT_EQ(elements[INPUT_ACTION_SHOT_FAST], 65);
  EXPECT_EQ(elements[INPUT_ACTION_MOVE_X], -1);

  EXPECT_EQ(ControlsPromptText(INPUT_KIND_BUTTON, true, false), "PRESS A MOUSE BUTTON");
  EXPECT_EQ(ControlsPromptText(INPUT_KIND_BUTTON, false, true), "PRESS A KEY");
  // With neither device flag set, the wording falls back to a plain button.
  EXPECT_EQ(ControlsPromptText(INPUT_KIND_BUTTON, false, false), "PRESS A BUTTON");
  EXPECT_EQ(ControlsPromptText(INPUT_KIND_AXIS, false, false), "PRESS AN AXIS CONTROL");
  EXPECT_EQ(ControlsPromptText(INPUT_KIND_HAT, false, false), "PRESS A POINT OF VIEW CONTROL");
  // An unknown kind gives an empty string and not null, which EXPECT_STREQ tells apart.
  EXPECT_STREQ(ControlsKindName(0), "");
  EXPECT_STREQ(ControlsKindName(4), "");
}

// A dead zone is accepted from 0 to 95 percent, both ends included, and is handed back as a
// fraction, 95 becoming 0.95.
TEST(OptionScreens, DeadZoneAndInvertAnswers)
{
  // No accepted percentage produces -1, so finding it unchanged shows that a refused answer writes
  // nothing.
  float fraction = -1;
  EXPECT_FALSE(ControlsDeadZoneFromPercent(96, &fraction));
  EXPECT_FALSE(ControlsDeadZoneFromPercent(-1, &fraction));
  EXPECT_EQ(fraction, -1);
  ASSERT_TRUE(ControlsDeadZoneFromPercent(95, &fraction));
  EXPECT_FLOAT_EQ(fraction, 0.95f);
  ASSERT_TRUE(ControlsDeadZoneFromPercent(0, &fraction));
  EXPECT_EQ(fraction, 0.0f);

  EXPECT_EQ(ControlsInvertValue(true, true), 1);
  // The order of the arguments matters: swapping them turns 2 into 3. The four codes are not a
  // plain combination of two bits, since both flags together give 1.
  EXPECT_EQ(ControlsInvertValue(true, false), 2);
  EXPECT_EQ(ControlsInvertValue(false, true), 3);
  EXPECT_EQ(ControlsInvertValue(false, false), 0);
}

TEST(OptionScreens, OptionTextsAndStoredValues)
{
  // Stored trails are the percentage plus one, so 2 is "1%" and 101 is "100%". Both 0 and 1 read
  // "Off".
  EXPECT_EQ(GraphicsBallTrailText(1), "Off");
  EXPECT_EQ(GraphicsBallTrailText(0), "Off");
  EXPECT_EQ(GraphicsBallTrailText(2), "1%");
  EXPECT_EQ(GraphicsBallTrailText(51), "50%");
  EXPECT_EQ(GraphicsBallTrailText(101), "100%");
  // Only a stored 0 is replaced, by the 50% position. A stored 1 is kept, so a trail switched off
  // stays off when the screen is opened again.
  EXPECT_EQ(GraphicsOpeningBallTrail(0), 51);
  EXPECT_EQ(GraphicsOpeningBallTrail(1), 1);

  EXPECT_EQ(SettingsGameLengthFromChoice(0), 21);
  EXPECT_EQ(SettingsGameLengthFromChoice(1), 11);
  // The two directions must mirror each other, or the screen would open on a length other than the
  // stored one.
  EXPECT_EQ(SettingsChoiceFromGameLength(21), 0);
  EXPECT_EQ(SettingsChoiceFromGameLength(11), 1);
  EXPECT_TRUE(SettingsOffersGameLength(false, false));
  EXPECT_FALSE(SettingsOffersGameLength(true, false));  // a paused match
  EXPECT_FALSE(SettingsOffersGameLength(false, true));

  // The edited type picks a serve record, so values outside the valid types fall back to 3 instead
  // of being used as an index.
  for (int stored : {0, 4, 255})
    EXPECT_EQ(ServesEditedShotType(stored), 3) << stored;
  EXPECT_EQ(ServesEditedShotType(1), 1);
}

// The demonstration serve's top spin: half the slider's share of the physics' top-spin limit (above 0) or
// back-spin limit (below 0), as a shot's spin input; none without spin controls whatever the slider.
TEST(OptionScreens, ServeDemonstrationSpinIsHalfTheSlidersShareOfTheSpinLimitOfItsSign)
{
  // The expected spins are worked out from the default physics limits, so the table stays right if
  // those limits are changed.
  const PhysicsSettings physics;
  struct Case
  {
    float slider;
    bool spinControls;
    float topSpin;
  };
  const Case cases[] = {
    {1.0f, true, 0.5f * physics.shotInputLimitYPositive},
    {-1.0f, true, -0.5f * physics.shotInputLimitYNegative},
    {0.5f, true, 0.25f * physics.shotInputLimitYPositive},
    {0.0f, true, 0.0f},
    {1.0f, false, 0.0f},
    {-0.6f, false, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ServesDemoTopSpin(c.slider, c.spinControls, physics.shotInputLimitYPositive,
                                      physics.shotInputLimitYNegative),
                    c.topSpin)
      << c.slider << " " << c.spinControls;
  // Different limits for the two signs are each used on their side.
  EXPECT_FLOAT_EQ(ServesDemoTopSpin(1.0f, true, 0.08f, 0.02f), 0.04f);
  // Limits are given as positive numbers and the slider brings the sign: -1 * 0.5 * 0.02 = -0.01.
  EXPECT_FLOAT_EQ(ServesDemoTopSpin(-1.0f, true, 0.08f, 0.02f), -0.01f);
}

// The aspect goes in and may come back changed. The stand offers only colour and image, so a
// gradient or lines aspect carried over from another part becomes image. The net shows its own
// group whatever the aspect and leaves it untouched, and an inactive designer shows none.
TEST(OptionScreens, TableDesignerShowsTheGroupOfPartAndAspect)
{
  struct Case
  {
    bool active;
    int part, aspect;
    TableGroup group;
    int aspectAfter;
  };
  const Case cases[] = {
      {false, TABLE_PART_TOP, TABLE_ASPECT_LOGO, TableGroup::None, TABLE_ASPECT_LOGO},
      {true, TABLE_PART_TOP, TABLE_ASPECT_COLOUR, TableGroup::Colour, TABLE_ASPECT_COLOUR},
      {true, TABLE_PART_SIDES, TABLE_ASPECT_LINES, TableGroup::Lines, TABLE_ASPECT_LINES},
      {true, TABLE_PART_TOP, TABLE_ASPECT_GRADIENT, TableGroup::Gradient, TABLE_ASPECT_GRADIENT},
      {true, TABLE_PART_NET, TABLE_ASPECT_LOGO, TableGroup::Net, TABLE_ASPECT_LOGO},
      {true, TABLE_PART_STAND, TABLE_ASPECT_GRADIENT, TableGroup::StandImage, TABLE_ASPECT_IMAGE},
      {true, TABLE_PART_STAND, TABLE_ASPECT_LINES, TableGroup::StandImage, TABLE_ASPECT_IMAGE},
      {true, TABLE_PART_STAND, TABLE_ASPECT_COLOUR, TableGroup::StandColour, TABLE_ASPECT_COLOUR},
  };
  for (const Case& c : cases)
  {
    // Passed by pointer and possibly rewritten, so the call works on a copy of the constant row.
    int aspect = c.aspect;
    EXPECT_EQ(TablesGroupFor(c.active, c.part, &aspect), c.group) << c.part << "/" << c.aspect;
    EXPECT_EQ(aspect, c.aspectAfter);
  }
  EXPECT_EQ(TablesAspectCount(TABLE_PART_NET), 0);
  EXPECT_EQ(TablesAspectCount(TABLE_PART_STAND), 2);
  EXPECT_EQ(TablesAspectCount(TABLE_PART_SIDES), 5);
  EXPECT_EQ(TablesLogoHeightMax(TABLE_PART_TOP), 0.5f);
  EXPECT_EQ(TablesLogoHeightMax(TABLE_PART_SIDES), 1.0f);

  float near = 0, far = 0;
  ASSERT_TRUE(TablesCameraDistances(TABLE_PART_SIDES, &near, &far));
  EXPECT_EQ(near, 0.5f);
  EXPECT_EQ(far, 4.0f);
  EXPECT_FALSE(TablesCameraDistances(4, &near, &far));
  // A part without camera distances answers false and leaves both outputs as the earlier call set
  // them.
  EXPECT_EQ(near, 0.5f);  // kept

  // With the flag set the answer is 0, whatever the room. Otherwise it is the room plus one, 3
  // becoming 4, so that room 0 is not confused with that 0.
  EXPECT_EQ(TablesRoomSetting(true, 3), 0);
  EXPECT_EQ(TablesRoomSetting(false, 3), 4);
}

TEST(OptionScreens, DesignersConditionalControls)
{
  struct ImageCase
  {
    int type;
    bool texture, file, strength;
  };
  for (const ImageCase& c : {ImageCase{0, false, false, false}, ImageCase{1, false, true, true},
                             ImageCase{2, true, false, true}})
  {
    // The file and texture controls exclude each other, and the strength is offered as soon as
    // there is an image of either type.
    const DesignImageRules rules = DesignImageControls(c.type);
    EXPECT_EQ(rules.texture, c.texture) << c.type;
    EXPECT_EQ(rules.file, c.file) << c.type;
    EXPECT_EQ(rules.strength, c.strength) << c.type;
  }
  bool first = true, second = true;
  // Type 0 needs neither control, type 1 the first alone, and type 10 both.
  DesignGradientControls(0, &first, &second);
  EXPECT_FALSE(first || second);
  DesignGradientControls(1, &first, &second);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  DesignGradientControls(10, &first, &second);
  EXPECT_TRUE(first && second);

  // Being inactive takes precedence over part and aspect.
  EXPECT_EQ(BatsGroupFor(false, 1, 0), BatGroup::None);
  EXPECT_EQ(BatsGroupFor(true, 0, 3), BatGroup::Model);  // the model ignores "Adjust"
  EXPECT_EQ(BatsGroupFor(true, 1, 3), BatGroup::Logo);
  EXPECT_EQ(BatsGroupFor(true, 6, 2), BatGroup::Gradient);

  // The answer is the part to copy from, or -1 when there is none. Parts 4 and 6 both copy from 3,
  // so the source is not simply the part before.
  EXPECT_EQ(BatsCopyPartSource(1), -1);  // Face: disabled
  EXPECT_EQ(BatsCopyPartSource(2), 1);
  EXPECT_EQ(BatsCopyPartSource(4), 3);
  EXPECT_EQ(BatsCopyPartSource(6), 3);
  EXPECT_EQ(BatsCopyPartSource(5), -1);

  // The camera: from below the handle's end only for the base of a bat turned less than 45 degrees.
  struct CameraCase
  {
    int part;
    float rotation, offsetY, height;
  };
  // Rotations are in radians, where 45 degrees is about 0.785: 0.5 is inside and 0.8 just outside.
  // The angle wraps, so 6.0 also counts as near, being only about 0.28 short of a full turn. Parts
  // other than 6 keep the usual camera even at rotation 0.
  for (const CameraCase& c : {CameraCase{6, 0.5f, -0.3f, -0.5f}, CameraCase{6, 6.0f, -0.3f, -0.5f},
                              CameraCase{6, 0.8f, -0.6f, 0.1f}, CameraCase{6, 3.0f, -0.6f, 0.1f},
                              CameraCase{1, 0.0f, -0.6f, 0.1f}, CameraCase{0, 0.0f, -0.6f, 0.1f}})
  {
    // Reset for each case, so that values left by the previous one cannot satisfy the checks.
    float offsetY = 0, height = 0;
    BatsCameraFor(c.part, c.rotation, &offsetY, &height);
    EXPECT_EQ(offsetY, c.offsetY) << c.part << " " << c.rotation;
    EXPECT_EQ(height, c.height) << c.part << " " << c.rotation;
  }
}

TEST(OptionScreens, VolumeChangesPlayTheTestSoundAtMostEveryFifteenHundredths)
{
  PlayerOptions options{};
  Design().options[0] = &options;
  struct Step
  {
    double time;
    bool played;
  };
  // A slider dragged continuously: a change within 0.15 s of the last play is quiet.
  const Step steps[] = {{100.0, true}, {100.05, false}, {100.14, false}, {100.16, true}, {100.2, false}, {101, true}};
  // The steps must run in this order, because each answer depends on the last play. The wait
  // counts from the last sound heard, not the last change: 100.16 plays because it is 0.16 s after
  // 100.0, although only 0.02 s after the quiet change at 100.14. It then starts a new wait, which
  // silences 100.2.
  for (const Step& s : steps)
    EXPECT_EQ(SoundTestSoundPlayed(s.time), s.played) << s.time;
  // Clearing the pointer also keeps it from outliving the local record. Time 200 is long past the
  // last play at 101, so the silence comes from the missing player and not from the interval.
  Design().options[0] = nullptr;
  EXPECT_FALSE(SoundTestSoundPlayed(200)) << "no player: nothing to play";
}
