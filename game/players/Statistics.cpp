// Statistics.cpp - the statistics screens (see Statistics.h).
//
//   1. The opponent table's rows
//   2. 'tUIN': the summary
//   3. 'tUST': the table
//   4. Button helpers
#include "Statistics.h"

#include "CommonCC.h"
#include "ComputerData.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMath.h"
#include "MenuScreens.h"
#include "PlayersScene.h"
#include "MWin.h"
#include "MWinTabPanel.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "TUser.h"
#include "TUserInfoCollectionController.h"
#include "TUserStatsCollectionController.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ================================================================================================
// 1. The opponent table's rows
// ================================================================================================
namespace
{
// The three colours a fraction can blend between. They differ in alpha as well as hue (red is a
// little more transparent), so StatisticsFractionColour blends all four channels.
const _ColourRGBA WHITE = {1.0f, 1.0f, 1.0f, 0.9f};
const _ColourRGBA GREEN = {0.498f, 1.0f, 0.498f, 0.9f};
const _ColourRGBA RED = {1.0f, 0.25f, 0.25f, 0.8f};

// Takes a value already multiplied by ten and gives it back with one decimal. For 2 wins in 3
// games the caller passes 666.67, which becomes 667 and then 66.7.
float Round1(float v) { return float(EngMathRoundFloatToInt(v)) / 10.0f; }

// Fractions and averages compare to a thousandth: values closer than that count as equal and fall to
// the names. Rounding each value (rather than the difference of two) keeps the order consistent.
long long Thousandths(float v) { return std::llround(double(v) * 1000.0); }

// Negative when a comes first.
long long CompareColumn(const StatsRow& a, const StatsRow& b, int column, int sign)
{
  // With sign -1 the numeric columns from 2 on put the larger value first, and with +1 the
  // smaller. Columns 0 and 1 are turned round, so that the same -1 gives ascending person order
  // and names from A to Z.
  switch (column)
  {
    case 0: return sign * (long long)(b.orderKey - a.orderKey);
    case 1: return sign > 0 ? b.name.compare(a.name) : a.name.compare(b.name);
    case 2: return sign * (long long)(a.played - b.played);
    case 3: return sign * (long long)(a.won - b.won);
    case 4: return sign * (long long)(a.lost - b.lost);
    // An empty cell holds STATS_EMPTY_FLOAT, far below any real value, so it sorts last when large
    // values lead and first when small ones do.
    case 5: return sign * (Thousandths(a.wonFraction) - Thousandths(b.wonFraction));
    case 6: return sign * (Thousandths(a.pointsFraction) - Thousandths(b.pointsFraction));
    case 7: return sign * (Thousandths(a.averagePoints) - Thousandths(b.averagePoints));
    case 8: return sign * (Thousandths(a.averageWinGap) - Thousandths(b.averageWinGap));
    case 9: return sign * (Thousandths(a.averageLoseGap) - Thousandths(b.averageLoseGap));
    case 10: return sign * (long long)(a.maxWinGap - b.maxWinGap);
    case 11: return sign * (long long)(a.maxLoseGap - b.maxLoseGap);
    default: return 0;
  }
}

// The rows behind the table. The cell callbacks hand out pointers into this vector, so a pointer
// from CellText or CellColour holds only until TUserStatsFill next replaces the rows.
std::vector<StatsRow> shownRows;
// The speed whose results are listed. The game-speed button is given its address, so it must
// outlive any one call; TUserStatsFill reads it on each rebuild.
char chosenSpeed = 0;

// Null while the running game has no player records; callers check for that before they touch the
// statistics.
PlayerInfo* Player1()
{
  TUser* players = RunningPlayers().Records();
  return players ? players->GetPlayerInfo(0) : nullptr;
}
}  // namespace

