// ControlsScreenTest.cpp - the controls screen driven by pointer input with keys typed through the
// platform's input layer (a fake back end): a redefined control maps the key, reserved keys are refused,
// a key moves from the control that had it, and leaving writes the player's controller file.
#include "../../Engine/EngInputFake.h"
#include "../program/ScreensTestSupport.h"

#include "ControlsScreen.h"
#include "DesignTestFixture.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "Input.h"
#include "MWinHorzScrollbar.h"
#include "PlayerOptions.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace
{
constexpr int KEY_A = 'A', KEY_ESCAPE = 27, KEY_S = 'S';

class ControlsScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    PrefFolderSetFolderName(("ControlsScreenTest" + std::to_string(++runs)).c_str());
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    options->ModeSettings.ControlMode = 3;
    Design().options[0] = options.get();
    pad = fake.AddJoystick("Test Pad", 2, 4, true);
    ASSERT_TRUE(fake.Setup());
    input = std::make_unique<Input>(nullptr);
    ASSERT_TRUE(input->NewUsers(1, 0));
    ControlsCC::UseInput(input.get());
    ControlsCC::SetUser(0, false);
    ControlsCC::SetRedefineWaitHook(&ControlsScreenTest::Typing, this);
  }
  void TearDown() override
  {
    ControlsCC::SetRedefineWaitHook(nullptr, nullptr);
    ControlsCC::UseInput(nullptr);
    screens->End(1);
    Design().options[0] = nullptr;
    ScreensTest::TearDown();
  }
  // The keys "pressed" while the screen waits for one (typed at the first waiting step).
  static void Typing(int step, void* user)
  {
    auto* self = static_cast<ControlsScreenTest*>(user);
    if (step != 0)
      return;
    for (int key : self->typed)
    {
      self->fake.Key(key, true);
      self->fake.Key(key, false);
    }
    for (auto [slot, value] : self->padButtons)
      self->fake.PushButton(self->pad, slot, value);
    for (auto [slot, value] : self->padAxes)
      self->fake.PushAxis(self->pad, slot, value);
    self->typed.clear();
    self->padButtons.clear();
    self->padAxes.clear();
  }
  void OpenOn(int device)
  {
    input->play[0].activeDevice = device;
    input->play[0].devices[device].used = 1;
    screens->GoToScreen(SCREEN_CTRL);
    ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_CTRL);
  }
  ControlsCC* Screen() { return dynamic_cast<ControlsCC*>(screens->GetController(SCREEN_CTRL)); }
  // Presses a control's mapping button while key is typed.
  void Redefine(int control, int key)
  {
    typed = {key};
    ClickOn(Screen()->MappingButton(control));
  }
  std::string PopupMessage()
  {
    MWinWindow* w = mwin->GetPopupWindow();
    MWinButton* label = w && mwin->IsPopupOn() ? w->GetButtonFromID("MSG", 0) : nullptr;
    return label && label->GetTextP() ? label->GetTextP() : "";
  }
  void ClickPopup(const char* id)
  {
    MWinWindow* w = mwin->GetPopupWindow();
    MWinButton* b = w ? w->GetButtonFromID(id, 0) : nullptr;
    ASSERT_NE(b, nullptr) << id;
    const _Dimension* r = b->GetScreenDimensionP();
    Click(r->x + r->width / 2, r->y + r->height / 2);
    mwin->Tick();
    mwin->Tick();
  }
  // A button's text ("" for none).
  static std::string TextOf(MWinButton* b) { return b && b->GetTextP() ? b->GetTextP() : ""; }
  const int* Elements(int device) { return input->play[0].devices[device].elements; }

  FakeInput fake;
  EngUInt64 pad = 0;
  std::unique_ptr<Input> input;
  std::unique_ptr<PlayerOptions> options;
  std::vector<int> typed;
  std::vector<std::pair<int, bool>> padButtons;
  std::vector<std::pair<int, int>> padAxes;
  static inline int runs = 0;
};
}  // namespace

