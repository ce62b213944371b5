// EngDeviceGLLayer.cpp - the kept scene layer: a copy of part of the frame (colour and depth) that a
// scene whose still part looks the same frame after frame puts back instead of drawing it again.
//
// Only where the frame is the window's back buffer on a software renderer: there, shading the room and
// the table costs several milliseconds a frame and copying them back well under one. The window keeps
// its rows top first in memory and a framebuffer of our own bottom first, so the layer is copied in
// turned over: both copies are then plain row copies, with no drawing.
#include "EngDeviceGL.h"

#include "EngDebug.h"
#include "EngQuadBatchGL.h"
#include "EngUtilsGL.h"

#include <epoxy/gl.h>

#include <cstring>

namespace
{
unsigned g_textureChanges = 0;
}

void EngDeviceGLTexturesChanged() { ++g_textureChanges; }

EngDeviceGL::LayerState EngDeviceGL::CurrentLayerState(EngUInt64 sceneKey) const
{
  LayerState s;
  memset(&s, 0, sizeof(s));  // compared byte by byte: the padding too
  s.sceneKey = sceneKey;
  s.generation = EngDeviceGLGetGeneration();
  s.textureChanges = g_textureChanges;
  s.viewport = viewportFullScreen ? fullViewport : viewport;
  s.view = view;
  s.projection = projection;
  memcpy(s.lights, lights, sizeof(lights));
  memcpy(s.lightOn, lightOn, sizeof(lightOn));
  s.ambient = ambient;
  s.lighting = lightingOn;
  s.clearColour = clearColour;
  return s;
}

bool EngDeviceGL::LayerPossible() const
{
  return !layerFailed && context && frameInWindow && drawingIntoWindow && !cropOn && !samples;
}

bool EngDeviceGL::MakeLayer()
{
  FreeLayer();
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  // The depth copy needs the window's depth layout (bits and kind) and its stencil buffer, if any.
  GLint stencil = GL_NONE, depthBits = 0, depthType = GL_UNSIGNED_NORMALIZED;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencil);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthType);
  layerStencil = stencil != GL_NONE;
  GLenum depthFormat = GL_DEPTH_COMPONENT24;
  if (depthType == GL_FLOAT)
    depthFormat = layerStencil ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
  else if (layerStencil)
    depthFormat = GL_DEPTH24_STENCIL8;
  else if (depthBits == 16 || depthBits == 32)
    depthFormat = depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT32;
  // Textures given B, G, R, A pixels take the window's own layout, so the copies need no conversion.
  glGenTextures(1, &layerColour);
  glBindTexture(GL_TEXTURE_2D, layerColour);
  glTexImage2D(GL_TEXTURE_2D, 0, frameAlphaMasked ? GL_RGBA8 : GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  glGenRenderbuffers(1, &layerDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, layerDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
  glGenFramebuffers(1, &layerFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerColour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, layerStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, layerDepth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindTexture(GL_TEXTURE_2D, texture);
  BindFrame();
  layerWidth = width;
  layerHeight = height;
  if (!EngUtilsGL_ErrorCheck(ENG_FN, "glCheckFramebufferStatus", status) || !EngUtilsGL_CheckGL(ENG_FN, "the layer"))
  {
    FreeLayer();
    layerFailed = 1;  // not tried again on this device: the frame is drawn as before
    return false;
  }
  return true;
}

void EngDeviceGL::FreeLayer()
{
  if (layerFramebuffer && context)
  {
    glDeleteFramebuffers(1, &layerFramebuffer);
    glDeleteTextures(1, &layerColour);
    glDeleteRenderbuffers(1, &layerDepth);
  }
  layerFramebuffer = layerColour = layerDepth = 0;
  layerWidth = layerHeight = 0;
  layerKept = layerOffered = 0;
}

void EngDeviceGL::CopyLayer(bool keep)
{
  const _EngViewport& v = layerState.viewport;
  const GLint x0 = GLint(v.x), x1 = GLint(v.x + v.width);
  const GLint top = GLint(v.y), bottom = GLint(v.y + v.height);  // rows of the window from its top
  // The window's rows in GL count from the bottom; the layer holds them turned over (see the top).
  const GLint windowY0 = height - bottom, windowY1 = height - top;
  const GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (layerStencil ? GL_STENCIL_BUFFER_BIT : 0);
  glDisable(GL_SCISSOR_TEST);
  if (keep)
  {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layerFramebuffer);
    glBlitFramebuffer(x0, windowY0, x1, windowY1, x0, windowY1, x1, windowY0, mask, GL_NEAREST);
  }
  else
  {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(x0, windowY1, x1, windowY0, x0, windowY0, x1, windowY1, mask, GL_NEAREST);
  }
  BindFrame();
}

int EngDeviceGL::PutLayer(EngUInt64 sceneKey)
{
  if (!LayerPossible())
    return ENG_LAYER_NONE;
  const LayerState now = CurrentLayerState(sceneKey);
  if (layerKept && layerWidth == width && layerHeight == height && memcmp(&now, &layerState, sizeof(now)) == 0)
  {
    // A clear that waits with nothing drawn after it, inside what the copy covers, is needless: the copy
    // writes every pixel's colour, depth and stencil there.
    const _EngViewport& v = layerState.viewport;
    if (clearWaiting && (!quadBatch || quadBatch->IsEmpty()) && clearRect[0] >= int(v.x) && clearRect[1] >= int(v.y) &&
        clearRect[2] <= int(v.x + v.width) && clearRect[3] <= int(v.y + v.height))
      clearWaiting = 0;
    FlushQuads();
    CopyLayer(false);
    return ENG_LAYER_PUT;
  }
  // Kept only once the same state came twice in a row: a moving camera is not copied for nothing.
  layerKept = 0;
  const bool steady = layerOffered && memcmp(&now, &layerState, sizeof(now)) == 0;
  layerState = now;
  layerOffered = 1;
  return steady ? ENG_LAYER_KEEP : ENG_LAYER_NONE;
}

bool EngDeviceGL::KeepLayer(EngUInt64 sceneKey)
{
  if (!LayerPossible() || !layerOffered)
    return false;
  const LayerState now = CurrentLayerState(sceneKey);
  if (memcmp(&now, &layerState, sizeof(now)) != 0)
    return false;
  FlushQuads();
  if ((!layerFramebuffer || layerWidth != width || layerHeight != height) && !MakeLayer())
    return false;
  CopyLayer(true);
  layerKept = EngUtilsGL_CheckGL(ENG_FN, "keeping the layer") ? 1 : 0;
  if (!layerKept)
  {
    FreeLayer();
    layerFailed = 1;
  }
  return layerKept != 0;
}
