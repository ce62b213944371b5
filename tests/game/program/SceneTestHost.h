// SceneTestHost.h - a scene host for the scene tests and the scene benchmark: the nineteen model slots,
// a match context, the scene's parts (meshes, models, camera, render pass) and the player's camera sets,
// with a shared 800 x 600 window when a display is there.
#pragma once

#include "Camera.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"

#include <gtest/gtest.h>
#include "EngWindow.h"
#include "EngXfile.h"
#include "Meshes.h"
#include "Models.h"
#include "ScenePass.h"
#include "Tables.h"

#include <cstring>
#include <memory>
#include <unistd.h>

class SceneTestHost : public SceneHost
{
public:
  SceneTestHost() : meshes(this), models(this), camera(this), pass(this)
  {
    CamerasSetDefaultSettings(&camera, playSet, watchSet, 1, 0, 0, 0);
    match.gameState = GAME_STATE_MATCH;
  }
  ~SceneTestHost() override
  {
    for (EngXfile& m : slots)
      m.Destroy();
  }

  MatchContext& Match() override { return match; }
  EngXfile* Model(int slot) override { return (slot >= 0 && slot < NUM_MODEL_SLOTS) ? &slots[slot] : nullptr; }
  Models* SceneModels() override { return &models; }
  Meshes* SceneMeshes() override { return &meshes; }
  Camera* SceneCamera() override { return &camera; }
  ScenePass* Pass() override { return &pass; }
  float FrameRate() override { return frameRate; }
  float FrameTime() override { return frameTime; }
  double ProgramTime() override { return time; }
  bool InterfaceOn() override { return interfaceOn; }
  int SplitScreenMode() override { return split; }
  int RoomTexturesQuality() override { return quality; }
  bool SnowOption() override { return snow; }
  CameraSetting* PlayerCameraSetting(int view, bool watch) override
  {
    return watch ? &watchSet[watchIndex] : &playSet[playIndex];
  }
  const TableSceneDesign* CurrentTableDesign() override { return hasDesign ? &design : nullptr; }
  void PrepareTableTexture() override { ++tablePreparations; }
  int TableSetIndex() override { return tableSet; }

  // Room, table set, ball and shadow loaded and shown; the ball linked to the match's ball object.
  bool LoadMatchScene(int room)
  {
    match.room = room;
    bool ok = meshes.LoadRoom(1) && meshes.LoadTableSet(1) && meshes.LoadBall() && meshes.LoadShadow();
    for (int slot : {MODEL_SLOT_ROOM, MODEL_SLOT_TABLE, MODEL_SLOT_NET, MODEL_SLOT_BALL, MODEL_SLOT_SHADOW})
      models.Show(slot);
    models.SetLinkedObject(MODEL_SLOT_BALL, match.Ball());
    match.Ball()->position = {0.25f, -0.6f, 0.3f};
    models.SetLinkedObject(MODEL_SLOT_SHADOW, match.Ball());
    return ok;
  }

  // Both bats of the first shape with their painted face (a computer person's picture, the way the bat
  // code names it to the loader), linked to the match's bat objects: player 1 near the camera to the
  // right, player 2 beyond the net.
  bool LoadBats(const char* texture = "Data/Main/1302.dat")
  {
    batTexture = texture;
    auto face = [](EngXfile*, int, const char*, const char* name, void* user, void*, void*) -> const char* {
      return name && strcmp(name, "BatSurface.bmp") == 0 ? static_cast<SceneTestHost*>(user)->batTexture : nullptr;
    };
    bool ok = true;
    for (int p = 0; p < 2; ++p)
    {
      const int slot = p ? MODEL_SLOT_BAT_1 : MODEL_SLOT_BAT_0;
      ok = slots[slot].LoadFromFile(nullptr, "Data/Main/1561.dat", 0.01f, 0.01f, 0.01f, nullptr, 0, 0, face, this, nullptr,
                                    nullptr) && ok;
      slots[slot].SetAllMaterialsColour(1, 1, 1);
      models.Show(slot);
      models.SetLinkedObject(slot, &match.objects[p ? OBJECT_BAT_1 : OBJECT_BAT_0]);
    }
    match.objects[OBJECT_BAT_0].position = {0.45f, -1.75f, 0.15f};
    match.objects[OBJECT_BAT_1].position = {-0.3f, 1.75f, 0.15f};
    return ok;
  }

  MatchContext match;
  EngXfile slots[NUM_MODEL_SLOTS];
  Meshes meshes;
  Models models;
  Camera camera;
  ScenePass pass;
  CameraSetting playSet[CAMERA_SET_SIZE]{}, watchSet[CAMERA_SET_SIZE]{};
  int playIndex = 0, watchIndex = 0;
  TableSceneDesign design;
  const char* batTexture = nullptr;
  bool hasDesign = true;
  int tableSet = 0;
  int tablePreparations = 0;
  float frameRate = 60, frameTime = 1.0f / 60;
  double time = 0;
  bool interfaceOn = false, snow = true;
  int split = 0, quality = 1;
};

// One window for the whole process (a device of its own size), made on first use; false without a
// display. The working folder becomes the build folder, where Data/ lies.
class SceneWindow
{
public:
  static constexpr int kWidth = 800, kHeight = 600;

  static bool Open()
  {
    if (chdir(ZORVIK_BUILD_DIR) != 0)
      return false;
    const char* d = getenv("DISPLAY");
    if (!d || !*d)
      return false;
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    if (!window)
    {
      EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
      program = new EngProgram();
      window = new EngWindow(program, "SceneTests");
      _EngCreateWindowParms parms;
      parms.width = kWidth;
      parms.height = kHeight;
      if (!window->Create(&parms) || !window->CreateGraphicsDevice())
        return false;
    }
    return window->GetDevice() && window->GetDevice()->IsCreated();
  }
  static EngDevice* Device() { return window ? window->GetDevice() : nullptr; }
  // The frame as it stands, B, G, R, A per pixel, top row first.
  static std::vector<unsigned char> Frame()
  {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    EngDeviceGLGet()->ReadFrame(pixels.data(), kWidth, kHeight);
    return pixels;
  }

  // Ends the shared window and its program. The program registers itself as the engine's one program,
  // which would make the program start-up tests of the same process refuse to start a second one, so
  // the window lives for one test suite at a time.
  static void Close()
  {
    delete window;
    window = nullptr;
    delete program;
    program = nullptr;
  }

private:
  struct SuiteEndCloser : testing::EmptyTestEventListener
  {
    void OnTestSuiteEnd(const testing::TestSuite&) override { Close(); }
  };
  static inline EngProgram* program = nullptr;
  static inline EngWindow* window = nullptr;
  static inline const bool closerInstalled =
      (testing::UnitTest::GetInstance()->listeners().Append(new SuiteEndCloser), true);
};
