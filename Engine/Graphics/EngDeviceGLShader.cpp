// EngDeviceGLShader.cpp - the device's shader family and its drawing path.
//
//   1. Shader sources
//   2. Program creation and state upload
//   3. Vertex arrays and drawing
#include "EngDeviceGLShader.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngQuadBatchGL.h"
#include "EngUtilsGL.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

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

// Per-vertex lighting in view space, as the fixed-function pipeline computes it:
//   diffuse colour = emissive + material ambient x (global ambient + sum k ambient_i)
//                    + diffuse source x sum k diffuse_i max(N.L, 0)
//   specular       = specular source x sum k specular_i (N.H)^power, when specular is on
// with k = attenuation x spot factor of the light. A vertex without a normal gets N = 0, so only its
// ambient and emissive parts light it. Pre-transformed vertices (pixels, z, rhw) skip transform and
// lighting. D3D-style pixel centres lie on integers: half a pixel is added for GL's.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord;

uniform mat4 uWorld, uView, uProj;
uniform mat3 uNormalMatrix;
uniform int uFormat;
uniform vec4 uViewport;
uniform bool uClipEmulation;
uniform bool uLighting, uSpecularOn, uLocalViewer;
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform int uDiffuseSource;
uniform int uLightType[2];
uniform vec4 uLightDiffuse[2], uLightSpecular[2], uLightAmbient[2];
uniform vec3 uLightPosition[2], uLightDirection[2], uLightSpot[2];
uniform vec4 uLightAttenuation[2];

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord;

void main()
{
  bool hasNormal = (uFormat & 1) != 0;
  bool hasDiffuse = (uFormat & 2) != 0;
  bool hasSpecular = (uFormat & 4) != 0;
  vec4 diffuse = hasDiffuse ? aDiffuse : vec4(1.0);
  vec4 specular = hasSpecular ? aSpecular : vec4(0.0);
  vTexCoord = (uFormat & 8) != 0 ? aTexCoord : vec2(0.0);

  if ((uFormat & 16) != 0)
  {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPosition.y + 0.5 - uViewport.y) / uViewport.w * 2.0);
    gl_Position = vec4(ndc * w, aPosition.z * w, w);
    vDiffuse = diffuse;
    vSpecular = specular;
  }
  else
  {
    vec4 viewPos = uView * (uWorld * vec4(aPosition.xyz, 1.0));
    vec4 clip = uProj * viewPos;
    clip.xy += vec2(1.0 / uViewport.z, -1.0 / uViewport.w) * clip.w;
    gl_Position = clip;
    if (!uLighting)
    {
      vDiffuse = diffuse;
      vSpecular = specular;
    }
    else
    {
      vec3 P = viewPos.xyz;
      vec3 N = hasNormal ? uNormalMatrix * aNormal : vec3(0.0);
      float len = length(N);
      N = len > 0.0 ? N / len : N;
      vec4 matDiffuse = (uDiffuseSource == 1 && hasDiffuse) ? aDiffuse : uMatDiffuse;
      vec4 matSpecular = hasSpecular ? aSpecular : uMatSpecular;
      vec3 ambientSum = uGlobalAmbient.rgb, diffuseSum = vec3(0.0), specularSum = vec3(0.0);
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
        if (uSpecularOn && nl > 0.0)
        {
          vec3 V = uLocalViewer ? normalize(-P) : vec3(0.0, 0.0, 1.0);
          float nh = max(dot(N, normalize(V + L)), 0.0);
          specularSum += uLightSpecular[i].rgb * ((uMatPower > 0.0 ? pow(nh, uMatPower) : 1.0) * k);
        }
      }
      vec3 colour = uMatEmissive.rgb + uMatAmbient.rgb * ambientSum + matDiffuse.rgb * diffuseSum;
      vDiffuse = vec4(clamp(colour, 0.0, 1.0), matDiffuse.a);
      vSpecular = vec4(clamp(matSpecular.rgb * specularSum, 0.0, 1.0), 0.0);
    }
  }
  if (uClipEmulation)
  {
    gl_Position.y = -gl_Position.y;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
  }
}
)";

