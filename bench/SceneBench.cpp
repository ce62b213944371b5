// SceneBench.cpp - CPU time of one frame of a match scene at 800 x 600: the render pass alone (clear,
// camera, the model pass of room, stand, table, bats, net, ball and shadow, the overlays) and the frame
// shown, without waiting for the frame's time. The CPU time is the whole process's: a software
// renderer's rasterising threads count too. The aim is under 10 ms a frame on llvmpipe. Needs a display
// (Xvfb will do); without one the benchmark reports that it was skipped.
//
// Measured on the 8-core build machine under a load of about 35 (release build, Xvfb, llvmpipe), whole
// process, the eleven rooms: 8.6 to 13.3 ms a frame drawing everything, 4.4 to 5.8 ms with the room and
// the table kept and copied back (the device's kept layer, see EngDeviceGLLayer.cpp); the same pixels.
//
// BM_SceneMatchFrameMoving moves the camera a millimetre each frame: the whole scene is drawn every
// frame, the cost of a moving camera (README, "Frame benchmark").
//
// With ZORVIK_BENCH_SHOTS set to a folder, each room's frame (the ball at rest) is saved there as
// scene_room_NN.png (scene_room_NN_moving.png from the moving camera's benchmark, drawn whole), for
// comparing two builds' pictures of the same frame.
#include "Camera.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "EngXfile.h"
#include "Meshes.h"
#include "Models.h"
#include "ScenePass.h"
#include "Tables.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kWidth = 800, kHeight = 600;

// A match in a room: its own model slots and the scene's parts.
struct BenchScene : SceneHost
{
  BenchScene() : meshes(this), models(this), camera(this), pass(this)
  {
    CamerasSetDefaultSettings(&camera, playSet, nullptr, 1, 0, 0, 0);
    match.gameState = GAME_STATE_MATCH;
  }
  ~BenchScene() override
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
  CameraSetting* PlayerCameraSetting(int, bool) override { return &playSet[0]; }
  const TableSceneDesign* CurrentTableDesign() override { return TablesDefaultDesign(); }

  // Both bats with a computer person's painted face, player 1 near the camera, player 2 beyond the net.
  void LoadBats()
  {
    auto face = [](EngXfile*, int, const char*, const char* name, void*, void*, void*) -> const char* {
      return name && strcmp(name, "BatSurface.bmp") == 0 ? "Data/Main/1302.dat" : nullptr;
    };
    for (int p = 0; p < 2; ++p)
    {
      const int slot = p ? MODEL_SLOT_BAT_1 : MODEL_SLOT_BAT_0;
      slots[slot].LoadFromFile(nullptr, "Data/Main/1561.dat", 0.01f, 0.01f, 0.01f, nullptr, 0, 0, face, nullptr, nullptr,
                               nullptr);
      slots[slot].SetAllMaterialsColour(1, 1, 1);
      models.Show(slot);
      models.SetLinkedObject(slot, &match.objects[p ? OBJECT_BAT_1 : OBJECT_BAT_0]);
    }
    match.objects[OBJECT_BAT_0].position = {0.45f, -1.75f, 0.15f};
    match.objects[OBJECT_BAT_1].position = {-0.3f, 1.75f, 0.15f};
  }

  MatchContext match;
  EngXfile slots[NUM_MODEL_SLOTS];
  Meshes meshes;
  Models models;
  Camera camera;
  ScenePass pass;
  CameraSetting playSet[CAMERA_SET_SIZE]{};
};

