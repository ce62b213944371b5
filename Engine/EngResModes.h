// EngResModes.h - the display's full-screen modes (with their anti-aliasing choices), the windowed
// entry (the desktop's mode), and the search for the mode closest to a wanted one.
#pragma once

struct _EngResModeAA
{
  int type;     // 0 none, 1 non-maskable, 2..16 samples
  int quality;  // from 0
};

struct _EngResMode
{
  int width, height;
  int bitsPerPixel;  // 32, 24 or 16
  int format;        // the platform's pixel format of the mode
  int numAA;         // 1..20
  _EngResModeAA aa[20];
};

// Where the modes come from; tests give a fixed list. A source fills at most max modes (width, height,
// bits, format) and returns their count, and names the desktop's mode.
struct EngResModeSource
{
  int (*listModes)(_EngResMode* out, int max);
  bool (*desktopMode)(_EngResMode* out);
  // Multisample counts (2..16) the display can do, in increasing order; returns their count.
  int (*sampleCounts)(int* out, int max);
};
void EngResModesSetSource(const EngResModeSource* source);  // null: the real display

class EngResModes
{
public:
  EngResModes();
  ~EngResModes();

  char IsSetup();
  int GetNumModes();
  const _EngResMode* GetMode(int n);
  const _EngResMode* GetWindowedMode();
  char* GetFullScreenResModeEntryAsString(int n);
  int GetNumAAEntriesForFullscreenMode(int n);
  int GetNumAAEntriesForWindowedMode();
  int GetNumAAEntriesForMode(const _EngResMode* mode);
  const char* GetAAEntryForFullscreenModeAsString(int mode, int aa);
  const char* GetAAEntryForWindowedModeAsString(int aa);
  const char* GetAAEntryForModeAsString(const _EngResMode* mode, int aa);
  int GetFullscreenModeNumberFromSettings(int width, int height, int bits);
  int GetFullScreenModeNumberForCurrentFullscreenMode();
  char GetClosestFullScreenModeToMode(int* width, int* height, int* bits, int* fourth);
  char GetWindowedModeDetails(int* width, int* height, int* bits, int* fourth);

private:
  bool GetModesAvailable();
  void FreeLists();
  void AddAAEntries(_EngResMode* mode);
  bool KnownMode(const _EngResMode* mode) const;

  char setup = 0;
  _EngResMode* modes = nullptr;
  int numModes = 0;
  _EngResMode* windowed = nullptr;
  char text[128] = "";
};

// Layout variant: 0 Normal on a desktop; a requested number of 0 or more is returned unchanged.
int EngLayoutGetLayoutNum(int requested = -1);
bool EngLayoutIsMobileLayout(int requested = -1);
