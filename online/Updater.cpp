// Updater.cpp - the version check, its windows and the installer download.
//
// Index
//   1. Module state and small helpers
//   2. Request and reply
//   3. Windows and the check
//   4. Download
//   5. Weekly check and internet test
#include "Updater.h"

#include "CurlInterface.h"
#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"
#include "SWin.h"
#include "WebService.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Module state and small helpers
// ================================================================================================
namespace
{
// The one state behind the whole updater. A check builds url, reads reply and splits link from it;
// a download derives fileName from link and leaves its result in message. The window callbacks
// only set flags here, which the code running the window reads afterwards. There is a single
// window, so the checking, offer and progress windows replace one another.
struct UpdaterState
{
  char url[512] = "";
  char reply[2048] = "";
  char link[256] = "";
  char errorText[1024] = "";
  char fileName[256] = "";
  char message[1024] = "";        // the result of the last download, for its message box
  SWin window;
  int textControl = -1;
  char downloadRequest = 0;
  char linkGiven = 0;
  char downloadWindowOpened = 0;  // the progress window exists (its loss stops the download)
  char cancelled = 0;
  UpdaterWindowHook hook = nullptr;
};
// Built on first use, so it is ready whenever the first caller arrives, even during the start-up
// of other static objects.
UpdaterState& State()
{
  static UpdaterState state;
  return state;
}

// UpdaterSetupUrl refuses an id that is not in this list, so a further program has to be added
// here before it can be checked.
constexpr const char* kKnownPrograms[] = {UPDATER_PROGRAM_ID};


const char* Text(const char* token, const char* english)
{
  return EngLanguagesGetStringOrDefault(token, english);
}

// Handles up to 100 rounds of messages and stops early once the window reports anything but 2. The
// limit keeps a steady stream of messages from holding up the caller. Button callbacks can run in
// here, so callers must expect the flags or the window to have changed on return.
void PumpMessages()
{
  UpdaterState& s = State();
  for (int i = 0; i < 100 && s.window.IsCreated(); i++)
  {
    if (s.window.ProcessAnyWindowsMessages() != 2)
      break;
  }
  EngMiscSleep(0.0001);
}

void ClearText()
{
  UpdaterState& s = State();
  if (s.textControl < 0)
    return;
  s.window.SetButtonText(s.textControl, "");
  PumpMessages();
}

// The control holds the text, so it is read back, joined and set again. Without a text control
// this does nothing, which lets the check run unchanged when no window could be opened.
void AppendText(const char* text)
{
  UpdaterState& s = State();
  if (s.textControl < 0 || !text || !text[0])
    return;
  char current[5001] = "";
  s.window.GetButtonText(s.textControl, current, sizeof current);
  std::string joined = std::string(current) + text;
  s.window.SetButtonText(s.textControl, joined.c_str());
  PumpMessages();
}

bool OpenWindow(int width, int height)
{
  UpdaterState& s = State();
  if (s.window.IsCreated())
    s.window.DestroyMainWindow();
  // The control number belonged to the window just destroyed. Until the caller adds a text
  // control, ClearText and AppendText do nothing.
  s.textControl = -1;
  SWinCreateInfo info{};
  info.x = info.y = -1;
  info.width = width;
  info.height = height;
  info.red = info.green = info.blue = 0.94f;
  return s.window.CreateMainWindow(&info);
}

void CloseWindow()
{
  UpdaterState& s = State();
  if (s.window.IsCreated())
    s.window.DestroyMainWindow();
  s.textControl = -1;
}

// Shows a closing text for two seconds (only when someone can see it).
void ShowBriefly(const char* token, const char* english)
{
  UpdaterState& s = State();
  ClearText();
  AppendText(Text(token, english));
  if (s.window.IsCreated())
    EngMiscSleep(2.0);
  CloseWindow();
}
}  // namespace

const char* UpdaterGetUrl() { return State().url; }
const char* UpdaterGetReply() { return State().reply; }
const char* UpdaterGetLink() { return State().link; }
const char* UpdaterGetErrorText() { return State().errorText; }
const char* UpdaterGetFileName() { return State().fileName; }
const char* UpdaterGetMessage() { return State().message; }
void UpdaterSetWindowHook(UpdaterWindowHook hook) { State().hook = hook; }

