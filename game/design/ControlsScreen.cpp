// ControlsScreen.cpp - the controls screen 'CTRL' (ControlsScreen.h).
//
//   1. Tables and shared helpers
//   2. Player and match-play queries
//   3. Starting, selecting a controller, refreshing
//   4. Redefinition
//   5. Dead zone and invert
//   6. Buttons and Back
#include "ControlsScreen.h"

#include "CommonCC.h"
#include "DesignScene.h"
#include "DesignServices.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinHorzScrollbar.h"
#include "MatchServices.h"
#include "OptionScreens.h"
#include "PlayerOptions.h"
#include "MenuScreens.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Tables and shared helpers
// ================================================================================================

namespace
{
using W = ControlsW;

// The mapping button of each of the 26 controls, in control order.
constexpr W kMapping[INPUT_NUM_ACTIONS] = {
  W::MoveLeftRight, W::MoveUpDown,   W::MovePov,     W::MoveLeft,     W::MoveRight,       W::MoveUp,
  W::MoveDown,      W::PowerLeftRight, W::PowerUpDown, W::PowerPov,   W::PowerLeft,       W::PowerRight,
  W::PowerUp,       W::PowerDown,    W::SpinSide,    W::SpinTopBack,  W::SpinPov,         W::SpinLeft,
  W::SpinRight,     W::SpinTop,      W::SpinBack,    W::Lob,          W::Fast,            W::Smash,
  W::PauseGame,     W::ReplayLastShot,
};

// The axes with their dead-zone and invert buttons.
struct AxisRow
{
  // Index into elements, invert and deadZone of a device's entry, and into kMapping.
  int control;
  W deadZone, invert;
};
constexpr AxisRow kAxes[] = {
  {INPUT_ACTION_MOVE_X, W::MoveLeftRightDeadZone, W::MoveLeftRightInvert},
  {INPUT_ACTION_MOVE_Y, W::MoveUpDownDeadZone, W::MoveUpDownInvert},
  {INPUT_ACTION_POWER_X, W::PowerLeftRightDeadZone, W::PowerLeftRightInvert},
  {INPUT_ACTION_POWER_Y, W::PowerUpDownDeadZone, W::PowerUpDownInvert},
  {INPUT_ACTION_SPIN_X, W::SpinSideDeadZone, W::SpinSideInvert},
  {INPUT_ACTION_SPIN_Y, W::SpinTopBackDeadZone, W::SpinTopBackInvert},
};

// The sensitivity sliders: the setting each edits and its curve. The spin sliders show their value but
// change nothing.
struct SliderRow
{
  W slider;
  // Index into the entry's settings array: 0 is the overall factor, 1 to 5 the individual ones.
  int setting;
  Sensitivity kind;
  // When false, StoreSensitivity still refreshes the slider's text but leaves the stored setting
  // untouched.
  bool writes;
};
constexpr SliderRow kSliders[] = {
  {W::OverallSensitivity, 0, Sensitivity::Overall, true},  {W::MoveSensitivity, 1, Sensitivity::Move, true},
  {W::ShotPowerSensitivity, 2, Sensitivity::Shot, true},   {W::ShotSideSensitivity, 3, Sensitivity::Shot, true},
  {W::SpinYSensitivity, 4, Sensitivity::Shot, false},      {W::SpinXSensitivity, 5, Sensitivity::Shot, false},
};

// The seven controls of the power and of the spin sections.
bool IsPowerControl(int c) { return c >= INPUT_ACTION_POWER_X && c < INPUT_ACTION_SPIN_X; }
// Both tests rely on the controls being numbered in kMapping's order: power takes 7 to 13, spin 14
// to 20, and Lob at 21 ends the range.
bool IsSpinControl(int c) { return c >= INPUT_ACTION_SPIN_X && c < INPUT_ACTION_SHOT_LOB; }

const char* Text(const char* token, const char* english) { return EngLanguagesGetStringOrDefault(token, english); }

// The player and the title choice are shared by the whole screen, not held per object; SetUser
// sets them before the screen starts and BackCB puts the player back to 0.
int g_player = 0;
bool g_nameInTitle = false;
Input* g_input = nullptr;
void (*g_waitHook)(int, void*) = nullptr;
void* g_waitHookUser = nullptr;

// The input set by UseInput wins; otherwise the game behind the menus supplies it. Without a game
// the result can be null, so callers test it before use.
Input* TheInput()
{
  if (g_input)
    return g_input;
  return SceneBehind().GameInput();
}

// One poll of a device: the keyboard hands out one key a call, so its queue is emptied (until the
// waiting flag drops, when one is given); other devices hand out all their changes at once.
void PollDevice(int device, const bool* waiting)
{
  if (EngInputGetDeviceType(device) != ENG_INPUT_DEVICE_KEYBOARD)
  {
    EngInputPollDevice(device, ENG_INPUT_ELEMENT_ANY);
    return;
  }
  // The ring size caps the loop, so a queue that keeps filling cannot hold it forever. The flag is
  // read again before each poll: once the callback accepts a key and clears it, the remaining keys
  // stay queued.
  for (int i = 0; i < ENG_INPUT_KEY_RING_SIZE && (!waiting || *waiting); ++i)
    if (!EngInputPollDevice(device, ENG_INPUT_ELEMENT_ANY))
      break;
}

// The setting numbers count the overall factor as 0, while Input::Sensitivity starts at the first
// individual one, hence the minus 1: Move is setting 1 here and 0 there. With no input the result
// is the default setting times the default overall factor.
float SensitivityOf(int player, int setting)
{
  if (const Input* input = TheInput())
    return input->Sensitivity(player, setting - 1);
  return INPUT_DEFAULT_SETTINGS[setting] * INPUT_DEFAULT_SETTINGS[0];
}
}  // namespace

