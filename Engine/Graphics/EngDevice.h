// EngDevice.h - the graphics device of the main window: every drawing call in the program goes through
// it to the back end (EngDeviceGL, OpenGL 3.3). The front end keeps no render state of its own: each
// call acts only while the main back end is selected (device type 1, EngMainGetDeviceType) and a back-end
// object exists, and otherwise does nothing and answers false, 0 or null. That is how logic tests run
// without a window (device type 0).
//
// Conventions of every call: matrices are EngMatrix (row vectors, translation in the last row), the scene
// is right-handed with +Z up, interface coordinates are 640 by 480 units (pixels = units x EngScreenRatioX/Y)
// and pixel rectangles have their origin at the top left of the frame.
#pragma once

#include "EngTypes.h"

class EngWindow;
class EngDeviceGL;

// Image-file kinds of screenshots and textures; screenshots take BMP, JPEG and PNG.
enum
{
  ENG_IMAGE_BMP = 1,
  ENG_IMAGE_TGA = 2,
  ENG_IMAGE_JPEG = 3,
  ENG_IMAGE_PNG = 4,
  ENG_IMAGE_GIF = 5,
  ENG_IMAGE_DDS = 6,
};

// Blend factors for EngDevice::SetBlendingFactors, named without naming the back end. They keep the
// classic numbering 1..11 (zero, one, source colour, its inverse, source alpha, its inverse, destination
// alpha, its inverse, destination colour, its inverse, saturated source alpha); 0 is "none".
extern int EngBlendZero, EngBlendOne, EngBlendSrcColour, EngBlendInvSrcColour, EngBlendSrcAlpha,
  EngBlendInvSrcAlpha, EngBlendDestAlpha, EngBlendInvDestAlpha, EngBlendDestColour, EngBlendInvDestColour,
  EngBlendSrcAlphaSat;

// Number of blending types of EngDevice::EnableBlendingType (0..18).
constexpr int ENG_NUM_BLENDING_TYPES = 19;

// A viewport in pixels of the frame (origin top left) with its depth range 0..1.
struct _EngViewport
{
  unsigned x, y, width, height;
  float minZ, maxZ;
};

// What PutSceneLayer did: put the kept layer back; or nothing, the part is to be drawn and then kept;
// or nothing, the part is drawn as usual.
enum
{
  ENG_LAYER_NONE = 0,
  ENG_LAYER_PUT = 1,
  ENG_LAYER_KEEP = 2,
};

class EngDevice
{
public:
  // Records the owner; nothing is created.
  explicit EngDevice(EngWindow* owner);
  // Destroy.
  ~EngDevice();

  // ---- Life cycle ------------------------------------------------------------------------------
  // Creates the back end for the window's mode; on success this front end becomes the current device.
  // False when the main back end is not selected or the back end could not be made (a failed back-end
  // object is kept and reused by the next attempt).
  bool Create(char windowed, int width, int height, int bitsPerPixel, int refreshRate);
  // Deletes the back end (releasing every GL object) whatever the device type; harmless when not created.
  void Destroy();
  // True while a back end with a live context exists.
  bool IsCreated() const;
  // Re-reads the full-screen viewport from the window's client area.
  void UpdateScreenSize();

  // ---- Frame -----------------------------------------------------------------------------------
  // False while the device is lost (see EngDeviceGL) or without a device.
  bool BeginRendering();
  // Begins the rendering unless it has begun; true when this call began it.
  bool BeginRenderingIfNotStarted();
  void EndRendering();
  // Shows the finished frame; the frame stays readable for screenshots until the next one is drawn.
  void SwapBuffers();
  // Waits for the GPU as the program's synchronisation method asks (back-end object only).
  void SyncWithGPU();
  // Clear colour from 0..1 channels (clamped).
  void SetClearColour(float red, float green, float blue);
  // Colour and depth (1.0); colour only; depth only.
  void ClearScreen();
  void ClearTarget();
  void ClearZBuffer();
  // The kept scene layer: a still part of the scene kept after it was drawn and put back in later
  // frames instead of being drawn again (see EngDeviceGL::PutLayer).
  int PutSceneLayer(EngUInt64 sceneKey);
  bool KeepSceneLayer(EngUInt64 sceneKey);
  // Lets the kept layer go (a screen that keeps none): its memory goes back at once.
  void ReleaseSceneLayer();

