// EngResModes.cpp - display modes and anti-aliasing choices.
#include "EngResModes.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kMaxModes = 512;
// Equals the length of _EngResMode::aa, which AddAAEntries fills up to this limit; raising it
// alone would allow writes past the array.
constexpr int kMaxAA = 20;
// Shared by all AAText calls, so a returned text lasts only until the next entry is formatted; a
// caller that needs two at once must copy the first.
char g_aaText[64];

}  // namespace
int RealListModes(_EngResMode* out, int max);
bool RealDesktopMode(_EngResMode* out);
int RealSampleCounts(int* out, int max);
namespace
{
const EngResModeSource kRealSource = {RealListModes, RealDesktopMode, RealSampleCounts};
const EngResModeSource* g_source = &kRealSource;

// Chooses the wording by type: {0, 0} gives "Off", {1, 2} gives "Level 3", {4, 0} gives "4x4" and
// {4, 1} gives "4x4 Level 2". Quality is stored from 0 but shown from 1.
const char* AAText(const _EngResModeAA* e)
{
  if (!e)
    return "(error)";
  if (e->type == 0)
    snprintf(g_aaText, sizeof(g_aaText), "Off");
  else if (e->type == 1)
    snprintf(g_aaText, sizeof(g_aaText), "Level %d", e->quality + 1);
  else if (e->type >= 2 && e->type <= 16)
  {
    if (e->quality == 0)
      snprintf(g_aaText, sizeof(g_aaText), "%dx%d", e->type, e->type);
    else
      snprintf(g_aaText, sizeof(g_aaText), "%dx%d Level %d", e->type, e->type, e->quality + 1);
  }
  else
    snprintf(g_aaText, sizeof(g_aaText), "?");
  return g_aaText;
}
}  // namespace

// Keeps the pointer, not a copy, so the source must outlive its use. Lists that are already built
// do not change; only objects constructed afterwards see the new source.
void EngResModesSetSource(const EngResModeSource* source) { g_source = source ? source : &kRealSource; }

EngResModes::EngResModes() { GetModesAvailable(); }

EngResModes::~EngResModes() { FreeLists(); }

// Leaves null pointers and a zero count, so running it again is harmless: GetModesAvailable starts
// with it, and the destructor may follow a failed build.
void EngResModes::FreeLists()
{
  free(modes);
  free(windowed);
  modes = nullptr;
  windowed = nullptr;
  numModes = 0;
}

// The pixel format is not compared, so of two modes that differ only in format the first one
// listed is kept.
bool EngResModes::KnownMode(const _EngResMode* m) const
{
  for (int i = 0; i < numModes; ++i)
    if (modes[i].width == m->width && modes[i].height == m->height && modes[i].bitsPerPixel == m->bitsPerPixel)
      return true;
  return false;
}

// Entry 0 is Off for every mode, and the sample counts follow with quality 0: counts of 2, 4 and 8
// give numAA 4. At most 16 counts are requested, so with Off there are no more than 17 entries.
void EngResModes::AddAAEntries(_EngResMode* mode)
{
  mode->numAA = 1;
  mode->aa[0] = {0, 0};
  int counts[16];
  int n = g_source->sampleCounts(counts, 16);
  for (int i = 0; i < n && mode->numAA < kMaxAA; ++i)
    if (counts[i] >= 2 && counts[i] <= 15)
      mode->aa[mode->numAA++] = {counts[i], 0};
}