TEST_F(ControlsScreenTest, RedefinedKeyIsMappedReservedKeysRefusedAndAKeyServesOneControl)
{
  OpenOn(0);  // the keyboard
  ASSERT_NE(Screen(), nullptr);

  Redefine(INPUT_ACTION_SHOT_LOB, KEY_A);
  EXPECT_EQ(Elements(0)[INPUT_ACTION_SHOT_LOB], KEY_A);
  EXPECT_STREQ(Screen()->MappingButton(INPUT_ACTION_SHOT_LOB)->GetTextP(), EngInputGetElementName(0, KEY_A));
  EXPECT_EQ(options->ModeSettings.ControlsChanged, 1);

  Redefine(INPUT_ACTION_SHOT_FAST, KEY_ESCAPE);
  EXPECT_EQ(PopupMessage(), "This key is reserved");
  EXPECT_EQ(Elements(0)[INPUT_ACTION_SHOT_FAST], -1);
  EXPECT_EQ(TextOf(Screen()->MappingButton(INPUT_ACTION_SHOT_FAST)), "");
  mwin->PopupCloseIfOn();

  Redefine(INPUT_ACTION_SHOT_FAST, KEY_A);  // taken from the lob control
  EXPECT_EQ(Elements(0)[INPUT_ACTION_SHOT_FAST], KEY_A);
  EXPECT_EQ(Elements(0)[INPUT_ACTION_SHOT_LOB], -1);
  EXPECT_EQ(TextOf(Screen()->MappingButton(INPUT_ACTION_SHOT_LOB)), "");

  Redefine(INPUT_ACTION_SHOT_SMASH, KEY_S);
  const std::string path = input->GetFileName(0);
  ASSERT_FALSE(path.empty());
  EngFileDelete(path.c_str(), 1);

  ClickOn(Frame()->GetBackButton());
  EXPECT_NE(screens->GetCurrentScreen(), SCREEN_CTRL);
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "the controller file is written on Back";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), sizeof(ControllerFileRecord));
  ControllerFileRecord record;
  memcpy(&record, bytes.data(), sizeof record);
  const InputDeviceEntry* keyboard = nullptr;
  for (int i = 0; i < record.numEntries; ++i)
    if (!memcmp(&record.entries[i].id, &EngInputGetDevice(0)->id, sizeof(_EngInputID)))
      keyboard = &record.entries[i];
  ASSERT_NE(keyboard, nullptr);
  EXPECT_STREQ(keyboard->elementNames[INPUT_ACTION_SHOT_FAST], EngInputGetElementName(0, KEY_A));
  EXPECT_STREQ(keyboard->elementNames[INPUT_ACTION_SHOT_LOB], "");
  EXPECT_STREQ(keyboard->elementNames[INPUT_ACTION_SHOT_SMASH], EngInputGetElementName(0, KEY_S));
}

TEST_F(ControlsScreenTest, ControllerRedefinitionTakesOnlyTheExpectedKindOfElement)
{
  const int device = FakeInput::DeviceOf(pad);
  ASSERT_GE(device, 0);
  OpenOn(device);
  const _EngInputDevice* d = EngInputGetDevice(device);

  // A small axis movement and then a button while an axis is expected: the axis counts only far out,
  // the button arrives as the wrong kind.
  padAxes = {{0, 3000}};
  padButtons = {{2, true}};
  ClickOn(Screen()->MappingButton(INPUT_ACTION_MOVE_X));
  EXPECT_EQ(Elements(device)[INPUT_ACTION_MOVE_X], -1);
  EXPECT_EQ(PopupMessage(), "Expecting AN AXIS CONTROL, but got A BUTTON OR KEY.");
  mwin->PopupCloseIfOn();

  // A full movement of the second axis maps it.
  padAxes = {{1, 30000}};
  ClickOn(Screen()->MappingButton(INPUT_ACTION_MOVE_X));
  ASSERT_GE(Elements(device)[INPUT_ACTION_MOVE_X], 0);
  EXPECT_STREQ(d->elements[Elements(device)[INPUT_ACTION_MOVE_X]].name, "Y Axis");

  // Axis movements are ignored while a button is expected; Escape is not reserved on a controller.
  padAxes = {{0, 30000}};
  padButtons = {{3, true}};
  ClickOn(Screen()->MappingButton(INPUT_ACTION_SHOT_LOB));
  ASSERT_GE(Elements(device)[INPUT_ACTION_SHOT_LOB], 0);
  EXPECT_STREQ(d->elements[Elements(device)[INPUT_ACTION_SHOT_LOB]].name, "Button 3");
  // The pause control of a controller also reads "Escape".
  EXPECT_EQ(TextOf(Screen()->MappingButton(INPUT_ACTION_ESCAPE)).rfind("Escape", 0), 0u);
}

