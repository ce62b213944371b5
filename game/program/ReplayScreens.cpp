// ReplayScreens.cpp - the replay viewer and the replay overlay.
//
//   1. Shared state and helpers
//   2. Viewer (screen 'REPL')
//   3. Overlay (game state 4)
#include "ReplayScreens.h"

#include "CommonCC.h"
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngPrefFolder.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "MWin.h"
#include "Replay.h"
#include "ReplayCollectionController.h"
#include "ReplayViewCollectionController.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// 1. Shared state and helpers
// ================================================================================================

namespace
{
// The longest whole file name the viewer lists (".rep" included).
constexpr size_t MIN_FILE_NAME = 5, MAX_FILE_NAME = 203;
// Buttons the overlay's "Hide" remembers.
constexpr int MAX_HIDDEN = 30;
// Indexed by the replay's speed index, slowest first. The array has one entry per speed a user can
// choose, so an index must be capped at REPLAY_MAX_USER_SPEED before it is used here.
constexpr const char* SPEED_TOKENS[REPLAY_MAX_USER_SPEED + 1] = {"SNAIL_SPEED", "SLOW_SPEED", "NORMAL_SPEED",
                                                                 "FAST_SPEED", "ZIPPY_SPEED"};

// Not owned. While set, it takes precedence over the running game's replay in TheReplay.
ReplayClass* givenReplay = nullptr;

// Viewer.
std::vector<std::string> names;
// An index into names. It outlives a visit to the viewer, so StartingCB must fit it to each new
// list, and code that uses it checks ValidSelection first.
int selected = 0;

// Overlay.
bool editMode = false, modified = false, hidden = false, saveNameActive = false, loadedFromFile = false;
// Visibility of each widget, by widget index, at the moment the overlay was hidden. It is
// meaningful only while hidden is true.
char shownBefore[MAX_HIDDEN] = {};
// The replay index the slider was last matched to, stored as the replay gives it and not clamped,
// so the tick can compare the two directly.
int lastShownIndex = -1;
// The replay's first and last point totals, cached by TakeTotals. The tick compares the current
// total with them to enable the delete buttons, so they must be taken again after each edit.
int firstTotal = -1, lastTotal = -1;

ReplayClass* TheReplay()
{
  if (givenReplay)
    return givenReplay;
  return main_game ? main_game->GetReplay() : nullptr;
}

const char* Text(const char* token) { return EngLanguagesGetString(token); }

// The menu frame of the running game's screens; null without them (tests).
CommonCC* Frame()
{
  ZorvikScreens* screens = main_game ? main_game->GetScreens(1) : nullptr;
  return screens ? screens->GetCommonCC() : nullptr;
}

// An empty list leaves selected at 0, and 0 < 0 fails, so "no files" needs no special value.
bool ValidSelection() { return selected >= 0 && selected < int(names.size()); }

// Start and Delete act on the selected file: both are enabled exactly while one is selected.
void EnableFileButtons(ReplayViewCollectionController* c, bool on)
{
  EnableIf(c->Get(ReplayViewW::Delete), on);
  if (CommonCC* frame = Frame())
    EnableIf(frame->GetStartButton(), on);
}

// Called by the list panel for each row. The text points into names, so it is good only until
// names is next replaced; a row outside the list shows "-".
const char* FillName(int entry, MWinButton*, void*)
{
  return entry >= 0 && entry < int(names.size()) ? names[size_t(entry)].c_str() : "-";
}

// The minimum length of 5 does two jobs: name + n - 4 stays within the string, and at least one
// character is left once the ending is cut. "a.rep" has n = 5, so the comparison starts at offset
// 1. The comparison is case-sensitive, so "a.REP" is not listed.
char ListFilter(int, const char* name, const char*, void*)
{
  const size_t n = std::strlen(name);
  if (n < MIN_FILE_NAME || n > MAX_FILE_NAME || name[0] == '\t' || name[0] == ' ' || name[0] == '.')
    return 0;
  return std::strcmp(name + n - 4, ".rep") == 0 ? 1 : 0;
}

// Runs when the player answers the delete question. The selection is checked again here because
// the popup carries no file name of its own.
void ConfirmDelete(MWin*, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK || !ValidSelection())
    return;
  std::string path;
  if (ReplayClass::PathForName(names[size_t(selected)].c_str(), &path, 0))
    EngFileDelete(path.c_str(), 1);
  // Entering the screen again rereads the folder, so the list shows what is really there whether
  // or not the deletion worked.
  if (ReplayViewCollectionController::singleton)
    ReplayViewCollectionController::singleton->StartingCB(nullptr);
}
}  // namespace