// ================================================================================================
// 2. Player and match-play queries
// ================================================================================================

ControlsCC::ControlsCC(MWinScreens* screens) : ControlsCollectionController(screens) {}
ControlsCC::~ControlsCC() = default;

void ControlsCC::SetUser(int player, bool nameInTitle)
{
  if (player != 0 && player != 1)
  {
    // An invalid number is logged and replaced by player 1's index, so g_player can index the two
    // play tables without further checks.
    DebugError(ENG_FN, "Invalid num");
    player = 0;
  }
  g_player = player;
  g_nameInTitle = nameInTitle;
}

int ControlsCC::GetUser() { return g_player; }

bool ControlsCC::AreSpinControlsOn(int player)
{
  if (player != 0 && player != 1)
    return false;
  // Null options count as spin controls off.
  const PlayerOptions* o = DesignGetOptions(player);
  return o && ControlsSpinControlsOn(o->ModeSettings.ControlMode);
}

float ControlsCC::GetMoveSensitivity(int player) { return SensitivityOf(player, 1); }
float ControlsCC::GetShotPowerSensitivity(int player) { return SensitivityOf(player, 2); }
float ControlsCC::GetShotSideSensitivity(int player) { return SensitivityOf(player, 3); }
float ControlsCC::GetSpinYSensitivity(int player) { return SensitivityOf(player, 4); }
float ControlsCC::GetSpinXSensitivity(int player) { return SensitivityOf(player, 5); }

void ControlsCC::ShowMouseWarning(MWin* mwin)
{
  char mouse = 0, pad = 0, spare = 0, trackpad = 0;
  Input* input = TheInput();
  // Without an input the four flags stay 0, and the mouse text is shown rather than the trackpad
  // one.
  if (input)
    input->GetActiveControllerKinds(&mouse, &pad, &spare, &trackpad);
  if (!mwin)
    return;
  mwin->PopupMessage(Text("Common_Warning", "Warning"),
                     trackpad ? Text("Controls_TrackpadMsg", "A trackpad may make the bat hard to control.")
                              : Text("Controls_AlternativeMouseControlMsg",
                                     "The mouse moves the bat; hold a mouse button to play a shot."));
}

void ControlsCC::UseInput(Input* input) { g_input = input; }

void ControlsCC::SetRedefineWaitHook(void (*hook)(int, void*), void* user)
{
  g_waitHook = hook;
  g_waitHookUser = user;
}

// Null when there is no input. The pointer leads into the live Input, so edits made through it
// take effect at once, before BackCB stores and saves them.
InputPlayTable* ControlsCC::Table() const
{
  Input* input = TheInput();
  return input ? &input->play[g_player] : nullptr;
}

// The cap is the bound for every walk over the table's devices here, however many devices the
// engine reports.
int ControlsCC::NumDevices() const { return std::min(EngInputGetNumDevices(), INPUT_MAX_DEVICES); }

// The entry of the selected controller, or null when there is no input, no device, or a stored
// index beyond the devices now present, as after one was unplugged. A non-null result also means
// Table() is non-null, which later code relies on.
InputPlayEntry* ControlsCC::Current() const
{
  InputPlayTable* t = Table();
  if (!t || NumDevices() == 0 || t->activeDevice < 0 || t->activeDevice >= NumDevices())
    return nullptr;
  return &t->devices[t->activeDevice];
}

bool ControlsCC::IsKeyboard() const
{
  const InputPlayTable* t = Table();
  return t && EngInputGetDeviceType(t->activeDevice) == ENG_INPUT_DEVICE_KEYBOARD;
}

bool ControlsCC::IsMouse() const
{
  const InputPlayTable* t = Table();
  return t && EngInputGetDeviceType(t->activeDevice) == ENG_INPUT_DEVICE_MOUSE;
}

// Reverse lookup through kMapping, giving -1 for null and for a button that maps no control;
// ButtonsCallback uses this to tell mapping buttons from the rest.
int ControlsCC::ControlOf(const MWinButton* button) const
{
  if (!button)
    return -1;
  for (int c = 0; c < INPUT_NUM_ACTIONS; ++c)
    if (Get(kMapping[c]) == button)
      return c;
  return -1;
}

MWinButton* ControlsCC::MappingButton(int control) const
{
  return control >= 0 && control < INPUT_NUM_ACTIONS ? Get(kMapping[control]) : nullptr;
}

void ControlsCC::Message(const char* title, const char* text)
{
  if (MWin* mwin = GetMWin())
  {
    if (title)
      mwin->PopupMessage(title, text);
    else
      mwin->PopupMessageNoTitle(text);
  }
}

// ================================================================================================
// 3. Starting, selecting a controller, refreshing
// ================================================================================================

