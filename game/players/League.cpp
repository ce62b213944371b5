// League.cpp - the league's records, draw-up, results, table order and simulation (League.h); its
// file is LeagueFile.cpp.
//
// Index
//   1. The working league and small helpers
//   2. Slots: store and retrieve
//   3. Drawing up, ordering and sorting
//   4. Results, simulation and the trophy
#include "League.h"

#include "ComputerData.h"
#include "CupEffect.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "MatchContext.h"
#include "MWinButton.h"
#include "MatchStep.h"
#include "MenuScreens.h"
#include "ModelSlots.h"
#include "Object.h"
#include "PlayersScene.h"
#include "SimulatedMatch.h"
#include "SimulatedRound.h"
#include "TUser.h"
#include "User.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

// Runs one round-robin league held in g_league, from draw-up to trophy. LeagueInitLeague turns the
// header's candidates into player rows and an ordered fixture list. LeagueTick then plays the
// computer matches a game at a time out of g_round and hands each result to LeagueGameOver, which
// updates the rows, moves currentMatch on and sorts the table; a match with a human makes the tick
// wait. Storing copies the league and the match engine's records into the current slot before the
// file is written, and loading reads the file before copying a slot back. Without a running game,
// fallbacks stand in for its screens, options and flags.
static_assert(std::is_trivially_copyable_v<Object> && std::is_trivially_copyable_v<MatchStateRecord> &&
              std::is_trivially_copyable_v<ShotState> && std::is_trivially_copyable_v<GameVariables>);
// The slots take these records by memcpy with the slot field's size, so a record that grows or
// shrinks has to stop the build here. Otherwise a copy would read or write past the record, or
// lose its tail, and older league files would no longer fit.
static_assert(sizeof(LeagueData::vars) == sizeof(GameVariables) && sizeof(LeagueData::shot) == sizeof(ShotState) &&
              sizeof(LeagueData::computer) == sizeof(MatchStateRecord) &&
              sizeof(LeagueData::objects) == sizeof(Object) * NUM_OBJECTS);

// ================================================================================================
// 1. The working league
// ================================================================================================
namespace
{
LeagueState g_league;
// Null stands for DefaultSimulator, which PlanRound picks at the moment of planning.
LeagueSimulator g_simulator = nullptr;
// The computer matches' games up to the player's next match, simulated together when the first is due.
SimulatedRound g_round;
CupEffectShow g_cupEffect(false);

// Where the trophy stands in the menu scene: before the camera of the fixture list and the table.
constexpr float LEAGUE_TROPHY_POSITION[3] = {-1.2f, 1.4f, 0.54f};

// The token doubles as the default, so a text without a translation shows its token.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

Game* TheGame() { return RunningGame(); }

MenuScreens* g_notedScreens = nullptr;

// The noted manager counts only while no game runs; a running game's own manager takes precedence.
MenuScreens* Screens()
{
  return TheGame() ? RunningPlayers().Screens() : g_notedScreens;
}

EngUInt32 CurrentScreen()
{
  MenuScreens* screens = Screens();
  return screens ? screens->GetCurrentScreen() : 0;
}

void GoTo(EngUInt32 id)
{
  if (MenuScreens* screens = Screens())
    screens->GoToScreen(id);
}

bool IsHuman(int person) { return person < 2; }

// The match-in-progress flag: the game's when it exists.
EngUInt8& InProgressFlag()
{
  static EngUInt8 own = 0;
  MatchContext* match = RunningPlayers().Match();
  return match ? reinterpret_cast<EngUInt8&>(match->info.inProgress) : own;
}

// A random value of 15 bits from the engine's generator.
int Rand15() { return EngMiscRand() & 0x7FFF; }

// Without a match context nothing is played and the games stay as they were handed in.
void DefaultSimulator(SimulatedGame* games, int count, SimulatedGamesGate* gate)
{
  if (MatchContext* match = RunningPlayers().Match())
    SimulateComputerGames(match, games, count, 0, gate);
}

// Cuts a long name to 255 characters and ends it with a zero; a null name becomes empty.
void CopyName(char* out, const char* name)
{
  snprintf(out, LEAGUE_NAME_SIZE, "%s", name ? name : "");
}

}  // namespace

const char* LeagueProfileName()
{
  const char* name = Design().GetPlayerFileName();
  if (name && *name)
    return name;
  return TheGame() && !DesignGetOptions(0) ? LEAGUE_NO_PROFILE_NAME : "";
}

