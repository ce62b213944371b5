// MpSystemInterfaceTables.cpp - the lobby overlay's side of the lobby screen 'mpNW': which widgets are
// enabled, its "Status" and "Info" texts, its three tables and its five game actions (see
// MpSystemInterface.h; the indicator itself is in MpSystemInterface.cpp).
//
// Sections
//   4. Which lobby widgets are enabled
//   5. The three tables
//   6. Actions
#include "MpSystemInterface.h"
#include "MpSystemInterfaceShared.h"

#include "Countries.h"
#include "EngBlend.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "Sprites.h"
#include "Statistics.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>

using MpsiShared::A;
using MpsiShared::RequestFrame;

namespace
{
// InvitePressed stops copying rows at this count; selected rows beyond it are left out of the
// request although the whole selection is cleared afterwards.
constexpr int kMaxInvites = 100;

// The cell colours handed out by address from PlayersColourCB and LobbyGamePlayersColourCB, so
// they need static storage that outlives the call.
const _ColourRGBA kGreen = {0.498f, 1, 0.498f, 0.8f};
const _ColourRGBA kGrey = {0.8f, 0.8f, 0.8f, 0.7f};
const _ColourRGBA kYellow = {1, 1, 0.3176f, 0.8f};
const _ColourRGBA kRed = {1, 0.2824f, 0.2353f, 0.8f};

// The static table callbacks get back to their overlay through the pointer SetupTabPanel stored in
// the panel. Most of them dereference the result at once, so SetupTabPanel must have run on a
// table before its cells are asked for.
MpSystemInterface* Of(MWinTabPanel* panel)
{
  MpSystemInterface* self = panel ? static_cast<MpSystemInterface*>(panel->GetFillCallbackData()) : nullptr;
  DebugAssert(self != nullptr, ENG_FN, "No overlay");
  return self;
}
}  // namespace

// ================================================================================================
// 4. Which lobby widgets are enabled
// ================================================================================================
void MpSystemInterface::SetLobbyWidgets(const std::array<MWinButton*, size_t(LobbySlot::Count)>& widgets)
{
  // Only the pointers are kept. The slots own nothing, and WidgetAlive looks at a widget's window
  // before the tables are rebuilt.
  slots = widgets;
  // The status label lies over the info label: it shows only while a status text is timed.
  if (MWinButton* label = Slot(LobbySlot::Status); label && statusLabelTimer <= 0)
    label->Hide();
}

// A widget that has lost its window is taken as a sign that the screen's widgets are gone, so all
// the slots are emptied, not just this one. Callers must stop on false, and a pointer they read
// from a slot earlier is no longer to be used.
bool MpSystemInterface::WidgetAlive(MWinButton* b)
{
  if (!b)
    return false;
  if (!b->GetWindow())
  {
    DebugErrorCode(ENG_FN, IERR);
    slots.fill(nullptr);
    return false;
  }
  return true;
}

void MpSystemInterface::SetInfoText(const char* text)
{
  // Once ReleaseInfoLabel has emptied this slot the call does nothing, which is what keeps the
  // overlay's texts off the label while the news ticker has it.
  if (MWinButton* info = Slot(LobbySlot::Info))
    info->SetText(text);
}

bool MpSystemInterface::IsOurPlayerInLobby() const
{
  // Our own entry counts only once its details are non-zero and it is marked as in the lobby.
  // Until then Create and Join stay disabled, even though we may already be listed.
  for (const MpLobbyPlayer& p : state.players)
    if (p.isOurself && p.details != 0 && p.inLobby)
      return true;
  return false;
}