void ControlsCC::StartingCB(void*)
{
  // Runs when the screen opens and again after a reset, so each step must work on widgets that
  // were already set up.
  MenuScreens* manager = MenuScreensOf(this);
  if (CommonCC* common = manager ? manager->GetCommonCC() : nullptr)
  {
    common->SetupMenuButtonsAndTitle(Text("ConfigureControls", "Configure Controls"), 0, 0);
    common->AddBackButton(nullptr, CommonCC::ValueCallback([](void* self) { static_cast<ControlsCC*>(self)->BackCB(); }),
                          this);
  }
  waiting = false;
  if (MWinButton* spin = Get(W::SpinControls))
  {
    const bool on = AreSpinControlsOn(g_player);
    spin->SetText(EngLanguagesGetStringOrDefault("off_on_block", on ? 1 : 0, on ? "On" : "Off"));
  }
  if (MWinButton* popup = Get(W::RedefinePopup))
  {
    popup->Disable();
    popup->Hide();
  }
  // These four become two-way choices in which selection 0 is No and 1 is Yes; the tests for
  // ChoiceGetSel() == 1 further down depend on that order.
  for (W w : {W::Multiple, W::Active, W::SepPower, W::SepSpin})
    if (MWinButton* b = Get(w))
      b->ChoiceSetStringsLanguageToken(2, "no_yes_block");

  InputPlayTable* t = Table();
  if (!t)
    return;  // no game (no controller configuration): the screen shows its layout only
  const int n = NumDevices();
  // The saved index may name a device that is no longer attached. With two devices an index of 2
  // falls back to 0.
  if (t->activeDevice < 0 || t->activeDevice >= n)
    t->activeDevice = 0;
  if (MWinButton* multiple = Get(W::Multiple))
  {
    // With fewer than two devices there is nothing to combine, so the setting is forced off, not
    // merely hidden; otherwise an old Yes would keep the several-controllers behaviour with no way
    // to switch it off.
    if (n < 2)
    {
      t->controlsSetting = 0;
      multiple->ChoiceSetSelNoCallback(0);
      multiple->Hide();
      // From two devices on, the button is tied straight to controlsSetting, which is why its
      // branch in ButtonsCallback reads that field and not the widget.
      ShowIf(Get(W::MultipleText), false);
    }
    else
      multiple->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&t->controlsSetting), 0);
  }
  // Runs after both the index and controlsSetting have been corrected, since it decides from the
  // two which device is used.
  EnsureOneActive();
  MWinButton* list = Get(W::Controller);
  if (n == 0)
  {
    if (list)
    {
      const char* none[] = {"No Controllers Found"};
      list->ListSetStrings(1, none);
      list->Hide();
    }
    ShowIf(Get(W::Active), false);
    ShowIf(Get(W::ActiveText), false);
  }
  else if (list)
  {
    std::vector<const char*> names;
    for (int d = 0; d < n; ++d)
      names.push_back(EngInputGetDeviceName(d));
    list->ListSetStrings(n, names.data());
    // The list is tied to activeDevice, so by the time ButtonsCallback handles a choice, Current()
    // already gives the new controller's entry.
    list->ListRegisterIntVariable(&t->activeDevice);
  }
  // Remembered so that BackCB can tell whether the player picked another controller.
  openedController = t->activeDevice;
  // Must come before UpdateButtons: this fills "Active" from the stored byte, and UpdateButtons
  // copies the widget back into that byte. In the reverse order the widget's old selection would
  // overwrite the stored one.
  SelectController();
  ShowIf(Get(W::Active), n > 0 && t->controlsSetting);
  ShowIf(Get(W::ActiveText), n > 0 && t->controlsSetting);
  UpdateButtons();
  WriteTitle();
}

// With several controllers allowed the used bytes are the player's own choice and stay as they
// are. Otherwise only the selected device is marked: with three devices and index 1 they become 0,
// 1, 0.
void ControlsCC::EnsureOneActive()
{
  InputPlayTable* t = Table();
  if (!t || t->controlsSetting)
    return;
  for (int d = 0; d < NumDevices(); ++d)
    t->devices[d].used = EngUInt8(d == t->activeDevice ? 1 : 0);
}

void ControlsCC::SelectController()
{
  InputPlayEntry* e = Current();
  if (!e)
    return;
  // With one controller allowed the chosen one becomes the active one before "Active" shows its byte:
  // shown the other way round, "Active" read No, and the refresh that follows stored that No, hid every
  // mapping and left the chosen keyboard without keys.
  EnsureOneActive();
  if (MWinButton* active = Get(W::Active))
    active->ChoiceSetSelNoCallback(e->used ? 1 : 0);
  // Changes the widgets' contents but not which of them are visible; callers follow with
  // UpdateButtons for that.
  WriteTitle();
  WriteMappingTexts();
  FillSensitivities();
}

// Works in two passes. The first places the sliders with StoreSensitivity blocked, the second
// calls it for each row to write the texts, which also puts the slider's position back into the
// settings that are editable.
void ControlsCC::FillSensitivities()
{
  InputPlayEntry* e = Current();
  if (!e)
    return;
  // Moving a slider from code may call back into StoreSensitivity. The flag stops that, so a value
  // is not stored from a slider that is still being set up.
  fillingSliders = true;
  for (const SliderRow& s : kSliders)
    if (MWinHorzScrollbar* slider = Get<MWinHorzScrollbar>(s.slider))
    {
      slider->SetRangeFloat(-1.0f, 1.0f, 0, 0);
      slider->SetPosFloat(SensitivityValueToSlider(s.kind, e->settings[s.setting]), 0);
    }
  fillingSliders = false;
  for (int i = 0; i < int(std::size(kSliders)); ++i)
    StoreSensitivity(i);
}

// Turns the slider's position into the stored value through the row's curve and shows it as text.
// The index must be a valid row of kSliders; both callers take it from a loop over that table.
void ControlsCC::StoreSensitivity(int index)
{
  InputPlayEntry* e = Current();
  const SliderRow& s = kSliders[index];
  MWinHorzScrollbar* slider = Get<MWinHorzScrollbar>(s.slider);
  if (!e || !slider || fillingSliders)
    return;
  const float position = slider->GetPosFloat();
  if (s.writes)
    e->settings[s.setting] = SensitivitySliderToValue(s.kind, position);
  slider->SetText(SensitivitySliderText(position).c_str());
}