LeagueState& League() { return g_league; }

void LeagueNoteScreens(MenuScreens* screens) { g_notedScreens = screens; }

MenuScreens* LeagueGetScreens() { return Screens(); }

// Tries the user record's name first, then the name in the match information, then the profile
// name. An empty name counts as missing at each step.
const char* LeagueUserName()
{
  if (TheGame())
  {
    PlayersScene& scene = RunningPlayers();
    if (TUser* tuser = scene.Records())
      if (const char* name = tuser->GetUserName(0); name && *name)
        return name;
    if (scene.Match()->info.player1Name[0])
      return scene.Match()->info.player1Name;
  }
  return LeagueProfileName();
}

namespace
{
// The working league holds its start-up values before the game sets it up.
const bool g_startValues = (LeagueResetVariables(), true);
}  // namespace

bool LeagueCheckVersion(float version) { return version == LEAGUE_FILE_VERSION; }

void LeagueSetSimulator(LeagueSimulator simulator) { g_simulator = simulator; }

// Resets the used bytes, the header's counts and the flags, but leaves old rows and slot contents
// in memory. With players and matches at 0 the league counts as finished, so no old row is taken
// for a current match.
void LeagueResetVariables()
{
  LeagueState& l = g_league;
  for (LeagueData& slot : l.slots)
    slot.used = LEAGUE_SLOT_EMPTY;
  LeagueFileForgetDamage(-1);
  LeagueHeader& h = l.header;
  h.players = h.matches = h.currentMatch = h.pageStart = 0;
  h.legs = 1;
  h.gamesPerMatch = 1;
  h.difficulty = 2;
  std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(1));
  h.savedMatch.vars.points[0] = h.savedMatch.vars.points[1] = 0;
  g_round.Clear();
  l.currentSlot = 0;
  l.userWon = false;
  l.tickCountdown = 0;
  l.returnToSchedule = l.userMatchOver = false;
}

bool LeagueIsFinished() { return g_league.header.currentMatch >= g_league.header.matches; }

bool LeagueCurrentMatchHasHuman()
{
  // The range test comes first because currentMatch equals matches once the league is finished and
  // is then no valid row.
  const LeagueState& l = g_league;
  if (LeagueIsFinished() || l.header.currentMatch < 0)
    return false;
  const LeagueMatch& m = l.matches[l.header.currentMatch];
  return IsHuman(l.players[m.a].person) || IsHuman(l.players[m.b].person);
}

float LeagueGetDifficulty()
{
  static const float kFactors[3] = {0.7f, 0.85f, 1.0f};
  const int d = g_league.header.difficulty;
  // A difficulty outside the table gives the full factor instead of reading past it.
  return d >= 0 && d <= 2 ? kFactors[d] : 1.0f;
}

bool LeagueMatchIsOver(const LeagueMatch& match, int gamesPerMatch)
{
  // Integer division gives the bar to pass: best of 5 has half 2, so 3 wins decide; best of 3
  // needs 2 and best of 1 needs 1.
  const int half = gamesPerMatch / 2;
  return match.gamesA > half || match.gamesB > half;
}

// ================================================================================================
// 2. Slots
// ================================================================================================
bool LeagueStoreCurrentSlot()
{
  LeagueState& l = g_league;
  if (l.currentSlot < 0 || l.currentSlot >= LEAGUE_SLOTS)
  {
    DebugError(ENG_FN, "League Save slot error - %d", l.currentSlot);
    return false;
  }
  LeagueData& slot = l.slots[l.currentSlot];
  slot.used = LEAGUE_SLOT_USED;
  // A slot that was refused on load holds a sound league again from here on. With its mark left in
  // place, LeagueRetrieveFromLeagueData would go on refusing it.
  LeagueFileForgetDamage(l.currentSlot);
  slot.screen = CurrentScreen();
  LeagueStoreToLeagueData(&slot);
  return true;
}

void LeagueSave()
{
  if (LeagueStoreCurrentSlot())
    LeagueSaveFile();
}

void LeagueStoreSlotGameSettings(int slot)
{
  if (slot < 0 || slot >= LEAGUE_SLOTS)
    return;
  LeagueData& s = g_league.slots[slot];
  if (PlayerOptions* options = DesignGetOptions(0))
  {
    s.gameSpeed = options->Settings.GameSpeed;
    s.gameLength = options->Settings.GameLength;
  }
  else
  {
    s.gameSpeed = g_league.gameSpeed;
    s.gameLength = g_league.gameLength;
  }
}

