// The GL device's rendering state: blending results read back from the frame, the state cache, culling
// by winding, crop and viewports, the matrix stacks and the 2-D mode.
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngTriangleList.h"
#include "EngUtilsGL.h"
#include "EngVertexBufferGL.h"

#include "GraphicsTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The literal pixel positions in these tests fit a 320 by 240 frame. Positions in 640 by 480 units
// are therefore halved: unit 20 is pixel 10. A change of the window size means changing those
// literals too.
constexpr int W = GraphicsTestWindow::kWidth, H = GraphicsTestWindow::kHeight;

// What a blend of source over destination gives, per channel, from bytes as the frame holds them.
float Factor(int factor, float s, float sa, float d, float da)
{
  // The cases are the factor numbers used by the columns of kBlendTable. A number outside 1 to 11
  // gives -1, which is no factor at all.
  switch (factor)
  {
  case 1: return 0;
  case 2: return 1;
  case 3: return s;
  case 4: return 1 - s;
  case 5: return sa;
  case 6: return 1 - sa;
  case 7: return da;
  case 8: return 1 - da;
  case 9: return d;
  case 10: return 1 - d;
  // With the opaque frame that Blend assumes, da is 1, so this case comes to 0.
  case 11: return std::min(sa, 1 - da);
  default: return -1;
  }
}

// Works out one channel of one pixel. For type 0, factors 5 and 6, the red bytes 255 over 51 at
// alpha 127 give 255 x 0.498 + 51 x 0.502 = 152.6, so 153.
int Blend(int source, int destination, int s, int sa, int d)
{
  const float fs = s / 255.0f, fsa = sa / 255.0f, fd = d / 255.0f, fda = 1.0f;  // the frame is opaque
  // The clamp comes after the sum, so additive types saturate: factors 2 and 2 with 255 over 51
  // give 255, not 306.
  float v = fs * Factor(source, fs, fsa, fd, fda) + fd * Factor(destination, fs, fsa, fd, fda);
  return int(lroundf(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Clears to (51, 102, 153) and draws a screen-space quad of colour (1, 0.5, 0.25, 0.5) over the left half.
Rgb DrawBlendedQuad(EngDevice* device)
{
  // The blending state is the caller's and has to be set before this call; nothing here changes
  // it, so it must also outlast the start of the frame and the clear. The checks are EXPECT
  // because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(device->BeginRendering());
  device->SetClearColour(0.2f, 0.4f, 0.6f);
  device->ClearScreen();
  EngVertexBufferGL quad;
  EXPECT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  quad.SetPositions(0, 0, W / 2 - 1, H - 1);
  quad.SetColour(1.0f, 0.5f, 0.25f, 0.5f);
  quad.Draw();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  // This pixel lies right of the quad. It must hold the plain clear colour (0.2, 0.4 and 0.6 x
  // 255) whatever blending is on, or the destination bytes given to Blend would be wrong.
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, W - 10, H / 2), (Rgb{51, 102, 153}));
  return GraphicsTestWindow::Pixel(frame, 10, H / 2);
}

// The row is the blending type, and its two numbers are the source and destination factors as
// Factor counts them. The rows have to stay in the order of the types. A missing row would be
// zeros, which Factor turns into -1 and Blend clamps to black.
const int kBlendTable[ENG_NUM_BLENDING_TYPES][2] = {
  {5, 6}, {5, 5}, {5, 9}, {2, 5}, {3, 5}, {3, 4}, {4, 4}, {2, 6}, {5, 2}, {3, 6},
  {2, 2}, {6, 2}, {4, 2}, {3, 2}, {1, 4}, {6, 5}, {3, 2}, {2, 4}, {9, 2},
};
}  // namespace