void ControlsCC::WriteMappingTexts()
{
  const InputPlayTable* t = Table();
  const InputPlayEntry* e = Current();
  for (int c = 0; c < INPUT_NUM_ACTIONS; ++c)
  {
    MWinButton* b = MappingButton(c);
    if (!b)
      continue;
    // An element of -1 means unmapped and gives an empty text. The entry is tested first, and
    // since it exists only when the table does, the table can be used here without its own test.
    const char* name = e && e->elements[c] >= 0 ? EngInputGetElementName(t->activeDevice, e->elements[c]) : "";
    std::string text = name;
    // Escape and Space always pause and replay: the keyboard's own keys for them, shown but not
    // changeable; on other devices the mapped element is a second way.
    if (e && (c == INPUT_ACTION_ESCAPE || c == INPUT_ACTION_SPACE))
    {
      const char* fixed = c == INPUT_ACTION_ESCAPE ? "Escape" : "Space";
      // With a pad button named "Start" mapped to pause the text is "Escape or Start"; with
      // nothing mapped, or on the keyboard, it is just "Escape".
      text = name[0] && !IsKeyboard() ? std::string(fixed) + " or " + name : fixed;
    }
    b->SetText(text.c_str());
  }
}

void ControlsCC::WriteTitle()
{
  MWinButton* title = Get(W::ControllerTitle);
  const InputPlayTable* t = Table();
  if (!title || !t)
    return;
  char player[128] = "";
  // The name is fetched only when the title shows it; otherwise the buffer stays empty and is not
  // printed.
  if (g_nameInTitle)
    if (Input* input = TheInput())
      MatchServicesOf(input->game)->options->GetUserName(char(g_player), player, int(sizeof player));
  const int n = NumDevices();
  bool anyPad = false;
  int active = 0, lastActive = -1;
  for (int d = 0; d < n; ++d)
  {
    anyPad = anyPad || EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER;
    // Counts the devices in use and keeps the last one, which is the one to name when the count
    // turns out to be 1.
    if (t->devices[d].used)
      ++active, lastActive = d;
  }
  // Any attached gamepad is mentioned beside a device that is not one itself: with a keyboard
  // selected and a pad plugged in, the title ends in the keyboard's name and " (and Gamepad)".
  auto suffix = [&](int device) {
    return anyPad && EngInputGetDeviceType(device) != ENG_INPUT_DEVICE_CONTROLLER ? " (and Gamepad)" : "";
  };
  char text[256];
  if (n == 0)
  {
    if (g_nameInTitle)
      snprintf(text, sizeof text, "Active Controller(s) for %s", player);
    else
      snprintf(text, sizeof text, "Active Controller");
  }
  else if (n == 1 || !t->controlsSetting)
  {
    // With one device, or only one allowed, the selected device is named whatever the used bytes
    // say; the count matters only in the branches below.
    const char* name = EngInputGetDeviceName(t->activeDevice);
    if (g_nameInTitle)
      snprintf(text, sizeof text, "Active Controller for %s: %s%s", player, name, suffix(t->activeDevice));
    else
      snprintf(text, sizeof text, "Active Controller: %s%s", name, suffix(t->activeDevice));
  }
  else if (active >= 2)
  {
    if (g_nameInTitle)
      snprintf(text, sizeof text, "Active Controller(s) for %s: More than one", player);
    else
      snprintf(text, sizeof text, "Active Controller(s): More than one");
  }
  else if (active == 1)
  {
    const char* name = EngInputGetDeviceName(lastActive);
    if (g_nameInTitle)
      snprintf(text, sizeof text, "Active Controller(s) for %s: %s%s", player, name, suffix(lastActive));
    else
      snprintf(text, sizeof text, "Active Controller(s): %s%s", name, suffix(lastActive));
  }
  else if (g_nameInTitle)
    snprintf(text, sizeof text, "Active Controller(s) for %s: None", player);
  else
    snprintf(text, sizeof text, "Active Controller(s): None");
  title->SetText(text);
}

