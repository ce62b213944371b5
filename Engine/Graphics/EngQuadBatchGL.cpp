// EngQuadBatchGL.cpp - the quad batch (see EngQuadBatchGL.h).
//
//   1. Program
//   2. Taking a quad: position, colour, crop
//   3. Drawing: runs of one texture
#include "EngQuadBatchGL.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngUtilsGL.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Program
// ================================================================================================
namespace
{
// Positions arrive in clip space and colours lit: the vertex shader passes them on.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColour;
layout(location = 3) in uint aSlot;
out vec2 vTexCoord;
out vec4 vColour;
flat out uint vSlot;
void main()
{
  gl_Position = aPosition;
  vTexCoord = aTexCoord;
  vColour = aColour;
  vSlot = aSlot;
}
)";

// The main shader's stage 0: colour = texture x colour; alpha blended by the texture's alpha (mode 0,
// uAlphaBlend 1) or modulated (mode 1, uAlphaBlend 0: the same bits as the modulated product alone, as
// x 1 and + 0 are exact). SAMPLE chooses the texture, or white for a run without one. Each program is
// made for one way of sampling (a software renderer runs both sides of a choice made in the shader); the
// mode, a multiply-add a pixel, is set for each run, which holds quads of one mode.
const char* kFragmentShader = R"(
in vec2 vTexCoord;
in vec4 vColour;
flat in uint vSlot;
out vec4 fragColour;
void main()
{
  vec4 tex = SAMPLE;
  float alpha = vColour.a * tex.a + uAlphaBlend * (tex.a * (1.0 - tex.a));
  fragColour = vec4(tex.rgb * vColour.rgb, alpha);
}
)";
// The run's textures by unit; a program that samples fewer leaves the rest unused.
const char* kSamplers = R"(
uniform sampler2D uTexture[4];
uniform float uAlphaBlend;
)";
const char* kNoSample = R"(
#define SAMPLE vec4(1.0)
)";
const char* kSingleSample = R"(
#define SAMPLE texture(uTexture[0], vTexCoord)
)";
const char* kSharedSample = R"(
vec4 Sample(uint slot, vec2 at)
{
  if (slot < 2u)
    return slot == 0u ? texture(uTexture[0], at) : texture(uTexture[1], at);
  return slot == 2u ? texture(uTexture[2], at) : texture(uTexture[3], at);
}
#define SAMPLE Sample(vSlot, vTexCoord)
)";
// The same choice by an index into the samplers. GLSL asks an index to be the same across a draw; Mesa's
// software renderer needs it the same only across the pixels it shades together, which are always one
// triangle's, so there it samples the quad's own texture alone (the comparisons above make it sample
// all four: a run of glyphs cost four times its texture reads).
const char* kIndexedSample = R"(
#define SAMPLE texture(uTexture[vSlot], vTexCoord)
)";
static_assert(EngQuadBatchGL::kRunTextures == 4, "the programs' samplers");

constexpr unsigned kRingVertices = 4u * unsigned(EngQuadBatchGL::kMaxQuads);

// Boxes that touch or lie closer than this (pixels) count as overlapping: room for rounding.
constexpr float kTouch = 0.01f;

bool Overlap(const float a[4], const float b[4])
{
  return a[0] < b[2] + kTouch && b[0] < a[2] + kTouch && a[1] < b[3] + kTouch && b[1] < a[3] + kTouch;
}

void Grow(float box[4], const float by[4])
{
  box[0] = std::min(box[0], by[0]), box[1] = std::min(box[1], by[1]);
  box[2] = std::max(box[2], by[2]), box[3] = std::max(box[3], by[3]);
}

// (x, y, z, w) x M for the device's row-vector matrices.
void Transform(const EngMatrix& m, const float in[4], float out[4])
{
  for (int c = 0; c < 4; ++c)
    out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
}  // namespace

