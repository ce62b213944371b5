// ScoresScreen.cpp - the high-score table and its buttons on the Disks and Blocks screens.
#include "ScoresScreen.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngBlend.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "Sprites.h"
#include "TUser.h"
#include "PlayersScene.h"

namespace
{
// The screen that Attach was last called on. The table's callbacks and the Reset popup's answer
// find their screen through this pointer, so each of them must cope with null.
ScoresScreen* g_shown = nullptr;

// Widths in percent of the panel (scaled to 100 from the 10, 10, 33, 23, 23, 10 of the first layout,
// which overflowed the panel) and alignments.
constexpr int kWidths[SCORES_NUM_COLUMNS] = {9, 9, 31, 21, 21, 9};
constexpr int kAligns[SCORES_NUM_COLUMNS] = {MWIN_ALIGN_RIGHT, MWIN_ALIGN_CENTRE, MWIN_ALIGN_LEFT,
                                             MWIN_ALIGN_CENTRE, MWIN_ALIGN_RIGHT, MWIN_ALIGN_CENTRE};
// Only the red, green and blue are shown as given: ScoresScreenColourCB replaces the alpha with
// the throbbing one.
constexpr _ColourRGBA kLastAdded = {0.255f, 0.667f, 0.471f, 1.0f};
constexpr _ColourRGBA kTop = {0.855f, 0.647f, 0.125f, 1.0f};
constexpr _ColourRGBA kOther = {0.8f, 0.7404f, 0.7122f, 0.8f};
constexpr _ColourRGBA kNumberAndDate = {1.0f, 1.0f, 1.0f, 0.8f};

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringOrDefault(token, fallback); }

void ResetAnswered(MWin*, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  // The answer may come after the screen was detached, hence the check. The null button is
  // HandleButton's sign for a confirmed reset.
  if (g_shown)
    g_shown->HandleButton(nullptr);
}
}  // namespace

// Gives the empty player, with userId 0, when there is no loaded user, no id or no name, so a
// caller can test userId alone. The fb field is left empty here.
ScoresPlayer ScoresCurrentPlayer(Game* game)
{
  ScoresPlayer p;
  TUser* user = PlayersOf(game).Records();
  if (!user || !user->IsUserLoaded())
    return p;
  p.userId = user->GetUserID();
  // Scores belong to a player with a name and an id.
  if (p.userId == 0 || !user->GetUserName(0) || !user->GetUserName(0)[0])
    return ScoresPlayer{};
  p.name = user->GetUserName(0);
  p.cc = user->GetCountryCode() ? user->GetCountryCode() : "";
  return p;
}

const char* ScoresScreenCellCB(int row, int column, MWinTabPanel*)
{
  // Static because the table gets a bare pointer to the text. It holds until the next cell is
  // asked for.
  static std::string text;
  text = g_shown ? g_shown->CellText(row, column) : std::string();
  return text.c_str();
}

const _ColourRGBA* ScoresScreenColourCB(int row, int column, MWinTabPanel*)
{
  static _ColourRGBA colour;
  if (!g_shown || row < 0)
    return nullptr;
  if (column == SCORES_COLUMN_NUMBER || column == SCORES_COLUMN_DATE)
    return &kNumberAndDate;
  const _ScoresScore* e = g_shown->Entry(row);
  if (!e)
    return nullptr;
  // Tested before the top score, so a new record throbs in its own colour instead of taking the
  // top one.
  if (row == g_shown->LastAddedRow())
  {
    colour = kLastAdded;
    colour.alpha = g_shown->lastAddedAlpha;
    return &colour;
  }
  // Ties with the first row share its colour: of 900, 900, 700 the first two get kTop. Reading
  // list[0] is in bounds because Entry has just found a row in the list.
  return g_shown->list[0].v1 == e->v1 ? &kTop : &kOther;
}

void ScoresScreen::RepairChoices(unsigned char* w, unsigned char* r)
{
  if (w && *w > 1)
  {
    DebugError("ScoresScreen", "Bad which.");
    *w = 0;
  }
  if (r && *r >= SCORES_NUM_RANGES)
  {
    DebugError("ScoresScreen", "Bad range.");
    *r = 0;
  }
}