// Makes the screen match the selected entry: which mappings, dead zones and inverts are visible,
// and the title. It is not a pure refresh, because it first takes the used byte from the "Active"
// widget, so that widget must be correct before the call.
void ControlsCC::UpdateButtons()
{
  InputPlayEntry* e = Current();
  if (!e)
    return;
  if (MWinButton* active = Get(W::Active))
    e->used = EngUInt8(active->ChoiceGetSel() == 1 ? 1 : 0);
  if (MWinButton* b = Get(W::SepPower))
    b->ChoiceSetSelNoCallback(e->option1 ? 1 : 0);
  if (MWinButton* b = Get(W::SepSpin))
    b->ChoiceSetSelNoCallback(e->option2 ? 1 : 0);

  // An unused controller shows none of its mappings, nor the two extra-controls choices.
  const bool on = e->used != 0;
  const bool keyboard = IsKeyboard(), mouse = IsMouse();
  const bool spin = AreSpinControlsOn(g_player);
  // Finds the dead-zone and invert buttons of an axis control; null for a control without them.
  auto axisRow = [](int c) -> const AxisRow* {
    for (const AxisRow& a : kAxes)
      if (a.control == c)
        return &a;
    return nullptr;
  };
  for (int c = 0; c < INPUT_NUM_ACTIONS; ++c)
  {
    const int kind = TheInput() ? TheInput()->actionKinds[c] : INPUT_KIND_BUTTON;
    bool show = on;
    // Hides the move pad and the four separate move directions while a mouse is selected; the two
    // move axes stay.
    if (mouse && (c == INPUT_ACTION_MOVE_PAD || (c >= INPUT_ACTION_MOVE_LEFT && c < INPUT_ACTION_POWER_X)))
      show = false;
    // Pause and replay on the keyboard stay visible but disabled, so their fixed keys can be read
    // and not redefined. The exception below keeps them visible whatever kind they have.
    const bool fixedKey = keyboard && (c == INPUT_ACTION_ESCAPE || c == INPUT_ACTION_SPACE);
    // A keyboard has only keys, so the axis and hat controls are left out and the button ones
    // remain.
    if (keyboard && kind != INPUT_KIND_BUTTON && !fixedKey)
      show = false;
    EnableIf(MappingButton(c), !fixedKey);
    if (IsPowerControl(c) && !e->option1)
      show = false;
    // Spin needs both the player's control mode and this device's own choice; the power section
    // above depends on the device's choice alone.
    if (IsSpinControl(c) && (!spin || !e->option2))
      show = false;
    ShowIf(MappingButton(c), show);
    if (const AxisRow* a = axisRow(c))
    {
      // Both settings belong to a mapped element, so they disappear with the mapping, and also
      // when the mapping itself is hidden.
      const bool settings = show && e->elements[c] >= 0;
      ShowIf(Get(a->deadZone), settings);
      ShowIf(Get(a->invert), settings);
      // Any non-zero invert value shows the button bright; 0 leaves it faint.
      if (MWinButton* invert = Get(a->invert))
        invert->SetTextAlpha(e->invert[c] ? 0.702f : 0.3f);
    }
  }
  ShowIf(Get(W::SepPower), on);
  ShowIf(Get(W::SepSpin), on && spin);
  ShowIf(Get(W::SpinControlsInfo), on && spin);
  ShowIf(Get(W::ChangeCameraKeys), false);
  for (W w : {W::TrackpadInfo, W::Permissions})
    if (MWinButton* b = Get(w))
      b->Disable();
  WriteTitle();
}

// ================================================================================================
// 4. Redefinition
// ================================================================================================

void ControlsCC::RedefineElementCB(int device, int element, const _EngInputEvent* event, void* data)
{
  // Called by the engine for each change of the device while MappingCB waits. The first change
  // that passes the filters is recorded, and clearing the waiting flag ends the loop there and
  // makes further events fall out at the next test.
  auto* self = static_cast<ControlsCC*>(data);
  const InputPlayTable* t = self ? self->Table() : nullptr;
  if (!self || !t || !self->waiting || !event)
    return;
  if (device != t->activeDevice)
  {
    DebugError(ENG_FN, "Unexpected device %d", device);
    return;
  }
  const _EngInputDevice* d = EngInputGetDevice(device);
  if (!d || element < 0 || element >= d->numElements)
    return;
  const _EngInputElement& e = d->elements[element];
  const int kind = e.elementType;
  // Stray axis movement is ignored while a button or hat is wanted. The reverse is let through: a
  // button pressed when an axis is wanted is recorded, so that MappingCB can report the wrong
  // kind.
  if (kind == ENG_INPUT_ELEMENT_AXIS && self->expectedKind != INPUT_KIND_AXIS)
    return;
  // An absolute axis rests near a position and jitters, so it counts only beyond 1500 either way:
  // 1500 is ignored, -1501 is taken. A relative axis has no resting position to filter, so any
  // change of it counts.
  if (kind == ENG_INPUT_ELEMENT_AXIS && e.axisKind == ENG_INPUT_AXIS_ABSOLUTE && std::fabs(event->value) <= 1500.0f)
    return;
  // A release (of the key or button that opened the redefinition, say) is not a choice.
  if ((kind == ENG_INPUT_ELEMENT_BUTTON || kind == ENG_INPUT_ELEMENT_POV) && !event->pressed)
    return;
  self->gotElement = element;
  self->gotKind = kind;
  self->waiting = false;
}