// Lists the modes, drops duplicates, sorts, then fills the windowed entry. setup becomes 1 only at
// the very end, so after any early return the getters answer with their failure values.
bool EngResModes::GetModesAvailable()
{
  FreeLists();
  setup = 0;
  if (EngMainGetDeviceType() == ENG_DEVICE_NONE)
  {
    DebugError(ENG_FN, "Device type not set");
    return false;
  }
  windowed = static_cast<_EngResMode*>(calloc(1, sizeof(_EngResMode)));
  _EngResMode* found = static_cast<_EngResMode*>(calloc(kMaxModes + 1, sizeof(_EngResMode)));
  modes = static_cast<_EngResMode*>(calloc(kMaxModes, sizeof(_EngResMode)));
  if (!windowed || !found || !modes)
  {
    // free accepts null, so this works whichever of the three allocations failed.
    free(found);
    FreeLists();
    DebugErrorCode(ENG_FN, OMEM);
    return false;
  }
  // Asks for one mode more than the list can hold, so that a display with too many modes is
  // noticed and logged instead of being cut off silently.
  int n = g_source->listModes(found, kMaxModes + 1);
  for (int i = 0; i < n; ++i)
  {
    if (KnownMode(&found[i]))
      continue;
    // Tested after the duplicate check, so a repeated mode does not raise the message when the
    // list is exactly full.
    if (numModes == kMaxModes)
    {
      DebugError(ENG_FN, "Not all modes were added.");
      break;
    }
    modes[numModes] = found[i];
    AddAAEntries(&modes[numModes]);
    ++numModes;
  }
  free(found);
  if (numModes == 0)
  {
    DebugError(ENG_FN, "No modes.");
    FreeLists();
    return false;
  }
  // Deepest first, then widest, then tallest: 1920x1080x32 comes before 1280x1024x32, and both
  // before 1920x1080x16. The mode numbers callers use are indexes into this order.
  std::stable_sort(modes, modes + numModes, [](const _EngResMode& a, const _EngResMode& b) {
    if (a.bitsPerPixel != b.bitsPerPixel)
      return a.bitsPerPixel > b.bitsPerPixel;
    if (a.width != b.width)
      return a.width > b.width;
    return a.height > b.height;
  });
  // If the desktop's mode is unknown, a 32-bit entry of size 0 with Off alone is used, so windowed
  // is still valid once setup is 1.
  if (g_source->desktopMode(windowed))
    AddAAEntries(windowed);
  else
  {
    *windowed = _EngResMode{0, 0, 32, 0, 1, {}};
    windowed->aa[0] = {0, 0};
  }
  setup = 1;
  return true;
}

char EngResModes::IsSetup()
{
  if (!setup || !modes || !windowed)
    return 0;
  if (numModes < 1)
  {
    DebugError(ENG_FN, "No modes.");
    FreeLists();
    setup = 0;
    return 0;
  }
  return 1;
}

// Hides a return: when the lists are not ready, the calling method logs NSTP and leaves with the
// value given as fail.
#define RESMODES_CHECK(fail)      \
  if (!IsSetup())                 \
  {                               \
    DebugErrorCode(ENG_FN, NSTP); \
    return fail;                  \
  }

int EngResModes::GetNumModes()
{
  RESMODES_CHECK(0);
  return numModes;
}

const _EngResMode* EngResModes::GetMode(int n)
{
  RESMODES_CHECK(nullptr);
  if (n < 0 || n >= numModes)
  {
    DebugError(ENG_FN, "Bad mode num %d (%d).", n, numModes);
    return nullptr;
  }
  return &modes[n];
}

const _EngResMode* EngResModes::GetWindowedMode()
{
  RESMODES_CHECK(nullptr);
  return windowed;
}

char* EngResModes::GetFullScreenResModeEntryAsString(int n)
{
  // Emptied first, so the failure paths return an empty string and not the text of the previous
  // call.
  text[0] = 0;
  RESMODES_CHECK(text);
  if (n < 0 || n >= numModes)
  {
    DebugError(ENG_FN, "Bad mode num");
    return text;
  }
  snprintf(text, sizeof(text), "%d x %d x %d", modes[n].width, modes[n].height, modes[n].bitsPerPixel);
  return text;
}

int EngResModes::GetNumAAEntriesForFullscreenMode(int n)
{
  RESMODES_CHECK(0);
  if (n < 0 || n >= numModes)
  {
    DebugError(ENG_FN, "Invalid Mode Number %d", n);
    return 0;
  }
  return modes[n].numAA;
}

int EngResModes::GetNumAAEntriesForWindowedMode()
{
  RESMODES_CHECK(0);
  return windowed->numAA;
}

int EngResModes::GetNumAAEntriesForMode(const _EngResMode* mode)
{
  RESMODES_CHECK(0);
  if (!mode)
  {
    DebugError(ENG_FN, "Invalid parameter");
    return 0;
  }
  // Accepts only pointers into this object's own data, the windowed entry or an element of modes.
  // A caller's copy of a mode is refused even if its values are equal.
  if (mode != windowed && (mode < modes || mode >= modes + numModes))
  {
    DebugError(ENG_FN, "Unknown mode");
    return 0;
  }
  return mode->numAA;
}

const char* EngResModes::GetAAEntryForFullscreenModeAsString(int mode, int aa)
{
  RESMODES_CHECK("");
  if (mode < 0 || mode >= numModes)
  {
    DebugError(ENG_FN, "Bad mode num %d (%d).", mode, numModes);
    return "";
  }
  return GetAAEntryForModeAsString(&modes[mode], aa);
}

