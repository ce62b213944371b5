// EngDeviceGLShader.cpp - the device's shader family and its drawing path.
//
//   1. Shader sources
//   2. Variants, program creation and state upload
//   3. Vertex arrays and drawing
#include "EngDeviceGLShader.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngQuadBatchGL.h"
#include "EngUtilsGL.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Shader sources
// ================================================================================================
namespace
{
// Vertex format bits of uFormat.
enum : int
{
  FORMAT_NORMAL = 1,
  FORMAT_DIFFUSE = 2,
  FORMAT_SPECULAR = 4,
  FORMAT_TEXCOORD = 8,
  FORMAT_PRETRANSFORMED = 16,
};

// Both stages are compiled once per variant, after a header that defines TEXTURE, SPECULAR and
// LIGHTING to 0 or 1 (EngDeviceGLShader's VARIANT_* bits).
//
// Per-vertex lighting in view space, as the fixed-function pipeline computes it:
//   diffuse colour = emissive + material ambient x (global ambient + sum k ambient_i)
//                    + diffuse source x sum k diffuse_i max(N.L, 0)
//   specular       = specular source x sum k specular_i (N.H)^power, when specular is on
// with k = attenuation x spot factor of the light. A vertex without a normal gets N = 0, so only its
// ambient and emissive parts light it. Pre-transformed vertices (pixels, z, rhw) skip transform and
// lighting. D3D-style pixel centres lie on integers: half a pixel is added for GL's.
const char* kVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord;

uniform mat4 uWorld, uView, uProj;
uniform int uFormat;
uniform vec4 uViewport;
uniform bool uClipEmulation;
#if LIGHTING
uniform mat3 uNormalMatrix;
uniform bool uLocalViewer;
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform int uDiffuseSource;
uniform int uLightType[2];
uniform vec4 uLightDiffuse[2], uLightSpecular[2], uLightAmbient[2];
uniform vec3 uLightPosition[2], uLightDirection[2], uLightSpot[2];
uniform vec4 uLightAttenuation[2];
#endif

out vec4 vDiffuse;
#if SPECULAR
out vec4 vSpecular;
#endif
#if TEXTURE
out vec2 vTexCoord;
#endif

vec4 Project(vec4 viewPos)
{
  vec4 clip = uProj * viewPos;
  clip.xy += vec2(1.0 / uViewport.z, -1.0 / uViewport.w) * clip.w;
  return clip;
}

void main()
{
  bool hasDiffuse = (uFormat & 2) != 0;
  bool hasSpecular = (uFormat & 4) != 0;
#if TEXTURE
  vTexCoord = (uFormat & 8) != 0 ? aTexCoord : vec2(0.0);
#endif
#if LIGHTING
  vec4 viewPos = uView * (uWorld * vec4(aPosition.xyz, 1.0));
  gl_Position = Project(viewPos);
  vec3 P = viewPos.xyz;
  vec3 N = (uFormat & 1) != 0 ? uNormalMatrix * aNormal : vec3(0.0);
  float len = length(N);
  N = len > 0.0 ? N / len : N;
  vec4 matDiffuse = (uDiffuseSource == 1 && hasDiffuse) ? aDiffuse : uMatDiffuse;
  vec3 ambientSum = uGlobalAmbient.rgb, diffuseSum = vec3(0.0);
#if SPECULAR
  vec4 matSpecular = hasSpecular ? aSpecular : uMatSpecular;
  vec3 specularSum = vec3(0.0);
#endif
  for (int i = 0; i < 2; ++i)
  {
    if (uLightType[i] == 0)
      continue;
    vec3 L;
    float k = 1.0;
    if (uLightType[i] == 3)
      L = -uLightDirection[i];
    else
    {
      vec3 d = uLightPosition[i] - P;
      float dist = length(d);
      if (dist > uLightAttenuation[i].w)
        continue;
      L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);
      float a = uLightAttenuation[i].x + uLightAttenuation[i].y * dist + uLightAttenuation[i].z * dist * dist;
      k = a > 0.0 ? 1.0 / a : 1.0;
      if (uLightType[i] == 2)
      {
        float rho = dot(uLightDirection[i], -L);
        if (rho <= uLightSpot[i].z)
          k = 0.0;
        else if (rho <= uLightSpot[i].y)
          k *= pow((rho - uLightSpot[i].z) / (uLightSpot[i].y - uLightSpot[i].z), uLightSpot[i].x);
      }
    }
    ambientSum += uLightAmbient[i].rgb * k;
    float nl = max(dot(N, L), 0.0);
    diffuseSum += uLightDiffuse[i].rgb * (nl * k);
#if SPECULAR
    if (nl > 0.0)
    {
      vec3 V = uLocalViewer ? normalize(-P) : vec3(0.0, 0.0, 1.0);
      float nh = max(dot(N, normalize(V + L)), 0.0);
      specularSum += uLightSpecular[i].rgb * ((uMatPower > 0.0 ? pow(nh, uMatPower) : 1.0) * k);
    }
#endif
  }
  vec3 colour = uMatEmissive.rgb + uMatAmbient.rgb * ambientSum + matDiffuse.rgb * diffuseSum;
  vDiffuse = vec4(clamp(colour, 0.0, 1.0), matDiffuse.a);
#if SPECULAR
  vSpecular = vec4(clamp(matSpecular.rgb * specularSum, 0.0, 1.0), 0.0);
#endif
#else
  if ((uFormat & 16) != 0)
  {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPosition.y + 0.5 - uViewport.y) / uViewport.w * 2.0);
    gl_Position = vec4(ndc * w, aPosition.z * w, w);
  }
  else
    gl_Position = Project(uView * (uWorld * vec4(aPosition.xyz, 1.0)));
  vDiffuse = hasDiffuse ? aDiffuse : vec4(1.0);
