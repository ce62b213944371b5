// ControllerFileFuzz.cpp - libFuzzer target for a player's controller file
// (<players folder>/<name>_Controllers.csc). The file (20,132 bytes) is larger than an input, so the
// input is a list of patches (GameFuzzSupport.h) over the file the game writes for the devices present:
// the window's keyboard, a mouse, a mapped game controller and a plain joystick (the engine's input
// layer on the tests' fake back end). A file the reader accepts is applied (names to element numbers,
// dead zones, inverts), taken into play and given back, stored and saved, and must then read back
// accepted; every action the play tables give is a configurable one, a fixed key's or none.
#include "../Engine/EngInputFake.h"
#include "GameFuzzSupport.h"
#include "Input.h"
#include "MatchContext.h"
#include "MatchServices.h"

#include <memory>

namespace
{
struct Options : MatchOptions
{
  void GetUserName(char player, char* out, int size) override { snprintf(out, size_t(size), "Fuzz%d", player + 1); }
};

struct World
{
  FakeInput fake;
  MatchContext game;
  Options options;
  std::unique_ptr<Input> input;
  std::vector<uint8_t> defaults;

  World()
  {
    FuzzGameHome();
    MatchServices roles;
    roles.options = &options;
    MatchServicesInstall(&game, roles);
    fake.AddDevice("Mouse", ENG_INPUT_DEVICE_MOUSE);
    auto& m = fake.devices.back().elements;
    m.push_back(FakeInput::Element("X Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 0));
    m.push_back(FakeInput::Element("Y Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 1));
    for (int b = 0; b < 3; ++b)
      m.push_back(FakeInput::Element(("Button " + std::to_string(b)).c_str(), ENG_INPUT_ELEMENT_BUTTON,
                                     ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, b));
    fake.AddMappedPad("Pad");
    fake.AddJoystick("Stick", 4, 8, true);
    FuzzCheck(fake.Setup());
    input = std::make_unique<Input>(&game);
    FuzzCheck(input->NewUsers(2, 0));
    input->SetDefaultConfig(0);
    FuzzCheck(input->Save(0));
    defaults = FuzzBytesOf(input->GetFileName(0));
  }

  static std::vector<uint8_t> FuzzBytesOf(const char* path)
  {
    const std::string bytes = FuzzFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
};

World& TheWorld()
{
  static World* world = new World();  // kept to the end: input is shut down by nobody
  return *world;
}

void CheckPlayTables(const Input& input)
{
  for (int player = 0; player < 2; ++player)
    for (int device = 0; device < INPUT_MAX_DEVICES; ++device)
      for (int element = 0; element < 64; ++element)
      {
        const int action = input.GetAction(player, device, element);
        FuzzCheck((action >= 0 && action < INPUT_NUM_ACTIONS) ||
                  (action >= INPUT_ACTION_F1 && action <= INPUT_ACTION_INSERT) || action == INPUT_ACTION_NONE);
      }
}
}  // namespace

// Seeds: the defaults of a player with the devices above, and the same with the pad's first binding
// moved to another button, as patches over the defaults.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  World& w = TheWorld();
  FuzzWriteSeed("defaults.pat", std::string());
  std::vector<uint8_t> changed = w.defaults;
  ControllerFileRecord* record = reinterpret_cast<ControllerFileRecord*>(changed.data());
  snprintf(record->entries[2].elementNames[0], INPUT_ELEMENT_NAME_SIZE, "%s", "Button 5");
  record->entries[2].deadZone[1] = 0.25f;
  record->entries[2].invert[1] = 1;
  std::vector<uint8_t> diff(changed.size(), 0);
  for (size_t i = 0; i < changed.size(); ++i)
    diff[i] = changed[i] != w.defaults[i] ? changed[i] : 0;
  FuzzWriteSeed("rebound.pat", FuzzPatchesOf(diff));
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  World& w = TheWorld();
  Input& input = *w.input;
  std::vector<uint8_t> file = w.defaults;
  FuzzApplyPatches(data, size, file);
  const std::string path = input.GetFileName(0);
  FuzzPutFile(path, file.data(), file.size());
  if (!input.Load(0))
    return 0;
  input.ApplyConfig(0);
  input.SetupDevicesForPlay();
  CheckPlayTables(input);
  (void)input.GetOption1InUse(0);
  (void)input.GetOption2InUse(0);
  input.ReleaseDevices();
  input.StoreConfig(0);
  FuzzCheck(input.Save(0));
  FuzzCheck(input.Load(0));
  return 0;
}
