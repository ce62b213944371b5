// GetFile.h - the in-game file chooser: quick folders, the entries of the current folder (an Up entry,
// sub-folders, the files a filter accepts), the chosen path, and an edit mode with Move, Copy, Paste,
// Delete, Rename and Create Dir.
//
// Paths: the chooser works on the names as they are on disk (UTF-8) and hands every path out as an exact
// path (EngFileExactPath), which the file layer takes unchanged: a listed name holding "\" or one
// differing from another only in case is never confused with another file. Names are shown in the
// engine's narrow text and names the player types are converted to UTF-8 once, here.
// Paths are POSIX: "/" is the root (where other systems have drive letters) and the only quick "drive";
// Desktop, Documents, Downloads and Photos come from the engine's folder getters (XDG user folders).
// Paths longer than a path field holds (1024 characters) are refused, never cut. File operations that
// cross file systems copy and then delete (rename answers EXDEV there).
//
// The chooser owns no widgets. Its logic works on its own entry list and selection, so it runs without a
// screen. Bound to widgets (SetupButtons), it fills them, loads the picture preview in Tick and, with an
// edit button, runs the edit menu with the toolkit's popups (GetFileButtons.cpp); the screen
// (GetFileWin.h) keeps the press callbacks of the files panel, quick folders, OK and Cancel so that it
// can end the chooser once their callbacks have returned.
//
// Sections: settings, listing and navigation, choosing, widgets and preview, edit menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EngTexture;
class MWin;
class MWinButton;

constexpr int GETFILE_PATH_MAX = 1024;  // characters of a path field (its buffer holds one more)

enum _GetFileEntryType : unsigned char
{
  GETFILE_FILE = 0,
  GETFILE_FOLDER = 1,
  GETFILE_UP = 2,
};

// An entry keeps the name it has on disk beside the name it shows: every check and every action uses
// the name on disk, exactly, so the chooser acts on the file it shows.
struct _GetFileEntry
{
  std::string name;      // shown, in the engine's narrow text; ".." for the Up entry
  std::string diskName;  // the name on disk (UTF-8 bytes, any character but "/")
  unsigned char type = GETFILE_FILE;
};

class GetFile
{
public:
  typedef void (*FinishCallback)(int event, void* user);  // 0 cancelled, 1 chosen, 2 selection changed
  typedef void (*FolderCallback)(int event, void* user);  // 0 entered or left, 1 quick folder, 2 folder selected
  // How a refusal or result is told to the user (the screen shows it in a timed popup).
  typedef void (*MessageCallback)(const char* title, const char* text, void* user);
  // The rename the file operations use; tests put in one that answers EXDEV.
  typedef int (*RenameFunction)(const char* from, const char* to);

  GetFile();
  ~GetFile();
  GetFile(const GetFile&) = delete;
  GetFile& operator=(const GetFile&) = delete;

  // ---- Settings --------------------------------------------------------------------------------------
  // Null: "Select A File"; 255 characters or more are ignored.
  void SetTitle(const char* title);
  const char* GetTitle() const { return title.c_str(); }
  // A missing, empty, over-long or non-existent folder gives the Desktop; "." the process's folder. An
  // exact path (one the chooser handed out) is taken as it is; another goes through the file layer.
  void SetStartDir(const char* dir);
  void SetBrowse(char on) { browse = on; }
  void SetChooseFolders(char on) { chooseFolders = on; }
  void SetNeedsActivation(char on) { needsActivation = on; }
  void SetShowHidden(char on) { showHidden = on; }
  // The leading given filters shorter than 10 characters (without the dot); none: every file.
  void SetFilters(const char* const filters[10]);
  void SetFinishCallback(FinishCallback callback) { finish = callback; }
  void SetFolderCallback(FolderCallback callback) { folderCallback = callback; }
  void SetMessageCallback(MessageCallback callback) { message = callback; }
  void SetUserData(void* data) { user = data; }
  static void SetRenameFunction(RenameFunction function);

