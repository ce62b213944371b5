// StartupDialog.cpp - the start-up settings dialog's behaviour.
//
//   1. Texts: the controls' tokens, lists and help boxes
//   2. Filling the dialog
//   3. The player's actions and storing
#include "StartupDialog.h"

#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngResModes.h"
#include "Resolution.h"

#include <cstdio>
#include <cstdlib>

// ================================================================================================
// 1. Texts
// ================================================================================================
namespace
{
// Keeps the start-up dialog's visible state in step with a settings record. Fill builds the lists
// from the record and the setup values. The player's actions arrive through Clicked and Selected,
// which write to the record and, where other boxes may be affected, fill again. Store gathers the
// picks into the record and then calls ResolutionStoreFromDialog. The chosen screen mode is shared
// state: the anti-aliasing list and the record fields it is stored in both depend on it, so the
// mode has to be settled first. Texts are looked up by token when asked for, with the built-in
// English as fallback.
struct ControlText
{
  int control;
  // Null for a text that is the same in each language, such as the "?" buttons.
  const char* token;
  const char* text;  // the dialog's own text, kept when the language has none
};

const ControlText kTexts[] = {
  {STARTUP_PLAY, "Startup_Play", "PLAY"},
  {STARTUP_FULL_SCREEN, "Startup_Fullscreen", "Fullscreen"},
  {STARTUP_WINDOWED, "Startup_Windowed", "Windowed"},
  {STARTUP_MODES_LABEL, "Startup_Resolution", "Resolution"},
  {STARTUP_ANTI_ALIASING_LABEL, "Startup_Antialiasing", "Anti-Aliasing"},
  {STARTUP_VERTICAL_SYNC_LABEL, "Startup_VerticalSync", "Vertical Sync."},
  {STARTUP_MOUSE_SYNC_LABEL, "Startup_MouseSync", "Mouse Syncronisation"},
  {STARTUP_CURSOR_TYPE_LABEL, "Startup_CursorType", "Cursor Type"},
  {STARTUP_SOUND_LABEL, "Startup_Sound", "Sound"},
  {STARTUP_TABLE_TEXTURES_LABEL, "Startup_TableTextures", "Table Textures"},
  {STARTUP_ROOM_TEXTURES_LABEL, "Startup_RoomTextures", "Room Textures"},
  {STARTUP_VERSION, "Startup_Version", "Version"},
  {STARTUP_CHECK_VERSION, "Startup_CheckNewVersion", "Check For New Version"},
  {STARTUP_HOME_PAGE, "Startup_HomePage", "Home Page"},
  {STARTUP_FORUMS, "About_Forums", "Forums"},
  {STARTUP_VIDEO_GROUP, "Startup_VideoSettings", "Video Settings"},
  {STARTUP_OTHER_GROUP, "Startup_OtherSettings", "Other Settings"},
  {STARTUP_DISPLAY_MODE_TEXT, "Startup_DisplayMode", "Display Mode"},
  {STARTUP_NOTE, "Startup_NoteThisWindowCanBeTurnedOff",
   "Note: This window can be turned off in the options menu within the game."},
  {STARTUP_ANTI_ALIASING_HELP, nullptr, "?"},
  {STARTUP_VERTICAL_SYNC_HELP, nullptr, "?"},
  {STARTUP_MOUSE_SYNC_HELP, nullptr, "?"},
  {STARTUP_CURSOR_TYPE_HELP, nullptr, "?"},
};

// Keyed by the "?" button beside a setting, not by the setting's label or list. Title and message
// fall back to the built-in text separately, so a language may translate just one of them.
struct HelpText
{
  int control;
  const char* titleToken;
  const char* title;
  const char* messageToken;
  const char* message;
};

const HelpText kHelp[] = {
  {STARTUP_ANTI_ALIASING_HELP, "Startup_Antialiasing", "Anti-Aliasing", "Startup_AntialiasingMessage_Desired",
   "Anti-aliasing removes the jagged edges that appear when running the game in low resolutions.\n\nTurning this "
   "option on can improve the visual quality, but may incur a performance cost.\n\nSome systems do not support "
   "anti-aliasing."},
  {STARTUP_VERTICAL_SYNC_HELP, "Startup_VerticalSync", "Vertical Syncronisation", "Startup_VsyncMessage",
   "Vertical Syncronisation (V-Sync) keeps the game refresh rate the same rate as the refresh rate of your "
   "monitor.\n\nTurning this off can improve graphics performance on some systems, but can also cause graphical "
   "problems.\n\nIs it recommended that you leave this setting to \"Auto\"."},
  {STARTUP_MOUSE_SYNC_HELP, "Startup_MouseSync", "Mouse Synchronisation", "Startup_MouseSyncMessage",
   "If the movement response of the mouse is slow as you move it around while playing, turning on this option "
   "should fix this problem.\n\nThe two different methods are two different ways to solve the problem - if one "
   "does not work, try the other."},
  {STARTUP_CURSOR_TYPE_HELP, "Startup_CursorType", "Cursor Type", "Startup_CursorTypeMessage",
   "Select between two different cursor (or mouse pointer) types :\n\nOne uses a texture as a cursor, the other "
   "uses the system cursor."},
};

// Indexed by control number minus STARTUP_FLAG_FIRST, so the order here must follow the flag
// controls, and a flag added there needs a name here.
const char* const kFlagLanguages[] = {"English", "French", "German", "Italian", "Spanish"};

// A page type must not be 0, because WebPageType returns 0 for a control that is no web button.
struct WebButton
{
  int control;
  int pageType;
};
const WebButton kWebButtons[] = {{STARTUP_HOME_PAGE, 1}, {STARTUP_FORUMS, 2}};

// Sub-text of a list token, or the dialog's own entry.
std::string ListText(const char* token, int index, const char* text)
{
  const char* s = EngLanguagesGetStringOrDefault(token, index, text);
  // A null or an empty translation counts as missing, so the entry does not turn up blank in the
  // list.
  return s && s[0] ? s : text;
}

std::string TokenText(const char* token, const char* text)
{
  if (!token)
    return text;
  const char* s = EngLanguagesGetStringOrDefault(token, text);
  return s && s[0] ? s : text;
}

// First of the smallest distances; -1 for no candidates.
template <typename Distance>
int Closest(int count, Distance distance)
{
  // The first candidate is taken whatever its distance, as best is still -1. After that only a
  // strictly smaller one replaces it: distances 5, 3, 3 give index 1.
  int best = -1, bestDistance = 0;
  for (int i = 0; i < count; ++i)
  {
    int d = distance(i);
    if (best < 0 || d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// An empty box fails whatever its selected index is, which lets Store leave the matching setting
// alone.
bool ValidSelection(const StartupBox& box) { return box.selected >= 0 && box.selected < int(box.items.size()); }
}  // namespace

// A linear search, so the table's order does not matter. An unknown control gives an empty string.
std::string StartupDialogModel::Text(int control)
{
  for (const ControlText& t : kTexts)
    if (t.control == control)
      return TokenText(t.token, t.text);
  return "";
}

// Either output may be null when the caller wants only the other, or only to know whether the
// control has help. Nothing is written when the result is false.
bool StartupDialogModel::HelpFor(int control, std::string* title, std::string* message)
{
  for (const HelpText& h : kHelp)
    if (h.control == control)
    {
      if (title)
        *title = TokenText(h.titleToken, h.title);
      if (message)
        *message = TokenText(h.messageToken, h.message);
      return true;
    }
  return false;
}

std::string StartupDialogModel::VersionText() const
{
  char text[128];
  // Two decimals, so a version of 1.5 reads "Version 1.50". A translation too long for the buffer
  // is cut off, not overrun.
  snprintf(text, sizeof(text), "%s %.2f", Text(STARTUP_VERSION).c_str(), double(setup->programVersion));
  return text;
}

// Null for a control that is no flag; Clicked relies on that to tell flags from other buttons.
const char* StartupDialogModel::FlagLanguage(int control)
{
  if (control < STARTUP_FLAG_FIRST || control > STARTUP_FLAG_LAST)
    return nullptr;
  return kFlagLanguages[control - STARTUP_FLAG_FIRST];
}

int StartupDialogModel::WebPageType(int control)
{
  for (const WebButton& b : kWebButtons)
    if (b.control == control)
      return b.pageType;
  return 0;
}

// ================================================================================================
// 2. Filling the dialog
// ================================================================================================
StartupDialogModel::StartupDialogModel(ResolutionSettings* record, const ResolutionSetupValues* setup,
                                       EngResModes* modes)
  : record(record), setup(setup), modes(modes)
{
  // Fill reads record and setup unchecked, so both must be valid here and stay so as long as the
  // model is used. modes may be null: then only windowed play is offered.
  Fill();
}

// Points into state, so a change through it is seen by Store. Null marks a control that has no
// list.
StartupBox* StartupDialogModel::Box(int control)
{
  switch (control)
  {
  case STARTUP_MODES: return &state.modes;
  case STARTUP_ANTI_ALIASING: return &state.antiAliasing;
  case STARTUP_VERTICAL_SYNC: return &state.verticalSync;
  case STARTUP_MOUSE_SYNC: return &state.mouseSync;
  case STARTUP_CURSOR_TYPE: return &state.cursorType;
  case STARTUP_SOUND: return &state.sound;
  case STARTUP_TABLE_TEXTURES: return &state.tableTextures;
  case STARTUP_ROOM_TEXTURES: return &state.roomTextures;
  default: return nullptr;
  }
}

bool StartupDialogModel::SelectedModeIsWindowed() const
{
  // Compares addresses, not sizes, so GetWindowedMode has to return the same object each time.
  // With no mode selected the answer is false, even when windowed is ticked.
  return selectedMode && modes && selectedMode == modes->GetWindowedMode();
}

// Level count 0: Low and High; 1: Low, Medium, High; 2 or more: all four. The stored level is the index.
void StartupDialogModel::FillTextureBox(StartupBox* box, bool shown, int levelCount, int stored)
{
  static const char* const kLevels[] = {"Low", "Medium", "High", "High Blurred"};
  *box = StartupBox();
  // A hidden box stays without items, and Store then keeps the level already in the record.
  box->shown = shown;
  if (!shown)
    return;
  if (levelCount <= 0)
  {
    // The second entry shows sub-text 2, but its index is 1: with two entries High is stored as 1,
    // while with three or four entries 1 means Medium.
    box->items.push_back(ListText("Startup_CardTextureList", 0, kLevels[0]));
    box->items.push_back(ListText("Startup_CardTextureList", 2, kLevels[2]));
  }
  else
    for (int i = 0; i < (levelCount == 1 ? 3 : 4); ++i)
      box->items.push_back(ListText("Startup_CardTextureList", i, kLevels[i]));
  // A level beyond the list takes the last entry: a stored 3 with three entries selects 2, High.
  box->selected = stored < int(box->items.size()) ? stored : int(box->items.size()) - 1;
}

void StartupDialogModel::FillModes()
{
  // Cleared first, so that the early returns below leave no mode from an earlier fill behind.
  state.modes = StartupBox();
  selectedMode = nullptr;
  selectedModeIndex = -1;
  if (state.windowed)
  {
    // The window has no list of sizes to pick from, and play is allowed even without a mode
    // object.
    state.modes.enabled = false;
    state.playEnabled = true;
    if (modes)
      selectedMode = modes->GetWindowedMode();
    return;
  }
  int count = modes ? modes->GetNumModes() : 0;
  if (count < 1)
  {
    // Without a full-screen mode PLAY is blocked, and the null selectedMode also empties the
    // anti-aliasing box. Switching to windowed enables PLAY again.
    state.modes.enabled = false;
    state.playEnabled = false;
    return;
  }
  for (int i = 0; i < count; ++i)
    state.modes.items.push_back(modes->GetFullScreenResModeEntryAsString(i));
  const ResolutionSettings& r = *record;
  // The recorded mode may be absent from this list, so the nearest is chosen. Colour depth weighs
  // ten times: for a record of 1280x720 at 32 bits, 1280x720 at 16 bits scores 160, 1024x768 at 32
  // bits scores 256 + 48 = 304, and the first wins.
  selectedModeIndex = Closest(count, [&](int i) {
    const _EngResMode* m = modes->GetMode(i);
    return abs(m->width - r.fullScreenWidth) + abs(m->height - r.fullScreenHeight) +
           10 * abs(m->bitsPerPixel - r.fullScreenBits);
  });
  // Items were added in mode order, so the list index is also the mode index; Store passes it
  // straight to GetMode.
  state.modes.selected = selectedModeIndex;
  selectedMode = modes->GetMode(selectedModeIndex);
  state.modes.enabled = true;
  state.playEnabled = true;
}

// Works from selectedMode, so FillModes must have run for the current windowed state.
void StartupDialogModel::FillAntiAliasing()
{
  state.antiAliasing = StartupBox();
  int count = selectedMode ? selectedMode->numAA : 0;
  if (count < 1)
  {
    state.antiAliasing.enabled = false;
    return;
  }
  for (int i = 0; i < count; ++i)
    state.antiAliasing.items.push_back(modes->GetAAEntryForModeAsString(selectedMode, i));
  // Window and full screen remember separate anti-aliasing choices, so switching between them
  // brings back the one made for each.
  bool windowedPair = SelectedModeIsWindowed();
  int type = windowedPair ? record->windowAAType : record->fullScreenAAType;
  int quality = windowedPair ? record->windowAAQuality : record->fullScreenAAQuality;
  // For a wanted type 4 and quality 2, the entries (0,0), (2,0) and (4,0) score 6, 4 and 2, so the
  // third is selected.
  int best = Closest(count, [&](int i) {
    return abs(selectedMode->aa[i].type - type) + abs(selectedMode->aa[i].quality - quality);
  });
  state.antiAliasing.selected = best < 0 ? 0 : best;
}

void StartupDialogModel::Fill()
{
  ResolutionSettings& r = *record;
  state.windowed = r.windowed != 0;
  FillTextureBox(&state.tableTextures, setup->tableTextureBox, setup->tableTextureLevels, r.tableTextureLevel);
  FillTextureBox(&state.roomTextures, setup->roomTextureBox, setup->roomTextureLevels, r.roomTextureLevel);

  state.sound = StartupBox();
  state.sound.shown = setup->soundBox != 0;
  if (state.sound.shown)
  {
    // Off is 0 and On is 1, so the index can be stored directly as soundOn.
    state.sound.items = {TokenText("Common_Off", "Off"), TokenText("Common_On", "On")};
    state.sound.selected = r.soundOn ? 1 : 0;
  }

  state.cursorType = StartupBox();
  state.cursorType.items = {ListText("Startup_CursorTypeList", 0, "Texture"),
                            ListText("Startup_CursorTypeList", 1, "System")};
  state.cursorType.selected = r.cursorType > 1 ? 1 : r.cursorType;
  state.mouseSync = StartupBox();
  state.mouseSync.items = {ListText("Startup_MouseSyncList", 0, "Off"), ListText("Startup_MouseSyncList", 1, "Method 1"),
                           ListText("Startup_MouseSyncList", 2, "Method 2")};
  // Any value outside 0..2 shows as Method 2; the record itself is left as it was.
  state.mouseSync.selected = r.mouseSync < 0 || r.mouseSync > 2 ? 2 : r.mouseSync;

  FillModes();

  // A reference, so a value above 2 is put back to 0, Automatic, in the record as well as in the
  // box.
  uint8_t& vsync = state.windowed ? r.windowVSync : r.fullScreenVSync;
  if (vsync > 2)
    vsync = 0;
  state.verticalSync = StartupBox();
  // The order is the stored value: 0 automatic, 1 on, 2 off. It differs from the sound box, where
  // off is 0.
  state.verticalSync.items = {TokenText("Startup_VerticalSyncAutomatic", "Automatic"), TokenText("Common_On", "On"),
                              TokenText("Common_Off", "Off")};
  state.verticalSync.selected = vsync;

  FillAntiAliasing();
}

// ================================================================================================
// 3. The player's actions and storing
// ================================================================================================
void StartupDialogModel::Store()
{
  // Cursor type and mouse sync are not gathered here, since Selected writes them to the record at
  // once.
  ResolutionSettings& r = *record;
  r.windowed = state.windowed ? 1 : 0;
  if (state.tableTextures.shown && ValidSelection(state.tableTextures))
    r.tableTextureLevel = uint8_t(state.tableTextures.selected);
  if (state.roomTextures.shown && ValidSelection(state.roomTextures))
    r.roomTextureLevel = uint8_t(state.roomTextures.selected);
  if (state.sound.shown && ValidSelection(state.sound))
    r.soundOn = uint8_t(state.sound.selected);

  // The mode is taken again from the box, because Selected may have moved the selection since the
  // last fill. The anti-aliasing part below needs the new mode.
  if (state.windowed)
    selectedMode = modes ? modes->GetWindowedMode() : nullptr;
  else if (modes && ValidSelection(state.modes) && state.modes.selected < modes->GetNumModes())
  {
    selectedMode = modes->GetMode(state.modes.selected);
    r.fullScreenWidth = selectedMode->width;
    r.fullScreenHeight = selectedMode->height;
    r.fullScreenBits = selectedMode->bitsPerPixel;
  }

  // The conditional picks which of the two fields is assigned, so the other screen kind keeps its
  // own setting.
  if (ValidSelection(state.verticalSync))
    (state.windowed ? r.windowVSync : r.fullScreenVSync) = uint8_t(state.verticalSync.selected);

  if (selectedMode)
  {
    // These zeros are stored when the box is empty or its index lies beyond the new mode's
    // entries, for example index 5 in a mode with 3.
    int type = 0, quality = 0;
    if (ValidSelection(state.antiAliasing) && state.antiAliasing.selected < selectedMode->numAA)
    {
      type = selectedMode->aa[state.antiAliasing.selected].type;
      quality = selectedMode->aa[state.antiAliasing.selected].quality;
    }
    if (SelectedModeIsWindowed())
    {
      r.windowAAType = type;
      r.windowAAQuality = quality;
    }
    else
    {
      r.fullScreenAAType = type;
      r.fullScreenAAQuality = quality;
    }
  }
  // Comes last, as it is passed nothing and the record must be complete by then.
  ResolutionStoreFromDialog();
}

bool StartupDialogModel::SelectLanguage(const char* name)
{
  // With a single language there is nothing to switch. On either failure the record and the dialog
  // stay as they were.
  if (EngLanguagesGetNumLanguages() <= 1 || !EngLanguagesSetCurrentLanguage(name))
    return false;
  EngSafeStrcpy(record->languageName, name, 64);
  // The boxes hold finished strings, so they must be rebuilt to appear in the new language. The
  // picks survive because they are already in the record.
  Fill();
  return true;
}

// Returns 1 only when PLAY was accepted and the settings stored, otherwise 0, also for clicks that
// were handled.
int StartupDialogModel::Clicked(int control)
{
  if (control == STARTUP_PLAY)
  {
    if (!state.playEnabled)
      return 0;
    Store();
    return 1;
  }
  if (control == STARTUP_FULL_SCREEN || control == STARTUP_WINDOWED)
  {
    state.windowed = control == STARTUP_WINDOWED;
    // Must precede Fill, which reads the windowed flag back from the record and would otherwise
    // undo the click.
    record->windowed = state.windowed ? 1 : 0;
    Fill();
  }
  else if (const char* language = FlagLanguage(control))
    SelectLanguage(language);
  else if (control == STARTUP_CHECK_VERSION)
    ResolutionRunVersionCheck();
  else if (int type = WebPageType(control))
  {
    // The page lookup is optional, and a null or empty address opens nothing.
    const char* address = setup->webPage ? setup->webPage(type) : nullptr;
    if (address && address[0])
      VariousGoOnline(nullptr, nullptr, address, 0, 0, 0, 0);
  }
  return 0;
}

void StartupDialogModel::Selected(int control, int item)
{
  StartupBox* box = Box(control);
  // Rejects controls without a list and indices outside it, such as -1 for no selection, before
  // anything changes.
  if (!box || item < 0 || item >= int(box->items.size()))
    return;
  box->selected = item;
  switch (control)
  {
  case STARTUP_MODES:
  case STARTUP_ANTI_ALIASING:
  case STARTUP_VERTICAL_SYNC:
    // Store reads the pick from the box, then Fill rebuilds the lists that hang on it, such as the
    // anti-aliasing entries of a new mode. The other way round, Fill would overwrite the pick with
    // the old record.
    Store();
    Fill();
    break;
  // No other box depends on this or on the cursor type, so neither needs a refill.
  case STARTUP_MOUSE_SYNC: record->mouseSync = item; break;
  case STARTUP_CURSOR_TYPE: record->cursorType = uint8_t(item); break;
  case STARTUP_SOUND:
    record->soundOn = uint8_t(item);
    Fill();
    break;
  case STARTUP_TABLE_TEXTURES:
    // Written to the record before Fill, which selects the entry from there. Unlike the mode
    // choices, this is not passed on to ResolutionStoreFromDialog until the next Store.
    record->tableTextureLevel = uint8_t(item);
    Fill();
    break;
  case STARTUP_ROOM_TEXTURES:
    record->roomTextureLevel = uint8_t(item);
    Fill();
    break;
  default: break;
  }
}
