// AccountScreensProfile.cpp - the account profile 'aPRO' and the online rankings 'aRNK' (see
// AccountScreens.h).
#include "AccountScreens.h"

#include "Account.h"
#include "AccountPopupsMWin.h"
#include "AccountScreensShared.h"
#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngGoOnline.h"
#include "EngJson.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngDate.h"
#include "EngResModes.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinScreens.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "PlayersScene.h"
#include "User.h"
#include "WebService.h"
#include "MenuScreens.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
// The game shows the competitive rankings only (network play is not split into competitive and casual).
constexpr bool kCompetitiveOnly = true;
// Has the same value as the game_type that GetRankings sends for kind 0, so the rating on the
// profile and the competitive table ask for the same sort of game.
constexpr signed char kRankedGameType = 2;

const char kRankingsInfo[] =
  "Your online level is updated after each online game you play, and is calculated based on your result and also "
  "on the level(s) of your opponent(s).\n\nFor the first few games you play online your level will change quite a "
  "bit.\n\nYour level may also decline after periods of inactivity. System wide level changes may also be made "
  "from time to time on the server if deemed necessary.";

// Runs when the rankings explanation is closed. The popup is opened with Ok and Cancel semantics
// but relabelled buttons, so the cancel side is the one that leads to the web page.
void RankingsInfoDone(MWin* mwin, char result, void*)
{
  // "More Info..." is the second button.
  if (result != MWIN_POPUP_RESULT_OK)
    VariousGoToWebsitePage(mwin, nullptr, "network/rankings", 1, 0, 1, 0);
}
}  // namespace

// Shared by both screens: the extra button of the rankings window and the info button of the
// profile end up here. It refuses to open when the window system is off or another popup is
// already up, and logs the reason instead.
void AccProfileCC_RankingsInfoCB(MWin* mwin)
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (!mwin->IsOn() || mwin->IsPopupOn())
  {
    DebugErrorCode(ENG_FN, CACN);
    return;
  }
  // The button texts are set first because the popup opened on the next line is the one meant to
  // carry them; the same order is kept for the "Re-send email" popup.
  mwin->PopupSetButtonTexts("Ok", "More Info...");
  mwin->PopupOkCancel("Competitive Games Rankings", kRankingsInfo, &RankingsInfoDone, nullptr);
}

// ================================================================================================
// Rankings 'aRNK'
// ================================================================================================
bool AccRankingsLess(const AccRankingsRow& a, const AccRankingsRow& b, int column, int direction)
{
  const int byName = strcmp(a.name, b.name);  // bytes compared as unsigned characters
  // For the number columns direction 1 puts small values first and any other direction puts large
  // values first. With direction 0, 12 wins sort ahead of 7.
  auto numbers = [&](unsigned x, unsigned y) -> int {
    if (x == y)
      return 0;
    const bool less = direction == 1 ? x < y : x > y;
    return less ? -1 : 1;
  };
  int order = 0;
  switch (column)
  {
  case 0:
    // Places run the opposite way to the other numbers: direction 0 puts the lowest place on top.
    // For places 3 and 8 with direction 0 both sides of the == are true, giving -1, so 3 comes
    // first.
    if (a.position != b.position)
      order = (direction == 0) == (a.position < b.position) ? -1 : 1;
    break;
  case 1:
    // Direction 1 reverses the names; any other direction lists them from A to Z.
    if (byName)
      order = direction == 1 ? -byName : byName;
    break;
  case 2:
    order = numbers(a.played, b.played);
    break;
  case 3:
    order = numbers(a.won, b.won);
    break;
  case 4:
    order = numbers(a.lost, b.lost);
    break;
  case 5:
    order = numbers(a.ranking, b.ranking);
    break;
  // An unknown column leaves order at zero, so the rows are then sorted by name alone.
  default:
    break;
  }
  // The tie-break ignores direction, so equal rows keep A to Z order even in a reversed column.
  if (!order)
    order = byName;
  return order < 0;
}

// Chooses a row's colour from its zero-based place p and the player's own place, with own negative
// when the player has none. The tests run from the top down, so a place among the first 50 keeps
// its band colour even when it is the player's own.
_ColourRGBA AccRankingsRowColour(int p, int own)
{
  if (p == 0)
    return {0.6941f, 1, 0.5569f, 1};
  // The alpha fades by 0.05 a place: p = 1 gives 1, p = 5 gives 0.8 and p = 9 gives 0.6.
  if (p >= 1 && p <= 9)
    return {0.5553f, 0.8f, 0.4455f, std::max(0.4f, 1 - (p - 1) * 0.05f)};
  // The fade starts again at full alpha and is slower, 0.01 a place: p = 10 gives 1 and p = 49
  // gives 0.61.
  if (p >= 10 && p <= 49)
    return {0.8745f, 1, 0.4431f, std::max(0.4f, 1 - (p - 10) * 0.01f)};
  // Without an own place there is no distance to measure, so this must come before the subtraction
  // below.
  if (own < 0)
    return {1, 0.9255f, 0.8902f, 0.8f};
  if (p == own)
    return {1, 1, 1, 1};
  // Rows dim with their distance from the player: one place away gives alpha 0.8, four away 0.5,
  // and from five on it stays at 0.5.
  const int d = std::abs(p - own);
  return {1, 1, 1, d < 5 ? 0.9f - d * 0.1f : 0.5f};
}

