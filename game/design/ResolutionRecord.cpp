// ResolutionRecord.cpp - the process's record of the start-up settings and the hand-over of its writing.
#include "ResolutionRecord.h"

#include "EngDebug.h"

namespace
{
void (*g_writer)() = nullptr;
void (*g_updater)() = nullptr;
}  // namespace

ResolutionSettings* ResolutionGetSettings()
{
  static ResolutionSettings record{};
  return &record;
}

void ResolutionRecordSetWriter(void (*writer)()) { g_writer = writer; }
void ResolutionRecordSetUpdater(void (*updater)()) { g_updater = updater; }

void ResolutionSaveSettings()
{
  if (!g_writer)
  {
    DebugError(ENG_FN, "Module not setup");
    return;
  }
  g_writer();
}

void ResolutionUpdateSettingsFromCurrent()
{
  if (!g_updater)
  {
    DebugError(ENG_FN, "Module not setup");
    return;
  }
  g_updater();
}