// Fills in everything but the used byte and the screen, which LeagueStoreCurrentSlot sets itself.
// Without a game the slot's engine records keep their former bytes.
void LeagueStoreToLeagueData(LeagueData* slot)
{
  LeagueState& l = g_league;
  if (TheGame())
  {
    const MatchContext& match = *RunningPlayers().Match();
    memcpy(slot->vars, &match.vars, sizeof slot->vars);
    memcpy(slot->computer, RunningPlayers().ComputerState(), sizeof slot->computer);
    memcpy(slot->shot, &match.shot, sizeof slot->shot);
    memcpy(slot->objects, match.objects, sizeof slot->objects);
  }
  slot->header = l.header;
  PlayerOptions* options = DesignGetOptions(0);
  // The options of a loaded player win over the league's own copies, which serve when no player is
  // loaded.
  slot->gameSpeed = options ? options->Settings.GameSpeed : l.gameSpeed;
  slot->gameLength = options ? options->Settings.GameLength : l.gameLength;
  memcpy(slot->matches, l.matches, sizeof slot->matches);
  memcpy(slot->players, l.players, sizeof slot->players);
  slot->inProgress = InProgressFlag();
  slot->cameraChoiceA = options ? options->CameraChoiceA : 0;
  slot->cameraChoiceB = options ? options->CameraChoiceB : 0;
  slot->cameraSetting = 0;
}

bool LeagueRetrieveFromLeagueData(int slotNumber)
{
  if (slotNumber < 0 || slotNumber >= LEAGUE_SLOTS)
  {
    DebugError(ENG_FN, "LeagueRetrieveFromLeagueData(): Invalid Slot %d", slotNumber);
    return false;
  }
  const LeagueData& slot = g_league.slots[slotNumber];
  // Refuses before anything is written, so a failed call leaves the working league and the match
  // engine as they were.
  if (slot.used != LEAGUE_SLOT_USED || LeagueSlotIsDamaged(slotNumber))
  {
    DebugError(ENG_FN, "LeagueRetrieveFromLeagueData(): Empty slot %d", slotNumber);
    return false;
  }
  LeagueState& l = g_league;
  if (TheGame())
  {
    MatchContext& match = *RunningPlayers().Match();
    memcpy(&match.vars, slot.vars, sizeof slot.vars);
    memcpy(RunningPlayers().ComputerState(), slot.computer, sizeof slot.computer);
    memcpy(&match.shot, slot.shot, sizeof slot.shot);
    memcpy(match.objects, slot.objects, sizeof slot.objects);
  }
  l.header = slot.header;
  // Games simulated ahead belong to the league being left. They are found by match number, persons
  // and score, which the loaded league could happen to share.
  g_round.Clear();
  PlayerOptions* options = DesignGetOptions(0);
  if (options)
  {
    options->Settings.GameSpeed = slot.gameSpeed;
    options->Settings.GameLength = slot.gameLength;
  }
  // Kept in the working league as well, so that a later store without options writes back the same
  // speed and length.
  l.gameSpeed = slot.gameSpeed;
  l.gameLength = slot.gameLength;
  if (TheGame())
    RunningPlayers().ApplyGameSpeed();
  memcpy(l.matches, slot.matches, sizeof l.matches);
  memcpy(l.players, slot.players, sizeof l.players);
  InProgressFlag() = slot.inProgress ? 1 : 0;
  if (options)
  {
    options->CameraChoiceA = slot.cameraChoiceA;
    options->CameraChoiceB = slot.cameraChoiceB;
  }
  return true;
}