namespace
{
const char* RankingsCellCB(int row, int column, MWinTabPanel* panel);
const _ColourRGBA* RankingsColourCB(int row, int column, MWinTabPanel* panel);
// The panel's callbacks are plain functions that receive a row, a column and the panel but no
// screen, so they reach the screen through this pointer. While it is null they return an empty
// text or no colour.
AccRankingsCC* g_rankings = nullptr;  // the screen whose table the panel shows

// Indexed by kind: 0 is competitive and 1 is casual. GetRankings turns the same numbers into game
// types 2 and 3.
const char* kKinds[] = {"Competitive", "Casual"};
}  // namespace

// Sets up the table panel and the two kind selectors, settles on a valid kind, then shows whatever
// rows the table already holds. The request to the server is left to TickCB.
void AccRankingsCC::StartingCB(void*)
{
  // Set before the panel is given its callbacks, since those read this pointer to find the rows.
  g_rankings = this;
  if (MWinTabPanel* panel = Get<MWinTabPanel>(W::Rankings))
  {
    panel->SetPreferencesValues(1, 1, 0, 1, 0, 1, 0);
    panel->SetRenderPreferencesValues(0, -1, -1, -1, -1, 1, -1, -1, 1, 0.9f, 1, 0.9f);
    panel->SetEntryCallback(0, 6, 0, &RankingsCellCB);
    panel->SetCellColourCallback(&RankingsColourCB);
    panel->SetDefaultTextStyle(0.7f, 0.7f, 1, 1, 1, 0.5f);
    const int widths[6] = {8, 38, 9, 9, 9, 18};
    const int aligns[6] = {MWIN_ALIGN_CENTRE, MWIN_ALIGN_LEFT, MWIN_ALIGN_CENTRE,
                           MWIN_ALIGN_CENTRE, MWIN_ALIGN_CENTRE, MWIN_ALIGN_CENTRE};
    for (int c = 0; c < 6; ++c)
    {
      panel->SetColumnWidthPercentage(c, widths[c]);
      panel->SetColumnTextAlign(c, aligns[c]);
    }
    panel->SetColumnTextStyleValues(0, 0.8f, 0.8f, 1, 1, 1, 0.5f);
    for (int c = 2; c <= 4; ++c)
      panel->SetColumnTextStyleValues(c, 0.8f, 0.8f, 1, 1, 1, 0.8f);
  }
  if (MWinButton* b = Get(W::WhichPanel))
    b->PanelSetStrings(2, 2, kKinds);
  if (MWinButton* b = Get(W::Which))
  {
    b->ChoiceSetStrings(2, kKinds);
    b->Disable();
  }
  // kind selects the table in every later step, so a value outside 0 and 1 is brought back to 0
  // before Table(kind) is used.
  if (kind < 0 || kind > 1)
    kind = 0;
  if (kCompetitiveOnly)
  {
    kind = 0;
    if (window)
      window->SetTitleText("Competitive Games Rankings");
    MWinButton* table = Get(W::Rankings);
    // The table is centred only while the kind selector is still enabled. The block below disables
    // it, so this test has to come first, and a second run on the same buttons does not centre the
    // table again.
    if (table && EngUtilsIsDesktop() && Get(W::WhichPanel) && Get(W::WhichPanel)->IsEnabled() && window)
    {
      // No count is passed with the group, so the null entry marks its end.
      MWinButton* group[] = {table, nullptr};
      window->CenterGroupOfButtons(group, 1, 0);
    }
    if (MWinButton* b = Get(W::WhichPanel))
    {
      b->Disable();
      b->Hide();
    }
    if (MWinButton* b = Get(W::Which))
      b->Hide();
  }
  RefreshTable();
}

// Asks for the rankings on the first tick and again once 120 seconds have passed since the last
// attempt. A time of 0 in requested means the table has not been asked for.
void AccRankingsCC::TickCB()
{
  AccRankingsTable& t = Table(kind);
  const double now = EngMainTime;
  if (t.requested == 0 || now - t.requested >= 120)
  {
    // The time is stored before the request goes out, so a failed attempt also waits the full 120
    // seconds instead of repeating on the next tick. At a clock of 0 a tiny positive value is
    // stored, because 0 would read as not asked yet.
    t.requested = now > 0 ? now : 1e-9;
    // The message is held back while a popup is already shown, so repeated failures do not stack
    // up.
    if (!GetRankings() && !AccountScreensPopupShown(mwin))
      AccountScreensTell(mwin, nullptr,
                         "Could not get the rankings.\n\nPlease check your internet connection or try again later."
                         "\n\nMore information may be available in the logs in the \"About\" section.",
                         0, true);
  }
}

void AccRankingsCC::RenderCB(int) {}

