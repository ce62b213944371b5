// LogScreen.cpp - loading the log's lines for the log screen and making the text it copies.
#include "LogScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngText.h"
#include "EngWindow.h"

namespace
{
// Calls take(line) for every non-empty line of the open file, with the line breaks removed. A line
// longer than one read continues in the next read, as the reader always did.
template <typename Take>
void ForEachLine(EngFile& file, Take take)
{
  char buf[512];
  while (file.ReadLine(buf, sizeof buf))
  {
    // The breaks go before the test for an empty line, so a line holding just a line break is
    // skipped as well.
    EngMiscRemoveTrailingNewLines(buf);
    if (buf[0])
      take(buf);
  }
}
}  // namespace

// Reads the file twice: the first pass counts the non-empty lines, the second keeps the last
// LOG_SCREEN_MAX_LINES of them. If the limit were 100 and the file had 130 lines, skip would be 30
// and the list would hold the truncation note and 100 lines.
void LogScreenLines::Load(const char* path)
{
  lines.clear();
  // A missing path or file is not reported: the list stays empty and the panel shows its "no
  // entries" row.
  if (!path || !path[0] || !EngFilePathExists(path))
    return;
  EngFile file;
  if (!file.OpenForReading(path, 1))
  {
    DebugError("LogCC::LoadLogs", "Could not load logfile.");
    // When the file exists but can't be opened, the messages held in memory stand in for it.
    const int n = DebugGetNumMessages();
    for (int i = 0; i < n; i++)
    {
      const char* text = DebugGetMessageText(i);
      if (text && text[0])
        lines.push_back(text);
    }
    return;
  }
  long count = 0;
  ForEachLine(file, [&](const char*) { count++; });
  // The counting pass ended at the end of the file; without the rewind the second pass would read
  // nothing.
  file.Rewind();
  long skip = count > LOG_SCREEN_MAX_LINES ? count - LOG_SCREEN_MAX_LINES : 0;
  if (skip > 0)
    lines.push_back("(Entries Truncated)");
  // The extra one is room for the truncation note.
  lines.reserve(size_t(std::min<long>(count, LOG_SCREEN_MAX_LINES)) + 1);
  ForEachLine(file, [&](const char* line) {
    if (skip > 0)
    {
      skip--;
      return;
    }
    std::string text(line);
    // The change is made in the stored line, so copied text has '>' there too.
    std::replace(text.begin(), text.end(), '|', '>');
    lines.push_back(std::move(text));
  });
}

// Any index outside the list gives an empty string. The pointer belongs to the stored line and
// lasts only until the list is next loaded or cleared.
const char* LogScreenLines::GetLine(int index) const
{
  return index >= 0 && index < int(lines.size()) ? lines[size_t(index)].c_str() : "";
}

// Null indices means every line; otherwise the chosen lines follow in the order given and indices
// out of range are skipped. An empty result means there was nothing to copy.
std::string LogScreenLines::MakeCopyText(const std::vector<int>* indices, const char* title, float version) const
{
  if (lines.empty() || (indices && indices->empty()))
  {
    DebugErrorCode("LogCC::DoCopy", IERR);
    return std::string();
  }
  _EngMiscDate today{};
  int hour = 0, minute = 0, second = 0;
  EngMiscGetTodaysDate(&today);
  EngMiscGetTimeOfDay(&hour, &minute, &second);
  char header[129];
  // snprintf cuts a header that would pass 128 characters. Day and hour are unpadded, month and
  // minute have two digits: hour 9, minute 4 prints as 9:04.
  std::snprintf(header, sizeof header, "%s for %s version %.3f [%s, %d/%02d/%04d %d:%02d]\n\n",
                indices ? "Selected log entries" : "Log entries", title ? title : "", double(version), EngUtilsGetPlatformName(),
                today.day, today.month, today.year, hour, minute);
  std::string text(header);
  if (indices)
  {
    for (int i : *indices)
      if (i >= 0 && i < int(lines.size()))
        text.append(lines[size_t(i)]).push_back('\n');
  }
  else
    for (const auto& line : lines)
      text.append(line).push_back('\n');
  return text;
}

// ================================================================================================
// The log screen
// ================================================================================================
#include "CommonCC.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngClipboard.h"
#include "ProgramIdentity.h"
#include "MWin.h"
#include "MenuScreens.h"

namespace
{
const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringOrDefault(token, fallback); }
}  // namespace

// The user pointer is the screen that StartingCB registered. An empty log still has one panel row,
// and entry 0 fills it with the "no entries" text.
const char* LogCC::PanelStringsCB(int entry, MWinButton*, void* user)
{
  const LogCC* self = static_cast<const LogCC*>(user);
  if (!self || self->GetNumLines() == 0)
    return entry == 0 ? Text("Logs_NoEntries", "No log entries.") : "";
  return self->GetLine(entry);
}

