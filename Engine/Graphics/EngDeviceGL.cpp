// EngDeviceGL.cpp - the GL device's life: creation from the window's mode, the engine-owned frame, the
// frame calls, the lost-device cycle, GPU synchronisation, screenshots and release.
//
//   1. Process-wide state and test hooks
//   2. Construction, creation and release
//   3. The frame: begin, end, present, read back
//   4. Lost device
//   5. GPU synchronisation
//   6. Screenshots
#include "EngDeviceGL.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngDeviceGLShader.h"
#include "EngQuadBatchGL.h"
#include "EngDeviceSettings.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngPlatform.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngUtilsGL.h"
#include "EngWindow.h"

#include <epoxy/gl.h>
#include <lodepng.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// stb_image_write's implementation lives in Debian's libstb (its header only declares it).
#include <stb/stb_image_write.h>

// ================================================================================================
// 1. Process-wide state and test hooks
// ================================================================================================
int EngBlendZero = 1, EngBlendOne = 2, EngBlendSrcColour = 3, EngBlendInvSrcColour = 4, EngBlendSrcAlpha = 5,
    EngBlendInvSrcAlpha = 6, EngBlendDestAlpha = 7, EngBlendInvDestAlpha = 8, EngBlendDestColour = 9,
    EngBlendInvDestColour = 10, EngBlendSrcAlphaSat = 11;

// The setting that silences the software-renderer warning box (the log line stays).
constexpr const char* kSoftwareWarningSetting = "SoftwareRendererWarning";
constexpr const char* kSoftwareWarning = "Switching to sofware renderer and no hardware renderer found.";

namespace
{
unsigned g_generation = 0;
EngDeviceGLTextureResolver g_textureResolver = nullptr;
bool g_testLost = false;
unsigned g_testFailSync = 0;
bool g_testNoClipControl = false;
bool g_testComparedSamplers = false;
int g_testSamples = 0;
bool g_testOwnFramebuffer = false;
bool g_softwareWarningShown = false;

void* WindowHandle(EngDevice* owner)
{
  EngWindow* window = owner ? owner->GetOwner() : nullptr;
  return window ? window->GetPlatformHandle() : nullptr;
}

bool IsSoftwareRenderer(const char* name)
{
  return strstr(name, "llvmpipe") || strstr(name, "softpipe") || strstr(name, "Software Rasterizer") ||
         strstr(name, "swrast");
}

// The warning box would wait for a click: an unattended run (the test mode, a software renderer asked
// for on purpose, or the setting off) only logs it.
bool ShowSoftwareWarningBox()
{
  return !EngMainIsPublishTest() && !getenv("LIBGL_ALWAYS_SOFTWARE") &&
         EngSettingsGetBool(kSoftwareWarningSetting, true);
}
}  // namespace

unsigned EngDeviceGLGetGeneration() { return g_generation; }

namespace
{
bool g_rendererThreadsOurs = false;  // the count in the environment is the one chosen here
}  // namespace

void EngDeviceChooseSoftwareRendererThreads()
{
  g_rendererThreadsOurs = false;
  if (getenv("LP_NUM_THREADS"))
    return;
  // Made while the process has one thread: later the value is only replaced, never added, so a thread
  // reading the environment meanwhile sees one or the other.
  setenv("LP_NUM_THREADS", "1", 1);
  g_rendererThreadsOurs = true;
}