// Builds a JSON request, encodes it, posts it and waits for the answer, which ReadReply then turns
// into rows. It returns false for each failure the player should be told about, and TickCB shows
// the message.
bool AccRankingsCC::GetRankings()
{
  if (!Account_AreRatingsAvailable())
  {
    DebugErrorCode(ENG_FN, NAVL);
    return false;
  }
  Account* account = AccountScreensAccountOf(game);
  if (!account)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  if (!account->IsSetup())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // Shown before the transfer because the download below is waited for right here, and nothing
  // else runs on this screen until it returns.
  AccountScreensFlash(mwin, "Updating...");
  if (kind != 0 && kind != 1)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  json::Object request = json::Object::object();
  const char* userName = account->GetUserNameA();
  if (!userName || !*userName)
    DebugErrorCode(ENG_FN, NSTP);
  // The additions are chained so that the first one to fail ends the request before anything is
  // allocated for it.
  if (!EngJsonAddStringToObject(request, "program", account->GetProgramName()) ||
      !EngJsonAddStringToObject(request, "room_name", "") ||
      !EngJsonAddCharToObject(request, "game_type", char(kind == 0 ? 2 : 3)) ||
      !EngJsonAddStringToObject(request, "user_name", userName ? userName : ""))
    return false;
  char* text = EngJsonWriteObjectToString(request);
  if (!text)
    return false;
  const std::string key = WebServiceKey(WEB_SCRIPT_GET_RATINGS_IG);
  // The length is strlen plus one, so the terminating zero travels with the text. The text buffer
  // is released right after this call, whether or not it gave a body.
  char* body = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), text, unsigned(strlen(text) + 1), 0, 0, nullptr);
  EngFree(text, 0, ENG_FN);
  if (!body)
    return false;
  CurlInterface transfer("ACCR");
  const std::string url = WebServiceUrl(WEB_SCRIPT_GET_RATINGS_IG);
  const bool sent = transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, 51200, body, unsigned(strlen(body)), 0,
                                                     WebServiceTimeoutSeconds(), nullptr) != 0;
  // Released before the result is looked at, so a failed transfer does not leak the encoded body.
  EngFree(body, 0, ENG_FN);
  if (!sent)
    return false;
  const char* reply = transfer.GetDownloadedData();
  if (!reply || !*reply)
  {
    DebugError(ENG_FN, "No data");
    return false;
  }
  // This answer makes the screen close itself. Setting requested back to 0 lets the next visit ask
  // at once, and returning true keeps TickCB from reporting an error for it.
  if (strncmp(reply, "Exiting.", 8) == 0)
  {
    DebugInfoFn(ENG_FN, "Need to re-enter screen.");
    Table(kind).requested = 0;
    AccountScreensGoBack(screens);
    return true;
  }
  // A usable answer starts with "Y " and the encoded data follows; the decoding below skips those
  // two characters.
  if (strncmp(reply, "Y ", 2) != 0)
  {
    DebugError(ENG_FN, "Could not get data.");
    return false;
  }
  unsigned length = 0;
  // Uses the same key as the request, which was built from the same script identifier.
  char* decoded = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key.c_str(), reply + 2, &length);
  if (!decoded || !length)
  {
    EngFree(decoded, 0, ENG_FN);
    DebugError(ENG_FN, "No dec data");
    return false;
  }
  // strnlen stops at the terminating zero if there is one and otherwise at the decoded length, so
  // the copy never reads past the data.
  std::string json(decoded, strnlen(decoded, length));
  EngFree(decoded, 0, ENG_FN);
  return ReadReply(json.c_str());
}

// Checks the reply and fills the table of the current kind. The old rows survive a reply whose
// range is unusable, because the table is cleared only after the range has passed its checks.
bool AccRankingsCC::ReadReply(const char* jsonText)
{
  AccRankingsTable& t = Table(kind);
  json::Object object;
  if (!jsonText || !EngJsonReadObjectFromString(&object, jsonText) || !object.is_object())
    return false;
  // The three numbers are the first place, the last place and the player's own place, where a
  // negative own place means none. The defaults describe a player without a place.
  int range[3] = {0, 0, -1};
  auto r = object.find("range");
  if (r == object.end() || !r->is_array() || r->size() != 3 || !EngJsonGetArrayOfIntsFromObject(object, "range", 3, range))
  {
    DebugError(ENG_FN, "Bad data (r).");
    return false;
  }
  // Both ends count, so a range of 40 to 59 expects 20 values, and 0 to -1 expects none, which is
  // a valid empty list. Widening to long long first keeps the subtraction from overflowing an int.
  const long long expected = (long long)range[1] - range[0] + 1;
  if (expected < 0)
  {
    DebugError(ENG_FN, "Bad data: %d %d %d", range[0], range[1], range[2]);
    return false;
  }
  t.Clear();
  if (MWinTabPanel* panel = Get<MWinTabPanel>(W::Rankings))
    panel->RemoveAllRows();
  if (expected == 0)
    return true;
  // The JSON accessors used below can throw on unexpected types. Catching here turns that into an
  // ordinary failure with an empty table.
  try
  {
    auto values = object.find("values");
    const size_t have = values != object.end() && values->is_array() ? values->size() : 0;
    // The number of values has to match the range exactly, because each row's place is worked out
    // from its index and not sent with it.
    if ((long long)have != expected)
    {
      DebugError(ENG_FN, "Bad data (nr: %d != %d).", int(have), int(expected));
      return false;
    }
    auto top = object.find("top");
    bool good = true;
    // Appends the rows of one list. An entry that is not an array of five stops the reading and
    // fails the reply, while an entry with a bad name or number is only logged and left out.
    auto read = [&](const json::Object& list, int base, bool isTop) {
      int index = 0;
      for (const json::Object& entry : list)
      {
        if (!entry.is_array() || entry.size() != 5)
        {
          DebugError(ENG_FN, "Row %d: Bad data (nrv: %d != 5).", index, entry.is_array() ? int(entry.size()) : 0);
          return false;
        }
        AccRankingsRow row{};
        // Places are zero-based. Rows of the top list count from 0 and the others from the start
        // of the range, so with a base of 40 the fourth entry gets place 43.
        row.position = isTop ? index : base + index;
        bool ok = true;
        if (!entry[0].is_string() || entry[0].get<std::string>().empty())
        {
          DebugError(ENG_FN, "Row %d: Bad name.", index);
          ok = false;
        }
        else
          EngSafeStrcpy(row.name, entry[0].get<std::string>().c_str(), sizeof(row.name));
        // Numbers are held as doubles so that the limits can be tested before the conversion;
        // 4294967295 is exact in a double, and converting a larger one to unsigned would be
        // undefined.
        double v[4] = {};
        for (int e = 1; e <= 4 && ok; ++e)
        {
          if (!entry[size_t(e)].is_number() || entry[size_t(e)].get<double>() < 0 ||
              entry[size_t(e)].get<double>() > 4294967295.0)
          {
            DebugError(ENG_FN, "Row %d: Val %d: Bad entry %d.", index, e,
                       entry[size_t(e)].is_number() ? int(entry[size_t(e)].get<double>()) : 0);
            ok = false;
          }
          else
            v[e - 1] = entry[size_t(e)].get<double>();
        }
        if (ok)
        {
          // The entry's order after the name is ranking, played, won, lost.
          row.ranking = (unsigned short)(unsigned)v[0];
          row.played = unsigned(v[1]);
          row.won = unsigned(v[2]);
          row.lost = unsigned(v[3]);
          t.rows.push_back(row);
        }
        // Counts skipped entries as well, so one bad row does not shift the places of those after
        // it.
        ++index;
      }
      return true;
    };
    // The top list is optional; without it only the rows of the range are read.
    if (top != object.end() && top->is_array())
      good = read(*top, 0, true);
    if (good)
      good = read(*values, range[0], false);
    if (!good)
    {
      // The rows read before the bad entry stay, without a place of the player's own.
      t.first = 0;
      t.own = -1;
      return false;
    }
  }
  catch (const std::exception& e)
  {
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
    t.Clear();
    return false;
  }
  if (t.rows.empty())
  {
    DebugInfoFn(ENG_FN, "Got no rankings");
    t.Clear();
    return true;
  }
  // The own place must be stored before RefreshTable runs, since that scrolls to the row carrying
  // it.
  t.first = range[0];
  t.own = range[2] < 0 ? -1 : range[2];
  RefreshTable();
  return true;
}

