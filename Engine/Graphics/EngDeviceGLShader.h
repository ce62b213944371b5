// EngDeviceGLShader.h - the shader family of the GL device (inside the GL back end only): one program
// that reproduces the fixed-function results the game relies on, and the upload of the device's state
// to it. The device marks what changed; Prepare sends only that before a draw.
#pragma once

struct _EngVertexLayout;
class EngDeviceGL;

class EngDeviceGLShader
{
public:
  enum : unsigned
  {
    DIRTY_WORLD = 1,
    DIRTY_CAMERA = 2,  // view or projection (the lights follow the view)
    DIRTY_LIGHTS = 4,
    DIRTY_MATERIAL = 8,
    DIRTY_STATE = 16,  // lighting, specular, material source, stage 0
    DIRTY_VIEWPORT = 32,
    DIRTY_ALL = 63,
  };

  // Compiles and links the program on the current context; false (logged) on failure. With
  // clipEmulation the shader itself puts row 0 at the top and depth in 0..1.
  bool Create(bool clipEmulation);
  void Release();
  void MarkDirty(unsigned bits) { dirty |= bits; }
  // Makes the program current and sends the state that changed since the last draw.
  void Prepare(const EngDeviceGL& device, const _EngVertexLayout& layout);

private:
  unsigned program = 0;
  unsigned dirty = DIRTY_ALL;
  int lastFormat = -1;
  // Uniform locations.
  int uWorld = -1, uView = -1, uProj = -1, uNormalMatrix = -1, uFormat = -1, uViewport = -1, uClipEmulation = -1;
  int uLighting = -1, uGlobalAmbient = -1, uMatDiffuse = -1, uMatAmbient = -1, uMatSpecular = -1;
  int uMatEmissive = -1, uMatPower = -1, uDiffuseSource = -1, uSpecularOn = -1, uLocalViewer = -1;
  int uLightType = -1, uLightDiffuse = -1, uLightSpecular = -1, uLightAmbient = -1, uLightPosition = -1;
  int uLightDirection = -1, uLightAttenuation = -1, uLightSpot = -1;
  int uTexture = -1, uHasTexture = -1, uAlphaMode = -1;
};