TEST_F(GraphicsGL, EveryBlendingTypeGivesItsFactorsResult)
{
  // The quad's bytes: 255, 127, 63 at alpha 127 (each channel x 255, truncated).
  const int s[3] = {255, 127, 63}, sa = 127, d[3] = {51, 102, 153};
  for (int type = 0; type < ENG_NUM_BLENDING_TYPES; ++type)
  {
    // The state persists between rounds, so each type is switched on straight over the one before
    // it.
    device->EnableBlendingType(type);
    Rgb got = DrawBlendedQuad(device);
    const int src = kBlendTable[type][0], dst = kBlendTable[type][1];
    Rgb want = {Blend(src, dst, s[0], sa, d[0]), Blend(src, dst, s[1], sa, d[1]), Blend(src, dst, s[2], sa, d[2])};
    // One step of tolerance per channel allows for rounding in the renderer that differs from
    // lroundf.
    EXPECT_TRUE(Near(got, want, 1)) << "type " << type;
  }
  // Destination alpha reads as an opaque frame.
  device->SetBlendingFactors(EngBlendInvDestAlpha, EngBlendDestAlpha);
  // On an opaque frame the source is multiplied by 1 - 1 = 0 and the destination by 1, so the quad
  // leaves the background as it was.
  EXPECT_TRUE(Near(DrawBlendedQuad(device), {51, 102, 153}, 1));
  device->DisableBlending();
  // With blending off the quad's own bytes arrive unmixed, so no tolerance is needed. 0.5 x 255 =
  // 127.5 is stored as 127, and 0.25 x 255 = 63.75 as 63.
  EXPECT_TRUE(Near(DrawBlendedQuad(device), {255, 127, 63}, 0));
}

TEST_F(GraphicsGL, BlendingStateIsCachedAndChecked)
{
  // The counter is only compared with an earlier reading of itself, so what was sent before this
  // test does not matter.
  unsigned before = gl->GetStateSends();
  device->EnableBlendingType(0);
  unsigned first = gl->GetStateSends() - before;
  EXPECT_GT(first, 0u);
  device->EnableBlendingType(0);
  // The total has not grown since the first call: setting the type that is already in force sends
  // nothing to GL.
  EXPECT_EQ(gl->GetStateSends() - before, first);
  char on = 0;
  int source = 0, destination = 0;
  EXPECT_EQ(device->GetBlendingState(&on, &source, &destination), 1);
  EXPECT_EQ(source, EngBlendSrcAlpha);
  EXPECT_EQ(destination, EngBlendInvSrcAlpha);

  // The valid types are 0 to 18, one for each row of kBlendTable, so these two are the nearest
  // numbers outside the range on either side.
  for (int bad : {19, -1})
  {
    device->EnableBlendingType(bad);
    EXPECT_TRUE(TestLogContains(("Invalid Blending Type " + std::to_string(bad)).c_str()));
  }
  device->GetBlendingState(&on, &source, &destination);
  // A refused type changes nothing: the factors of type 0 are still in force.
  EXPECT_EQ(source, EngBlendSrcAlpha);
  // Row 16 of kBlendTable is {3, 2}: source colour and one.
  device->EnableBlendingType(16);
  // Each output may be null when the caller does not want it; the return value still tells whether
  // blending is on.
  device->GetBlendingState(nullptr, &source, &destination);
  EXPECT_EQ(source, EngBlendSrcColour);
  EXPECT_EQ(destination, EngBlendOne);

  EXPECT_TRUE(device->SaveOrRestoreBlendingState(true));
  // There is room for one saved state, not a stack, so a second save without a restore between is
  // refused.
  EXPECT_FALSE(device->SaveOrRestoreBlendingState(true));
  EXPECT_TRUE(TestLogContains("Already saved"));
  device->DisableBlending();
  // Read again after the first disable, so that only the repeated one is measured; it must send
  // nothing.
  before = gl->GetStateSends();
  device->DisableBlending();
  EXPECT_EQ(gl->GetStateSends(), before);
  EXPECT_TRUE(device->SaveOrRestoreBlendingState(false));
  // The restore brings back both the on state and the factors, although blending was disabled
  // after the save.
  EXPECT_EQ(device->GetBlendingState(nullptr, &source, nullptr), 1);
  EXPECT_EQ(source, EngBlendSrcColour);
  // The restore emptied the slot, so a second one has nothing to bring back.
  EXPECT_FALSE(device->SaveOrRestoreBlendingState(false));
  EXPECT_TRUE(TestLogContains("Not saved"));
}

