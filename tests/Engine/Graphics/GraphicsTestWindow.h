// GraphicsTestWindow.h - the window and device the GL tests of the graphics program share: one hidden
// 320 x 240 window for the whole process, a fresh device for each test (so every test starts from the
// states of a new device), and pixel read-back of the frame.
#pragma once

#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// A program whose graphics-object callbacks a test can hook (the window calls them on re-creation).
struct GraphicsTestProgram : EngProgram
{
  bool (*createObjects)() = nullptr;
  void (*destroyObjects)() = nullptr;
  int creates = 0, destroys = 0;
  bool CreateGraphicsObjectsCB() override
  {
    ++creates;
    return createObjects ? createObjects() : true;
  }
  void DestroyGraphicsObjectsCB() override
  {
    ++destroys;
    if (destroyObjects)
      destroyObjects();
  }
};

struct Rgb
{
  int r, g, b;
};

class GraphicsTestWindow
{
public:
  static constexpr int kWidth = 320, kHeight = 240;

  // The shared window with a newly created device; false (the test skips) without a display.
  static bool Open()
  {
    if (!TestHaveDisplay())
      return false;
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    if (!window)
    {
      EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
      program = new GraphicsTestProgram();
      window = new EngWindow(program, "GraphicsTests");
      _EngCreateWindowParms parms;
      parms.width = kWidth;
      parms.height = kHeight;
      if (!window->Create(&parms) || !window->CreateGraphicsDevice())
        return false;
    }
    program->createObjects = nullptr;
    program->destroyObjects = nullptr;
    EngDevice* device = window->GetDevice();
    device->Destroy();
    if (!device->Create(1, kWidth, kHeight, 32, 0))
      return false;
    TestClearLog();
    return true;
  }

  static void Close()
  {
    if (!window)
      return;
    window->Destroy();
    delete window;
    delete program;
    window = nullptr;
    program = nullptr;
  }

  static EngWindow* Window() { return window; }
  static GraphicsTestProgram* Program() { return program; }
  static EngDevice* Device() { return window->GetDevice(); }
  static EngDeviceGL* GL() { return EngDeviceGLGet(); }

  // The frame as it stands, B, G, R, A per pixel, top row first.
  static std::vector<unsigned char> Frame()
  {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    EXPECT_TRUE(GL()->ReadFrame(pixels.data(), kWidth, kHeight));
    return pixels;
  }
  static Rgb Pixel(const std::vector<unsigned char>& frame, int x, int y)
  {
    const unsigned char* p = frame.data() + (size_t(y) * kWidth + x) * 4;
    return {p[2], p[1], p[0]};
  }
  static Rgb Pixel(int x, int y) { return Pixel(Frame(), x, y); }

private:
  static inline GraphicsTestProgram* program = nullptr;
  static inline EngWindow* window = nullptr;
};

// Skips the test without a display; otherwise every test starts on a new device.
class GraphicsGL : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!GraphicsTestWindow::Open())
      GTEST_SKIP() << "needs a display";
    device = GraphicsTestWindow::Device();
    gl = GraphicsTestWindow::GL();
  }
  EngDevice* device = nullptr;
  EngDeviceGL* gl = nullptr;
};

// A float or 32-bit colour of one vertex of a drawing object's memory copy (GetVertexData, GetStride).
template <class Value, class Object>
Value VertexField(const Object& object, int vertex, int offset)
{
  Value v;
  memcpy(&v, object.GetVertexData() + vertex * object.GetStride() + offset, sizeof(v));
  return v;
}

inline bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
// Each channel within tolerance.
inline testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
  if (abs(got.r - want.r) <= tolerance && abs(got.g - want.g) <= tolerance && abs(got.b - want.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << got << " is not within " << tolerance << " of " << want;
}
