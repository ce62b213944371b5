// EngDevice.cpp - the device front end: each call forwards to the back-end object when the main back end
// is selected, and otherwise answers its default (see EngDevice.h). Dimming is in EngDim.cpp.
#include "EngDevice.h"

#include "EngDeviceGL.h"
#include "EngMain.h"

namespace
{
// The front end whose Create last succeeded. Create clears it before trying and Destroy clears it
// for its own front end, so a caller of EngDeviceGetCurrent must be ready for null.
EngDevice* g_currentDevice = nullptr;
// One back-end object for the whole process: a failed creation keeps it for the next attempt.
EngDeviceGL* g_deviceObject = nullptr;

// The back end when the front end may use it.
EngDeviceGL* Back() { return EngMainGetDeviceType() == ENG_DEVICE_MAIN ? g_deviceObject : nullptr; }
}  // namespace

EngDevice* EngDeviceGetCurrent() { return g_currentDevice; }
// Returns the object even when it holds no working device, as after a failed Create. A caller
// about to use the device should take EngDeviceGLGetReady, which gives null in that state.
EngDeviceGL* EngDeviceGLGet() { return g_deviceObject; }
EngDeviceGL* EngDeviceGLGetReady() { return g_deviceObject && g_deviceObject->IsReady() ? g_deviceObject : nullptr; }

// Goes straight to the shared object, without a front end or a look at the device type. A size
// change that arrives before the first Create, or after Destroy, does nothing.
void EngDeviceWindowSizeChanged()
{
  if (g_deviceObject)
    g_deviceObject->UpdateScreenSize();
}

// ---- Life cycle ---------------------------------------------------------------------------------
EngDevice::EngDevice(EngWindow* owner) : owner(owner) {}

// Destroy copes with being called twice, so a device that was already destroyed by hand can still
// be deleted.
EngDevice::~EngDevice() { Destroy(); }

EngDeviceGL* EngDevice::GetBackEnd() const { return g_deviceObject; }

