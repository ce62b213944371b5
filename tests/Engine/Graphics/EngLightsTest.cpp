// Lights: the light system's state and what reaches the device, then lit geometry read back: a cube
// under a directional light and a floor under a point light with attenuation and range.
#include "EngDeviceGLShader.h"
#include "EngDeviceMatrix.h"
#include "EngLights.h"
#include "EngVertexBufferGL.h"

#include "GraphicsTestWindow.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>

namespace
{

// The pixel a world point lands on with the device's camera.
void Project(EngDeviceGL* gl, _Vector3d p, int* x, int* y)
{
  EngMatrix view, projection;
  gl->GetViewMatrix(&view);
  gl->GetProjectionMatrix(&projection);
  view.Multiply(&projection);
  _Vector3d ndc;
  view.TransformPoint(p.x, p.y, p.z, &ndc);
  *x = int((ndc.x + 1) / 2 * GraphicsTestWindow::kWidth);
  *y = int((1 - ndc.y) / 2 * GraphicsTestWindow::kHeight);
}

std::unique_ptr<EngVertexBufferGL> Face(char plane, _Vector3d a, _Vector3d b, float nx, float ny, float nz)
{
  auto quad = std::make_unique<EngVertexBufferGL>();
  EXPECT_TRUE(quad->Create(EVBT_POS_NORM_TEX, nullptr));
  quad->SetPositions3dVec3(plane, &a, &b);
  quad->SetNormal(nx, ny, nz);
  return quad;
}

void LookFrom(EngDevice* device, _Vector3d eye)
{
  const _Vector3d target = {0, 0, 0};
  device->SetPerspectiveAspect(float(GraphicsTestWindow::kWidth) / float(GraphicsTestWindow::kHeight), true);
  device->SetViewMatrixLookAt(&eye, &target);
}

constexpr int kAmbient = 63;  // 0.25 x 255, truncated
}  // namespace

TEST_F(GraphicsGL, LightSystemStateAndWhatIsSent)
{
  EngLightsSetDefaults();
  EngLightsSetDirectionalLightSystem();
  _EngLight light;
  ASSERT_TRUE(gl->GetLight(0, &light));
  EXPECT_EQ(light.type, ENG_LIGHT_DIRECTIONAL);
  EXPECT_NEAR(light.direction.y, 1 / sqrtf(26), 1e-6f);  // (0, 1, 5) normalised
  EXPECT_FLOAT_EQ(light.diffuse.red, 0.8f);
  EXPECT_TRUE(gl->IsLightEnabled(0));
  EXPECT_FALSE(gl->IsLightEnabled(1));

  EngLightsSetAmbientLevel(0.5f);
  EXPECT_EQ(EngLightsGetAmbientColour(), 0x007F7F7Fu);
  EXPECT_EQ(gl->GetAmbient(), 0x007F7F7Fu);

  EngLightsSetPointLightSystem();
  EXPECT_EQ(EngLightsGetLightSystem(), 1);
  EngLightsSetDualPointLightSystem();
  EXPECT_EQ(EngLightsGetLightSystem(), 2);
  // 3 is no system: the last one stays.
  EngLightsSetPointLightSystem();
  EngLightsSetLightSystem_GL(3);
  EXPECT_TRUE(TestLogContains("Unknown light sytem (3)"));
  EXPECT_EQ(EngLightsGetLightSystem(), 1);

  // A range of -1 is the largest range; the position reaches the device with z negated.
  _EngLightsPointInfo info = {};
  EngLightsSetInfoPosition(&info, 1, 2, 3);
  EngLightsSetInfoColours(&info, 1, 0.5f, 0.25f, 0.1f, 0.1f, 0.1f);
  EngLightsSetInfoAttenuation(&info, 1, 0.5f, 0);
  info.range = -1;
  EngLightsSetPointLightAttributesEx(0, &info);
  ASSERT_TRUE(gl->GetLight(0, &light));
  EXPECT_EQ(light.type, ENG_LIGHT_POINT);
  EXPECT_EQ(light.range, 1.8446743e19f);
  EXPECT_EQ(light.position.z, -3.0f);
  EXPECT_EQ(light.diffuse.green, 0.5f);
  EXPECT_EQ(light.diffuse.alpha, 0.0f);
  info.range = -2;
  EngLightsSetPointLightAttributesEx(0, &info);
  gl->GetLight(0, &light);
  EXPECT_EQ(light.range, -2.0f);

  // Light 1 of a one-light system is stored but not sent.
  info.x = 9;
  EngLightsSetPointLightAttributesEx(1, &info);
  EXPECT_TRUE(TestLogContains("Dual Point Light System not setup"));
  EXPECT_FALSE(gl->IsLightEnabled(1));
  EngLightsSetDualPointLightSystem();
  gl->GetLight(1, &light);
  EXPECT_EQ(light.position.x, 9.0f);
  EXPECT_TRUE(gl->IsLightEnabled(1));
  EngLightsSetPointLightAttributesEx(2, &info);
  EXPECT_TRUE(TestLogContains("Invalid parameter"));

  // Directional colours while points light the scene: kept for the next directional system.
  EngLightsSetDirectionalLightColours(0.1f, 0.2f, 0.3f, 0, 0, 0);
  EXPECT_TRUE(TestLogContains("Directional Light System not setup"));
  EngLightsSetDirectionalLightSystem();
  gl->GetLight(0, &light);
  EXPECT_EQ(light.type, ENG_LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light.diffuse.blue, 0.3f);
  EXPECT_FALSE(gl->IsLightEnabled(1));
}

