// StartupDialog.h - what the start-up settings dialog shows and does, without a toolkit.
//
// The model holds the settings record, the module's set-up values and the display's mode list (none
// when the display gave none). Fill() builds the state every control shows (items, selection, enabled);
// a view (GTK, or the automatic one of scripted runs) shows that state and reports the player's
// actions through Clicked and Selected, then shows the state again. Texts come from the current
// language when it has the token, else the dialog's own English text.
#pragma once

#include <string>
#include <vector>

struct ResolutionSettings;
struct ResolutionSetupValues;
struct _EngResMode;
class EngResModes;

// Control identifiers (the dialog's resource numbers).
enum StartupControl
{
  STARTUP_PLAY = 1000,
  STARTUP_FULL_SCREEN = 1001,
  STARTUP_WINDOWED = 1002,
  STARTUP_MODES = 1003,
  STARTUP_ANTI_ALIASING = 1006,
  STARTUP_VERTICAL_SYNC = 1007,
  STARTUP_VIDEO_GROUP = 1010,
  STARTUP_DISPLAY_MODE_TEXT = 1011,
  STARTUP_MODES_LABEL = 1012,
  STARTUP_OTHER_GROUP = 1014,
  STARTUP_ANTI_ALIASING_LABEL = 1016,
  STARTUP_VERTICAL_SYNC_LABEL = 1017,
  STARTUP_ANTI_ALIASING_HELP = 1018,
  STARTUP_VERTICAL_SYNC_HELP = 1019,
  STARTUP_VERSION = 1026,
  STARTUP_MOUSE_SYNC = 1028,
  STARTUP_CURSOR_TYPE = 1029,
  STARTUP_MOUSE_SYNC_HELP = 1030,
  STARTUP_CURSOR_TYPE_HELP = 1032,
  STARTUP_SOUND = 1033,
  STARTUP_TABLE_TEXTURES = 1034,
  STARTUP_CHECK_VERSION = 1038,
  STARTUP_ROOM_TEXTURES = 1040,
  STARTUP_SOUND_LABEL = 1044,
  STARTUP_TABLE_TEXTURES_LABEL = 1045,
  STARTUP_MOUSE_SYNC_LABEL = 1046,
  STARTUP_HOME_PAGE = 1047,
  STARTUP_CURSOR_TYPE_LABEL = 1048,
  STARTUP_ROOM_TEXTURES_LABEL = 1052,
  STARTUP_NOTE = 1054,
  STARTUP_FORUMS = 1055,
  STARTUP_BANNER = 40038,
  STARTUP_FLAG_FIRST = 40040,  // 40040..40044: English, French, German, Italian, Spanish
  STARTUP_FLAG_LAST = 40044,
};

// One drop-down list as the dialog shows it.
struct StartupBox
{
  std::vector<std::string> items;
  int selected = -1;  // -1: nothing selected
  bool enabled = true;
  bool shown = true;  // boxes the module's set-up leaves out are not shown
};

struct StartupDialogState
{
  bool windowed = false;
  bool playEnabled = true;
  StartupBox modes, antiAliasing, verticalSync, mouseSync, cursorType, sound, tableTextures, roomTextures;
};

class StartupDialogModel
{
public:
  // record and setup must outlive the model; modes may be null (no list).
  StartupDialogModel(ResolutionSettings* record, const ResolutionSetupValues* setup, EngResModes* modes);

  // Builds the state from the record (the dialog's start and every refill).
  void Fill();
  const StartupDialogState& State() const { return state; }
  // The box of a list control; null for any other control.
  StartupBox* Box(int control);

  // A button or radio button was pressed. 1 for PLAY (the dialog's choices are stored; the dialog ends
  // with 1), else 0. Help buttons do nothing here (the view shows HelpFor).
  int Clicked(int control);
  // The player chose item of a list control; the state is refilled where the dialog refills.
  void Selected(int control, int item);
  // Stores the shown choices into the record, applies them and writes the file.
  void Store();

  // The mode the dialog has selected: the list's windowed entry, a full-screen entry, or null.
  const _EngResMode* SelectedMode() const { return selectedMode; }
  bool SelectedModeIsWindowed() const;

  // The text a control shows (empty for controls without one).
  static std::string Text(int control);
  // The title and message of a help button (either may be null); false for other controls.
  static bool HelpFor(int control, std::string* title, std::string* message);
  // "Version 3.00" in the current language.
  std::string VersionText() const;
  // The language a flag selects ("English", ...); null for other controls.
  static const char* FlagLanguage(int control);
  // The web page a button opens (1 home page, 2 forums); 0 for other controls.
  static int WebPageType(int control);

private:
  void FillTextureBox(StartupBox* box, bool shown, int levelCount, int stored);
  void FillModes();
  void FillAntiAliasing();
  bool SelectLanguage(const char* name);

  ResolutionSettings* record;
  const ResolutionSetupValues* setup;
  EngResModes* modes;
  const _EngResMode* selectedMode = nullptr;
  int selectedModeIndex = -1;  // the full-screen entry's index, -1 for the windowed entry or none
  StartupDialogState state;
};
