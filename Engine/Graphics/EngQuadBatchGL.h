// EngQuadBatchGL.h - the GL device's quad batch (inside the GL back end only): the drawing quads of
// textures, glyphs, panels and the dimming are collected, already transformed, lit and cropped on the CPU,
// into one vertex array and drawn together, up to eight textures in one draw; so a screen of buttons and
// text costs a few draws a frame instead of one per glyph and per button piece.
//
// A quad is taken when the device can work out on the CPU what its shader would: any vertices without
// lighting, or lit vertices without normals (ambient and emissive only) while the lights on are
// directional or the material reflects no ambient light. Under a crop, only quads that lie as rectangles
// on the screen with a flat depth scale are taken; they are cut to the crop's pixels, which covers the
// same pixels as the crop would (pixel centres lie between whole numbers, a crop's edges on them).
//
// Order is kept: the device flushes the batch before anything that could change what an earlier quad
// draws (its own draws, clears, blending, culling, depth test, viewport, texture filtering, texture
// uploads and render targets, the frame's end). The vertices go into a ring buffer: every flush writes a
// part no draw has used since the ring's storage was last renewed, and the storage is renewed only when
// the ring is full (renewing it each frame cost a fresh 3 MB a frame: on Mesa's software renderer the
// clearing of that memory was most of a start screen's frame).
#pragma once

#include "EngTypes.h"

#include <vector>

struct _EngVertexLayout;
class EngDeviceGL;

class EngQuadBatchGL
{
public:
  static constexpr int kSlots = 8;      // textures in one draw
  static constexpr int kMaxQuads = 4096;  // quads in one draw (and a frame's ring holds four times that)

  // Compiles the program and makes the buffers on the current context; false (logged) on failure. With
  // clipEmulation the positions are put into the form the main shader gives without glClipControl.
  bool Create(bool clipEmulation);
  void Release();

  // Adds one quad strip of four vertices (layout of the device's drawing quads) drawn with glTexture (0:
  // none); false when the device must draw it itself (the batch is then flushed already).
  bool Add(EngDeviceGL& device, const _EngVertexLayout& layout, const unsigned char* vertices, unsigned glTexture);
  // Draws what was collected; nothing when empty.
  void Flush(EngDeviceGL& device);
  bool IsEmpty() const { return quads == 0; }

private:
  struct Vertex
  {
    float position[4];
    float texCoord[2];
    float colour[4];
    EngUInt8 slot, mode, pad[2];
  };
  static_assert(sizeof(Vertex) == 44, "packed vertex");

  bool Colour(const EngDeviceGL& device, const _EngVertexLayout& layout, const unsigned char* vertex, float out[4]);
  int Slot(EngDeviceGL& device, unsigned glTexture);

  unsigned program = 0, vao = 0, vbo = 0, ibo = 0;
  int uTexture[kSlots] = {};
  bool clipEmulation = false;
  bool renew = true;      // the next flush starts the ring in fresh storage
  unsigned ringUsed = 0;  // vertices of the ring written since its storage was renewed
  std::vector<Vertex> vertices;
  int quads = 0;
  unsigned textures[kSlots] = {};
  int slotsUsed = 0;
  bool interfaceQuads = false;
};