bool LeagueLoad(int slot)
{
  LeagueState& l = g_league;
  // An empty slot needs no file: it becomes the current slot, takes the game settings in force and
  // leads to the players screen. The league itself is drawn up later by LeagueInitLeague.
  if (slot >= 0 && slot < LEAGUE_SLOTS && l.slots[slot].used == LEAGUE_SLOT_EMPTY && !LeagueSlotIsDamaged(slot))
  {
    l.currentSlot = slot;
    LeagueStoreSlotGameSettings(slot);
    GoTo(SCREEN_lPLR);
    return true;
  }
  // Replaces all six slots in memory with the file's, so the checks made above have to be repeated
  // on what was read.
  if (!LeagueLoadFile())
    return false;
  // A number outside the slots asks for no league: the file is read, and the working league and
  // the screen stay as they are.
  if (slot < 0 || slot >= LEAGUE_SLOTS)
    return true;
  // Asked before the used byte, so that a damaged slot is reported as damaged and not as empty.
  if (LeagueSlotIsDamaged(slot))
  {
    DebugError(ENG_FN, "League slot %d is damaged: not loaded", slot);
    return false;
  }
  if (l.slots[slot].used != LEAGUE_SLOT_USED)
  {
    DebugError(ENG_FN, "Loading from and empty slot: %d (league file <%s>)", slot, LeagueGetFileName());
    return false;
  }
  l.currentSlot = slot;
  if (!LeagueRetrieveFromLeagueData(slot))
    return false;
  if (TheGame())
  {
    PlayersScene& scene = RunningPlayers();
    // The persons come from the two player objects just restored from the slot, so this has to
    // follow the retrieval, and it precedes the set-up for the match.
    for (int p = 0; p < 2; ++p)
      scene.IntroSetPerson(p, scene.Match()->objects[p].kind);
    scene.SetupPlayersForMatch();
    scene.IntroSetupPlayer(0);
  }
  LeagueScheduleShowCurrentPage();
  // Only two saved screens are returned to as such; any other value, including 0 from a save
  // without a screen manager, leads to the table.
  const EngUInt32 screen = l.slots[slot].screen;
  if (screen == SCREEN_lUGM)
  {
    // Restores the interrupted game before its screen is entered.
    LeagueResumeMatch();
    GoTo(SCREEN_lUGM);
  }
  else if (screen == SCREEN_lSCH)
    GoTo(SCREEN_lSCH);
  else
    GoTo(SCREEN_lSTN);
  return true;
}

void LeagueSaveMatchState()
{
  if (TheGame())
    RunningPlayers().SaveMatchState(&g_league.header.savedMatch);
}

void LeagueResumeMatch()
{
  if (!TheGame() || !InProgressFlag())
    return;
  PlayersScene& scene = RunningPlayers();
  // When the saved state is refused, the flag is cleared, so the play button offers a new game
  // instead of resuming one that cannot be restored.
  if (!scene.RestoreMatchState(g_league.header.savedMatch))
  {
    InProgressFlag() = 0;
    return;
  }
  scene.ReplayInitForNewMatch();
  scene.TextsUpdateScore();
}

void LeagueSaveOnExit()
{
  // Nothing is saved without a match context or before a league has been drawn up.
  const MatchContext* match = RunningPlayers().Match();
  if (!match || g_league.header.matches <= 0)
    return;
  const EngUInt32 screen = CurrentScreen();
  if (match->gameState == GAME_STATE_INTRO &&
      (screen == SCREEN_lUGM || screen == SCREEN_lSCH || screen == SCREEN_lSTN))
    LeagueSave();
  else if (match->gameState == GAME_STATE_MATCH && match->gameType == GAME_TYPE_LEAGUE)
  {
    // The state goes into the working header first, because LeagueSave copies that header into the
    // slot. In the other order the file would hold the previous saved match.
    LeagueSaveMatchState();
    LeagueSave();
  }
}

