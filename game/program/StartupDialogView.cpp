// StartupDialogView.cpp - choosing how the start-up settings dialog is shown, and the automatic answer.
#include "StartupDialogView.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngPlatform.h"
#include "StartupDialog.h"

#include <cstdlib>
#include <cstring>

int StartupDialogRunAutomatic(StartupDialogModel* model)
{
  // Full screen without a mode to offer leaves PLAY disabled: a window is what the player could choose.
  if (!model->State().playEnabled)
  {
    DebugInfo("Start-up settings: no full-screen mode, using a window");
    model->Clicked(STARTUP_WINDOWED);
  }
  return model->Clicked(STARTUP_PLAY) == 1 ? 1 : -1;
}

bool StartupDialogIsUnattended()
{
  const char* mode = getenv(STARTUP_DIALOG_ENV);
  return (mode && strcmp(mode, "auto") == 0) || EngMainIsPublishTest() || !EngPlatformHaveDisplay();
}

int StartupDialogRun(StartupDialogModel* model)
{
  const char* mode = getenv(STARTUP_DIALOG_ENV);
  if (mode && strcmp(mode, "auto") == 0)
  {
    DebugInfo("Start-up settings: answered automatically (%s=auto)", STARTUP_DIALOG_ENV);
    return StartupDialogRunAutomatic(model);
  }
  if (EngMainIsPublishTest())
  {
    DebugInfo("Start-up settings: answered automatically in the test mode");
    return StartupDialogRunAutomatic(model);
  }
  if (!EngPlatformHaveDisplay())
  {
    DebugInfo("Start-up settings: no display, going on with the stored settings");
    return StartupDialogRunAutomatic(model);
  }
  int result = StartupDialogRunGtk(model);
  if (result == 0)
  {
    DebugInfo("Start-up settings: the dialog cannot be shown, going on with the stored settings");
    return StartupDialogRunAutomatic(model);
  }
  return result;
}