// Redefines one control and does not return until that is over: it hooks the device, shows the
// prompt, polls until RedefineElementCB records an element or about two seconds pass, undoes its
// changes to device and menus, then applies the result.
void ControlsCC::MappingCB(int control)
{
  Input* input = TheInput();
  InputPlayTable* t = Table();
  InputPlayEntry* e = Current();
  if (!input || !t || !e || control < 0 || control >= INPUT_NUM_ACTIONS)
    return;
  const int kind = input->actionKinds[control];
  if (kind < INPUT_KIND_BUTTON || kind > INPUT_KIND_HAT)
  {
    DebugError(ENG_FN, "Unknown element type");
    return;
  }
  const int device = t->activeDevice;
  // Remembered so that a device already in use stays acquired afterwards and one acquired here is
  // released again.
  const bool wasAcquired = EngInputIsDeviceAcquired(device, 0) != 0;
  EngInputSetDeviceDataCallback(device, &ControlsCC::RedefineElementCB, this);
  if (!wasAcquired && !EngInputAcquireDevice(device))
  {
    // The callback was set before the acquire, so a failed acquire has to remove it, or the device
    // would keep pointing at this screen.
    EngInputSetDeviceDataCallback(device, nullptr, nullptr);
    return;
  }
  MWin* mwin = GetMWin();
  // From here to AllowInput(1) the menus take no input, so the key being chosen does not also work
  // the screen. Nothing in between may return early, or the menus would stay locked.
  if (mwin)
    mwin->AllowInput(0);

  expectedKind = kind;
  // Set last of all before the prompt matters: until it is true the callback discards events. The
  // -1 below is what tells a timeout from a choice afterwards.
  waiting = true;
  gotElement = -1;
  gotKind = 0;
  // Clears the old mapping before the wait, so when no element arrives in time the control stays
  // unmapped.
  e->elements[control] = -1;
  if (MWinButton* b = MappingButton(control))
    b->SetText("");
  MWinButton* popup = Get(W::RedefinePopup);
  if (popup)
  {
    popup->SetDimension(100.0f, 150.0f, 440.0f, 180.0f);
    popup->SetText(ControlsPromptText(kind, IsMouse(), IsKeyboard()).c_str());
    popup->Enable();
    popup->Show();
  }
  // Frames are rendered by hand only with a match and a main window. They put the prompt on screen
  // before the blocking loop starts, and the second set removes it afterwards.
  const bool drawing = SceneBehind().Match() && EngMainGetMainWindow();  // a game runs
  for (int i = 0; drawing && i < 4; ++i)
    EngMiscRenderFrameNow(1, 0, 0);
  // Twenty steps of 0.1 seconds give the player about two seconds; an accepted element ends the
  // loop sooner.
  for (int step = 0; step < 20 && waiting; ++step)
  {
    EngMiscSleepAndProcessMessages(0.1);
    if (g_waitHook)
      g_waitHook(step, g_waitHookUser);
    PollDevice(device, &waiting);
  }
  waiting = false;
  if (popup)
  {
    popup->Disable();
    popup->Hide();
  }
  for (int i = 0; drawing && i < 4; ++i)
    EngMiscRenderFrameNow(1, 0, 0);
  // Removed before the drain below, so the leftover events reach no callback of this screen.
  EngInputSetDeviceDataCallback(device, nullptr, nullptr);
  // What the device still reports (the key going up) is drained, not taken by the menus.
  for (int i = 0; i < 25; ++i)
  {
    // Twenty-five rounds of 0.01 seconds, about a quarter of a second. The null flag makes each
    // round empty the keyboard's queue rather than stop at an accepted key.
    EngMiscSleepAndProcessMessages(0.01);
    PollDevice(device, nullptr);
  }
  if (!wasAcquired)
    EngInputUnacquireDevice(device, 1);
  if (mwin)
    mwin->AllowInput(1);
  if (EngControllers* menus = MatchServicesOf(input->game)->input->MenuControllers())
    menus->RescanControllers();

  // Still -1 after a timeout, in which case there is nothing to apply or report.
  if (gotElement >= 0)
  {
    switch (ControlsApplyRedefinition(e->elements, control, expectedKind, gotKind, gotElement, IsKeyboard()))
    {
    case RedefineOutcome::WrongKind:
    {
      char text[160];
      snprintf(text, sizeof text, "Expecting %s, but got %s.", ControlsKindName(expectedKind), ControlsKindName(gotKind));
      Message("WRONG CONTROL TYPE", text);
      break;
    }
    case RedefineOutcome::ReservedKey:
      Message(nullptr, "This key is reserved");
      break;
    case RedefineOutcome::Mapped:
      // Only a successful mapping marks the player's controls as changed; the two refused outcomes
      // just show a message.
      if (PlayerOptions* o = DesignGetOptions(g_player))
        o->ModeSettings.ControlsChanged = 1;
      break;
    }
  }
  // Runs for every outcome, because the text was blanked and the dead-zone and invert buttons
  // depend on whether the control has an element now.
  WriteMappingTexts();
  UpdateButtons();
}

// ================================================================================================
// 5. Dead zone and invert
// ================================================================================================

bool ControlsCC::CheckAxisControl(int control, int* element, int* controlType)
{
  // Shared gate of the dead-zone and invert buttons. On success it gives the mapped element and
  // its control type, which the engine calls take; on failure it has already logged or shown the
  // reason, so callers simply return.
  Input* input = TheInput();
  InputPlayEntry* e = Current();
  if (!input || !e || control < 0 || control >= INPUT_NUM_ACTIONS || input->actionKinds[control] != INPUT_KIND_AXIS)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  *element = e->elements[control];
  if (*element > 999)
  {
    DebugError(ENG_FN, "Bad elem num: %d (%d)", *element, 1000);
    return false;
  }
  const _EngInputDevice* d = EngInputGetDevice(Table()->activeDevice);
  // Covers an unmapped control (-1), an element number the present device does not have, and an
  // element that is no axis. The range is tested before the array is read.
  if (*element < 0 || !d || *element >= d->numElements || d->elements[*element].elementType != ENG_INPUT_ELEMENT_AXIS)
  {
    Message(nullptr, "Deadzone is not applicatable for this type of control.");
    return false;
  }
  *controlType = d->elements[*element].controlType;
  return true;
}

void ControlsCC::DeadZoneCB(int control)
{
  int element = -1, type = 0;
  if (!CheckAxisControl(control, &element, &type))
    return;
  float zone = 0;
  if (!EngInputGetElementsAxisDeadzone(Table()->activeDevice, _EngInputControlType(type), &zone))
  {
    Message(nullptr, "Could not get the deadzone value for this control.");
    return;
  }
  // The popup is answered later through a callback, so what the question is about is kept in
  // members until then.
  questionControl = control;
  questionElement = element;
  questionType = type;
  // The stored fraction becomes a whole percentage: 0.15 shows as "15". The remainder by 1000
  // keeps it within the three characters the popup accepts.
  snprintf(deadZoneText, sizeof deadZoneText, "%d", int(std::lround(zone * 100.0f)) % 1000);
  if (MWin* mwin = GetMWin())
  {
    mwin->PopupGetTextSetOptions(1, 0, 0);
    // The popup edits deadZoneText itself, which is why that is a member and not a local: it must
    // outlive this call.
    mwin->PopupGetText("DEADZONE VALUE", "Enter a new deadzone percentage for this control:", deadZoneText, 3,
                       &ControlsCC::AfterDeadZonePopupCB, this);
  }
}