// One window for the benchmark (or the device another benchmark of this program made); null without a
// display. The working folder becomes the program's, where Data/ lies.
EngDevice* Device()
{
  static EngProgram* program = nullptr;
  static EngWindow* window = nullptr;
  static bool tried = false;
  if (!tried)
  {
    tried = true;
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path(), ec);
    if (!EngDeviceGetCurrent() && (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")))
    {
      EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
      EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
      program = new EngProgram();
      window = new EngWindow(program, "SceneBench");
      _EngCreateWindowParms parms;
      parms.width = kWidth;
      parms.height = kHeight;
      parms.presentationChoice = 2;  // no waiting for the vertical blank
      if (!window->Create(&parms) || !window->CreateGraphicsDevice())
        window = nullptr;
    }
  }
  EngDevice* device = EngDeviceGetCurrent();
  return device && device->IsCreated() ? device : nullptr;
}

// One frame of a match in room `state.range(0)` from the default match camera. With `moving`, the camera
// moves by a millimetre each frame, so every frame draws the whole scene and clears the whole screen, as
// a moving camera does (the idle demo's, a match's following views, a replay's); without it, the camera
// holds and the room and the table come from the kept layer.
void SceneMatchFrame(benchmark::State& state, bool moving)
{
  EngDevice* device = Device();
  if (!device)
  {
    state.SkipWithError("needs a display");
    return;
  }
  BenchScene scene;
  scene.match.room = int(state.range(0));
  scene.meshes.LoadRoom(1);
  scene.meshes.LoadTableSet(1);
  scene.meshes.LoadBall();
  scene.meshes.LoadShadow();
  for (int slot : {MODEL_SLOT_ROOM, MODEL_SLOT_TABLE, MODEL_SLOT_NET, MODEL_SLOT_BALL, MODEL_SLOT_SHADOW})
    scene.models.Show(slot);
  scene.models.SetLinkedObject(MODEL_SLOT_BALL, scene.match.Ball());
  scene.models.SetLinkedObject(MODEL_SLOT_SHADOW, &scene.match.objects[OBJECT_SHADOW]);
  scene.LoadBats();
  scene.match.Ball()->position = {0.2f, -0.5f, 0.3f};
  scene.match.objects[OBJECT_SHADOW].position = {0.2f, -0.5f, 0.001f};
  scene.meshes.SetupRoomLights();
  scene.camera.Update();
  device->SetViewportToSize(0, 0, kWidth, kHeight);
  float* eyeX = &scene.playSet[0].fixed.eye[0];
  const float eyeX0 = *eyeX;
  auto frame = [&] {
    if (!device->BeginRendering())
      return false;
    device->TurnOnLighting();
    scene.pass.ClearForRender();
    scene.camera.ChooseSetting(0);
    scene.pass.RenderScene();
    device->EndRendering();
    device->SwapBuffers();
    return true;
  };
  float x = 0;
  int step = 0;
  for (auto _ : state)
  {
    // The ball moves, so the frame is a frame of play.
    x = x > 0.6f ? -0.6f : x + 0.01f;
    scene.match.Ball()->position.x = x;
    if (moving)
    {
      *eyeX = eyeX0 + 0.001f * float(step++ % 8);
      scene.pass.ForceFullClears();
    }
    if (!frame())
      break;
  }
  *eyeX = eyeX0;
  if (const char* shots = getenv("ZORVIK_BENCH_SHOTS"))
  {
    scene.match.Ball()->position.x = 0.2f;
    scene.pass.ForceFullClears();
    if (frame())
    {
      char name[48];
      snprintf(name, sizeof(name), "/scene_room_%02d%s.png", scene.match.room, moving ? "_moving" : "");
      device->SaveScreenCaptureToFile((std::string(shots) + name).c_str(), ENG_IMAGE_PNG, true);
    }
  }
  state.counters["triangles"] = double(scene.slots[MODEL_SLOT_ROOM].GetMesh() ? scene.slots[MODEL_SLOT_ROOM].GetMesh()->TriangleCount() : 0);
}

void BM_SceneMatchFrame(benchmark::State& state) { SceneMatchFrame(state, false); }
void BM_SceneMatchFrameMoving(benchmark::State& state) { SceneMatchFrame(state, true); }
BENCHMARK(BM_SceneMatchFrame)
  ->DenseRange(0, 10)
  ->MeasureProcessCPUTime()
  ->Unit(benchmark::kMillisecond)
  ->MinTime(1.0);
BENCHMARK(BM_SceneMatchFrameMoving)
  ->DenseRange(0, 10)
  ->MeasureProcessCPUTime()
  ->Unit(benchmark::kMillisecond)
  ->MinTime(1.0);
}  // namespace
