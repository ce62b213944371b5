// EngDeviceGLState.cpp - the GL device's rendering state: states of a new device, clearing, blending,
// the texture stage, culling, Z test, lighting, materials, lights, crop, matrices and their stacks, the
// 2-D mode and viewports. Every request needs a live context; unchanged cached states send nothing.
//
//   1. States of a new device, clearing
//   2. Blending and texture stage 0
//   3. Culling, Z test, lighting, materials and lights
//   4. Crop
//   5. Matrices and stacks
//   6. Viewports and 2-D mode
#include "EngDeviceGL.h"

#include "EngDebug.h"
#include "EngDeviceGLShader.h"
#include "EngDeviceMatrix.h"
#include "EngMath.h"
#include "EngWindow.h"

#include <epoxy/gl.h>


namespace
{
// Classic cull modes.
enum
{
  // ApplyCullMode tests only for CULL_NONE and CULL_CCW; whatever else it is given culls GL's
  // front faces, as CULL_CW does.
  CULL_NONE = 1,
  CULL_CW = 2,
  CULL_CCW = 3,
};

// The nineteen blending types as (source, destination) factors in the EngBlend* numbering.
const int kBlendingTypes[ENG_NUM_BLENDING_TYPES][2] = {
  {5, 6}, {5, 5}, {5, 9}, {2, 5}, {3, 5}, {3, 4}, {4, 4}, {2, 6}, {5, 2}, {3, 6},
  {2, 2}, {6, 2}, {4, 2}, {3, 2}, {1, 4}, {6, 5}, {3, 2}, {2, 4}, {9, 2},
};

// EngBlend* factor (1..11) to GL.
const GLenum kBlendFactors[12] = {
  GL_ONE,       GL_ZERO,          GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
  GL_SRC_ALPHA_SATURATE,
};

// Factors outside 1..11 give GL_ONE, so the -1 that RestoreStates uses for "nothing sent yet" can
// never index outside the table. Blending type 0 is {5, 6}, which comes out as GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA.
GLenum BlendFactor(int factor) { return factor >= 1 && factor <= 11 ? kBlendFactors[factor] : GL_ONE; }

// One saved blending state and the lighting flag of the 2-D mode, for the whole process.
struct SavedBlending
{
  // saved is 1 while the slot is filled. There is one slot and no nesting: a second save is
  // refused until a restore has emptied it.
  char saved, on;
  int source, destination;
} g_savedBlending = {};
// Written by PrepareFor2D and read by RestoreAfter2D; in2D refuses a second PrepareFor2D, which
// would overwrite it.
char g_lightingBefore2D = 0;

// Cuts toward zero, so 370.9 gives 370 and -0.5 gives 0.
int Truncate(float v) { return int(v); }
}  // namespace

// ================================================================================================
// 1. States of a new device, clearing
// ================================================================================================
void EngDeviceGL::RestoreStates()
{
  if (!context)
    return;
  FlushQuads();
  lost = 0;
  timeOfLoss = 0;
  // The default material and the identity matrix have to be filled before the calls below:
  // SetMaterialToDefault copies the one, and the matrix setters fall back on the other when given
  // null.
  material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f};
  identity.SetIdentity();
  lightingOn = 1;
  twoSided = 0;
  in2D = 0;
  rendering = 0;
  viewportFullScreen = 1;
  allLevel = worldLevel = 0;
  view.SetIdentity();
  world.SetIdentity();
  // Only the matrix is rebuilt; the field of view, aspect and plane distances keep the values they
  // had before the reset.
  RebuildProjection();
  SetMaterialToDefault();
  SetNoTexture();
  ApplyTextureFilter();
  // Has to come before SetViewportFullScreen, which applies whatever fullViewport holds.
  ReadFullScreenViewport();
  SetViewportFullScreen();
  // Sent to GL in both cases, not through TurnOnZBuffer or TurnOffZBuffer: those return early when
  // the cached flag already agrees, and here the cache says nothing about what GL holds.
  zOn = zWanted;
  if (zOn)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  if (!specularOn)
    localViewer = 1;
  // Agrees with twoSided having been set to 0 above; ShowTwoSidedPolygons relies on the flag and
  // the cull mode matching.
  ApplyCullMode(CULL_CCW);
  cropOn = 0;
  glDisable(GL_SCISSOR_TEST);
  if (textureAlphaMode == 1)
    SetAlphaModulate();
  else
    SetTextureBlendModeAlpha();
  // The wanted blending outlives the reset, but the cache must not claim GL has it already. With
  // 5, 6 wanted and blending on, the factors become -1 and blendOn 0, so SetBlendingFactors sends
  // both glBlendFunc and glEnable. With blending off the factors stay -1, and the next pair
  // requested is certain to be sent.
  const int source = blendSource, destination = blendDestination;
  blendSource = blendDestination = -1;
  if (blendOn)
  {
    blendOn = 0;
    SetBlendingFactors(source, destination);
  }
  else
    glDisable(GL_BLEND);
  if (shader)
    shader->MarkDirty(EngDeviceGLShader::DIRTY_ALL);
}