// Works from the state copy alone, so it can be repeated at will. The three table rebuilds each
// end by calling it with both flags 0; that second 0 is what stops the two from calling each other
// endlessly.
void MpSystemInterface::UpdateButtons(char refreshListsSoon, char updateTables)
{
  if (verbosity == 2)
    DebugInfo("%s > UpdateButtons() Start", name);
  // Without user info nothing is touched: the widgets keep the state they had, and a wanted lists
  // refresh is not noted either.
  if (!state.haveUserInfo)
  {
    if (verbosity == 2)
      DebugInfo("%s > UpdateButtons() No mps", name);
    return;
  }
  MWinButton* players = Slot(LobbySlot::Players);
  MWinButton* games = Slot(LobbySlot::Games);
  MWinButton* create = Slot(LobbySlot::CreateGame);
  MWinButton* join = Slot(LobbySlot::JoinGame);
  MWinButton* back = Slot(LobbySlot::Back);
  MWinButton* gamePlayers = Slot(LobbySlot::GamePlayers);
  MWinButton* invite = Slot(LobbySlot::GameInvite);
  MWinButton* start = Slot(LobbySlot::GameStart);
  MWinButton* end = Slot(LobbySlot::GameEnd);
  // Each widget's state is worked out first and set once: a button switched off and on again in one
  // update would drop a press it holds (the press and the release come in different frames, and the
  // lobby updates in between whenever its state changes).
  struct Wanted
  {
    MWinButton* widget;
    bool on;
  };
  // The defaults are everything off except Back, so each case below names only what differs from
  // that. A widget added to the screen needs an entry here, or want() finds nothing to change and
  // apply() never reaches it.
  Wanted wanted[] = {{players, false}, {games, false}, {create, false}, {join, false}, {gamePlayers, false},
                     {invite, false},  {start, false}, {end, false},    {back, true}};
  // Entries are matched by widget pointer and only the wanted value is changed; no widget is
  // touched until apply() runs.
  auto want = [&wanted](MWinButton* widget, bool on) {
    for (Wanted& w : wanted)
      if (w.widget == widget)
        w.on = on;
  };
  auto apply = [&wanted] {
    for (const Wanted& w : wanted)
      EnableIf(w.widget, w.on);
  };
  // The offline case is complete in itself and returns: widgets off, presses and rows cleared,
  // headings set up again, both labels written. The flags of the parameters are not looked at.
  if (!state.sessionOk)
  {
    apply();
    ClearLobbyButtons();
    // The tables stay empty but keep their headings: the screen still reads as the lobby it is.
    auto empty = [this](LobbySlot slot, int columns, const char* (*fill)(int, int, MWinTabPanel*),
                        std::initializer_list<int> widths, char fourth, char fifth) {
      // The cast gives null for an empty slot as well as for a widget that is no table, and
      // WidgetAlive turns both away.
      auto* table = dynamic_cast<MWinTabPanel*>(Slot(slot));
      if (!WidgetAlive(table))
        return;
      table->SetPreferencesValues(1, 0, 1, fourth, fifth, 0, 0);  // as the filled tables have them
      SetupTabPanel(table);
      // With 0 rows the fill callback has only headings to give, which it returns for a negative
      // row.
      table->SetEntryCallback(0, columns, 0, fill);
      int column = 0;
      for (int width : widths)
        table->SetColumnWidthPercentage(column++, width);
      table->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
    };
    empty(LobbySlot::Players, 5, &FillPlayersTabPanelCB, {23, 12, 9, 9, 24}, 1, 1);
    // The slot is read again because the call before may have emptied all the slots on finding a
    // widget without its window.
    if (auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Players)); table && table->GetWindow())
      table->HideColumn(1, 1);  // the level: not known while offline
    empty(LobbySlot::Games, 2, &FillLobbyGamesTabPanelCB, {25, 75}, 1, 0);
    empty(LobbySlot::GamePlayers, 2, &FillLobbyGamePlayersTabPanelCB, {60, 40}, 0, 0);
    // Null hides the status label and zeroes its timer, so a text from before the loss does not
    // cover the offline message.
    SetStausButtonText(nullptr);
    SetInfoText("You are offline.");
    return;
  }
  const MpLobbyGame& game = state.current;
  const int count = int(game.players.size());
  // An empty game counts as not connected. Statuses 1 and 8 are the ones GamePlayerStatusText
  // words as "Hosting." and "Connected."; with statuses 1, 8 and 5 the result is false because of
  // the third player.
  bool allConnected = count > 0;
  for (const MpLobbyGamePlayer& p : game.players)
    allConnected = allConnected && (p.status == 1 || p.status == 8);
  const int online = int(state.players.size());
  const int gamesCount = int(state.games.size());
  // While there is news the texts picked below are not written. The offline and starting messages
  // go to the label directly and do not ask this.
  const bool info = !state.hasNews;
  const char* text = nullptr;
  // The order of the cases matters: starting wins over created and joined, so during a start even
  // End and Start are off, whoever hosts.
  if (state.starting)
  {
    want(back, false);
    SetInfoText("Starting the game...");
  }
  else if (state.created)
  {
    want(back, false);
    want(gamePlayers, count >= 1);
    // Inviting needs a free place and somebody besides us. With maxPlayers 4 and two online, 3
    // players in the game leave room; a fourth closes it and the players table and Invite go off
    // together.
    const bool room = count < state.maxPlayers && online >= 2;
    want(players, room);
    want(invite, room);
    // Row selection follows the same condition, so no rows can be picked for an invitation that
    // the Invite button would not take.
    if (auto* table = dynamic_cast<MWinTabPanel*>(players))
      table->SetRowsSelectable(room ? 1 : 0);
    // With minPlayers 2 and maxPlayers 4, two players of statuses 1 and 8 enable Start. A third
    // one joining with status 3 switches it off again until that player reaches 8.
    want(start, allConnected && count >= state.minPlayers && count <= state.maxPlayers);
    want(end, true);
    // The first match gives the text, from the most basic obstacle on: nobody online, too few
    // players, places still free, game full.
    if (online <= 1)
      text = "Nobody else online yet to join your game.";
    else if (count < state.minPlayers)
      text = "Invite some players to join your game.";
    else if (count < state.maxPlayers)
      text = allConnected ? "Press \"Start\" to play or wait for more players." : "Waiting for players to connect...";
    else
      text = allConnected ? "Press \"Start\" to begin the game." : "Waiting for players to connect...";
  }
  else if (state.joined)
  {
    want(back, false);
    want(gamePlayers, count >= 1);
    // A guest gets End as well, but neither Start nor Invite, which keep their default of off.
    want(end, true);
    if (!allConnected)
      text = "Waiting for players to connect...";
    else if (count < state.maxPlayers)
      text = "Waiting for start or others to join ...";
    else
      text = "Waiting for host to start game...";
  }
  else
  {
    const bool inLobby = IsOurPlayerInLobby();
    want(create, inLobby);
    auto* table = dynamic_cast<MWinTabPanel*>(games);
    const int chosen = table ? table->GetFirstSelectedRow() : -1;
    // A single listed game needs no selection, matching JoinGamePressed, which then takes row 0.
    // Otherwise the chosen row must lie within the current games: the table is rebuilt separately
    // and may still have a row selected that a shorter list no longer has.
    want(join, inLobby && table && (table->GetNumRows() == 1 || (chosen >= 0 && chosen < gamesCount)));
    want(games, gamesCount != 0);
    // The lobby client empties the lists while it logs in again (a server that went or vanished): the
    // lists are not empty because nobody is there.
    wasLoggedIn = wasLoggedIn || state.loginStatus >= 2;  // (2 logged in, 3 with a request shown)
    if (state.loginStatus < 2)
      text = wasLoggedIn ? "Reconnecting to the lobby server..." : "Logging in to the lobby server...";
    else if (online <= 1)
      text = "Nobody else online at the moment.";
    else if (gamesCount != 0)
      text = "Create or join a game";
    else
      text = "Create a game for someone to join.";
  }
  // This comes after all the cases so that each widget gets one final value per update.
  apply();
  if (info && text)
  {
    if (MWinButton* label = Slot(LobbySlot::Info))
      label->SetText2("");
    SetInfoText(text);
  }
  // This only raises a flag; the request goes out when the owner collects it through
  // TakeListsRefreshRequest.
  if (refreshListsSoon)
    listsRefreshWanted = true;
  if (updateTables)
  {
    UpdatePlayersList();
    UpdateLobbyGamesList();
    UpdateLobbyGameDetails();
  }
  if (verbosity == 2)
    DebugInfo("%s > UpdateButtons() End", name);
}