void ReplayScreensUseReplay(ReplayClass* replay) { givenReplay = replay; }
bool ReplayScreensLoadedFromFile() { return loadedFromFile; }

// ================================================================================================
// 2. Viewer (screen 'REPL')
// ================================================================================================

std::vector<std::string> ReplayViewListFiles()
{
  std::vector<std::string> found;
  DirList list;
  if (!list.OpenDir(PrefFolderGetSubFolder(REPLAY_FOLDER, 1), ListFilter, nullptr, 0) ||
      !list.PrepareToGetFilenamesInDir())
    return found;
  // Cutting four characters is possible because ListFilter accepts only names of at least five
  // that end in ".rep".
  for (const char* name = list.GetNextFilenameInDir(); name && *name; name = list.GetNextFilenameInDir())
    found.emplace_back(name, std::strlen(name) - 4);
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  return found;
}

// Rounds on the remainder instead of adding 512 first, which could overflow near the top of the
// range. 1535 bytes give 1 + 0 = 1, 1536 give 1 + 1 = 2, and 511 give 0.
unsigned ReplayViewKilobytes(unsigned bytes) { return bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0); }
int ReplayViewSelected() { return selected; }
const std::vector<std::string>& ReplayViewNames() { return names; }

// Serves both for entering the screen and for refreshing it after a deletion. The names are read
// before the selection is fitted to them, and the panel gets its row count before its position.
void ReplayViewCollectionController::StartingCB(void*)
{
  if (CommonCC* frame = Frame())
  {
    frame->SetupMenuButtonsAndTitle(Text("REPLAY_VIEWER"), 0, 0);
    frame->AddStartButton(Text("VIEW_REPLAY"), ReplayViewStart);
    frame->AddHelpAndOptionButtons(CommonCC::PlainCallback(nullptr), CommonCC::PlainCallback(nullptr));
    frame->AddMainMenuButton(nullptr, CommonCC::PlainCallback(nullptr), 1);
  }
  loadedFromFile = false;
  names = ReplayViewListFiles();
  DebugInfo("Replay viewer: %d replays", int(names.size()));
  // Keeps the selection near where it was. With three files and the last selected (2), deleting it
  // leaves two, so 1 is selected. An empty list gives -1, which the next step turns into 0.
  if (selected >= int(names.size()))
    selected = int(names.size()) - 1;
  if (selected < 0)
    selected = 0;
  if (MWinButton* list = Get(ReplayViewW::FileList))
  {
    list->PanelSetStringsCallback(int(names.size()), 0, FillName, nullptr);
    if (ValidSelection())
      list->PanelSetPos(selected, 0, 0);
  }
  ReplayShowInfo();
}