void EngDeviceSizeSoftwareRendererThreads(int width, int height)
{
  if (!g_rendererThreadsOurs)
    return;
  const long long pixels = std::max(0LL, (long long)width * height);
  const long long cores = EngMiscAllowedCpus();
  const long long byArea =
    (pixels + ENG_SOFTWARE_RENDERER_PIXELS_PER_THREAD - 1) / ENG_SOFTWARE_RENDERER_PIXELS_PER_THREAD;
  const long long threads = std::clamp(std::max(byArea, 2LL), 1LL, cores);
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

EngUInt32 EngDeviceGLPackColour(float red, float green, float blue, float alpha)
{
  auto byte = [](float v) { return EngUInt32(v <= 0.0f ? 0.0f : v >= 1.0f ? 255.0f : v * 255.0f); };
  return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

EngDeviceGLTextureResolver EngDeviceGLSetTextureResolver(EngDeviceGLTextureResolver resolver)
{
  EngDeviceGLTextureResolver previous = g_textureResolver;
  g_textureResolver = resolver;
  return previous;
}

unsigned EngDeviceGLGetTextureName(const EngTexture* texture)
{
  return texture && g_textureResolver ? g_textureResolver(texture) : 0;
}

void EngDeviceGL::TestSetLost(bool lost) { g_testLost = lost; }
void EngDeviceGL::TestFailSyncMethods(unsigned mask) { g_testFailSync = mask; }
void EngDeviceGL::TestForceNoClipControl(bool on) { g_testNoClipControl = on; }
void EngDeviceGL::TestForceComparedSamplers(bool on) { g_testComparedSamplers = on; }
void EngDeviceGL::TestForceSamples(int count) { g_testSamples = count; }
void EngDeviceGL::TestForceOwnFramebuffer(bool on) { g_testOwnFramebuffer = on; }
void EngDeviceGL::TestResetSoftwareWarning() { g_softwareWarningShown = false; }

// ================================================================================================
// 2. Construction, creation and release
// ================================================================================================
EngDeviceGL::EngDeviceGL(EngDevice* owner) : owner(owner)
{
  projection.SetIdentity();
  view.SetIdentity();
  world.SetIdentity();
  identity.SetIdentity();
  EngBlendZero = 1, EngBlendOne = 2, EngBlendSrcColour = 3, EngBlendInvSrcColour = 4, EngBlendSrcAlpha = 5;
  EngBlendInvSrcAlpha = 6, EngBlendDestAlpha = 7, EngBlendInvDestAlpha = 8, EngBlendDestColour = 9;
  EngBlendInvDestColour = 10, EngBlendSrcAlphaSat = 11;
}

EngDeviceGL::~EngDeviceGL()
{
  DoSyncGpuWithCpu(0, 1);
  DoSyncGpuWithCpu(1, 1);
  EngDimEnd_GL();
  Cleanup3DEnvironment();
}

bool EngDeviceGL::Create(char windowedMode, int w, int h, int bits, int refresh)
{
  if (!SetupCreate(windowedMode, w, h, bits, refresh))
  {
    // A failed change leaves no device behind.
    Cleanup3DEnvironment();
    return false;
  }
  RestoreStates();
  return true;
}

bool EngDeviceGL::StartGL()
{
  if (context)
    return true;
  void* handle = WindowHandle(owner);
  if (!handle)
  {
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "EngDeviceGL::DoChangeDevice", "No parent window");
    return false;
  }
  context = EngPlatformGLCreateContext(handle);
  if (!context)
  {
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "Error", "Could not create the OpenGL context");
    return false;
  }
  if (epoxy_gl_version() < 33)
  {
    DebugError(ENG_FN, "OpenGL %d.%d", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "Error", "Incorrect OpenGL Version (3.3 is needed)");
    EngPlatformGLDestroyContext(context);
    context = nullptr;
    return false;
  }
  ++g_generation;
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  snprintf(renderer, sizeof(renderer), "%s", name ? name : "");
  clipControl = !g_testNoClipControl && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
  shader = new EngDeviceGLShader();
  if (!shader->Create(!clipControl))
  {
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "Error", "Could not create the OpenGL shaders");
    return false;
  }
  // Without the batch every quad is drawn on its own: slower, the same picture.
  quadBatch = new EngQuadBatchGL();
  const bool indexSamplers = !g_testComparedSamplers && strstr(renderer, "llvmpipe") && epoxy_gl_version() >= 40;
  if (!quadBatch->Create(!clipControl, indexSamplers))
  {
    delete quadBatch;
    quadBatch = nullptr;
  }
  return true;
}