TEST_F(GraphicsGL, OtherStatesReportWhetherTheyChanged)
{
  // A new device already culls one side, so this asks for the state in force, which is logged.
  device->ShowTwoSidedPolygons(false);
  EXPECT_TRUE(TestLogContains("Flag already set to 0"));
  // The result says whether this call did the switching, so a caller can tell whether it has
  // anything to switch back on. The second call finds the state off and answers false.
  EXPECT_TRUE(device->TurnOffZBufferIfOn());
  EXPECT_FALSE(device->TurnOffZBufferIfOn());
  EXPECT_TRUE(device->TurnOffLightingIfOn());
  EXPECT_FALSE(device->TurnOffLightingIfOn());
  EXPECT_FALSE(device->IsLightingOn());
  device->TurnOffCrop();
  EXPECT_TRUE(TestLogContains("Crop is not on."));
  // An aspect of 0 and a field of view of 180 are both refused, and the defaults 1 and 45 stay.
  // The 60 further down shows that a usable value is taken.
  device->SetPerspectiveAspect(0, true);
  EXPECT_TRUE(TestLogContains("Bad Aspect [ 0.000]"));
  EXPECT_EQ(device->GetPerspectiveAspect(), 1.0f);
  device->SetPerspectiveFOV(180, true);
  EXPECT_TRUE(TestLogContains("Bad FOV [180.000]"));
  EXPECT_EQ(device->GetPerspectiveFOV(), 45.0f);
  device->SetPerspectiveFOV(60, true);
  EXPECT_EQ(device->GetPerspectiveFOV(), 60.0f);
}

TEST_F(GraphicsGL, MatrixStacksAndTheTwoDimensionalMode)
{
  EngMatrix m;
  // Ten pushes fill the stack. Each matrix is marked by its x scale, 1 to 10, so the pops can tell
  // which one came back.
  for (int i = 0; i < 10; ++i)
  {
    device->SetTransformMatrixScale(float(i + 1), 1, 1);
    device->PushTransformMatrix();
  }
  device->SetTransformMatrixScale(99, 1, 1);
  // The stack is full, so this push is dropped with a log line. The 99 must not turn up in the
  // pops below.
  device->PushTransformMatrix();
  EXPECT_TRUE(TestLogContains("Too many pushes"));
  // Last in, first out: the first pop gives scale 10 and the tenth gives 1.
  for (int i = 9; i >= 0; --i)
  {
    device->PopTransformMatrix();
    gl->GetTransformMatrix(&m);
    EXPECT_EQ(m.m[0][0], float(i + 1));
  }
  EXPECT_FALSE(TestLogContains("Not pushed"));
  // The eleventh pop has no partner, since the refused push stored nothing.
  device->PopTransformMatrix();
  EXPECT_TRUE(TestLogContains("Not pushed"));

  // The 2-D mode keeps the 3-D matrices, lighting and Z test for afterwards.
  const _Vector3d eye = {0, -5, 5}, target = {0, 0, 0};
  ASSERT_TRUE(device->SetViewMatrixLookAt(&eye, &target));
  EngMatrix view3d, projection3d;
  device->GetViewMatrix(&view3d);
  gl->GetProjectionMatrix(&projection3d);
  // Left on the stack on purpose: entering the 2-D mode with a pushed matrix is reported but still
  // goes ahead.
  device->PushTransformMatrix();
  device->PrepareFor2D(true);
  EXPECT_TRUE(TestLogContains("Transform matrix stack level not 0 (1)"));
  EXPECT_TRUE(device->IsPreparedFor2D());
  EXPECT_FALSE(device->IsLightingOn());
  EXPECT_FALSE(gl->IsZBufferOn());
  device->GetViewMatrix(&m);
  // Row 3 holds the translation, so the 2-D view has no shift in depth, unlike the look-at camera
  // set above.
  EXPECT_EQ(m.m[3][2], 0.0f);
  // In 2-D mode already, this variant answers false without complaint, while the plain call below
  // logs the repeat. A caller can use the answer to decide whether the restore is its own to make.
  EXPECT_FALSE(device->PrepareFor2DIfNotPrepared(true));
  device->PrepareFor2D(true);
  EXPECT_TRUE(TestLogContains("Already Called"));
  device->RestoreAfter2D();
  EXPECT_FALSE(device->IsPreparedFor2D());
  EXPECT_TRUE(device->IsLightingOn());
  EXPECT_TRUE(gl->IsZBufferOn());
  device->GetViewMatrix(&m);
  // The comparison is byte for byte, so the matrices have to come back exactly as they were, with
  // no rounding from working them out again.
  EXPECT_EQ(memcmp(&m, &view3d, sizeof(m)), 0);
  gl->GetProjectionMatrix(&m);
  EXPECT_EQ(memcmp(&m, &projection3d, sizeof(m)), 0);
  device->RestoreAfter2D();
  EXPECT_TRUE(TestLogContains("Not prepared"));
  // Takes off the matrix pushed before the 2-D mode, which brings the stack back to level 0 for
  // the last round.
  device->PopTransformMatrix();
  // With false the lighting is left as it is, where true switched it off.
  EXPECT_TRUE(device->PrepareFor2DIfNotPrepared(false));
  EXPECT_TRUE(device->IsLightingOn());
  device->RestoreAfter2D();
}