TEST_F(ControlsScreenTest, SectionsFollowTheDeviceTheModeAndTheExtraControlChoices)
{
  OpenOn(0);
  ControlsCC* c = Screen();
  // The keyboard has no axes or hats; Escape and Space are fixed: shown beside "Pause Game:" and "Replay
  // Last Shot:" (not an empty place there), not to be changed.
  for (int control : {INPUT_ACTION_MOVE_X, INPUT_ACTION_MOVE_PAD})
    EXPECT_FALSE(c->MappingButton(control)->IsVisible()) << control;
  for (auto [control, key] : {std::pair{INPUT_ACTION_ESCAPE, "Escape"}, std::pair{INPUT_ACTION_SPACE, "Space"}})
  {
    EXPECT_TRUE(c->MappingButton(control)->IsVisible()) << control;
    EXPECT_FALSE(c->MappingButton(control)->IsEnabled()) << control;
    EXPECT_EQ(TextOf(c->MappingButton(control)), key);
  }
  EXPECT_TRUE(c->MappingButton(INPUT_ACTION_MOVE_LEFT)->IsVisible());
  // Power and spin controls only when asked for.
  input->play[0].devices[0].option1 = 0;
  input->play[0].devices[0].option2 = 1;
  screens->GoToScreen(SCREEN_OPTS);
  options->ModeSettings.ControlMode = 2;  // no spin controls in this mode
  screens->GoToScreen(SCREEN_CTRL);
  c = Screen();
  EXPECT_FALSE(c->MappingButton(INPUT_ACTION_POWER_LEFT)->IsVisible());
  EXPECT_FALSE(c->MappingButton(INPUT_ACTION_SPIN_LEFT)->IsVisible());
  EXPECT_FALSE(c->Get(ControlsW::SepSpin)->IsVisible());
}

// One controller allowed: the controller chosen in the list is the active one and shows its mappings
// (the keyboard chosen over another device showed blank mappings and was stored as not active).
TEST_F(ControlsScreenTest, TheControllerChosenInTheListShowsItsMappings)
{
  const int other = FakeInput::DeviceOf(pad);
  ASSERT_GT(other, 0);
  ASSERT_EQ(EngInputGetDeviceType(0), ENG_INPUT_DEVICE_KEYBOARD);
  input->play[0].devices[0].used = 0;
  OpenOn(other);
  MWinButton* list = Screen()->Get(ControlsW::Controller);
  list->ListSetPos(0, 0);
  Screen()->ButtonsCallback(list, nullptr);  // the keyboard's row chosen
  EXPECT_EQ(input->play[0].activeDevice, 0);
  EXPECT_EQ(input->play[0].devices[0].used, 1);
  EXPECT_EQ(input->play[0].devices[other].used, 0);
  EXPECT_EQ(Screen()->Get(ControlsW::Active)->ChoiceGetSel(), 1);
  for (int control : {INPUT_ACTION_MOVE_LEFT, INPUT_ACTION_SHOT_LOB, INPUT_ACTION_SHOT_SMASH})
  {
    MWinButton* mapping = Screen()->MappingButton(control);
    EXPECT_TRUE(mapping->IsVisible()) << control;
    EXPECT_NE(TextOf(mapping), "") << control;
  }
}