// Keeps the pointers and not copies of the two bytes, so the bytes must outlive the attachment,
// and a choice made on the screen is written straight into its owner's storage.
void ScoresScreen::Attach(ScoresPair* p, unsigned char* wh, unsigned char* ra, RefreshLists rf,
                          const ScoresScreenWidgets& widgets)
{
  pair = p;
  which = wh;
  range = ra;
  refresh = rf;
  w = widgets;
  RepairChoices(which, range);
  g_shown = this;
}

// The list pointer is dropped because the pair owns that memory and may throw it away. Another
// screen may have attached in the meantime, so g_shown is cleared only when it is still this one.
void ScoresScreen::Detach()
{
  if (w.table)
    w.table->RemoveAllRows();
  w = ScoresScreenWidgets{};
  list = nullptr;
  count = 0;
  if (g_shown == this)
    g_shown = nullptr;
}

void ScoresScreen::Start()
{
  if (w.which)
  {
    w.which->ChoiceSetStringsLanguageToken(2, "Scores_WhichList");
    w.which->ChoiceSetSelNoCallback(*which);
  }
  if (w.info)
  {
    // The emptied label also matters to Tick, which starts no automatic look for world scores
    // while a text stands here.
    w.info->SetText("");
    w.info->Disable();
  }
  if (w.debugDelete)
    w.debugDelete->Hide();  // a developer's button: never shown to a player
  if (w.table)
  {
    w.table->RemoveAllRows();
    w.table->SetPreferencesValues(1, 1, 0, 0, 0, 0, 20.0f);
    w.table->SetEntryCallback(0, SCORES_NUM_COLUMNS, 10, &ScoresScreenCellCB);
    w.table->SetCellColourCallback(&ScoresScreenColourCB);
    for (int c = 0; c < SCORES_NUM_COLUMNS; c++)
    {
      w.table->SetColumnWidthPercentage(c, kWidths[c]);
      w.table->SetColumnTextAlign(c, kAligns[c]);
    }
    w.table->SetColumnTextStyleValues(SCORES_COLUMN_NUMBER, 0.75f, 0.85f, 1, 1, 1, 0.8f);
    w.table->SetColumnTextStyleValues(SCORES_COLUMN_DATE, 0.75f, 0.85f, 1, 1, 1, 0.8f);
  }
  // Must come before Refresh: it can move the period from all time to year, and the lists are set
  // up for the period found in that byte.
  LineUpButtons();
  Refresh();
  // Can be asked only now, since the row is searched for in the list that Refresh has just filled.
  const int row = LastAddedRow();
  if (row >= 0 && w.table)
    w.table->ScrollToRow(row);
}

// Update shows with the world list, Reset with the local one; the world list never shows all time.
void ScoresScreen::LineUpButtons()
{
  // The move to year is written into the stored byte, so going back to the local list stays on
  // year.
  const bool world = which && *which == 1;
  if (world && range && *range == SCORES_RANGE_ALL)
    *range = SCORES_RANGE_YEAR;
  if (w.update)
    world ? w.update->Show() : w.update->Hide();
  if (w.reset)
    world ? w.reset->Hide() : w.reset->Show();
  if (w.range)
  {
    // The world list offers year, month and week (entries 1 to 3 of the period texts).
    static std::string parts[SCORES_NUM_RANGES];
    static const char* texts[SCORES_NUM_RANGES];
    static const char* const kDefaults[SCORES_NUM_RANGES] = {"All", "Year", "Month", "Week"};
    for (int i = 0; i < SCORES_NUM_RANGES; i++)
    {
      parts[i] = EngLanguagesGetStringOrDefault("Scores_RangeListShort", i, kDefaults[i]);
      texts[i] = parts[i].c_str();
    }
    // The world list leaves out entry 0, so the selection shifts by one: Month (2) is selection 1
    // there and selection 2 on the local list. HandleButton adds the same offset back.
    const int first = world ? 1 : 0;
    w.range->ChoiceSetStrings(SCORES_NUM_RANGES - first, texts + first);
    w.range->ChoiceSetSelNoCallback(*range - first);
  }
}

// The old list is forgotten first because the callback may free it. The callback's result is not
// looked at: Fill takes what the pair then holds, and no list gives an empty table.
void ScoresScreen::Refresh()
{
  list = nullptr;
  count = 0;
  if (refresh)
    refresh();
  Fill();
}