namespace
{
// Left: a triangle clockwise on screen; right: one counter-clockwise; bottom: a screen-space quad drawn
// mirrored (counter-clockwise). Returns which of the three were drawn.
struct Drawn
{
  bool clockwise, counterClockwise, mirroredQuad;
};

// The culling change runs after the clear and before anything is drawn, and it stays on the device
// afterwards. Scenes drawn one after another therefore build on each other's state.
Drawn DrawWindingScene(EngDevice* device, void (*setCulling)(EngDevice*))
{
  EngTriangleList list;
  EXPECT_TRUE(list.Create(ETLT_POS_COL, nullptr, 2));
  // Right along the top and then down to the left is clockwise on a screen whose y grows
  // downwards. The other triangle goes down first. Pixel (35, 35) is unit (70, 70) and pixel (195,
  // 35) is unit (390, 70), both well inside their triangles.
  list.SetPositionsRatioed(0, 40, 40, 0, 280, 40, 0, 40, 280, 0);
  list.SetPositionsRatioed(1, 360, 40, 0, 360, 280, 0, 600, 40, 0);
  EngVertexBufferGL quad;
  EXPECT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  // The negative width runs the quad leftwards from 200 to 140, which reverses its winding. It
  // covers rows 180 to 220, so pixel (170, 200) is its middle.
  quad.SetPositions(200, 180, -60, 40);
  EXPECT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  setCulling(device);
  // The list is placed in 640 by 480 units and needs the 2-D mode. The screen-space quad does not,
  // and is drawn after the mode has ended.
  device->PrepareFor2D(true);
  list.DrawAll();
  device->RestoreAfter2D();
  quad.Draw();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  return {GraphicsTestWindow::Pixel(frame, 35, 35).r > 128, GraphicsTestWindow::Pixel(frame, 195, 35).r > 128,
          GraphicsTestWindow::Pixel(frame, 170, 200).r > 128};
}

// Where the frame is drawn: straight into the window (where the renderer allows it), into the device's
// own framebuffer, or there with the shader doing glClipControl's work. The same pictures in all three.
enum class FrameKind
{
  Window,
  OwnFramebuffer,
  ShaderEmulation,
};

// Runs each TEST_P below once for each kind of frame. At most one of the two switches is on at a
// time; the Window kind leaves both off.
class FrameKinds : public GraphicsGL, public testing::WithParamInterface<FrameKind>
{
protected:
  void SetUp() override
  {
    // The switches are static, so they can be set before the base SetUp. The tests count on the
    // device it hands over following them.
    EngDeviceGL::TestForceNoClipControl(GetParam() == FrameKind::ShaderEmulation);
    EngDeviceGL::TestForceOwnFramebuffer(GetParam() == FrameKind::OwnFramebuffer);
    GraphicsGL::SetUp();
  }
  void TearDown() override
  {
    // Static switches would otherwise carry over into the tests that run after this one.
    EngDeviceGL::TestForceNoClipControl(false);
    EngDeviceGL::TestForceOwnFramebuffer(false);
  }
};
}  // namespace