// Works without a context and affects later calls of Clear only; a clear already waiting holds its
// own copy of the colour.
void EngDeviceGL::SetClearColour(float red, float green, float blue)
{
  clearColour = EngDeviceGLPackColour(red, green, blue, 1.0f);
}

// Sends no glClear itself: it records mask, colour and rectangle for SendClear, so later changes
// of viewport, crop or clear colour do not alter this clear.
void EngDeviceGL::Clear(bool target, bool depth)
{
  if (!context || (!target && !depth))
    return;
  FlushQuads();
  // A clear covers the viewport in force (and the crop when on), as glClear alone would not.
  const _EngViewport& v = viewportFullScreen ? fullViewport : viewport;
  // The rectangle is held as edges with row 0 at the top, not as a size. A viewport at 320, 0 of
  // 320 by 480 gives 320, 0, 640, 480.
  int left = int(v.x), top = int(v.y), right = int(v.x + v.width), bottom = int(v.y + v.height);
  if (cropOn)
  {
    // Keeps the overlap of viewport and crop: 320, 0, 640, 480 with a crop of 400, 100, 800, 300
    // leaves 400, 100, 640, 300. Without an overlap right or bottom ends up below left or top,
    // which ApplyScissor turns into a size of 0, so nothing is cleared.
    left = left > cropRect[0] ? left : cropRect[0];
    top = top > cropRect[1] ? top : cropRect[1];
    right = right < cropRect[2] ? right : cropRect[2];
    bottom = bottom < cropRect[3] ? bottom : cropRect[3];
  }
  // Sent with the first draw, copy or read after it, with the colour and rectangle of now; a kept scene
  // layer put over all of it drops it (EngDeviceGLLayer.cpp): on a software renderer that saved about
  // half a millisecond of a match's frame and more of the idle demo's.
  clearWaiting = (target ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0);
  clearWaitingColour = clearColour;
  clearRect[0] = left, clearRect[1] = top, clearRect[2] = right, clearRect[3] = bottom;
}

// Carries out the clear recorded by Clear, if there is one. The mask is taken and zeroed first, so
// each recorded clear goes out once.
void EngDeviceGL::SendClear()
{
  if (!clearWaiting || !context)
    return;
  const GLbitfield mask = clearWaiting;
  clearWaiting = 0;
  // glClear ignores the viewport and is bounded only by the scissor box. The box is borrowed here
  // without touching cropOn or cropRect, which are needed below to put the game's own crop back.
  glEnable(GL_SCISSOR_TEST);
  ApplyScissor(clearRect[0], clearRect[1], clearRect[2], clearRect[3]);
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 gives 1.0, about
  // 0.502 and 0.0. Alpha is sent as 1 whatever the packed value holds.
  glClearColor(float((clearWaitingColour >> 16) & 255) / 255.0f, float((clearWaitingColour >> 8) & 255) / 255.0f,
               float(clearWaitingColour & 255) / 255.0f, 1.0f);
  glClearDepth(1.0);
  glClear(mask);
  if (cropOn)
    ApplyScissor(cropRect[0], cropRect[1], cropRect[2], cropRect[3]);
  else
    glDisable(GL_SCISSOR_TEST);
}

