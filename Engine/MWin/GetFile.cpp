// GetFile.cpp - the file chooser's settings, listing, navigation, choosing and edit menu.
//
// The widget binding, the preview and the edit menu's buttons and popups are in GetFileButtons.cpp.
//
// Index: 1. Settings  2. Listing and navigation  3. Choosing  4. Edit menu
#include "GetFile.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngMiscSystem.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinButton.h"

#include <algorithm>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Backs a file chooser: it lists one folder at a time, walks between folders, reports choices
// through callbacks and carries out cut, copy, paste, delete, rename and new folder. Everything
// hangs on currentDir and the entries built from it by UpdateFiles; rows, selections and history
// are indexes into those entries, so a change of folder or of files is followed by a new listing.
// Start fills the quick folders and the first listing, presses arrive in EntryChosen, and the
// answer is read back with GetSelectedFileWithPath. Entries keep two names, one as stored on disk
// for building paths and one converted for display.
GetFile::RenameFunction renameFunction = [](const char* from, const char* to) { return rename(from, to); };

// The chooser's paths are on disk (UTF-8, no exact mark); the file layer is always handed them exact, so
// it acts on that very entry.
std::string Exact(const std::string& path) { return EngFileExactPath(path); }

// An empty path counts as no directory and is not handed to the file layer.
bool IsDirectory(const std::string& path) { return !path.empty() && EngFileDirectoryExists(Exact(path).c_str()); }

bool PathExists(const std::string& path) { return !path.empty() && EngFilePathExists(Exact(path).c_str()); }

// Where the chooser starts without a folder of its own: the first of the desktop, the documents and
// the home folder that exists (a fresh account may have neither of the first two), else the root.
std::string DefaultStartDir()
{
  for (bool (*folder)(char*, int) : {EngMiscGetDesktopDirectory, EngMiscGetDocumentsDirectory, EngMiscGetHomeDirectory})
  {
    char buffer[GETFILE_PATH_MAX + 1] = "";
    if (folder(buffer, sizeof(buffer)))
    {
      // The system's answer is turned into its on-disk form first, because IsDirectory and
      // currentDir work with that form.
      const std::string onDisk = EngFileNativePath(buffer);
      if (IsDirectory(onDisk))
        return onDisk;
    }
  }
  return "/";
}

// Moves a file or folder; across file systems (EXDEV) a file is copied and then deleted.
bool MovePath(const std::string& from, const std::string& to)
{
  // A plain rename replaces an existing file without asking, so an occupied target is refused
  // beforehand.
  if (PathExists(to))
    return false;
  if (renameFunction(from.c_str(), to.c_str()) == 0)
    return true;
  // errno must be read before other calls can change it. Folders stop here, since the fallback
  // below copies a single file.
  if (errno != EXDEV || IsDirectory(from))
    return false;
  if (!EngFileCopyFile(Exact(from).c_str(), Exact(to).c_str(), 1))
    return false;
  // The source goes only after the copy has succeeded, so a failed copy leaves the original in
  // place.
  if (!EngFileDelete(Exact(from).c_str(), 1))
  {
    EngFileDelete(Exact(to).c_str(), 0);  // keep one copy, not two
    return false;
  }
  return true;
}

// A name typed by the player (narrow text) as it goes on disk.
std::string DiskNameOf(const char* typed) { return EngCharsetCp1252ToUtf8(typed); }
}  // namespace

// ================================================================================================
// 1. Settings
// ================================================================================================
namespace
{
// The live choosers by token, so a popup's done callback finds its chooser or learns it is gone.
std::map<uintptr_t, GetFile*>& LiveChoosers()
{
  // A local static is built on first use. The chooser's constructor uses it, so for a chooser with
  // static lifetime the map is built earlier and destroyed later than the chooser itself.
  static std::map<uintptr_t, GetFile*> live;
  return live;
}
// Starts at 1, so a null popup pointer matches no chooser. Tokens count upwards instead of being
// addresses, so a new chooser at an old one's address does not receive the old one's popup result.
uintptr_t g_nextToken = 1;
}  // namespace

// The chooser is registered under its token and given a default folder at once, so it has a folder
// even if SetStartDir is not called again.
GetFile::GetFile() : token(g_nextToken++)
{
  LiveChoosers()[token] = this;
  SetStartDir(nullptr);
}