// Three steps that each may stop it: the device type must be the main one, the shared back-end
// object is made if there is none, and that object creates the device. Only when all succeed are
// the flag and the current device set.
bool EngDevice::Create(char windowed, int width, int height, int bitsPerPixel, int refreshRate)
{
  // Cleared before the first test, so every failing path below leaves no current device. A front
  // end that was current before a failed attempt is no longer returned by EngDeviceGetCurrent.
  g_currentDevice = nullptr;
  if (EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return false;
  // Made only when absent. If a first attempt fails in the back end's Create, a second one skips
  // this allocation and calls Create again on the same object.
  if (!g_deviceObject)
    g_deviceObject = new EngDeviceGL(this);
  if (!g_deviceObject->Create(windowed, width, height, bitsPerPixel, refreshRate))
    return false;
  created = 1;
  g_currentDevice = this;
  return true;
}

// Does not go through Back, so the object is deleted even if the device type was changed after
// creation. Deleting null is harmless, which covers a device that was never created.
void EngDevice::Destroy()
{
  delete g_deviceObject;
  // Must follow the delete: Back and the direct users test only this pointer, and Create allocates
  // a new object only when it is null.
  g_deviceObject = nullptr;
  created = 0;
  if (g_currentDevice == this)
    g_currentDevice = nullptr;
}

// Needs this front end's own flag as well as the shared object, because the object outlives a
// failed Create and may exist without being ready.
bool EngDevice::IsCreated() const { return created && g_deviceObject && g_deviceObject->IsReady(); }

void EngDevice::UpdateScreenSize()
{
  if (EngDeviceGL* d = Back())
    d->UpdateScreenSize();
}

// ---- Frame --------------------------------------------------------------------------------------
bool EngDevice::BeginRendering()
{
  EngDeviceGL* d = Back();
  return d && d->BeginRendering();
}

// The result lets nested drawing code pair its calls: whoever gets true ends the rendering, and
// whoever gets false leaves that to the outer code. Without a back end it is false too, so nothing
// is ended.
bool EngDevice::BeginRenderingIfNotStarted()
{
  EngDeviceGL* d = Back();
  if (!d || d->IsRendering())
    return false;
  d->BeginRendering();
  return true;
}

void EngDevice::EndRendering()
{
  if (EngDeviceGL* d = Back())
    d->EndRendering();
}

void EngDevice::SwapBuffers()
{
  if (EngDeviceGL* d = Back())
    d->SwapBuffers();
}

// Uses the object directly, so unlike SwapBuffers it still acts when the device type is no longer
// the main one.
void EngDevice::SyncWithGPU()
{
  if (g_deviceObject)
    g_deviceObject->SyncWithGPU();
}

void EngDevice::SetClearColour(float red, float green, float blue)
{
  if (EngDeviceGL* d = Back())
    d->SetClearColour(red, green, blue);
}

void EngDevice::ClearScreen()
{
  // The first flag clears colour and the second depth; ClearTarget and ClearZBuffer each pass just
  // one of them as true.
  if (EngDeviceGL* d = Back())
    d->Clear(true, true);
}

void EngDevice::ClearTarget()
{
  if (EngDeviceGL* d = Back())
    d->Clear(true, false);
}

void EngDevice::ClearZBuffer()
{
  if (EngDeviceGL* d = Back())
    d->Clear(false, true);
}

// Without a back end the answer is ENG_LAYER_NONE, which tells the caller to draw the part as
// usual and not to keep it.
int EngDevice::PutSceneLayer(EngUInt64 sceneKey)
{
  EngDeviceGL* d = Back();
  return d ? d->PutLayer(sceneKey) : ENG_LAYER_NONE;
}

bool EngDevice::KeepSceneLayer(EngUInt64 sceneKey)
{
  EngDeviceGL* d = Back();
  return d && d->KeepLayer(sceneKey);
}

void EngDevice::ReleaseSceneLayer()
{
  if (EngDeviceGL* d = Back())
    d->ReleaseLayer();
}

// ---- Blending and texture stage -----------------------------------------------------------------
void EngDevice::EnableBlendingType(int type)
{
  if (EngDeviceGL* d = Back())
    d->EnableBlendingType(type);
}

void EngDevice::SetBlendingFactors(int source, int destination)
{
  if (EngDeviceGL* d = Back())
    d->SetBlendingFactors(source, destination);
}

void EngDevice::DisableBlending()
{
  if (EngDeviceGL* d = Back())
    d->DisableBlending();
}

void EngDevice::SetAlphaBlending(bool on, int source, int destination)
{
  if (EngDeviceGL* d = Back())
    d->SetAlphaBlending(on, source, destination);
}

// Without a back end it returns 0 and leaves the outputs unwritten, so a caller that reads them
// must set them beforehand or check for a device.
char EngDevice::GetBlendingState(char* on, int* source, int* destination)
{
  EngDeviceGL* d = Back();
  return d ? d->GetBlendingState(on, source, destination) : 0;
}

bool EngDevice::SaveOrRestoreBlendingState(bool save)
{
  EngDeviceGL* d = Back();
  return d && d->SaveOrRestoreBlendingState(save);
}

// This and SetAlphaModulate reach the object whatever the device type, unlike the blending calls
// above, which go through Back.
void EngDevice::SetTextureBlendModeAlpha()
{
  if (g_deviceObject)
    g_deviceObject->SetTextureBlendModeAlpha();
}

void EngDevice::SetAlphaModulate()
{
  if (g_deviceObject)
    g_deviceObject->SetAlphaModulate();
}

// ---- Render states ------------------------------------------------------------------------------
void EngDevice::ShowTwoSidedPolygons(bool twoSided)
{
  if (EngDeviceGL* d = Back())
    d->ShowTwoSidedPolygons(twoSided);
}

bool EngDevice::IsShowingTwoSidedPolygons()
{
  EngDeviceGL* d = Back();
  return d && d->IsShowingTwoSidedPolygons();
}

void EngDevice::SetCullCounterClockwise(bool counterClockwise)
{
  if (EngDeviceGL* d = Back())
    d->SetCullCounterClockwise(counterClockwise);
}

// Tests only that the object exists, not the device type.
void EngDevice::TurnOnSpecular(bool localViewer)
{
  if (g_deviceObject)
    g_deviceObject->TurnOnSpecular(localViewer);
}

void EngDevice::TurnOnZBuffer()
{
  if (EngDeviceGL* d = Back())
    d->TurnOnZBuffer();
}

void EngDevice::TurnOffZBuffer()
{
  if (EngDeviceGL* d = Back())
    d->TurnOffZBuffer();
}

// True tells the caller that it has to turn the Z test on again afterwards. False means it was
// already off or there is no back end, and then nothing needs restoring.
bool EngDevice::TurnOffZBufferIfOn()
{
  EngDeviceGL* d = Back();
  if (!d || !d->IsZBufferOn())
    return false;
  d->TurnOffZBuffer();
  return true;
}

void EngDevice::TurnOnLighting()
{
  if (EngDeviceGL* d = Back())
    d->TurnOnLighting();
}

void EngDevice::TurnOffLighting()
{
  if (EngDeviceGL* d = Back())
    d->TurnOffLighting();
}

// Works like TurnOffZBufferIfOn: only a caller that gets true should call TurnOnLighting when
// done.
bool EngDevice::TurnOffLightingIfOn()
{
  EngDeviceGL* d = Back();
  if (!d || !d->IsLightingOn())
    return false;
  d->TurnOffLighting();
  return true;
}

bool EngDevice::IsLightingOn()
{
  EngDeviceGL* d = Back();
  return d && d->IsLightingOn();
}

bool EngDevice::TurnOnCrop(float x, float y, float width, float height)
{
  EngDeviceGL* d = Back();
  return d && d->TurnOnCrop(x, y, width, height);
}

bool EngDevice::TurnOnCrop(const _Dimension* rect)
{
  // The null test comes first and stops the expression, so a null rectangle leaves the crop in
  // force as it was.
  return rect && TurnOnCrop(rect->x, rect->y, rect->width, rect->height);
}

bool EngDevice::TurnOnCropFullScreen(float x, float y, float width, float height)
{
  EngDeviceGL* d = Back();
  return d && d->TurnOnCropFullScreen(x, y, width, height);
}

bool EngDevice::TurnOnCropFullScreen(const _Dimension* rect)
{
  return rect && TurnOnCropFullScreen(rect->x, rect->y, rect->width, rect->height);
}

void EngDevice::TurnOffCrop()
{
  if (EngDeviceGL* d = Back())
    d->TurnOffCrop();
}

bool EngDevice::IsCropOn()
{
  EngDeviceGL* d = Back();
  return d && d->IsCropOn();
}

// ---- Transforms ---------------------------------------------------------------------------------
bool EngDevice::SetTransformMatrix(const EngMatrix* matrix)
{
  EngDeviceGL* d = Back();
  if (!d)
    return false;
  d->SetTransformMatrix(matrix);
  return true;
}

// Null stands for the identity matrix, so the reset shares SetTransformMatrix's path and its false
// answer without a back end.
bool EngDevice::ResetTransformMatrix() { return SetTransformMatrix(nullptr); }

bool EngDevice::SetTransformMatrixPosRot(float x, float y, float z, float angleX, float angleY, float angleZ)
{
  // These are locals passed by address, so the back end may read them during the call but must not
  // keep the pointers.
  const _Vector3d position = {x, y, z}, angles = {angleX, angleY, angleZ};
  return SetTransformMatrixPosRot(&position, &angles);
}

bool EngDevice::SetTransformMatrixPosRot(const _Vector3d* position, const _Vector3d* angles)
{
  EngDeviceGL* d = Back();
  if (!d)
    return false;
  d->SetTransformMatrixPosRot(position, angles);
  return true;
}

bool EngDevice::SetTransformMatrixPosRotScale(const _Vector3d* position, const _Vector3d* angles,
                                              const _Vector3d* scale)
{
  EngDeviceGL* d = Back();
  if (!d)
    return false;
  d->SetTransformMatrixPosRotScale(position, angles, scale);
  return true;
}

bool EngDevice::SetTransformMatrixScale(float x, float y, float z)
{
  EngDeviceGL* d = Back();
  if (!d)
    return false;
  d->SetTransformMatrixScale(x, y, z);
  return true;
}

void EngDevice::PushTransformMatrix()
{
  if (EngDeviceGL* d = Back())
    d->PushTransformMatrix();
}

void EngDevice::PopTransformMatrix()
{
  if (EngDeviceGL* d = Back())
    d->PopTransformMatrix();
}

// Both vectors are checked here, so a null one leaves the view as it was and never reaches the
// back end.
bool EngDevice::SetViewMatrixLookAt(const _Vector3d* eye, const _Vector3d* target)
{
  EngDeviceGL* d = Back();
  if (!d || !eye || !target)
    return false;
  d->SetViewMatrixLookAt(eye, target);
  return true;
}

// A null result also means that out was not written, so the result has to be tested before the
// matrix is used.
EngMatrix* EngDevice::GetViewMatrix(EngMatrix* out)
{
  EngDeviceGL* d = Back();
  if (!d || !out)
    return nullptr;
  d->GetViewMatrix(out);
  return out;
}

void EngDevice::SetPerspectiveFOV(float degrees, bool rebuild)
{
  if (EngDeviceGL* d = Back())
    d->SetPerspectiveFOV(degrees, rebuild);
}

float EngDevice::GetPerspectiveFOV()
{
  EngDeviceGL* d = Back();
  return d ? d->GetPerspectiveFOV() : 0.0f;
}

void EngDevice::SetPerspectiveAspect(float aspect, bool rebuild)
{
  if (EngDeviceGL* d = Back())
    d->SetPerspectiveAspect(aspect, rebuild);
}

// Returns 0 without a back end, a value no real aspect has; test for it before dividing by the
// result.
float EngDevice::GetPerspectiveAspect()
{
  EngDeviceGL* d = Back();
  return d ? d->GetPerspectiveAspect() : 0.0f;
}

// When there is no back end the result is false and worldX and worldY are not touched.
bool EngDevice::GetWorldPosFromScreenPos(int x, int y, float height, float* worldX, float* worldY)
{
  EngDeviceGL* d = Back();
  return d && d->GetWorldPosFromScreenPos(x, y, height, worldX, worldY);
}

// ---- Viewports ----------------------------------------------------------------------------------
void EngDevice::SetViewportFullScreen()
{
  if (EngDeviceGL* d = Back())
    d->SetViewportFullScreen();
}

// The result is 0 with or without a back end, so it says nothing about success.
int EngDevice::SetViewportToSize(int x, int y, int width, int height)
{
  if (EngDeviceGL* d = Back())
    d->SetViewportToSize(x, y, width, height);
  return 0;
}

void EngDevice::SetViewportToSize(const _Dimension* rect)
{
  // Null selects the full screen here, while the crop calls refuse it. The casts cut towards zero,
  // so 10.9 becomes 10 and -10.9 becomes -10, and they pick the four-integer overload.
  if (!rect)
    SetViewportFullScreen();
  else
    SetViewportToSize(int(rect->x), int(rect->y), int(rect->width), int(rect->height));
}

int EngDevice::SetViewportRatioed(float x, float y, float width, float height)
{
  if (EngDeviceGL* d = Back())
    d->SetViewportRatioed(x, y, width, height);
  return 0;
}

// Passes the units on uncut, since rounding happens only after they are scaled to pixels. Null
// selects the full screen, as in SetViewportToSize.
void EngDevice::SetViewportRatioed(const _Dimension* rect)
{
  if (!rect)
    SetViewportFullScreen();
  else
    SetViewportRatioed(rect->x, rect->y, rect->width, rect->height);
}

void EngDevice::SetViewportToViewportStruct(const _EngViewport* viewport)
{
  if (EngDeviceGL* d = Back())
    d->SetViewportToViewportStruct(viewport);
}

_EngViewport* EngDevice::GetViewport(_EngViewport* out)
{
  EngDeviceGL* d = Back();
  if (!d || !out)
    return nullptr;
  d->GetViewport(out);
  return out;
}

bool EngDevice::IsViewportFullScreen()
{
  EngDeviceGL* d = Back();
  return d && d->IsViewportFullScreen();
}

// ---- 2-D mode -----------------------------------------------------------------------------------
void EngDevice::PrepareFor2D(bool turnLightingOff)
{
  if (EngDeviceGL* d = Back())
    d->PrepareFor2D(turnLightingOff);
}

// Lets 2-D code run both alone and inside other 2-D code. Only the caller that gets true calls
// RestoreAfter2D; an inner caller gets false and must not, or the outer code would lose its 2-D
// state.
bool EngDevice::PrepareFor2DIfNotPrepared(bool turnLightingOff)
{
  EngDeviceGL* d = Back();
  if (!d || d->IsPreparedFor2D())
    return false;
  d->PrepareFor2D(turnLightingOff);
  return true;
}

void EngDevice::RestoreAfter2D()
{
  if (EngDeviceGL* d = Back())
    d->RestoreAfter2D();
}

bool EngDevice::IsPreparedFor2D()
{
  EngDeviceGL* d = Back();
  return d && d->IsPreparedFor2D();
}

// ---- Screenshots --------------------------------------------------------------------------------
bool EngDevice::SaveScreenCaptureToFile(const char* file, int kind, bool wholeWindow)
{
  EngDeviceGL* d = Back();
  return d && d->SaveScreenCaptureToFile(file, kind, wholeWindow);
}