// ================================================================================================
// 2. Blending and texture stage 0
// ================================================================================================
void EngDeviceGL::SendBlendFactors(int source, int destination)
{
  // The check comes before the flush, so asking again for the pair in force neither breaks up a
  // batch of quads nor reaches GL.
  if (source == blendSource && destination == blendDestination)
    return;
  FlushQuadsForState();
  glBlendFunc(BlendFactor(source), BlendFactor(destination));
  blendSource = source;
  blendDestination = destination;
  ++stateSends;
}

void EngDeviceGL::EnableBlendingType(int type)
{
  if (!context)
    return;
  if (type < 0 || type >= ENG_NUM_BLENDING_TYPES)
  {
    DebugError(ENG_FN, "Invalid Blending Type %d", type);
    return;
  }
  SetBlendingFactors(kBlendingTypes[type][0], kBlendingTypes[type][1]);
}

// Sets the factors and also switches blending on. Each half is skipped when already in force, so a
// repeated call sends nothing.
void EngDeviceGL::SetBlendingFactors(int source, int destination)
{
  if (!context)
    return;
  SendBlendFactors(source, destination);
  if (!blendOn)
  {
    FlushQuadsForState();
    glEnable(GL_BLEND);
    blendOn = 1;
    ++stateSends;
  }
}

// The factors stay cached, as GL keeps them too; switching the same pair on again costs only the
// glEnable.
void EngDeviceGL::DisableBlending()
{
  if (!context || !blendOn)
    return;
  FlushQuadsForState();
  glDisable(GL_BLEND);
  blendOn = 0;
  ++stateSends;
}

void EngDeviceGL::SetAlphaBlending(bool on, int source, int destination)
{
  if (on)
    SetBlendingFactors(source, destination);
  else
    DisableBlending();
}

// Each output may be null. The factors are those last sent, even while blending is off, and are -1
// if none has been sent since RestoreStates.
char EngDeviceGL::GetBlendingState(char* on, int* source, int* destination) const
{
  if (on)
    *on = blendOn;
  if (source)
    *source = blendSource;
  if (destination)
    *destination = blendDestination;
  return blendOn;
}

// Saves and restores must alternate; one out of turn is logged, returns false and changes nothing.
bool EngDeviceGL::SaveOrRestoreBlendingState(bool save)
{
  if (save)
  {
    if (g_savedBlending.saved)
    {
      DebugError(ENG_FN, "Already saved");
      return false;
    }
    g_savedBlending = {1, blendOn, blendSource, blendDestination};
    return true;
  }
  if (!g_savedBlending.saved)
  {
    DebugError(ENG_FN, "Not saved");
    return false;
  }
  g_savedBlending.saved = 0;
  // When blending was off at the save, this only switches it off: the saved factors are not sent,
  // and the current pair stays cached.
  SetAlphaBlending(g_savedBlending.on != 0, g_savedBlending.source, g_savedBlending.destination);
  return true;
}

// No GL call is made here: the mode is a uniform, which Prepare uploads with the other stage state
// before a draw.
void EngDeviceGL::SetTextureBlendModeAlpha()
{
  if (!context)
    return;
  textureAlphaMode = 0;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  ++stateSends;
}

void EngDeviceGL::SetAlphaModulate()
{
  if (!context)
    return;
  textureAlphaMode = 1;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  ++stateSends;
}

// Reports through wasBlend whether the mode had to be changed, so the caller knows whether to go
// back with SetTextureBlendModeAlpha afterwards. The report is written even without a context.
void EngDeviceGL::SetAlphaModulateIfNeeded(char* wasBlend)
{
  if (wasBlend)
    *wasBlend = textureAlphaMode != 1;
  if (textureAlphaMode != 1)
    SetAlphaModulate();
}

void EngDeviceGL::SetTexture(unsigned glTexture)
{
  if (!context)
    return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glTexture);
  // Only a change between no texture and some texture matters to the shader, so going from 5 to 7
  // just rebinds while 0 to 7 marks the state. The comparison needs the old value and must stay
  // ahead of the assignment below.
  if ((texture != 0) != (glTexture != 0))
    shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  texture = glTexture;
  ++stateSends;
}

// A value with the top bit set (0x80 and up) keeps the stored quality and only applies the filter
// again. 0 means nearest and 1 to 127 linear; the value is kept even without a context.
void EngDeviceGL::SetTextureQuality(unsigned char quality)
{
  if (!(quality & 0x80))
    textureQuality = char(quality);
  if (context)
    ApplyTextureFilter();
}