bool StatisticsDecodeSort(int s, int* column, int* direction)
{
  // Undoes StatisticsEncodeSort. Each column owns a band of five values, of which three are valid:
  // 45 gives column 25 / 5 = 5 and direction 45 - 25 - 21 = -1. The direction test also rejects
  // the gaps between bands, such as 23 (column 0, direction 2), and 19, whose negative quotient
  // truncates to column 0 but leaves direction -2.
  const int c = (s - 20) / 5;
  const int d = s - 5 * c - 21;
  if (c < 0 || c > 11 || d < -1 || d > 1)
  {
    *column = 5;
    *direction = -1;
    return false;
  }
  *column = c;
  *direction = d;
  return true;
}

// Column 8 with direction 1 gives 62, which decodes to the same pair. The largest setting, column
// 11 with direction 1, is 77, so it fits the single byte it is stored in.
int StatisticsEncodeSort(int column, int direction) { return 5 * column + 21 + direction; }

_ColourRGBA StatisticsFractionColour(float f)
{
  // The distance from an even result, scaled to 0..1: 0.75 gives 0.5, halfway from white to green,
  // while 0 gives full red. The fraction must lie in 0..1, so a caller must not pass
  // STATS_EMPTY_FLOAT.
  const float t = 2.0f * std::fabs(f - 0.5f);
  const _ColourRGBA& to = f >= 0.5f ? GREEN : RED;
  return {WHITE.red + (to.red - WHITE.red) * t, WHITE.green + (to.green - WHITE.green) * t,
          WHITE.blue + (to.blue - WHITE.blue) * t, WHITE.alpha + (to.alpha - WHITE.alpha) * t};
}

std::vector<StatsRow> StatisticsBuildRows(const UserSpeedStats& speed, int gameType, int first, int last, int column,
                                          int direction)
{
  std::vector<StatsRow> rows;
  // The game type comes from a byte in the player's record and the persons from the caller, so all
  // three are forced into range before they index the arrays.
  gameType = std::clamp(gameType, 0, 3);
  first = std::max(first, 0);
  last = std::min(last, USER_NUM_OPPONENTS - 1);
  for (int p = first; p <= last; ++p)
  {
    const UserStatsGroup& g = speed.Opponent[p].Group[gameType];
    const unsigned W = g.Won, L = g.Lost, PF = g.PointsWon, PA = g.PointsLost;
    const unsigned P = W + L;
    // Opponents never played get no row. The divisions by P below rely on this.
    if (P == 0)
      continue;
    // Zeroing the row leaves every text empty, so a cell that is not filled in below shows
    // nothing.
    StatsRow row{};
    row.person = p;
    // Gives persons up to 16 even keys and those above odd ones, which interleaves the two groups:
    // 17 gets 3, 2 gets 4, 18 gets 5, 3 gets 6. No two persons share a key, so it can settle the
    // last tie in the sort.
    row.orderKey = p <= 16 ? 2 * p : 2 * p - 31;
    row.name = p >= 2 && p <= 32 ? PeopleGet(p).name : "";
    // The offset keeps a real count of zero (stored as 10,000) apart from an empty cell's 0. It is
    // only for sorting; the texts below use the plain counts.
    row.played = int(P) + STATS_INT_OFFSET;
    row.won = int(W) + STATS_INT_OFFSET;
    row.lost = int(L) + STATS_INT_OFFSET;
    snprintf(row.text[2], sizeof row.text[2], "%u", P);
    snprintf(row.text[3], sizeof row.text[3], "%u", W);
    snprintf(row.text[4], sizeof row.text[4], "%u", L);
    row.wonFraction = float(W) / float(P);
    snprintf(row.text[5], 8, "%.1f%%", double(Round1(1000.0f * float(W) / float(P))));
    // Without any points there is nothing to divide by: the text stays empty, the sort value
    // becomes the empty one and the colour below stays white.
    if (PF + PA)
    {
      row.pointsFraction = float(PF) / float(PF + PA);
      snprintf(row.text[6], 8, "%.1f%%", double(Round1(1000.0f * float(PF) / float(PF + PA))));
    }
    else
      row.pointsFraction = STATS_EMPTY_FLOAT;
    // Points of both sides together per game, so a single 21-15 game gives 36.0.
    row.averagePoints = float(PF + PA) / float(P);
    snprintf(row.text[7], sizeof row.text[7], "%.1f", double(row.averagePoints));
    // Win gaps exist only if a game was won and lose gaps only if one was lost. Otherwise the
    // empty values are stored, and the matching texts below are left blank.
    row.averageWinGap = W ? float(g.SumWinMargins) / float(W) : STATS_EMPTY_FLOAT;
    row.averageLoseGap = L ? float(g.SumLoseMargins) / float(L) : STATS_EMPTY_FLOAT;
    row.maxWinGap = W ? int(g.MaxWinMargin) + STATS_INT_OFFSET : STATS_EMPTY_INT;
    row.maxLoseGap = L ? int(g.MaxLoseMargin) + STATS_INT_OFFSET : STATS_EMPTY_INT;
    if (W)
    {
      snprintf(row.text[8], sizeof row.text[8], "%.1f", double(row.averageWinGap));
      snprintf(row.text[10], sizeof row.text[10], "%u", g.MaxWinMargin);
    }
    if (L)
    {
      snprintf(row.text[9], sizeof row.text[9], "%.1f", double(row.averageLoseGap));
      snprintf(row.text[11], sizeof row.text[11], "%u", g.MaxLoseMargin);
    }
    row.wonColour = StatisticsFractionColour(row.wonFraction);
    row.pointsColour = PF + PA ? StatisticsFractionColour(row.pointsFraction) : WHITE;
    row.nameColour = row.wonColour;
    rows.push_back(row);
  }
  // Directions 0 and -1 both give -1, largest numbers first; only a positive direction reverses
  // the order.
  const int sign = 2 * (direction > 0 ? 1 : 0) - 1;
  // Equal values fall back to the name in ascending order and then to the order key, whichever
  // direction is chosen, so reversing a column does not reverse its tied rows.
  std::stable_sort(rows.begin(), rows.end(), [column, sign](const StatsRow& a, const StatsRow& b) {
    const long long c = CompareColumn(a, b, column, sign);
    if (c != 0)
      return c < 0;
    if (a.name != b.name)
      return a.name < b.name;
    return a.orderKey < b.orderKey;
  });
  // The rank is the position in the finished sort, so it is written last and tied rows still get
  // different numbers. Sorting by column 0 compares the order keys, not these texts.
  for (size_t i = 0; i < rows.size(); ++i)
    snprintf(rows[i].rank, sizeof rows[i].rank, "%d", int(i + 1));
  return rows;
}