// Reading clears the flag, so several updates between two calls lead to one refresh, and a caller
// that ignores a true result loses it.
bool MpSystemInterface::TakeListsRefreshRequest()
{
  const bool wanted = listsRefreshWanted;
  listsRefreshWanted = false;
  return wanted;
}

float MpSystemInterface::StatusLabelSeconds(const char* text)
{
  // Long enough to be read: a why-and-what-to-try line takes longer than "Starting game...".
  constexpr float kCharactersPerSecond = 12;
  // The minimum of 3 s holds up to 36 characters. A text of 16 gives 1.33 and stays 3 s; one of 60
  // gives 5 s. Null counts as length 0.
  return std::max(MPSI_STATUS_LABEL_TIME, float(text ? strlen(text) : 0) / kCharactersPerSecond);
}

void MpSystemInterface::SetStausButtonText(const char* text)
{
  MWinButton* label = Slot(LobbySlot::Status);
  // With no status widget the timer is left alone too, so it runs only for a text that was really
  // put on a label.
  if (!label)
    return;
  if (verbosity == 2)
    DebugInfo("%s > SetStausButtonText(%s)", name, text ? text : "NULL");
  label->SetText(text ? text : "");
  // An empty string is treated like null: the label is hidden and its time ended.
  if (text && text[0])
  {
    label->Show();
    // An earlier text may have left the label partly faded, so full opacity is restored for the
    // new one.
    label->SetAlpha(1);
    statusLabelTimer = StatusLabelSeconds(text);
  }
  else
  {
    label->Hide();
    statusLabelTimer = 0;
  }
}

