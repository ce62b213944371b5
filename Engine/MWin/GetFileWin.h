// GetFileWin.h - the file chooser as a screen of its own: one full-screen window built from the
// generated layout (title, folder label, quick folders, files, OK, Cancel, preview), a GetFile on its
// widgets, and the result handed to the owner's callback.
//
// The owner reads the result inside its callback (GetFile::GetSelectedFileWithPath, GetCurrentDir) or
// afterwards through GetFilename and GetLastDir, which keep copies. The chooser is deleted only after
// the widget callback that closed the screen has returned.
#pragma once

#include "EngPictureChooser.h"
#include "GetFile.h"
#include "MWinCollectionController.h"

#include <memory>
#include <string>

class MWinButton;
class MWinCollection;
class MWinDesktop;
class MWinWindow;

// The generated layout: collection "GetFile" with the window "GetFile" and eight widgets.
class GetFileCollectionController : public MWinCollectionController
{
public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) override { return 0; }

  MWinCollection* AddCollectionToDesktop(MWin* mwin, MWinDesktop* desktop);
  MWinWindow* AddGetFileWindowToCollectionNormal(MWinCollection* collection);
  char AddGetFileWindowButtonsToWindowNormal(MWinWindow* window);

  MWinCollection* collection = nullptr;
  MWinWindow* window = nullptr;
  MWinButton *Frame1 = nullptr, *Title = nullptr, *Drives = nullptr, *Files = nullptr, *Ok = nullptr, *Dir = nullptr,
             *Preview = nullptr, *Cancel = nullptr;
};

// Also the file chooser the picture chooser opens (EngPictureFileChooser).
class GetFileWin : public EngPictureFileChooser
{
public:
  // event: 0 cancelled, 1 chosen, 2 the selection changed.
  typedef void (*FinishCallback)(GetFile* chooser, char event, void* user);

  GetFileWin() = default;
  ~GetFileWin() override;
  GetFileWin(const GetFileWin&) = delete;
  GetFileWin& operator=(const GetFileWin&) = delete;

  // Starts the interface when it is off (and shuts it down again on close); key input is off while open.
  char StartGetFile(MWin* mwin, const char* title, const char* startDir, char browse, char chooseFolders,
                    FinishCallback finish, void* user, const char* const filters[10]) override;
  // Once per frame (the chooser's preview work); false while closed.
  char Tick() override;
  void End() override;
  bool IsOpen() const { return open != 0; }
  GetFile* GetChooser() const { return chooser.get(); }
  // The path chosen by the last OK ("" after Cancel) and the folder shown when the chooser closed.
  const char* GetFilename() override { return filename.c_str(); }
  const char* GetLastDir() override { return lastDir.c_str(); }

private:
  static void FinishCB(int event, void* user);
  static void FilesPressed(MWin*, _MWinButtonCallbackInfo* info, int, int, void* user);
  static void DrivesPressed(MWin*, _MWinButtonCallbackInfo* info, int, int, void* user);
  static void OkPressed(MWin*, _MWinButtonCallbackInfo*, int, int, void* user);
  static void CancelPressed(MWin*, _MWinButtonCallbackInfo*, int, int, void* user);
  void Close();
  // Ends a run whose chooser asked to close, once its callback has returned.
  void FinishPendingEnd();

  MWin* mwin = nullptr;
  char open = 0;
  std::unique_ptr<GetFile> chooser;
  char startedInterface = 0;
  MWinCollection* collection = nullptr;
  FinishCallback finish = nullptr;
  void* user = nullptr;
  unsigned char savedKeyInput = 255;
  std::unique_ptr<GetFileCollectionController> controller;
  char pendingEnd = 0;
  std::string filename, lastDir;
};
