// EngDeviceGL.h - the OpenGL 3.3 back end of EngDevice: the one device object of the process.
//
// Only the Graphics *GL.cpp files include GL; this header names GL objects as unsigned ids. Other back
// ends (vertex buffers, triangle lists, lights, and later textures, fonts and meshes) call it directly.
//
// How it reproduces the classic fixed-function device the game was written for:
// - everything is drawn into an engine-owned framebuffer (optionally multisampled) that is blitted to the
//   window at present, so a screenshot reads the last finished frame at any time; on a software renderer
//   the frame is drawn straight into the window's back buffer instead (that blit, a whole-screen textured
//   draw, cost it 3 to 4 ms a frame at 800 x 600), which such a renderer keeps in its own memory and only
//   copies to the window at present, so it still holds the last finished frame;
// - matrices are uploaded unchanged (row vectors), depth runs 0..1 and the frame's row 0 is its top
//   (glClipControl, or the same done in the shader where the driver lacks it; the window's row 0 is its
//   bottom, so while the frame is drawn there the origin is GL's own and rows are counted from the
//   bottom), front faces are clockwise on screen and pixel centres sit on integer coordinates (half a
//   pixel is added for GL);
// - one shader family computes per-vertex lighting (two lights: directional, point or spot with the
//   classic attenuation 1 / (a0 + a1 d + a2 d^2), range and cone), the material and its colour sources,
//   lit vertices without normals (ambient and emissive only), pre-transformed vertices in pixels, and
//   texture stage 0 (colour = texture x diffuse; alpha blended by texture alpha or modulated);
// - render states are cached so that unchanged requests send nothing.
// The device is never "lost" by GL itself; the lost-device cycle is kept (a test hook drives it) and the
// destroy / re-create path is real: a new context, new objects, the program's callbacks re-run.
#pragma once

#include "EngDevice.h"
#include "EngTypes.h"

class EngTexture;
struct _EngDeviceSettings;

// ---- Shared records ---------------------------------------------------------------------------------
// A material: colours 0..1 and the specular power.
struct _EngMaterial
{
  _ColourRGBA diffuse, ambient, specular, emissive;
  float power;
};

enum _EngLightType
{
  ENG_LIGHT_POINT = 1,
  ENG_LIGHT_SPOT = 2,
  ENG_LIGHT_DIRECTIONAL = 3,
};

// One light as the device uses it; positions and directions in world space, direction = travel.
struct _EngLight
{
  int type;  // _EngLightType
  _ColourRGBA diffuse, specular, ambient;
  _Vector3d position, direction;
  float range;  // distance beyond which a point or spot light adds nothing
  float falloff, attenuation0, attenuation1, attenuation2;
  float theta, phi;  // inner and outer cone angles of a spot light, radians
};

// Where the lit diffuse colour comes from.
enum _EngMaterialSource
{
  ENG_MCS_MATERIAL = 0,
  ENG_MCS_COLOR1 = 1,  // the vertex's diffuse colour when it has one, else the material
};

constexpr int ENG_GL_MAX_LIGHTS = 2;
constexpr int ENG_GL_STACK_SIZE = 10;

// How one vertex is laid out in memory; offsets in bytes, -1 for a field the layout lacks. A colour is
// 32 bits with blue in the lowest byte (alpha, red, green, blue from the top byte down).
struct _EngVertexLayout
{
  unsigned stride;
  char pretransformed;  // position is x, y (pixels), z, rhw
  int normal, diffuse, specular, texCoord;
};

enum _EngPrimitive
{
  ENG_PRIM_TRIANGLE_LIST = 0,
  ENG_PRIM_TRIANGLE_STRIP = 1,
};

// One GL vertex buffer and the vertex array describing it, owned by a drawing object that keeps the
// vertices in memory. The GL copy is refreshed from memory at the next draw after MarkStale, and built
// again when the device was re-created since (a name of an older context is never used).
class EngGLVertexArray
{
public:
  ~EngGLVertexArray() { Release(); }
  // Makes the GL objects for size bytes on the live device; false without a device or on a GL error.
  bool Create(const _EngVertexLayout& layout, unsigned size);
  void MarkStale() { stale = 1; }
  // Draws count vertices from first, uploading bytes (size of Create) first when stale.
  void Draw(const _EngVertexLayout& layout, const void* bytes, int primitive, unsigned first, unsigned count);
  // Deletes the GL objects when they belong to the live device; forgets them in every case.
  void Release();
  bool Exists() const { return vbo != 0; }

private:
  bool Build(const _EngVertexLayout& layout);
  unsigned vao = 0, vbo = 0, size = 0, generation = 0;
  char stale = 1;
};