TEST_P(FrameKinds, TheFrameIsWhereItShouldBe)
{
  // Without this check a driver lacking glClipControl would run the shader's way under the names
  // of the other two kinds.
  if (GetParam() != FrameKind::ShaderEmulation)
    EXPECT_TRUE(gl->HasClipControl()) << "the driver has no glClipControl: the shader does its work";
  else
    EXPECT_FALSE(gl->HasClipControl());
  const std::string renderer = gl->GetRendererName();
  const bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
  // Drawing straight into the window is expected only of Mesa's software renderers. On another
  // renderer the Window kind also ends up in the device's own framebuffer.
  EXPECT_EQ(gl->FrameInWindow(), GetParam() == FrameKind::Window && software) << renderer;
  // In GL, framebuffer 0 is the window's own.
  EXPECT_EQ(gl->GetFramebuffer() == 0, gl->FrameInWindow());

  // Between frames the frame reads back as the last one finished, top row first.
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0.2f, 0.4f, 0.6f);
  device->ClearScreen();
  EngVertexBufferGL quad;
  ASSERT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  quad.SetPositions(0, 0, W / 4, H / 4);
  quad.SetColour(1, 0, 0, 1);
  quad.Draw();
  device->EndRendering();
  const std::vector<unsigned char> drawn = GraphicsTestWindow::Frame();
  EXPECT_EQ(GraphicsTestWindow::Pixel(drawn, 10, 10), (Rgb{255, 0, 0}));
  // Left and near the bottom: the red would be here if the rows came back bottom first.
  EXPECT_EQ(GraphicsTestWindow::Pixel(drawn, 10, H - 10), (Rgb{51, 102, 153}));
  device->SwapBuffers();
  // GL itself promises nothing about the back buffer after a swap, so the device has to see to it
  // that the finished frame can still be read, unchanged to the byte.
  EXPECT_TRUE(GraphicsTestWindow::Frame() == drawn);
  EXPECT_TRUE(EngUtilsGL_CheckGL("Test", "the frame"));
}

TEST_P(FrameKinds, CullModesKeepTheFacesTheySay)
{
  // New device: counter-clockwise faces are culled, so clockwise ones are the front.
  Drawn d = DrawWindingScene(device, [](EngDevice*) {});
  EXPECT_TRUE(d.clockwise);
  EXPECT_FALSE(d.counterClockwise);
  EXPECT_FALSE(d.mirroredQuad);
  // Two-sided drawing must let all three shapes through, including the mirrored quad.
  d = DrawWindingScene(device, [](EngDevice* dev) { dev->ShowTwoSidedPolygons(true); });
  EXPECT_TRUE(d.clockwise && d.counterClockwise && d.mirroredQuad);
  // The scene before left two-sided drawing on. Choosing a winding has to bring culling back as
  // well, or the clockwise triangle would still show.
  d = DrawWindingScene(device, [](EngDevice* dev) { dev->SetCullCounterClockwise(false); });
  EXPECT_FALSE(d.clockwise);
  EXPECT_TRUE(d.counterClockwise);
  EXPECT_TRUE(d.mirroredQuad);
  d = DrawWindingScene(device, [](EngDevice* dev) { dev->SetCullCounterClockwise(true); });
  EXPECT_TRUE(d.clockwise);
  EXPECT_FALSE(d.counterClockwise);
}

// The last argument gives each kind a readable suffix in place of its index. gtest wants these
// names unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Frame, FrameKinds,
                         testing::Values(FrameKind::Window, FrameKind::OwnFramebuffer, FrameKind::ShaderEmulation),
                         [](const testing::TestParamInfo<FrameKind>& info) {
                           return info.param == FrameKind::Window           ? "Window"
                                  : info.param == FrameKind::OwnFramebuffer ? "OwnFramebuffer"
                                                                            : "ShaderEmulation";
                         });