void ControlsCC::AfterDeadZonePopupCB(MWin*, char result, void* user)
{
  auto* self = static_cast<ControlsCC*>(user);
  InputPlayEntry* e = self ? self->Current() : nullptr;
  if (!e || result != MWIN_POPUP_RESULT_OK || self->questionControl < 0)
    return;
  float fraction = 0;
  // Text that does not start with a number, or is empty, reads as 0 through atoi. The range test
  // and the change from percent to fraction are left to the helper.
  if (!ControlsDeadZoneFromPercent(std::atoi(self->deadZoneText), &fraction))
  {
    self->Message(nullptr, "The value must be between 0 and 95.");
    return;
  }
  // The device is set first and the entry only after it accepts, so the saved configuration never
  // holds a dead zone the device refused.
  if (!EngInputSetElementsAxisDeadzone(self->Table()->activeDevice, _EngInputControlType(self->questionType), fraction))
  {
    self->Message(nullptr, "Could not set the deadzone value for this control.");
    return;
  }
  e->deadZone[self->questionControl] = fraction;
}

void ControlsCC::InvertCB(int control)
{
  int element = -1, type = 0;
  if (!CheckAxisControl(control, &element, &type))
    return;
  signed char value = 0;
  if (!EngInputGetElementAxisInvertValue(Table()->activeDevice, _EngInputControlType(type), &value))
  {
    Message(nullptr, "Could not get the invert value for this control.");
    return;
  }
  // The four meanings are 0 for not inverted, 1 for both uses, 2 for moving only and 3 for power
  // and spin only. Anything else is logged and treated as 0.
  if (value < 0 || value > 3)
  {
    DebugError(ENG_FN, "Bad stored value: %d", int(value));
    value = 0;
  }
  questionControl = control;
  questionElement = element;
  questionType = type;
  // Splits the value into two flags, one for each question: a stored 3 gives moving false and
  // power true.
  invertMoving = value == 1 || value == 2;
  invertPower = value == 1 || value == 3;
  MWin* mwin = GetMWin();
  if (!mwin)
    return;
  // A move axis also steers power and spin, so it gets two questions in a row, the second opened
  // by the first one's callback. Other axes get a single question.
  if (control == INPUT_ACTION_MOVE_X || control == INPUT_ACTION_MOVE_Y)
    mwin->PopupYesNoCancel("INVERT AXIS?", "Invert this axis when moving the bat?", &ControlsCC::AfterInvertMoveCB, this);
  else
  {
    invertMoving = true;
    mwin->PopupYesNo("INVERT AXIS?", "Invert this axis?", &ControlsCC::AfterInvertPowerCB, this);
  }
}

void ControlsCC::AfterInvertMoveCB(MWin* mwin, char result, void* user)
{
  auto* self = static_cast<ControlsCC*>(user);
  if (!self)
    return;
  // Cancel matches neither case and keeps the moving flag read from the device; the second
  // question follows whatever the answer.
  if (result == MWIN_POPUP_RESULT_OK)
    self->invertMoving = true;
  else if (result == MWIN_POPUP_RESULT_NO)
    self->invertMoving = false;
  if (mwin)
    mwin->PopupYesNo("INVERT AXIS?", "Invert this axis when adding power and spin?", &ControlsCC::AfterInvertPowerCB,
                     self);
}

void ControlsCC::AfterInvertPowerCB(MWin*, char result, void* user)
{
  auto* self = static_cast<ControlsCC*>(user);
  if (!self)
    return;
  self->invertPower = result == MWIN_POPUP_RESULT_OK;
  self->FinishInvert();
}

// Last step of both question chains: joins the two flags into one value, gives it to the device,
// and stores it in the entry only when the device takes it.
void ControlsCC::FinishInvert()
{
  InputPlayEntry* e = Current();
  if (!e || questionControl < 0 || questionControl >= INPUT_NUM_ACTIONS)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  const int value = ControlsInvertValue(invertMoving, invertPower);
  if (!EngInputSetElementAxisInvertValue(Table()->activeDevice, _EngInputControlType(questionType),
                                         static_cast<signed char>(value)))
  {
    Message(nullptr, "Could not set the invert value for this control.");
    return;
  }
  e->invert[questionControl] = EngUInt8(value);
  // Redraws the invert button bright or faint for the value just stored.
  UpdateButtons();
}

// ================================================================================================
// 6. Buttons and Back
// ================================================================================================

void ControlsCC::AfterResetCB(MWin*, char result, void* user)
{
  auto* self = static_cast<ControlsCC*>(user);
  Input* input = TheInput();
  if (!self || !input || result != MWIN_POPUP_RESULT_OK)
    return;
  input->SetDefaultConfigAndSave(char(g_player));
  // The defaults replaced the whole set-up, so the screen is built again from the table instead of
  // refreshing single widgets.
  self->StartingCB(nullptr);
}