void LogCC::GoBackCB(void* self)
{
  LogCC* log = static_cast<LogCC*>(self);
  log->RemoveLogEntries();
  if (log->screens)
    static_cast<MenuScreens*>(log->screens)->GoBack();
}

void LogCC::LoadLogs() { lines.Load(DebugGetLogFilename()); }

// Runs when the screen starts and again from ClearLogs. The lines are loaded before the panel is
// set up, because the row count comes from them.
void LogCC::StartingCB(void*)
{
  CommonCC* frame = static_cast<MenuScreens*>(screens)->GetCommonCC();
  frame->SetupMenuButtonsAndTitle(Text("Logs_Title", "Log Entries"), 0, 0);
  frame->AddBackButton(Text("Common_ButtonGoBack", "Back"), &LogCC::GoBackCB, this);
  LoadLogs();
  if (MWinButton* panel = Get(LogW::Log))
  {
    panel->SetColourMultiplier(1, 1, 1, 0.6f);
    panel->PanelSetMultiSelection(1, 1);
    panel->PanelAllowNoSelection();
    const int rows = GetNumLines() > 0 ? GetNumLines() : 1;
    panel->PanelSetStringsCallback(rows, -1, &LogCC::PanelStringsCB, this);
    // Scrolls to and selects the last row, so the end of the log shows first: 40 lines give row
    // 39, an empty log gives row 0.
    panel->PanelSetPos(rows - 1, 0, 0);
    panel->PanelSetSelected(rows - 1, 0);
  }
}

void LogCC::DoCopy(bool selectedOnly)
{
  MWin* mwin = screens ? screens->GetMWin() : nullptr;
  std::vector<int> chosen;
  if (selectedOnly)
    if (MWinButton* panel = Get(LogW::Log))
      for (int n = 0; n < panel->PanelGetNumSelected(); n++)
        chosen.push_back(panel->PanelGetNthSelected(n));
  const std::string text = lines.MakeCopyText(selectedOnly ? &chosen : nullptr, MainGetTitle(), MainGetVersion());
  // MakeCopyText has already logged the error, so nothing is shown to the player here.
  if (text.empty())
    return;
  if (VariousCopyClipboardFromString(text.c_str()))
  {
    if (mwin)
      mwin->PopupMessageNoTitle(Text("Logs_CopyDone", "Copy successful.\n\nYou can now use an external app's \"Paste\" command\n"
                                                      "to paste the log entries into an e-mail or forum posting."));
  }
  else if (mwin)
    mwin->PopupError(Text("Logs_CopyFailed", "A problem occurred copying the log to the clipboard."));
}

void LogCC::ClearLogs()
{
  if (MWinButton* panel = Get(LogW::Log))
    panel->PanelClear();
  lines.Clear();
  DebugClearLog();
  // Written after the log is cleared, so that the clearing doesn't remove this message too.
  // StartingCB then reloads whatever the log now holds and sets the panel up again.
  DebugInfoFn("LogCC::ClearLogs", "Cleared logs.");
  StartingCB(nullptr);
}

char LogCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  MWin* mwin = button ? button->GetMWin() : nullptr;
  if (button == Get(LogW::Log))
    return 1;
  if (button == Get(LogW::CopySel))
  {
    MWinButton* panel = Get(LogW::Log);
    // The line count is tested before the selection, because on an empty log StartingCB selects
    // the "no entries" row, which could otherwise pass as a chosen line.
    if (GetNumLines() == 0)
      mwin->PopupMessageNoTitle(Text("Logs_NothingToCopy", "There are no log entries to copy."));
    else if (!panel || panel->PanelGetNumSelected() == 0)
      mwin->PopupMessageNoTitle(Text("Logs_NoneSelected", "You have not selected any lines."));
    else
      DoCopy(true);
    return 1;
  }
  if (button == Get(LogW::CopyAll))
  {
    if (GetNumLines() == 0)
      mwin->PopupMessageNoTitle(Text("Logs_NothingToCopy", "There are no log entries to copy."));
    else
      DoCopy(false);
    return 1;
  }
  if (button == Get(LogW::Help))
  {
    mwin->PopupMessageNoTitle(Text("Logs_Help", "Use the copy buttons to copy the log entries to the system clipboard."
                                                "\n\nYou can then use an external app's \"Paste\" command\nto paste the "
                                                "entries into an e-mail or forum posting."));
    return 1;
  }
  if (button == Get(LogW::Clear))
  {
    ClearLogs();
    return 1;
  }
  // Any other button, such as Back, which StartingCB added to the frame, is left to the frame's
  // own handler.
  return static_cast<MenuScreens*>(screens)->GetCommonCC()->ButtonsCallback(button, info);
}