void MpSystemInterface::ClearLobbyButtons()
{
  // Back is not in the list: it is the one button the offline case leaves enabled, and a press on
  // it may go on.
  for (LobbySlot s : {LobbySlot::Players, LobbySlot::Games, LobbySlot::GamePlayers, LobbySlot::CreateGame,
                      LobbySlot::JoinGame, LobbySlot::GameInvite, LobbySlot::GameStart, LobbySlot::GameEnd})
    if (MWinButton* b = Slot(s))
      b->CancelPress();
  for (LobbySlot s : {LobbySlot::Players, LobbySlot::Games, LobbySlot::GamePlayers})
    if (auto* table = dynamic_cast<MWinTabPanel*>(Slot(s)))
      table->Clear();
}

// ================================================================================================
// 5. The three tables
// ================================================================================================
void MpSystemInterface::SetupTabPanel(MWinTabPanel* panel)
{
  if (!panel)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // This is the pointer Of() reads back, so it is set on every rebuild, ahead of the entry
  // callback.
  panel->SetFillCallbackData(this);
  panel->SetRenderPreferencesValues(0, 2, 2, 0, 2, 1, 0, 0, 1, 0.75f, 1, 1);
  panel->SetDefaultTextStyle(0.7f, 0.7f, -1, -1, -1, -1);  // the colour stays the table's
}