void EngDeviceGL::ApplyTextureFilter()
{
  FlushQuadsForState();
  const GLint filter = textureQuality ? GL_LINEAR : GL_NEAREST;
  // The filter is set on a sampler object, whose settings replace the texture's own wherever it is
  // bound, so the textures themselves need no change. Neither filter uses mipmaps.
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// ================================================================================================
// 3. Culling, Z test, lighting, materials and lights
// ================================================================================================
void EngDeviceGL::ApplyCullMode(int mode)
{
  // The front face is clockwise on screen (set at creation): culling counter-clockwise culls GL's back.
  FlushQuadsForState();
  // No cull mode is cached, so each call flushes and sends, even when nothing changes.
  if (mode == CULL_NONE)
    glDisable(GL_CULL_FACE);
  else
  {
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CULL_CCW ? GL_BACK : GL_FRONT);
  }
  ++stateSends;
}

// Calls must alternate between on and off: repeating the present value is logged and ignored.
// Switching off goes back to CULL_CCW, even if SetCullCounterClockwise had chosen the other side
// before.
void EngDeviceGL::ShowTwoSidedPolygons(bool two)
{
  if (!context)
    return;
  if (char(two) == twoSided)
  {
    DebugError(ENG_FN, "Flag already set to %d", int(two));
    return;
  }
  ApplyCullMode(two ? CULL_NONE : CULL_CCW);
  twoSided = two;
}

// Leaves twoSided alone, so a call made while two-sided polygons are shown brings culling back
// without clearing that flag.
void EngDeviceGL::SetCullCounterClockwise(bool counterClockwise)
{
  if (context)
    ApplyCullMode(counterClockwise ? CULL_CCW : CULL_CW);
}

// Has no early return for specular being on already, because the local viewer choice may still
// differ.
void EngDeviceGL::TurnOnSpecular(bool local)
{
  if (!context)
    return;
  specularOn = 1;
  localViewer = local;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  ++stateSends;
}

// Without zWanted both this and TurnOffZBuffer do nothing, and the test stays disabled as
// RestoreStates left it.
void EngDeviceGL::TurnOnZBuffer()
{
  if (!context || !zWanted || zOn)
    return;
  FlushQuadsForState();
  glEnable(GL_DEPTH_TEST);
  zOn = 1;
  ++stateSends;
}

void EngDeviceGL::TurnOffZBuffer()
{
  if (!context || !zWanted || !zOn)
    return;
  FlushQuadsForState();
  glDisable(GL_DEPTH_TEST);
  zOn = 0;
  ++stateSends;
}

// Lighting is work done in the shader, so only the flag changes here; the next Prepare picks the
// variant with or without it.
void EngDeviceGL::TurnOnLighting()
{
  if (!context || lightingOn)
    return;
  lightingOn = 1;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  ++stateSends;
}

void EngDeviceGL::TurnOffLighting()
{
  if (!context || !lightingOn)
    return;
  lightingOn = 0;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
  ++stateSends;
}

// Keeps a copy, so the caller's structure may change or go away afterwards. A null pointer leaves
// the present material in force; it does not select the default.
void EngDeviceGL::SetMaterial(const _EngMaterial* m)
{
  if (!context || !m)
    return;
  currentMaterial = *m;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_MATERIAL);
}

// material is the device's fixed default, set in RestoreStates; currentMaterial is the one in
// force.
void EngDeviceGL::SetMaterialToDefault() { SetMaterial(&material); }

void EngDeviceGL::GetMaterial(_EngMaterial* out) const
{
  if (out)
    *out = currentMaterial;
}

void EngDeviceGL::SetDiffuseMaterialSource(int source)
{
  if (!context)
    return;
  // Any value but ENG_MCS_MATERIAL counts as ENG_MCS_COLOR1.
  diffuseSource = source == ENG_MCS_MATERIAL ? ENG_MCS_MATERIAL : ENG_MCS_COLOR1;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_STATE);
}

// Stores the light without switching it on; that is up to LightEnable. The two are independent, so
// a light keeps its data while off and can be set up before it is enabled.
bool EngDeviceGL::SetLight(int index, const _EngLight* light)
{
  if (!context || !light || index < 0 || index >= ENG_GL_MAX_LIGHTS)
    return false;
  lights[index] = *light;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_LIGHTS);
  return true;
}

