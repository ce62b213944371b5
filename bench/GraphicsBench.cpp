// GraphicsBench.cpp - the GL device's drawing speed at 1280 x 720: a thousand textured, lit quads each
// with its own world transform, and one whole frame of ten thousand triangles. Needs a display (Xvfb
// will do); without one every benchmark reports that it was skipped.
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngLights.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngTriangleList.h"
#include "EngVertexBufferGL.h"
#include "EngWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Both benchmarks draw into one shared window of this size, build their geometry before the timed
// loop and end each pass with Finish, so that drawing still queued in the driver is counted in the
// pass that issued it. The size also gives the camera's aspect, about 1.78.
constexpr int kWidth = 1280, kHeight = 720;

// One window for every benchmark, made on first use; null without a display.
EngDevice* Device()
{
  static EngProgram* program = nullptr;
  static EngWindow* window = nullptr;
  static bool tried = false;
  if (!tried)
  {
    // Set before the first attempt, so a failure is remembered too: later calls return null at
    // once instead of trying to open a window again.
    tried = true;
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
      return nullptr;
    // Answers every message box with 0 straight away, so an error while the window is made does
    // not leave the run waiting for a click.
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    program = new EngProgram();
    window = new EngWindow(program, "GraphicsBench");
    _EngCreateWindowParms parms;
    parms.width = kWidth;
    parms.height = kHeight;
    parms.presentationChoice = 2;  // no waiting for the vertical blank
    if (!window->Create(&parms) || !window->CreateGraphicsDevice())
      window = nullptr;
  }
  // The device is checked on every call, not only after creation, so a benchmark gets null if it
  // is no longer created.
  return window && window->GetDevice() && window->GetDevice()->IsCreated() ? window->GetDevice() : nullptr;
}

// A 64 x 64 checker texture on the device.
unsigned MakeTexture()
{
  std::vector<unsigned char> texels(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
    {
      // Squares of 8 texels: x 0, y 0 gives 60 and x 8, y 0 gives 230. The upload reads the bytes
      // as blue, green, red, alpha, so the constant 255 in p[2] is full red.
      unsigned char v = ((x / 8 + y / 8) & 1) ? 230 : 60;
      unsigned char* p = &texels[size_t(y * 64 + x) * 4];
      p[0] = v, p[1] = v, p[2] = 255, p[3] = 255;
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // The caller owns the texture and must delete it while the GL context still exists.
  return texture;
}

void BM_ThousandTexturedLitQuads(benchmark::State& state)
{
  EngDevice* device = Device();
  if (!device)
  {
    state.SkipWithError("needs a display");
    return;
  }
  EngDeviceGL* gl = EngDeviceGLGetReady();
  const unsigned texture = MakeTexture();
  std::vector<std::unique_ptr<EngVertexBufferGL>> quads;
  for (int i = 0; i < 1000; ++i)
  {
    auto quad = std::make_unique<EngVertexBufferGL>();
    quad->Create(EVBT_POS_NORM_TEX, nullptr);
    quad->SetPositions(-0.05f, -0.05f, 0.1f, 0.1f);
    quad->SetNormal(0, 0, 1);
    quads.push_back(std::move(quad));
  }
  EngLightsSetDefaults();
  EngLightsSetDirectionalLightDirection(0.3f, 0.2f, -1);
  EngLightsSetDirectionalLightSystem();
  const _Vector3d eye = {0, -4, 3}, target = {0, 0, 0};
  device->SetPerspectiveAspect(float(kWidth) / float(kHeight), true);
  device->SetViewMatrixLookAt(&eye, &target);
  for (auto _ : state)
  {
    device->BeginRendering();
    device->ClearScreen();
    gl->SetTexture(texture);
    for (int i = 0; i < 1000; ++i)
    {
      // Lays the quads out in 25 rows of 40, 0.1 apart, with x from -2.0 to 1.9 and y from -1.2 to
      // 1.2. Quad 41 lands at -1.9, -1.1 with a last angle of 0.41, so no two quads share a
      // transform.
      device->SetTransformMatrixPosRot(float(i % 40) * 0.1f - 2.0f, float(i / 40) * 0.1f - 1.2f, 0, 0.3f, 0,
                                       float(i) * 0.01f);
      quads[size_t(i)]->Draw();
    }
    gl->SetTexture(0);
    device->EndRendering();
    gl->Finish();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // The buffers and the texture are released here because the shared window and its device stay
  // alive for the next benchmark.
  quads.clear();
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_ThousandTexturedLitQuads)->Unit(benchmark::kMillisecond);

void BM_FrameOfTenThousandTriangles(benchmark::State& state)
{
  EngDevice* device = Device();
  if (!device)
  {
    state.SkipWithError("needs a display");
    return;
  }
  EngDeviceGL* gl = EngDeviceGLGetReady();
  constexpr unsigned kTriangles = 10000;
  EngTriangleList list;
  list.Create(ETLT_POS_COL, nullptr, kTriangles);
  for (unsigned t = 0; t < kTriangles; ++t)
  {
    // A grid of 100 by 100 cells: triangle 101 starts at 6.4, 4.8. The last one reaches 639.6
    // across and 479.7 down, so the whole list stays within 640 by 480 units and no two triangles
    // overlap.
    const float x = float(t % 100) * 6.4f, y = float(t / 100) * 4.8f;
    list.SetPositionsRatioed(t, x, y, 0.5f, x + 6, y, 0.5f, x, y + 4.5f, 0.5f);
    list.SetColour(t, float(t % 7) / 7.0f, float(t % 11) / 11.0f, 0.5f, 1);
  }
  for (auto _ : state)
  {
    device->BeginRendering();
    device->ClearScreen();
    // The 2D state is set and restored inside the timed pass, so its cost is part of the frame, as
    // are the clear and the swap.
    device->PrepareFor2D(true);
    list.DrawAll();
    device->RestoreAfter2D();
    device->EndRendering();
    device->SwapBuffers();
    gl->Finish();
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_FrameOfTenThousandTriangles)->Unit(benchmark::kMillisecond);
}  // namespace