// A 32-bit colour (alpha, red, green, blue from the top byte down) from 0..1 components, each clamped and
// truncated to a byte (a component above 1 does not wrap round to a dark value).
EngUInt32 EngDeviceGLPackColour(float red, float green, float blue, float alpha);

// ---- The device object ------------------------------------------------------------------------------
class EngDeviceGL
{
public:
  // Defaults of a new device; sets the EngBlend* constants.
  explicit EngDeviceGL(EngDevice* owner);
  // Releases everything: GPU sync resources, dimming, the frame, the shader, the context.
  ~EngDeviceGL();

  // ---- Creation and frame (EngDeviceGL.cpp) ----------------------------------------------------
  // Context, settings, frame and default states. The refresh rate is only reported to the window.
  bool Create(char windowed, int width, int height, int bitsPerPixel, int refreshRate);
  bool IsReady() const { return context != nullptr; }
  // The states of a new device (also run after every creation).
  void RestoreStates();
  // False while lost; begins again after "Already rendering" when called twice.
  bool BeginRendering();
  bool IsRendering() const { return rendering != 0; }
  void EndRendering();
  void SwapBuffers();
  // The program's GPU synchronisation: method 0 waits for the previous frame, 1 for this one.
  void SyncWithGPU();
  bool DoSyncGpuWithCpu(int method, char cleanup);
  // Waits until the GPU has finished everything sent so far.
  void Finish();
  // Reads the frame as it stands (between frames: the last finished one): B, G, R, A bytes, top row
  // first, width x 4 bytes per row; width and height must be the frame's.
  bool ReadFrame(unsigned char* out, int width, int height);
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetSamples() const { return samples; }
  // The framebuffer everything is drawn into (render targets come back to it): 0 is the window's own.
  unsigned GetFramebuffer() const { return framebuffer; }
  // True when the frame is drawn straight into the window (see the top of this file).
  bool FrameInWindow() const { return frameInWindow != 0; }
  // The kept scene layer (EngDeviceGLLayer.cpp): the frame's viewport (colour and depth) as it stands
  // is kept, under the caller's key of what it shows; put back, it replaces drawing that part again.
  // PutLayer puts it back (ENG_LAYER_PUT) while the key, the viewport, the camera, the lights, the clear
  // colour and every texture are as they were kept; else it answers ENG_LAYER_KEEP when the same state
  // came in the frame before (draw the part, then KeepLayer) and ENG_LAYER_NONE otherwise. Only where
  // the frame is the window's (a software renderer's): ENG_LAYER_NONE elsewhere.
  int PutLayer(EngUInt64 sceneKey);
  bool KeepLayer(EngUInt64 sceneKey);
  void ReleaseLayer() { FreeLayer(); }
  // A texture's framebuffer is bound for drawing into it: rows count from its top again.
  void DrawingIntoTexture();
  // Binds the engine framebuffer and the viewport in force again (after drawing into a texture). A frame
  // without an alpha channel keeps every colour write on; drawing into a texture needs no mask change.
  void RestoreDefaultRenderTarget();
  void UpdateScreenSize();
  // The GL renderer's name (empty without a context).
  const char* GetRendererName() const { return renderer; }

  // ---- Screenshots (EngDeviceGL.cpp) -----------------------------------------------------------
  bool SaveScreenCaptureToFile(const char* file, int kind, bool wholeWindow);

  // ---- Render state (EngDeviceGLState.cpp) -----------------------------------------------------
  void SetClearColour(float red, float green, float blue);
  EngUInt32 GetClearColour() const { return clearColour; }
  void Clear(bool target, bool depth);
  void EnableBlendingType(int type);
  void SetBlendingFactors(int source, int destination);
  void DisableBlending();
  void SetAlphaBlending(bool on, int source, int destination);
  char GetBlendingState(char* on, int* source, int* destination) const;
  bool SaveOrRestoreBlendingState(bool save);
  void SetTextureBlendModeAlpha();
  void SetAlphaModulate();
  // Switches to modulate when needed; wasBlend (optional) tells whether the mode was not modulate.
  void SetAlphaModulateIfNeeded(char* wasBlend);
  char GetTextureAlphaMode() const { return textureAlphaMode; }
  void ShowTwoSidedPolygons(bool twoSided);
  bool IsShowingTwoSidedPolygons() const { return twoSided != 0; }
  void SetCullCounterClockwise(bool counterClockwise);
  void TurnOnSpecular(bool localViewer);
  void TurnOnZBuffer();
  void TurnOffZBuffer();
  bool IsZBufferOn() const { return zOn != 0; }
  void TurnOnLighting();
  void TurnOffLighting();
  bool IsLightingOn() const { return lightingOn != 0; }
  // Sampler 0 filtering: 0 point, 1 linear; a value with the top bit set keeps the current one.
  void SetTextureQuality(unsigned char quality);
  void SetMaterial(const _EngMaterial* material);
  // The default material (diffuse and ambient white after creation).
  void SetMaterialToDefault();
  void GetMaterial(_EngMaterial* out) const;
  void SetDiffuseMaterialSource(int source);
  // Texture stage 0: a GL texture name (0: none; an empty stage samples white).
  void SetTexture(unsigned glTexture);
  void SetNoTexture() { SetTexture(0); }
  unsigned GetTexture() const { return texture; }
  bool TurnOnCrop(float x, float y, float width, float height);
  bool TurnOnCropFullScreen(float x, float y, float width, float height);
  void TurnOffCrop();
  bool IsCropOn() const { return cropOn != 0; }