// Orders the rows of the current kind by the column and direction the panel reports. Without a
// panel both stay 0, which lists the best place first.
void AccRankingsCC::Sort()
{
  AccRankingsTable& t = Table(kind);
  if (t.rows.size() < 2)
    return;
  int column = 0;
  int direction = 0;
  if (MWinTabPanel* panel = Get<MWinTabPanel>(W::Rankings))
  {
    const _MWinTabPanelSortInfo* info = panel->GetSortInfo();
    // A negative column from the panel is taken as column 0, the place.
    column = std::max(0, info->column);
    direction = info->direction;
  }
  std::sort(t.rows.begin(), t.rows.end(),
            [&](const AccRankingsRow& a, const AccRankingsRow& b) { return AccRankingsLess(a, b, column, direction); });
}

// Brings the panel and both selectors into line with the current kind. It runs after new data,
// after a click on a heading and after a change of kind, and sorts each time because the rows are
// stored in display order.
void AccRankingsCC::RefreshTable()
{
  AccRankingsTable& t = Table(kind);
  MWinTabPanel* panel = Get<MWinTabPanel>(W::Rankings);
  if (!t.rows.empty())
  {
    Sort();
    if (panel)
    {
      panel->SetNumRows(int(t.rows.size()));
      // After sorting, a row's index no longer equals its place, so the player's row has to be
      // searched for by place.
      for (size_t i = 0; i < t.rows.size(); ++i)
        if (t.rows[i].position == t.own)
          panel->ScrollToRow(int(i));
    }
  }
  else if (panel)
    panel->SetNumRows(0);
  if (MWinButton* b = Get(W::WhichPanel))
    b->PanelSetPos(kind, 0, 0);
  // Uses the variant without a callback, as the ordinary one could lead back into SetChangedCB.
  if (MWinButton* b = Get(W::Which))
    b->ChoiceSetSelNoCallback(kind);
}

void AccRankingsCC::SetChangedCB(int newKind)
{
  // The selectors are hidden while only competitive rankings are shown, so arriving here then is
  // unexpected and is logged.
  if (kCompetitiveOnly)
    DebugErrorCode(ENG_FN, IERR);
  if (newKind != kind && (newKind == 0 || newKind == 1))
  {
    kind = (signed char)newKind;
    RefreshTable();
  }
}