// Checks the range itself and returns null on either side of it, so callers must test the result
// before using it as a button's text.
const char* StatisticsLevelText(int level)
{
  if (level < 0 || level > 7)
    return nullptr;
  return EngLanguagesGetStringOrDefault("user_level_strs", level, "-");
}

const std::vector<StatsRow>& TUserStatsRows() { return shownRows; }

// ================================================================================================
// 2. 'tUIN'
// ================================================================================================
namespace
{
// The cast is unchecked: these controllers must be run by a MenuScreens, whose common frame
// supplies the title, the back button and the shared button handling.
CommonCC* Frame(MWinScreens* screens) { return static_cast<MenuScreens*>(screens)->GetCommonCC(); }

// Shows wins over games, such as 3/5, or a dash when nothing was played, so that 0/0 never
// appears.
void SetWins(MWinButton* b, unsigned won, unsigned played)
{
  if (!b)
    return;
  char text[32];
  if (played >= 1)
    snprintf(text, sizeof text, "%u/%u", won, played);
  else
    snprintf(text, sizeof text, "-");
  b->SetText(text);
}

// Control modes 0 and 1 are the ones whose games TUser::GameCountsInStats refuses, so the note is
// enabled just for them. Missing options are treated as mode 2, which disables it.
void EnableNote(MWinButton* note)
{
  const PlayerOptions* options = DesignGetOptions(0);
  const int mode = options ? options->ModeSettings.ControlMode : 2;
  if (!note)
    return;
  if (mode == 0 || mode == 1)
    note->Enable();
  else
    note->Disable();
}
}  // namespace