// Called after each change of list or selection. It sets the information text, the old-version
// button and the file buttons together, so they describe the same file.
void ReplayShowInfo()
{
  ReplayViewCollectionController* c = ReplayViewCollectionController::singleton;
  if (!c)
    return;
  MWinButton* info = c->Get(ReplayViewW::Info);
  // The frame keeps its heading; what it tells goes into its body, which wraps and keeps line breaks.
  const auto tell = [info](const char* text) {
    if (info)
      info->SetTexts(EngLanguagesGetStringOrDefault("REPLAY_INFO", 0, "Replay Info"), text);
  };
  MWinButton* old = c->Get(ReplayViewW::OldVersion);
  // Hidden first, so the mark of a previously selected file does not stay when this one is
  // current, unreadable or absent.
  ShowIf(old, false);
  if (!ValidSelection())
  {
    tell(names.empty() ? "No replays found." : "No replay selected.");
    EnableFileButtons(c, false);
    return;
  }
  // Done before the file is read, so a replay that fails to load can still be deleted. Start is
  // enabled for it too; ReplayViewStart then reports the loader's error in a popup.
  EnableFileButtons(c, true);
  const std::string& name = names[size_t(selected)];
  std::string path, error;
  ReplayClass::PathForName(name.c_str(), &path, 0);
  const unsigned size = EngFileGetFileSize(path.c_str(), 0);
  ReplayInfo header{};
  bool oldVersion = false;
  // A separate reader with no match context, so looking at a file leaves the replay returned by
  // TheReplay alone.
  ReplayClass reader{static_cast<MatchContext*>(nullptr)};
  if (!reader.LoadFile(path.c_str(), &oldVersion, &error, &header))
  {
    tell(error.c_str());
    return;
  }
  if (oldVersion && old)
  {
    old->SetTextColour(1.0f, 0.25f, 0.25f, 0.8f);
    old->Show();
  }
  char text[512];
  std::snprintf(text, sizeof text, " %s vs %s\n %s: %u Kb", ReplayInfoName(header, 0).c_str(),
                ReplayInfoName(header, 1).c_str(), Text("SIZE"), ReplayViewKilobytes(size));
  tell(text);
}

void ReplayViewStart()
{
  ReplayClass* replay = TheReplay();
  if (!replay || !ValidSelection())
    return;
  std::string error;
  if (!replay->Load(names[size_t(selected)].c_str(), nullptr, &error, nullptr))
  {
    if (MWin* mwin = main_game ? main_game->GetMWin(1) : nullptr)
      mwin->PopupMessage(Text("PROBLEM_LOADING_FILE"), error.c_str());
    return;
  }
  // Set before viewing begins, because ReplayOverlaySetup reads it to choose between the Edit and
  // Save buttons. It is set only after a successful load.
  loadedFromFile = true;
  if (!main_game)
    return;
  main_game->SetGameType(GAME_TYPE_REPLAY_FILE);
  // The scene ends into a match state that keeps the current scene and players; replay viewing then
  // starts from it, as the pause screen's replay does. Leaving it comes back to this screen.
  main_game->GetParts()->IntroEndAs(INTRO_END_REPLAY_VIEWER);
  main_game->SetReplayMode(1);
}

// Returns 1 for a button handled here. Any other button belongs to the menu frame, whose answer is
// passed on; without a frame the result is 0.
char ReplayViewCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(ReplayViewW::FileList))
  {
    selected = button->PanelGetPos();
    ReplayShowInfo();
    return 1;
  }
  if (button == Get(ReplayViewW::Delete))
  {
    if (!ValidSelection())
      return 1;
    char message[512];
    std::snprintf(message, sizeof message, "%s %s <%s> %s ?", Text("ARE_YOU_SURE_YOU_WANT_TO_DELETE_1"),
                  Text("REPLAY"), names[size_t(selected)].c_str(), Text("ARE_YOU_SURE_YOU_WANT_TO_DELETE_2"));
    // Nothing is deleted yet: ConfirmDelete does that once the player has answered.
    button->GetMWin()->PopupYesNoCancel(Text("CONFIRM_DELETION"), message, ConfirmDelete, nullptr);
    return 1;
  }
  if (button == Get(ReplayViewW::OldVersion))
  {
    button->GetMWin()->PopupMessageNoTitle(
      "This replay is from an older version of the game and may not display correctly.");
    return 1;
  }
  CommonCC* frame = Frame();
  return frame ? frame->ButtonsCallback(button, info) : 0;
}

void ReplayViewCollectionController::TickCB() {}
void ReplayViewCollectionController::RenderCB(int) {}

// ================================================================================================
// 3. Overlay (game state 4)
// ================================================================================================