void MpSystemInterface::UpdatePlayersList()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Players));
  if (!WidgetAlive(table))
    return;
  std::vector<std::pair<int, std::string>> chosen;
  for (int n = 0; n < table->GetNumSelectedRows(); ++n)
  {
    // The table can still have the rows of a longer list than the state now holds, so a row is
    // checked before it is used as an index.
    const int row = table->GetNthSelectedRow(n);
    if (row >= 0 && row < int(state.players.size()))
      chosen.emplace_back(state.players[size_t(row)].userId, state.players[size_t(row)].name);
  }
  table->SetPreferencesValues(1, 0, 1, 1, 1, 0, 0);
  SetupTabPanel(table);
  const int rows = int(state.players.size());
  table->SetEntryCallback(rows, 5, 0, &FillPlayersTabPanelCB);
  // An empty table gives up its colour, format and icon callbacks and is disabled; the other
  // branch puts them all back, so either branch may follow the other.
  if (rows == 0)
  {
    table->SetCellColourCallback(nullptr);
    table->SetCellFormatCallback(nullptr);
    table->SetExtraRenderCallback(nullptr, 0, nullptr);
    table->Disable();
  }
  else
  {
    MakeSureOfIcons();
    table->SetCellColourCallback(&PlayersColourCB);
    table->SetCellFormatCallback(&PlayersCellScaleCB);
    // The country and device columns have no text (the fill callback returns null for them); their
    // pictures are drawn by this callback, which gets the overlay as its context.
    table->SetExtraRenderCallback(&RenderPlayersTableIconsCB, 0, this);
    table->Enable();
  }
  const int widths[5] = {23, 12, 9, 9, 24};
  for (int c = 0; c < 5; ++c)
    table->SetColumnWidthPercentage(c, widths[c]);
  table->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
  table->SetColumnTextAlign(4, MWIN_ALIGN_RIGHT);
  // The level column shows for three game types only, and for casual games just when they are
  // ranked. Column 1 is hidden rather than removed, so the column numbers in the callbacks stay
  // the same.
  bool level = state.gameType == MP_LOBBY_TYPE_COMPETITIVE || state.gameType == MP_LOBBY_TYPE_CASUAL ||
               state.gameType == MP_LOBBY_TYPE_TEST;
  if (state.gameType == MP_LOBBY_TYPE_CASUAL && !state.casualGamesRanked)
    level = false;
  table->HideColumn(1, level ? 0 : 1);
  // From three players on a host can have more than one guest, and only then is mode 2 set.
  // InvitePressed copies however many rows are selected.
  table->SetSelectionMode(state.maxPlayers >= 3 ? 2 : 0);
  for (const auto& [userId, who] : chosen)
    for (int r = 0; r < rows; ++r)
      if (state.players[size_t(r)].userId == userId && state.players[size_t(r)].name == who)
        table->SelectRow(r, 1, 0, 0);
  // Enable() above only knows whether there are rows. This call has the last word: as a guest, for
  // instance, the players table ends up disabled.
  UpdateButtons(0, 0);
}

const char* MpSystemInterface::FillPlayersTabPanelCB(int row, int column, MWinTabPanel* panel)
{
  MpSystemInterface* self = Of(panel);
  static const char* const kTitles[5] = {"Name", "Level", "Country", "Device", "Status"};
  if (row < 0)
    return column >= 0 && column < 5 ? kTitles[column] : "?";
  const MpLobbyState& s = self->state;
  // The state is refreshed apart from the table's row count, so a row may be asked for that the
  // list no longer has; it gets an empty cell.
  if (s.loginStatus == 0 || row >= int(s.players.size()))
    return nullptr;
  const MpLobbyPlayer& p = s.players[size_t(row)];
  switch (column)
  {
  case 0:
    return p.name.c_str();
  case 1:
    if (p.details != MP_DETAILS_RECEIVED)
      return nullptr;
    // A ranking level from the lobby server; else the network play level the player's game gives.
    if (p.level != 0)
      self->levelText = std::to_string(p.level);
    else if (const char* play = p.playLevel ? StatisticsLevelText(p.playLevel - 1) : nullptr)
      self->levelText = play;
    else
      return nullptr;
    // The text lives in a member because the caller receives a bare pointer; the next level cell
    // overwrites it. Play levels count from 1, with 0 for none: a playLevel of 3 asks for level
    // text 2.
    return self->levelText.c_str();
  case 4:
    if (p.details != MP_DETAILS_RECEIVED)
      return "Unknown";
    switch (p.status)
    {
    case MP_PLAYER_NOT_SET:
      return "Not set";
    case MP_PLAYER_FREE:
      return p.inLobby ? "In Lobby" : "Online";
    case MP_PLAYER_HOSTING:
      return "Hosting";
    case MP_PLAYER_JOINING:
      return "Joining";
    case MP_PLAYER_BUSY:
      return "Busy";
    default:
      return "Error";
    }
  default:
    return nullptr;
  }
}

