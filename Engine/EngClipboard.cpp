// EngClipboard.cpp - the clipboard's text in the engine's narrow text.
#include "EngClipboard.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngWindow.h"

// The window object can exist without its platform window, so both are tested.
static bool MainWindowExists()
{
  EngWindow* window = EngMainGetMainWindow();
  return window && window->PlatformWindowExists();
}

bool VariousCopyClipboardFromString(const char* text)
{
  if (!text)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  if (!text[0] || !MainWindowExists())
    return false;
  return EngClipboardSetUtf8_PC(EngCharsetCp1252ToUtf8(text).c_str());
}

bool VariousPasteClipboardToString(char* buffer, int size)
{
  if (!buffer || size < 2)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  char* utf8 = nullptr;
  // utf8 is owned only once both tests pass, so the early return has nothing to free.
  if (!MainWindowExists() || !EngClipboardGetUtf8_PC(&utf8))
    return false;
  // Converting before cutting makes the limit count narrow characters and keeps it from splitting
  // a UTF-8 sequence.
  EngSafeStrcpy(buffer, EngCharsetUtf8ToCp1252(utf8).c_str(), unsigned(size));
  EngFree(utf8, 0, ENG_FN);
  return true;
}
