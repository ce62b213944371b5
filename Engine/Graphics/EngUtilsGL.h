// EngUtilsGL.h - what the GL back ends share: the result check that turns a GL error (or one of the
// engine's device result codes) into a log line, the engine's surface formats with their bit depths, and
// the engine framebuffer as the "back buffer".
#pragma once

#include "EngTypes.h"

// Engine surface formats: the classic numbering, which texture records and files keep.
enum _EngFormat
{
  ENG_FMT_UNKNOWN = 0,
  ENG_FMT_R8G8B8 = 20,
  ENG_FMT_A8R8G8B8 = 21,
  ENG_FMT_X8R8G8B8 = 22,
  ENG_FMT_R5G6B5 = 23,
  ENG_FMT_X1R5G5B5 = 24,
  ENG_FMT_A1R5G5B5 = 25,
  ENG_FMT_A4R4G4B4 = 26,
  ENG_FMT_X4R4G4B4 = 30,
  ENG_FMT_A2R10G10B10 = 35,
  ENG_FMT_L8 = 50,
};

// Result codes of the device beyond GL's own errors (GL_NO_ERROR, 0, is success).
enum : unsigned
{
  ENG_GL_OK = 0,
  ENG_GL_E_FAIL = 0x80004005u,
  ENG_GL_E_OUTOFMEMORY = 0x8007000Eu,
  ENG_GL_E_INVALIDARG = 0x80070057u,
  ENG_GL_ERR_OUTOFVIDEOMEMORY = 0x8876017Cu,
  ENG_GL_ERR_DRIVERINTERNALERROR = 0x88760827u,
  ENG_GL_ERR_NOTAVAILABLE = 0x8876086Au,
  ENG_GL_ERR_DEVICELOST = 0x88760868u,
  ENG_GL_ERR_DEVICENOTRESET = 0x88760869u,
  ENG_GL_ERR_INVALIDCALL = 0x8876086Cu,
};

// True for success (0, or a complete framebuffer's status). Otherwise logs "%s: %s" (call name, the
// code's text) as an error under the function's name and returns false.
char EngUtilsGL_ErrorCheck(const char* function, const char* call, unsigned result);
// The same, logged as a warning.
char EngUtilsGL_WarningCheck(const char* function, const char* call, unsigned result);
// Reads GL's pending errors (all of them, so none is left for the next check) and checks the first.
char EngUtilsGL_CheckGL(const char* function, const char* call);
// Compiles and links a program of a vertex and a fragment shader on the current context; 0 (logged
// with the compiler's or linker's words) on failure.
unsigned EngUtilsGL_BuildProgram(const char* vertexSource, const char* fragmentSource);
// Reads and logs the GL errors still pending from earlier calls (as "left by an earlier GL call"), so
// the checked operation that follows answers for its own calls only. Call before the GL calls a
// EngUtilsGL_CheckGL covers.
void EngUtilsGL_ClearPendingErrors(const char* function);
// The text of a result code ("Unknown error <0x%x>" for one outside the table, in a static buffer).
const char* EngUtilsGL_GetResultText(unsigned result);

// The engine framebuffer that everything is drawn into; null out: BAPA, no device: NSTP.
char EngUtilsGL_GetBackBuffer(unsigned* framebuffer);

// Bits per pixel of one of the eight engine formats, writing whether it has alpha; 0 for any other
// format ("Unrecognised format [%d]" when report is set).
int EngUtilsGL_GetBitdepthFromFormat(int format, char* hasAlpha, char report);
// True when the format is one of the eight.
char EngUtilsGL_FindFormat(int format, int* bits, char* hasAlpha);
// The surface format for new textures: A8R8G8B8 with alpha, X8R8G8B8 without. False without a device.
char EngUtilsGL_GetSupportedSurfaceFormat(int* out, char alpha);
