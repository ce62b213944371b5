// StartupDialogView.h - showing the start-up settings dialog: the native GTK 3 dialog on a desktop, or
// the automatic answer of scripted runs.
//
// The automatic answer is PLAY with the stored settings (switched to a window when full screen has no
// display mode to offer). It is taken when the environment variable ZORVIK_STARTUP_DIALOG is "auto", in
// the Publish_Test mode, without a display, and when GTK cannot start; each case is logged.
#pragma once

#include <string>

class StartupDialogModel;

constexpr const char* STARTUP_DIALOG_ENV = "ZORVIK_STARTUP_DIALOG";
// Data pictures of the dialog (made by the data generator).
constexpr const char* STARTUP_BANNER_FILE = "Data/Common/Startup/Banner.png";
// "%s" is the flag's language ("English", ...).
constexpr const char* STARTUP_FLAG_FILE = "Data/Common/Startup/Flag_%s.png";

// 1 PLAY (the choices are stored), -1 closed by the player.
int StartupDialogRun(StartupDialogModel* model);
// The automatic answer alone.
int StartupDialogRunAutomatic(StartupDialogModel* model);
// True when nobody is there to answer the dialog (ZORVIK_STARTUP_DIALOG=auto, the Publish_Test mode, no
// display): the other questions of start-up (the internet test, the update offer) are not asked either.
bool StartupDialogIsUnattended();
// The GTK dialog alone: 1 PLAY, -1 closed (close box or Escape), 0 when GTK cannot start.
int StartupDialogRunGtk(StartupDialogModel* model);

// ---- Tests: driving the GTK dialog while it is shown ---------------------------------------------
// Called once per dialog from the dialog's own loop, as soon as it is on screen (null: none).
void StartupDialogSetShownHook(void (*hook)(void* data), void* data);
// A click of a button, radio button or flag; false when the control is absent or cannot be clicked.
bool StartupDialogViewPress(int control);
// Chooses an item of a list; false when the control is no list or the item does not exist.
bool StartupDialogViewChoose(int control, int item);
// The window's close box.
bool StartupDialogViewClose();
// A press of the Escape key in the dialog.
bool StartupDialogViewEscape();
// What a control shows: false when the dialog has no such control. text: its label (UTF-8), or a list's
// chosen item; items: a list's item count (0 for other controls).
bool StartupDialogViewGet(int control, bool* visible, bool* sensitive, std::string* text, int* items);
// Saves the dialog as it is drawn now as a PNG file.
bool StartupDialogViewSaveScreenshot(const char* path);