// Fills the summary once, on entry. The title and back button come first, so they are in place
// even when there is no player and the rest is skipped.
void TUserInfoCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(EngLanguagesGetStringOrDefault("USERS_STATISTICS", 0, "USERS_STATISTICS"), 0, 0);
  frame->AddBackButton(nullptr, static_cast<CommonCC::PlainCallback>(nullptr));
  PlayerInfo* player = Player1();
  if (!player)
    return;
  if (MWinButton* b = Get(W::Name))
    b->SetText(player->Name);
  if (MWinButton* b = Get(W::TimePlaying))
  {
    char text[64];
    TUser::GetPlayTimeString(text, player);
    b->SetText(text);
  }
  for (int k = 0; k < USER_NUM_SPEEDS; ++k)
  {
    UserSpeedStats& s = player->Stats.Speed[k];
    // The button ids are worked out by adding the speed number, so each group (Level, Wins,
    // MpLevel, MpWins) must stay consecutive in TUserInfoW, in the order of the speeds.
    if (MWinButton* b = Get(TUserInfoW(int(W::Level1) + k)))
    {
      if (s.HighestLevel > 7)
      {
        DebugError(ENG_FN, "Bad level num: %d", s.HighestLevel);
        s.HighestLevel = 7;
      }
      else if (const char* text = StatisticsLevelText(s.HighestLevel))
        b->SetText(text);
    }
    SetWins(Get(TUserInfoW(int(W::Wins1) + k)), s.GamesWon, s.GamesPlayed);
    if (MWinButton* b = Get(TUserInfoW(int(W::MpLevel1) + k)))
    {
      if (s.MpLevel > 7)
        DebugError(ENG_FN, "Bad MP level num: %d", s.MpLevel);
      else if (const char* text = StatisticsLevelText(s.MpLevel))
        b->SetText(text);
    }
    SetWins(Get(TUserInfoW(int(W::MpWins1) + k)), s.MpGamesWon, s.MpGamesPlayed);
  }
  EnableNote(Get(W::Note));
}

void TUserInfoCollectionController::TickCB() {}
void TUserInfoCollectionController::RenderCB(int) {}