TEST_F(ControlsScreenTest, SensitivitySlidersShowTheStoredValuesAndWriteTheirCurves)
{
  input->play[0].devices[0].settings[0] = 0.1f;  // overall at its lowest
  input->play[0].devices[0].settings[2] = 4.0f;  // shot power at its highest
  OpenOn(0);
  ControlsCC* c = Screen();
  auto* overall = c->Get<MWinHorzScrollbar>(ControlsW::OverallSensitivity);
  auto* power = c->Get<MWinHorzScrollbar>(ControlsW::ShotPowerSensitivity);
  auto* move = c->Get<MWinHorzScrollbar>(ControlsW::MoveSensitivity);
  EXPECT_NEAR(overall->GetPosFloat(), -1.0f, 1e-4f);
  EXPECT_STREQ(overall->GetTextP(), "-100");
  EXPECT_NEAR(power->GetPosFloat(), 1.0f, 1e-4f);
  EXPECT_STREQ(move->GetTextP(), "Default");
  EXPECT_FLOAT_EQ(input->play[0].devices[0].settings[1], 6.0f);
  EXPECT_NEAR(ControlsCC::GetShotPowerSensitivity(0), 0.4f, 1e-5f);
}

TEST_F(ControlsScreenTest, DeadZoneEntriesAboveNinetyFiveAreRefusedAndOthersSetOnTheAxis)
{
  const int device = FakeInput::DeviceOf(pad);
  const int xAxis = EngInputGetElementNumFromName(device, "X Axis");
  ASSERT_GE(xAxis, 0);
  input->play[0].devices[device].elements[INPUT_ACTION_MOVE_X] = xAxis;
  OpenOn(device);
  const int type = EngInputGetDevice(device)->elements[xAxis].controlType;
  auto enter = [&](const char* percent) {
    ClickOn(Screen()->Get(ControlsW::MoveLeftRightDeadZone));
    ASSERT_TRUE(mwin->IsPopupOn());
    for (int i = 0; i < 4; ++i)
      Key(MWIN_KEY_BACKSPACE);
    for (const char* p = percent; *p; ++p)
      mwin->ProcessInput(ENG_INPUT_CHARACTER, float(*p), 0);
    Key(MWIN_KEY_ENTER);
    mwin->Tick();
  };
  enter("96");
  EXPECT_EQ(PopupMessage(), "The value must be between 0 and 95.");
  mwin->PopupCloseIfOn();
  mwin->Tick();
  EXPECT_NE(input->play[0].devices[device].deadZone[INPUT_ACTION_MOVE_X], 0.96f);

  enter("95");
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_FLOAT_EQ(input->play[0].devices[device].deadZone[INPUT_ACTION_MOVE_X], 0.95f);
  float zone = 0;
  ASSERT_TRUE(EngInputGetElementsAxisDeadzone(device, _EngInputControlType(type), &zone));
  EXPECT_NEAR(zone, 0.95f, 1e-4f);
}

TEST_F(ControlsScreenTest, InvertingAMoveAxisAsksForMovingAndForPowerAndSpin)
{
  const int device = FakeInput::DeviceOf(pad);
  const int yAxis = EngInputGetElementNumFromName(device, "Y Axis");
  ASSERT_GE(yAxis, 0);
  input->play[0].devices[device].elements[INPUT_ACTION_MOVE_Y] = yAxis;
  OpenOn(device);
  const auto type = _EngInputControlType(EngInputGetDevice(device)->elements[yAxis].controlType);
  ClickOn(Screen()->Get(ControlsW::MoveUpDownInvert));
  ASSERT_TRUE(mwin->IsPopupOn());
  ClickPopup("OK");  // "yes" when moving
  ASSERT_TRUE(mwin->IsPopupOn()) << "the second question";
  ClickPopup("CANCEL");  // "no" for power and spin
  EXPECT_FALSE(mwin->IsPopupOn()) << PopupMessage();
  EXPECT_EQ(input->play[0].devices[device].invert[INPUT_ACTION_MOVE_Y], 2);
  signed char value = 0;
  ASSERT_TRUE(EngInputGetElementAxisInvertValue(device, type, &value));
  EXPECT_EQ(value, 2);
  EXPECT_FLOAT_EQ(Screen()->Get(ControlsW::MoveUpDownInvert)->GetTextColour().alpha, 0.702f);
}