#if SPECULAR
  vSpecular = hasSpecular ? aSpecular : vec4(0.0);
#endif
#endif
  if (uClipEmulation)
  {
    gl_Position.y = -gl_Position.y;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
  }
}
)";

// Texture stage 0: colour = texture x diffuse; alpha = diffuse alpha blended by the texture's alpha
// (mode 0, uAlphaBlend 1) or texture alpha x diffuse alpha (mode 1, uAlphaBlend 0). The mode is a
// uniform, not a variant of its own: the few operations a pixel it spares are not worth the driver's
// compiled code for three more programs, and either factor gives the same bits as the formula written
// out (x 1 and + 0 are exact). An empty stage samples white, which leaves the diffuse colour and alpha
// as they are in either mode. Specular is added last.
const char* kFragmentShader = R"(
in vec4 vDiffuse;
#if SPECULAR
in vec4 vSpecular;
#endif
#if TEXTURE
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform float uAlphaBlend;
#endif
out vec4 fragColour;

void main()
{
#if TEXTURE
  vec4 tex = texture(uTexture, vTexCoord);
  vec3 rgb = tex.rgb * vDiffuse.rgb;
  float alpha = vDiffuse.a * tex.a + uAlphaBlend * (tex.a * (1.0 - tex.a));
#else
  vec3 rgb = vDiffuse.rgb;
  float alpha = vDiffuse.a;
#endif
#if SPECULAR
  rgb = min(rgb + vSpecular.rgb, vec3(1.0));
#endif
  fragColour = vec4(rgb, alpha);
}
)";

void SetColour(int location, const _ColourRGBA& c) { glUniform4f(location, c.red, c.green, c.blue, c.alpha); }

bool IsBlack(const _ColourRGBA& c) { return c.red == 0.0f && c.green == 0.0f && c.blue == 0.0f; }