bool EngDeviceGL::SetupCreate(char windowedMode, int w, int h, int bits, int refresh)
{
  if (!StartGL())
    return false;
  EngWindow* window = owner->GetOwner();
  const _EngCreateWindowParms& parms = window->GetParms();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int wanted = g_testSamples ? g_testSamples
                                   : EngDeviceSamplesForAntiAliasing(parms.antiAliasingType,
                                                                     parms.antiAliasingQuality, INT_MAX);
  _EngDeviceSettings request = {windowedMode, w, h, bits, refresh, wanted, 0};
  _EngDeviceSettings found;
  if (!EngDeviceFindValidSettings(&found, &request, maxSamples, parms.presentationChoice))
  {
    DebugError(ENG_FN, "Could not find valid settings");
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "EngDeviceGL::Create", "Could not find valid settings");
    return false;
  }
  if (!DoChangeDevice(found))
  {
    DebugError(ENG_FN, "Could not change device");
    return false;
  }
  return true;
}

bool EngDeviceGL::DoChangeDevice(const _EngDeviceSettings& s)
{
  windowed = s.windowed;
  bitsPerPixel = s.bitsPerPixel;
  refreshRate = s.refreshRate;
  samples = s.samples;
  swapInterval = s.swapInterval;
  if (IsSoftwareRenderer(renderer) && !g_softwareWarningShown)
  {
    // Once per run: a full-screen game re-creates its device on every return to it.
    g_softwareWarningShown = true;
    DebugWarningFn(ENG_FN, "%s (%s)", kSoftwareWarning, renderer);
    const char* threads = getenv("LP_NUM_THREADS");
    DebugInfo("Software renderer's threads: %s", threads ? threads : "one a core");
    if (ShowSoftwareWarningBox())
      EngMiscShowPopupMessage(ENG_POPUP_WARNING, "", kSoftwareWarning);
  }
  EngPlatformGLSetSwapInterval(swapInterval);
  EngPlatformGLDrawableSize(WindowHandle(owner), &width, &height);
  if (!MakeFramebuffer())
  {
    if (samples)
      EngMiscShowPopupMessage(ENG_POPUP_ERROR, "Cannot Create Graphics Device",
                              "Try turning off anti aliasing, or running in a lower resolution.");
    else
      EngMiscShowPopupMessage(ENG_POPUP_ERROR, "EngDeviceGL::DoChangeDevice", "Could not create the graphics device");
    return false;
  }
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  glGenSamplers(1, &sampler);
  glBindSampler(0, sampler);
  // Clockwise on screen is the front. glClipControl's upper-left origin makes GL judge the winding as it
  // is seen, as does the lower-left one in the window (its picture is not flipped); the shader's own y
  // flip does not, so there clockwise on screen is GL's counter-clockwise.
  frontFaceClockwise = clipControl ? 1 : 0;
  glFrontFace(frontFaceClockwise ? GL_CW : GL_CCW);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  EngWindow* window = owner->GetOwner();
  window->SetMode(windowed, width, height, bitsPerPixel, refreshRate);
  DebugInfo("OpenGL device: %s, %s, %d x %d, %d samples, %s frame%s%s", renderer,
            reinterpret_cast<const char*>(glGetString(GL_VERSION)), width, height, samples,
            frameAlphaMasked ? "RGBA8" : "RGB8", frameInWindow ? " in the window" : "",
            clipControl ? "" : ", clip control in the shader");
  return EngUtilsGL_CheckGL(ENG_FN, "DoChangeDevice");
}