bool EngQuadBatchGL::Create(bool emulateClip, bool indexSamplers)
{
  Release();
  clipEmulation = emulateClip;
  indexed = indexSamplers;
  // The program of one texture, which every screen's text and pictures draw with, proves the sources;
  // the others are built when a run first needs them.
  if (!Program(kOne))
  {
    Release();
    return false;
  }

  // The strip order of every quad (0 1 2, then 2 1 3: the winding of a strip's second triangle).
  std::vector<EngUInt16> indices(size_t(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; ++q)
  {
    const EngUInt16 b = EngUInt16(q * 4);
    const EngUInt16 quad[6] = {b, EngUInt16(b + 1), EngUInt16(b + 2), EngUInt16(b + 2), EngUInt16(b + 1),
                               EngUInt16(b + 3)};
    std::copy(quad, quad + 6, indices.begin() + q * 6);
  }
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(EngUInt16)), indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kRingVertices * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(Vertex, slot)));
  glBindVertexArray(0);
  vertices.reserve(size_t(kMaxQuads) * 4);
  quads.reserve(size_t(kMaxQuads));
  previousInRun.reserve(size_t(kMaxQuads));
  ringUsed = 0;
  vertices.clear();
  quads.clear();
  return EngUtilsGL_CheckGL(ENG_FN, "quad batch");
}

unsigned EngQuadBatchGL::Program(int sampling)
{
  unsigned& made = programs[sampling];
  if (made || failed[sampling])
    return made;
  const bool indexedSampling = sampling == kShared && indexed;
  const char* sample = sampling == kNone  ? kNoSample
                       : sampling == kOne ? kSingleSample
                       : indexedSampling  ? kIndexedSample
                                          : kSharedSample;
  const std::string fragment =
    std::string(indexedSampling ? "#version 400 core\n" : "#version 330 core\n") + kSamplers + sample + kFragmentShader;
  made = EngUtilsGL_BuildProgram(kVertexShader, fragment.c_str());
  if (!made)
  {
    failed[sampling] = true;
    DebugError(ENG_FN, "Quad program %d not built: its runs are not drawn", sampling);
    return 0;
  }
  ++built;
  DebugInfo("Quad program built: %s (%d so far)",
            sampling == kNone ? "no texture" : sampling == kOne ? "one texture" : "shared textures", built);
  glUseProgram(made);
  for (int i = 0; i < kRunTextures; ++i)
    glUniform1i(glGetUniformLocation(made, ("uTexture[" + std::to_string(i) + "]").c_str()), i);
  alphaBlendAt[sampling] = glGetUniformLocation(made, "uAlphaBlend");
  return made;
}