// Needs no context, and leaves out untouched when it returns false.
bool EngDeviceGL::GetLight(int index, _EngLight* out) const
{
  if (!out || index < 0 || index >= ENG_GL_MAX_LIGHTS)
    return false;
  *out = lights[index];
  return true;
}

bool EngDeviceGL::LightEnable(int index, bool on)
{
  if (!context || index < 0 || index >= ENG_GL_MAX_LIGHTS)
    return false;
  lightOn[index] = on;
  shader->MarkDirty(EngDeviceGLShader::DIRTY_LIGHTS);
  return true;
}

bool EngDeviceGL::IsLightEnabled(int index) const
{
  return index >= 0 && index < ENG_GL_MAX_LIGHTS && lightOn[index];
}

void EngDeviceGL::SetAmbient(EngUInt32 colour)
{
  if (!context)
    return;
  ambient = colour;
  // The global ambient has no dirty bit of its own and goes with the lights.
  shader->MarkDirty(EngDeviceGLShader::DIRTY_LIGHTS);
}

// ================================================================================================
// 4. Crop
// ================================================================================================
void EngDeviceGL::SetCrop(int left, int top, int right, int bottom)
{
  // Takes edges, not a size, and checks no context: both callers have done so. The rectangle is
  // kept for Clear to intersect with and for SendClear to put back.
  cropRect[0] = left, cropRect[1] = top, cropRect[2] = right, cropRect[3] = bottom;
  ApplyScissor(left, top, right, bottom);
  glEnable(GL_SCISSOR_TEST);
  cropOn = 1;
  ++stateSends;
}

// Takes top-down edges and hands GL a position and size, the row converted by TargetRow. Edges in
// the wrong order give a size of 0, since glScissor rejects negative sizes. cropRect is not
// touched, which lets SendClear use this for its own rectangle.
void EngDeviceGL::ApplyScissor(int left, int top, int right, int bottom)
{
  const int rows = bottom > top ? bottom - top : 0;
  glScissor(left, TargetRow(top, rows), right > left ? right - left : 0, rows);
}

bool EngDeviceGL::TurnOnCropFullScreen(float x, float y, float w, float h)
{
  if (!context)
    return false;
  // Position and size are rounded separately, so the pixel size does not depend on where the crop
  // lies. At a ratio of 1.6 a width of 100 is 160 pixels; from a left edge at 200 the right edge
  // is 360.
  int left = EngMathRoundFloatToInt(EngInterfaceToPixelX(x)), top = EngMathRoundFloatToInt(EngInterfaceToPixelY(y));
  SetCrop(left, top, left + EngMathRoundFloatToInt(w * EngScreenRatioX),
          top + EngMathRoundFloatToInt(h * EngScreenRatioY));
  return true;
}

bool EngDeviceGL::TurnOnCrop(float x, float y, float w, float h)
{
  if (!context)
    return false;
  if (viewportFullScreen)
    return TurnOnCropFullScreen(x, y, w, h);
  // Inside a smaller viewport (a split screen's half) the 640 by 480 space fills it (truncated, not
  // rounded).
  const float fx = float(viewport.width) / 640.0f, fy = float(viewport.height) / 480.0f;
  // For a viewport at 320, 0 of 320 by 480, fx is 0.5: x = 100 gives left 370, and w = 201 gives
  // int(100.5 + 370) = 470. The far edges start from the truncated near ones, so the size is cut
  // only once.
  int left = Truncate(x * fx + float(viewport.x));
  int right = Truncate(w * fx + float(left));
  int top = Truncate(y * fy + float(viewport.y));
  int bottom = Truncate(h * fy + float(top));
  SetCrop(left, top, right, bottom);
  return true;
}

void EngDeviceGL::TurnOffCrop()
{
  if (!context)
    return;
  // Reported, but not a reason to stop: the scissor test is disabled all the same.
  if (!cropOn)
    DebugError(ENG_FN, "Crop is not on.");
  glDisable(GL_SCISSOR_TEST);
  cropOn = 0;
  ++stateSends;
}