namespace
{
// Null until the controller has been created. The helpers below use the result without a check, so
// their callers must make sure it exists first.
ReplayCollectionController* Overlay() { return ReplayCollectionController::singleton; }

void ShowDeleteButtons()
{
  ReplayCollectionController* o = Overlay();
  for (ReplayW id : {ReplayW::DelAfter, ReplayW::DelThis, ReplayW::DelBefore})
    ShowIf(o->Get(id), editMode);
}

// Turning the dialog off also hides the status line, so an old save error does not stay on screen.
// Turning it on leaves the status alone; Status shows it when there is a message.
void ShowSaveDialog(bool on)
{
  ReplayCollectionController* o = Overlay();
  for (ReplayW id : {ReplayW::SaveName, ReplayW::SaveNameText, ReplayW::SaveNameOk, ReplayW::SaveNameCancel})
    ShowIf(o->Get(id), on);
  if (!on)
    ShowIf(o->Get(ReplayW::Status), false);
}

void SetSliderRange()
{
  ReplayClass* replay = TheReplay();
  MWinHorzScrollbar* slider = Overlay()->Get<MWinHorzScrollbar>(ReplayW::Scroll);
  if (!replay || !slider)
    return;
  // Indexes run from 0 to Count() - 1, so 5 entries give a range of 0 to 4. An empty replay gets
  // the range 0 to 0 and the slider is hidden; a negative current index is shown as position 0.
  slider->SetRangeDouble(0, std::max(0, replay->Count() - 1), 6, 1);
  ShowIf(slider, replay->Count() > 0);
  slider->SetPosInt(std::max(0, replay->CurrentIndex()), 0);
  lastShownIndex = replay->CurrentIndex();
}

void ShowSpeed()
{
  ReplayClass* replay = TheReplay();
  ReplayCollectionController* o = Overlay();
  // The replay's speed index may lie above what the user can choose, and would then run past
  // SPEED_TOKENS, so it is capped first. Without a replay the normal speed is shown.
  const int speed = replay ? std::min(replay->GetSpeedIndex(), REPLAY_MAX_USER_SPEED) : REPLAY_SPEED_NORMAL;
  if (MWinButton* label = o->Get(ReplayW::Speed))
    label->SetText(Text(SPEED_TOKENS[speed]));
  EnableIf(o->Get(ReplayW::SpeedDecrease), speed > 0);
  EnableIf(o->Get(ReplayW::SpeedIncrease), speed < REPLAY_MAX_USER_SPEED);
}

void ShowPause()
{
  ReplayClass* replay = TheReplay();
  if (MWinButton* pause = Overlay()->Get(ReplayW::Pause))
    pause->SetText(Text(replay && replay->IsPaused() ? "PAUSED" : "PLAYING"));
}

// PointTotal takes -1 for the first, 0 for the current and 1 for the last total. Without a replay
// both cached values are -1.
void TakeTotals()
{
  ReplayClass* replay = TheReplay();
  firstTotal = replay ? replay->PointTotal(-1) : -1;
  lastTotal = replay ? replay->PointTotal(1) : -1;
}

void Status(const char* text)
{
  if (MWinButton* status = Overlay()->Get(ReplayW::Status))
  {
    status->SetTexts(text, nullptr);  // the message alone, without the layout's second line
    status->Show();
  }
}

void EndViewing()
{
  if (main_game)
    main_game->SetReplayMode(0);
}

// Answers the question asked by Done. A confirmed save goes to the file selected in the viewer. If
// it fails, viewing goes on and modified stays set, so the player can try again; any other answer
// leaves without saving.
void SaveModifiedDone(MWin* mwin, char result, void*)
{
  ReplayClass* replay = TheReplay();
  if (result == MWIN_POPUP_RESULT_OK && replay && ValidSelection())
  {
    std::string error;
    if (!replay->Save(names[size_t(selected)].c_str(), &error, 1))
    {
      mwin->PopupMessage("Problem Saving Replay", error.c_str());
      return;
    }
    modified = false;
  }
  EndViewing();
}

void ToggleHide(MWinButton* hide)
{
  ReplayCollectionController* o = Overlay();
  const int count = o->Spec().count;
  // Widgets past MAX_HIDDEN have no place in shownBefore: they are neither hidden nor restored,
  // and the log tells that the limit must grow.
  if (count > MAX_HIDDEN)
    DebugErrorCode(ENG_FN, UPDT);
  const int n = std::min(count, MAX_HIDDEN);
  if (!hidden)
  {
    for (int i = 0; i < n; ++i)
      if (MWinButton* b = o->Widget(i))
      {
        // Recorded before hiding, so that parts already out of sight, such as the save dialog or
        // the delete buttons, do not appear when the rest comes back.
        shownBefore[i] = b->IsVisible() ? 1 : 0;
        b->Hide();
      }
    hide->SetText("Show");
    // The loop can hide this button along with the others, and it is the only way back, so it is
    // shown again.
    hide->Show();
    hidden = true;
    return;
  }
  for (int i = 0; i < n; ++i)
    if (MWinButton* b = o->Widget(i))
      ShowIf(b, shownBefore[i] != 0);
  hide->SetText("Hide");
  hidden = false;
}

// which is -1 for the points before the current one, 0 for the current one and 1 for those after
// it, as the three delete buttons pass it.
void Edit(int which)
{
  ReplayClass* replay = TheReplay();
  if (!replay)
    return;
  if (replay->EditPoint(which))
    modified = true;
  SetSliderRange();
  // Read after the edit, since removing points can shift the current index. Seeking to -1 first
  // makes the replay leave its position, so the second seek is not a request for the index it
  // already has.
  const int index = replay->CurrentIndex();
  replay->SeekToIndex(-1);
  replay->SeekToIndex(index);
  TakeTotals();
}
}  // namespace

