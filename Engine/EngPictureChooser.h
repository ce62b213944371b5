// EngPictureChooser.h - lets the player pick a picture file (bmp, jpg, tga, png, gif) with the
// toolkit's in-game file chooser.
//
// The account screens make one to choose an avatar, tick it each frame until it has finished, then ask
// whether a picture was chosen and for its path. The file chooser is reached through
// EngPictureFileChooser, so that the chooser's logic does not depend on the toolkit's screen: the
// toolkit installs the maker of its file chooser (EngPictureChooserSetFileChooserMaker); tests install a
// stand-in. Main thread only.
#pragma once

class MWin;
class GetFile;

// The file chooser as the picture chooser drives it (the toolkit's GetFileWin, or a stand-in).
// Deleting it ends a running chooser.
class EngPictureFileChooser
{
public:
  // The chooser's finish callback: event 1 a file was chosen, 2 the selected file changed (the player
  // is still choosing), anything else cancelled or closed.
  typedef void (*FinishCB)(GetFile* chooser, char event, void* data);

  virtual ~EngPictureFileChooser() = default;
  // Opens the chooser on the toolkit root at startDir, accepting files of the given types (ten slots,
  // unused ones null). True when it is open.
  virtual char StartGetFile(MWin* mwin, const char* title, const char* startDir, char browse, char chooseFolders,
                            FinishCB finish, void* data, const char* const types[10]) = 0;
  // The chooser's per-frame work; false when it is not open.
  virtual char Tick() = 0;
  // Closes the chooser; safe when it is not open. Never called from inside its finish callback.
  virtual void End() = 0;
  // The chosen file's full path and the chooser's current folder, owned by the chooser and valid while
  // its finish callback runs; null when the chooser has no file list.
  virtual const char* GetFilename() = 0;
  virtual const char* GetLastDir() = 0;
};

// Installs the maker of file choosers (a new object the picture chooser deletes). Null: none, and a
// picture chooser fails at once ("StartGetFile() failed.").
void EngPictureChooserSetFileChooserMaker(EngPictureFileChooser* (*maker)());

class EngPictureChooser
{
public:
  // Starts choosing at once, in startDir or (null or empty) the user's desktop folder. A chooser that
  // cannot open leaves the object finished without a picture.
  EngPictureChooser(MWin* mwin, const char* title, char* startDir);
  // Deletes the file chooser (which ends it).
  ~EngPictureChooser();
  EngPictureChooser(const EngPictureChooser&) = delete;
  EngPictureChooser& operator=(const EngPictureChooser&) = delete;

  // Ticks the file chooser while it exists; after it finished, ends it (closes its screen).
  void Tick();
  // True once a picture was chosen, the choice was cancelled or the chooser failed.
  bool IsFinished() const { return state != 0; }
  // True when a picture was chosen; false while choosing ("Still choosing a picture.") or after a
  // cancel.
  char GotPictureOk() const;
  // The chosen picture's full path (owned by this object), null until one was chosen; null with "Did
  // not get a picture." after a cancel or failure.
  char* GetFilename() const;
  // The chooser's folder when the picture was chosen (owned), or null.
  const char* GetLastDir() const { return lastDir; }

private:
  static void GetPicFilenameDoneCB(GetFile* chooser, char event, void* data);
  void GetPicFilenameDone(GetFile* chooser, char event);

  MWin* mwin = nullptr;
  EngPictureFileChooser* fileChooser = nullptr;  // owned
  char* filename = nullptr;                      // owned copy (EngMalloc)
  char* lastDir = nullptr;                       // owned copy (EngMalloc)
  signed char state = 0;                         // 0 choosing, 1 chosen, -1 failed or cancelled
  bool endPending = false;                       // finished: the file chooser is ended at the next tick
};