  // World, view and projection. Each change is sent at once.
  void SetTransformMatrix(const EngMatrix* matrix);
  void GetTransformMatrix(EngMatrix* out) const;
  void SetTransformMatrixPosRot(const _Vector3d* position, const _Vector3d* angles);
  void SetTransformMatrixPosRotScale(const _Vector3d* position, const _Vector3d* angles, const _Vector3d* scale);
  void SetTransformMatrixScale(float x, float y, float z);
  void PushTransformMatrix();
  void PopTransformMatrix();
  void SetViewMatrixLookAt(const _Vector3d* eye, const _Vector3d* target);
  void SetViewMatrix(const EngMatrix* matrix);
  void GetViewMatrix(EngMatrix* out) const;
  void SetPerspectiveFOV(float degrees, bool rebuild);
  float GetPerspectiveFOV() const { return fovDegrees; }
  void SetPerspectiveAspect(float aspect, bool rebuild);
  float GetPerspectiveAspect() const { return aspect; }
  // Projection from field of view, aspect, near 0.01 and far 100.
  void RebuildProjection();
  void SetProjectionMatrix(const EngMatrix* matrix);
  void GetProjectionMatrix(EngMatrix* out) const;
  // Projection, view and world onto a stack of ten (fonts and 2-D mode).
  void PushAllMatrices();
  void PopAllMatrices();
  int GetTransformStackLevel() const { return worldLevel; }
  bool GetWorldPosFromScreenPos(int x, int y, float height, float* worldX, float* worldY) const;

  void SetViewportFullScreen();
  void SetViewportToSize(int x, int y, int width, int height);
  void SetViewportRatioed(float x, float y, float width, float height);
  void SetViewportToViewportStruct(const _EngViewport* viewport);
  void GetViewport(_EngViewport* out) const;
  bool IsViewportFullScreen() const { return viewportFullScreen != 0; }
  char IsWholeFrame(const _EngViewport& v) const;

  void PrepareFor2D(bool turnLightingOff);
  void RestoreAfter2D();
  bool IsPreparedFor2D() const { return in2D != 0; }

  // ---- Lights (EngDeviceGLState.cpp): up to ENG_GL_MAX_LIGHTS ------------------------------------
  // False (logged by the caller's name) for an index out of range.
  bool SetLight(int index, const _EngLight* light);
  bool GetLight(int index, _EngLight* out) const;
  bool LightEnable(int index, bool on);
  bool IsLightEnabled(int index) const;
  // Global ambient light, 0x00RRGGBB.
  void SetAmbient(EngUInt32 colour);
  EngUInt32 GetAmbient() const { return ambient; }

  // ---- Drawing (EngDeviceGLShader.cpp) -----------------------------------------------------------
  // Draws from a bound vertex array with the state in force. Used by EngGLVertexArray.
  void DrawBound(const _EngVertexLayout& layout, int primitive, unsigned first, unsigned count);
  // A drawing quad (a strip of four vertices) with its texture (0: the one bound) into the frame's quad
  // batch; false when it must be drawn through DrawBound (see EngQuadBatchGL.h).
  bool DrawQuad(const _EngVertexLayout& layout, const unsigned char* vertices, unsigned glTexture);
  // Sends what waits to GL: the frame's clear, then the quads collected so far. Before anything that
  // draws, reads, copies or shows the frame, or changes what is drawn into.
  void FlushQuads();
  // The quads collected so far (after the clear they follow, if it waits): before a state change that
  // would change what they draw. A clear with no quads after it waits on.
  void FlushQuadsForState();