// Texture stage 0: colour = texture x diffuse; alpha = diffuse alpha blended by the texture's alpha
// (mode 0) or texture alpha x diffuse alpha (mode 1). An empty stage samples white. Specular is added last.
const char* kFragmentShader = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform int uAlphaMode;
uniform bool uSpecularOn;
out vec4 fragColour;

void main()
{
  vec4 tex = uHasTexture ? texture(uTexture, vTexCoord) : vec4(1.0);
  vec3 rgb = tex.rgb * vDiffuse.rgb;
  float alpha = uAlphaMode == 1 ? tex.a * vDiffuse.a : vDiffuse.a * tex.a + tex.a * (1.0 - tex.a);
  if (uSpecularOn)
    rgb = min(rgb + vSpecular.rgb, vec3(1.0));
  fragColour = vec4(rgb, alpha);
}
)";

void SetColour(int location, const _ColourRGBA& c) { glUniform4f(location, c.red, c.green, c.blue, c.alpha); }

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
// 2. Program creation and state upload
// ================================================================================================
bool EngDeviceGLShader::Create(bool clipEmulation)
{
  Release();
  program = EngUtilsGL_BuildProgram(kVertexShader, kFragmentShader);
  if (!program)
    return false;
  struct Slot
  {
    int* location;
    const char* name;
  } slots[] = {
    {&uWorld, "uWorld"}, {&uView, "uView"}, {&uProj, "uProj"}, {&uNormalMatrix, "uNormalMatrix"},
    {&uFormat, "uFormat"}, {&uViewport, "uViewport"}, {&uClipEmulation, "uClipEmulation"},
    {&uLighting, "uLighting"}, {&uGlobalAmbient, "uGlobalAmbient"}, {&uMatDiffuse, "uMatDiffuse"},
    {&uMatAmbient, "uMatAmbient"}, {&uMatSpecular, "uMatSpecular"}, {&uMatEmissive, "uMatEmissive"},
    {&uMatPower, "uMatPower"}, {&uDiffuseSource, "uDiffuseSource"}, {&uSpecularOn, "uSpecularOn"},
    {&uLocalViewer, "uLocalViewer"}, {&uLightType, "uLightType"}, {&uLightDiffuse, "uLightDiffuse"},
    {&uLightSpecular, "uLightSpecular"}, {&uLightAmbient, "uLightAmbient"}, {&uLightPosition, "uLightPosition"},
    {&uLightDirection, "uLightDirection"}, {&uLightAttenuation, "uLightAttenuation"}, {&uLightSpot, "uLightSpot"},
    {&uTexture, "uTexture"}, {&uHasTexture, "uHasTexture"}, {&uAlphaMode, "uAlphaMode"},
  };
  for (Slot& s : slots)
    *s.location = glGetUniformLocation(program, s.name);
  glUseProgram(program);
  glUniform1i(uTexture, 0);
  glUniform1i(uClipEmulation, clipEmulation ? 1 : 0);
  dirty = DIRTY_ALL;
  lastFormat = -1;
  return EngUtilsGL_CheckGL(ENG_FN, "glLinkProgram");
}

void EngDeviceGLShader::Release()
{
  if (program)
    glDeleteProgram(program);
  program = 0;
}