GetFile::~GetFile()
{
  Reset();
  LiveChoosers().erase(token);
}

// Choosers that are not open are passed over, and a null button finds none, even though a
// chooser's own files pointer may be null.
GetFile* GetFile::FromFilesButton(const MWinButton* button)
{
  for (const auto& [token, chooser] : LiveChoosers())
    if (button && chooser->files == button && chooser->open)
      return chooser;
  return nullptr;
}

// The pointer is a token number in disguise and is not dereferenced; a chooser destroyed in the
// meantime gives null.
GetFile* GetFile::FromPopupToken(void* given)
{
  const auto found = LiveChoosers().find(reinterpret_cast<uintptr_t>(given));
  return found == LiveChoosers().end() ? nullptr : found->second;
}

// The function is shared by all choosers, and null puts the plain rename back.
void GetFile::SetRenameFunction(RenameFunction function)
{
  renameFunction = function ? function : [](const char* from, const char* to) { return rename(from, to); };
}

// Null sets the default title, while a text of 255 characters or more is ignored and the previous
// title stays.
void GetFile::SetTitle(const char* text)
{
  if (!text)
    title = "Select A File";
  else if (strlen(text) < 255)
    title = text;
}

void GetFile::SetStartDir(const char* dir)
{
  char buffer[GETFILE_PATH_MAX + 1] = "";
  // If the working directory cannot be read, dir stays "." and is resolved like any other path.
  if (dir && strcmp(dir, ".") == 0 && EngMiscGetCurrentDirectory(buffer, sizeof(buffer)))
    dir = buffer;
  // Resolved once, here, to the folder on disk (an exact path, the chooser's own, is taken as it is).
  const std::string onDisk = dir && dir[0] ? EngFileNativePath(dir) : std::string();
  if (onDisk.empty() || onDisk.size() > GETFILE_PATH_MAX || !IsDirectory(onDisk))
  {
    if (onDisk.size() > GETFILE_PATH_MAX)
      DebugError(ENG_FN, "dir too long");
    currentDir = DefaultStartDir();
    // A folder that is not there (a fresh account without a Desktop, a remembered folder since removed)
    // is a normal start, not an error: the chooser opens in the first folder that exists.
    if (onDisk.size() <= GETFILE_PATH_MAX && !onDisk.empty())
      DebugInfoFn(ENG_FN, "directory does not exist <%s>: starting in <%s>", onDisk.c_str(), currentDir.c_str());
  }
  else
    currentDir = onDisk;
  // GoUp cuts at the last slash. With "/home/al/" it would remove just that slash and stay in the
  // same folder, so the slash goes here; "/" itself is kept.
  if (currentDir.size() > 1 && currentDir.back() == '/')
    currentDir.pop_back();
}

// Reading stops at the first null or at the first filter of ten characters or more, and the ones
// after it are dropped as well. A null array leaves no filters, which lets every name match.
void GetFile::SetFilters(const char* const given[10])
{
  filters.clear();
  for (int n = 0; given && n < 10 && given[n] && strlen(given[n]) < 10; ++n)
    filters.emplace_back(given[n]);
}

// The text is logged first, then goes either to the message callback, which replaces the toolkit
// popups and is not told the duration, or to the toolkit while it is on.
void GetFile::Tell(const char* heading, const char* text, double seconds)
{
  DebugInfoFn(ENG_FN, "%s", text);
  if (message)
  {
    message(heading, text, user);
    return;
  }
  if (!mwin || !mwin->IsOn())
    return;
  const char* shownTitle = heading && heading[0] ? heading : nullptr;
  // A positive time is tested first, so the special value kTellWithOk works only as long as it is
  // not positive. Its popup drops the heading.
  if (seconds > 0)
    mwin->PopupMessageForTime(shownTitle, text, seconds, 0);
  else if (seconds == kTellWithOk)
    mwin->PopupMessageNoTitle(text);
  else
    mwin->PopupFlashMessage(shownTitle, text);
}

