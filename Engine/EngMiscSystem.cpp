// EngMiscSystem.cpp - popups, waiting, the user's folders: the platform-independent fronts.
#include "EngMiscSystem.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngPlatform.h"
#include "EngProgram.h"
#include "EngWindow.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
// Keeps one pending popup in static buffers and puts simple fronts over the platform layer for
// waiting, drawing a frame on demand and finding or creating the user's folders. A popup can be
// stored early and shown later, since showing without new texts uses the stored ones. The timed
// waits compare against the global engine time, which they refresh themselves as they loop. The
// folder functions build on each other: base folder, then subfolder, then sub-subfolder, with the
// path growing in the caller's buffer.
int g_popupKind = 0;
char g_popupCaption[100] = "";
char g_popupText[400] = "";
char g_mainWindowExisted = 0;

// Logs under the caller's name fn, so the report points at the query that got the bad buffer.
bool BufferOk(const char* fn, char* buffer, int size)
{
  if (!buffer || size < 256)
  {
    DebugErrorCode(fn, BAPA);
    return false;
  }
  return true;
}

// stat follows symbolic links, so a link to a folder counts; a plain file of that name does not.
bool FolderExists(const char* path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

// ---- Popups ---------------------------------------------------------------------------------------
void EngMiscNoteMainWindowCreated() { g_mainWindowExisted = 1; }
bool EngMiscMainWindowExisted() { return g_mainWindowExisted != 0; }

// Copies the texts, so the caller may free its own afterwards. Longer ones are cut, to 99
// characters for the caption and 399 for the text; null becomes empty.
void EngMiscSetPopupMessage(int kind, const char* caption, const char* text)
{
  g_popupKind = kind;
  snprintf(g_popupCaption, sizeof(g_popupCaption), "%s", caption ? caption : "");
  snprintf(g_popupText, sizeof(g_popupText), "%s", text ? text : "");
}

// Goes by the kind alone: texts stored with kind 0 do not count as a set popup.
bool EngMiscIsPopupMessageSet() { return g_popupKind != 0; }

// The returned pointers lead into the static buffers, so the next EngMiscSetPopupMessage changes
// what they show.
void EngMiscGetPopupMessage(int* kind, const char** caption, const char** text)
{
  if (kind)
    *kind = g_popupKind;
  if (caption)
    *caption = g_popupCaption;
  if (text)
    *text = g_popupText;
}

void EngMiscShowPopupMessage(int kind, const char* caption, const char* text)
{
  // With 0 and two nulls the popup stored earlier is kept and shown.
  if (kind || caption || text)
    EngMiscSetPopupMessage(kind, caption, text);
  EngDevice* device = EngDeviceGetCurrent();
  if (device && device->IsCreated())
  {
    DebugError(ENG_FN, "%s: %s", g_popupCaption, g_popupText);
    // The window goes first, in full screen too, so the box is always seen.
    EngMiscExitProgramNow(true);
  }
  EngMiscShowMessageBox_PC(g_popupKind, g_popupCaption, g_popupText);
  // Marks the popup as shown; the texts stay in their buffers.
  g_popupKind = 0;
}

// ---- Waiting --------------------------------------------------------------------------------------
void EngMiscDrainMessages(double seconds) { EngPlatformDrainEvents(seconds); }

void EngMiscSleep(double seconds)
{
  // The check also keeps a negative value out of the unsigned conversion. Fractions of a
  // millisecond are dropped: 0.0125 s sleeps 12 ms.
  if (seconds > 0)
    EngMainSleepMs(unsigned(seconds * 1000.0));
}

void EngMiscSleepWithTimeUpdates(double seconds)
{
  double end = EngMainUpdateTime() + seconds;
  while (EngMainTime < end)
  {
    // Sleeping in 10 ms steps means the wait can overrun its end by about one step.
    EngMainSleepMs(10);
    EngMainUpdateTime();
  }
}

bool EngMiscSleepAndProcessMessages(double seconds)
{
  // No message is processed in this case.
  if (seconds <= 0)
    return true;
  double end = EngMainUpdateTime() + seconds;
  while (EngMainTime < end)
  {
    EngWindow* window = EngMainGetMainWindow();
    // At most one message is taken per pass, so a long queue empties at roughly one every 10 ms.
    if (window && window->ProcessOneMessage() < 0)
      return false;
    EngMainSleepMs(10);
    EngMainUpdateTime();
  }
  return true;
}

bool EngMiscHasTimeElapsed(double* next, double interval)
{
  // Reads the engine time as last updated; a loop polling this must refresh it elsewhere. The next
  // due time counts from now, not from the old one: due at 5.0, called at 7.3 with interval 1, it
  // becomes 8.3, so missed intervals are not made up.
  if (!next || EngMainTime < *next)
    return false;
  *next = EngMainTime + interval;
  return true;
}

void EngMiscRenderFrameNow(char render, char timing, char noSwap)
{
  EngProgram* program = EngMainGetProgram();
  if (!program)
    return;
  EngWindow* window = program->GetMainWindow();
  if (render)
  {
    program->RenderCB();
    // Drawn after the program's own picture so that the cursor lies on top.
    if (window)
      window->RenderTextureCursor();
    if (!noSwap && window && window->GetDevice())
      window->GetDevice()->SwapBuffers();
  }
  if (timing)
    program->FullLoopFrameTiming();
}

// ---- Folders --------------------------------------------------------------------------------------
bool EngMiscGetUserApplicationDataDirectory(char* buffer, int size)
{
  return EngMiscGetUserApplicationDataDirectory_PC(buffer, size);
}

bool EngMiscGetDocumentsDirectory(char* buffer, int size) { return EngMiscGetDocumentsDirectory_PC(buffer, size); }
bool EngMiscGetDesktopDirectory(char* buffer, int size) { return EngMiscGetDesktopDirectory_PC(buffer, size); }
bool EngMiscGetHomeDirectory(char* buffer, int size) { return EngMiscGetHomeDirectory_PC(buffer, size); }
bool EngMiscGetUserPhotosFolder(char* buffer, int size) { return EngMiscGetUserPhotosFolder_PC(buffer, size); }
bool EngMiscGetDownloadsDirectory(char*, int) { return false; }

bool EngMiscGetUserApplicationDataSubDirectory(const char* name, char* buffer, int size)
{
  if (!name || !name[0] || !buffer || size <= 0)
    return false;
  // Holds back space for the slash and the name, with the terminator counted in room: size 300 and
  // "abc" give 296, so at most 295 characters of path, 4 more and the terminator fill the 300.
  int room = size - int(strlen(name)) - 1;
  if (!EngMiscGetUserApplicationDataDirectory(buffer, room))
    return false;
  size_t len = strlen(buffer);
  snprintf(buffer + len, size_t(size) - len, "/%s", name);
  return true;
}

bool EngMiscGetUserApplicationDataSubSubDirectory(const char* name, const char* subname, char* buffer, int size)
{
  if (!subname || !subname[0])
    return false;
  // The same reserve one level up; the inner call then takes off its own share for name.
  int room = size - int(strlen(subname)) - 1;
  if (!EngMiscGetUserApplicationDataSubDirectory(name, buffer, room))
    return false;
  size_t len = strlen(buffer);
  snprintf(buffer + len, size_t(size) - len, "/%s", subname);
  return true;
}

bool EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(const char* name, char* buffer, int size)
{
  if (!EngMiscGetUserApplicationDataSubDirectory(name, buffer, size))
    return false;
  if (FolderExists(buffer) || EngPlatformMakeFolders(buffer))
    return true;
  DebugError(ENG_FN, "Could not create dir <%s>", buffer);
  return false;
}

bool EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(const char* name, const char* subname, char* buffer,
                                                             int size)
{
  // The parent is made first, so an empty subname still leaves the parent folder created although
  // the result is false.
  if (!EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(name, buffer, size))
    return false;
  // Builds the whole path afresh, overwriting the parent's path in buffer.
  if (!EngMiscGetUserApplicationDataSubSubDirectory(name, subname, buffer, size))
    return false;
  if (FolderExists(buffer) || EngPlatformMakeFolders(buffer))
    return true;
  DebugError(ENG_FN, "Could not create dir <%s>", buffer);
  return false;
}

// Shared by the _PC back ends: the size rule every folder query keeps.
bool EngMiscFolderBufferOk(const char* fn, char* buffer, int size) { return BufferOk(fn, buffer, size); }