void EngDeviceGLShader::Prepare(const EngDeviceGL& d, const _EngVertexLayout& layout)
{
  glUseProgram(program);
  int format = (layout.normal >= 0 ? FORMAT_NORMAL : 0) | (layout.diffuse >= 0 ? FORMAT_DIFFUSE : 0) |
               (layout.specular >= 0 ? FORMAT_SPECULAR : 0) | (layout.texCoord >= 0 ? FORMAT_TEXCOORD : 0) |
               (layout.pretransformed ? FORMAT_PRETRANSFORMED : 0);
  if (format != lastFormat)
  {
    glUniform1i(uFormat, format);
    lastFormat = format;
  }
  if (!dirty)
    return;
  // Row-vector matrices uploaded unchanged are the column-vector matrices GLSL multiplies from the left.
  if (dirty & DIRTY_WORLD)
    glUniformMatrix4fv(uWorld, 1, GL_FALSE, &d.world.m[0][0]);
  if (dirty & DIRTY_CAMERA)
  {
    glUniformMatrix4fv(uView, 1, GL_FALSE, &d.view.m[0][0]);
    glUniformMatrix4fv(uProj, 1, GL_FALSE, &d.projection.m[0][0]);
  }
  if (dirty & (DIRTY_WORLD | DIRTY_CAMERA))
  {
    float normal[9];
    NormalMatrix(d.world, d.view, normal);
    glUniformMatrix3fv(uNormalMatrix, 1, GL_TRUE, normal);
  }
  if (dirty & (DIRTY_LIGHTS | DIRTY_CAMERA))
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
      const float(*v)[4] = d.view.m;
      _Vector3d dir = {l.direction.x * v[0][0] + l.direction.y * v[1][0] + l.direction.z * v[2][0],
                       l.direction.x * v[0][1] + l.direction.y * v[1][1] + l.direction.z * v[2][1],
                       l.direction.x * v[0][2] + l.direction.y * v[1][2] + l.direction.z * v[2][2]};
      float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
      if (len > 0.0f)
        dir = {dir.x / len, dir.y / len, dir.z / len};
      position[3 * i] = p.x, position[3 * i + 1] = p.y, position[3 * i + 2] = p.z;
      direction[3 * i] = dir.x, direction[3 * i + 1] = dir.y, direction[3 * i + 2] = dir.z;
      attenuation[4 * i] = l.attenuation0, attenuation[4 * i + 1] = l.attenuation1;
      attenuation[4 * i + 2] = l.attenuation2, attenuation[4 * i + 3] = l.range;
      spot[3 * i] = l.falloff, spot[3 * i + 1] = cosf(l.theta / 2.0f), spot[3 * i + 2] = cosf(l.phi / 2.0f);
    }
    glUniform1iv(uLightType, ENG_GL_MAX_LIGHTS, type);
    glUniform4fv(uLightDiffuse, ENG_GL_MAX_LIGHTS, diffuse);
    glUniform4fv(uLightSpecular, ENG_GL_MAX_LIGHTS, specular);
    glUniform4fv(uLightAmbient, ENG_GL_MAX_LIGHTS, ambient);
    glUniform3fv(uLightPosition, ENG_GL_MAX_LIGHTS, position);
    glUniform3fv(uLightDirection, ENG_GL_MAX_LIGHTS, direction);
    glUniform4fv(uLightAttenuation, ENG_GL_MAX_LIGHTS, attenuation);
    glUniform3fv(uLightSpot, ENG_GL_MAX_LIGHTS, spot);
    glUniform4f(uGlobalAmbient, float((d.ambient >> 16) & 255) / 255.0f, float((d.ambient >> 8) & 255) / 255.0f,
                float(d.ambient & 255) / 255.0f, 1.0f);
  }
  if (dirty & DIRTY_MATERIAL)
  {
    SetColour(uMatDiffuse, d.currentMaterial.diffuse);
    SetColour(uMatAmbient, d.currentMaterial.ambient);
    SetColour(uMatSpecular, d.currentMaterial.specular);
    SetColour(uMatEmissive, d.currentMaterial.emissive);
    glUniform1f(uMatPower, d.currentMaterial.power);
  }
  if (dirty & DIRTY_STATE)
  {
    glUniform1i(uLighting, d.lightingOn);
    glUniform1i(uSpecularOn, d.specularOn);
    glUniform1i(uLocalViewer, d.localViewer);
    glUniform1i(uDiffuseSource, d.diffuseSource);
    glUniform1i(uAlphaMode, d.textureAlphaMode);
    glUniform1i(uHasTexture, d.texture != 0);
  }
  if (dirty & DIRTY_VIEWPORT)
  {
    const _EngViewport& v = d.viewportFullScreen ? d.fullViewport : d.viewport;
    glUniform4f(uViewport, float(v.x), float(v.y), float(v.width > 0 ? v.width : 1),
                float(v.height > 0 ? v.height : 1));
  }
  dirty = 0;
}

// ================================================================================================
// 3. Vertex arrays and drawing
// ================================================================================================
void EngDeviceGL::DrawBound(const _EngVertexLayout& layout, int primitive, unsigned first, unsigned count)
{
  if (!context || !shader || count == 0)
    return;
  FlushQuads();
  shader->Prepare(*this, layout);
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
