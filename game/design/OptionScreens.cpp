// OptionScreens.cpp - the window-free rules of the option and equipment screens.
#include "OptionScreens.h"

#include "Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- Sensitivities ---------------------------------------------------------------------------------------
namespace
{
// The low end of each curve below the default 1 (the curves rise to 4 above it).
float LowEnd(Sensitivity kind) { return kind == Sensitivity::Overall ? 0.1f : 0.25f; }
// Applied last on the way to a stored value and divided out first on the way back, so both
// conversions share one curve. The move value therefore runs 1.5 .. 6 .. 24.
float Scale(Sensitivity kind) { return kind == Sensitivity::Move ? 6.0f : 1.0f; }
}  // namespace

// Two straight lines that meet at slider 0, value 1. For Shot, -0.5 gives 0.5 * 0.75 + 0.25 =
// 0.625 and 0.5 gives 2.5; for Move the same positions give 3.75 and 15.
float SensitivitySliderToValue(Sensitivity kind, float slider)
{
  // Without the clamp a Shot slider of -2 would come out as -0.5, a negative sensitivity.
  slider = std::clamp(slider, -1.0f, 1.0f);
  const float low = LowEnd(kind);
  float value = 1.0f;
  if (slider < 0)
    value = (slider + 1.0f) * (1.0f - low) + low;
  else if (slider > 0)
    value = slider * 3.0f + 1.0f;
  return value * Scale(kind);
}

float SensitivityValueToSlider(Sensitivity kind, float value)
{
  // The comparisons with 1 below are in curve units, so the factor has to go first: a stored move
  // value of 6 becomes 1 and lands on the middle.
  value /= Scale(kind);
  const float low = LowEnd(kind);
  float slider = 0.0f;
  if (value < 1.0f)
    slider = (value - low) / (1.0f - low) - 1.0f;
  else if (value > 1.0f)
    slider = (value - 1.0f) / 3.0f;
  // A damaged file may hold anything: the slider stays within its range.
  return std::isfinite(slider) ? std::clamp(slider, -1.0f, 1.0f) : 0.0f;
}

std::string SensitivitySliderText(float slider)
{
  // Rounding comes before the test for the middle, so 0.004 still reads "Default" although its
  // value is slightly above 1.
  const int percent = int(std::lround(slider * 100.0f));
  return percent == 0 ? "Default" : std::to_string(percent);
}

// ---- Redefinition ----------------------------------------------------------------------------------------
bool ControlsIsReservedKey(int element)
{
  static const int kReserved[] = {8, 27, 32, 45, 160, 162};
  if (element >= 112 && element <= 123)  // F1 .. F12
    return true;
  return std::find(std::begin(kReserved), std::end(kReserved), element) != std::end(kReserved);
}

// Both refusals return before the table is touched, so a refused element leaves the mapping as it
// was. The control must be a valid index into elements; it is not checked here.
RedefineOutcome ControlsApplyRedefinition(int* elements, int control, int expectedKind, int gotKind, int element,
                                          bool keyboard)
{
  if (gotKind != expectedKind)
    return RedefineOutcome::WrongKind;
  // Element numbers mean keys only on a keyboard; on another device 8 is an ordinary element.
  if (keyboard && ControlsIsReservedKey(element))
    return RedefineOutcome::ReservedKey;
  // Clearing has to precede the assignment, or the loop would wipe the new mapping too.
  for (int i = 0; i < INPUT_NUM_ACTIONS; ++i)
    if (elements[i] == element)
      elements[i] = -1;
  elements[control] = element;
  return RedefineOutcome::Mapped;
}

const char* ControlsKindName(int kind)
{
  // Indexed by kind - 1, so the order must follow the input kinds.
  static const char* const kNames[] = {"A BUTTON OR KEY", "AN AXIS CONTROL", "A POINT OF VIEW CONTROL"};
  return kind >= INPUT_KIND_BUTTON && kind <= INPUT_KIND_HAT ? kNames[kind - 1] : "";
}

std::string ControlsPromptText(int kind, bool mouse, bool keyboard)
{
  if (kind == INPUT_KIND_BUTTON)
    return mouse ? "PRESS A MOUSE BUTTON" : keyboard ? "PRESS A KEY" : "PRESS A BUTTON";
  return std::string("PRESS ") + ControlsKindName(kind);
}

int ControlsInvertValue(bool whenMoving, bool forPowerAndSpin)
{
  // The values are codes, not bit flags: 1 means both answers, so they cannot be combined or
  // tested bit by bit.
  if (whenMoving)
    return forPowerAndSpin ? 1 : 2;
  return forPowerAndSpin ? 3 : 0;
}

bool ControlsDeadZoneFromPercent(int percent, float* fraction)
{
  // On refusal the fraction is left unwritten, so the caller's earlier value stands.
  if (percent < 0 || percent > 95)
    return false;
  *fraction = float(percent) / 100.0f;
  return true;
}