  // ---- Listing and navigation ---------------------------------------------------------------------------
  // Opens the chooser: quick folders, then the listing of the current folder.
  char Start();
  void Reset();
  bool IsOpen() const { return open != 0; }
  // Re-reads the current folder (a folder that cannot be read gives the Documents folder).
  void UpdateFiles();
  void GoUp();
  // Enters quick folder n (its path plus a separator).
  void ChooseQuickFolder(int n);
  const std::vector<std::string>& GetQuickFolders() const { return quickFolders; }
  // "Desktop", "Documents", "Downloads", "Photos" or the root.
  static const char* QuickFolderName(const std::string& record);
  int GetNumEntries() const { return int(entries.size()); }
  // Null (logged) outside the entries.
  const char* GetFileEntry(int n, char* typeOut);
  const char* GetFileEntryWithPath(int n, char* typeOut);
  // "( Up )" for the Up entry, else the name.
  const char* GetEntryText(int n) const;
  // The current folder as an exact path.
  const char* GetCurrentDir();
  int GetHistoryDepth() const { return historyDepth; }
  // The first quick folder holding the current folder (-1 none), and the folder label: the whole current
  // folder from the root.
  int GetQuickFolderMatch(std::string* label) const;

  // ---- Choosing ------------------------------------------------------------------------------------------
  // A press on entry n of the files panel; acted: entered or chosen (else only selected); cause 2 = a
  // double click or key move, which finishes with a file.
  void EntryChosen(int n, char acted, char cause);
  // Backspace goes up when the list begins with the Up entry.
  char HandleKey(int key);
  // File mode: the selected file's path or ""; folder mode: the selected entry's path, else the folder.
  const char* GetSelectedFileWithPath();
  int GetSelectedEntry() const { return selected; }
  // OK is enabled (folder mode, or a valid selection).
  bool OkEnabled() const;
  void Ok();
  void Cancel();

  // ---- Widgets and preview (GetFileButtons.cpp) ------------------------------------------------------------
  // Binds the widgets of one window; only the files panel is required ("Must at least have a files
  // button"), and its window, collection and desktop must belong to its own MWin (IERR). Clears edit mode.
  char SetupButtons(MWinButton* titleLabel, MWinButton* folderLabel, MWinButton* quickList, MWinButton* files,
                    MWinButton* ok, MWinButton* cancel, MWinButton* preview, MWinButton* edit);
  // Forgets the widgets, detaching the preview picture first; call before the widgets are removed.
  void ReleaseButtons();
  // Shows the entries (coloured for the mode), the folder label, the quick-folder highlight and the
  // button states on the bound widgets.
  void RefreshButtons();
  // OK enabled for the selection, or in edit mode the menu buttons for the selected entries.
  void UpdateEditButtons();
  // Once per frame while open (false while closed): loads the selected picture into the preview, showing
  // "Loading" for the two frames it renders first. A file that does not load leaves the preview empty.
  char Tick();
  // 0 idle, 1 load requested, 2 loaded (attached on the next Tick).
  int GetPreviewState() const { return previewState; }
  EngTexture* GetPreviewTexture() const { return previewTexture.get(); }
  // The edit-menu button of index 0..5 (Move, Copy, Paste, Delete, Rename, Create Dir.); null when not shown.
  MWinButton* GetEditMenuButton(int index) const;
  // The menu button of that index was pressed.
  void EditButtonPressed(int index);
  // The entry texts the files panel and the quick-folder list show (user: the chooser).
  static const char* GetFileFilesFillCB(int entry, MWinButton* button, void* user);
  static const char* GetFileDriveFillCB(int entry, MWinButton* button, void* user);