const _ColourRGBA* MpSystemInterface::PlayersColourCB(int row, int column, MWinTabPanel* panel)
{
  const MpLobbyState& s = Of(panel)->state;
  if (row < 0 || row >= int(s.players.size()))
    return nullptr;
  const MpLobbyPlayer& p = s.players[size_t(row)];
  static const _ColourRGBA kVerified = {1, 1, 1, 0.8f};
  if (column == 0)
    return p.verified ? &kVerified : &kGrey;
  if (column != 4)
    return nullptr;
  if (p.status == MP_PLAYER_FREE)
    return p.inLobby ? &kGreen : &kGrey;
  // A range test, so it rests on the numeric order of the statuses: whatever is numbered from
  // hosting to busy turns yellow, and anything left over falls through to red.
  if (p.status >= MP_PLAYER_HOSTING && p.status <= MP_PLAYER_BUSY)
    return &kYellow;
  return &kRed;
}

const float* MpSystemInterface::PlayersCellScaleCB(int, int, MWinTabPanel*)
{
  static const float kScale[2] = {0.7f, 0.8f};
  return kScale;
}

void MpSystemInterface::RenderPlayersTableIconsCB(MWinButton*, const _Dimension*, int, int, void* context)
{
  if (context)
    static_cast<MpSystemInterface*>(context)->RenderPlayersTableIcons();
}

void MpSystemInterface::RenderPlayersTableIcons()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Players));
  if (!table)
    return;
  const float a = A();
  MakeSureOfIcons();
  // The crop set here must be undone by TurnOffCrop at the end. The loop leaves a row out with
  // continue, never with return, so that call is always reached.
  table->CropToTableRowsArea(0);
  for (int n = 0; n < table->GetNumDisplayedRows(); ++n)
  {
    // Two numberings are in play: n counts the rows on screen and finds the cell rectangles, row
    // is the index into the players list. They differ as soon as the table is scrolled or sorted.
    const int row = table->GetNthDisplayedRow(n);
    if (row < 0 || row >= int(state.players.size()))
      continue;
    const MpLobbyPlayer& p = state.players[size_t(row)];
    const int flag = CountryGetCountryNumFromCode(p.country.c_str(), true);
    if (flag < 0)
      continue;
    _Dimension cell;
    if (table->GetNthDisplayedRowDimensionForColumn(n, 2, &cell))
    {
      // The picture is centred in its cell. With a ratio factor of 1, a cell at x 100 that is 60
      // wide puts the 20 wide flag at 120. Only the width is multiplied by the factor; the height
      // stays 18.
      const _Dimension r = {cell.x + (cell.width - 20 * a) / 2, cell.y + (cell.height - 18) / 2, 20 * a, 18};
      CountryDrawFlag(flag, &r);
    }
    if (table->GetNthDisplayedRowDimensionForColumn(n, 3, &cell))
    {
      const _Dimension r = {cell.x + (cell.width - 16 * a) / 2, cell.y + (cell.height - 16) / 2, 16 * a, 16};
      PlatformDrawIcon(p.platform, &r, 1);
    }
  }
  table->TurnOffCrop();
}

// A shortened name has 10 characters itself, so no result is longer than that: an 11-letter
// "Christopher" becomes "Christop..".
std::string MpSystemInterface::ShortName(const std::string& n) { return n.size() <= 10 ? n : n.substr(0, 8) + ".."; }

const char* MpSystemInterface::GameCellName(const MpLobbyGamePlayer& p, bool shorten)
{
  if (state.IsUs(p))
    return "You";
  const MpLobbyPlayer* e = state.FindPlayer(p);
  if (!e)
    return "?";
  // The one buffer is shared by all calls, so a returned name must be used or copied before the
  // next call.
  cellText = shorten ? ShortName(e->name) : e->name;
  return cellText.c_str();
}

void MpSystemInterface::UpdateLobbyGamesList()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Games));
  if (WidgetAlive(table))
  {
    table->SetPreferencesValues(1, 0, 1, 1, 0, 0, 0);
    SetupTabPanel(table);
    const int rows = int(state.games.size());
    table->SetEntryCallback(rows, 2, 0, &FillLobbyGamesTabPanelCB);
    // Enabled by the row count for now; UpdateButtons at the end switches the table off again
    // while we host, have joined or are starting.
    EnableIf(table, rows != 0);
    table->SetColumnWidthPercentage(0, 25);
    table->SetColumnWidthPercentage(1, 75);
    table->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
    table->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  }
  UpdateLobbyGameDetails();
  // Needed although the details rebuild ends with the same call, since that one returns early when
  // its own table is missing.
  UpdateButtons(0, 0);
}