// ================================================================================================
// 5. Matrices and stacks
// ================================================================================================
void EngDeviceGL::MarkMatricesChanged(bool camera)
{
  // The camera flag marks the world as well, so callers that replace all three matrices, such as
  // PopAllMatrices and PrepareFor2D, need a single call.
  if (shader)
    shader->MarkDirty(camera ? EngDeviceGLShader::DIRTY_WORLD | EngDeviceGLShader::DIRTY_CAMERA
                             : EngDeviceGLShader::DIRTY_WORLD);
}

void EngDeviceGL::SetTransformMatrix(const EngMatrix* matrix)
{
  if (!context)
    return;
  // A null matrix means identity; SetViewMatrix and SetProjectionMatrix follow the same rule.
  world = matrix ? *matrix : identity;
  MarkMatricesChanged(false);
}

void EngDeviceGL::GetTransformMatrix(EngMatrix* out) const
{
  if (out)
    *out = world;
}

void EngDeviceGL::SetTransformMatrixPosRot(const _Vector3d* position, const _Vector3d* angles)
{
  SetTransformMatrixPosRotScale(position, angles, nullptr);
}

// Any of the three parts may be null and is then left out; with all of them null the transform is
// the identity.
void EngDeviceGL::SetTransformMatrixPosRotScale(const _Vector3d* position, const _Vector3d* angles,
                                                const _Vector3d* scale)
{
  if (!context)
    return;
  EngMatrix m, part;
  m.SetIdentity();
  if (angles)
    m.SetRotationYXZ(angles->x, angles->y, angles->z);
  if (position)
    m.Multiply(part.SetTranslation(position));
  // The scale is multiplied on the opposite side from the translation. Matrix products do not
  // commute, so using Multiply here too would give a different transform.
  if (scale)
    m.MultiplyLeft(part.SetScale(scale->x, scale->y, scale->z));
  SetTransformMatrix(&m);
}

void EngDeviceGL::SetTransformMatrixScale(float x, float y, float z)
{
  EngMatrix m;
  SetTransformMatrix(m.SetScale(x, y, z));
}

// worldLevel is the next free slot, from 0 to ENG_GL_STACK_SIZE. A push on a full stack is logged
// and stores nothing. The current matrix stays in force after a push.
void EngDeviceGL::PushTransformMatrix()
{
  if (!context)
    return;
  if (worldLevel < 0)
  {
    DebugError(ENG_FN, "Stack level %d", worldLevel);
    worldLevel = 0;
  }
  if (worldLevel >= ENG_GL_STACK_SIZE)
  {
    DebugError(ENG_FN, "Too many pushes");
    return;
  }
  worldStack[worldLevel++] = world;
}

void EngDeviceGL::PopTransformMatrix()
{
  if (!context)
    return;
  if (worldLevel <= 0)
  {
    DebugError(ENG_FN, "Not pushed");
    worldLevel = 0;
    return;
  }
  // At level 2 this takes slot 1 and leaves level 1. Going through SetTransformMatrix also marks
  // the world matrix for upload.
  SetTransformMatrix(&worldStack[--worldLevel]);
}

void EngDeviceGL::SetViewMatrixLookAt(const _Vector3d* eye, const _Vector3d* target)
{
  if (!context || !eye || !target)
    return;
  // The world's up axis is Z.
  const _Vector3d up = {0.0f, 0.0f, 1.0f};
  EngDeviceMatrixLookAtRH(&view, eye, target, &up);
  MarkMatricesChanged(true);
}

void EngDeviceGL::SetViewMatrix(const EngMatrix* matrix)
{
  if (!context)
    return;
  view = matrix ? *matrix : identity;
  MarkMatricesChanged(true);
}

void EngDeviceGL::GetViewMatrix(EngMatrix* out) const
{
  if (out)
    *out = view;
}

void EngDeviceGL::SetPerspectiveFOV(float degrees, bool rebuild)
{
  // 0 or 180 degrees and beyond give no projection at all (an infinite or negative scale).
  if (!(degrees > 0.0f && degrees < 180.0f))
  {
    DebugError(ENG_FN, "Bad FOV [%6.3f]", double(degrees));
    return;
  }
  fovDegrees = degrees;
  // The factor is pi / 180, so 90 degrees gives about 1.5708. With rebuild false the matrix stays
  // as it is until RebuildProjection runs, which lets field of view and aspect change together at
  // the cost of one rebuild.
  fovRadians = degrees * 0.017453292f;
  if (rebuild)
    RebuildProjection();
}