  // ---- Edit menu ---------------------------------------------------------------------------------------
  void SwitchEditMode();
  bool IsEditMode() const { return editMode != 0; }
  // The edit-mode selection of the files panel.
  void SetEditSelection(const std::vector<int>& rows);
  // Enabled states of Move, Copy, Paste, Delete, Rename and Create Dir. for the current selection.
  void GetEditButtonStates(bool states[6]) const;
  void CutOrCopyCB(char copy);
  bool ClipboardFull() const { return clipboard.size() > 1 && clipboardMode != 0; }
  void PasteCB();
  // Asks for confirmation (a Yes/No popup, or the message callback) and, with yes, deletes.
  void DeleteCB(char yes);
  // Ask for the new name of the first selected entry / of a new folder with the text popup; OK renames
  // or creates (Rename, NewDir).
  void RenameCB();
  void NewDirCB();
  // Checks and makes the folder; false (told to the user) when refused or failed.
  bool NewDir(const char* name);
  // Renames the first selected entry.
  bool Rename(const char* name);
  // A name that Create Dir. and Rename accept (no path or shell characters, not starting with '.').
  // Full stops inside the name only with allowDot: a renamed file keeps its extension that way.
  static bool IsNameAllowed(const char* name, bool allowDot = false);
  // The chooser a popup's user data names, or null once that chooser is gone.
  static GetFile* FromPopupToken(void* token);
  // The open chooser bound to this files panel, or null.
  static GetFile* FromFilesButton(const MWinButton* files);

private:
  // How long a message shows: seconds, or one of these.
  static constexpr double kTellWithOk = 0, kTellFlash = -1;
  // Logs the text and tells the user: the message callback when set, else a popup (timed, with an OK
  // button or flashed) while the interface is on.
  void Tell(const char* title, const char* text, double seconds = 2.0);
  // A Yes/No question whose Yes deletes (DeleteCB(1)); the message callback when set.
  void AskDelete(const char* title, const char* question);
  // The text popup for a name (the buffer holds the text to edit); OK renames (rename set) or creates.
  void AskName(char rename);
  // Closes the popup this chooser opened when it is still shown (Reset, ReleaseButtons, deletion).
  void ClosePopup();
  // The user data of this chooser's popups: a number of its own, never its address.
  void* PopupToken() const { return reinterpret_cast<void*>(token); }
  void StartButtons();
  void SwitchEditModeButtons();
  void SyncEditSelection();
  void ColourEntries();
  void DropPreview();
  void EndPreview();
  // The loaded picture's margins in the preview: its own proportions on the screen.
  void SetPreviewMargins();
  bool QuickFolderPath(const std::string& record, std::string* out) const;
  bool MatchesFilter(const std::string& name) const;
  // The path on disk of entry n (no exact mark); "" outside the entries or when too long.
  std::string PathOf(int n) const;
  // Joins folder and name with one separator; false when the result would not fit a path field.
  static bool Join(const std::string& folder, const std::string& name, std::string* out);
  bool ChangeDir(const std::string& dir);
  std::vector<int> SelectedRows() const;

  char open = 0;
  std::string title = "Select A File";
  std::string currentDir = "/";  // on disk (UTF-8), without the exact mark
  std::string currentDirExact;
  FinishCallback finish = nullptr;
  FolderCallback folderCallback = nullptr;
  MessageCallback message = nullptr;
  void* user = nullptr;
  char editMode = 0;
  std::string result;
  // Record 0 is the source folder; then the entries to paste.
  std::vector<_GetFileEntry> clipboard;
  char clipboardMode = 0;  // 0 empty, 1 copy, 2 move
  char pasteDone = 0;
  std::vector<_GetFileEntry> entries;
  int selected = -1;
  std::vector<int> editSelection;
  std::vector<std::string> quickFolders;  // "DT", "DO", "DW", "PI" or a root path
  char browse = 1, chooseFolders = 0, needsActivation = 0, showHidden = 0;
  std::vector<std::string> filters;
  int historyDepth = 0;
  int history[20] = {};

  // Widgets (not owned; null when not bound).
  MWin* mwin = nullptr;
  MWinButton *titleLabel = nullptr, *folderLabel = nullptr, *quickList = nullptr, *files = nullptr, *ok = nullptr,
             *cancel = nullptr, *preview = nullptr, *editButton = nullptr;
  MWinButton* editMenu[6] = {};
  float savedEditRect[4] = {};  // x, y, width, height of the edit button outside edit mode
  char previewState = 0;
  std::unique_ptr<EngTexture> previewTexture;
  char nameBuffer[128] = "";  // the text popups' answer
  char popupOpened = 0;       // a popup of this chooser may be shown
  uintptr_t token = 0;        // this chooser's number (see PopupToken)
};