// ================================================================================================
// 3. Drawing up, ordering and sorting
// ================================================================================================
void LeagueInitLeague()
{
  LeagueState& l = g_league;
  LeagueHeader& h = l.header;
  // A new draw reuses the same match numbers, so games simulated for the old one must not be found
  // again.
  g_round.Clear();
  InProgressFlag() = 0;
  for (int i = 0; i < LEAGUE_MAX_PLAYERS; ++i)
  {
    LeaguePlayer& p = l.players[i];
    p = LeaguePlayer{};
    // Gives every row a distinct place until the first sort.
    p.position = i;
  }
  int players = 0;
  for (int i = 0; i < LEAGUE_MAX_PLAYERS; ++i)
  {
    if (!h.candidates[i])
      continue;
    // Chosen candidates are packed into rows without gaps: candidates 0, 4 and 7 become rows 0, 1
    // and 2 with persons 0, 5 and 8. Fixtures refer to these rows, not to persons.
    LeaguePlayer& p = l.players[players++];
    if (i == 0)
    {
      p.person = 0;
      CopyName(p.name, LeagueUserName());
    }
    else
    {
      // Skips person 1, which would count as human.
      p.person = i + 1;
      CopyName(p.name, PeopleGet(i + 1).name);
    }
  }
  h.players = players;
  if (h.legs < 1 || h.legs > 2)
    h.legs = 1;
  int n = 0;
  for (int leg = 0; leg < h.legs; ++leg)
  {
    if (leg == 1)
    {
      // Moves the finished first draw behind the place for a second one, then draws again from row
      // 0. The leg drawn first is therefore played second. With 32 players a leg has 496 matches,
      // so two legs take 992 of the 1000 rows.
      memcpy(l.matches + n, l.matches, sizeof(LeagueMatch) * n);
      n = 0;
    }
    for (int a = 0; a < players; ++a)
      for (int b = a + 1; b < players; ++b)
      {
        if (n >= LEAGUE_MAX_MATCHES)
        {
          DebugError(ENG_FN, "Too many matches: %d", n);
          continue;
        }
        LeagueMatch& m = l.matches[n++];
        m = LeagueMatch{};
        m.a = static_cast<EngInt8>(a);
        m.b = static_cast<EngInt8>(b);
      }
    // LeagueOrderGames reads its length from the header, so this must be set for the leg just
    // drawn, leaving the copied leg behind it alone.
    h.matches = n;
    // With a single match the search below for a second, different row would never end.
    if (n >= 2)
      for (int k = 0; k < 2000; ++k)
      {
        // Shuffles by 2000 random swaps of two different rows. The low bit of c decides whether
        // the match moved to row j also changes sides, which varies who is a and who is b.
        const int i = Rand15() % n;
        int j = Rand15() % n;
        while (j == i)
          j = Rand15() % n;
        const int c = Rand15();
        const EngInt8 ia = l.matches[i].a, ib = l.matches[i].b;
        l.matches[i].a = l.matches[j].a;
        l.matches[i].b = l.matches[j].b;
        if (c & 1)
        {
          l.matches[j].a = ia;
          l.matches[j].b = ib;
        }
        else
        {
          l.matches[j].a = ib;
          l.matches[j].b = ia;
        }
      }
    LeagueOrderGames();
  }
  if (h.legs == 2)
    n *= 2;
  h.matches = n;
  for (int i = 0; i < n; ++i)
  {
    LeagueMatch& m = l.matches[i];
    // The shuffle may have put the player on side b. Only person 0 is human in a draw, so one swap
    // is enough to bring the human to side a.
    if (IsHuman(l.players[m.b].person))
      std::swap(m.a, m.b);
  }
  h.currentMatch = 0;
  h.pageStart = 0;
  l.userWon = false;
  if (TheGame())
    RunningPlayers().IntroSetupPlayer(0);
}

// Reorders the fixtures so that no player gets far ahead of the others in matches played. Rows
// move and played is zeroed, so it is only for a list on which no match has begun.
void LeagueOrderGames()
{
  LeagueState& l = g_league;
  const int n = l.header.matches;
  const int players = l.header.players;
  // The ordered list is written over l.matches from the front, so the candidates have to be read
  // from a copy.
  std::vector<LeagueMatch> work(l.matches, l.matches + n);
  for (LeagueMatch& m : work)
    m.mark = 0;
  int* count = nullptr;
  std::vector<int> counts(LEAGUE_MAX_PLAYERS, 0);
  count = counts.data();
  // True when no other player has fewer matches placed than p; ties are allowed.
  auto fewest = [&](int p) {
    for (int e = 0; e < players; ++e)
      if (e != p && count[p] > count[e])
        return false;
    return true;
  };
  // Both players must be among those with the fewest matches.
  auto strict = [&](const LeagueMatch& m) { return fewest(m.a) && fewest(m.b); };
  // Refuses a match only if some third player has fewer matches than both of its players. After
  // 0-1 and 0-2 among four players the counts are 2, 1, 1, 0: 1-2 is refused because player 3 has
  // none, while 0-3 is accepted.
  auto relaxed = [&](const LeagueMatch& m) {
    for (int e = 0; e < players; ++e)
      if (e != m.a && e != m.b && count[e] < count[m.a] && count[e] < count[m.b])
        return false;
    return true;
  };
  int k = 0;
  auto place = [&](LeagueMatch& m) {
    ++count[m.a];
    ++count[m.b];
    m.mark = 1;
    l.matches[k++] = m;
  };
  // Each pass opens with a strictly balanced match and then takes relaxed ones. A pass that finds
  // no strict match is repeated with the relaxed rule alone.
  while (k < n)
  {
    bool progress = false;
    bool accepted = false;
    for (LeagueMatch& m : work)
    {
      if (m.mark)
        continue;
      if (accepted ? relaxed(m) : strict(m))
      {
        place(m);
        accepted = progress = true;
      }
    }
    if (!accepted)
      for (LeagueMatch& m : work)
        if (!m.mark && relaxed(m))
        {
          place(m);
          progress = true;
        }
    // Ends the loop when neither rule accepts a match, since another pass would see the same
    // counts and never finish.
    if (!progress)
    {
      DebugError(ENG_FN, "Game ordering problem");
      break;
    }
  }
  for (int i = 0; i < LEAGUE_MAX_PLAYERS; ++i)
    l.players[i].played = 0;
  // The rows were copied with their mark set, which has no meaning once the order is fixed.
  for (int i = 0; i < n; ++i)
    l.matches[i].mark = 0;
}