// Returns the text of one table cell, with row -1 standing for the headings. Row texts are written
// into the member buffer cell, so a returned pointer holds its text only until the next call.
const char* AccRankingsCC::Cell(int row, int column)
{
  AccRankingsTable& t = Table(kind);
  cell[0] = 0;
  static const char* const kHeadings[6] = {"Pos.", "Name", "Played", "Won", "Lost", "Ranking"};
  if (row == -1)
    return column >= 0 && column < 6 ? kHeadings[column] : "";
  if (row < 0 || row >= int(t.rows.size()))
    return cell;
  const AccRankingsRow& r = t.rows[size_t(row)];
  switch (column)
  {
  case 0:
    // Places are stored from 0 and shown from 1, so position 0 reads "1.".
    snprintf(cell, sizeof(cell), "%u.", unsigned(r.position + 1));
    break;
  case 1:
    EngSafeStrcpy(cell, r.name, sizeof(cell));
    break;
  case 2:
    snprintf(cell, sizeof(cell), "%u", r.played);
    break;
  case 3:
    snprintf(cell, sizeof(cell), "%u", r.won);
    break;
  case 4:
    snprintf(cell, sizeof(cell), "%u", r.lost);
    break;
  case 5:
    snprintf(cell, sizeof(cell), "%u", unsigned(r.ranking));
    break;
  default:
    break;
  }
  return cell;
}

// Returns a pointer to the member colour, which the next call overwrites. A row outside the table
// gets null and so no colour of its own.
const _ColourRGBA* AccRankingsCC::RowColour(int row)
{
  AccRankingsTable& t = Table(kind);
  if (row < 0 || row >= int(t.rows.size()))
    return nullptr;
  colour = AccRankingsRowColour(t.rows[size_t(row)].position, t.own);
  return &colour;
}

namespace
{
const char* RankingsCellCB(int row, int column, MWinTabPanel*)
{
  return g_rankings ? g_rankings->Cell(row, column) : "";
}
const _ColourRGBA* RankingsColourCB(int row, int, MWinTabPanel*)
{
  return g_rankings ? g_rankings->RowColour(row) : nullptr;
}
}  // namespace

// Returns 1 when the click was handled here and 0 when it was not one of this screen's buttons.
char AccRankingsCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (!button)
    return 0;
  if (button->IsHideButtonOfParentWindow())
  {
    AccountScreensGoBack(screens);
    return 1;
  }
  if (window && button == window->GetExtraButton())
  {
    AccProfileCC_RankingsInfoCB(mwin);
    return 1;
  }
  if (button == Get(W::Rankings))
  {
    // By the time of a heading click the panel holds the new sort choice, so refreshing is enough
    // to reorder the rows.
    if (info && info->tabPanelHeadingClicked)
      RefreshTable();
    return 1;
  }
  if (button == Get(W::WhichPanel))
  {
    SetChangedCB(button->PanelGetPos());
    return 1;
  }
  if (button == Get(W::Which))
  {
    SetChangedCB(button->ChoiceGetSel());
    return 1;
  }
  return 0;
}

// ================================================================================================
// Profile 'aPRO'
// ================================================================================================
namespace
{
// Does for the profile's three panels what g_rankings does for the rankings table.
AccProfileCC* g_profile = nullptr;
bool g_refreshedFromServer = false;  // once per program run

// These live for the whole program, so the colour callbacks can hand out their addresses.
const _ColourRGBA kLabel = {1, 1, 1, 0.5f}, kValue = {1, 1, 1, 1}, kWinnerOwn = {0.45f, 1, 0.45f, 1},
                  kMiddleOwn = {1, 0.85f, 0.4f, 1}, kLoserOwn = {1, 0.45f, 0.45f, 1};

const char* InfoCellCB(int row, int column, MWinTabPanel*) { return g_profile ? g_profile->InfoCell(row, column) : ""; }
const _ColourRGBA* InfoColourCB(int, int column, MWinTabPanel*) { return column == 0 ? &kLabel : &kValue; }
const char* LevelCellCB(int row, int column, MWinTabPanel*) { return g_profile ? g_profile->LevelCell(row, column) : ""; }
const _ColourRGBA* LevelColourCB(int row, int column, MWinTabPanel*)
{
  return g_profile ? g_profile->LevelColour(row, column) : nullptr;
}
const char* GameCellCB(int row, int column, MWinTabPanel*) { return g_profile ? g_profile->GameCell(row, column) : ""; }

// Goes on only after Ok. The account is disconnected first and the user saved after it, so the
// saved state is the disconnected one; then the screen is left, even if there was no account.
void DisconnectAnswered(MWin*, char result, void* self)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  auto* me = static_cast<AccProfileCC*>(self);
  Game* game = me->GetGame();
  UserClass* user = PlayersOf(game).User();
  if (user && user->GetAccount())
  {
    user->GetAccount()->Disconnect(user->GetNameForFiles(0));
    user->Save(0);
  }
  AccountScreensGoBack(me->GetScreens());
}

void ResendAnswered(MWin* mwin, char result, void* self)
{
  // "Re-send email" is the first button.
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  auto* me = static_cast<AccProfileCC*>(self);
  Game* game = me->GetGame();
  Account* account = AccountScreensAccountOf(game);
  AccountScreensFlash(mwin, "Contacting server...");
  AccountPopupsMWin popups(mwin);
  if (account && account->ReSendActivationEmail(&popups, 1))
    AccountScreensTell(mwin, nullptr, "The activation email was re-sent.", 2, false);
}
}  // namespace

Account* AccProfileCC::TheAccount() { return AccountScreensAccountOf(game); }

// Turns a stored year-month-day text into a short date, leaving out the year when it is the given
// one. "2024-03-09" becomes "3/9" for the US in 2024, and "9/3/24" elsewhere in 2025. Text that
// does not hold three numbers comes back unchanged, and null gives an empty text.
std::string AccProfileCC::FormatDate(const char* stored, int year, bool us)
{
  int y = 0, m = 0, d = 0;
  if (!stored || sscanf(stored, "%d-%d-%d", &y, &m, &d) != 3)
    return stored ? stored : "";
  char text[32];
  const int first = us ? m : d, second = us ? d : m;
  if (y == year)
    snprintf(text, sizeof(text), "%d/%d", first, second);
  else
    snprintf(text, sizeof(text), "%d/%d/%d", first, second, y % 1000);
  return text;
}