  // ---- Diagnostics ---------------------------------------------------------------------------------
  // How many render-state changes were sent to GL (the cache keeps repeats out).
  unsigned GetStateSends() const { return stateSends; }
  // Draw calls sent to GL since creation, those of them for the interface (made in 2-D mode or of
  // vertices in pixels), and frames ended: the frame benchmark's counts.
  struct DrawCounts
  {
    unsigned long long draws, interfaceDraws, frames;
  };
  DrawCounts GetDrawCounts() const { return drawCounts; }
  char IsLost() const { return lost; }
  double GetTimeOfLoss() const { return timeOfLoss; }
  // True when glClipControl is in use (else its effect is done in the shader).
  bool HasClipControl() const { return clipControl != 0; }

  // Tests: while set, present reports a lost device and the device stays lost; cleared, it may return.
  static void TestSetLost(bool lost);
  // Tests: GPU sync methods that fail (bit 0: method 0, bit 1: method 1).
  static void TestFailSyncMethods(unsigned mask);
  // Tests: do without glClipControl on the next creation (the shader does its work).
  static void TestForceNoClipControl(bool on);
  // Tests: the quad batch chooses among a run's textures by comparisons on the next creation, as on a
  // hardware renderer, even on Mesa's software renderer.
  static void TestForceComparedSamplers(bool on);
  // Tests: ask for this many samples on the next creation, whatever the window asks (0: the window's).
  static void TestForceSamples(int samples);
  // Tests: draw the frame into the engine's own framebuffer on the next creation, even where it could
  // be drawn straight into the window.
  static void TestForceOwnFramebuffer(bool on);
  // Tests and the frame benchmark: quads drawn one by one (off) or collected into the quad batch (on, the
  // game's default), to compare the two pictures and their costs.
  static void SetQuadBatching(bool on);
  // Tests: show the software-renderer warning again (it is shown once per run).
  static void TestResetSoftwareWarning();

private:
  friend class EngDeviceGLShader;
  friend class EngQuadBatchGL;
  bool SetupCreate(char windowed, int width, int height, int bitsPerPixel, int refreshRate);
  bool StartGL();
  bool DoChangeDevice(const _EngDeviceSettings& settings);
  bool MakeFramebuffer();
  // The kept scene layer: what it was kept under, its GL objects and the two copies.
  struct LayerState
  {
    EngUInt64 sceneKey;
    unsigned generation, textureChanges;
    _EngViewport viewport;
    EngMatrix view, projection;
    _EngLight lights[ENG_GL_MAX_LIGHTS];
    char lightOn[ENG_GL_MAX_LIGHTS];
    EngUInt32 ambient, clearColour;
    char lighting;
  };
  LayerState CurrentLayerState(EngUInt64 sceneKey) const;
  bool LayerPossible() const;
  bool MakeLayer();
  void FreeLayer();
  void CopyLayer(bool keep);
  // The clear that waits (see Clear), sent now.
  void SendClear();
  bool WindowCanHoldFrame();
  void FreeFramebuffer();
  // Binds the frame for drawing, with the origin and crop of its rows.
  void BindFrame();
  // GL's first row of a rectangle of rows top.. top + rows - 1 counted from the top of what is drawn into.
  int TargetRow(int top, int rows) const { return drawingIntoWindow ? height - top - rows : top; }
  void ApplyScissor(int left, int top, int right, int bottom);
  void Cleanup3DEnvironment();
  bool TestCooperativeLevel() const;
  bool SyncUsingEvents(char cleanup);
  bool SyncUsingPreviousFrame(char cleanup);
  void ReadFullScreenViewport();
  void ApplyViewport(const _EngViewport& v);
  void ApplyCullMode(int mode);
  void SetCrop(int left, int top, int right, int bottom);
  void SendBlendFactors(int source, int destination);
  void ApplyTextureFilter();
  // The world alone, or the camera (view, projection) too.
  void MarkMatricesChanged(bool camera);