// Handles only the button that opens the opponent table, returning 1 to mark the press as dealt
// with; everything else goes to the common frame.
char TUserInfoCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button && button == Get(W::ViewStats))
  {
    if (MenuScreens* s = RunningPlayers().Screens())
      s->GoToScreen(SCREEN_tUST);
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// 3. 'tUST'
// ================================================================================================
namespace
{
// Two lines each of at most about six letters, so that the narrow columns show them at a readable size;
// the rank column is too narrow for a word, and a line too long for its column is squeezed sideways
// ("per Game", "Lose Gap" were).
const char* const HEADINGS[STATS_COLUMNS] = {"#",             "Name",          "Games\nPlayed", "Games\nWon",
                                             "Games\nLost",   "Games\nWon %",  "Points\nWon %", "Points\na Game",
                                             "Avg.\nWon By",  "Avg.\nLost By", "Max.\nWon By",  "Max.\nLost By"};

// Points into player 1's own record, so a write through it changes what is saved with the
// statistics. Index 0 is the game type and 1 the sort setting; the result is null without a
// player.
EngUInt8* StoredChoice(int which)
{
  PlayerInfo* player = Player1();
  return player ? &player->Stats.reserved[which] : nullptr;
}

const char* CellText(int row, int column, MWinTabPanel*)
{
  // A negative row asks for a heading. Real rows are checked against the current vector, since the
  // table asks for cells by number and knows nothing of the rows themselves.
  if (row < 0)
    return column >= 0 && column < STATS_COLUMNS ? HEADINGS[column] : "?";
  if (row >= int(shownRows.size()) || column < 0 || column >= STATS_COLUMNS)
    return nullptr;
  const StatsRow& r = shownRows[size_t(row)];
  if (column == 0)
    return r.rank;
  if (column == 1)
    return r.name.c_str();
  return r.text[column];
}

const float* CellScale(int row, int column, MWinTabPanel*)
{
  // The headings at 0.8: at 0.62 their letters were about 6 pixels high in an 800 x 600 window. The
  // number columns' width (the name column gave up a fifth of its own for them) takes a line of about
  // six letters at 0.8 (HEADINGS keeps to that).
  static const float heading[2] = {0.8f, 0.8f}, rank[2] = {0.7f, 0.7f}, name[2] = {0.9f, 0.9f};
  // The scale pairs are static because the table receives a pointer, which must stay good after
  // this returns. The number columns have no pair of their own and return null.
  if (row < 0)
    return heading;
  if (column == 0)
    return rank;
  if (column == 1)
    return name;
  return nullptr;
}

const _ColourRGBA* CellColour(int row, int column, MWinTabPanel*)
{
  // Pale yellow at full strength over the heading's dark blue (a dimmed beige read grey at small sizes).
  static const _ColourRGBA heading = {1.0f, 0.95f, 0.75f, 1.0f};
  if (row < 0)
    return &heading;
  if (row >= int(shownRows.size()))
    return nullptr;
  const StatsRow& r = shownRows[size_t(row)];
  // The name shares the colour of the games-won fraction, set when the row was built, so a good or
  // bad record shows without reading the figures.
  switch (column)
  {
    case 1: return &r.nameColour;
    case 5: return &r.wonColour;
    case 6: return &r.pointsColour;
    default: return nullptr;
  }
}
}  // namespace

// Rebuilds the rows from the record, the chosen speed, the stored game type and the table's sort.
// It runs on entry and after each change, and also works without a table, using column 5 with the
// largest first.
void TUserStatsFill()
{
  TUserStatsCollectionController* c = TUserStatsCollectionController::singleton;
  MWinTabPanel* table = c ? c->Get<MWinTabPanel>(TUserStatsW::Table) : nullptr;
  PlayerInfo* player = Player1();
  // Cleared before the player check, so that rows of an earlier player are not left behind when
  // there is none now.
  shownRows.clear();
  if (!player)
  {
    if (table)
      table->SetNumRows(0);
    return;
  }
  int column = 5, direction = 0;
  if (table)
  {
    column = table->GetSortInfo()->column;
    direction = table->GetSortInfo()->direction;
  }
  const int speed = std::clamp(int(chosenSpeed), 0, USER_NUM_SPEEDS - 1);
  const EngUInt8* type = StoredChoice(0);
  // The rows are replaced before the table learns their number, so that a cell it asks for is
  // already there.
  shownRows = StatisticsBuildRows(player->Stats.Speed[speed], type ? *type : 0, STATS_FIRST_PERSON, STATS_LAST_PERSON,
                                  column, direction);
  if (table)
    table->SetNumRows(int(shownRows.size()));
}

// Sets up the choices, then the table's callbacks and sort, and fills last, because TUserStatsFill
// reads all of these.
void TUserStatsCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(
    EngLanguagesGetStringOrDefault("ComputerOpponentStatistics", 0, "ComputerOpponentStatistics"), 0, 0);
  frame->AddBackButton(nullptr, static_cast<CommonCC::PlainCallback>(nullptr));
  if (MWinButton* b = Get(W::GameType))
    b->Disable();
  if (MWinButton* b = Get(W::ForGameTypeText))
    b->Disable();
  // With the game-type choice disabled, an old stored value could not be changed back by the
  // player, so each entry returns it to 0, all games.
  if (EngUInt8* type = StoredChoice(0))
    *type = 0;
  PlayerOptions* options = DesignGetOptions(0);
  const int speed = options ? std::clamp(int(options->Settings.GameSpeed), 0, 9) : 0;
  if (MWinButton* choice = Get(W::GameSpeed))
  {
    SettingsSetupGameSpeedButtons(nullptr, nullptr, choice, 1, false, speed, true);
    // Set before the variable is registered, so that the button and the first fill both start from
    // the speed in the player's options.
    chosenSpeed = static_cast<char>(speed);
    choice->ChoiceRegisterCharVariable(&chosenSpeed, 0);
  }
  if (MWinButton* type = Get(W::GameType))
  {
    type->ChoiceSetArrowMode(1);
    type->ChoiceSetStringsLanguageToken(4, "StatsGameTypesList");
    // The choice is tied directly to the byte in the player's record. Its four entries must stay
    // in the order of the statistics groups, because TUserStatsFill uses the byte as the group
    // number.
    if (EngUInt8* stored = StoredChoice(0))
      type->ChoiceRegisterCharVariable(reinterpret_cast<char*>(stored), 0);
  }
  EnableNote(Get(W::Note));
  MWinTabPanel* table = Get<MWinTabPanel>(W::Table);
  if (!table)
    return;
  // A heading tall enough for the two lines of each column's name at the headings' size.
  table->SetPreferencesValues(1, 1, 0, 0, 0, 1, 38.0f);
  table->SetRenderPreferencesValues(1, 4.0f, 2.0f, -1.0f, 4.0f, 1, 2.0f, 2.0f, 1, 0.25f, 1, 0.5f);
  table->SetEntryCallback(5, STATS_COLUMNS, 12, &CellText);
  table->SetCellFormatCallback(&CellScale);
  table->SetCellColourCallback(&CellColour);
  EngUInt8* sort = StoredChoice(1);
  int column = 5, direction = -1;
  // A setting that does not decode, such as the 0 of a cleared record, is replaced by the default.
  // The decoder has by then already set column 5 and direction -1, which is what 45 stands for.
  if (sort && !StatisticsDecodeSort(*sort, &column, &direction))
    *sort = STATS_DEFAULT_SORT;
  table->SetSortInfo(column, static_cast<char>(direction), 0);
  table->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
  table->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  table->SetColumnWidthPercentage(0, 3);
  // The longest computer name (12 letters at 0.9) fits a sixth of the table.
  table->SetColumnWidthPercentage(1, 16);
  // Must follow SetSortInfo, as the fill takes the column and direction from the table and not
  // from the stored byte.
  TUserStatsFill();
}