// Ranks by more wins, then fewer losses, then the better points difference, then the name. At 3
// wins and 1 loss each, a difference of +12 stands above +5, and a player with 3 wins and 2 losses
// stands below both.
void LeagueSortPlayers()
{
  LeagueState& l = g_league;
  const int players = std::clamp(l.header.players, 0, LEAGUE_MAX_PLAYERS);
  // An order of row indices: players with equal names (the player may share a computer person's
  // name) keep places of their own.
  int order[LEAGUE_MAX_PLAYERS];
  std::iota(order, order + players, 0);
  std::stable_sort(order, order + players, [&](int x, int y) {
    const LeaguePlayer &a = l.players[x], &b = l.players[y];
    if (a.won != b.won)
      return a.won > b.won;
    if (a.lost != b.lost)
      return a.lost < b.lost;
    // Computed in 64 bits, so that extreme totals cannot overflow the subtraction.
    const long long da = 0LL + a.pointsFor - a.pointsAgainst, db = 0LL + b.pointsFor - b.pointsAgainst;
    if (da != db)
      return da > db;
    return strncmp(a.name, b.name, LEAGUE_NAME_SIZE) < 0;
  });
  // Only position is written. The rows themselves must stay put, because the fixtures name their
  // players by row number.
  for (int place = 0; place < players; ++place)
    l.players[order[place]].position = place;
}

// ================================================================================================
// 4. Results, simulation and the trophy
// ================================================================================================
void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints)
{
  LeagueState& l = g_league;
  LeagueHeader& h = l.header;
  // Cleared before any check: the game has ended even if its result is not counted, and the save
  // further down must not record a game to resume.
  InProgressFlag() = 0;
  if (h.currentMatch < 0 || h.currentMatch >= h.matches)
  {
    DebugError(ENG_FN, "No current league match (%d of %d)", h.currentMatch, h.matches);
    return;
  }
  LeagueMatch& m = l.matches[h.currentMatch];
  if (LeagueMatchIsOver(m, h.gamesPerMatch))
  {
    // The player's decided match waits for the player to go on; a game more would count twice.
    DebugError(ENG_FN, "League match %d is decided (%d-%d): game not counted", h.currentMatch, m.gamesA, m.gamesB);
    return;
  }
  LeaguePlayer& a = l.players[m.a];
  LeaguePlayer& b = l.players[m.b];
  // Sides are found by person, and the points are booked from both views. If b wins 11-7, b gets
  // 11 for and 7 against, a gets 7 for and 11 against, and the last points read 7 and 11.
  if (a.person == winnerPerson)
  {
    a.pointsFor += winnerPoints;
    a.pointsAgainst += loserPoints;
    b.pointsAgainst += winnerPoints;
    b.pointsFor += loserPoints;
    m.lastPointsA = winnerPoints;
    m.lastPointsB = loserPoints;
    ++m.gamesA;
  }
  else if (b.person == winnerPerson)
  {
    b.pointsFor += winnerPoints;
    b.pointsAgainst += loserPoints;
    a.pointsAgainst += winnerPoints;
    a.pointsFor += loserPoints;
    m.lastPointsA = loserPoints;
    m.lastPointsB = winnerPoints;
    ++m.gamesB;
  }
  const bool computersOnly = !IsHuman(a.person) && !IsHuman(b.person);
  if (LeagueMatchIsOver(m, h.gamesPerMatch))
  {
    // The match was still open on entry, so the game just counted decided it and its winner has
    // won the match.
    LeaguePlayer& winner = a.person == winnerPerson ? a : b;
    LeaguePlayer& loser = &winner == &a ? b : a;
    ++winner.won;
    ++loser.lost;
    ++a.played;
    ++b.played;
    if (computersOnly)
    {
      // Taken before the match number moves on. The page turns only if it was showing the current
      // match, so a user looking at another page is not moved away from it.
      const bool shown = CurrentScreen() == SCREEN_lSCH && h.currentMatch >= h.pageStart &&
                         h.currentMatch <= h.pageStart + LEAGUE_PAGE_ROWS;
      ++h.currentMatch;
      if (shown && h.currentMatch >= h.pageStart + LEAGUE_PAGE_ROWS + 1)
        LeagueSchedulePage(1);
    }
    else
    {
      // currentMatch stays on the decided match, which makes the check at the top refuse a further
      // result for it. The result is on file before the player goes on.
      LeagueSave();
      return;
    }
  }
  LeagueSortPlayers();
  if (computersOnly)
  {
    const EngUInt32 screen = CurrentScreen();
    if (screen == SCREEN_lSTN)
      LeagueStandingsControlUpdateCB();
    else if (screen == SCREEN_lSCH)
      LeagueScheduleRefresh();
  }
  else if (TheGame())
    RunningPlayers().IntroSetReturnScreen(SCREEN_lUGM);
}