void EngDeviceGL::SetPerspectiveAspect(float value, bool rebuild)
{
  if (value <= 0.0f)
  {
    DebugError(ENG_FN, "Bad Aspect [%6.3f]", double(value));
    return;
  }
  aspect = value;
  // Kept in step with aspect: 1.25 gives 0.8.
  invAspect = 1.0f / value;
  if (rebuild)
    RebuildProjection();
}

// Replaces whatever SetProjectionMatrix had set, since it works only from the stored angle, aspect
// and plane distances.
void EngDeviceGL::RebuildProjection()
{
  if (!context)
    return;
  EngDeviceMatrixPerspectiveFovRH(&projection, fovRadians, aspect, nearPlane, farPlane);
  MarkMatricesChanged(true);
}

void EngDeviceGL::SetProjectionMatrix(const EngMatrix* matrix)
{
  if (!context)
    return;
  projection = matrix ? *matrix : identity;
  MarkMatricesChanged(true);
}

void EngDeviceGL::GetProjectionMatrix(EngMatrix* out) const
{
  if (out)
    *out = projection;
}

// Uses a stack separate from PushTransformMatrix's and saves only the current world matrix, not
// the entries of that stack. A world stack in use is therefore logged, but the push still goes
// ahead.
void EngDeviceGL::PushAllMatrices()
{
  if (!context)
    return;
  if (worldLevel != 0)
    DebugError(ENG_FN, "Transform matrix stack level not 0 (%d)", worldLevel);
  if (allLevel < 0)
  {
    DebugError(ENG_FN, "Stack level %d", allLevel);
    allLevel = 0;
  }
  if (allLevel >= ENG_GL_STACK_SIZE)
  {
    DebugError(ENG_FN, "Too many pushes");
    return;
  }
  stackProjection[allLevel] = projection;
  stackView[allLevel] = view;
  stackWorld[allLevel] = world;
  ++allLevel;
}

void EngDeviceGL::PopAllMatrices()
{
  if (!context)
    return;
  if (worldLevel != 0)
    DebugError(ENG_FN, "Transform matrix stack level not 0 (%d)", worldLevel);
  if (allLevel <= 0)
  {
    DebugError(ENG_FN, "Not pushed");
    allLevel = 0;
    return;
  }
  // allLevel counts the saved sets, so the newest one is at the index after the decrement.
  --allLevel;
  projection = stackProjection[allLevel];
  view = stackView[allLevel];
  world = stackWorld[allLevel];
  MarkMatricesChanged(true);
}

bool EngDeviceGL::GetWorldPosFromScreenPos(int x, int y, float height, float* worldX, float* worldY) const
{
  // Works from the matrices in force and the size of the screen mode, not the viewport. Between
  // PrepareFor2D and RestoreAfter2D both matrices start as identity, so scene picking belongs
  // outside that span. Without a context it returns false and leaves the outputs alone.
  return context && EngDevicePickOnPlane(&projection, &view, EngScreenWidth, EngScreenHeight, x, y, height, worldX,
                                         worldY);
}

// ================================================================================================
// 6. Viewports and 2-D mode
// ================================================================================================
void EngDeviceGL::ReadFullScreenViewport()
{
  EngWindow* window = owner ? owner->GetOwner() : nullptr;
  // Stands when the device has no owner or window to take a size from.
  fullViewport = {0, 0, 640, 480, 0.0f, 1.0f};
  if (!window)
    return;
  if (windowed && window->GetPlatformHandle() && width > 0 && height > 0)
    fullViewport.width = unsigned(width), fullViewport.height = unsigned(height);
  else
    fullViewport.width = unsigned(EngScreenWidth), fullViewport.height = unsigned(EngScreenHeight);
}

// Only sends the viewport: the callers record it in viewport and viewportFullScreen, which Clear,
// GetViewport and TurnOnCrop read.
void EngDeviceGL::ApplyViewport(const _EngViewport& v)
{
  FlushQuadsForState();
  glViewport(GLint(v.x), TargetRow(int(v.y), int(v.height)), GLsizei(v.width), GLsizei(v.height));
  glDepthRangef(v.minZ, v.maxZ);
  if (shader)
    shader->MarkDirty(EngDeviceGLShader::DIRTY_VIEWPORT);
  ++stateSends;
}