namespace
{
// A white screen-space quad over the whole frame.
void DrawWhiteScreen()
{
  // Sets no colour and counts on the quad's default being white. Rendering must have begun; the
  // viewport and crop in force decide how much of the frame turns white.
  EngVertexBufferGL quad;
  EXPECT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  quad.SetPositions(0, 0, W, H);
  quad.Draw();
}
}  // namespace

TEST_P(FrameKinds, CropFollowsTheViewportAndClearCoversOnlyTheViewport)
{
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  // Half the width: the 640 by 480 space of the crop shrinks with it and starts at its left edge.
  device->SetViewportToSize(W / 2, 0, W / 2, H);
  EXPECT_FALSE(device->IsViewportFullScreen());
  // 320 of 640 units is half of a viewport 160 pixels wide, so 80 pixels starting at its left
  // edge: columns 160 to 239. Column 150 lies before the viewport, and 241 lies inside it but past
  // the crop.
  ASSERT_TRUE(device->TurnOnCrop(0, 0, 320, 480));
  DrawWhiteScreen();
  device->TurnOffCrop();
  device->SetViewportFullScreen();
  // Read back while rendering is still on: everything drawn so far has to be in the picture.
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 150, 100).r, 0);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 200, 100).r, 255);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 239, 100).r, 255);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 241, 100).r, 0);

  // Full-screen crop in 640 by 480 units: (20, 40, 100, 60) is pixels 10..59 across, 20..49 down.
  device->ClearScreen();
  ASSERT_TRUE(device->TurnOnCropFullScreen(20, 40, 100, 60));
  EXPECT_TRUE(device->IsCropOn());
  DrawWhiteScreen();
  device->TurnOffCrop();
  frame = GraphicsTestWindow::Frame();
  // The first and last pixels inside the crop are checked, then the first column and the first row
  // outside it, so an edge that is off by one shows up.
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 10, 20).r, 255);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 59, 49).r, 255);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 60, 30).r, 0);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 30, 50).r, 0);

  // A clear covers the viewport in force only.
  _Dimension quarter = {0, 0, 320, 240};
  // 320 by 240 units is 160 by 120 pixels. (100, 100) is inside, (200, 100) is to the right of it
  // and (100, 150) is below it.
  device->SetViewportRatioed(&quarter);
  device->SetClearColour(1, 1, 1);
  device->ClearTarget();
  // The clear may wait for what comes after it: it keeps the colour and place of its own time.
  device->SetClearColour(0, 0, 0);
  // Null stands for the whole frame.
  device->SetViewportToSize(nullptr);
  EXPECT_TRUE(device->IsViewportFullScreen());
  device->EndRendering();
  frame = GraphicsTestWindow::Frame();
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 100, 100).r, 255);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 200, 100).r, 0);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 100, 150).r, 0);
  _EngViewport v;
  device->GetViewport(&v);
  EXPECT_EQ(v.width, unsigned(W));
}

TEST_F(GraphicsGL, PickingUsesTheDeviceCamera)
{
  const _Vector3d eye = {0, -6, 6}, target = {0, 0, 0};
  // The default aspect is 1, which does not fit a 4 by 3 frame; the picking ray would be squeezed
  // sideways.
  device->SetPerspectiveAspect(float(W) / float(H), true);
  ASSERT_TRUE(device->SetViewMatrixLookAt(&eye, &target));
  float x = 5, y = 5;
  // The camera looks at the origin, so the middle of the screen meets the plane z = 0 there. Both
  // outputs start at 5, so a call that wrote nothing would fail the checks.
  ASSERT_TRUE(device->GetWorldPosFromScreenPos(W / 2, H / 2, 0, &x, &y));
  EXPECT_NEAR(x, 0, 0.05f);
  EXPECT_NEAR(y, 0, 0.05f);
  ASSERT_TRUE(device->GetWorldPosFromScreenPos(W / 2, H / 4, 0, &x, &y));
  EXPECT_GT(y, 0.5f);  // higher on screen is further along +y
}
