// EngClipboard_PC.cpp - the clipboard on SDL.
#include "EngClipboard.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <SDL.h>

// Moves UTF-8 text between the game and SDL's clipboard; only a failed set is logged here.
bool EngClipboardSetUtf8_PC(const char* utf8)
{
  if (SDL_SetClipboardText(utf8) != 0)
  {
    DebugError(ENG_FN, "Could not set the clipboard: %s", SDL_GetError());
    return false;
  }
  return true;
}

bool EngClipboardGetUtf8_PC(char** ownedUtf8)
{
  *ownedUtf8 = nullptr;
  // An empty clipboard ends here too, leaving the caller's pointer null.
  if (!SDL_HasClipboardText())
    return false;
  char* text = SDL_GetClipboardText();
  if (!text)
    return false;
  *ownedUtf8 = EngMallocStringFromString(text, 0, ENG_FN);
  // SDL allocated this text, so SDL must free it.
  SDL_free(text);
  return *ownedUtf8 != nullptr;
}