// Rereads the pair's current list without setting it up again, which is enough after a finished
// download or a submission.
void ScoresScreen::Fill()
{
  list = nullptr;
  count = 0;
  if (pair)
  {
    if (IsLocalShown())
    {
      list = pair->GetLocalScores();
      count = pair->GetNumLocalScores();
    }
    else
    {
      list = pair->GetWorldScores();
      count = pair->GetNumWorldScores();
    }
  }
  // Keeps the rule that Entry relies on: a count above 0 means that list is not null.
  if (!list)
    count = 0;
  if (w.table)
    w.table->SetNumRows(count);
  if (w.submit)
    LastAddedRow() >= 0 ? w.submit->Show() : w.submit->Hide();
}

// Searches the shown list, local or world, for the local list's last added score. The raw leading
// bytes are compared, so fields behind SCORES_SCORE_IDENTITY_BYTES make no difference. A v1 of 0
// counts as no score.
int ScoresScreen::LastAddedRow() const
{
  if (!pair || !list || !pair->GetLocal())
    return -1;
  const _ScoresScore* last = pair->GetLocal()->GetLastAddedScoreForUser();
  if (!last || last->v1 == 0)
    return -1;
  for (int i = 0; i < count; i++)
    if (std::memcmp(&list[i], last, SCORES_SCORE_IDENTITY_BYTES) == 0)
      return i;
  return -1;
}

std::string ScoresScreen::CellText(int row, int column) const
{
  char buf[64];
  if (row < 0)
  {
    switch (column)
    {
      case SCORES_COLUMN_NUMBER: return "#";
      case SCORES_COLUMN_NAME: return Text("Scores_NameTitle", "Name");
      case SCORES_COLUMN_DATE: return Text("Scores_DateTitle", "Date");
      case SCORES_COLUMN_SCORE: return Text("Scores_ScoreTitle", "Score");
      default: return "";
    }
  }
  const _ScoresScore* e = Entry(row);
  if (!e)
    return "";
  switch (column)
  {
    case SCORES_COLUMN_NUMBER:
      // Ties with the best score share number 1, while lower ties do not share: 900, 900, 700, 700
      // reads 01., 01., 03., 04.
      snprintf(buf, sizeof buf, "%02d.", list[0].v1 == e->v1 ? 1 : row + 1);
      return buf;
    // Bounded by the array's size, so a name that fills it without a closing zero is not read past
    // its end.
    case SCORES_COLUMN_NAME: return std::string(e->name, strnlen(e->name, sizeof e->name));
    case SCORES_COLUMN_DATE:
      snprintf(buf, sizeof buf, "%02d.%02d.%04d", e->date.day, e->date.month, e->date.year);
      return buf;
    case SCORES_COLUMN_SCORE:
      snprintf(buf, sizeof buf, "%d", e->v1);
      return buf;
    default: return "";
  }
}

namespace
{
void SetButtonText(MWinButton* b, const char* text, float r, float g, float bl, float a)
{
  if (!b)
    return;
  b->SetText(text);
  b->SetTextColour(r, g, bl, a);
}
}  // namespace

bool ScoresScreen::HandleButton(MWinButton* button)
{
  // The Reset popup's Yes arrives without a button.
  if (!button)
  {
    if (pair)
      pair->RemoveAllLocalScoresForUser();
    Refresh();
    return true;
  }
  if (button == w.which && w.which)
  {
    *which = static_cast<unsigned char>(w.which->ChoiceGetSel() == 1 ? 1 : 0);
    if (w.table)
      w.table->RemoveAllRows();
    // The new choice is already stored, and both calls read it from there.
    LineUpButtons();
    Refresh();
    return true;
  }
  if (button == w.range && w.range)
  {
    // Undoes the shift made in LineUpButtons: entry 0 is Year (1) on the world list and All (0) on
    // the local one.
    const int sel = w.range->ChoiceGetSel() + (IsLocalShown() ? 0 : 1);
    *range = static_cast<unsigned char>(sel >= 0 && sel < SCORES_NUM_RANGES ? sel : 0);
    if (w.table)
      w.table->RemoveAllRows();
    Refresh();
    return true;
  }
  if (button == w.update && w.update)
  {
    // Only starts the download. Tick shows the progress and collects the result.
    if (!IsLocalShown() && pair && pair->UpdateWorldScores())
      polling = true;
    return true;
  }
  if (button == w.submit && w.submit)
  {
    if (pair)
      pair->SubmitLastAddedLocalScore(button->GetMWin());
    // Fill also decides anew whether the Submit button shows, since the score may no longer be
    // waiting.
    Fill();
    return true;
  }
  if (button == w.reset && w.reset)
  {
    button->GetMWin()->PopupYesNo(
      Text("Scores_RemoveTitle", "REMOVE YOUR LOCAL SCORES"),
      Text("Scores_RemoveMessage", "Do you want to remove all your local scores?\n\nYou cannot undo this action."),
      &ResetAnswered, nullptr);
    return true;
  }
  return false;
}