// Whether the frame may be drawn straight into the window's back buffer (see EngDeviceGL.h): a software
// renderer's, single-sampled, of the frame's size, with a depth buffer, and GL's own origin at hand.
bool EngDeviceGL::WindowCanHoldFrame()
{
  void* handle = WindowHandle(owner);
  if (g_testOwnFramebuffer || !clipControl || samples || !handle || !IsSoftwareRenderer(renderer))
    return false;
  int w = 0, h = 0;
  EngPlatformGLDrawableSize(handle, &w, &h);
  if (w != width || h != height)
    return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depth = 0, alpha = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
  if (!EngUtilsGL_CheckGL(ENG_FN, "the window's buffers") || depth < 24)
    return false;
  frameAlphaMasked = alpha > 0;
  return true;
}

bool EngDeviceGL::MakeFramebuffer()
{
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  // A new frame starts black (alpha 1 where it has alpha), then alpha writes stay masked where it has it.
  auto clearNew = [this] {
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, frameAlphaMasked ? GL_FALSE : GL_TRUE);
    if (cropOn)
      glEnable(GL_SCISSOR_TEST);
  };
  if (WindowCanHoldFrame())
  {
    frameInWindow = 1;
    framebuffer = 0;
    BindFrame();
    clearNew();
    return EngUtilsGL_CheckGL(ENG_FN, "the frame in the window");
  }
  frameInWindow = 0;
  // The frame has no alpha channel, as the classic X8R8G8B8 back buffer: destination alpha reads 1 and
  // drawing into textures (which have alpha) needs no special mask. A driver that cannot render to RGB8
  // gets RGBA8 with alpha writes masked, which keeps the frame's alpha at 1 the same way.
  for (GLenum format : {GL_RGB8, GL_RGBA8})
  {
    frameAlphaMasked = format == GL_RGBA8;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colourBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_UNSUPPORTED && format == GL_RGB8)
    {
      FreeFramebuffer();
      glGetError();
      continue;
    }
    bool ok = EngUtilsGL_ErrorCheck(ENG_FN, "glCheckFramebufferStatus", status);
    if (ok && samples)
    {
      glGenFramebuffers(1, &resolveFramebuffer);
      glGenRenderbuffers(1, &resolveColour);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColour);
      glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour);
      ok = EngUtilsGL_ErrorCheck(ENG_FN, "glCheckFramebufferStatus(2)", glCheckFramebufferStatus(GL_FRAMEBUFFER));
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    if (!ok || !EngUtilsGL_CheckGL(ENG_FN, "glRenderbufferStorage"))
    {
      FreeFramebuffer();
      return false;
    }
    BindFrame();
    clearNew();
    return true;
  }
  return false;
}

void EngDeviceGL::FreeFramebuffer()
{
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  unsigned fbos[] = {framebuffer, resolveFramebuffer};
  unsigned rbs[] = {colourBuffer, depthBuffer, resolveColour};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(3, rbs);
  framebuffer = colourBuffer = depthBuffer = resolveFramebuffer = resolveColour = 0;
  frameInWindow = drawingIntoWindow = 0;
}

void EngDeviceGL::Cleanup3DEnvironment()
{
  if (!context)
    return;
  FlushQuads();
  FreeFramebuffer();
  FreeLayer();
  layerFailed = 0;
  if (sampler)
    glDeleteSamplers(1, &sampler);
  sampler = 0;
  if (shader)
  {
    shader->Release();
    delete shader;
    shader = nullptr;
  }
  if (quadBatch)
  {
    quadBatch->Release();
    delete quadBatch;
    quadBatch = nullptr;
  }
  EngUtilsGL_CheckGL(ENG_FN, "Release");
  EngPlatformGLDestroyContext(context);
  context = nullptr;
  rendering = 0;
}

void EngDeviceGL::UpdateScreenSize()
{
  ReadFullScreenViewport();
  void* handle = WindowHandle(owner);
  if (!context || !handle)
    return;
  int w = 0, h = 0;
  EngPlatformGLDrawableSize(handle, &w, &h);
  if (w > 0 && h > 0 && (w != width || h != height))
  {
    FlushQuads();
    // The frame follows the window: the interface is laid out for the window's size.
    FreeFramebuffer();
    width = w;
    height = h;
    MakeFramebuffer();
  }
  if (viewportFullScreen)
    SetViewportFullScreen();
}

