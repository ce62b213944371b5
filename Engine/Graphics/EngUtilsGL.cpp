// EngUtilsGL.cpp - result checks, result texts and the surface-format table (see EngUtilsGL.h).
#include "EngUtilsGL.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace
{
struct ResultText
{
  unsigned code;
  const char* text;
};

// GL's errors and framebuffer states, then the device's own result codes (the classic numbering, so a
// code means the same in every log), then the mesh-file codes the .x reader reports.
const ResultText kResults[] = {
  {GL_INVALID_ENUM, "An unacceptable value was given for an enumerated argument."},
  {GL_INVALID_VALUE, "A numeric argument is out of range."},
  {GL_INVALID_OPERATION, "The operation is not allowed in the current state."},
  {GL_STACK_OVERFLOW, "An operation would overflow a stack."},
  {GL_STACK_UNDERFLOW, "An operation would underflow a stack."},
  {GL_OUT_OF_MEMORY, "There is not enough memory left to execute the command."},
  {GL_INVALID_FRAMEBUFFER_OPERATION, "The framebuffer object is not complete."},
  {GL_FRAMEBUFFER_UNDEFINED, "The framebuffer does not exist."},
  {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "A framebuffer attachment is incomplete."},
  {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "The framebuffer has no attachment."},
  {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "The framebuffer's draw buffer has no attachment."},
  {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "The framebuffer's read buffer has no attachment."},
  {GL_FRAMEBUFFER_UNSUPPORTED, "The framebuffer's formats are not supported together."},
  {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "The framebuffer's attachments differ in samples."},
  {0x80004001u, "Not implemented."},
  {0x80004002u, "No object interface is available."},
  {0x80004003u, "Invalid pointer."},
  {0x80004004u, "Operation aborted."},
  {ENG_GL_E_FAIL, "An undetermined error occurred inside the Direct3D subsystem."},
  {0x8000FFFFu, "Catastrophic failure."},
  {0x80070005u, "Access denied."},
  {0x80070006u, "Invalid handle."},
  {ENG_GL_E_OUTOFMEMORY, "Out of memory."},
  {ENG_GL_E_INVALIDARG, "An invalid parameter was passed to the returning function."},
  {ENG_GL_ERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation."},
  {0x8876021Cu,
   "The previous blit operation that is transferring information to or from this surface is incomplete."},
  {0x88760384u, "D3DXFERR_BADOBJECT"},
  {0x88760385u, "D3DXFERR_BADVALUE"},
  {0x88760386u, "D3DXFERR_BADTYPE"},
  {0x88760387u, "D3DXFERR_NOTFOUND"},
  {0x88760388u, "D3DXFERR_NOTDONEYET"},
  {0x88760389u, "D3DXFERR_FILENOTFOUND"},
  {0x8876038Au, "D3DXFERR_RESOURCENOTFOUND"},
  {0x8876038Bu, "D3DXFERR_BADRESOURCE"},
  {0x8876038Cu, "D3DXFERR_BADFILETYPE"},
  {0x8876038Du, "D3DXFERR_BADFILEVERSION"},
  {0x8876038Eu, "D3DXFERR_BADFILEFLOATSIZE"},
  {0x8876038Fu, "D3DXFERR_BADFILE"},
  {0x88760390u, "D3DXFERR_PARSEERROR"},
  {0x88760391u, "D3DXFERR_BADARRAYSIZE"},
  {0x88760392u, "D3DXFERR_BADDATAREFERENCE"},
  {0x88760393u, "D3DXFERR_NOMOREOBJECTS"},
  {0x88760394u, "D3DXFERR_NOMOREDATA"},
  {0x88760395u, "D3DXFERR_BADCACHEFILE"},
  {0x88760818u, "The pixel format of the texture surface is not valid."},
  {0x88760819u, "The device does not support a specified texture-blending operation for color values."},
  {0x8876081Au, "The device does not support a specified texture-blending argument for color values."},
  {0x8876081Bu, "The device does not support a specified texture-blending operation for the alpha channel."},
  {0x8876081Cu, "The device does not support a specified texture-blending argument for the alpha channel."},
  {0x8876081Du, "The application is requesting more texture-filtering operations than the device supports."},
  {0x8876081Eu, "The current texture filters cannot be used together."},
  {0x8876081Fu,
   "The device does not support the specified texture factor value. Not used; provided only to support older "
   "drivers."},
  {0x88760821u, "The currently set render states cannot be used together."},
  {0x88760822u, "The device does not support the specified texture filter."},
  {0x88760826u, "The current textures cannot be used simultaneously."},
  {ENG_GL_ERR_DRIVERINTERNALERROR,
   "Internal driver error. Applications should destroy and recreate the device when receiving this error."},
  {0x88760866u, "The requested item was not found."},
  {0x88760867u, "There is more data available than the specified buffer size can hold."},
  {ENG_GL_ERR_DEVICELOST,
   "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible."},
  {ENG_GL_ERR_DEVICENOTRESET, "The device has been lost but can be reset at this time."},
  {ENG_GL_ERR_NOTAVAILABLE, "This device does not support the queried technique."},
  {0x8876086Bu, "The requested device type is not valid."},
  {ENG_GL_ERR_INVALIDCALL, "The method call is invalid."},
  {0x8876086Du, "Not used."},
  {0x88760B54u, "The index buffer cannot be modified."},
  {0x88760B55u, "The mesh is invalid."},
  {0x88760B56u, "Attribute sort (D3DXMESHOPT_ATTRSORT) is not supported as an optimization technique."},
  {0x88760B57u, "Skinning is not supported. "},
  {0x88760B58u, "Too many influences specified. "},
  {0x88760B59u, "The data is invalid."},
  {0x88760B5Au, "The mesh has no data. "},
  {0x88760B5Bu, "A fragment with that name already exists."},
  {0x88760B5Cu, "The last item cannot be deleted."},
};

struct FormatRow
{
  int format;
  int bits;
  char alpha;
};

const FormatRow kFormats[] = {
  {ENG_FMT_X8R8G8B8, 32, 0}, {ENG_FMT_A8R8G8B8, 32, 1}, {ENG_FMT_R5G6B5, 16, 0}, {ENG_FMT_X1R5G5B5, 16, 0},
  {ENG_FMT_A1R5G5B5, 16, 1}, {ENG_FMT_X4R4G4B4, 16, 0}, {ENG_FMT_A4R4G4B4, 16, 1}, {ENG_FMT_R8G8B8, 24, 0},
};

bool IsSuccess(unsigned result) { return result == ENG_GL_OK || result == GL_FRAMEBUFFER_COMPLETE; }
}  // namespace

const char* EngUtilsGL_GetResultText(unsigned result)
{
  for (const ResultText& r : kResults)
    if (r.code == result)
      return r.text;
  static char unknown[40];
  snprintf(unknown, sizeof(unknown), "Unknown error <0x%x>", result);
  return unknown;
}

char EngUtilsGL_ErrorCheck(const char* function, const char* call, unsigned result)
{
  if (IsSuccess(result))
    return 1;
  DebugError(function, "%s: %s", call ? call : "", EngUtilsGL_GetResultText(result));
  return 0;
}

char EngUtilsGL_WarningCheck(const char* function, const char* call, unsigned result)
{
  if (IsSuccess(result))
    return 1;
  DebugWarningFn(function, "%s: %s", call ? call : "", EngUtilsGL_GetResultText(result));
  return 0;
}

char EngUtilsGL_CheckGL(const char* function, const char* call)
{
  GLenum first = glGetError();
  // GL keeps one flag per kind of error; read them all so a later check does not see this one.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
  {
  }
  return EngUtilsGL_ErrorCheck(function, call, first);
}

void EngUtilsGL_ClearPendingErrors(const char* function)
{
  for (int i = 0; i < 16; ++i)
  {
    const GLenum pending = glGetError();
    if (pending == GL_NO_ERROR)
      return;
    DebugWarningFn(function, "GL error left by an earlier GL call: %s", EngUtilsGL_GetResultText(pending));
  }
}

char EngUtilsGL_GetBackBuffer(unsigned* framebuffer)
{
  if (!framebuffer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  *framebuffer = device->GetFramebuffer();
  return 1;
}

char EngUtilsGL_FindFormat(int format, int* bits, char* hasAlpha)
{
  for (const FormatRow& row : kFormats)
    if (row.format == format)
    {
      if (bits)
        *bits = row.bits;
      if (hasAlpha)
        *hasAlpha = row.alpha;
      return 1;
    }
  return 0;
}

int EngUtilsGL_GetBitdepthFromFormat(int format, char* hasAlpha, char report)
{
  int bits = 0;
  if (EngUtilsGL_FindFormat(format, &bits, hasAlpha))
    return bits;
  if (report)
    DebugError(ENG_FN, "Unrecognised format [%d]", format);
  return 0;
}

char EngUtilsGL_GetSupportedSurfaceFormat(int* out, char alpha)
{
  if (!out || !EngDeviceGLGetReady())
    return 0;
  // Every GL device takes 8-bit channels, so the first choice of each kind always holds.
  *out = alpha ? ENG_FMT_A8R8G8B8 : ENG_FMT_X8R8G8B8;
  return 1;
}

namespace
{
unsigned CompileShader(GLenum kind, const char* source)
{
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
  {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    DebugError(ENG_FN, "Shader not compiled: %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned EngUtilsGL_BuildProgram(const char* vertexSource, const char* fragmentSource)
{
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs)
  {
    if (vs)
      glDeleteShader(vs);
    if (fs)
      glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok)
  {
    char log[1024] = "";
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    DebugError(ENG_FN, "Shader not linked: %s", log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}