void TUserStatsCollectionController::TickCB() {}
void TUserStatsCollectionController::RenderCB(int) {}

char TUserStatsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (!button)
    return Frame(screens)->ButtonsCallback(button, info);
  // Both choices are tied to variables the fill reads, so there is no value to fetch here;
  // rebuilding is enough.
  if (button == Get(W::GameSpeed) || button == Get(W::GameType))
  {
    TUserStatsFill();
    return 1;
  }
  if (button == Get(W::StatsTypeInfo))
  {
    if (MWin* mwin = GetMWin())
      mwin->PopupMessageNoTitle(EngLanguagesGetStringOrDefault("Stats_InfoMsg", 0, "Stats_InfoMsg"));
    return 1;
  }
  if (button == Get(W::Table))
  {
    // Only a click on a heading changes the order. Other clicks in the table are still reported as
    // handled, so they do not reach the common frame.
    if (info && info->tabPanelHeadingClicked)
    {
      MWinTabPanel* table = Get<MWinTabPanel>(W::Table);
      // Direction -1 is stored as 0, which sorts the same way: column 5 is kept as 46, or as 47
      // when reversed. Without a player there is nowhere to store it, but the table is still
      // filled again.
      if (EngUInt8* sort = StoredChoice(1); sort && table)
        *sort = static_cast<EngUInt8>(
          StatisticsEncodeSort(table->GetSortInfo()->column, std::max<int>(0, table->GetSortInfo()->direction)));
      TUserStatsFill();
    }
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// 4. Button helpers
// ================================================================================================
void GetButtonRectInts(MWinButton* button, EngInt32* left, EngInt32* top, EngInt32* right, EngInt32* bottom)
{
  // Without a button the outputs keep whatever the caller had in them, so a caller that may pass
  // null should set them first.
  if (!button)
    return;
  _Dimension d{};
  button->GetDimension(&d);
  if (left)
    *left = EngInt32(d.x);
  if (top)
    *top = EngInt32(d.y);
  // The sum is cut to a whole number, not its parts: x 10.6 with width 20.6 gives 31, where
  // cutting each first would give 30.
  if (right)
    *right = EngInt32(d.x + d.width);
  if (bottom)
    *bottom = EngInt32(d.y + d.height);
}

void GetButtonDimensionDiscarded(MWinButton* button)
{
  if (!button)
    return;
  _Dimension d{};
  button->GetDimension(&d);
}