const char* MpSystemInterface::FillLobbyGamesTabPanelCB(int row, int column, MWinTabPanel* panel)
{
  MpSystemInterface* self = Of(panel);
  if (row < 0)
    return column == 0 ? "Host" : column == 1 ? "Other Players" : "?";
  const MpLobbyState& s = self->state;
  if (!s.haveUserInfo || s.loginStatus == 0 || row >= int(s.games.size()))
    return "";
  const MpLobbyGame& g = s.games[size_t(row)];
  if (g.players.empty())
    return column == 0 ? "?" : "";
  if (column == 0)
    return self->GameCellName(g.players[0], true);
  if (g.players.size() < 2)
    return "";
  // Players 2 to 6, each followed by ", " unless it is the game's last.
  std::string list;
  // A game of three gives "Ann, Bob". With eight players the loop stops at the sixth and the text
  // ends in ", ", because more players follow who are not named.
  for (size_t i = 1; i < g.players.size() && i < 6; ++i)
  {
    list += self->GameCellName(g.players[i], true);
    if (i + 1 < g.players.size())
      list += ", ";
  }
  // The list is gathered in a local string because GameCellName writes to cellText for each name.
  // It is copied there last so that the returned pointer outlives this function.
  self->cellText = list;
  return self->cellText.c_str();
}

void MpSystemInterface::UpdateLobbyGameDetails()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::GamePlayers));
  if (!WidgetAlive(table))
    return;
  table->SetPreferencesValues(1, 0, 1, 0, 0, 0, 0);
  SetupTabPanel(table);
  const int rows = int(state.current.players.size());
  table->SetEntryCallback(rows, 2, 0, &FillLobbyGamePlayersTabPanelCB);
  table->SetCellColourCallback(rows ? &LobbyGamePlayersColourCB : nullptr);
  EnableIf(table, rows != 0);
  table->SetColumnWidthPercentage(0, 60);
  table->SetColumnWidthPercentage(1, 40);
  table->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
  table->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  UpdateButtons(0, 0);
}

const char* MpSystemInterface::GamePlayerStatusText(int status, int result)
{
  // Indexed by status. Entry 7 is null because that status is answered from kResult, before this
  // table is read.
  static const char* const kStatus[] = {"(not set)", "Hosting.", "Initialising...", "Connecting...", "Establishing...",
                                        "Waiting...", "Awaiting host...", nullptr, "Connected.", "Perparing...",
                                        "Contacting..."};
  static const char* const kResult[] = {nullptr, nullptr, "Problem connecting.", "Busy with other connection.",
                                        "Does not want to play.", "Prefers to play later.", "No response.",
                                        "Could not connect.", "", "Ended the connection."};
  // Status 7 takes its text from the join result: result 6 gives "No response.", result 8 an empty
  // text, and 0, 1 or anything above 9 "Unknown Error.". The range test also keeps the two null
  // entries from being returned.
  if (status == 7)
    return result >= 2 && result <= 9 ? kResult[result] : "Unknown Error.";
  if (status >= 0 && status <= 10)
    return kStatus[status];
  return "Unknown";
}

const char* MpSystemInterface::FillLobbyGamePlayersTabPanelCB(int row, int column, MWinTabPanel* panel)
{
  MpSystemInterface* self = Of(panel);
  if (row < 0)
    return column == 0 ? "Name" : column == 1 ? "Status" : "?";
  const MpLobbyState& s = self->state;
  if (!s.haveUserInfo || s.loginStatus == 0 || row >= int(s.current.players.size()))
    return "";
  const MpLobbyGamePlayer& p = s.current.players[size_t(row)];
  const MpLobbyPlayer* e = s.FindPlayer(p);
  if (column == 0)
  {
    if (s.IsUs(p))
      return "You";
    return e ? e->name.c_str() : "";
  }
  // Our own row has a status even when the players list has no entry for us; for anybody else a
  // missing entry gives "?".
  if (!e && !s.IsUs(p))
    return "?";
  return GamePlayerStatusText(p.status, p.joinResult);
}