void EngQuadBatchGL::Release()
{
  for (unsigned& made : programs)
  {
    if (made)
      glDeleteProgram(made);
    made = 0;
  }
  for (bool& f : failed)
    f = false;
  built = 0;
  if (vao)
  {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
  vao = vbo = ibo = 0;
  vertices.clear();
  quads.clear();
}

// ================================================================================================
// 2. Taking a quad: position, colour, crop
// ================================================================================================
// The main shader's lit colour of a vertex, when the CPU can tell it; false otherwise.
bool EngQuadBatchGL::Colour(const EngDeviceGL& d, const _EngVertexLayout& layout, const unsigned char* vertex,
                            float out[4])
{
  float diffuse[4] = {1, 1, 1, 1};
  if (layout.diffuse >= 0)
  {
    const unsigned char* c = vertex + layout.diffuse;  // B, G, R, A
    diffuse[0] = float(c[2]) / 255.0f, diffuse[1] = float(c[1]) / 255.0f;
    diffuse[2] = float(c[0]) / 255.0f, diffuse[3] = float(c[3]) / 255.0f;
  }
  if (!d.lightingOn || layout.pretransformed)  // vertices in pixels are never lit
  {
    std::copy(diffuse, diffuse + 4, out);
    return true;
  }
  // Lit without a normal: emissive + material ambient x (global ambient + the lights' ambient).
  if (layout.normal >= 0)
    return false;
  const _EngMaterial& m = d.currentMaterial;
  const bool reflectsAmbient = m.ambient.red != 0.0f || m.ambient.green != 0.0f || m.ambient.blue != 0.0f;
  float ambient[3] = {float((d.ambient >> 16) & 255) / 255.0f, float((d.ambient >> 8) & 255) / 255.0f,
                      float(d.ambient & 255) / 255.0f};
  for (int i = 0; i < ENG_GL_MAX_LIGHTS; ++i)
  {
    if (!d.lightOn[i] || d.lights[i].type == 0 || !reflectsAmbient)
      continue;
    if (d.lights[i].type != ENG_LIGHT_DIRECTIONAL)
      return false;  // attenuated by distance: the shader's work
    ambient[0] += d.lights[i].ambient.red;
    ambient[1] += d.lights[i].ambient.green;
    ambient[2] += d.lights[i].ambient.blue;
  }
  const bool fromVertex = d.diffuseSource == ENG_MCS_COLOR1 && layout.diffuse >= 0;
  out[0] = Clamp01(m.emissive.red + m.ambient.red * ambient[0]);
  out[1] = Clamp01(m.emissive.green + m.ambient.green * ambient[1]);
  out[2] = Clamp01(m.emissive.blue + m.ambient.blue * ambient[2]);
  out[3] = fromVertex ? diffuse[3] : m.diffuse.alpha;
  return true;
}

bool EngQuadBatchGL::Add(EngDeviceGL& d, const _EngVertexLayout& layout, const unsigned char* in, unsigned glTexture)
{
  if (!vao)
    return false;
  Vertex quad[4];
  for (int v = 0; v < 4; ++v)
  {
    const unsigned char* vertex = in + v * layout.stride;
    if (!Colour(d, layout, vertex, quad[v].colour))
    {
      Flush(d);
      return false;
    }
    float p[4];
    memcpy(p, vertex, sizeof(float) * (layout.pretransformed ? 4 : 3));
    const _EngViewport& vp = d.viewportFullScreen ? d.fullViewport : d.viewport;
    const float vw = float(vp.width > 0 ? vp.width : 1), vh = float(vp.height > 0 ? vp.height : 1);
    float* clip = quad[v].position;
    if (layout.pretransformed)
    {
      const float w = p[3] > 0.0f ? 1.0f / p[3] : 1.0f;
      clip[0] = ((p[0] + 0.5f - float(vp.x)) / vw * 2.0f - 1.0f) * w;
      clip[1] = (1.0f - (p[1] + 0.5f - float(vp.y)) / vh * 2.0f) * w;
      clip[2] = p[2] * w;
      clip[3] = w;
    }
    else
    {
      p[3] = 1.0f;
      float a[4], b[4];
      Transform(d.world, p, a);
      Transform(d.view, a, b);
      Transform(d.projection, b, clip);
      clip[0] += clip[3] / vw;
      clip[1] -= clip[3] / vh;
    }
    if (layout.texCoord >= 0)
      memcpy(quad[v].texCoord, vertex + layout.texCoord, sizeof(float) * 2);
    else
      quad[v].texCoord[0] = quad[v].texCoord[1] = 0.0f;
  }

  if (d.cropOn)
  {
    // Window pixels of the corners (row 0 at the top, as the crop counts them).
    const _EngViewport& vp = d.viewportFullScreen ? d.fullViewport : d.viewport;
    const float w = quad[0].position[3];
    float x[4], y[4];
    for (int v = 0; v < 4; ++v)
    {
      if (quad[v].position[3] != w || w <= 0.0f)
      {
        Flush(d);
        return false;
      }
      x[v] = float(vp.x) + float(vp.width) * (quad[v].position[0] / w + 1.0f) * 0.5f;
      y[v] = float(vp.y) + float(vp.height) * (1.0f - quad[v].position[1] / w) * 0.5f;
    }
    const float x0 = *std::min_element(x, x + 4), x1 = *std::max_element(x, x + 4);
    const float y0 = *std::min_element(y, y + 4), y1 = *std::max_element(y, y + 4);
    int corner[2][2] = {{-1, -1}, {-1, -1}};
    for (int v = 0; v < 4; ++v)
    {
      const int cx = x[v] == x0 ? 0 : x[v] == x1 ? 1 : -1, cy = y[v] == y0 ? 0 : y[v] == y1 ? 1 : -1;
      if (cx < 0 || cy < 0 || corner[cx][cy] >= 0)
      {
        // Not a rectangle on the screen (or one without area): the crop of GL cuts it.
        Flush(d);
        return false;
      }
      corner[cx][cy] = v;
    }
    const float left = float(d.cropRect[0]), top = float(d.cropRect[1]);
    const float right = float(d.cropRect[2]), bottom = float(d.cropRect[3]);
    if (x0 >= right || x1 <= left || y0 >= bottom || y1 <= top)
      return true;  // wholly outside the crop: nothing to draw
    if (x0 < left || x1 > right || y0 < top || y1 > bottom)
    {
      // Each corner moves into the crop; what it carries follows the rectangle's plane.
      const Vertex& a = quad[corner[0][0]];
      const Vertex& ax = quad[corner[1][0]];
      const Vertex& ay = quad[corner[0][1]];
      Vertex cut[4];
      for (int v = 0; v < 4; ++v)
      {
        cut[v] = quad[v];
        const float cx = std::clamp(x[v], left, right), cy = std::clamp(y[v], top, bottom);
        if (cx == x[v] && cy == y[v])
          continue;
        const float s = (cx - x0) / (x1 - x0), t = (cy - y0) / (y1 - y0);
        auto along = [&](const float* f0, const float* fx, const float* fy, float* out, int n) {
          for (int i = 0; i < n; ++i)
            out[i] = f0[i] + s * (fx[i] - f0[i]) + t * (fy[i] - f0[i]);
        };
        along(a.texCoord, ax.texCoord, ay.texCoord, cut[v].texCoord, 2);
        along(a.colour, ax.colour, ay.colour, cut[v].colour, 4);
        along(&a.position[2], &ax.position[2], &ay.position[2], &cut[v].position[2], 1);
        cut[v].position[0] = ((cx - float(vp.x)) / float(vp.width) * 2.0f - 1.0f) * w;
        cut[v].position[1] = (1.0f - (cy - float(vp.y)) / float(vp.height) * 2.0f) * w;
      }
      std::copy(cut, cut + 4, quad);
    }
  }

  if (quads.size() == size_t(kMaxQuads))
    Flush(d);
  // The window pixels the quad may touch, for the order of the runs.
  Quad taken = {glTexture ? glTexture : d.texture, {-1e30f, -1e30f, 1e30f, 1e30f}, false,
                d.textureAlphaMode == 1 ? 1 : 0, -1, 0};
  const _EngViewport& vp = d.viewportFullScreen ? d.fullViewport : d.viewport;
  if (std::all_of(quad, quad + 4, [](const Vertex& v) { return v.position[3] > 0.0f; }))
    for (int v = 0; v < 4; ++v)
    {
      const float* p = quad[v].position;
      const float x = float(vp.x) + float(vp.width) * (p[0] / p[3] + 1.0f) * 0.5f;
      const float y = float(vp.y) + float(vp.height) * (1.0f - p[1] / p[3]) * 0.5f;
      const float point[4] = {x, y, x, y};
      if (v == 0)
        std::copy(point, point + 4, taken.box);
      else
        Grow(taken.box, point);
    }
  taken.small = taken.texture != 0 && (taken.box[2] - taken.box[0]) * (taken.box[3] - taken.box[1]) <= kSmallQuad;
  quads.push_back(taken);
  for (Vertex& v : quad)
  {
    if (clipEmulation)
    {
      v.position[1] = -v.position[1];
      v.position[2] = 2.0f * v.position[2] - v.position[3];
    }
    v.slot = 0;  // set when the quad's run is known
    v.pad[0] = v.pad[1] = v.pad[2] = 0;
    vertices.push_back(v);
  }
  interfaceQuads = interfaceQuads || d.in2D || layout.pretransformed;
  return true;
}

// ================================================================================================
// 3. Drawing
// ================================================================================================
// The run quad q (the newest so far) joins: the latest run of its texture alone or, failing that, for a
// small quad the latest small run that holds its texture or has room for it; either only when no quad of
// a later run covers its box. -1 for a new run at the end.
int EngQuadBatchGL::RunFor(int q, int* slot) const
{
  const Quad& quad = quads[size_t(q)];
  for (const bool share : {false, true})
  {
    if (share && !quad.small)
      break;
    for (int r = int(runs.size()) - 1; r >= 0; --r)
    {
      const Run& run = runs[size_t(r)];
      const int held = int(std::find(run.textures, run.textures + run.textureCount, quad.texture) - run.textures);
      const bool alone = run.textureCount == 1 && held == 0;
      if (run.mode == quad.mode &&
          (alone || (share && run.small && (held < run.textureCount || run.textureCount < kRunTextures))))
      {
        *slot = held;
        return r;
      }
      if (!Overlap(run.box, quad.box))
        continue;
      bool covered = false;
      for (int j = run.last; j >= 0 && !covered; j = previousInRun[size_t(j)])
        covered = Overlap(quads[size_t(j)].box, quad.box);
      if (covered)
        break;
    }
  }
  return -1;
}

void EngQuadBatchGL::Flush(EngDeviceGL& d)
{
  if (quads.empty())
    return;
  d.SendClear();  // a clear that waits came before these quads
  runs.clear();
  previousInRun.assign(quads.size(), -1);
  for (int q = 0; q < int(quads.size()); ++q)
  {
    Quad& quad = quads[size_t(q)];
    int slot = 0;
    int r = RunFor(q, &slot);
    if (r < 0)
    {
      r = int(runs.size());
      runs.push_back({{}, 0, {}, true, quad.mode, 0, -1, 0});
      std::copy(quad.box, quad.box + 4, runs.back().box);
    }
    Run& run = runs[size_t(r)];
    if (slot == run.textureCount)
      run.textures[run.textureCount++] = quad.texture;
    Grow(run.box, quad.box);
    run.small = run.small && quad.small;
    previousInRun[size_t(q)] = run.last;
    run.last = q;
    ++run.count;
    quad.run = r;
    quad.slot = slot;
  }
  for (size_t r = 1; r < runs.size(); ++r)
    runs[r].first = runs[r - 1].first + runs[r - 1].count;

  const unsigned count = unsigned(quads.size()) * 4;
  if (ringUsed + count > kRingVertices)
  {
    // Fresh storage: the parts written so far may still be read by draws not finished.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kRingVertices * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    ringUsed = 0;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  auto* target = static_cast<Vertex*>(glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(ringUsed * sizeof(Vertex)),
                                                       GLsizeiptr(count * sizeof(Vertex)),
                                                       GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
  if (target)
  {
    // Each run's quads in the order they came.
    for (Run& run : runs)
      run.last = run.first;
    for (size_t q = 0; q < quads.size(); ++q)
    {
      Vertex* at = target + size_t(runs[size_t(quads[q].run)].last++) * 4;
      memcpy(at, &vertices[q * 4], 4 * sizeof(Vertex));
      for (int v = 0; v < 4; ++v)
        at[v].slot = EngUInt8(quads[q].slot);
    }
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindVertexArray(vao);
    for (int i = 0; i < kRunTextures; ++i)
      glBindSampler(GLuint(i), d.sampler);
    if (d.cropOn)
      glDisable(GL_SCISSOR_TEST);
    for (const Run& run : runs)
    {
      const int sampling = run.textureCount > 1 ? kShared : run.textures[0] ? kOne : kNone;
      const unsigned program = Program(sampling);
      if (!program)
        continue;
      glUseProgram(program);
      glUniform1f(alphaBlendAt[sampling], run.mode == 1 ? 0.0f : 1.0f);
      for (int i = run.textureCount - 1; i >= 0; --i)
      {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, run.textures[i]);
      }
      glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(run.count * 6), GL_UNSIGNED_SHORT, nullptr,
                               GLint(ringUsed + unsigned(run.first) * 4));
      ++d.drawCounts.draws;
      if (interfaceQuads)
        ++d.drawCounts.interfaceDraws;
    }
    if (d.cropOn)
      glEnable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // Stage 0 as the device left it.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    ringUsed += count;
  }
  else
    DebugError(ENG_FN, "Could not map the quad buffer");
  vertices.clear();
  quads.clear();
  interfaceQuads = false;
}