const char* EngResModes::GetAAEntryForWindowedModeAsString(int aa)
{
  RESMODES_CHECK("");
  return GetAAEntryForModeAsString(windowed, aa);
}

const char* EngResModes::GetAAEntryForModeAsString(const _EngResMode* mode, int aa)
{
  RESMODES_CHECK("");
  if (!mode)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return "";
  }
  if (mode != windowed && (mode < modes || mode >= modes + numModes))
  {
    DebugError(ENG_FN, "Unknown mode");
    return "";
  }
  if (aa < 0 || aa >= mode->numAA)
  {
    DebugError(ENG_FN, "Bad aa num");
    return "Invalid AA Number";
  }
  return AAText(&mode->aa[aa]);
}

// The lowest score wins, with depth counting 10 per bit. For a wanted 1024x768x32, 1024x768x16
// scores 160 and 1152x864x32 scores 128 + 96 = 224, so the shallower mode is chosen. On a tie the
// earlier mode in the sorted list stays.
int EngResModes::GetFullscreenModeNumberFromSettings(int width, int height, int bits)
{
  RESMODES_CHECK(0);
  int best = 0, bestScore = -1;
  for (int i = 0; i < numModes; ++i)
  {
    int score = abs(modes[i].width - width) + abs(modes[i].height - height) + 10 * abs(modes[i].bitsPerPixel - bits);
    if (bestScore < 0 || score < bestScore)
    {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

int EngResModes::GetFullScreenModeNumberForCurrentFullscreenMode()
{
  RESMODES_CHECK(0);
  if (EngScreenWindowed)
  {
    DebugError(ENG_FN, "Not fullscreen");
    return 0;
  }
  return GetFullscreenModeNumberFromSettings(EngScreenWidth, EngScreenHeight, EngScreenBits);
}

// Here depth counts 10000 per bit, so it outweighs ordinary size differences: for a wanted
// 1024x768x32, 1024x768x16 scores 160000 and loses to 1152x864x32 with 224. The wanted values are
// overwritten with the mode found, and only on success.
char EngResModes::GetClosestFullScreenModeToMode(int* width, int* height, int* bits, int* fourth)
{
  if (!width || !height || !bits || !fourth)
  {
    DebugError(ENG_FN, "Invalid Parameters");
    return 0;
  }
  *fourth = 0;
  if (!IsSetup())
  {
    DebugError(ENG_FN, "Modes not setup");
    return 0;
  }
  int best = -1, bestScore = 0;
  for (int i = 0; i < numModes; ++i)
  {
    int score = 10000 * abs(modes[i].bitsPerPixel - *bits) + abs(modes[i].width - *width) + abs(modes[i].height - *height);
    if (best < 0 || score < bestScore)
    {
      best = i;
      bestScore = score;
    }
  }
  if (best < 0)
  {
    DebugError(ENG_FN, "Could not get closest mode");
    return 0;
  }
  *width = modes[best].width;
  *height = modes[best].height;
  *bits = modes[best].bitsPerPixel;
  return 1;
}

// Width and height carry the wanted size in and are limited separately: on a usable desktop 1280
// wide, 800 stays and 1600 or 0 becomes 1280. Any of the pointers may be null.
char EngResModes::GetWindowedModeDetails(int* width, int* height, int* bits, int* fourth)
{
  RESMODES_CHECK(0);
  if (fourth)
    *fourth = 0;
  if (bits)
    *bits = windowed->bitsPerPixel;
  int left = 0, top = 0, w = 0, h = 0;
  EngMiscGetDesktopDimensions(&left, &top, &w, &h, 1, 1);
  // The window keeps its own size when it fits the usable desktop.
  if (width && (*width <= 0 || *width > w))
    *width = w;
  if (height && (*height <= 0 || *height > h))
    *height = h;
  return 1;
}

// A negative request means detect: on a device that is not a desktop, orientations 0 and 1 give
// layout 1, 2 and 3 give layout 2, and any other value gives 0.
int EngLayoutGetLayoutNum(int requested)
{
  if (requested >= 0)
    return requested;
  if (EngUtilsIsDesktop())
    return 0;
  int o = EngMainGetOrientation();
  if (o == 0 || o == 1)
    return 1;
  if (o == 2 || o == 3)
    return 2;
  return 0;
}

bool EngLayoutIsMobileLayout(int requested) { return EngLayoutGetLayoutNum(requested) > 0; }