void EngDeviceGL::RestoreDefaultRenderTarget()
{
  if (!context)
    return;
  FlushQuads();
  BindFrame();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, frameAlphaMasked ? GL_FALSE : GL_TRUE);
  ApplyViewport(viewportFullScreen ? fullViewport : viewport);
}

void EngDeviceGL::BindFrame()
{
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  drawingIntoWindow = frameInWindow;
  if (clipControl)
    glClipControl(drawingIntoWindow ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  if (cropOn)
    ApplyScissor(cropRect[0], cropRect[1], cropRect[2], cropRect[3]);
}

void EngDeviceGL::DrawingIntoTexture()
{
  if (!drawingIntoWindow)
    return;
  drawingIntoWindow = 0;
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  if (cropOn)
    ApplyScissor(cropRect[0], cropRect[1], cropRect[2], cropRect[3]);
}

// ================================================================================================
// 3. The frame
// ================================================================================================
bool EngDeviceGL::BeginRendering()
{
  if (!context)
    return false;
  if (lost)
  {
    // Begins fail until the device may be used again and five seconds have passed since the loss; then
    // the window re-creates the device on its next event processing.
    if (!TestCooperativeLevel())
      return false;
    EngWindow* window = owner ? owner->GetOwner() : nullptr;
    if (window && EngDeviceGetCurrent() && EngMainTime - timeOfLoss > 5.0)
    {
      DebugInfo("Re-creating device that was lost.");
      lost = 0;
      timeOfLoss = 0;
      window->RequestDeviceRecreate();
    }
    return false;
  }
  if (rendering)
  {
    DebugError(ENG_FN, "Already rendering");
    EndRendering();
  }
  FlushQuads();
  BindFrame();
  rendering = 1;
  return true;
}

void EngDeviceGL::EndRendering()
{
  if (!context)
    return;
  if (!rendering)
  {
    DebugError(ENG_FN, "Not rendering");
    return;
  }
  FlushQuads();
  rendering = 0;
  ++drawCounts.frames;
}

void EngDeviceGL::SwapBuffers()
{
  if (!context)
  {
    DebugError(ENG_FN, "No device");
    return;
  }
  FlushQuads();
  void* handle = WindowHandle(owner);
  int w = width, h = height;
  if (handle)
    EngPlatformGLDrawableSize(handle, &w, &h);
  if (!frameInWindow)
  {
    glDisable(GL_SCISSOR_TEST);
    unsigned source = framebuffer;
    if (samples)
    {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = resolveFramebuffer;
    }
    // The frame's row 0 is its top; the window's is its bottom.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                      w == width && h == height ? GL_NEAREST : GL_LINEAR);
  }
  if (handle)
  {
    EngPlatformGLSwap(handle);
    // How long the player waited for a picture (the start-up benchmark reads this line).
    static bool firstShown = false;
    if (!firstShown)
    {
      firstShown = true;
      DebugInfo("First frame on screen %.2f s after the start", EngMiscSecondsSinceProcessStart());
    }
  }
  BindFrame();
  if (cropOn)
    glEnable(GL_SCISSOR_TEST);
  unsigned result = TestCooperativeLevel() ? ENG_GL_OK : ENG_GL_ERR_DEVICELOST;
  if (result == ENG_GL_ERR_DEVICELOST)
  {
    DebugInfo("Warning: Device Lost...");
    if (!lost)
      timeOfLoss = EngMainTime;
    lost = 1;
  }
  else if (result != ENG_GL_OK)
    DebugError(ENG_FN, "Unexpected error.");
}

bool EngDeviceGL::ReadFrame(unsigned char* out, int w, int h)
{
  if (!context || !out || w != width || h != height)
    return false;
  FlushQuads();
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  unsigned source = framebuffer;
  if (samples)
  {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (cropOn)
      glEnable(GL_SCISSOR_TEST);
    source = resolveFramebuffer;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
  if (frameInWindow)
  {
    // The window's row 0 is its bottom: the rows go top first.
    const size_t row = size_t(w) * 4;
    std::vector<unsigned char> swap(row);
    for (int y = 0; y < h / 2; ++y)
    {
      unsigned char* top = out + size_t(y) * row;
      unsigned char* bottom = out + size_t(h - 1 - y) * row;
      memcpy(swap.data(), top, row);
      memcpy(top, bottom, row);
      memcpy(bottom, swap.data(), row);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  return EngUtilsGL_CheckGL(ENG_FN, "glReadPixels");
}

void EngDeviceGL::Finish()
{
  if (!context)
    return;
  FlushQuads();
  glFinish();
}

// ================================================================================================
// 4. Lost device
// ================================================================================================
// GL reports a lost context only on robust contexts (a reset); the test hook stands in for the rest.
bool EngDeviceGL::TestCooperativeLevel() const
{
  if (g_testLost)
    return false;
  if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness"))
    return glGetGraphicsResetStatus() == GL_NO_ERROR;
  return true;
}

// ================================================================================================
// 5. GPU synchronisation
// ================================================================================================
void EngDeviceGL::SyncWithGPU()
{
  EngProgram* program = EngMainGetProgram();
  if (!program || !context || program->GetGPUSyncMethod() < 0)
    return;
  int method = program->GetGPUSyncMethod();
  if (DoSyncGpuWithCpu(method, 0))
    return;
  DoSyncGpuWithCpu(method, 1);
  DebugError(ENG_FN, "Sync method %d failed", method);
  if (!program->GetGPUSyncTryOther())
  {
    program->SetGPUSyncMethodValue(-1);
    return;
  }
  method = method == 0 ? 1 : 0;
  program->SetGPUSyncMethodValue(method);
  DebugInfo("EngDeviceGL::SyncWithGPU - Trying method %d ...", method);
  if (!DoSyncGpuWithCpu(method, 0))
  {
    DoSyncGpuWithCpu(method, 1);
    DebugError(ENG_FN, "Sync method %d failed", method);
    program->SetGPUSyncMethodValue(-1);
  }
}

bool EngDeviceGL::DoSyncGpuWithCpu(int method, char cleanup)
{
  if (method == 0 && !SyncUsingPreviousFrame(cleanup))
  {
    DebugError(ENG_FN, "DoSyncGpuWithCpuUsingPreviousFrame() failed");
    return false;
  }
  if (method == 1 && !SyncUsingEvents(cleanup))
  {
    DebugError(ENG_FN, "DoSyncGpuWithCpuUsingEvents() failed");
    return false;
  }
  return true;
}

namespace
{
// Waits for a fence; false when the wait failed.
bool WaitFence(void* fence)
{
  for (;;)
  {
    GLenum r = glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT, 100000000);
    if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED)
      return true;
    if (r == GL_WAIT_FAILED)
      return false;
  }
}

void DeleteFence(void** fence)
{
  if (*fence && EngDeviceGLGetReady())
    glDeleteSync(static_cast<GLsync>(*fence));
  *fence = nullptr;
}
}  // namespace

// Method 1: the CPU waits until the GPU has finished this frame.
bool EngDeviceGL::SyncUsingEvents(char cleanup)
{
  if (cleanup)
  {
    if (!context && syncFence)
      DebugError(ENG_FN, "Could not cleanup as device not ok");
    DeleteFence(&syncFence);
    return true;
  }
  if (!context || (g_testFailSync & 2))
    return false;
  FlushQuads();
  syncFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!syncFence)
  {
    EngUtilsGL_CheckGL(ENG_FN, "glFenceSync");
    return false;
  }
  bool ok = WaitFence(syncFence);
  DeleteFence(&syncFence);
  return ok;
}

// Method 0: the CPU waits for the previous frame, so it never runs more than one frame ahead.
bool EngDeviceGL::SyncUsingPreviousFrame(char cleanup)
{
  if (cleanup)
  {
    DeleteFence(&previousFence);
    return true;
  }
  if (!context || (g_testFailSync & 1))
    return false;
  FlushQuads();
  bool ok = !previousFence || WaitFence(previousFence);
  DeleteFence(&previousFence);
  previousFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!previousFence)
  {
    EngUtilsGL_CheckGL(ENG_FN, "glFenceSync");
    return false;
  }
  return ok;
}