TEST_F(GraphicsGL, LitCubeFaceIsBrighterThanItsUnlitFace)
{
  EngLightsSetDefaults();
  EngLightsSetAmbientColour(0.25f, 0.25f, 0.25f);
  EngLightsSetDirectionalLightDirection(0, 0, -1);  // straight down
  EngLightsSetDirectionalLightSystem();
  LookFrom(device, {3, -4, 3});
  std::unique_ptr<EngVertexBufferGL> faces[] = {
    Face(0, {-1, -1, 1}, {1, 1, 1}, 0, 0, 1),     // top
    Face(1, {-1, -1, -1}, {1, -1, 1}, 0, -1, 0),  // front
    Face(2, {1, -1, -1}, {1, 1, 1}, 1, 0, 0),     // right
  };
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0.5f);
  device->ClearScreen();
  device->ShowTwoSidedPolygons(true);
  for (auto& f : faces)
    f->Draw();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  int x, y;
  Project(gl, {0, 0, 1}, &x, &y);
  Rgb top = GraphicsTestWindow::Pixel(frame, x, y);
  Project(gl, {0, -1, 0}, &x, &y);
  Rgb front = GraphicsTestWindow::Pixel(frame, x, y);
  Project(gl, {1, 0, 0}, &x, &y);
  Rgb right = GraphicsTestWindow::Pixel(frame, x, y);
  // Lit: ambient 0.25 + diffuse 0.8; unlit: ambient only.
  EXPECT_TRUE(Near(top, {255, 255, 255}, 1));
  EXPECT_TRUE(Near(front, {kAmbient, kAmbient, kAmbient}, 1));
  EXPECT_TRUE(Near(right, {kAmbient, kAmbient, kAmbient}, 1));
  EXPECT_GT(top.r, front.r + 100);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 3, 3), (Rgb{0, 0, 127}));

  // Lighting off: the vertices' own colour (white, as they have none).
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->TurnOffLighting();
  faces[1]->Draw();
  device->EndRendering();
  Project(gl, {0, -1, 0}, &x, &y);
  EXPECT_EQ(GraphicsTestWindow::Pixel(x, y), (Rgb{255, 255, 255}));
}

TEST_F(GraphicsGL, PointLightFallsOffWithDistanceAndStopsAtItsRange)
{
  EngLightsSetDefaults();
  EngLightsSetAmbientColour(0.25f, 0.25f, 0.25f);
  EngLightsSetPointLightSystem();
  LookFrom(device, {0, -1, 5});
  auto floor = Face(0, {-2, -2, 0}, {2, 2, 0}, 0, 0, 1);
  _EngLightsPointInfo info = {};
  // Two above the floor's centre; the game gives positions with z negated.
  EngLightsSetInfoPosition(&info, 0, 0, -2);
  EngLightsSetInfoColours(&info, 0.8f, 0.8f, 0.8f, 0, 0, 0);
  EngLightsSetInfoAttenuation(&info, 0, 1, 0);
  // Lighting is per vertex, as with the fixed-function device: each corner is sqrt(12) from the light,
  // which it sees at N.L = 2 / sqrt(12) with attenuation 1 / sqrt(12); the centre shows the same.
  const int lit = int(lroundf((kAmbient / 255.0f + 0.8f * 2.0f / 12.0f) * 255));
  struct Case
  {
    float range;
    int expected;
  } cases[] = {{-1, lit}, {3.5f, lit}, {3.4f, kAmbient}};
  for (const Case& c : cases)
  {
    info.range = c.range;
    EngLightsSetPointLightAttributesEx(0, &info);
    ASSERT_TRUE(device->BeginRendering());
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    device->SetCullCounterClockwise(false);  // the floor's corners run counter-clockwise seen from above
    floor->Draw();
    device->EndRendering();
    int x, y;
    Project(gl, {0, 0, 0}, &x, &y);
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(x, y), {c.expected, c.expected, c.expected}, 2)) << c.range;
  }
}