// ================================================================================================
// 2. Listing and navigation
// ================================================================================================
const char* GetFile::QuickFolderName(const std::string& record)
{
  // The four codes give fixed text; for another record the pointer leads into the record itself
  // and lasts only as long as that string is unchanged.
  if (record == "DT")
    return "Desktop";
  if (record == "DO")
    return "Documents";
  if (record == "DW")
    return "Downloads";
  if (record == "PI")
    return "Photos";
  return record.c_str();
}

// The output is written even when the result is false, so callers have to test the result and not
// the string. Success does not mean that the folder exists; Start and ChangeDir check that
// separately.
bool GetFile::QuickFolderPath(const std::string& record, std::string* out) const
{
  char buffer[GETFILE_PATH_MAX + 1] = "";
  bool ok = true;
  if (record == "DT")
    ok = EngMiscGetDesktopDirectory(buffer, sizeof(buffer));
  else if (record == "DO")
    ok = EngMiscGetDocumentsDirectory(buffer, sizeof(buffer));
  else if (record == "DW")
    ok = EngMiscGetDownloadsDirectory(buffer, sizeof(buffer));
  else if (record == "PI")
    ok = EngMiscGetUserPhotosFolder(buffer, sizeof(buffer));
  else
    snprintf(buffer, sizeof(buffer), "%s", record.c_str());
  *out = buffer[0] ? EngFileNativePath(buffer) : std::string();
  return ok && buffer[0];
}

char GetFile::Start()
{
  if (open)
  {
    DebugError(ENG_FN, "Already On. Restarting...");
    const std::string keep = currentDir;
    open = 0;
    currentDir = keep;
  }
  // Stored history rows belong to the previous run's listings and would point at unrelated entries
  // now.
  historyDepth = 0;
  quickFolders.clear();
  // Only folders that are there get a quick button: a fresh account often has no Desktop or Documents,
  // and a button for one led nowhere.
  auto offer = [this](const char* record) {
    std::string path;
    if (QuickFolderPath(record, &path) && IsDirectory(path))
      quickFolders.push_back(record);
  };
  // The order of the offers is the order of the quick folders, and GetQuickFolderMatch depends on
  // it.
  offer("DT");
  offer("DO");
  // A lone "app" filter gives at most Desktop, Documents and "/"; with "png", or with two filters,
  // Downloads and Photos are offered too.
  const bool programsOnly = filters.size() == 1 && (filters[0] == "exe" || filters[0] == "app");
  if (!programsOnly)
  {
    offer("DW");
    offer("PI");
  }
  quickFolders.push_back("/");  // the one root of a POSIX file system stands where drives would
  // The buttons come before the listing, because UpdateFiles ends by refreshing them.
  StartButtons();
  open = 1;
  previewState = 0;
  DropPreview();
  UpdateFiles();
  return 1;
}

// Filters, callbacks and the start folder go as well, so a caller sets them again before the next
// Start.
void GetFile::Reset()
{
  ReleaseButtons();
  title = "Select File";
  SetStartDir(nullptr);
  filters.clear();
  finish = nullptr;
  folderCallback = nullptr;
  editMode = 0;
  historyDepth = 0;
  clipboardMode = 0;
  clipboard.clear();
  entries.clear();
  editSelection.clear();
  selected = -1;
  open = 0;
}

// Filters are extensions without the dot, compared without regard to case. For "A.PNG" and "png"
// the character at 5 - 3 - 1 = 1 is the dot and the tail matches; "apng" has an 'a' in that place
// and fails. The size test keeps that index from going below zero.
bool GetFile::MatchesFilter(const std::string& name) const
{
  if (filters.empty())
    return true;
  for (const std::string& f : filters)
    if (name.size() > f.size() && name[name.size() - f.size() - 1] == '.' &&
        strcasecmp(name.c_str() + name.size() - f.size(), f.c_str()) == 0)
      return true;
  return false;
}

bool GetFile::Join(const std::string& folder, const std::string& name, std::string* out)
{
  // The slash is added only where one is missing, so "/" and "a" give "/a" and not "//a".
  std::string joined = folder;
  if (joined.empty() || joined.back() != '/')
    joined += '/';
  joined += name;
  // The limit leaves out the terminating null, which is why path buffers are one byte larger. On
  // failure the output keeps its old value.
  if (joined.size() > GETFILE_PATH_MAX)
  {
    DebugError(ENG_FN, "Path too long <%s/%s>", folder.c_str(), name.c_str());
    return false;
  }
  *out = joined;
  return true;
}