  // ---- Blending and texture stage --------------------------------------------------------------
  // One of the nineteen fixed factor pairs (0: source alpha, inverse source alpha); others are refused.
  void EnableBlendingType(int type);
  // Explicit EngBlend* factors, blending on.
  void SetBlendingFactors(int source, int destination);
  void DisableBlending();
  void SetAlphaBlending(bool on, int source, int destination);
  // Copies the state into each non-null output; returns whether blending is on.
  char GetBlendingState(char* on, int* source, int* destination);
  // One saved copy: save refuses a second save, restore refuses when nothing is saved.
  bool SaveOrRestoreBlendingState(bool save);
  // Stage alpha = texture alpha blended by the diffuse alpha (the default after creation).
  void SetTextureBlendModeAlpha();
  // Stage alpha = texture alpha x diffuse alpha.
  void SetAlphaModulate();

  // ---- Render states ---------------------------------------------------------------------------
  // Two-sided: no culling; one-sided: counter-clockwise faces culled (the default).
  void ShowTwoSidedPolygons(bool twoSided);
  bool IsShowingTwoSidedPolygons();
  // Culls counter-clockwise (true) or clockwise (false) faces, as seen on screen.
  void SetCullCounterClockwise(bool counterClockwise);
  // Specular highlights on (there is no off: a new device starts with them off).
  void TurnOnSpecular(bool localViewer);
  void TurnOnZBuffer();
  void TurnOffZBuffer();
  // True when this call switched the Z test off.
  bool TurnOffZBufferIfOn();
  void TurnOnLighting();
  void TurnOffLighting();
  bool TurnOffLightingIfOn();
  bool IsLightingOn();
  // Crop (scissor) in 640 by 480 units relative to the current viewport; a null rectangle: false.
  bool TurnOnCrop(float x, float y, float width, float height);
  bool TurnOnCrop(const _Dimension* rect);
  // Crop in 640 by 480 units of the whole frame.
  bool TurnOnCropFullScreen(float x, float y, float width, float height);
  bool TurnOnCropFullScreen(const _Dimension* rect);
  void TurnOffCrop();
  bool IsCropOn();

  // ---- Transforms ------------------------------------------------------------------------------
  // World matrix = the matrix (identity for null).
  bool SetTransformMatrix(const EngMatrix* matrix);
  bool ResetTransformMatrix();
  // World = RotY(angle y) x RotX(angle x) x RotZ(angle z) x Translation; angles in radians.
  bool SetTransformMatrixPosRot(float x, float y, float z, float angleX, float angleY, float angleZ);
  // Same from vectors; a null vector leaves out its part.
  bool SetTransformMatrixPosRot(const _Vector3d* position, const _Vector3d* angles);
  // Scaling(scale) x the position-rotation matrix: the object is scaled first.
  bool SetTransformMatrixPosRotScale(const _Vector3d* position, const _Vector3d* angles, const _Vector3d* scale);
  bool SetTransformMatrixScale(float x, float y, float z);
  // World-matrix stack of ten.
  void PushTransformMatrix();
  void PopTransformMatrix();
  // Right-handed look-at with +Z up; a null vector changes nothing (false).
  bool SetViewMatrixLookAt(const _Vector3d* eye, const _Vector3d* target);
  // Copies the view matrix into out and returns out (null out: null).
  EngMatrix* GetViewMatrix(EngMatrix* out);
  // Vertical field of view in degrees (45 by default); rebuild sends the new projection.
  void SetPerspectiveFOV(float degrees, bool rebuild);
  float GetPerspectiveFOV();
  // Width / height (1 by default); 0 or less is refused.
  void SetPerspectiveAspect(float aspect, bool rebuild);
  float GetPerspectiveAspect();
  // The point of the plane z = height under the pixel (x, y); false when there is none.
  bool GetWorldPosFromScreenPos(int x, int y, float height, float* worldX, float* worldY);

