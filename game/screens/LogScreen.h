// LogScreen.h - what the log screen shows and copies: the lines of the program's log file (the last
// 20000, after a truncation line), and the text put on the clipboard for "Copy all" or the selection.
#pragma once

#include <string>
#include <vector>

constexpr int LOG_SCREEN_MAX_LINES = 20000;

class LogScreenLines
{
public:
  // Reads path line by line (at most 511 characters a read), without line breaks or empty lines, with
  // '|' shown as '>'. Over 20000 lines, the first are dropped and "(Entries Truncated)" leads. A missing
  // file gives no lines; a file that cannot be opened gives the messages the log holds in memory.
  void Load(const char* path);
  void Clear() { lines.clear(); }
  int GetNumLines() const { return int(lines.size()); }
  // An empty text for a missing line.
  const char* GetLine(int index) const;

  // The clipboard text: the header, then each chosen line and a line feed. indices: the lines in panel
  // order (null: all). Empty when there is nothing to copy ("Internal error.").
  std::string MakeCopyText(const std::vector<int>* indices, const char* title, float version) const;

private:
  std::vector<std::string> lines;
};

#include "LogCollectionController.h"

// The log screen 'mLOG': the log's lines in a panel (several may be selected), copied to the system
// clipboard with a header, and the log cleared.
class LogCC : public LogCollectionController
{
public:
  explicit LogCC(MWinScreens* screens) : LogCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  void LoadLogs();
  // Copies the selected lines (or all) to the clipboard; the popups tell how it went.
  void DoCopy(bool selectedOnly);
  void ClearLogs();
  void RemoveLogEntries() { lines.Clear(); }
  int GetNumLines() const { return lines.GetNumLines(); }
  const char* GetLine(int index) const { return lines.GetLine(index); }

private:
  static void GoBackCB(void* self);
  static const char* PanelStringsCB(int entry, MWinButton* button, void* user);
  LogScreenLines lines;
};
