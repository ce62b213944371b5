// ScoresScreen.h - the high-score part the Disks and Blocks screens share: the table of the local or
// world list (number, flag, name, date, score, platform), the list and period choices, the Submit,
// Update and Reset buttons, the download polling and the flags and platform icons over the rows.
//
// A screen keeps one ScoresScreen, attaches its widgets at every start and passes its presses, ticks
// and render passes on. The table's callbacks read the screen that filled it last (only one scores
// screen shows at a time). Main thread only.
#pragma once

#include <string>

#include "ScoresPair.h"

class Game;
class MWinButton;
class MWinTabPanel;

// The game's first player as the score lists know him (empty without a loaded player).
ScoresPlayer ScoresCurrentPlayer(Game* game);

struct ScoresScreenWidgets
{
  MWinTabPanel* table = nullptr;
  MWinButton *which = nullptr, *range = nullptr, *submit = nullptr, *update = nullptr, *reset = nullptr,
             *info = nullptr, *debugDelete = nullptr;
};

// The widgets of a score screen's layout whose widget ids (Id) name them Scores, Which, Range, Submit,
// Update, Reset, Info and DbgDelete.
template <class Id, class Layout>
ScoresScreenWidgets ScoresScreenWidgetsOf(Layout* layout)
{
  ScoresScreenWidgets w;
  w.table = layout->template Get<MWinTabPanel>(Id::Scores);
  w.which = layout->Get(Id::Which);
  w.range = layout->Get(Id::Range);
  w.submit = layout->Get(Id::Submit);
  w.update = layout->Get(Id::Update);
  w.reset = layout->Get(Id::Reset);
  w.info = layout->Get(Id::Info);
  w.debugDelete = layout->Get(Id::DbgDelete);
  return w;
}

// The table's six columns.
enum
{
  SCORES_COLUMN_NUMBER = 0,
  SCORES_COLUMN_FLAG,
  SCORES_COLUMN_NAME,
  SCORES_COLUMN_DATE,
  SCORES_COLUMN_SCORE,
  SCORES_COLUMN_PLATFORM,
  SCORES_NUM_COLUMNS,
};

class ScoresScreen
{
public:
  // The lists and the screen's choices: which (0 local, 1 world) and range (0..3) are the screen's own
  // stored bytes; refresh sets the lists up for the current set and period (false when it cannot).
  using RefreshLists = bool (*)();
  void Attach(ScoresPair* pair, unsigned char* which, unsigned char* range, RefreshLists refresh,
              const ScoresScreenWidgets& widgets);
  // A stored choice out of range: logged ("Bad which.", "Bad range.") and reset to 0.
  static void RepairChoices(unsigned char* which, unsigned char* range);

  // Lines the list and period buttons up with the choices and fills the table; scrolls to the last
  // added score when it shows.
  void Start();
  // Which, Range, Update, Submit, Reset: handled (true) or not a scores button.
  bool HandleButton(MWinButton* button);
  // Rebuilds the lists and fills the table (a changed set or period).
  void Refresh();
  void Fill();
  void Tick(float frameTime);
  // Flags and platform icons over the visible rows.
  void Render();
  void Detach();

  // The cell texts as the table shows them (row -1: the heading).
  std::string CellText(int row, int column) const;
  int GetNumRows() const { return count; }
  bool IsLocalShown() const { return which && *which == 0; }
  // The row of the player's last added score in the shown list, -1 none.
  int LastAddedRow() const;

private:
  void LineUpButtons();
  const _ScoresScore* Entry(int row) const { return list && row >= 0 && row < count ? &list[row] : nullptr; }

  ScoresPair* pair = nullptr;
  unsigned char* which = nullptr;
  unsigned char* range = nullptr;
  RefreshLists refresh = nullptr;
  ScoresScreenWidgets w;
  const _ScoresScore* list = nullptr;
  int count = 0;
  double failedAt = 0.0;
  bool polling = false;  // a download was started and its end not yet seen
  float throb = 0.0f, lastAddedAlpha = 1.0f;
  friend const char* ScoresScreenCellCB(int row, int column, MWinTabPanel* panel);
  friend const struct _ColourRGBA* ScoresScreenColourCB(int row, int column, MWinTabPanel* panel);
};