// ================================================================================================
// 2. Request and reply
// ================================================================================================
bool UpdaterSetupUrl(const char* programId, float version)
{
  UpdaterState& s = State();
  bool known = false;
  // A null programId matches nothing and is refused like an unknown one.
  for (const char* program : kKnownPrograms)
    known = known || (programId && strcmp(programId, program) == 0);
  if (!known)
  {
    DebugError(ENG_FN, "Unknown program name");
    return false;
  }
  int n = snprintf(s.url, sizeof s.url, "%s?platform=%s&program=%s&version=%.3f",
                   WebServiceUrl(WEB_SCRIPT_CHECK_VERSION).c_str(), UPDATER_PLATFORM, programId, double(version));
  // snprintf returns the length the full text needs, so 512 or more means it was cut. The cut
  // address is emptied rather than left for someone to request. The version always has three
  // decimals: 1.5 is sent as 1.500.
  if (n < 0 || size_t(n) >= sizeof s.url)
  {
    DebugError(ENG_FN, "Address too long.");
    s.url[0] = 0;
    return false;
  }
  return true;
}

// Leaves the service's answer in reply, and unless testOnly is set splits it into the link as
// well. The reply is emptied first, so a failed read never shows an earlier answer. errorText is
// written only on failure and keeps its old text after a success.
bool UpdaterReadURL(const char* url, bool testOnly)
{
  UpdaterState& s = State();
  s.reply[0] = 0;
  CurlInterface transfer("Updater");
  if (!url || !url[0] ||
      !transfer.DownloadFromUrl(url, nullptr, sizeof s.reply, 0, UPDATER_REPLY_TIMEOUT_SECONDS, nullptr))
  {
    EngSafeStrcpy(s.errorText, "Could not read result from the URL", unsigned(sizeof s.errorText));
    return false;
  }
  unsigned size = transfer.GetDownloadedDataSize();
  if (size)
  {
    // Leaves room for the terminator: 100 bytes end with the zero at index 100, while 2048 bytes
    // or more are cut to 2047 with the zero at index 2047.
    memcpy(s.reply, transfer.GetDownloadedData(), size < sizeof s.reply ? size : sizeof s.reply - 1);
    s.reply[size < sizeof s.reply ? size : sizeof s.reply - 1] = 0;
  }
  // The internet test only asks whether the address answered, so even an empty reply passes and
  // link stays untouched.
  if (testOnly)
    return true;
  if (!UpdaterSplitReply(s.reply, s.link, unsigned(sizeof s.link)))
  {
    DebugError(ENG_FN, "Got result <%s>", s.reply);
    EngSafeStrcpy(s.errorText, "Error returned from the URL", unsigned(sizeof s.errorText));
    return false;
  }
  return true;
}

// ================================================================================================
// 3. Windows and the check
// ================================================================================================
void UpdaterCloseCB(SWin* window, void*)
{
  if (window)
    window->QuitWindowLoop();
}

// Sets the flag before ending the loop; UpdaterCheckForNewVersion reads it once the window is
// closed. UpdaterCloseCB leaves it at 0, which means no download.
void UpdaterDownloadCB(SWin* window, void*)
{
  State().downloadRequest = 1;
  if (window)
    window->QuitWindowLoop();
}

void UpdaterCancelDownloadCB(SWin* window, void*)
{
  DebugInfo("Download cancelled.");
  State().cancelled = 1;
  if (window)
    window->QuitWindowLoop();
}

// Runs the whole check and blocks until the player has chosen. True means a new version was
// downloaded and put in place; no new version, a failed check, a declined offer and a failed
// download all give false.
bool UpdaterCheckForNewVersion(const char* programId, float version)
{
  UpdaterState& s = State();
  s.downloadRequest = 0;
  // Emptied so that the link of an earlier check cannot be used if this one fails.
  s.link[0] = 0;
  if (OpenWindow(400, 90))
  {
    s.textControl = s.window.AddButtonToWindow(SWIN_BUTTON_TEXT, 0, 22, 400, 20, "Updating");
    s.window.SetButtonTextAlign(s.textControl, SWIN_ALIGN_CENTRE);
  }
  ClearText();
  AppendText(Text("Updater_CheckingForUpdates", "Checking for updates ..."));
  if (!UpdaterSetupUrl(programId, version) || !UpdaterReadURL(s.url, false))
  {
    ShowBriefly("Updater_CheckFailed", "Check Failed.");
    return false;
  }
  // The service's wording decides: without this exact phrase in the reply the program counts as up
  // to date. Changing the text on the service breaks the check.
  if (!strstr(s.reply, "is out of date."))
  {
    ShowBriefly("Updater_NoNewVersionExists", "No new version exists at this time.");
    return false;
  }
  // Out of date: the service's words, and the choice.
  if (OpenWindow(640, 420))
  {
    s.window.AddButtonToWindow(SWIN_BUTTON_EDIT, 20, 20, 600, 320, s.reply);
    s.window.AddPushButton(480, 360, 140, 20, Text("Updater_Close", "Close"), UpdaterCloseCB);
    s.window.AddPushButton(20, 360, 140, 20, Text("Updater_Download", "Download"), UpdaterDownloadCB);
    while (s.window.IsCreated())
    {
      // Called on every pass before the messages are handled, so a hook can operate the window in
      // place of a player.
      if (s.hook)
        s.hook(&s.window);
      // 0 ends the loop, 1 waits a millisecond so that an idle window does not use up the
      // processor, and any other result goes straight round again.
      int r = s.window.ProcessAnyWindowsMessages();
      if (r == 0)
        break;
      if (r == 1)
        EngMiscSleep(0.001);
    }
  }
  else
    DebugError(ENG_FN, "No window to offer the download in.");
  CloseWindow();
  if (!s.downloadRequest)
    return false;
  s.downloadRequest = 0;
  // Null makes the download use the link that the reply has just supplied.
  return UpdaterStartDownload(nullptr);
}

