// EngQuadBatchGL.h - the GL device's quad batch (inside the GL back end only): the drawing quads of
// textures, glyphs, panels and the dimming are collected, already transformed, lit and cropped on the CPU,
// into one vertex array and drawn together, one draw per texture; so a screen of buttons and text costs a
// few draws a frame instead of one per glyph and per button piece.
//
// A quad is taken when the device can work out on the CPU what its shader would: any vertices without
// lighting, or lit vertices without normals (ambient and emissive only) while the lights on are
// directional or the material reflects no ambient light. Under a crop, only quads that lie as rectangles
// on the screen with a flat depth scale are taken; they are cut to the crop's pixels, which covers the
// same pixels as the crop would (pixel centres lie between whole numbers, a crop's edges on them).
//
// Few textures a draw: a shader that chose among eight textures by a per-quad index cost Mesa's software
// renderer a sample of every texture for each pixel (it runs both sides of a branch), about half of a
// start screen's interface. So the collected quads are sorted into runs: a quad joins the latest run of
// its alpha mode that holds its texture, or has room for it, when no quad of the runs after that one
// covers any of its pixels (drawing it earlier then changes nothing); else it starts a run of its own at
// the end. A run of one texture is drawn by a shader of one texture (and one without a texture samples
// nothing); only small quads (glyphs: a string's characters come from a font's sheets by turns and
// overlap their neighbours by a pixel) share a run of up to four textures, chosen by the quad's slot: on
// Mesa's software renderer by an index into the samplers, which it follows once for a triangle's pixels
// (a choice by comparisons samples all four there), elsewhere by comparisons, as GLSL allows no index
// that differs within a draw. Each shader is made for one alpha mode, as the software renderer would
// pay for both sides of that choice too.
// The runs are drawn in order. A quad whose screen rectangle is unknown (a corner behind the eye)
// overlaps everything.
//
// Order is kept: the device flushes the batch before anything that could change what an earlier quad
// draws (its own draws, clears, blending, culling, depth test, viewport, texture filtering, texture
// uploads and render targets, the frame's end). The vertices go into a ring buffer: every flush writes a
// part no draw has used since the ring's storage was last renewed, and the storage is renewed only when
// the ring is full (renewing it each frame cost a fresh 3 MB a frame: on Mesa's software renderer the
// clearing of that memory was most of a start screen's frame). The ring holds one flush at most: fresh
// storage lives beside the old for a moment, and a ring four times that size raised the game's peak
// memory by up to 3 MiB whenever it was renewed.
#pragma once

#include "EngTypes.h"

#include <vector>

struct _EngVertexLayout;
class EngDeviceGL;

class EngQuadBatchGL
{
public:
  static constexpr int kMaxQuads = 4096;  // quads in one flush (and the ring's size)
  static constexpr int kRunTextures = 4;  // textures of one draw of small quads
  static constexpr float kSmallQuad = 48.0f * 48.0f;  // pixels: a glyph's quad at 1920 x 1080 is about 30 x 40

  // Compiles the program every screen draws with and makes the buffers on the current context (the other
  // programs are built as a run first needs them); false (logged) on failure. With
  // clipEmulation the positions are put into the form the main shader gives without glClipControl;
  // indexSamplers (only where the driver shades one triangle's pixels at a time, and has GLSL 4.00)
  // lets a run of several textures sample each quad's own texture alone.
  bool Create(bool clipEmulation, bool indexSamplers);
  void Release();

  // Adds one quad strip of four vertices (layout of the device's drawing quads) drawn with glTexture (0:
  // the device's current texture, none if it has none); false when the device must draw it itself (the
  // batch is then flushed already).
  bool Add(EngDeviceGL& device, const _EngVertexLayout& layout, const unsigned char* vertices, unsigned glTexture);
  // Draws what was collected, one draw per run of one texture, after the device's clear that waits (it came
  // first); nothing when empty.
  void Flush(EngDeviceGL& device);
  bool IsEmpty() const { return quads.empty(); }

private:
  struct Vertex
  {
    float position[4];
    float texCoord[2];
    float colour[4];
    EngUInt8 slot, pad[3];
  };
  static_assert(sizeof(Vertex) == 44, "packed vertex");

  // A collected quad: its texture (0: none), the window pixels it may touch (x0, y0, x1, y1; unknown:
  // the whole plane), whether it may share a run with other textures, its alpha mode (the device's
  // texture alpha mode: 0 blended, 1 modulated), its run and its texture's slot there.
  struct Quad
  {
    unsigned texture;
    float box[4];
    bool small;
    int mode;
    int run, slot;
  };
  // Quads drawn in one draw: their textures, the union of their boxes, whether all are small, their
  // alpha mode, their number, the last of them (quads of a run are chained back through previousInRun)
  // and where they start in the flush's order.
  struct Run
  {
    unsigned textures[kRunTextures];
    int textureCount;
    float box[4];
    bool small;
    int mode;
    int count, last, first;
  };
  // The programs, by sampling: none (white), one texture, or kRunTextures chosen by each quad's slot.
  enum Sampling
  {
    kNone,
    kOne,
    kShared,
    kSamplings
  };

  bool Colour(const EngDeviceGL& device, const _EngVertexLayout& layout, const unsigned char* vertex, float out[4]);
  // The run the newest quad joins and its texture's slot there; -1 for a new run at the end.
  int RunFor(int quad, int* slot) const;

  // The program of a run's sampling, built when first asked for (a program no screen draws with costs
  // the driver's compiled code all the same); 0 when its build failed (logged once).
  unsigned Program(int sampling);

  unsigned programs[kSamplings] = {};
  bool failed[kSamplings] = {};
  int alphaBlendAt[kSamplings] = {};  // uAlphaBlend's location in each program
  int built = 0;  // programs built since Create (the log counts them)
  bool indexed = false;  // kShared samples by the quad's slot (see Create)
  unsigned vao = 0, vbo = 0, ibo = 0;
  bool clipEmulation = false;
  unsigned ringUsed = 0;  // vertices of the ring written since its storage was made or renewed
  std::vector<Vertex> vertices;  // four a quad, in the order of adding
  std::vector<Quad> quads;
  std::vector<int> previousInRun;
  std::vector<Run> runs;
  bool interfaceQuads = false;
};