// Shortens the address for the narrower layouts; other layouts show it whole. The limit includes
// the three dots, so in layout 1 a 19-character address becomes its first 13 characters and the
// dots, while in layout 2 it still fits.
std::string AccProfileCC::EmailForLayout(const char* email, int layout)
{
  std::string text = email ? email : "";
  size_t limit = 0;
  if (layout == 1 || layout == 3)
    limit = 16;
  else if (layout == 2 || layout == 4)
    limit = 20;
  if (limit && text.size() > limit)
    text = text.substr(0, limit - 3) + "...";
  return text;
}

void AccProfileCC::StartingCB(void*)
{
  g_profile = this;
  Account* account = TheAccount();
  if (!account)
  {
    // No player is loaded (or the player has no account record): the profile shows as not connected and
    // offers only what works without an account (Back, and Change, which explains what to do first).
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "No account: the profile shows as not connected.");
    rating = nullptr;
    Refresh();
    return;
  }
  // Set before the rating is fetched, because the next line asks for the current rating.
  account->SetCurrentRoomAndGameType("", kRankedGameType);
  rating = Account_AreRatingsAvailable() ? account->GetCurrentRating(0) : nullptr;
  const _AccountRecord& record = account->GetRecord();
  // A verified account that is not set up yet gets its details fetched, unless that has already
  // succeeded in this run. Starting it before Refresh lets the buttons show the update straight
  // away.
  if (!g_refreshedFromServer && record.verified && !record.setUp)
    StartRefresh();
  _EngMiscDate today{};
  EngMiscGetTodaysDate(&today);
  // A year that is already set is kept; only 0 is replaced by today's.
  if (!thisYear)
    thisYear = today.year;
  usOrder = strcmp(record.countryCode, "US") == 0;
  Refresh();
  // The program registered with the account (once): on the account layer's thread, TickCB keeps the answer.
  addingProduct = account->StartAddProduct();
  AccountChangeRequest::SendInBackground(addingProduct);
}

// Rebuilds everything shown from the account, the rating and whether a refresh is running. It can
// be called at any time, also without an account, and sets no data apart from emailShown.
void AccProfileCC::Refresh()
{
  Account* account = TheAccount();
  // setUp implies that account is not null, which the later uses of account behind setUp rely on.
  const bool setUp = account && account->IsSetup() != 0;
  emailShown = setUp ? EmailForLayout(account->GetRecord().email, mwin ? mwin->GetLayoutIndex() : 0) : "";
  if (MWinTabPanel* info = Get<MWinTabPanel>(W::Info))
  {
    if (setUp)
    {
      info->SetPreferencesValues(0, 0, 0, 0, 0, 0, 0);
      info->SetRenderPreferencesValues(0, 0, 0, 0, -1, 1, -1, -1, 1, 0.9f, 1, 1);
      info->SetEntryCallback(3, 2, 3, &InfoCellCB);
      info->SetCellColourCallback(&InfoColourCB);
      info->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
      info->SetColumnWidthPercentage(0, 30);
      info->SetColumnWidthPercentage(1, 70);
      info->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
    }
    else
    {
      // When not connected the panel shrinks to a single cell, which InfoCell fills with the
      // notice.
      info->SetRenderPreferencesValues(0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0);
      info->SetEntryCallback(1, 1, 1, &InfoCellCB);
    }
  }
  if (MWinButton* b = Get(W::Verify))
  {
    // Verifying is offered only for a connected account that is still unverified, and not while a
    // refresh is running.
    setUp && !account->GetRecord().verified && !refreshing ? b->Enable() : b->Disable();
    b->SetTextf("%s", refreshing ? EngLanguagesGetStringOrDefault("AccProfile_Updating", "Updating...")
                                 : EngLanguagesGetStringOrDefault("Recommend_Verify", "Verify"));
  }
  if (MWinButton* b = Get(W::Disconnect))
    account && !refreshing ? b->Enable() : b->Disable();
  // Change stays enabled without an account, since pressing it then explains what to do first.
  if (MWinButton* b = Get(W::Change))
    refreshing ? b->Disable() : b->Enable();
  // Done before the avatar button is set, so that a texture made here can be shown in the same
  // pass.
  if (account && !account->GetAvatarTexture())
    account->RecreateGraphics(0);
  if (MWinButton* b = Get(W::Avatar))
  {
    if (setUp && account->GetAvatarTexture() && account->GetAvatarFilename())
    {
      b->ClearTexBut();
      b->SetCustomTextureWhole(account->GetAvatarTexture());
    }
    else
      b->SetBackTexButToTexBut("Back3");
  }
  if (MWinButton* b = Get(W::Subscribe))
  {
    b->Disable();
    b->Hide();
  }
  // A panel without rows has nothing to draw (each frame would log that it has no rows per page): without
  // ratings or stored games the panel, its frame and its buttons are disabled and hidden.
  auto showPanel = [this](std::initializer_list<AccProfileW> ids, bool on) {
    for (AccProfileW id : ids)
    {
      EnableIf(Get(id), on);
      ShowIf(Get(id), on);
    }
  };
  const bool ratings = Account_AreRatingsAvailable();
  showPanel({W::RankingBg, W::Rankings, W::RankingsInfo, W::RankingsUpdate}, ratings);
  if (ratings)
  {
    if (MWinTabPanel* p = Get<MWinTabPanel>(W::Rankings))
    {
      p->SetPreferencesValues(0, 1, 0, 1, 0, 0, 0);
      // With a rating there are five rows of label and value; without one a single row holds the
      // "not ranked" text.
      p->SetEntryCallback(rating ? 5 : 1, 2, rating ? 5 : 1, &LevelCellCB);
      p->SetCellColourCallback(&LevelColourCB);
      p->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
      p->SetColumnWidthPercentage(0, 40);
      p->SetColumnWidthPercentage(1, 60);
      p->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
    }
  }
  const bool games = Account_AreNetGamesStored();
  showPanel({W::GamesBg, W::Games}, games);
  if (games)
  {
    if (MWinTabPanel* p = Get<MWinTabPanel>(W::Games))
    {
      const int n = 2;
      p->SetPreferencesValues(1, 1, 0, 1, 0, 0, 0);
      // One date column plus a name and a value for each of the two players shown, five in all.
      // Odd columns are the wide names and even ones the narrow values, matching how GameCell
      // reads them.
      p->SetEntryCallback(rating ? rating->numGames : 0, 2 * n + 1, 0, &GameCellCB);
      p->SetColumnWidthPercentage(0, 15);
      for (int c = 1; c <= 2 * n; ++c)
        p->SetColumnWidthPercentage(c, c % 2 ? 16 : 6);
      for (int c = 0; c <= 2 * n; ++c)
        p->SetColumnTextAlign(c, MWIN_ALIGN_LEFT);
    }
  }
}