// ================================================================================================
// 4. Download
// ================================================================================================
namespace
{
// Called by the transfer as data arrives; 1 asks it to stop and 0 lets it go on. The download
// stops after a cancel or when the progress window has gone. If that window never opened,
// downloadWindowOpened is 0 and the download carries on without one.
int DownloadProgress(double total, double received)
{
  UpdaterState& s = State();
  if (s.hook)
    s.hook(s.window.IsCreated() ? &s.window : nullptr);
  if (s.cancelled)
    return 1;
  if (s.downloadWindowOpened && (!s.window.IsCreated() || s.textControl < 0))
    return 1;
  // An unknown total shows as 0 instead of dividing by zero. Rounded to one decimal: 2 of 3 bytes
  // is 66.67, times ten and rounded 667, shown as 66.7.
  double percent = total > 0 ? received * 100.0 / total : 0;
  percent = std::round(percent * 10) / 10;
  char text[400];
  if (s.fileName[0])
    snprintf(text, sizeof text, "Downloading %s (%.1f%%) ...", s.fileName, percent);
  else
    snprintf(text, sizeof text, "Downloading (%.1f%%) ...", percent);
  if (s.textControl >= 0)
  {
    s.window.SetButtonText(s.textControl, text);
    PumpMessages();
    // Updating the text also handled messages, which may have closed the window, so it is checked
    // again before it is used.
    if (!s.window.IsCreated() || s.window.ProcessAnyWindowsMessages() == 0)
      return 1;
  }
  return 0;
}
}  // namespace

// Downloads into "Download.part" in the preferences folder and moves the file to the desktop only
// after it passes the checks, so a broken transfer never appears there under the real name.
// UpdaterStartDownload must have set link and fileName first.
bool UpdaterDoDownload()
{
  UpdaterState& s = State();
  size_t linkLength = strlen(s.link);
  if (linkLength == 0 || linkLength >= 256)
    return false;
  std::string part = PrefFolderGetMainFolderWithFileAppended("Download.part");
  if (part.empty())
  {
    DebugError(ENG_FN, "No part filename.");
    return false;
  }
  // Removes what an interrupted download may have left behind, so the new file starts empty.
  EngFileDeleteIfExists(part.c_str(), 0);
  EngFile file;
  if (!file.CreateForWriting(part.c_str(), 0))
  {
    DebugError(ENG_FN, "Could not create file for downloading <%s>", part.c_str());
    return false;
  }
  s.cancelled = 0;
  s.message[0] = 0;
  int result = UpdaterTransfer_PC(s.link, &file, DownloadProgress);
  // Closed before the size is read and the file is moved or deleted, so that nothing is still
  // waiting to be written.
  file.Close();
  if (result != 0)
  {
    EngFileDeleteIfExists(part.c_str(), 0);
    return false;
  }
  // Without a name the target below would be the folder itself.
  if (!s.fileName[0])
  {
    EngFileDeleteIfExists(part.c_str(), 0);
    DebugError(ENG_FN, "Internal Error 1 <%s>", s.link);
    return false;
  }
  if (!EngFileExists(part.c_str(), 0))
  {
    DebugError(ENG_FN, "Part file does not exist: %s", part.c_str());
    return false;
  }
  if (EngFileGetFileSize(part.c_str(), 0) < UPDATER_MIN_FILE_SIZE)
  {
    DebugError(ENG_FN, "Part file is too small: %s", part.c_str());
    EngFileDeleteIfExists(part.c_str(), 0);
    return false;
  }
  std::string folder = PrefFolderGetDesktopFolder();
  std::string target = folder + "/" + s.fileName;
  // An existing file of that name is kept. With "Game.zip" already there, the new one becomes
  // "Latest_Game.zip", replacing an earlier "Latest_Game.zip".
  if (EngFileExists(target.c_str(), 0))
  {
    target = folder + "/Latest_" + s.fileName;
    EngFileDeleteIfExists(target.c_str(), 0);
  }
  if (!EngFileMoveFile(part.c_str(), target.c_str()))
  {
    EngFileDeleteIfExists(part.c_str(), 0);
    DebugError(ENG_FN, "There was a problem moving the file to the folder <%s> ( <%s> -> <%s> )", folder.c_str(),
               part.c_str(), target.c_str());
    return false;
  }
  // The target was joined with a '/', so strrchr always finds one and the name starts just after
  // it.
  const char* placed = strrchr(target.c_str(), '/') + 1;
  // A link given by the caller may be any file, so the advice about removing older versions is
  // kept for program updates.
  if (s.linkGiven)
    snprintf(s.message, sizeof s.message, "The file \"%.63s\" has been downloaded to %s.", placed, folder.c_str());
  else
    snprintf(s.message, sizeof s.message,
             "The file \"%.63s\" has been placed in %s.\n\nPlease remove any older versions of the program, "
             "then install it as you did the previous version.",
             placed, folder.c_str());
  return true;
}