const _ColourRGBA* MpSystemInterface::LobbyGamePlayersColourCB(int row, int column, MWinTabPanel* panel)
{
  MpSystemInterface* self = Of(panel);
  const MpLobbyState& s = self->state;
  if (column != 1 || row < 0 || row >= int(s.current.players.size()))
    return nullptr;
  const int status = s.current.players[size_t(row)].status;
  // The same two statuses count as connected in UpdateButtons, so a host with enough players can
  // start once every row is green. Change both places together.
  if (status == 1 || status == 8)
    return &kGreen;
  if ((status >= 2 && status <= 6) || status == 9 || status == 10)
  {
    // Static because its address is returned; all the rows in a waiting status share this one
    // colour.
    static _ColourRGBA pulse;
    if (row == 0)
      EngMiscThrobUpdate(&self->throb, EngMainFrameTime * 3, nullptr);
    const float v = 0.6f + 0.4f * EngMiscThrobUpdate(&self->throb, 0, nullptr);
    pulse = {v, v, v, 0.7f};
    return &pulse;
  }
  return &kRed;
}

// ================================================================================================
// 6. Actions
// ================================================================================================
bool MpSystemInterface::CreateGamePressed()
{
  DebugInfo("%s > Create game pressed.", name);
  // Nothing is checked here. The conditions lie in UpdateButtons, which enables Create only with
  // our player in the lobby and no game created, joined or starting.
  requests.create = true;
  return true;
}

bool MpSystemInterface::EndGamePressed()
{
  // The same request serves host and guest, as the End button is enabled for both.
  requests.end = true;
  return true;
}

bool MpSystemInterface::StartGamePressed()
{
  // The text appears at once, before the lobby tick has seen the request.
  SetStausButtonText("Starting game...");
  requests.start = true;
  return true;
}

bool MpSystemInterface::JoinGamePressed()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Games));
  if (!table)
    return false;
  // This must agree with the condition that enables Join: the only game is taken without a
  // selection, otherwise the first selected row counts.
  const int index = table->GetNumRows() == 1 ? 0 : table->GetFirstSelectedRow();
  DebugInfo("%s > Join game pressed (game %d of %d).", name, index, table->GetNumRows());
  // A negative index means nothing is selected. The player is told so and no request is left, so
  // an earlier joinIndex stays as it was.
  if (index < 0)
  {
    SetStausButtonText("Select a game first to join.");
    return false;
  }
  requests.joinIndex = index;
  requests.join = true;
  return true;
}

bool MpSystemInterface::InvitePressed()
{
  auto* table = dynamic_cast<MWinTabPanel*>(Slot(LobbySlot::Players));
  if (!table)
    return false;
  // With nothing selected the choice is made for the player where it is obvious: the only row, or
  // of two rows the one that is not ours. If we are row 0, row 1 is selected. Any other count,
  // none included, asks for a selection.
  if (table->GetNumSelectedRows() == 0)
  {
    const int rows = table->GetNumRows();
    if (rows == 1)
      table->SelectRow(0, 1, 0, 0);
    else if (rows == 2)
      table->SelectRow(!state.players.empty() && state.players[0].isOurself ? 1 : 0, 1, 0, 0);
    else
    {
      SetStausButtonText("Select some players first to invite.");
      return false;
    }
  }
  // The list is emptied first so that rows of an earlier press are not invited again. It holds row
  // numbers of the players table, not user ids.
  requests.inviteList.clear();
  for (int n = 0; n < table->GetNumSelectedRows() && int(requests.inviteList.size()) < kMaxInvites; ++n)
    requests.inviteList.push_back(table->GetNthSelectedRow(n));
  requests.invite = true;
  // The selection may be dropped only now that its rows are copied; the frame requested next shows
  // the table without it.
  table->DeselectAllRows();
  RequestFrame();
  return true;
}