// Can be called repeatedly: the controller is made only when there is none, and its collection
// only when it has no window. Without a main window an existing controller is still used.
void ReplayOverlaySetup()
{
  MWin* mwin = main_game ? main_game->GetMWin(1) : nullptr;
  if (!Overlay() && mwin)
    CreateReplayCollectionController(mwin, 1);
  if (!Overlay())
    return;
  if (mwin && !Overlay()->GetWindowP())
    ReplayCollectionControllerCreateCollection(mwin);
  // Reset before the Show helpers run, because ShowDeleteButtons takes its answer from editMode.
  editMode = modified = hidden = false;
  ReplayCollectionController* o = Overlay();
  SetSliderRange();
  ShowSaveDialog(false);
  ShowDeleteButtons();
  MWinButton* edit = o->Get(ReplayW::Edit);
  MWinButton* save = o->Get(ReplayW::Save);
  if (edit && save)
  {
    // Edit takes over the place of Save. They can share it because loadedFromFile shows exactly
    // one of them.
    const _Dimension* d = save->GetDimensionP();
    edit->SetDimension(d->x, d->y, d->width, d->height);
  }
  ShowIf(save, !loadedFromFile);
  ShowIf(edit, loadedFromFile);
  ShowPause();
  ShowSpeed();
  TakeTotals();
  if (MWinButton* done = o->Get(ReplayW::Done))
    done->SetFocusButtonForParentWindow();
}

void ReplayOverlayRemoved()
{
  ReplayCollectionControllerRemoveVars();
  hidden = false;
}

bool ReplayOverlayShowing() { return Overlay() && Overlay()->GetWindowP() && !hidden; }

// Follows the replay as it plays. It changes only the slider position and which buttons are
// enabled, never visibility, so it does not undo Hide.
void ReplayOverlayTick()
{
  ReplayCollectionController* o = Overlay();
  ReplayClass* replay = TheReplay();
  if (!o || !o->GetWindowP() || !replay)
    return;
  MWinButton* name = o->Get(ReplayW::SaveName);
  saveNameActive = name && name->TextEditIsEditing();
  if (replay->CurrentIndex() != lastShownIndex)
  {
    lastShownIndex = replay->CurrentIndex();
    if (MWinHorzScrollbar* slider = o->Get<MWinHorzScrollbar>(ReplayW::Scroll))
      slider->SetPosInt(std::max(0, lastShownIndex), 0);
  }
  const int c = replay->PointTotal(0);
  // With totals from 0 to 3 and the current one 0, DelBefore is off while DelThis and DelAfter are
  // on. When first and last are equal, all three are off, so the only remaining point cannot be
  // deleted. A negative current total also disables them.
  EnableIf(o->Get(ReplayW::DelBefore), c >= 0 && c > firstTotal);
  EnableIf(o->Get(ReplayW::DelThis), c >= 0 && lastTotal > firstTotal);
  EnableIf(o->Get(ReplayW::DelAfter), c >= 0 && c < lastTotal);
}