// ================================================================================================
// 6. Screenshots
// ================================================================================================
bool EngDeviceGL::SaveScreenCaptureToFile(const char* file, int kind, bool wholeWindow)
{
  if (!context)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (kind != ENG_IMAGE_BMP && kind != ENG_IMAGE_JPEG && kind != ENG_IMAGE_PNG)
  {
    DebugError(ENG_FN, "File ext not supported: %d", kind);
    return false;
  }
  // The frame is the client area: there is no frame or caption to cut, whole window or not.
  std::vector<unsigned char> pixels(size_t(width) * height * 4);
  if (!ReadFrame(pixels.data(), width, height))
  {
    DebugError(ENG_FN, "Could not read the frame");
    return false;
  }
  return EngDeviceGL_SavePixelsToFile(unsigned(width), unsigned(height), unsigned(width) * 4, pixels.data(), file,
                                      kind);
}

bool EngDeviceGL_SavePixelsToFile(unsigned width, unsigned height, unsigned stride, const unsigned char* pixels,
                                  const char* file, int kind)
{
  if (!file || !file[0] || !pixels || width == 0 || height == 0 || stride < width * 4)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (kind != ENG_IMAGE_BMP && kind != ENG_IMAGE_JPEG && kind != ENG_IMAGE_PNG)
  {
    DebugError(ENG_FN, "File ext not supported: %d", kind);
    return false;
  }
  if (kind == ENG_IMAGE_JPEG && stride != width * 4)
  {
    DebugError(ENG_FN, "Stride %d != %d x 4", int(stride), int(width));
    return false;
  }
  // The writers take R, G, B rows: blue and red swap, the padding and the filler alpha go.
  std::vector<unsigned char> rgb(size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y)
  {
    const unsigned char* src = pixels + size_t(y) * stride;
    unsigned char* dst = rgb.data() + size_t(y) * width * 3;
    for (unsigned x = 0; x < width; ++x, src += 4, dst += 3)
    {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  // Encoded in memory, then saved through the file layer: its path rules and its atomic save (a full
  // disk leaves no half picture).
  std::vector<unsigned char> encoded;
  bool ok = false;
  if (kind == ENG_IMAGE_PNG)
  {
    unsigned char* png = nullptr;
    size_t size = 0;
    unsigned err = lodepng_encode24(&png, &size, rgb.data(), width, height);
    ok = err == 0;
    if (ok)
      encoded.assign(png, png + size);
    free(png);
    if (!ok)
    {
      DebugError(ENG_FN, "PNG not written <%s>: %s", file, lodepng_error_text(err));
      return false;
    }
  }
  else
  {
    const auto append = [](void* context, void* data, int size) {
      auto* out = static_cast<std::vector<unsigned char>*>(context);
      out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (kind == ENG_IMAGE_BMP)
      ok = stbi_write_bmp_to_func(append, &encoded, int(width), int(height), 3, rgb.data()) != 0;
    else
      ok = stbi_write_jpg_to_func(append, &encoded, int(width), int(height), 3, rgb.data(), 90) != 0;
  }
  ok = ok && !encoded.empty() && EngFileSaveAtomically(file, encoded.data(), unsigned(encoded.size()));
  if (!ok)
    DebugError(ENG_FN, "Image not written <%s>", file);
  return ok;
}