  // ---- Viewports -------------------------------------------------------------------------------
  void SetViewportFullScreen();
  // Pixels of the screen mode, scaled to the window's client area.
  int SetViewportToSize(int x, int y, int width, int height);
  // A pixel rectangle (each value truncated); null: full screen.
  void SetViewportToSize(const _Dimension* rect);
  // 640 by 480 units, each scaled and rounded to pixels.
  int SetViewportRatioed(float x, float y, float width, float height);
  void SetViewportRatioed(const _Dimension* rect);
  // Applied unchanged; null: nothing.
  void SetViewportToViewportStruct(const _EngViewport* viewport);
  // Copies the viewport in force into out and returns out (null: null).
  _EngViewport* GetViewport(_EngViewport* out);
  bool IsViewportFullScreen();

  // ---- 2-D mode --------------------------------------------------------------------------------
  // Pushes every matrix, sets them to identity, Z test off (and lighting off when asked).
  void PrepareFor2D(bool turnLightingOff);
  // Enters 2-D mode unless in it; true when it entered.
  bool PrepareFor2DIfNotPrepared(bool turnLightingOff);
  bool PrepareFor2DIfNeeded(bool turnLightingOff) { return PrepareFor2DIfNotPrepared(turnLightingOff); }
  void RestoreAfter2D();
  bool IsPreparedFor2D();

  // ---- Screenshots and dimming -----------------------------------------------------------------
  // The last finished frame (the client area) to a BMP (1), JPEG (3) or PNG (4) file; true only when
  // the file was written. wholeWindow is accepted for compatibility: the frame has no window border.
  bool SaveScreenCaptureToFile(const char* file, int kind, bool wholeWindow);
  // Darkens everything drawn so far with black of opacity amount (clamped to 0..1).
  void DimScreen(float amount);
  // Persistent dimming: level is the share of the picture that stays visible; drawn by RedoDimScreen.
  void StartDim(float level);
  void RedoDimScreen();
  void EndDim();
  bool IsDimOn();

  EngWindow* GetOwner() const { return owner; }
  // The process's back-end object (null before the first Create and after Destroy).
  EngDeviceGL* GetBackEnd() const;

private:
  char created = 0;
  EngWindow* owner;
};

// The front end whose device was created last; null when none is created.
EngDevice* EngDeviceGetCurrent();
// Re-reads the full-screen viewport after a window size change (back-end object only).
void EngDeviceWindowSizeChanged();
// Mesa's software renderer (llvmpipe) rasterises on one thread per core unless told otherwise, and at
// the game's frame sizes handing each frame's small work between that many threads costs more CPU than
// the drawing it spares (the frame benchmark, bench/README.md "Frames"): it is given one thread for
// every ENG_SOFTWARE_RENDERER_PIXELS_PER_THREAD of the window (two at 1024 x 768, five at 1920 x 1080)
// but at least two, so that a frame does not wait for one busy core, and at most one a CPU the process
// may run on (EngMiscAllowedCpus). A count the environment names (LP_NUM_THREADS) is kept.
// Other drivers ignore it.
// EngDeviceChooseSoftwareRendererThreads: once at the process's start, before any other thread runs
// (the count becomes one). EngDeviceSizeSoftwareRendererThreads: before the window's driver starts (it
// reads the count as its screen is made), for the window's size; only a count chosen here changes.
constexpr int ENG_SOFTWARE_RENDERER_PIXELS_PER_THREAD = 800 * 600;
void EngDeviceChooseSoftwareRendererThreads();
void EngDeviceSizeSoftwareRendererThreads(int width, int height);

// Writes 32-bit pixels (blue, green, red, alpha in memory, top row first, stride bytes per row) as a BMP
// (1), JPEG (3) or PNG (4) file, opaque. False (logged) for bad arguments, another kind or a failed write.
bool EngDeviceGL_SavePixelsToFile(unsigned width, unsigned height, unsigned stride, const unsigned char* pixels,
                                  const char* file, int kind);