// Gives the label or value for one row of the account details. It asks for the account on each
// call, so the panel switches to the notice as soon as the account is no longer set up. The text
// sits in the shared buffer cell until the next call.
const char* AccProfileCC::InfoCell(int row, int column)
{
  Account* account = TheAccount();
  cell[0] = 0;
  if (!account || !account->IsSetup())
  {
    EngSafeStrcpy(cell, "( Not Connected. )", sizeof(cell));
    return cell;
  }
  if (column == 0)
  {
    static const char* const tokens[3][2] = {
      {"UserNew_NameText", "Name"}, {"ContactsNew_EMail", "E-Mail"}, {"UserNew_CountryText", "Country"}};
    if (row >= 0 && row < 3)
      snprintf(cell, sizeof(cell), "%s:", EngLanguagesGetStringOrDefault(tokens[row][0], tokens[row][1]));
    return cell;
  }
  if (row == 0)
    EngSafeStrcpy(cell, account->GetUserNameA(), sizeof(cell));
  else if (row == 1)
    EngSafeStrcpy(cell, emailShown.c_str(), sizeof(cell));
  else if (row == 2)
    EngSafeStrcpy(cell, account->GetCountryName(), sizeof(cell));
  return cell;
}

const char* AccProfileCC::LevelCell(int row, int column)
{
  cell[0] = 0;
  if (!rating)
  {
    if (row == 0 && column == 0)
      EngSafeStrcpy(cell, "( Not Ranked Yet )", sizeof(cell));
    return cell;
  }
  static const char* const labels[5] = {"Level:", "Played:", "Won:", "Placed:", "Lost:"};
  if (row < 0 || row > 4)
    return cell;
  if (column == 0)
  {
    EngSafeStrcpy(cell, labels[row], sizeof(cell));
    return cell;
  }
  const unsigned played = rating->played;
  // Games neither won nor lost count as placed. The numbers are unsigned, so the test keeps a sum
  // larger than played from wrapping round to a huge value and gives 0 instead.
  const unsigned placed = played >= rating->won + rating->lost ? played - rating->won - rating->lost : 0;
  const unsigned values[5] = {rating->level, played, rating->won, placed, rating->lost};
  // Level and played stand alone; the rest add their share of the games played. With 20 played, 5
  // won and 8 lost, placed is 7 and shows as "7 (35.0%)". Testing played for 0 also avoids a
  // division by zero.
  if (row < 2 || played == 0)
    snprintf(cell, sizeof(cell), "%u", values[row]);
  else
    snprintf(cell, sizeof(cell), "%u (%.1f%%)", values[row], 100.0 * values[row] / played);
  return cell;
}

const _ColourRGBA* AccProfileCC::LevelColour(int row, int column)
{
  if (column == 0)
    return &kLabel;
  switch (row)
  {
  case 2:
    return &kWinnerOwn;
  case 3:
    return &kMiddleOwn;
  case 4:
    return &kLoserOwn;
  default:
    return &kValue;
  }
}