  // 1-2 Owner and the context (the window handle is the owner window's platform handle).
  EngDevice* owner;
  void* context = nullptr;
  // 3-5 Device state.
  char lost = 0;
  double timeOfLoss = 0;
  char renderer[128] = "";
  // 6 Settings in force.
  char windowed = 1;
  int bitsPerPixel = 32, refreshRate = 0, samples = 0, swapInterval = 1;
  // 7-8 Viewports.
  _EngViewport fullViewport = {0, 0, 640, 480, 0.0f, 1.0f};
  _EngViewport viewport = {0, 0, 0, 0, 0.0f, 1.0f};
  // 9 Material and its sources.
  _EngMaterial material = {};
  _EngMaterial currentMaterial = {};
  int diffuseSource = ENG_MCS_COLOR1;
  // 10 Projection parameters.
  float fovDegrees = 45.0f, fovRadians = 0.7853982f, aspect = 1.0f, invAspect = 1.0f;
  float nearPlane = 0.01f, farPlane = 100.0f;
  // 11 Flags.
  char zWanted = 1, specularOn = 0, localViewer = 1, textureAlphaMode = 0, textureQuality = 1, in2D = 0;
  char lightingOn = 1, zOn = 1, twoSided = 0;
  // 12 Clear colour (0xAARRGGBB).
  EngUInt32 clearColour = 0;
  // A clear waits until something draws, reads or copies the frame: a kept scene layer put over all of
  // it makes it needless (see Clear). Its GL buffer bits, colour and rectangle (left, top, right, bottom
  // in pixels of the frame, crop applied).
  unsigned clearWaiting = 0;
  EngUInt32 clearWaitingColour = 0;
  int clearRect[4] = {0, 0, 0, 0};
  // 13 Frame flags.
  char rendering = 0, viewportFullScreen = 1;
  // 14-16 Stacks.
  int allLevel = 0, worldLevel = 0;
  EngMatrix stackProjection[ENG_GL_STACK_SIZE], stackView[ENG_GL_STACK_SIZE], stackWorld[ENG_GL_STACK_SIZE];
  EngMatrix worldStack[ENG_GL_STACK_SIZE];
  // 17 Blending (factors -1 until sent) and crop.
  int blendSource = -1, blendDestination = -1;
  char blendOn = 0, cropOn = 0;
  int cropRect[4] = {0, 0, 0, 0};  // left, top, right, bottom in pixels of the frame
  // 18 Matrices.
  EngMatrix projection, view, world, identity;
  // Lights and stage 0.
  _EngLight lights[ENG_GL_MAX_LIGHTS] = {};
  char lightOn[ENG_GL_MAX_LIGHTS] = {};
  EngUInt32 ambient = 0;
  unsigned texture = 0;

  // GL objects of the frame.
  int width = 0, height = 0;
  unsigned framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
  unsigned resolveFramebuffer = 0, resolveColour = 0;  // single-sample copy when multisampling
  char frameAlphaMasked = 0;  // the frame has alpha (RGBA8: the driver cannot render RGB8): alpha writes masked
  char frameInWindow = 0;     // the frame is the window's back buffer (framebuffer 0)
  char drawingIntoWindow = 0;  // the window is bound for drawing: its rows count from the bottom
  unsigned layerFramebuffer = 0, layerColour = 0, layerDepth = 0;
  int layerWidth = 0, layerHeight = 0;
  char layerStencil = 0, layerKept = 0, layerOffered = 0, layerFailed = 0;
  LayerState layerState = {};
  unsigned sampler = 0;
  char clipControl = 0, frontFaceClockwise = 0;
  // GPU synchronisation: this frame's fence and the previous frame's.
  void* syncFence = nullptr;
  void* previousFence = nullptr;
  unsigned stateSends = 0;
  DrawCounts drawCounts = {};
  class EngDeviceGLShader* shader = nullptr;
  class EngQuadBatchGL* quadBatch = nullptr;
};

// The process's device object; null before the first creation and after the device was destroyed.
EngDeviceGL* EngDeviceGLGet();
// Draws the live device's collected quads (before a texture's pixels or render target change).
void EngDeviceGLFlushQuads();
// The device object only when its context is live.
EngDeviceGL* EngDeviceGLGetReady();
// A texture's pixels changed: a kept scene layer may show the old ones (see KeepLayer).
void EngDeviceGLTexturesChanged();
// Counts device creations; GL names of an older generation belong to a dead context. 0: none yet.
unsigned EngDeviceGLGetGeneration();

// ---- Screen dimming (EngDim.cpp) -----------------------------------------------------------------
// Makes the process's dimming quad on first use; false ("Could not create VB") when it cannot be made.
char EngDimCreateVertexBuffer_GL();
// Dimming off and its quad released (the device's release ends the dimming).
void EngDimEnd_GL();

// How the textures hand their GL texture name to the drawing objects (0: the texture has none).
typedef unsigned (*EngDeviceGLTextureResolver)(const EngTexture* texture);
// Installs the resolver and returns the one it replaces.
EngDeviceGLTextureResolver EngDeviceGLSetTextureResolver(EngDeviceGLTextureResolver resolver);
// The GL texture of a texture through the resolver; 0 for null, no resolver or no texture.
unsigned EngDeviceGLGetTextureName(const EngTexture* texture);