void ScoresScreen::Tick(float frameTime)
{
  if (!pair)
    return;
  const double now = EngMainGetTime();
  // failedAt is 0 while no failure shows. A failure at 100.0 seconds puts the button's normal text
  // back at the first tick after 103.0.
  if (failedAt > 0.0 && now - failedAt > 3.0)
  {
    failedAt = 0.0;
    SetButtonText(w.update, Text("Scores_Update", "Update"), 1, 1, 1, 0.7f);
  }
  if (!IsLocalShown())
  {
    MWin* mwin = w.table ? w.table->GetMWin() : nullptr;
    // Asking the pair as well picks up a download that this screen did not start itself.
    if (polling || pair->IsUpdating())
    {
      polling = true;
      if (w.update)
      {
        w.update->Hide();
        w.update->SetText(Text("Scores_Updating", "Updating..."));
      }
      int result = 0;
      std::string message;
      const int finished = pair->IsUpdateFinished(&result, &message);
      if (finished != 0)
      {
        polling = false;
        Fill();
        // The label starts empty and disabled (a label takes no press either way); a message from the
        // service enables it, or its letters stay dim and cannot be read on the dark panel.
        if (w.info && !message.empty())
        {
          w.info->SetText(message.c_str());
          w.info->Enable();
        }
        // A result of -2 puts the normal button text back without showing a failure.
        if (finished < 0 && finished != -2)
        {
          SetButtonText(w.update, "Failed", 1, 0.2f, 0.2f, 1);
          failedAt = now;
        }
        else if (w.update)
          w.update->SetText(Text("Scores_Update", "Update"));
        if (w.update)
          w.update->Show();
      }
    }
    else if (failedAt == 0.0 && !(mwin && mwin->IsPopupOn()) && (!w.info || !w.info->HasText() || !*w.info->GetShownText(0)))
    {
      // Reached only while no failure, popup or message shows. 1 means a download runs, 2 that the
      // list came from the cache, and 0 that there is nothing to show yet.
      const int r = pair->UpdateWorldScoresIfNeeded();
      if (r == 1)
        polling = true;
      else if (r == 2)
        Fill();
    }
  }
  // Maps a throb of 0 to alpha 0.4 and a throb of 1 to 1.0, so the row does not fade out fully.
  lastAddedAlpha = EngMiscThrobUpdate(&throb, 2.0f * frameTime, nullptr) * 0.6f + 0.4f;
}

void ScoresScreen::Render()
{
  if (!w.table || !list)
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  // True only when this call switched to 2D. A caller that was already in 2D keeps its state,
  // because the restore below is then left out.
  const bool entered = device->PrepareFor2DIfNotPrepared(true);
  device->EnableBlendingType(0);
  const int shown = w.table->GetNumDisplayedRows();
  const int first = w.table->GetFirstDisplayedRow();
  for (int n = 0; n < shown; n++)
  {
    const _ScoresScore* e = Entry(first + n);
    // The table may display more rows than the list has entries.
    if (!e)
      break;
    _Dimension cell;
    if (w.table->GetNthDisplayedRowDimensionForColumn(n, SCORES_COLUMN_FLAG, &cell))
    {
      char cc[3] = {e->cc[0], e->cc[1], 0};
      // Centres a flag 20 wide: a cell at x 100 with width 60 puts it at 120. The height leaves 2
      // free above and below.
      _Dimension flag = {cell.x + (cell.width - 20.0f) / 2.0f, cell.y + 2.0f, 20.0f, cell.height - 4.0f};
      SpritesDrawCountryFlag(cc, &flag);
    }
    if (e->platform != '?' && w.table->GetNthDisplayedRowDimensionForColumn(n, SCORES_COLUMN_PLATFORM, &cell))
    {
      _Dimension icon = {cell.x + (cell.width - 16.0f) / 2.0f, cell.y + 3.0f, 16.0f, cell.height - 6.0f};
      PlatformDrawIcon(e->platform, &icon, 1.0f);
    }
  }
  if (entered)
    device->RestoreAfter2D();
}