// The specular colour is added only where it can be other than black: a specular source (the material's
// colour or the vertex's) and a light on that shines specular. Each case lights a dim floor from above
// with a power of 0 (a highlight of full strength), so a missing or extra highlight is plain to see.
TEST_F(GraphicsGL, SpecularShowsWithASpecularMaterialAndLightOnly)
{
  EngLightsSetDefaults();
  EngLightsSetAmbientColour(0, 0, 0);
  EngLightsSetDirectionalLightDirection(0, 0, -1);
  EngLightsSetDirectionalLightSystem();
  EngLightsSetDirectionalLightColours(0.2f, 0.2f, 0.2f, 0, 0, 0);
  LookFrom(device, {0, -1, 5});
  auto floor = Face(0, {-2, -2, 0}, {2, 2, 0}, 0, 0, 1);
  const int dim = int(0.2f * 255);
  struct Case
  {
    bool specularOn;
    float material, light;  // grey levels of the specular colours
    int expected;
  } cases[] = {
    {false, 1.0f, 1.0f, dim},  // first: specular stays on once turned on
    {true, 0.0f, 1.0f, dim}, {true, 0.5f, 0.0f, dim}, {true, 0.5f, 1.0f, dim + 127}, {true, 1.0f, 1.0f, 255},
  };
  for (const Case& c : cases)
  {
    if (c.specularOn)
      gl->TurnOnSpecular(false);
    EngLightsSetDirectionalLightSpecular(c.light, c.light, c.light);
    const _EngMaterial material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {c.material, c.material, c.material, 1}, {0, 0, 0, 0}, 0};
    ASSERT_TRUE(device->BeginRendering());
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    device->SetCullCounterClockwise(false);
    gl->SetMaterial(&material);
    floor->Draw();
    device->EndRendering();
    int x, y;
    Project(gl, {0, 0, 0}, &x, &y);
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(x, y), {c.expected, c.expected, c.expected}, 2))
      << c.specularOn << " " << c.material << " " << c.light;
  }
}

// Each draw gets the shader variant with just the work it needs: texture, specular and lighting follow
// the device's state and the vertices' layout.
TEST_F(GraphicsGL, ShaderVariantFollowsWhatTheDrawNeeds)
{
  EngLightsSetDefaults();
  EngLightsSetDirectionalLightSystem();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  const _EngVertexLayout lit = {32, 0, 12, -1, -1, 24}, unlitSpecular = {28, 0, -1, 12, 16, 20},
                         pixels = {28, 1, -1, 16, -1, 20};
  enum : unsigned
  {
    T = EngDeviceGLShader::VARIANT_TEXTURE,
    S = EngDeviceGLShader::VARIANT_SPECULAR,
    L = EngDeviceGLShader::VARIANT_LIGHTING,
  };
  struct Case
  {
    const char* what;
    bool lighting, textured, modulate;
    float material, light;  // grey levels of the specular colours
    const _EngVertexLayout* layout;
    unsigned expected;
  } cases[] = {
    {"textured room part, no specular", true, true, false, 0.0f, 1.0f, &lit, L | T},
    {"shiny part", true, false, false, 0.5f, 1.0f, &lit, L | S},
    {"shiny part, light without specular", true, false, false, 0.5f, 0.0f, &lit, L},
    {"alpha modulated texture (the mode is a uniform)", true, true, true, 0.5f, 1.0f, &lit, L | T | S},
    {"alpha mode without a texture", true, false, true, 0.0f, 0.0f, &lit, L},
    {"unlit, specular vertex colour", false, true, false, 0.0f, 0.0f, &unlitSpecular, T | S},
    {"unlit, no specular vertex colour", false, false, false, 1.0f, 1.0f, &lit, 0},
    {"pre-transformed under lighting", true, true, false, 1.0f, 1.0f, &pixels, T},
  };
  gl->TurnOnSpecular(true);
  ASSERT_TRUE(device->BeginRendering());
  for (const Case& c : cases)
  {
    if (c.lighting)
      device->TurnOnLighting();
    else
      device->TurnOffLighting();
    gl->SetTexture(c.textured ? texture : 0);
    if (c.modulate)
      gl->SetAlphaModulate();
    else
      gl->SetTextureBlendModeAlpha();
    EngLightsSetDirectionalLightSpecular(c.light, c.light, c.light);
    const _EngMaterial material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {c.material, c.material, c.material, 1}, {0, 0, 0, 0}, 8};
    gl->SetMaterial(&material);
    EXPECT_EQ(EngDeviceGLShader::VariantFor(*gl, *c.layout), c.expected) << c.what;
  }
  gl->SetTexture(0);
  device->EndRendering();
  glDeleteTextures(1, &texture);
}