// Relies on the places set by LeagueSortPlayers: the league is won when a human row has position
// 0. An unfinished or empty league counts as not won, and show decides only whether the cup
// appears.
void LeagueCheckUserWon(bool show)
{
  LeagueState& l = g_league;
  l.userWon = false;
  if (!LeagueIsFinished() || l.header.matches <= 0)
    return;
  for (int i = 0; i < std::clamp(l.header.players, 0, LEAGUE_MAX_PLAYERS); ++i)
  {
    const LeaguePlayer& p = l.players[i];
    if (!IsHuman(p.person) || p.position != 0)
      continue;
    if (show)
      if (TheGame())
      {
        PlayersScene& scene = RunningPlayers();
        scene.ShowCup(MODEL_SLOT_CUP);
        if (Object* objects = scene.IntroObjects())
        {
          Object& cup = objects[5];
          cup.rotation = EngVector{0, 0, 0};
          scene.LinkModel(MODEL_SLOT_CUP, &cup);
        }
      }
    l.userWon = true;
    return;
  }
}

namespace
{
// The current match's next game as simulated ahead, or null.
const SimulatedGame* RoundGame()
{
  const LeagueState& l = g_league;
  const LeagueMatch& m = l.matches[l.header.currentMatch];
  // The score is part of the key, so each counted game leads to the next one: a match is looked up
  // at 0-0, and after a win for A at 1-0.
  return g_round.Find(l.header.currentMatch, char(l.players[m.a].person), char(l.players[m.b].person), m.gamesA,
                      m.gamesB);
}

// Simulates the games of the computer matches from the current one up to the player's next match (at
// most a few rounds' worth), side by side, to be shown a game at a time. The seed is drawn from the
// game's random numbers.
void PlanRound()
{
  const LeagueState& l = g_league;
  const LeagueHeader& h = l.header;
  constexpr int MOST_MATCHES = 32;
  std::vector<RoundMatch> matches;
  // Stops at the first match with a human, because the league cannot go past it until that match
  // has been played.
  for (int i = h.currentMatch; i < h.matches && i < LEAGUE_MAX_MATCHES && int(matches.size()) < MOST_MATCHES; ++i)
  {
    const LeagueMatch& m = l.matches[i];
    const int a = l.players[m.a].person, b = l.players[m.b].person;
    if (IsHuman(a) || IsHuman(b))
      break;
    // The games already won go along, so a match interrupted at 1-0 is continued from that score.
    matches.push_back({i, char(a), char(b), m.gamesA, m.gamesB});
  }
  const unsigned seed = unsigned(EngMiscRand());
  const auto started = std::chrono::steady_clock::now();
  // The second argument is the number of wins that decides a match: 3 for best of 5.
  g_round.Plan(matches, h.gamesPerMatch / 2 + 1, seed, g_simulator ? g_simulator : DefaultSimulator);
  DebugInfo("League matches %d to %d simulated: %d games in %.3f s", h.currentMatch,
            h.currentMatch + int(matches.size()) - 1, g_round.Kept(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}
}  // namespace

void LeagueTick()
{
  LeagueState& l = g_league;
  // A countdown of 1 is set after each simulated game, so the next call only counts down and the
  // one after plays.
  if (l.tickCountdown > 0)
  {
    --l.tickCountdown;
    return;
  }
  MWinButton* status = LeagueStatusLabel();
  if (LeagueIsFinished())
  {
    // Comparing with the text already shown keeps the message from being logged and set again at
    // every tick.
    if (status && strcmp(status->GetShownText(0), Text("LEAGUE_FINISHED")) != 0)
    {
      DebugInfo("League finished: %d matches played, %s", l.header.matches,
                l.userWon ? "won by the player" : "the player did not win");
      status->SetTexts(Text("LEAGUE_FINISHED"), nullptr);  // without the last simulated score
    }
    // On the first tick after the end userWon is still false, so LeagueCheckUserWon runs and may
    // put up the cup. From the next tick on, this branch places and turns the cup and keeps its
    // effect running.
    if (l.userWon)
    {
      if (TheGame())
      {
        PlayersScene& scene = RunningPlayers();
        if (Object* objects = scene.IntroObjects())
        {
          Object& cup = objects[5];
          cup.position = EngVector{LEAGUE_TROPHY_POSITION[0], LEAGUE_TROPHY_POSITION[1], LEAGUE_TROPHY_POSITION[2]};
          ObjectRotateByRates(scene.Match(), &cup, 0.0f, 0.0f, -0.314159f);
          scene.LinkModel(MODEL_SLOT_CUP, &cup);
        }
        if (!scene.ModelShown(MODEL_SLOT_CUP))
          scene.ShowModel(MODEL_SLOT_CUP);
      }
      if (!g_cupEffect.IsRunning())
        LeagueCupEffectStart();
      g_cupEffect.Tick();
    }
    else
      LeagueCheckUserWon(true);
    return;
  }
  l.userWon = false;
  const LeagueMatch& m = l.matches[l.header.currentMatch];
  const int personA = l.players[m.a].person, personB = l.players[m.b].person;
  if (!IsHuman(personA) && !IsHuman(personB))
  {
    const SimulatedGame* game = RoundGame();
    // Nothing was simulated for this match at this score, as at the start of a run of computer
    // matches or after a load, so a new batch is planned from here.
    if (!game)
    {
      PlanRound();
      game = RoundGame();
    }
    if (!game)
      DebugError(ENG_FN, "No simulated game for league match %d", l.header.currentMatch);
    // If planning gave no game either, A is booked as the winner at 0-0, which lets the league
    // move on instead of stopping at this match.
    const int pointsA = game ? game->pointsA : 0, pointsB = game ? game->pointsB : 0;
    const char bWon = game ? game->bWon : 0;
    if (bWon)
      LeagueGameOver(personB, pointsB, pointsA);
    else
      LeagueGameOver(personA, pointsA, pointsB);
    // Fetched again because LeagueGameOver may have turned the page or refreshed the screen since
    // the first lookup.
    if (MWinButton* label = LeagueStatusLabel())
      label->SetTexts(" ", nullptr);
    l.tickCountdown = 1;
  }
  else if (status)
    status->SetTexts(Text("AWAITING_USER"), nullptr);
}

void LeagueCupEffectStart()
{
  // Stopped first, so that a start always begins the effect afresh and a league that is not won is
  // left without one.
  g_cupEffect.Stop();
  if (g_league.userWon && g_cupEffect.Start())
    DebugInfo("League trophy: the cup effect runs");
}

void LeagueCupEffectStop() { g_cupEffect.Stop(); }

void LeagueCupEffectRender() { g_cupEffect.Render(1.0f); }

bool LeagueCupEffectRunning() { return g_cupEffect.IsRunning(); }

void LeagueUpdatePlayButton(MWinButton* button)
{
  if (!button)
    return;
  button->SetText(Text(InProgressFlag() ? "RESUME_GAME" : "PLAY_GAME"));
  const LeagueState& l = g_league;
  // The range checks must stand before the row lookups, since a finished league's currentMatch
  // lies one past its last fixture.
  if (!LeagueIsFinished() && l.header.currentMatch >= 0 &&
      (l.players[l.matches[l.header.currentMatch].a].person == 0 ||
       l.players[l.matches[l.header.currentMatch].b].person == 0))
    button->Show();
  else
    button->Hide();
}
