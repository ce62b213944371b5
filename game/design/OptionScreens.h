// OptionScreens.h - the rules behind the option and equipment screens that do not need a window: the
// sensitivity sliders' value conversions, the redefinition of a control (reserved keys, one control per
// element), the texts the screens write, and which groups of controls the bat and table designers show.
// The screens (their controllers' slots) call these; the tests check them as tables.
#pragma once

#include <string>

// ---- Controls screen: sensitivities ------------------------------------------------------------------
// Each sensitivity slider runs from -1 to 1 with the stored default (1, or 6 for the move value) at 0.
enum class Sensitivity
{
  Overall,  // 0.1 .. 1 .. 4
  Move,     // the shot curve times 6 (the stored move value is six times larger)
  Shot,     // shot power and shot side: 0.25 .. 1 .. 4
};
float SensitivitySliderToValue(Sensitivity kind, float slider);
float SensitivityValueToSlider(Sensitivity kind, float value);
// "Default" at the middle, else the position times 100 as a whole number.
std::string SensitivitySliderText(float slider);

// ---- Controls screen: redefinition -------------------------------------------------------------------
// Keys a player may not take for a control (Backspace, Escape, Space, Insert, F1..F12, left Shift,
// left Control), by the keyboard's element code.
bool ControlsIsReservedKey(int element);
// What an element that arrived while redefining a control does.
enum class RedefineOutcome
{
  Mapped,        // mapped to the control (any other control of the device using it is unmapped)
  WrongKind,     // "Expecting %s, but got %s."
  ReservedKey,   // "This key is reserved"
};
// elements: the device's 26 mapped elements (-1 = none). The control was cleared when the redefinition
// began; on Mapped the element leaves every other control and goes to this one.
RedefineOutcome ControlsApplyRedefinition(int* elements, int control, int expectedKind, int gotKind, int element,
                                          bool keyboard);
// The kind's name in the prompts: "A BUTTON OR KEY", "AN AXIS CONTROL", "A POINT OF VIEW CONTROL"; "" else.
const char* ControlsKindName(int kind);
// The prompt of a redefinition: "PRESS %s", or for a button on a mouse or keyboard its own text.
std::string ControlsPromptText(int kind, bool mouse, bool keyboard);
// An axis's invert value from the two answers: 1 both, 2 moving only, 3 power and spin only, 0 none.
int ControlsInvertValue(bool whenMoving, bool forPowerAndSpin);
// A dead-zone entry in per cent: true with the fraction when 0..95.
bool ControlsDeadZoneFromPercent(int percent, float* fraction);

// Spin controls exist only in the professional control mode (3).
bool ControlsSpinControlsOn(int controlMode);

// ---- Options menu -------------------------------------------------------------------------------------
// The options menu's "Language" button opens the player screens' language choice and its flag is set up
// as theirs; the player screens install both (without them the button does nothing).
class MWinButton;
class MWinCollectionController;
using OptionsLanguageChooser = void (*)(MWinCollectionController* screen);
using OptionsLanguageFlagSetup = void (*)(MWinButton* flag);
void OptionsInstallLanguageChoice(OptionsLanguageChooser choose, OptionsLanguageFlagSetup setupFlag);

// ---- Graphics screen ----------------------------------------------------------------------------------
// The ball-trail slider's text: "Off" at 1 (or below), else the value minus 1 and a per-cent sign.
std::string GraphicsBallTrailText(int value);
// A stored ball trail below 1 opens as 51.
int GraphicsOpeningBallTrail(int stored);

// ---- Settings screen ----------------------------------------------------------------------------------
// The "GameLength" choice is "21", "11": choice 0 stores 21, 1 stores 11, and back.
int SettingsGameLengthFromChoice(int choice);
int SettingsChoiceFromGameLength(int points);
// The "GameLength" choice is offered only outside a match in progress and when the options were not
// opened from the league or tournament screens; the game speed only in the latter test.
bool SettingsOffersGameLength(bool matchInProgress, bool fromLeagueOrTournament);

// ---- Sound screen -------------------------------------------------------------------------------------
// A change of the volume slider plays the screen's test sound at the option's volume, unless the screen is
// filling its controls or the last test play was less than 0.15 s before now; true when it played.
bool SoundTestSoundPlayed(double now);

// ---- Serves screen --------------------------------------------------------------------------------------
// A stored shot type outside 1..3 is edited as 3.
int ServesEditedShotType(int stored);
// The top spin input of the demonstration serve (the z of a shot's spin input, as match play's, in the
// units of the physics' spin limits): half the slider's share of the top-spin limit (slider above 0) or of
// the back-spin limit (below 0); none without spin controls.
float ServesDemoTopSpin(float ySpin, bool spinControlsOn, float topSpinLimit, float backSpinLimit);
// The demonstration is served again when its flight has ended, or this many steps after its first bounce.
constexpr int SERVES_DEMO_STEPS_AFTER_BOUNCE = 100;

// ---- Table designer -------------------------------------------------------------------------------------
enum TableEditPart { TABLE_PART_TOP, TABLE_PART_SIDES, TABLE_PART_NET, TABLE_PART_STAND };
enum TableAspect { TABLE_ASPECT_COLOUR, TABLE_ASPECT_IMAGE, TABLE_ASPECT_GRADIENT, TABLE_ASPECT_LOGO, TABLE_ASPECT_LINES };
enum class TableGroup { None, Net, StandColour, StandImage, Colour, Image, Gradient, Logo, Lines };
// The group of controls shown for a part and aspect (None for an inactive set). For the stand an
// aspect above Image is set back to Image (through aspect when given).
TableGroup TablesGroupFor(bool active, int part, int* aspect);
// How many aspects the "Adjust" choice offers: 5 for the top and sides, 2 for the stand, 0 (hidden) for
// the net.
int TablesAspectCount(int part);
// The upper limit of the logo's height slider: 0.5 on the top, 1 elsewhere.
float TablesLogoHeightMax(int part);
// The design view's two camera distances for a part (false above the stand: keep them).
bool TablesCameraDistances(int part, float* near, float* far);
// Room setting from the random-room choice: 0 for random, else the room list position + 1.
int TablesRoomSetting(bool randomRoom, int roomIndex);

// ---- Bat designer ---------------------------------------------------------------------------------------
enum class BatGroup { None, Model, Colour, Image, Gradient, Logo };
// part: 0 model, 1..6 Face .. Base; adjust: 0 Colour, 1 Image, 2 Gradient, 3 Logo.
BatGroup BatsGroupFor(bool active, int part, int adjust);
// The part "CopyPart" copies onto the edited part (-1: the button is disabled): Face onto Sides, the
// handle front onto the handle sides and onto the base.
int BatsCopyPartSource(int part);
// The camera of the bat designer, from the bat (whose handle points down when it is not turned): with
// the base edited and the bat turned less than 45 degrees either way it looks up at the handle's end
// from below (0.3 in front, 0.5 down); otherwise from 0.6 in front and 0.1 up.
void BatsCameraFor(int part, float rotation, float* offsetY, float* height);

// Which of a group's conditional controls show, from the type choices (shared by both designers).
struct DesignImageRules
{
  bool texture, file, strength;  // texture list, file label and browse, strength and transparent part
};
DesignImageRules DesignImageControls(int type);
// Gradient colours: the first colour and strength unless "Off", the second from type 2 ("B") on.
void DesignGradientControls(int type, bool* colour1AndStrength, bool* colour2);
