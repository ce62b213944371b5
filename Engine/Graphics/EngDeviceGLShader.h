// EngDeviceGLShader.h - the shader family of the GL device (inside the GL back end only): programs that
// reproduce the fixed-function results the game relies on, and the upload of the device's state to
// them. Each draw gets the variant compiled for the work it needs (texture, specular, lighting, the
// stage's alpha mode): a software renderer runs both sides of a branch on a uniform, so a skipped
// texture sample or specular term only costs nothing when it is compiled out. Variants are built on
// first use. The device marks what changed; Prepare sends the variant in use what changed since its
// last draw.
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
  // What a variant computes (its key); a draw that needs less gets a variant without it.
  enum : unsigned
  {
    VARIANT_TEXTURE = 1,   // samples stage 0's texture (else white; its alpha mode is a uniform)
    VARIANT_SPECULAR = 2,  // adds a specular colour that may not be zero
    VARIANT_LIGHTING = 4,  // lights the vertices (never for pre-transformed ones)
    VARIANT_COUNT = 8,
  };

  // Compiles and links the textured unlit variant on the current context, which proves the sources;
  // false (logged) on failure. With clipEmulation the shader itself puts row 0 at the top and depth in
  // 0..1.
  bool Create(bool clipEmulation);
  void Release();
  void MarkDirty(unsigned bits);
  // Makes the variant the draw needs current (built now if new) and sends it the state that changed
  // since its last draw; false (logged once) when that variant cannot be built, and the draw is skipped.
  bool Prepare(const EngDeviceGL& device, const _EngVertexLayout& layout);
  // The variant a draw with this layout needs in the device's present state.
  static unsigned VariantFor(const EngDeviceGL& device, const _EngVertexLayout& layout);

private:
  // Uniform locations of a variant (-1: not in it, and an upload to it does nothing).
  enum Uniform
  {
    U_WORLD, U_VIEW, U_PROJ, U_NORMAL_MATRIX, U_FORMAT, U_VIEWPORT, U_CLIP_EMULATION, U_GLOBAL_AMBIENT,
    U_MAT_DIFFUSE, U_MAT_AMBIENT, U_MAT_SPECULAR, U_MAT_EMISSIVE, U_MAT_POWER, U_DIFFUSE_SOURCE, U_LOCAL_VIEWER,
    U_LIGHT_TYPE, U_LIGHT_DIFFUSE, U_LIGHT_SPECULAR, U_LIGHT_AMBIENT, U_LIGHT_POSITION, U_LIGHT_DIRECTION,
    U_LIGHT_ATTENUATION, U_LIGHT_SPOT, U_TEXTURE, U_ALPHA_BLEND, UNIFORM_COUNT
  };
  struct Variant
  {
    unsigned program = 0;
    bool failed = false;  // its build failed (logged): its draws are skipped
    unsigned dirty = DIRTY_ALL;
    int lastFormat = -1;
    int location[UNIFORM_COUNT] = {};
  };

  bool Build(unsigned key);
  void Upload(const EngDeviceGL& d, Variant& v);

  Variant variants[VARIANT_COUNT];
  bool clipEmulation = false;
  int built = 0;  // variants built since Create (the log counts them)
};