// A viewport given by its size that covers the whole frame is the full-screen one: the interface's
// crops, pictures and texts are then placed in its centred rectangle, not stretched over the frame.
char EngDeviceGL::IsWholeFrame(const _EngViewport& v) const
{
  // The depth range counts too, so a viewport of full size with minZ 0.1 is not the full-screen
  // one.
  return v.x == fullViewport.x && v.y == fullViewport.y && v.width == fullViewport.width &&
         v.height == fullViewport.height && v.minZ == fullViewport.minZ && v.maxZ == fullViewport.maxZ;
}

void EngDeviceGL::SetViewportFullScreen()
{
  if (!context)
    return;
  // Uses the size from the last ReadFullScreenViewport and does not read it again.
  ApplyViewport(fullViewport);
  viewport = fullViewport;
  viewportFullScreen = 1;
}

void EngDeviceGL::SetViewportToSize(int x, int y, int w, int h)
{
  if (!context)
    return;
  // Sizes are given in pixels of the screen mode; a window's client area may differ from it.
  EngWindow* window = owner ? owner->GetOwner() : nullptr;
  if (windowed && window && window->GetPlatformHandle() && EngScreenWidth > 0 && EngScreenHeight > 0)
  {
    // With a screen mode 1600 wide and a client area 800 wide, a width of 800 becomes 400.
    w = int(float(fullViewport.width) * float(w) / float(EngScreenWidth));
    h = int(float(fullViewport.height) * float(h) / float(EngScreenHeight));
  }
  // Negative values are raised to 0 before the conversion; as unsigned, -1 would turn into a huge
  // number.
  _EngViewport v = {unsigned(x > 0 ? x : 0), unsigned(y > 0 ? y : 0), unsigned(w > 0 ? w : 0),
                    unsigned(h > 0 ? h : 0), 0.0f, 1.0f};
  ApplyViewport(v);
  viewport = v;
  viewportFullScreen = IsWholeFrame(v);
}

void EngDeviceGL::SetViewportRatioed(float x, float y, float w, float h)
{
  SetViewportToSize(EngMathRoundFloatToInt(EngInterfaceToPixelX(x)), EngMathRoundFloatToInt(EngInterfaceToPixelY(y)),
                    EngMathRoundFloatToInt(w * EngScreenRatioX), EngMathRoundFloatToInt(h * EngScreenRatioY));
}

// Unlike SetViewportToSize, takes the pixels as they are and the depth range from the caller.
void EngDeviceGL::SetViewportToViewportStruct(const _EngViewport* v)
{
  if (!context || !v)
    return;
  ApplyViewport(*v);
  viewport = *v;
  viewportFullScreen = IsWholeFrame(*v);
}

void EngDeviceGL::GetViewport(_EngViewport* out) const
{
  if (out)
    *out = viewportFullScreen ? fullViewport : viewport;
}

void EngDeviceGL::PrepareFor2D(bool turnLightingOff)
{
  if (!context)
    return;
  if (in2D)
  {
    DebugError(ENG_FN, "Already Called");
    return;
  }
  // Has to run before the three matrices are overwritten, as it is what RestoreAfter2D brings
  // back. Likewise the lighting flag is read before TurnOffLighting can clear it.
  PushAllMatrices();
  g_lightingBefore2D = lightingOn;
  projection = identity;
  view = identity;
  world = identity;
  MarkMatricesChanged(true);
  if (turnLightingOff)
    TurnOffLighting();
  TurnOffZBuffer();
  in2D = 1;
}

// Brings back matrices, Z test and lighting only; blending, texture, crop and viewport stay as the
// 2-D drawing left them.
void EngDeviceGL::RestoreAfter2D()
{
  if (!context)
    return;
  if (!in2D)
  {
    DebugError(ENG_FN, "Not prepared");
    return;
  }
  TurnOnZBuffer();
  PopAllMatrices();
  // Both cases are handled because lighting may have been switched either way during the 2-D
  // drawing; the call that matches the present state returns at once.
  if (g_lightingBefore2D)
    TurnOnLighting();
  else
    TurnOffLighting();
  in2D = 0;
}