// With a link, downloads that; with null, uses the one left in the state by the last check. Blocks
// until the transfer ends and a message box has told the player the result.
bool UpdaterStartDownload(const char* link)
{
  UpdaterState& s = State();
  if (link)
  {
    EngSafeStrcpy(s.link, link, unsigned(sizeof s.link));
    s.linkGiven = 1;
  }
  else
    s.linkGiven = 0;
  // The name is derived before the window opens, because the progress text and the target path
  // both use it.
  UpdaterSafeFileName(s.link, s.fileName, sizeof s.fileName);
  if (!s.fileName[0])
  {
    DebugError(ENG_FN, "Invalid link name");
    EngMiscShowMessageBox_PC(3, nullptr, "Internal Error 3.");
    return false;
  }
  s.downloadWindowOpened = 0;
  if (OpenWindow(450, 90))
  {
    s.textControl = s.window.AddButtonToWindow(SWIN_BUTTON_TEXT, 10, 22, 330, 20, "Downloading...");
    s.window.AddPushButton(360, 20, 80, 20, Text("Updater_Cancel", "Cancel"), UpdaterCancelDownloadCB);
    s.downloadWindowOpened = 1;
    PumpMessages();
  }
  bool ok = UpdaterDoDownload();
  CloseWindow();
  s.downloadWindowOpened = 0;
  if (ok)
    EngMiscShowMessageBox_PC(0, "Download Complete", s.message);
  else
    EngMiscShowMessageBox_PC(3, nullptr, "The download was not completed.");
  return ok;
}

// ================================================================================================
// 5. Weekly check and internet test
// ================================================================================================
void UpdaterStepBackDays(_EngMiscDate* date, int days)
{
  if (!date || !EngMiscIsDateValid(date, 1))
    return;
  for (int i = 0; i < days; i++)
  {
    if (date->day > 1)
    {
      date->day--;
      continue;
    }
    if (date->month > 1)
      date->month--;
    else
    {
      date->month = 12;
      date->year--;
    }
    // The month has already been stepped back, so this is the last day of the earlier month: from
    // 1 January the date becomes 31 December of the year before.
    date->day = char(EngMiscGetNumberOfDaysInMonth(date->month, unsigned(date->year)));
  }
}

// The caller owns lastCheck and has to keep it between runs. Today is stored before the check
// starts, so a failed check also waits a week before the next try.
bool UpdaterWeeklyCheck(_EngMiscDate* lastCheck, const char* programId, float version)
{
  if (!lastCheck)
    return false;
  _EngMiscDate today, weekAgo;
  EngMiscGetTodaysDate(&today);
  weekAgo = today;
  UpdaterStepBackDays(&weekAgo, 7);
  // With today the 15th, weekAgo is the 8th: a last check on the 9th is too recent and nothing
  // happens.
  if (EngMiscIsDateAfterDate(lastCheck, &weekAgo))
    return false;
  *lastCheck = today;
  return UpdaterCheckForNewVersion(programId, version);
}

bool UpdaterInternetTest(char* out, int size)
{
  UpdaterState& s = State();
  std::string url = WebServiceUrl(WEB_SCRIPT_CHECK_VERSION);
  if (UpdaterReadURL(url.c_str(), true))
  {
    // The success text is written only when out has more than 32 bytes; a smaller buffer is left
    // untouched, so callers should rely on the return value.
    if (out && size > 32)
      EngSafeStrcpy(out, "Internet Test Ok", unsigned(size));
    return true;
  }
  if (out && size > 1)
    EngSafeStrcpy(out, s.errorText, unsigned(size));
  return false;
}
