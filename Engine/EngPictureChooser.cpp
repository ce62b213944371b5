// EngPictureChooser.cpp - choosing a picture file through the toolkit's file chooser.
#include "EngPictureChooser.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"

namespace
{
EngPictureFileChooser* (*g_makeFileChooser)() = nullptr;

// The picture types the engine loads; the chooser's other five type slots stay empty.
const char* const kPictureTypes[10] = {"bmp", "jpg", "tga", "png", "gif"};

constexpr char kChosen = 1;
constexpr char kSelectionChanged = 2;

void FreeCopy(char** copy)
{
  if (*copy)
    EngFree(*copy, 0, ENG_FN);
  *copy = nullptr;
}

// A copy of the chooser's text; "No get file" (under fn) when the chooser has none.
char* CopyFromChooser(const char* fn, const char* text)
{
  if (!text)
  {
    DebugError(fn, "No get file");
    return nullptr;
  }
  return EngMallocStringFromString(text, 0, fn);
}
}  // namespace

void EngPictureChooserSetFileChooserMaker(EngPictureFileChooser* (*maker)()) { g_makeFileChooser = maker; }

EngPictureChooser::EngPictureChooser(MWin* root, const char* title, char* startDir) : mwin(root)
{
  char desktop[512] = "";
  const char* folder = startDir;
  if (!folder || !folder[0])
  {
    EngMiscGetDesktopDirectory(desktop, sizeof(desktop));
    folder = desktop;
  }
  fileChooser = g_makeFileChooser ? g_makeFileChooser() : nullptr;
  if (!fileChooser ||
      !fileChooser->StartGetFile(mwin, title, folder, 1, 0, GetPicFilenameDoneCB, this, kPictureTypes))
  {
    DebugError(ENG_FN, "StartGetFile() failed.");
    state = -1;
  }
}

EngPictureChooser::~EngPictureChooser()
{
  delete fileChooser;
  FreeCopy(&filename);
  FreeCopy(&lastDir);
}

void EngPictureChooser::Tick()
{
  if (!fileChooser)
    return;
  if (endPending)
  {
    endPending = false;
    fileChooser->End();
  }
  else
    fileChooser->Tick();
}

char EngPictureChooser::GotPictureOk() const
{
  if (state == 0)
  {
    DebugError(ENG_FN, "Still choosing a picture.");
    return 0;
  }
  return state == 1;
}

char* EngPictureChooser::GetFilename() const
{
  if (state == -1)
  {
    DebugError(ENG_FN, "Did not get a picture.");
    return nullptr;
  }
  return filename;
}

void EngPictureChooser::GetPicFilenameDoneCB(GetFile* chooser, char event, void* data)
{
  static_cast<EngPictureChooser*>(data)->GetPicFilenameDone(chooser, event);
}

void EngPictureChooser::GetPicFilenameDone(GetFile*, char event)
{
  // A new selection while the player is still choosing is no answer: only OK and Cancel finish.
  if (event == kSelectionChanged)
    return;
  FreeCopy(&filename);
  FreeCopy(&lastDir);
  if (!fileChooser)
  {
    DebugErrorCode(ENG_FN, IERR);
    state = -1;
    return;
  }
  // The file chooser is ended at the next tick, not here: it is still running the code that called
  // this (ending it now would free it under its own feet).
  endPending = true;
  if (event != kChosen)
  {
    state = -1;
    return;
  }
  filename = CopyFromChooser(ENG_FN, fileChooser->GetFilename());
  lastDir = CopyFromChooser(ENG_FN, fileChooser->GetLastDir());
  state = 1;
}