// Gives one cell of the recent games, with row -1 for the headings. The row is checked against
// both the stored count and the array size before the game is read.
const char* AccProfileCC::GameCell(int row, int column)
{
  cell[0] = 0;
  static const char* const kHeadings[9] = {"Date", "Player 1", "", "Player 2", "", "Player 3", "", "Player 4", ""};
  if (row == -1)
    return column >= 0 && column < 9 ? kHeadings[column] : "";
  if (!rating || row < 0 || row >= rating->numGames || row >= ACCOUNT_MAX_GAMES)
    return cell;
  const _AccountGame& g = rating->games[row];
  if (column == 0)
  {
    // The stored date is a fixed-size field copied as raw bytes, so the extra zeroed byte makes
    // sure the copy ends.
    char date[sizeof(g.date) + 1] = {};
    memcpy(date, g.date, sizeof(g.date));
    EngSafeStrcpy(cell, FormatDate(date, thisYear, usOrder).c_str(), sizeof(cell));
    return cell;
  }
  // Columns 1 and 2 belong to player 0, columns 3 and 4 to player 1. Games with fewer players
  // leave the remaining cells empty.
  const int player = (column - 1) / 2;
  if (player >= g.numPlayers || player >= ACCOUNT_MAX_PLAYERS)
    return cell;
  // The precision caps the name at the size of its field, so it need not end in a zero.
  if (column % 2)
    snprintf(cell, sizeof(cell), "%.*s", int(sizeof(g.players[player].name)), g.players[player].name);
  else
    snprintf(cell, sizeof(cell), "%d", int(g.players[player].value));
  return cell;
}

// Starts fetching the account details in the background. refreshing stays null when there is no
// account or no request was made; while it is set, the buttons are held back and TickCB waits for
// the answer.
void AccProfileCC::StartRefresh()
{
  Account* account = TheAccount();
  refreshing = account ? account->StartRefresh(ACCOUNT_TYPE_NONE, nullptr) : nullptr;
  if (refreshing)
    AccountDetailsRequest::SendInBackground(refreshing);
}

// Collects finished background requests, so changes to the account are made on the tick and not on
// the thread that did the transfer.
void AccProfileCC::TickCB()
{
  if (addingProduct && addingProduct->Done())
    if (Account* account = TheAccount())
      account->FinishAddProduct(std::exchange(addingProduct, nullptr).get());
  if (!refreshing || !refreshing->Done())
    return;
  const std::shared_ptr<AccountDetailsRequest> request = std::exchange(refreshing, nullptr);
  // The flag is set only after success, so a failed refresh may be tried again on a later visit.
  // The Refresh below runs in both cases and brings the buttons back, as refreshing is already
  // empty.
  if (Account* account = TheAccount(); account && account->FinishRefresh(ACCOUNT_TYPE_NONE, nullptr, request.get()))
    g_refreshedFromServer = true;
  Refresh();
}

void AccProfileCC::RemoveVars()
{
  // Every way out drops a refresh under way with its answer: the account layer's thread holds the
  // request, and the record stays as it was.
  refreshing = nullptr;
  addingProduct = nullptr;
  AccProfileCollectionController::RemoveVars();
}
void AccProfileCC::RenderCB(int) {}

// Returns 1 for a click that was dealt with, which includes those ignored during a refresh, and 0
// for buttons it does not know.
char AccProfileCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (!button)
    return 0;
  Account* account = TheAccount();
  // While the details are with the service only leaving and the rankings are taken.
  if (refreshing && (button == Get(W::Change) || button == Get(W::Verify) || button == Get(W::Disconnect)))
    return 1;
  if (button == Get(W::Change))
  {
    if (account && account->IsSetup())
      AccountScreensGoTo(screens, SCREEN_aARG, ACCOUNT_SCREENS_CHANGE);
    else
      AccountScreensTell(mwin, nullptr, "Connect or Register first", 0, false);
    return 1;
  }
  if (button == Get(W::Verify))
  {
    if (!account)
      return 1;
    AccountScreensFlash(mwin, "Connecting...");
    int status = 0;
    // A status of 1 means verified. Since it starts at 0, a call that succeeds without setting it
    // leads to the offer to send the email again.
    if (!Account_GetStatusOnServerAndSendEmailIfNotVerified(account->GetUserNameA(), &status))
      AccountScreensTell(mwin, nullptr, "Problem contacting the server", 0, true);
    else if (status != 1)
    {
      mwin->PopupSetLargeButtons();
      mwin->PopupSetButtonTexts("Re-send email", "Ok");
      mwin->PopupOkCancel(nullptr,
                          "An email was sent to you when you registered with information of how to verify your "
                          "account.\n\nIf you cannot find the email check your mail program's \"Spam\", \"Junk\" or "
                          "\"Bulk\" folders.",
                          &ResendAnswered, this);
    }
    else
    {
      // The service says verified: the account is refreshed from it, on the account layer's thread.
      StartRefresh();
      Refresh();
    }
    return 1;
  }
  if (button == Get(W::Disconnect))
  {
    // Nothing is disconnected here; the work waits for the answer, and this is handed on so the
    // callback can find the game and the screens.
    mwin->PopupOkCancel(nullptr, "This will limit some of the game's features.\n\nContinue?", &DisconnectAnswered,
                        this);
    return 1;
  }
  if (button == Get(W::RankingsInfo))
  {
    AccProfileCC_RankingsInfoCB(mwin);
    return 1;
  }
  if (button == Get(W::RankingsUpdate))
  {
    AccountScreensFlash(mwin, "Contacting server ... ");
    // The panel is rebuilt afterwards even without an account, which then simply shows the
    // unchanged state.
    if (account)
      account->UpdateCurrentRatingFromServer();
    Refresh();
    return 1;
  }
  if (button->IsHideButtonOfParentWindow())
  {
    emailShown.clear();
    AccountScreensGoBack(screens);
    return 1;
  }
  return 0;
}