// Works through the screen's own widgets from mappings to notes and passes what is left to the
// common buttons. The result is 1 when the button was handled here; for the others it is the
// common handler's answer, or 0 without one.
char ControlsCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (!button)
    return 0;
  const int control = ControlOf(button);
  if (control >= 0)
  {
    MappingCB(control);
    return 1;
  }
  for (const AxisRow& a : kAxes)
  {
    if (button == Get(a.deadZone))
    {
      DeadZoneCB(a.control);
      return 1;
    }
    if (button == Get(a.invert))
    {
      InvertCB(a.control);
      return 1;
    }
  }
  for (int i = 0; i < int(std::size(kSliders)); ++i)
    if (button == Get(kSliders[i].slider))
    {
      StoreSensitivity(i);
      return 1;
    }
  InputPlayTable* t = Table();
  if (button == Get(W::Multiple))
  {
    const bool many = t && t->controlsSetting;
    ShowIf(Get(W::Active), many);
    ShowIf(Get(W::ActiveText), many);
    // When several controllers were just switched off, this reduces the used bytes to the selected
    // device. "Active" is then refreshed from them, so a later UpdateButtons does not write an
    // outdated choice back.
    EnsureOneActive();
    if (MWinButton* active = Get(W::Active); active && Current())
      active->ChoiceSetSelNoCallback(Current()->used ? 1 : 0);
    WriteTitle();
    return 1;
  }
  if (button == Get(W::Controller))
  {
    // A real list reacts only to list event 1; without event details, or when the widget is not a
    // list, every call counts as a choice.
    if (!info || info->listEvent == 1 || button->GetType() != MWIN_BUTTON_LIST)
    {
      SelectController();
      UpdateButtons();
    }
    return 1;
  }
  if (button == Get(W::Active))
  {
    UpdateButtons();
    return 1;
  }
  if (button == Get(W::SepPower) || button == Get(W::SepSpin))
  {
    if (InputPlayEntry* e = Current())
    {
      // The two choices differ only in the byte they set, so one branch serves both; UpdateButtons
      // then shows or hides the matching section.
      EngUInt8& flag = button == Get(W::SepPower) ? e->option1 : e->option2;
      flag = EngUInt8(button->ChoiceGetSel() == 1 ? 1 : 0);
    }
    UpdateButtons();
    return 1;
  }
  MWin* mwin = GetMWin();
  if (button == Get(W::Reset))
  {
    if (mwin)
      mwin->PopupOkCancel("RESET", "Reset all control settings?", &ControlsCC::AfterResetCB, this);
    return 1;
  }
  struct Note
  {
    W button;
    const char* title;
    const char* text;
  };
  static const Note kNotes[] = {
    {W::SenseNote, "SENSITIVITIES",
     "These values control how much the bat moves, how much power is added, or how much spin is added when you "
     "move the controller."},
    {W::SepPowerInfo, "EXTRA POWER CONTROLS",
     "Normally power is added by holding down a shot button and then using the move controls.\n\nThe power controls "
     "here are provided as extra ways to add power to your shot, but are not normally used."},
    {W::SepSpinInfo, "EXTRA SPIN CONTROLS",
     "Normally spin is added after releasing the shot button and then using the move controls.\n\nThe spin controls "
     "here are provided as extra ways to add spin to the ball, but are not normally used."},
    {W::SmashNote, nullptr, "Smashes can also be done by pressing the Lob control and the Fast control at the same time."},
    {W::SpinControlsInfo, "Spin Controls",
     "Spin Controls are turned on or off using the Control Mode setting in the main screen.\n\nThe \"Professional\" "
     "control mode allows for spin controls, the other control modes do not."},
    {W::StdKeys, "RESERVED KEY CONTROLS",
     "Escape: Pause Game\n\nF1-F12: Change Camera\n\nSpace:  Replay Last Shot\n\nInsert: Game Replay\n\nLeft Control "
     "+ [F1-F12]: Change Player 2 Camera\n\nLeft Shift + Normal Move and Shot Controls : Adjust Camera\n\nBackspace "
     "(Before Serving): Change Random Settings"},
  };
  for (const Note& n : kNotes)
    if (button == Get(n.button))
    {
      // A null title, as in the smash note, makes Message use the popup without a title.
      Message(n.title, n.text);
      return 1;
    }
  if (button == Get(W::TrackpadInfo) || button == Get(W::Permissions))
    return 1;
  MenuScreens* manager = MenuScreensOf(this);
  CommonCC* common = manager ? manager->GetCommonCC() : nullptr;
  return common ? common->ButtonsCallback(button, info) : 0;
}

void ControlsCC::BackCB()
{
  Input* input = TheInput();
  InputPlayTable* t = Table();
  if (input && t)
  {
    const int n = NumDevices();
    // The lower limit of 1 keeps index 0 acceptable when no device is attached.
    if (t->activeDevice < 0 || t->activeDevice >= std::max(n, 1))
      t->activeDevice = 0;
    if (t->activeDevice != openedController)
      if (PlayerOptions* o = DesignGetOptions(g_player))
        o->ModeSettings.ControlsChanged = 1;
    bool anyActive = false;
    for (int d = 0; d < n; ++d)
      anyActive = anyActive || t->devices[d].used;
    // If every controller was switched off, the selected one is switched on again, so the player
    // does not leave with no working controls.
    if (!anyActive && n > 0)
      t->devices[t->activeDevice].used = 1;
    // Done before the file is written and even when none will be, so the set-up holds for the rest
    // of the run.
    input->StoreConfig(char(g_player));
    // Without a player's name there is no file to write (the set-up lives until the program ends).
    if (input->GetFileName(char(g_player))[0] && !input->Save(char(g_player)))
      DebugError(ENG_FN, "Could not save the controller file of player %d", g_player + 1);
  }
  // Comes after the storing and saving, which still need the edited player's number.
  SetUser(0, g_nameInTitle);
  if (MWinScreens* screens = GetScreens())
    screens->GoBack();
}