bool ControlsSpinControlsOn(int controlMode) { return controlMode == 3; }

// ---- Graphics, settings, serves --------------------------------------------------------------------------
std::string GraphicsBallTrailText(int value)
{
  if (value <= 1)
    return "Off";
  return std::to_string(value - 1) + "%";
}

// 51 reads "50%" on the slider. A stored 1 is kept, as it is the "Off" position.
int GraphicsOpeningBallTrail(int stored) { return stored < 1 ? 51 : stored; }

int SettingsGameLengthFromChoice(int choice) { return choice == 1 ? 11 : 21; }
// Any length other than 11 shows as the 21 choice.
int SettingsChoiceFromGameLength(int points) { return points == 11 ? 1 : 0; }
bool SettingsOffersGameLength(bool matchInProgress, bool fromLeagueOrTournament)
{
  return !matchInProgress && !fromLeagueOrTournament;
}

int ServesEditedShotType(int stored) { return stored >= 1 && stored <= 3 ? stored : 3; }

float ServesDemoTopSpin(float ySpin, bool spinControlsOn, float topSpinLimit, float backSpinLimit)
{
  if (!spinControlsOn)
    return 0.0f;
  // The sign comes from the slider, so both limits are positive sizes: -0.5 with a back-spin limit
  // of 80 gives -20.
  return ySpin * (ySpin >= 0.0f ? topSpinLimit : backSpinLimit) * 0.5f;
}

// ---- Table designer --------------------------------------------------------------------------------------
TableGroup TablesGroupFor(bool active, int part, int* aspect)
{
  if (!active)
    return TableGroup::None;
  if (part == TABLE_PART_NET)
    return TableGroup::Net;
  if (part == TABLE_PART_STAND)
  {
    // Written back so that the caller's aspect agrees with the group shown.
    if (*aspect > TABLE_ASPECT_IMAGE)
      *aspect = TABLE_ASPECT_IMAGE;
    return *aspect == TABLE_ASPECT_COLOUR ? TableGroup::StandColour : TableGroup::StandImage;
  }
  // In the order of TableAspect, which indexes it directly.
  static const TableGroup kRegion[] = {TableGroup::Colour, TableGroup::Image, TableGroup::Gradient, TableGroup::Logo,
                                       TableGroup::Lines};
  return *aspect >= 0 && *aspect <= TABLE_ASPECT_LINES ? kRegion[*aspect] : TableGroup::Colour;
}

int TablesAspectCount(int part)
{
  static const int kCounts[] = {5, 5, 0, 2};
  return part >= 0 && part <= TABLE_PART_STAND ? kCounts[part] : 5;
}

float TablesLogoHeightMax(int part) { return part == TABLE_PART_TOP ? 0.5f : 1.0f; }

bool TablesCameraDistances(int part, float* near, float* far)
{
  static const float kDistances[][2] = {{2.0f, 4.5f}, {0.5f, 4.0f}, {0.8f, 3.0f}, {2.0f, 4.5f}};
  if (part < 0 || part > TABLE_PART_STAND)
    return false;
  *near = kDistances[part][0];
  *far = kDistances[part][1];
  return true;
}

// 0 is taken by random, so the first room in the list is stored as 1.
int TablesRoomSetting(bool randomRoom, int roomIndex) { return randomRoom ? 0 : roomIndex + 1; }

// ---- Bat designer ----------------------------------------------------------------------------------------
BatGroup BatsGroupFor(bool active, int part, int adjust)
{
  if (!active)
    return BatGroup::None;
  if (part == 0)
    return BatGroup::Model;
  static const BatGroup kGroups[] = {BatGroup::Colour, BatGroup::Image, BatGroup::Gradient, BatGroup::Logo};
  return adjust >= 0 && adjust <= 3 ? kGroups[adjust] : BatGroup::Colour;
}

int BatsCopyPartSource(int part)
{
  // Parts: 1 Face, 2 Sides, 3 HFront, 4 HSides, 5 Join, 6 Base.
  switch (part)
  {
    case 2: return 1;
    case 4: return 3;
    case 6: return 3;
    default: return -1;
  }
}

void BatsCameraFor(int part, float rotation, float* offsetY, float* height)
{
  // Rotation is in radians and expected within 0 .. 2 pi; the limits are pi/4 and 7 pi/4. So 6.0
  // counts as a small turn back, while an unwrapped -1 would wrongly pass the first test.
  const bool fromBelow = part == 6 && (rotation < 0.7854f || rotation > 5.4978f);
  *offsetY = fromBelow ? -0.3f : -0.6f;
  *height = fromBelow ? -0.5f : 0.1f;
}

DesignImageRules DesignImageControls(int type) { return {type == 2, type == 1, type != 0}; }

void DesignGradientControls(int type, bool* colour1AndStrength, bool* colour2)
{
  *colour1AndStrength = type != 0;
  *colour2 = type >= 2;
}