void GetFile::UpdateFiles()
{
  // The selections are row numbers into entries, so they are dropped together with it.
  entries.clear();
  editSelection.clear();
  selected = -1;
  // A folder removed since the last listing, or the empty name set by GoUp at the root, leads to
  // the default folder instead.
  if (currentDir.empty() || !IsDirectory(currentDir))
  {
    DebugError(ENG_FN, "Cannot access start dir <%s>", currentDir.c_str());
    currentDir = DefaultStartDir();
  }
  DirList list;
  list.SetIncludeParentDir(1);
  list.SetExactNames(1);
  if (!list.OpenDir(Exact(currentDir).c_str(), nullptr, nullptr, 1) || !list.PrepareToGetFilenamesInDir())
  {
    DebugError(ENG_FN, "Could not open directory");
    return;
  }
  const bool atRoot = currentDir == "/";
  for (const char* name = list.GetNextFilenameInDir(); name && name[0]; name = list.GetNextFilenameInDir())
  {
    std::string path;
    // An entry whose full path would be too long is left out, as no operation could address it.
    if (!Join(currentDir, name, &path))
      continue;
    const bool up = strcmp(name, "..") == 0;
    if (up && atRoot)
      continue;  // the root has nothing above it
    _GetFileEntry entry;
    entry.diskName = name;
    // A character without a counterpart becomes '?', so this name is for display and matching;
    // paths are built from diskName.
    entry.name = EngCharsetUtf8ToCp1252(name, '?');
    entry.type = up ? GETFILE_UP : IsDirectory(path) ? GETFILE_FOLDER : GETFILE_FILE;
    const bool hidden = !up && name[0] == '.';
    // showHidden affects folders alone: files that begin with a dot are dropped further down
    // whatever it says.
    if (hidden && !showHidden && entry.type != GETFILE_FILE)
      continue;
    if (entry.type != GETFILE_FILE)
    {
      if (browse)
        entries.push_back(entry);
      continue;
    }
    if (name[0] == '.' || chooseFolders || !MatchesFilter(entry.name))
      continue;
    entries.push_back(entry);
  }
  list.CleanupAfterGettingFilenamesInDir();
  // Higher type values come first. HandleKey expects the up row at index 0, so GETFILE_UP has to
  // stay the highest. Names that differ only in case compare as equal, and their order among
  // themselves is not fixed.
  std::sort(entries.begin(), entries.end(), [](const _GetFileEntry& a, const _GetFileEntry& b) {
    if (a.type != b.type)
      return a.type > b.type;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  RefreshButtons();
}

// Changes the folder name alone; the caller must run UpdateFiles before using rows again. A
// refusal leaves the current folder as it was.
bool GetFile::ChangeDir(const std::string& dir)
{
  if (dir.size() > GETFILE_PATH_MAX || !IsDirectory(dir))
    return false;
  currentDir = dir;
  return true;
}

void GetFile::GoUp()
{
  const size_t cut = currentDir.find_last_of('/');
  // Taken before the depth is lowered: at depth 2 this is 1, the slot holding the row through
  // which the current folder was entered.
  const int popped = historyDepth - 1;
  if (cut == std::string::npos || currentDir == "/")
  {
    currentDir.clear();
    historyDepth = 0;
    UpdateFiles();
    if (folderCallback)
      folderCallback(0, user);
    return;
  }
  currentDir.erase(cut == 0 ? 1 : cut);  // "/a" goes up to "/"
  historyDepth = std::max(0, historyDepth - 1);
  UpdateFiles();
  // The remembered row is used only if it still exists and is a folder, since the parent's
  // contents may have changed in the meantime.
  if (popped >= 0 && popped < 20 && history[popped] >= 0 && history[popped] < int(entries.size()) &&
      entries[size_t(history[popped])].type == GETFILE_FOLDER)
  {
    if (files)
    {
      files->PanelSetPos(history[popped], 0, 0);
      files->PanelScrollToSelected();
    }
    // Passing 0 for acted highlights the folder just left instead of entering it again.
    // EntryChosen then makes the callback with code 2, so the call with 0 below is skipped.
    EntryChosen(history[popped], 0, 0);
    return;
  }
  if (folderCallback)
    folderCallback(0, user);
}

void GetFile::ChooseQuickFolder(int n)
{
  std::string path;
  if (n < 0 || n >= int(quickFolders.size()) || !QuickFolderPath(quickFolders[size_t(n)], &path))
    return;
  if (!ChangeDir(path))
  {
    DebugError(ENG_FN, "Cannot access <%s>", path.c_str());
    return;
  }
  UpdateFiles();
  // The remembered rows led down a different path, so going up from here must not use them.
  historyDepth = 0;
  if (folderCallback)
    folderCallback(1, user);
}

int GetFile::GetQuickFolderMatch(std::string* label) const
{
  // The label names the whole folder, from the root: the quick folder's own name (which the list
  // shows) says where a path starts only on the drives of other systems.
  if (label)
    *label = EngCharsetUtf8ToCp1252(currentDir, '?');
  // The first match in list order wins, not the longest. "/" stands last and matches any absolute
  // path, so "/etc" falls through to it unless an earlier folder holds it.
  for (int n = 0; n < int(quickFolders.size()); ++n)
  {
    std::string path;
    if (!QuickFolderPath(quickFolders[size_t(n)], &path))
      continue;
    // The slash test below looks at the character just after the path, which works only without a
    // trailing slash.
    if (path.size() > 1 && path.back() == '/')
      path.pop_back();
    // A whole folder name must match: "/home/al" does not hold "/home/alice".
    const bool root = path == "/";
    if (currentDir.compare(0, path.size(), path) != 0 ||
        (!root && currentDir.size() > path.size() && currentDir[path.size()] != '/'))
      continue;
    return n;
  }
  return -1;
}

const char* GetFile::GetCurrentDir()
{
  // The text is kept in a member so that the returned pointer outlives the call; the next call
  // overwrites it.
  currentDirExact = Exact(currentDir);
  return currentDirExact.c_str();
}

// Returns the display name, not one to open a file with. The pointer lasts until the entries
// change, and typeOut is left alone on failure.
const char* GetFile::GetFileEntry(int n, char* typeOut)
{
  if (entries.empty())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  if (n < 0 || n >= int(entries.size()))
  {
    DebugError(ENG_FN, "Invalid num %d", n);
    return nullptr;
  }
  if (typeOut)
    *typeOut = char(entries[size_t(n)].type);
  return entries[size_t(n)].name.c_str();
}

// Empty stands for both a bad row and a path that is too long, so callers test for it before
// touching the disk.
std::string GetFile::PathOf(int n) const
{
  std::string path;
  if (n < 0 || n >= int(entries.size()) || !Join(currentDir, entries[size_t(n)].diskName, &path))
    return "";
  return path;
}

const char* GetFile::GetFileEntryWithPath(int n, char* typeOut)
{
  if (!GetFileEntry(n, typeOut))
    return nullptr;
  // This buffer is shared with GetSelectedFileWithPath, so a call to either one replaces the text
  // the other returned.
  result = Exact(PathOf(n));
  return result.c_str();
}

const char* GetFile::GetEntryText(int n) const
{
  if (n < 0 || n >= int(entries.size()))
    return "";
  return entries[size_t(n)].type == GETFILE_UP ? "( Up )" : entries[size_t(n)].name.c_str();
}

// ================================================================================================
// 3. Choosing
// ================================================================================================
bool GetFile::OkEnabled() const
{
  // When folders are chosen, no row is needed: the current folder is then the answer.
  return chooseFolders || (selected >= 0 && selected < int(entries.size()));
}

// A press without acted highlights a row and reports code 2; an acted press enters a folder, goes
// up or picks a file. The finish callback gets 0 for cancel, 1 for a choice and 2 for a
// highlighted file. The folder callback gets 0 after a move up or down, 1 after a quick folder and
// 2 for a highlighted folder.
void GetFile::EntryChosen(int n, char acted, char cause)
{
  if (editMode)
  {
    // Presses only change the selection the menu acts on; folders are not entered.
    SyncEditSelection();
    UpdateEditButtons();
    return;
  }
  if (n < 0 || n >= int(entries.size()))
    return;
  previewState = 1;
  // When activation is required, a press with another cause than 2 is reduced to a highlight:
  // acted 1 with cause 0 becomes 0.
  if (needsActivation && cause != 2)
    acted = acted && cause == 2;
  // This refers into entries, which UpdateFiles clears, so it must not be used after GoUp or a new
  // listing.
  const _GetFileEntry& entry = entries[size_t(n)];
  if (!acted)
  {
    if (entry.type != GETFILE_FILE)
    {
      if (chooseFolders)
        selected = n;
      if (folderCallback)
        folderCallback(2, user);
      return;
    }
    selected = n;
    UpdateEditButtons();
    if (finish)
      finish(2, user);
    return;
  }
  if (entry.type == GETFILE_UP)
  {
    GoUp();
    return;
  }
  if (entry.type == GETFILE_FOLDER)
  {
    const std::string path = PathOf(n);
    if (path.empty() || !ChangeDir(path))
      return;  // refused: the current folder stays
    // Twenty rows are kept but the depth goes on counting, so going up stays in step. After 21
    // descents the first step up finds no stored row, and the second uses slot 19.
    if (historyDepth < 20)
      history[historyDepth] = n;
    ++historyDepth;
    UpdateFiles();
    if (folderCallback)
      folderCallback(0, user);
    return;
  }
  selected = n;
  UpdateEditButtons();
  // With an OK button present, an acted press merely selects the file unless its cause is 2;
  // without that button the press itself finishes the choice.
  if ((cause == 2 || (files && !ok)) && finish)
    finish(1, user);
}

// Key 8 acts on the up row. It counts as handled even where there is no such row, as in the root.
char GetFile::HandleKey(int key)
{
  if (key != 8)
    return 0;
  if (!entries.empty() && entries[0].type == GETFILE_UP)
    EntryChosen(0, 1, 0);
  return 1;
}

// With no valid row the answer is the current folder when choosing folders, otherwise an empty
// string. The pointer lasts until the shared result buffer is written again.
const char* GetFile::GetSelectedFileWithPath()
{
  if (selected >= 0 && selected < int(entries.size()))
    result = Exact(PathOf(selected));
  else
    result = chooseFolders ? Exact(currentDir) : "";
  return result.c_str();
}

void GetFile::Ok()
{
  if (finish)
    finish(1, user);
}

// Reports 0 and changes nothing itself; the listing and the selection stay until Reset or the next
// Start.
void GetFile::Cancel()
{
  if (finish)
    finish(0, user);
}

// ================================================================================================
// 4. Edit menu
// ================================================================================================
void GetFile::SwitchEditMode()
{
  // The selection is cleared in both directions, so rows marked in one edit session do not carry
  // over into the next.
  editMode = !editMode;
  editSelection.clear();
  SwitchEditModeButtons();
}

// Rows out of range are dropped here, which lets the edit actions index entries without checks.
// UpdateFiles keeps this true by clearing the selection along with the entries.
void GetFile::SetEditSelection(const std::vector<int>& rows)
{
  editSelection.clear();
  for (int r : rows)
    if (r >= 0 && r < int(entries.size()))
      editSelection.push_back(r);
}

std::vector<int> GetFile::SelectedRows() const { return editSelection; }

void GetFile::GetEditButtonStates(bool states[6]) const
{
  int folders = 0, files = 0;
  bool up = false;
  for (int r : editSelection)
  {
    const unsigned char t = entries[size_t(r)].type;
    up |= t == GETFILE_UP;
    folders += t == GETFILE_FOLDER;
    files += t != GETFILE_FOLDER && t != GETFILE_UP;
  }
  // Two files give true, true, the clipboard state, true, false, true. A single folder turns off
  // the first two but allows slots 3 and 4, matching what DeleteCB and Rename accept. With the up
  // row selected, just slot 5 and a full clipboard's slot 2 remain.
  states[0] = states[1] = !up && folders == 0 && files >= 1;
  states[2] = ClipboardFull();
  states[3] = !up && ((folders == 1 && files == 0) || (folders == 0 && files >= 1));
  states[4] = !up && ((folders == 1 && files == 0) || (folders == 0 && files == 1));
  states[5] = true;
}

void GetFile::CutOrCopyCB(char copy)
{
  clipboard.clear();
  clipboardMode = 0;
  if (!entries.empty() && !editSelection.empty())
  {
    // The first element is a header whose diskName holds the source folder; the items follow from
    // index 1. They are copies, so they survive the change to another folder.
    clipboard.push_back({"", currentDir, 255});
    for (int r : editSelection)
      clipboard.push_back(entries[size_t(r)]);
    if (clipboard.size() > 1)
      clipboardMode = copy ? 1 : 2;
  }
  // Leaving edit mode clears editSelection, so it has to wait until the rows have been copied.
  if (editMode)
    SwitchEditMode();
  if (!clipboardMode)
    return;
  // The longer instructions appear until a paste has been carried out; after that a one-second
  // notice is enough.
  if (!pasteDone)
    Tell("",
         copy ? "Files copied.\n\nChange to a different directory, then select \"Edit\" & \"Paste\" to copy the "
                "files."
              : "Change to a different directory, then select \"Edit\" & \"Paste\" to move the files.",
         kTellWithOk);
  else
    Tell("", copy ? "Files copied." : "Files ready to be moved.", 1.0);
}

void GetFile::PasteCB()
{
  if (!ClipboardFull())
  {
    Tell("", "Nothing to paste");
    clipboardMode = 0;
    clipboard.clear();
    UpdateEditButtons();
    return;
  }
  // In the same folder every target would be its own source. The clipboard is kept, so the paste
  // can be repeated elsewhere.
  if (clipboard[0].diskName == currentDir)
  {
    Tell("", "Choose a different directory first.");
    return;
  }
  // Every check before any file is touched.
  std::vector<std::pair<std::string, std::string>> work;
  // Starts past the header. With "/a" in the header, an item "x.txt" and the current folder "/b",
  // the pair becomes "/a/x.txt" and "/b/x.txt".
  for (size_t n = 1; n < clipboard.size(); ++n)
  {
    std::string source, target;
    const char* refusal = nullptr;
    if (clipboard[n].type != GETFILE_FILE)
      refusal = "Cannot copy or move directories";
    else if (!Join(clipboard[0].diskName, clipboard[n].diskName, &source) ||
             !Join(currentDir, clipboard[n].diskName, &target))
      refusal = "Path too long";
    else if (!EngFileExists(Exact(source).c_str(), 0))
      refusal = "Files do not exist anymore";
    else if (PathExists(target))
      refusal = "A file with the same name already exists.";
    if (refusal)
    {
      // One refused item stops the whole paste, and the clipboard stays as it was for another try.
      Tell(MWinPopupErrorTitle(), refusal);
      return;
    }
    work.emplace_back(source, target);
  }
  Tell("", clipboardMode == 1 ? "Copying file(s)..." : "Moving file(s)...", kTellFlash);
  int failures = 0;
  // A failure is counted and the remaining files are still tried, so a paste can end partly done.
  for (const auto& [source, target] : work)
    if (!(clipboardMode == 1 ? EngFileCopyFile(Exact(source).c_str(), Exact(target).c_str(), 1)
                             : MovePath(source, target)))
      ++failures;
  // Emptied even after failures, so a new paste needs a new cut or copy.
  clipboardMode = 0;
  clipboard.clear();
  if (editMode)
    SwitchEditMode();
  pasteDone = 1;
  UpdateFiles();
  if (failures)
    Tell(MWinPopupErrorTitle(), "Some problems occurred during the paste.");
}

// Works in two passes: with yes at 0 it checks the selection and asks, and with yes set it repeats
// the checks and deletes. Both passes read the current selection, so it must last until the answer
// arrives.
void GetFile::DeleteCB(char yes)
{
  if (entries.empty() || editSelection.empty())
    return;
  // The first row decides between the folder and the file branch; a folder is accepted only when
  // it is the sole row.
  const int first = editSelection[0];
  const _GetFileEntry& entry = entries[size_t(first)];
  const std::string path = PathOf(first);
  if (entry.type == GETFILE_UP || path.empty() || !PathExists(path))
  {
    Tell("", "Internal Error (A)");
    return;
  }
  if (entry.type == GETFILE_FOLDER)
  {
    if (editSelection.size() != 1)
    {
      Tell("", "Internal Error (B)");
      return;
    }
    if (!yes)
    {
      AskDelete("DELETE DIRECTORY", "Are you sure you want to delete this directory?\n\nIt must be empty first.");
      return;
    }
    // Only an empty folder goes: rmdir refuses one that holds entries.
    if (EngFileDeleteDirectory(Exact(path).c_str()))
    {
      // The clipboard is dropped after a deletion, since what it lists may have been deleted.
      clipboardMode = 0;
      clipboard.clear();
      UpdateFiles();
      return;
    }
    UpdateFiles();
    Tell("", "Deletion Failed");
    return;
  }
  if (!yes)
  {
    if (editSelection.size() == 1)
      AskDelete("DELETE FILE", "Are you sure you want to delete this file?\n\nThis cannot be undone!");
    else
      AskDelete("DELETE FILES", "Are you sure you want to delete these file?\n\nThis cannot be undone!");
    return;
  }
  int failures = 0;
  for (int r : editSelection)
  {
    if (entries[size_t(r)].type != GETFILE_FILE)
    {
      Tell("", "Internal Error (A)");
      return;
    }
    const std::string file = PathOf(r);
    if (file.empty() || !EngFileDelete(Exact(file).c_str(), 1))
      ++failures;
  }
  clipboardMode = 0;
  clipboard.clear();
  // Waits until the loop is over, because a new listing clears the selection the loop walks
  // through.
  UpdateFiles();
  if (failures)
    Tell("", "Some problems occurred during the deletion");
}

// allowDot lifts the ban on dots inside a name but not at its start: "a.b" passes only with it,
// ".b" fails either way. Slashes are barred in both sets, so a name cannot point into another
// folder.
bool GetFile::IsNameAllowed(const char* name, bool allowDot)
{
  if (!name || !name[0] || name[0] == '.')
    return false;
  return strpbrk(name, allowDot ? "~`'\"{}[]|\\/!@#$%^&*()" : "~`'\"{}[]|\\/.!@#$%^&*()") == nullptr;
}

// An empty name or one with a leading dot fails silently; the other refusals tell the player why.
// The typed name is converted to its disk form before the path is built.
bool GetFile::NewDir(const char* name)
{
  if (!name || !name[0] || name[0] == '.')
    return false;  // ignored
  if (!IsNameAllowed(name))
  {
    Tell("", "Invalid folder name");
    return false;
  }
  std::string path;
  if (!Join(currentDir, DiskNameOf(name), &path))
  {
    Tell("", "Memory error");
    return false;
  }
  if (PathExists(path))
  {
    Tell("", "Folder already exists");
    return false;
  }
  if (!EngFileCreateDirectory(Exact(path).c_str(), 1))
  {
    Tell("", "Creation failed");
    return false;
  }
  UpdateFiles();
  return true;
}

bool GetFile::Rename(const char* name)
{
  if (editSelection.empty())
    return false;
  // Works on the first selected row alone, even when more are selected.
  const int first = editSelection[0];
  const unsigned char type = entries[size_t(first)].type;
  if (!name || !name[0] || name[0] == '.')
    return false;
  // Full stops are allowed here (unlike new folders): the name the popup offers is the entry's own,
  // and a file renamed without its extension would drop out of the chooser's filtered list.
  if (!IsNameAllowed(name, true))
  {
    Tell("", "Invalid name");
    return false;
  }
  if (type != GETFILE_FILE && type != GETFILE_FOLDER)
    return false;
  std::string from = PathOf(first), to;
  if (from.empty() || !Join(currentDir, DiskNameOf(name), &to))
  {
    Tell("", "Memory error");
    return false;
  }
  // An unchanged name ends here too, because the entry itself already occupies the target path.
  if (PathExists(to))
  {
    Tell("", "File already exists");
    return false;
  }
  if (!MovePath(from, to))
  {
    Tell("", "Rename failed");
    return false;
  }
  // The new name may sort to another row, so the list is rebuilt and the old selection goes with
  // it.
  UpdateFiles();
  return true;
}