// Returns 1 when the button was one of the overlay's and 0 otherwise, or when there is no replay
// to act on.
char ReplayCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  ReplayClass* replay = TheReplay();
  if (!replay)
    return 0;
  if (button == Get(ReplayW::Edit))
  {
    editMode = !editMode;
    ShowDeleteButtons();
  }
  else if (button == Get(ReplayW::Save))
  {
    if (MWinButton* name = Get(ReplayW::SaveName))
    {
      name->TextEditSetLength(REPLAY_MAX_FILE_NAME);
      name->TextEditSetText("");
    }
    ShowSaveDialog(true);
    // The name is typed at once, without a click into the field first.
    if (MWinButton* name = Get(ReplayW::SaveName))
      name->TextEditTurnOnEditing(1);
  }
  else if (button == Get(ReplayW::Scroll))
  {
    const int index = Get<MWinHorzScrollbar>(ReplayW::Scroll)->GetPosInt();
    // Seeks only when the slider really differs from the replay, so a callback for the position
    // already shown does not disturb playback.
    if (index != replay->CurrentIndex())
      replay->SeekToIndex(index);
    // Taken from the replay, not the slider: if the seek ended elsewhere, this is the index it
    // really reached.
    lastShownIndex = replay->CurrentIndex();
  }
  else if (button == Get(ReplayW::Pause))
  {
    replay->SetPaused(!replay->IsPaused());
    ShowPause();
  }
  else if (button == Get(ReplayW::SpeedDecrease) || button == Get(ReplayW::SpeedIncrease))
  {
    const int step = button == Get(ReplayW::SpeedIncrease) ? 1 : -1;
    // Capped before the step, so a decrease from a speed above the user's range lands one below
    // the maximum instead of seeming to do nothing.
    replay->SetSpeedIndex(std::clamp(std::min(replay->GetSpeedIndex(), REPLAY_MAX_USER_SPEED) + step, 0,
                                     REPLAY_MAX_USER_SPEED));
    ShowSpeed();
  }
  else if (button == Get(ReplayW::Done))
  {
    // Only edits to a replay from a file raise the question. The popup returns at once to this
    // code, and SaveModifiedDone ends the viewing later.
    if (loadedFromFile && modified)
      button->GetMWin()->PopupYesNo(nullptr, "Save Modified Replay ?", SaveModifiedDone, nullptr);
    else
      EndViewing();
  }
  else if (button == Get(ReplayW::Hide))
    ToggleHide(button);
  else if (button == Get(ReplayW::SaveNameOk))
  {
    MWinButton* name = Get(ReplayW::SaveName);
    if (name && name->TextEditIsEditing())
      name->TextEditTurnOffEditing(0);  // what was typed is the name
    const char* typed = name ? name->TextEditGetTextOrEmpty() : "";
    std::string error;
    // An empty name is refused before Save is called. After either error the dialog stays open
    // with the message, so the name can be corrected; only a successful save closes it.
    if (!*typed)
      Status(Text("PLEASE_ENTER_A_FILENAME"));
    else if (!replay->Save(typed, &error, 0))
      Status((std::string(Text("PROBLEM_SAVING_FILE")) + "\n" + error).c_str());
    else
    {
      ShowSaveDialog(false);
      modified = false;
    }
  }
  else if (button == Get(ReplayW::SaveNameCancel))
    ShowSaveDialog(false);
  else if (button == Get(ReplayW::DelAfter))
    Edit(1);
  else if (button == Get(ReplayW::DelThis))
    Edit(0);
  else if (button == Get(ReplayW::DelBefore))
    Edit(-1);
  else
    return 0;
  return 1;
}

// The Game sets the overlay up and ticks it; its own slots are not used.
void ReplayCollectionController::StartingCB(void*) { DebugErrorCode(ENG_FN, FILL); }
void ReplayCollectionController::TickCB() { DebugErrorCode(ENG_FN, FILL); }
void ReplayCollectionController::RenderCB(int) {}