// The upper 3 x 3 of world x view inverted: GL's normal matrix for row-vector matrices (uploaded
// transposed). A singular matrix keeps the plain 3 x 3.
void NormalMatrix(const EngMatrix& world, const EngMatrix& view, float out[9])
{
  EngMatrix wv = world;
  wv.Multiply(&view);
  const float(*a)[4] = wv.m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (det == 0.0f)
  {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[c * 3 + r] = a[r][c];
    return;
  }
  float inv = 1.0f / det;
  out[0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
  out[1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  out[2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  out[3] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
  out[4] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  out[5] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  out[6] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
  out[7] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  out[8] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}
}  // namespace

// ================================================================================================
// 2. Variants, program creation and state upload
// ================================================================================================
unsigned EngDeviceGLShader::VariantFor(const EngDeviceGL& d, const _EngVertexLayout& layout)
{
  const bool lit = d.lightingOn && !layout.pretransformed;
  unsigned key = lit ? unsigned(VARIANT_LIGHTING) : 0u;
  if (d.texture)
    key |= VARIANT_TEXTURE;
  // The specular colour is black unless a vertex brings one (unlit) or, lit, a specular source (the
  // vertex's colour or the material's) meets a light on that shines specular. The room's textured
  // materials, most of a frame's pixels, have none.
  bool specular = false;
  if (d.specularOn && !lit)
    specular = layout.specular >= 0;
  else if (d.specularOn && (layout.specular >= 0 || !IsBlack(d.currentMaterial.specular)))
    for (int i = 0; i < ENG_GL_MAX_LIGHTS; ++i)
      specular = specular || (d.lightOn[i] && d.lights[i].type != 0 && !IsBlack(d.lights[i].specular));
  return key | (specular ? unsigned(VARIANT_SPECULAR) : 0u);
}

bool EngDeviceGLShader::Create(bool clip)
{
  Release();
  clipEmulation = clip;
  // The textured unlit variant, which the first screen's pictures draw with, proves the sources; the
  // others are built when a draw first needs them (each holds the driver's compiled code until Release).
  if (!Build(VARIANT_TEXTURE))
    return false;
  return EngUtilsGL_CheckGL(ENG_FN, "glLinkProgram");
}

bool EngDeviceGLShader::Build(unsigned key)
{
  Variant& v = variants[key];
  char header[160];
  snprintf(header, sizeof(header),
           "#version 330 core\n#define TEXTURE %d\n#define SPECULAR %d\n#define LIGHTING %d\n",
           (key & VARIANT_TEXTURE) ? 1 : 0, (key & VARIANT_SPECULAR) ? 1 : 0, (key & VARIANT_LIGHTING) ? 1 : 0);
  v = {};
  v.program = EngUtilsGL_BuildProgram((header + std::string(kVertexShader)).c_str(),
                                      (header + std::string(kFragmentShader)).c_str());
  if (!v.program)
  {
    v.failed = true;
    DebugError(ENG_FN, "Shader variant %u not built: the draws that need it are skipped", key);
    return false;
  }
  ++built;
  DebugInfo("Shader variant %u built (texture %d, specular %d, lit %d; %d so far)", key, (key & VARIANT_TEXTURE) ? 1 : 0,
            (key & VARIANT_SPECULAR) ? 1 : 0, (key & VARIANT_LIGHTING) ? 1 : 0, built);
  static const char* const kNames[UNIFORM_COUNT] = {
    "uWorld", "uView", "uProj", "uNormalMatrix", "uFormat", "uViewport", "uClipEmulation", "uGlobalAmbient",
    "uMatDiffuse", "uMatAmbient", "uMatSpecular", "uMatEmissive", "uMatPower", "uDiffuseSource", "uLocalViewer",
    "uLightType", "uLightDiffuse", "uLightSpecular", "uLightAmbient", "uLightPosition", "uLightDirection",
    "uLightAttenuation", "uLightSpot", "uTexture", "uAlphaBlend",
  };
  for (int u = 0; u < UNIFORM_COUNT; ++u)
    v.location[u] = glGetUniformLocation(v.program, kNames[u]);
  glUseProgram(v.program);
  glUniform1i(v.location[U_TEXTURE], 0);
  glUniform1i(v.location[U_CLIP_EMULATION], clipEmulation ? 1 : 0);
  return true;
}

void EngDeviceGLShader::Release()
{
  for (Variant& v : variants)
  {
    if (v.program)
      glDeleteProgram(v.program);
    v = {};
  }
  built = 0;
}

void EngDeviceGLShader::MarkDirty(unsigned bits)
{
  for (Variant& v : variants)
    v.dirty |= bits;
}

bool EngDeviceGLShader::Prepare(const EngDeviceGL& d, const _EngVertexLayout& layout)
{
  const unsigned key = VariantFor(d, layout);
  Variant& v = variants[key];
  if (!v.program && (v.failed || !Build(key)))
    return false;
  glUseProgram(v.program);
  int format = (layout.normal >= 0 ? FORMAT_NORMAL : 0) | (layout.diffuse >= 0 ? FORMAT_DIFFUSE : 0) |
               (layout.specular >= 0 ? FORMAT_SPECULAR : 0) | (layout.texCoord >= 0 ? FORMAT_TEXCOORD : 0) |
               (layout.pretransformed ? FORMAT_PRETRANSFORMED : 0);
  if (format != v.lastFormat)
  {
    glUniform1i(v.location[U_FORMAT], format);
    v.lastFormat = format;
  }
  if (v.dirty)
    Upload(d, v);
  return true;
}

void EngDeviceGLShader::Upload(const EngDeviceGL& d, Variant& v)
{
  const int* at = v.location;
  // A variant without lighting has no light or material uniforms: nothing of theirs is worked out for it.
  const bool lit = at[U_LIGHT_TYPE] >= 0;
  // Row-vector matrices uploaded unchanged are the column-vector matrices GLSL multiplies from the left.
  if (v.dirty & DIRTY_WORLD)
    glUniformMatrix4fv(at[U_WORLD], 1, GL_FALSE, &d.world.m[0][0]);
  if (v.dirty & DIRTY_CAMERA)
  {
    glUniformMatrix4fv(at[U_VIEW], 1, GL_FALSE, &d.view.m[0][0]);
    glUniformMatrix4fv(at[U_PROJ], 1, GL_FALSE, &d.projection.m[0][0]);
  }
  if ((v.dirty & (DIRTY_WORLD | DIRTY_CAMERA)) && lit)
  {
    float normal[9];
    NormalMatrix(d.world, d.view, normal);
    glUniformMatrix3fv(at[U_NORMAL_MATRIX], 1, GL_TRUE, normal);
  }
  if ((v.dirty & (DIRTY_LIGHTS | DIRTY_CAMERA)) && lit)
  {
    // Lights are kept in world space and lit in view space: they follow every change of the view.
    GLint type[ENG_GL_MAX_LIGHTS];
    float diffuse[4 * ENG_GL_MAX_LIGHTS], specular[4 * ENG_GL_MAX_LIGHTS], ambient[4 * ENG_GL_MAX_LIGHTS];
    float position[3 * ENG_GL_MAX_LIGHTS], direction[3 * ENG_GL_MAX_LIGHTS], spot[3 * ENG_GL_MAX_LIGHTS];
    float attenuation[4 * ENG_GL_MAX_LIGHTS];
    for (int i = 0; i < ENG_GL_MAX_LIGHTS; ++i)
    {
      const _EngLight& l = d.lights[i];
      type[i] = d.lightOn[i] ? l.type : 0;
      memcpy(&diffuse[4 * i], &l.diffuse, sizeof(float) * 4);
      memcpy(&specular[4 * i], &l.specular, sizeof(float) * 4);
      memcpy(&ambient[4 * i], &l.ambient, sizeof(float) * 4);
      _Vector3d p;
      d.view.TransformPoint(l.position.x, l.position.y, l.position.z, &p);
      const float(*m)[4] = d.view.m;
      _Vector3d dir = {l.direction.x * m[0][0] + l.direction.y * m[1][0] + l.direction.z * m[2][0],
                       l.direction.x * m[0][1] + l.direction.y * m[1][1] + l.direction.z * m[2][1],
                       l.direction.x * m[0][2] + l.direction.y * m[1][2] + l.direction.z * m[2][2]};
      float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
      if (len > 0.0f)
        dir = {dir.x / len, dir.y / len, dir.z / len};
      position[3 * i] = p.x, position[3 * i + 1] = p.y, position[3 * i + 2] = p.z;
      direction[3 * i] = dir.x, direction[3 * i + 1] = dir.y, direction[3 * i + 2] = dir.z;
      attenuation[4 * i] = l.attenuation0, attenuation[4 * i + 1] = l.attenuation1;
      attenuation[4 * i + 2] = l.attenuation2, attenuation[4 * i + 3] = l.range;
      spot[3 * i] = l.falloff, spot[3 * i + 1] = cosf(l.theta / 2.0f), spot[3 * i + 2] = cosf(l.phi / 2.0f);
    }
    glUniform1iv(at[U_LIGHT_TYPE], ENG_GL_MAX_LIGHTS, type);
    glUniform4fv(at[U_LIGHT_DIFFUSE], ENG_GL_MAX_LIGHTS, diffuse);
    glUniform4fv(at[U_LIGHT_SPECULAR], ENG_GL_MAX_LIGHTS, specular);
    glUniform4fv(at[U_LIGHT_AMBIENT], ENG_GL_MAX_LIGHTS, ambient);
    glUniform3fv(at[U_LIGHT_POSITION], ENG_GL_MAX_LIGHTS, position);
    glUniform3fv(at[U_LIGHT_DIRECTION], ENG_GL_MAX_LIGHTS, direction);
    glUniform4fv(at[U_LIGHT_ATTENUATION], ENG_GL_MAX_LIGHTS, attenuation);
    glUniform3fv(at[U_LIGHT_SPOT], ENG_GL_MAX_LIGHTS, spot);
    glUniform4f(at[U_GLOBAL_AMBIENT], float((d.ambient >> 16) & 255) / 255.0f, float((d.ambient >> 8) & 255) / 255.0f,
                float(d.ambient & 255) / 255.0f, 1.0f);
  }
  if ((v.dirty & DIRTY_MATERIAL) && lit)
  {
    SetColour(at[U_MAT_DIFFUSE], d.currentMaterial.diffuse);
    SetColour(at[U_MAT_AMBIENT], d.currentMaterial.ambient);
    SetColour(at[U_MAT_SPECULAR], d.currentMaterial.specular);
    SetColour(at[U_MAT_EMISSIVE], d.currentMaterial.emissive);
    glUniform1f(at[U_MAT_POWER], d.currentMaterial.power);
  }
  if (v.dirty & DIRTY_STATE)
  {
    glUniform1i(at[U_LOCAL_VIEWER], d.localViewer);
    glUniform1i(at[U_DIFFUSE_SOURCE], d.diffuseSource);
    glUniform1f(at[U_ALPHA_BLEND], d.textureAlphaMode == 1 ? 0.0f : 1.0f);
  }
  if (v.dirty & DIRTY_VIEWPORT)
  {
    const _EngViewport& vp = d.viewportFullScreen ? d.fullViewport : d.viewport;
    glUniform4f(at[U_VIEWPORT], float(vp.x), float(vp.y), float(vp.width > 0 ? vp.width : 1),
                float(vp.height > 0 ? vp.height : 1));
  }
  v.dirty = 0;
}

// ================================================================================================
// 3. Vertex arrays and drawing
// ================================================================================================
void EngDeviceGL::DrawBound(const _EngVertexLayout& layout, int primitive, unsigned first, unsigned count)
{
  if (!context || !shader || count == 0)
    return;
  FlushQuads();
  if (!shader->Prepare(*this, layout))
    return;
  ++drawCounts.draws;
  if (in2D || layout.pretransformed)
    ++drawCounts.interfaceDraws;
  glDrawArrays(primitive == ENG_PRIM_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLint(first),
               GLsizei(count));
}

namespace
{
bool g_quadBatching = true;
}

void EngDeviceGL::SetQuadBatching(bool on)
{
  if (EngDeviceGL* device = EngDeviceGLGetReady())
    device->FlushQuads();
  g_quadBatching = on;
}

bool EngDeviceGL::DrawQuad(const _EngVertexLayout& layout, const unsigned char* vertices, unsigned glTexture)
{
  // Outside a frame (a texture's own drawing) the quad goes straight to GL.
  return g_quadBatching && context && rendering && quadBatch && quadBatch->Add(*this, layout, vertices, glTexture);
}

void EngDeviceGL::FlushQuads()
{
  SendClear();
  FlushQuadsForState();
}

void EngDeviceGL::FlushQuadsForState()
{
  if (context && quadBatch && !quadBatch->IsEmpty())
    quadBatch->Flush(*this);
}

void EngDeviceGLFlushQuads()
{
  if (EngDeviceGL* device = EngDeviceGLGetReady())
    device->FlushQuads();
}

bool EngGLVertexArray::Create(const _EngVertexLayout& layout, unsigned bytes)
{
  Release();
  if (!EngDeviceGLGetReady())
    return false;
  size = bytes;
  if (!Build(layout))
  {
    Release();
    return false;
  }
  return true;
}

bool EngGLVertexArray::Build(const _EngVertexLayout& layout)
{
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
  const GLsizei stride = GLsizei(layout.stride);
  auto at = [](int offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
  if (layout.normal >= 0)
  {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(layout.normal));
  }
  // A 32-bit colour is B, G, R, A in memory: GL_BGRA reads it as it lies.
  if (layout.diffuse >= 0)
  {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.diffuse));
  }
  if (layout.specular >= 0)
  {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.specular));
  }
  if (layout.texCoord >= 0)
  {
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(layout.texCoord));
  }
  glBindVertexArray(0);
  generation = EngDeviceGLGetGeneration();
  stale = 1;
  return EngUtilsGL_CheckGL(ENG_FN, "glBufferData");
}

void EngGLVertexArray::Draw(const _EngVertexLayout& layout, const void* bytes, int primitive, unsigned first,
                            unsigned count)
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device || !vbo || !bytes)
    return;
  if (generation != EngDeviceGLGetGeneration())
  {
    // Made on a device that was destroyed since: its names died with that context.
    vao = vbo = 0;
    if (!Build(layout))
      return;
  }
  // Quads collected before are drawn first, and before this array is bound: the batch's drawing binds
  // vertex arrays of its own (a draw after it with none bound draws nothing).
  device->FlushQuads();
  glBindVertexArray(vao);
  if (stale)
  {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes);
    stale = 0;
  }
  device->DrawBound(layout, primitive, first, count);
  glBindVertexArray(0);
}

void EngGLVertexArray::Release()
{
  if (vbo && generation == EngDeviceGLGetGeneration() && EngDeviceGLGetReady())
  {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  vao = vbo = 0;
  stale = 1;
}
